// Bases of the framework's document, frame, bar and scroll-view tests over
// the small application of DocFrameApp.h.
#pragma once

#include "support/DocFrameApp.h"
#include "support/WindowTest.h"

// The application's resources and folders, loaded for each test.
class DocFrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_fixture.Loaded());
    }
    // The application started as a program starts: InitInstance, then the
    // shell command of an empty command line.
    static void Start(CDocFrameApp& app)
    {
        ASSERT_TRUE(app.InitInstance());
        CCommandLineInfo info;
        ASSERT_TRUE(app.ProcessShellCommand(info));
        ASSERT_NE(app.Frame(), nullptr);
    }

    DocFrameFixture m_fixture;
};

// One application, started and its frame shown at 640 x 480 before each test
// and closed after it.
class DocFrameShownTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(Start(m_app));
        m_app.Frame()->MoveWindow(0, 0, 640, 480);
        m_app.Frame()->ShowWindow(SW_SHOW);
        vel::ProcessPendingEvents();
    }
    void TearDown() override
    {
        if (m_app.Frame())
            m_app.Frame()->DestroyWindow();
        DocFrameTest::TearDown();
    }

    CDocFrameApp m_app;
};
