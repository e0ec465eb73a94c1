// The saver program's entry.
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "saver/CSaverApp.h"

int main(int argc, char** argv)
{
    // Made here, once every global of the program is constructed, and
    // destroyed at exit like any static object.
    static CSaverApp theApp;
    return vel::HostExitCode(vel::AfxWinMain(argc, argv));
}
