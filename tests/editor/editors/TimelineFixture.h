// A small project for the timeline's tests: three materials made from the
// media fixtures (a picture, a movie, a sound), placements with keys, and a
// host window for the timeline or the frame editor.
#pragma once

#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "platform/framework/CWnd.h"
#include "resources/editor/resource.h"
#include "support/DisplayFixture.h"
#include "support/MediaFixtures.h"
#include "support/ProgramResources.h"
#include "support/TestProfile.h"

#include <cstdlib>
#include <string>
#include <vector>

// Each test starts from the same small project and puts the globals back afterwards. A test adds
// placements, calls MakeView for a real timeline window, then uses Select and Selection to work on
// the chosen rows. Materials and placements live in the global lists, not in the fixture, so
// TearDown has to empty those lists for the next test.
class TimelineFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from here with m_started still false, so TearDown then does nothing
        // at all.
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        vel::ResetQuitState();
        DisplayFixture::SetUp();
        ASSERT_TRUE(m_res.Loaded());
        // Taken before the three globals are overwritten below. The values stand in the field
        // order of Saved.
        m_saved = {g_nFrameCount, g_dFramesPerSecond, g_dFrameTime};
        g_nFrameCount = 100;
        // The rate and the frame time must agree: 1000 ms / 20 frames = 50 ms. The 100 frames then
        // last 5 seconds.
        g_dFramesPerSecond = 20.0;
        g_dFrameTime = 50.0;
        g_FrameViewHooks = CFrameViewHooks();
        g_bHeadTimeView = 0;
        // The order matters: starting from an empty list, Material(0) is the picture, 1 the movie
        // and 2 the sound, and the scripts in AddPlacements rely on it.
        AddMaterial("picture", veltest::MediaFixture("seqbmp/pic1.bmp"), "bmp");
        AddMaterial("movie", veltest::MediaFixture("movie.avi"), "avi");
        AddMaterial("sound", veltest::MediaFixture("mono.wav"), "wav");
        // Set last, so TearDown undoes only a set-up that ran to its end.
        m_started = true;
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        // The view goes before the host that is its parent window, and the placements before the
        // materials they were given pointers to.
        DestroyView();
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
        DeleteAllPrograms();
        DeleteAllObjects();
        g_FrameViewHooks = CFrameViewHooks();
        g_nFrameCount = m_saved.frames;
        g_dFramesPerSecond = m_saved.fps;
        g_dFrameTime = m_saved.frameTime;
        vel::ResetQuitState();
        vel::ProcessPendingEvents();
        DisplayFixture::TearDown();
    }

    void AddMaterial(const char* name, const std::string& path, const char* kind)
    {
        // The blob is the path as a C string: its bytes and a closing zero, so a path of 20 bytes
        // gives 21.
        CByteArray blob;
        for (char c : path)
            blob.Add(BYTE(c));
        blob.Add(0);
        // The number passed is the list size before the Add, so it equals the index the material
        // gets.
        auto* m = new CObjectData(nullptr, DWORD(g_ObjectList.GetSize()), name, blob, kind, "");
        g_ObjectList.Add(m);
    }
    // The index is not checked here; it must be that of a material already added.
    CObjectData* Material(int i) { return static_cast<CObjectData*>(g_ObjectList[i]); }

    // A placement of material m with the script, appended to g_ProgramList.
    CProgramData* AddPlacement(int m, const char* script, const char* name = nullptr)
    {
        auto* p = new CProgramData();
        CString objectName = Material(m)->m_strName;
        // Without a name of its own the placement is called after its material.
        CString eventName = name ? CString(name) : objectName;
        p->SetData(DWORD(g_ProgramList.GetSize()), eventName, objectName, "", script, CByteArray(), Material(m));
        g_ProgramList.Add(p);
        return p;
    }
    // n placements cycling through the three materials.
    void AddPlacements(int n)
    {
        // Script i suits material i: show and hide for the picture, play for the movie, volume for
        // the sound. The last keys are at 30, 25 and 40, inside the 100 frames.
        static const char* const kScripts[3] = {
            "key(0,hide,move(0,0))\r\nkey(5,show,move(0,0))\r\nkey(30,hide,move(0,0))\r\n",
            "key(0,stop)\r\nkey(10,show,play)\r\nkey(20,pouse)\r\nkey(25,play)\r\n",
            "key(0,stop)\r\nkey(3,play,volume(0))\r\nkey(40,stop)\r\n"};
        // With n = 5 the materials are 0, 1, 2, 0, 1.
        for (int i = 0; i < n; ++i)
            AddPlacement(i % 3, kScripts[i % 3]);
    }

    // The host and a timeline filling it; its rows loaded from g_ProgramList.
    CFrameView* MakeView(int cx, int cy)
    {
        // The host is made once and kept, so a later call with another size changes only the view.
        if (!m_host.GetSafeHwnd()) {
            EXPECT_TRUE(m_host.CreateEx(0, "TimelineTestHost", "host", WS_POPUP | WS_VISIBLE, 10, 10, cx, cy, nullptr,
                                        nullptr));
        }
        // The pointer is simply overwritten, so call DestroyView before making a second view in
        // one test.
        m_pView = new CFrameView();
        CRect rc(0, 0, cx, cy);
        EXPECT_TRUE(m_pView->Create(nullptr, "FrameListViewEx", 0x1001040D, rc, &m_host, IDC_FV_VIEW));
        m_pView->UpdateLayout(1, 1);
        // Handles the messages left by the creation, so the test starts with a settled window.
        vel::ProcessPendingEvents();
        return m_pView;
    }
    void DestroyView()
    {
        // A test may call this itself; the null pointer makes the second call from TearDown
        // harmless.
        if (!m_pView)
            return;
        // The test may already have destroyed the window, which leaves only the object to delete.
        if (m_pView->GetSafeHwnd())
            m_pView->DestroyWindow();
        delete m_pView;
        m_pView = nullptr;
    }

    // The frame editor's timeline takes the rows of g_ProgramList.
    void RefreshFrameViewRows()
    {
        if (g_pFrameView) {
            g_pFrameView->InvalidateRows();
            g_pFrameView->UpdateLayout(1, 1);
        }
    }

    static std::vector<int> Selection()
    {
        std::vector<int> rows;
        // The null check stands in the loop condition, so a missing selection gives an empty
        // vector.
        for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount(); ++i)
            rows.push_back(int(g_pSelection->GetDword(INT(i))));
        return rows;
    }
    static void Select(std::vector<int> rows)
    {
        // Replaces the selection instead of adding to it, and keeps the order given. Unlike
        // Selection, it needs g_pSelection to exist.
        g_pSelection->RemoveDwords(0, g_pSelection->GetCount());
        for (int r : rows)
            g_pSelection->AddDword(DWORD(r));
    }

    // A picture for a person to look at, when one is asked for.
    static void SaveScreenshot(HWND h, const char* name)
    {
        if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
            vel::SaveWindowImage(h, (std::string(dir) + "/" + name).c_str());
    }

    struct Saved {
        int frames;
        double fps, frameTime;
    } m_saved = {};
    // Declared ahead of m_host, so the resources outlive the window object when the fixture is
    // destroyed.
    ProgramResources m_res{VEL_EDITOR_RES};
    TestProfile m_profile;
    CWnd m_host;
    CFrameView* m_pView = nullptr;
    bool m_started = false;
};
