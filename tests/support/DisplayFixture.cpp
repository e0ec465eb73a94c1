/*
 * Gives each test its own display device and temporary working folder, then restores the
 * process-wide state. SetUp resets the hooks before creating the device, and TearDown deletes the
 * device before resetting them again. Pixel access goes through PixelAt, which locks the surface
 * and leaves unlocking to its caller.
 */
#include "support/DisplayFixture.h"

#include "engine/database/TempFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

void DisplayFixture::SetUp()
{
    DDTestReset();
    char buf[4096];
    m_oldDir = getcwd(buf, sizeof(buf)) ? buf : ".";
    std::string templ = (std::filesystem::temp_directory_path() / "veldisplayXXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back(0);
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    m_dir = name.data();
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    m_oldTempDir = g_TempDir;
    g_TempDir = (m_dir + "/").c_str();
    g_pDisplayDevice = new CDisplayDevice;
}

void DisplayFixture::TearDown()
{
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    DDTestReset();
    g_TempDir = m_oldTempDir;
    // The process has to leave the temporary folder before that folder is removed.
    if (chdir(m_oldDir.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << m_oldDir;
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void DisplayFixture::RecreateDevice()
{
    delete g_pDisplayDevice;
    g_pDisplayDevice = new CDisplayDevice;
}

std::string DisplayFixture::ReadLog() const
{
    std::ifstream in(m_dir + "/DirectXErrSearch.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

BYTE* PixelAt(CDrawSurface& s, int x, int y, int& bytes)
{
    BYTE* bits = static_cast<BYTE*>(s.Lock());
    bytes = int(s.m_Desc.ddpfPixelFormat.dwRGBBitCount / 8);
    // Rows are lPitch bytes apart, which can exceed width times bytes. With a pitch of 64 at 32
    // bits, pixel (3, 2) lies at 2 * 64 + 3 * 4 = 140.
    return bits ? bits + LONG(y) * s.m_pLockDesc->lPitch + x * bytes : nullptr;
}

} // namespace

void DisplayFixture::SetPixel(CDrawSurface& s, int x, int y, DWORD value)
{
    int bytes;
    BYTE* p = PixelAt(s, x, y, bytes);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, &value, size_t(bytes));
    s.Unlock(nullptr);
}

DWORD DisplayFixture::GetPixel(CDrawSurface& s, int x, int y)
{
    int bytes;
    BYTE* p = PixelAt(s, x, y, bytes);
    // Starting from zero clears the bytes that a shallower surface doesn't fill, and makes a
    // failed lock read as 0.
    DWORD v = 0;
    if (p)
        std::memcpy(&v, p, size_t(bytes));
    s.Unlock(nullptr);
    return v;
}

void DisplayFixture::FillRaw(CDrawSurface& s, DWORD value)
{
    for (DWORD y = 0; y < s.GetHeight(); ++y)
        for (DWORD x = 0; x < s.GetWidth(); ++x)
            SetPixel(s, int(x), int(y), value);
}
