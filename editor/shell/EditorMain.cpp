// The editor program's entry.
#include "editor/shell/CVelmoriaApp.h"
#include "platform/kernel/Kernel.h"

int main(int argc, char** argv)
{
    // Made here, once every global of the program is constructed.
    static CVelmoriaApp theApp(TRUE);
    return vel::HostExitCode(vel::AfxWinMain(argc, argv));
}
