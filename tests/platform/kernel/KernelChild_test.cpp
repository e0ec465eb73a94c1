// The helper side of the tests that need a second process (SelfProcess.h).
// Run normally, the test does nothing.
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exit codes of the "take" role.
enum TakeResult { kTaken = 0, kTimedOut = 1, kAbandoned = 2, kNoMutex = 3, kFailed = 4 };

[[noreturn]] void ActOut(const std::vector<std::string>& a)
{
    const std::string& role = a.at(0);
    if (role == "exit")   // exit CODE
        ExitProcess(static_cast<UINT>(std::stol(a.at(1))));
    if (role == "hold") {   // hold NAME: owns the mutex, adds the atom NAME, waits to be killed
        CreateMutexA(nullptr, TRUE, a.at(1).c_str());
        GlobalAddAtomA(a.at(1).c_str());
        for (;;)
            Sleep(1000);
    }
    if (role == "take") {   // take NAME MS
        HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, a.at(1).c_str());
        if (h == nullptr)
            ExitProcess(kNoMutex);
        DWORD r = WaitForSingleObject(h, static_cast<DWORD>(std::stoul(a.at(2))));
        ExitProcess(r == WAIT_OBJECT_0 ? kTaken : r == WAIT_TIMEOUT ? kTimedOut : r == WAIT_ABANDONED ? kAbandoned : kFailed);
    }
    if (role == "atom") {   // atom NAME: adds it and ends once someone deleted it
        if (GlobalAddAtomA(a.at(1).c_str()) == 0)
            ExitProcess(1);
        for (int i = 0; i < 3000 && GlobalFindAtomA(a.at(1).c_str()) != 0; ++i)
            Sleep(10);
        ExitProcess(GlobalFindAtomA(a.at(1).c_str()) == 0 ? 0 : 2);
    }
    if (role == "write") {   // write NAME TEXT: the text at the start and at the end of the mapping
        HANDLE m = OpenFileMappingA(FILE_MAP_WRITE, TRUE, a.at(1).c_str());
        char* view = m ? static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        MEMORY_BASIC_INFORMATION info;
        if (view == nullptr || VirtualQuery(view, &info, sizeof info) == 0)
            ExitProcess(1);
        const std::string& text = a.at(2);
        std::memcpy(view, text.data(), text.size());
        std::memcpy(view + std::stoul(a.at(3)) - text.size(), text.data(), text.size());
        UnmapViewOfFile(view);
        CloseHandle(m);
        ExitProcess(0);
    }
    if (role == "crash") {   // crash NAME: holds every kind of named object, then waits to be killed
        CreateMutexA(nullptr, TRUE, a.at(1).c_str());
        HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, a.at(1).c_str());
        MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0);
        GlobalAddAtomA(a.at(1).c_str());
        for (;;)
            Sleep(1000);
    }
    if (role == "leave") {   // leave NAME: ends normally without closing its objects
        CreateMutexA(nullptr, TRUE, a.at(1).c_str());
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, a.at(1).c_str());
        std::exit(0);
    }
    if (role == "args") {   // args FILE ...: writes its own arguments, one a line
        std::ofstream out(a.at(1), std::ios::binary);
        for (int i = 0; i < vel::CommandLineArgCount(); ++i)
            out << vel::CommandLineArgs()[i] << '\n';
        out.close();
        ExitProcess(0);
    }
    ExitProcess(100);
}

TEST(KernelChild, Role)
{
    if (std::getenv("VEL_KERNEL_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    ActOut(RoleArguments());
}

} // namespace
