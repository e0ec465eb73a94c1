// Base of tests that need windows: skipped without a display; the quit state
// and the windows of a test do not leak into the next one.
#pragma once

#include "platform/window/WinUser.h"

#include <gtest/gtest.h>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        vel::ResetQuitState();
    }
    void TearDown() override
    {
        vel::ResetQuitState();
        vel::ProcessPendingEvents();
    }
};
