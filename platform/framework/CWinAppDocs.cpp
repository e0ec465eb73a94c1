// The document side of CWinApp: templates, the new and open commands, the
// file prompts, the command line, the recent-file list, the idle passes and
// the wait cursor.
#include "platform/framework/CWinApp.h"

#include "platform/core/MessageBox.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CRecentFileList.h"
#include "platform/framework/CView.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"

#include <cstring>

namespace vel {
// The wait cursor over the program's frames (CWaitCursor.cpp).
void ShowWaitCursor(bool show);
} // namespace vel

// The list keeps templates in smart pointers, so the caller gives up ownership and must not delete
// the object. The order of adding counts: OnFileNew uses the first template, and OpenDocumentFile
// keeps the earlier one when two match equally well.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // A position is the template's index plus one, cast to a pointer, so that null is free to mean
    // the end of the list.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // With three templates, position 1 gives index 0 and moves on to 2, and position 3 gives index
    // 2 and becomes null, which ends the caller's loop.
    size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(pos)) - 1;
    CDocTemplate* t = index < m_templates.size() ? m_templates[index].get() : nullptr;
    pos = index + 1 < m_templates.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(index + 2)) : nullptr;
    return t;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (m_templates.empty() || !lpszFileName || !*lpszFileName)
        return nullptr;
    // The template that knows the file best; a document that has it open
    // already is only brought forward.
    CDocTemplate* best = nullptr;
    // The comparison below is strict, so a template must do better than noAttempt to be chosen,
    // and a tie stays with the one added earlier.
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (const auto& t : m_templates) {
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, match);
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
            open = match;
        }
        // A document that is already open settles the search, and the templates after it are not
        // asked.
        if (c == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (bestMatch == CDocTemplate::yesAlreadyOpen && open) {
        POSITION pos = open->GetFirstViewPosition();
        // A document without a view, or a view without a frame, has nothing to bring forward but
        // is still returned as the result.
        if (CView* view = pos ? open->GetNextView(pos) : nullptr)
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->SetForegroundWindow();
        return open;
    }
    return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

// On entry fileName is the proposed name. It is overwritten only when a choice is accepted, so
// after a cancel the caller still has its old text.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    CString title;
    title.LoadString(nIDSTitle);
    // The filters: the given template's, or every template's; then all files.
    CString filter, defaultExt;
    auto addTemplate = [&](CDocTemplate* t) {
        CString name, ext;
        if (!t->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty() ||
            !t->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty())
            return;
        // A name of "Text (*.txt)" with the extension ".txt" adds "Text (*.txt)|*.txt|". A
        // template that lacks either string was left out above.
        filter += name + "|*" + ext + "|";
        // The first usable template sets the default extension, stored without its dot: ".txt"
        // becomes "txt".
        if (defaultExt.IsEmpty())
            defaultExt = ext[0] == '.' ? ext.Mid(1) : ext;
    };
    if (pTemplate) {
        addTemplate(pTemplate);
    } else {
        for (const auto& t : m_templates)
            addTemplate(t.get());
    }
    CString allFilter;
    if (!allFilter.LoadString(AFX_IDS_ALLFILTER))
        allFilter = "すべてのファイル (*.*)";
    // The second bar at the end closes the whole filter list, so this entry has to be appended
    // last.
    filter += allFilter + "|*.*||";
    CWnd* owner = AfxGetMainWnd();
    CString proposed = fileName;
    // Each pass builds a new dialog. The loop is left by a cancel or an accepted name; a refused
    // overwrite starts it again with the refused name proposed.
    for (;;) {
        // The overwrite question is ours, so that it is the same with every
        // dialog.
        CFileDialog dialog(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(defaultExt), proposed,
                           lFlags & ~static_cast<DWORD>(OFN_OVERWRITEPROMPT), filter, owner);
        dialog.m_ofn.lpstrTitle = title;
        if (dialog.DoModal() != IDOK)
            return FALSE;
        CString chosen = dialog.GetPathName();
        if (!bOpenFileDialog && ::GetFileAttributesA(chosen) != INVALID_FILE_ATTRIBUTES) {
            CString question;
            question.Format("%s は既に存在します。\n上書きしますか?", static_cast<LPCTSTR>(dialog.GetFileName()));
            // The second button, No, is the default, so a hasty Enter does not overwrite the file.
            if (::MessageBox(owner ? owner->m_hWnd : nullptr, question, title,
                             MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
                proposed = chosen;
                continue;
            }
        }
        fileName = chosen;
        return TRUE;
    }
}

// The first template that reports FALSE stops the round, and those after it are not asked to save.
BOOL CWinApp::SaveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    // The null path asks the template for a new document instead of one read from a file.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(name);
}

void CWinApp::OnAppExit()
{
    // Exit goes through WM_CLOSE, so the main window's own close handling runs just as when the
    // user closes it.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    int argc = vel::CommandLineArgCount();
    char** argv = vel::CommandLineArgs();
    // Counting starts at 1 because argument 0 is the program itself.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A slash starts an option unless the argument is an absolute path
        // (another slash in it, or a file of that name).
        const bool path = arg[0] == '/' && (std::strchr(arg + 1, '/') != nullptr ||
                                            ::GetFileAttributesA(arg) != INVALID_FILE_ATTRIBUTES);
        // "/p" is an option unless a file of that name exists, "/home/a.txt" is a path because of
        // its second slash, and a leading dash makes an option in either case. The option's first
        // character is stripped before ParseParam sees it.
        bool flag = arg[0] == '-' || (arg[0] == '/' && !path);
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag ? TRUE : FALSE, i + 1 == argc);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The application's own handler, when its map has one.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        // The new command returns no result of its own, so success is judged by whether a main
        // window exists afterwards.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
    case CCommandLineInfo::FileDDE:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // The old list goes first, so a repeated call does not leak it. With a size of zero the
    // pointer stays null, which the other recent-file methods test for.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    if (nMaxMRU > 16)
        nMaxMRU = 16;
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList && lpszPathName && *lpszPathName)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (!m_pRecentFileList) {
        pCmdUI->Enable(FALSE);
        return;
    }
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    int index = static_cast<int>(nID) - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return FALSE;
    // The path is copied before opening, and a failed entry is then looked up by its text, so the
    // right one is removed even if the list has shifted meanwhile.
    CString path = (*m_pRecentFileList)[index];
    // An entry that no longer opens leaves the list.
    if (!OpenDocumentFile(path)) {
        for (int i = 0; i < m_pRecentFileList->GetCount(); ++i)
            if ((*m_pRecentFileList)[i] == path) {
                m_pRecentFileList->Remove(i);
                break;
            }
    }
    // A failed open still counts as a handled command; FALSE is kept for ids outside the current
    // list.
    return TRUE;
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg)
{
    // A mouse move that repeats the last position does not count as activity, since otherwise it
    // would start the idle work again with nothing changed.
    static POINT s_lastPoint = {-1, -1};
    if (pMsg->message == WM_MOUSEMOVE) {
        if (pMsg->pt.x == s_lastPoint.x && pMsg->pt.y == s_lastPoint.y)
            return FALSE;
        s_lastPoint = pMsg->pt;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER;
}

// The first pass, count 0, refreshes the command states and returns TRUE to ask for another. The
// next, count 1, frees destroyed windows and returns FALSE to end the idle work.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        // The update handlers of the main frame's bars, then its title.
        if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsWindowVisible())
            m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        return TRUE;
    }
    vel::FreeDestroyedWindows();
    return FALSE;
}

void CWinApp::DoWaitCursor(int nCode)
{
    // Requests nest: after two starts and one end the count is 1 and the cursor stays. A surplus
    // end is ignored at zero, and code 0 only applies the present state again.
    if (nCode > 0)
        ++m_nWaitCursorCount;
    else if (nCode < 0 && m_nWaitCursorCount > 0)
        --m_nWaitCursorCount;
    vel::ShowWaitCursor(m_nWaitCursorCount > 0);
}
