// The saver's application object: prepares what every start mode needs
// (profile sections, the single-instance rule, the temporary directory, the
// cleanup list) and starts the mode that the command line asks for.
#pragma once

#include "platform/framework/CWinApp.h"

// TRUE when the argument, after one leading '-' or '/', starts with the
// option's first letter. The rest of the argument is lower-cased in place.
bool IsOption(char* pszArgument, const char* pszOption);

// Exit code of a start that could not begin any mode (unknown option,
// missing or dead window handle, a mode window or scene that could not be
// made).
constexpr int SAVER_EXIT_START_FAILED = 1;

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    ~CSaverApp() override;

    BOOL InitInstance() override;
    // False when the dialog's preview could not be made.
    bool RunSettingsDialog();

private:
    BOOL StartSettings(const CString& baseName);
    BOOL StartPreview(const CString& baseName, int argc, char** argv);
    BOOL StartFullScreen(const CString& baseName);
    BOOL StartChild(int argc, char** argv);
    // Ends the start: the program leaves with the failure code.
    BOOL FailStart();
};
