/*
 * Takes an export command from its dialogs to the closing message: the output path, then the play
 * settings, then a session that holds the progress window while ExportSaverFile works from the
 * project's global tables. Progress reports go through a sink to that window, and a cancel comes
 * back along the same way and ends as a result code. The session is closed before the result is
 * told, so the main windows are enabled again when the message box appears.
 */
#include "editor/export/OutputScreenSaver.h"

#include "editor/export/COutputProgressDialog.h"
#include "editor/export/CPlaySettingsDialog.h"
#include "editor/export/PlayRange.h"
#include "editor/export/SaverExport.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ToolWindows.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CWinApp.h"

COutputProgressDialog* g_pOutputProgressDialog = nullptr;

namespace {

CString s_strTemplateForTest;
std::function<void(COutputProgressDialog*)> s_reportHook;

struct CModeTexts {
    const char* kind;
    const char* filter;
    const char* extension; // without its dot
};

const CModeTexts kModes[2] = {
    {"スクリーンセーバ", "*.scr|*.scr|All Files (*.*)|*.*||", "scr"},
    {"Orvanta ﾌｧｲﾙ", "*.orv|*.orv|All Files (*.*)|*.*||", "orv"},
};

const char kStatusBuilding[] = "データ作成中";
const char kFailed[] = " データ作成に失敗しました。";
const char kEnded[] = "出力を、終了します。";
const char kNoMaterial[] = "データが有りません、作成出来ません。";
const char kDone[] = "正常に出力しました。";

HWND MainWindow()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->GetSafeHwnd() : nullptr;
}

void Say(LPCTSTR lpszText) { ::MessageBox(MainWindow(), lpszText, nullptr, MB_OK); }

// The progress window as the export's report sink.
class CProgressWindowSink : public CExportProgress {
public:
    // The sink only borrows the dialog, so it must not outlive the session that owns it;
    // OutputScreenSaver declares it after the session in the same block.
    explicit CProgressWindowSink(COutputProgressDialog& dialog) : m_dialog(dialog) {}
    int SetPos(int nPos) override { return m_dialog.SetPos(nPos); }
    int CheckCancel() override
    {
        // Called before the question, so that a cancel the hook causes in the dialog can be seen
        // by this same report.
        if (s_reportHook)
            s_reportHook(&m_dialog);
        return m_dialog.CheckCancel();
    }
    void SetCaption(LPCTSTR lpszCaption) override
    {
        if (m_dialog.GetSafeHwnd())
            m_dialog.SetWindowText(lpszCaption);
    }
    void SetStatus(LPCTSTR lpszStatus) override { m_dialog.SetStatus(lpszStatus); }

private:
    COutputProgressDialog& m_dialog;
};

// The main windows disabled and the progress window up while the export
// runs; both undone on every way out.
class CExportSession {
public:
    CExportSession()
    {
        EnableMainWindows(false);
        m_dialog.Create(AfxGetMainWnd());
        g_pOutputProgressDialog = &m_dialog;
    }
    ~CExportSession()
    {
        // The global points into this object, so it is cleared before the window goes and nobody
        // finds a dialog that is being taken down.
        g_pOutputProgressDialog = nullptr;
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
        EnableMainWindows(true);
    }
    CExportSession(const CExportSession&) = delete;
    CExportSession& operator=(const CExportSession&) = delete;
    COutputProgressDialog& Dialog() { return m_dialog; }

private:
    COutputProgressDialog m_dialog;
};

// The proposed output: the folder and base name of the remembered path
// (or of the project file) with the mode's extension.
CString ProposedOutput(const CModeTexts& mode)
{
    // Both modes share the remembered path and only the extension changes: after a screen saver
    // "out/sky.scr", mode 1 proposes "out/sky.orv".
    CString from = RememberedOutputPath().IsEmpty() ? g_DBFileName : RememberedOutputPath();
    CString proposed;
    proposed.Format("%s%s.%s", FolderOf(from).GetString(), BaseNameOf(from).GetString(), mode.extension);
    return proposed;
}

int RunExport(int nMode, const CString& strOutput, CExportProgress* pProgress)
{
    const CString strTemplate = SaverTemplatePath();
    if (strTemplate.IsEmpty())
        return EXPORTDB_FAILED;
    CSaverExportRequest request;
    CExportSource& source = request.m_Source;
    source.m_pPrograms = g_pWorldObjectTableSet;
    source.m_pSettings = g_pEnvironmentSet;
    source.m_pObjects = g_pObjectTableSet;
    source.m_pObjectList = &g_ObjectList;
    source.m_pBackground = g_pBackground;
    // Read here, after the play settings dialog was confirmed, not when the command starts.
    source.m_nPlayEndFrame = GetPlayEndFrame();
    source.m_nMode = nMode;
    source.m_pProgress = pProgress;
    request.m_strTemplate = strTemplate;
    request.m_strOutput = strOutput;
    request.m_strProjectFile = g_DBFileName;
    request.m_strWorkingCopy = g_DBWorkFileName;
    request.m_strTempDir = g_TempDir;
    return ExportSaverFile(request);
}

} // namespace

CString& RememberedOutputPath()
{
    // Returned by reference: OutputScreenSaver assigns through it, and the value lasts until the
    // program ends.
    static CString s_strPath;
    return s_strPath;
}

void SetExportReportHookForTest(std::function<void(COutputProgressDialog*)> hook) { s_reportHook = std::move(hook); }

// Null counts as empty, which sends SaverTemplatePath back to the program's folder.
void SetSaverTemplatePathForTest(LPCTSTR lpszPath) { s_strTemplateForTest = lpszPath ? lpszPath : ""; }

CString SaverTemplatePath()
{
    if (!s_strTemplateForTest.IsEmpty())
        return s_strTemplateForTest;
    char folder[MAX_PATH] = {};
    if (!GetPathFolder(folder, sizeof folder, GetProgramPath()))
        return CString();
    CString path(folder);
    // The empty test comes first because it keeps the index from becoming -1. Both "app" and
    // "app/" give "app/Saver.dat".
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/')
        path += "/";
    return path + "Saver.dat";
}

void OutputScreenSaver(int nMode)
{
    // Only 1 picks the second row; any other value gets the screen saver texts, though RunExport
    // still receives nMode unchanged.
    const CModeTexts& mode = kModes[nMode == 1 ? 1 : 0];
    CString dialogsCancelled;
    dialogsCancelled.Format("%s %s", mode.kind, kEnded);

    CFileDialog save(FALSE, mode.extension, ProposedOutput(mode), OFN_HIDEREADONLY, mode.filter, AfxGetMainWnd());
    if (save.DoModal() != IDOK) {
        Say(dialogsCancelled);
        return;
    }
    const CString strOutput = save.GetPathName();
    // Kept from this point on, so cancelling the settings or a failed export still leaves this
    // path as the next proposal.
    RememberedOutputPath() = strOutput;

    {
        CPlaySettingsDialog settings(nullptr, 1);
        if (settings.DoModal() != IDOK) {
            Say(dialogsCancelled);
            return;
        }
    }

    int result = EXPORTDB_FAILED;
    {
        CExportSession session;
        CString caption;
        caption.Format("%s 出力中", mode.kind);
        CProgressWindowSink sink(session.Dialog());
        try {
            // The first report sets the caption and status before any work; a non-zero answer
            // means cancel, and RunExport is then not entered.
            if (SetOutputProgress(&sink, 0, kStatusBuilding, caption))
                result = EXPORTDB_CANCELLED;
            else
                result = RunExport(nMode, strOutput, &sink);
        } catch (CException* e) {
            // The catcher owns a CException thrown by pointer and has to delete it. Caught inside
            // the block, it ends as an ordinary failure.
            e->Delete();
            result = EXPORTDB_FAILED;
        }
    }

    switch (result) {
    case EXPORTDB_OK: Say(kDone); break;
    case EXPORTDB_CANCELLED: Say(kEnded); break;
    // Falls through on purpose: a project without material gets three boxes, the reason, the
    // failure and the end, where other failures get the last two.
    case EXPORTDB_NOMATERIAL: Say(kNoMaterial); [[fallthrough]];
    default:
        Say(kFailed);
        Say(kEnded);
        break;
    }
}
