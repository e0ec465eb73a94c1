// The application's part in the desktop: document types registered the
// freedesktop way, and the shell's open command, which a second start of
// the program hands to the first instance.
#include "platform/framework/AfxShell.h"
#include "platform/framework/CWinApp.h"
#include "platform/shell/ShellFileTypes.h"

BOOL AfxOleInit() { return TRUE; }

void AfxEnableControlContainer() {}

void CWinApp::EnableShellOpen()
{
    // Files reach a running instance from its second start (see the
    // single-instance start of the programs); nothing to listen for here.
}

void CWinApp::RegisterShellFileTypes(BOOL)
{
    vel::RegisterShellDocumentTypes(m_pszAppName);
}
