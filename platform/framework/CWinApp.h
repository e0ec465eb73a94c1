// CWinApp: the application object, its message loop and its profile.
#pragma once

#include "platform/core/CString.h"
#include "platform/framework/CWnd.h"

#include <memory>
#include <vector>

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CRecentFileList;
typedef struct VelPosition* POSITION;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_lpCmdLine = "";
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: until the quit; returns ExitInstance's code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Idle work after the queue has emptied: pass 0 runs the update handlers
    // of the main frame's bars; TRUE asks for another pass.
    virtual BOOL OnIdle(LONG lCount);
    // Messages after which the idle passes run again (not timers, paints or
    // a mouse move to the same place).
    virtual BOOL IsIdleMessage(MSG* pMsg);

    // Documents.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // The file prompt of the framework: the title string, the templates'
    // filters and, for saving, the overwrite question. TRUE when chosen.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    // The command line.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // The recent-file list (in the profile, saved at exit).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    BOOL OnOpenRecentFile(UINT nID);
    CRecentFileList* m_pRecentFileList = nullptr;

    // The wait cursor (BeginWaitCursor: 1, EndWaitCursor: -1, restore: 0).
    virtual void DoWaitCursor(int nCode);
    int m_nWaitCursorCount = 0;

    // The profile: values under the user's Software key, then the registry
    // key, the profile name and the section.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

    // The desktop: the shell's open command, and every document type added
    // with vel::AddShellDocumentString registered for this program
    // (platform/shell/ShellFileTypes.h).
    void EnableShellOpen();
    void RegisterShellFileTypes(BOOL bCompat = FALSE);
    // The three-dimensional look of dialogs is the host's own.
    BOOL Enable3dControlsStatic() { return TRUE; }

    HICON LoadIcon(UINT nIDResource) const { return ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(nIDResource)); }
    HCURSOR LoadCursor(UINT nIDResource) const { return ::LoadCursor(GetProgramResourceModule(), MAKEINTRESOURCE(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    CString m_appName, m_profileName, m_registryKey;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

namespace vel {
// The program's entry: the host application (with the locale rule), real
// message boxes, InitInstance, then Run or ExitInstance. Returns the exit code.
int AfxWinMain(int argc, char** argv);
// The framework's pre-translation: PreTranslateMessage of the window and its
// parents, then of the application. TRUE when the message was taken.
BOOL RunPreTranslate(MSG* pMsg);
} // namespace vel

// A window class for the framework's windows with this style, cursor,
// background and icon; the same arguments give the same name.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
