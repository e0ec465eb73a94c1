// Tests of the connection with a child saver: a host window of this process,
// a background of the other-saver kind, shortened time limits, and child
// programs made from this test program (the role EmbedChild.Role in
// tests/saver/ChildMode_test.cpp) through small launcher scripts.
//
// The child role draws frames whose left half is (colour & 0xFFFF00) | n
// and right half (~colour & 0xFFFF00) | n, n counting the frames from 1.
#pragma once

#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/ChildSaverLink.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Handles.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"
#include "support/SelfProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace embedtest {

// The limits are divided by this in the tests' hosts and children.
const DWORD kDivisor = 10;

// Options of the child role, given to it by its script's environment.
struct ChildOptions {
    DWORD colour = 0x204060;
    int frameWidth = 16;
    int frameHeight = 12;
    int dieAfter = 0;            // > 0: the process dies while drawing frame dieAfter + 1
    std::string report;          // file: its arguments, then what happened
};

// Writes an executable script that runs this program as the child role.
inline std::string WriteChildScript(const TempFolder& folder, const std::string& name, const ChildOptions& o)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::ostringstream s;
    s << "#!/bin/sh\n"
      << "VEL_EMBED_CHILD=1 VEL_EMBED_CHILD_COLOUR=" << o.colour << " VEL_EMBED_CHILD_FRAME=" << o.frameWidth << "x"
      << o.frameHeight << " VEL_EMBED_CHILD_DIE_AFTER=" << o.dieAfter << " VEL_EMBED_CHILD_REPORT='" << o.report
      << "' exec '" << self << "' --gtest_filter=EmbedChild.Role -- \"$@\"\n";
    std::string path = folder.Write(name, s.str());
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Any other script (a child that never signals, one that ends at once).
inline std::string WriteScript(const TempFolder& folder, const std::string& name, const std::string& body)
{
    std::string path = folder.Write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(TempFolder::Read(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline DWORD LeftPixel(DWORD colour, int n) { return (colour & 0xFFFF00u) | DWORD(n & 0xFF); }
inline DWORD RightPixel(DWORD colour, int n) { return (~colour & 0xFFFF00u) | DWORD(n & 0xFF); }

// A path-form background row of the other-saver kind.
inline std::unique_ptr<CBKObjectData> NewSaverBackground(const std::string& path)
{
    CByteArray data;
    data.Add(0);
    for (char c : path)
        data.Add(BYTE(c));
    data.Add(0);
    data.Add(0);   // placement
    for (int i = 0; i < 4; ++i)
        data.Add(BYTE(0x11 * (i + 1)));   // colour 0x332211 (high byte cleared)
    return std::make_unique<CBKObjectData>(CBKObjectData::kKindSaver, data);
}

class EmbedFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "xcb") != 0)
            GTEST_SKIP() << "needs X11";
        DisplayFixture::SetUp();
        std::string ns = "e" + std::to_string(::getpid());
        ::setenv("VEL_KERNEL_NAMESPACE", ns.c_str(), 1);
        ::setenv("VEL_EMBED_TIME_DIVISOR", std::to_string(kDivisor).c_str(), 1);
        m_savedTimeouts = CurrentEmbedTimeouts();
        // The host's wait per frame stays long: a child's first frames can be
        // slow on a busy machine.
        EmbedTimeouts limits = DividedEmbedTimeouts(kDivisor);
        limits.exchange = 3000;
        SetEmbedTimeouts(limits);
        m_savedProject = {g_nProjectWidth, g_nProjectHeight, g_nProjectBits};
        g_nProjectWidth = 8;
        g_nProjectHeight = 6;
        g_nProjectBits = 32;
        m_pHost = NewHost();
        m_started = true;
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        for (auto& wnd : m_hosts)
            if (wnd->GetSafeHwnd() != nullptr)
                wnd->DestroyWindow();
        m_hosts.clear();
        vel::ProcessPendingEvents();
        SetEmbedTimeouts(m_savedTimeouts);
        ::unsetenv("VEL_EMBED_TIME_DIVISOR");
        g_nProjectWidth = m_savedProject[0];
        g_nProjectHeight = m_savedProject[1];
        g_nProjectBits = m_savedProject[2];
        std::vector<std::string> left = vel::ListNamedKernelObjects();
        EXPECT_TRUE(left.empty()) << "a named object was left behind: " << (left.empty() ? "" : left[0]);
        DisplayFixture::TearDown();
    }

    // One more visible top-level host window, destroyed at the end.
    CWnd* NewHost()
    {
        auto wnd = std::make_unique<CWnd>();
        EXPECT_TRUE(wnd->CreateEx(0, "EmbedTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 160, 120, nullptr,
                                  nullptr));
        vel::ProcessPendingEvents();
        m_hosts.push_back(std::move(wnd));
        return m_hosts.back().get();
    }

    std::unique_ptr<CBKObjectData> Background(const std::string& path)
    {
        return NewSaverBackground(path);
    }

    // Draws one frame of the background onto its own surface, after a
    // pause as a host's frame timer gives.
    static void DrawOnce(CBKObjectData& bk, LONG frame = 1)
    {
        Sleep(20);
        ASSERT_EQ(bk.Draw(frame, nullptr, 0, 0, 1.0), 0);
    }

    // The number of the child's frame that the background shows, checked on
    // both halves and both edges; -1 when it shows no whole frame of it.
    // (A host and a child take turns frame by frame, yet a child that is
    // quicker than its host can finish a frame more or less between two of
    // the host's draws, so tests look for frames moving on, not for exact
    // numbers.)
    static int FrameOf(CBKObjectData& bk, DWORD colour)
    {
        CDrawSurface& s = *bk.m_pBackSurface;
        int n = int(GetPixel(s, 0, 0) & 0xFF);
        bool whole = GetPixel(s, 0, 0) == LeftPixel(colour, n) && GetPixel(s, 3, 5) == LeftPixel(colour, n) &&
                     GetPixel(s, 4, 0) == RightPixel(colour, n) && GetPixel(s, 7, 5) == RightPixel(colour, n);
        return whole && n > 0 ? n : -1;
    }

    TempFolder m_folder;
    CWnd* m_pHost = nullptr;
    std::vector<std::unique_ptr<CWnd>> m_hosts;
    EmbedTimeouts m_savedTimeouts;
    std::vector<int> m_savedProject;
    bool m_started = false;
};

} // namespace embedtest
