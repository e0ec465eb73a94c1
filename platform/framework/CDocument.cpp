/*
 * Keeps a document's views, title, path and modified flag, and carries out saving and closing.
 * Saving runs from DoFileSave through DoSave to the virtual OnSaveDocument, and success then sets
 * the path and with it the title. The view list governs the document's lifetime: with
 * m_bAutoDelete on, removing the last view closes and deletes the document. After RemoveView or
 * OnCloseDocument, a caller must therefore not assume that the object still exists.
 */
#include "platform/framework/CDocument.h"

#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Kernel.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/framework/CWinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace {
// The part of a path after its last separator.
CString FileNameOf(const CString& path)
{
    // The later of the two separators counts: in "a/b\c.txt" they stand at 1 and 3, which gives
    // "c.txt". With neither, both searches give -1 and the whole path is the name.
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}
} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views outlive a document only when it is deleted by hand.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    m_viewList.clear();
    // Lets the template forget this document, so that it does not keep a pointer to freed memory.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// Null counts as an empty title. The frames are reached through the views, so without views the
// title is only stored.
void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    // Null and repeated views are ignored, so a view is listed at most once.
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    // Must stay the last step, since it may delete this document.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // The last view gone: the document goes too.
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
}

POSITION CDocument::GetFirstViewPosition() const
{
    // Positions are list indexes plus one, which leaves null free to mean the end.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

// With two views, position 1 gives view 0 and moves to 2; position 2 gives view 1 and becomes
// null. Removing a view shifts the indexes, so the list must not change during a walk.
CView* CDocument::GetNextView(POSITION& rPosition) const
{
    size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(rPosition)) - 1;
    CView* view = index < m_viewList.size() ? m_viewList[index] : nullptr;
    rPosition = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(index + 2)) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // OnUpdate may add or remove views, so the loop runs over a copy and looks each view up in the
    // live list before calling it. Views added meanwhile are not told.
    std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != pSender && std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
            view->OnUpdate(pSender, lHint, pHint);
}

void CDocument::DeleteContents() {}

// Clearing the path makes the next save ask for a name. The title is left alone; the template sets
// it beforehand.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    // Documents without contents of their own only need a readable file.
    CFile file;
    CFileException error;
    // The file is opened before DeleteContents, so a failure leaves both contents and modified
    // flag as they were. OpenDocumentFile relies on that flag to decide whether the old document
    // can stay.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(lpszPathName, FALSE);
        return FALSE;
    }
    file.Close();
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException error;
    // modeCreate creates the file or empties an existing one, and nothing is written here; a class
    // with data writes it in its override.
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
        ReportSaveLoadException(lpszPathName, TRUE);
        return FALSE;
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, BOOL bSaving)
{
    CString text;
    text.Format(bSaving ? "%s\nに保存できません。" : "%s\nを開けません。", lpszPathName ? lpszPathName : "");
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    // The frames go first; they must not delete the document meanwhile.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // The front is read anew each turn because destroying one frame can remove several views. Each
    // turn removes at least the view it began with, so the loop ends.
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        else if (view->m_hWnd)
            view->DestroyWindow();
        // A view that outlived its window's end is let go of.
        if (!m_viewList.empty() && m_viewList.front() == view)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    // Called here and not left to the destructor, where a derived class's override would no longer
    // be reached.
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// TRUE means that the caller may go on, which includes the answer No. After Yes the save's own
// result counts, so a failed save or a cancelled file dialog also stops the close.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    CString prompt;
    prompt.Format("%s への変更を保存しますか?", static_cast<LPCTSTR>(name));
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    // A read-only or missing file is saved under a name the user chooses.
    if (m_strPathName.IsEmpty() || ::GetFileAttributesA(m_strPathName) == INVALID_FILE_ATTRIBUTES ||
        (::GetFileAttributesA(m_strPathName) & FILE_ATTRIBUTE_READONLY))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        if (bReplace && newName.IsEmpty()) {
            // A new document proposes its title with the template's extension.
            newName = m_strTitle;
            CString ext;
            // A title "Memo" with extension ".txt" becomes "Memo.txt"; a title that already
            // contains a dot is left as it is.
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty() &&
                newName.Find('.') < 0)
                newName += ext;
        }
        CWinApp* app = AfxGetApp();
        // newName goes in as the proposal and comes back as the choice. Cancelling, or having no
        // application object, counts as not saved.
        if (!app || !app->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
            return FALSE;
    }
    CWaitCursor wait;
    // A failed save leaves the file as the save left it: it may have been
    // the user's own file before.
    if (!OnSaveDocument(newName))
        return FALSE;
    // Without bReplace the file is a copy, and the document keeps its own path and title.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The document's own handlers come first; the template gets only what they leave.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // Comes last because the document may delete itself here.
    OnCloseDocument();
}
