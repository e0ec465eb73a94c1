// Fixture of the display tests: a fresh display device in g_pDisplayDevice,
// the display hooks reset, and a private current folder (the error log is
// written there).
#pragma once

#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/display/DisplayTestHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Recreates the device after the hooks changed what the display offers.
    void RecreateDevice();
    std::string ReadLog() const;

    // Surface helpers: a blank surface of the desktop depth, raw pixel access.
    static void SetPixel(CDrawSurface& s, int x, int y, DWORD value);
    static DWORD GetPixel(CDrawSurface& s, int x, int y);
    static void FillRaw(CDrawSurface& s, DWORD value);

    std::string m_dir;
    std::string m_oldDir;
    CString m_oldTempDir;
};
