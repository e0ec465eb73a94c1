/*
 * Connects the framework's document operations with the one open project, whose path is in
 * g_DBFileName. Open and save go through OpenProject and SaveProject, where 0 means success, and
 * the document's path, title and stored last project follow only after that. The object also
 * registers itself as the undo store's host, and its last methods forward the store's requests to
 * the same project functions. When an open or new fails, the next file command is posted rather
 * than called, so the failing handler returns first.
 */
#include "editor/shell/CVelmoriaDoc.h"

#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <cctype>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CVelmoriaDoc, CDocument)

BEGIN_MESSAGE_MAP(CVelmoriaDoc, CDocument)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(101, OnSetTitleCommand)
END_MESSAGE_MAP()

namespace {

bool HasProjectExtension(LPCTSTR lpszPath)
{
    char ext[16] = {};
    GetPathExtension(ext, sizeof ext, lpszPath);
    // Lower case makes "A.VLM" count as a project too. The cast matters because tolower is
    // undefined for negative char values, which bytes of Japanese names can be.
    for (char* p = ext; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return CString(ext) == ".vlm";
}

HWND MainWindow()
{
    // May be null before the main window exists; the message boxes then have no owner.
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->m_hWnd : nullptr;
}

} // namespace

CVelmoriaDoc::CVelmoriaDoc()
{
    g_pDocument = this;
    SetUndoProjectHost(this);
}

CVelmoriaDoc::~CVelmoriaDoc()
{
    g_pDocument = nullptr;
    // The host is withdrawn before the project closes, so the undo store no longer holds a
    // document that is being destroyed.
    SetUndoProjectHost(nullptr);
    CloseProject(0);
    DeleteAllObjects();
    // The display device stays until the application ends: a document made
    // again after a failed start still needs it.
}

// TRUE lets the framework go on without its own prompt.
BOOL CVelmoriaDoc::SaveModified() { return TRUE; }

void CVelmoriaDoc::SetTitle(LPCTSTR lpszTitle)
{
    CString title = lpszTitle ? lpszTitle : "";
    // With a project open the caller's title is ignored. "/home/u/demo.vlm" becomes "demo.vlm" and
    // then "demo"; a name of four characters or fewer is kept whole.
    if (g_pObjectTableSet && !g_DBFileName.IsEmpty()) {
        CString name = g_DBFileName;
        int slash = name.ReverseFind('/');
        if (slash < 0)
            slash = name.ReverseFind('\\');
        name = name.Mid(slash + 1);
        title = name.GetLength() > 4 ? name.Left(name.GetLength() - 4) : name;
    }
    CDocument::SetTitle(title);
}

void CVelmoriaDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    // Any other path is dropped silently, so neither the document's path nor the recent list can
    // take up a file that is not a project.
    if (lpszPathName && HasProjectExtension(lpszPathName))
        CDocument::SetPathName(lpszPathName, bAddToMRU);
}

BOOL CVelmoriaDoc::OnNewDocument()
{
    // The base call comes first because it clears the document's path, which is then set again
    // below.
    if (!CDocument::OnNewDocument())
        return FALSE;
    // The framework's new document comes after the main frame's creation
    // has opened the start project: the document keeps that project's path.
    if (g_pObjectTableSet && !g_DBFileName.IsEmpty())
        CDocument::SetPathName(g_DBFileName, FALSE);
    return TRUE;
}

BOOL CVelmoriaDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !HasProjectExtension(lpszPathName)) {
        PostFileCommand(ID_FILE_OPEN);
        return FALSE;
    }
    // The frame view is reset while the previous project is still loaded, before OpenProject
    // replaces it.
    if (g_pFrameView && g_pFrameView->m_hWnd)
        g_pFrameView->ResetView();
    if (OpenProject(lpszPathName, 0) != 0) {
        PostFileCommand(ID_FILE_OPEN);
        return FALSE;
    }
    // Uses the name that the open left in the global, not the argument.
    SetPathName(g_DBFileName, TRUE);
    // The recorded undo steps belong to the previous project.
    ResetUndoStore();
    if (g_pView && g_pView->m_hWnd)
        g_pView->CenterView();
    return TRUE;
}

BOOL CVelmoriaDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    // A copy that fails keeps the project's name (and title, recent entry).
    const CString strPrevious = g_DBFileName;
    // SaveProject takes no path, so the target has to be in the global before the call.
    g_DBFileName = lpszPathName;
    if (SaveProject() != 0) {
        g_DBFileName = strPrevious;
        return FALSE;
    }
    // Stored only after a successful save; OnFileNew and the application's OnFileOpen take their
    // start folder from this entry.
    AfxGetApp()->WriteProfileString(g_ProfileSection, "Client Project", lpszPathName);
    return TRUE;
}

BOOL CVelmoriaDoc::DoSave(LPCTSTR /*lpszPathName*/, BOOL bReplace)
{
    CString name = g_DBFileName;
    // The argument is ignored, so the command being handled tells the two cases apart: Save As
    // asks for a name, anything else writes to the current project file without asking.
    const MSG* pMsg = AfxGetCurrentMessage();
    if (pMsg && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_SAVE_AS) {
        // A project fresh from OnFileNew gets a pattern instead of its current name as the
        // proposal.
        if (g_ProjectFlags & kProjectNew)
            name = "*.vlm";
        if (!AfxGetApp()->DoPromptFileName(name, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, GetDocTemplate()))
            return FALSE;
        g_ProjectFlags &= ~kProjectNew;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(name))
        return FALSE;
    // Without bReplace the document's own path and title are left alone.
    if (bReplace)
        SetPathName(name);
    return TRUE;
}

void CVelmoriaDoc::OnFileNew()
{
    CString proposed;
    {
        CString last = AfxGetApp()->GetProfileString(g_ProfileSection, "Client Project", "");
        char folder[MAX_PATH] = {}, ext[16] = {};
        if (!last.IsEmpty()) {
            GetPathFolder(folder, sizeof folder, last);
            GetPathExtension(ext, sizeof ext, last);
            // A last project "/home/u/a.vlm" proposes "/home/u/.vlm", leaving only the name to
            // type.
            proposed = CString(folder) + "/" + ext;
        }
    }
    // The layer's save prompt asks before an existing file is replaced.
    if (!AfxGetApp()->DoPromptFileName(proposed, IDS_NEW_PROJECT_TITLE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                       GetDocTemplate()))
        return;
    // Comes after the prompt, so cancelling keeps the undo history.
    ResetUndoStore();
    bool bFailed = GetProgramPath().IsEmpty();
    if (bFailed)
        ::MessageBox(MainWindow(), "作成に失敗しました。", nullptr, MB_OK);
    if (!bFailed) {
        try {
            // The file has to exist on disk and be closed again before OpenDocumentFile can open
            // it by name; SaveProject then writes the project itself. modeCreate empties an
            // existing file.
            CFile file(proposed, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
            const BYTE content[4] = {0x00, 0x01, 0x00, 0x00};
            file.Write(content, 4);
            file.Close();
            g_ProjectFlags |= kProjectNew;
            OnNewDocument();
            // The request is set only around this one open and withdrawn whether or not it
            // succeeds.
            SetApplyDesktopModeOnNextOpen(TRUE);
            // A returned document is not enough: the global must also name the new file, or
            // another project is still the open one.
            const bool bOpened = AfxGetApp()->OpenDocumentFile(proposed) != nullptr && g_DBFileName == proposed;
            SetApplyDesktopModeOnNextOpen(FALSE);
            if (bOpened) {
                SaveProject();
                return;
            }
            bFailed = true;
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
            bFailed = true;
        }
    }
    ::MessageBox(MainWindow(), "何度か試して動かない場合、再インストールをしてみてください", nullptr, MB_OK);
    // During the start InitInstance offers the dialogs itself, so no command is posted.
    if (IsStartupLoopRunning())
        return;
    const int answer = ::MessageBox(MainWindow(),
                                    "以前のﾌﾟﾛｼﾞｪｸﾄを読み込むには,OKﾎﾞﾀﾝを\n新しくﾌﾟﾛｼﾞｪｸﾄを作るときにはCANCELﾎﾞﾀﾝを押してください。",
                                    "ﾌﾟﾛｼﾞｪｸﾄ選択", MB_OKCANCEL);
    PostFileCommand(answer == IDOK ? ID_FILE_OPEN : ID_FILE_NEW);
}

CString CVelmoriaDoc::GetWorkFileName() { return g_DBWorkFileName; }
void CVelmoriaDoc::FlushProject() { FlushProjectTables(); }
void CVelmoriaDoc::CloseTables() { CloseProject(1); }
// The 1 here and in CloseTables marks the undo store's reload, as against the 0 of a normal open
// or close.
bool CVelmoriaDoc::ReloadProject() { return OpenProject(g_DBFileName, 1) == 0; }
void CVelmoriaDoc::RefreshInformation() {}
