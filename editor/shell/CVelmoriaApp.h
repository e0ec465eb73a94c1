// The editor's application object.
#pragma once

#include "platform/framework/CWinApp.h"

class CVelmoriaApp : public CWinApp {
public:
    // With bStartProcess the process-wide start runs: the temporary folder,
    // the single instance (a second start hands its file to the first and
    // ends with 0) and the temp-file cleanup list. Tests make the object
    // without it, around a temporary folder of their own.
    explicit CVelmoriaApp(BOOL bStartProcess = FALSE);
    ~CVelmoriaApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual void OnFileOpen();
    void OnAppAbout();

    // The exit status of a start that failed (0: none failed).
    int m_nStartFailure = 0;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    BOOL FailStart(int nStatus);
    BOOL m_bProcessStarted = FALSE;
};

// The editor's document string (string 128).
extern const char* const g_EditorDocString;

// The single-instance start: when another editor of the same program runs,
// brings its main window forward, hands it lpszFile (may be null) and ends
// the process with 0. Returns when this is the first instance.
void EnsureSingleEditor(LPCTSTR lpszFile);
