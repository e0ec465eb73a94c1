/*
 * Drives CDrawSurface through creating, loading, copying, attaching, locking and releasing, on a
 * display layer whose depth and failures the tests set themselves. The usual path is to choose a
 * desktop depth or arm a failure, build a surface, check m_Status and then read single pixels
 * back. A new desktop depth is set first and the device recreated after it, before the surface is
 * built. The temporary file list, the armed failures and the shared factory, modifier and blend
 * surfaces are global state, so the order of steps and the scopes that end a surface's life are
 * part of what is tested.
 */
#include "engine/database/CMemBlock.h"
#include "engine/database/CTempFileList.h"
#include "engine/media/CDIBitmap.h"
#include "platform/gdi/CDC.h"
#include "engine/database/TempFiles.h"
#include "platform/display/Blitter.h"
#include "platform/kernel/Kernel.h"
#include "support/DisplayFixture.h"
#include "support/SurfacePng.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

class DrawSurfaceTest : public DisplayFixture {
protected:
    // Files of the prefix in the test's temporary folder (g_TempDir).
    std::set<std::string> TempFiles(const char* prefix) const
    {
        // A folder that cannot be read yields an empty set, because the error_code overload
        // reports instead of throwing. The set is sorted, so two snapshots can be compared with
        // ==.
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(m_dir, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                out.insert(e.path().string());
        return out;
    }

    // Red on the left, blue on the right: swapped colour channels or swapped columns both show up
    // in a pixel check.
    std::vector<BYTE> Png2x1() const { return EncodePng({0xFF0000, 0x0000FF}, 2, 1); }
};

// A depth of 16 or more asks for the display's format; below 16 the
// desktop's depth decides, and an 8-bit desktop gets the factory's format.
TEST_F(DrawSurfaceTest, BlankSurfaceDepths)
{
    // Each row is desktop depth, requested depth, resulting depth. {16, 24, 16} shows that a
    // request of 24 does not force 24 bits but yields the display's 16; {24, 8, 24} shows a low
    // request giving way to the desktop.
    struct {
        DWORD desktop;
        DWORD asked;
        DWORD expected;
    } cases[] = {{32, 0, 32}, {16, 0, 16}, {24, 8, 24}, {8, 0, 32}, {32, 16, 32}, {16, 24, 16}};
    for (auto& c : cases) {
        DDTestSetDesktopDepth(c.desktop);
        RecreateDevice();
        CDrawSurface s(5, 3, c.asked);
        EXPECT_EQ(s.m_Status, 0);
        EXPECT_EQ(s.GetBitCount(), c.expected) << c.desktop << "/" << c.asked;
        EXPECT_EQ(s.GetWidth(), 5u);
        EXPECT_EQ(s.GetHeight(), 3u);
    }
}

TEST_F(DrawSurfaceTest, FillWithZeroIsBlackInEveryFormat)
{
    for (DWORD depth : {16u, 24u, 32u}) {
        CDrawSurface s(3, 2, depth);
        // The surface starts out non-zero, so the zeros read afterwards can only come from Fill.
        FillRaw(s, depth == 16 ? 0xABCDu : 0xABCDEFu);
        EXPECT_EQ(s.Fill(0), DD_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(GetPixel(s, x, y), 0u);
    }
}

TEST_F(DrawSurfaceTest, LoadsPictureFiles)
{
    // The two names differ only in case, so the second load shows that the extension is matched
    // without regard to it.
    const std::string png = m_dir + "/two.png", upper = m_dir + "/TWO.PNG";
    ASSERT_TRUE(WriteFileBytes(png, Png2x1()));
    ASSERT_TRUE(WriteFileBytes(upper, Png2x1()));
    for (DWORD depth : {16u, 32u}) {
        DDTestSetDesktopDepth(depth);
        RecreateDevice();
        for (const std::string& path : {png, upper}) {
            CDrawSurface s(path.c_str(), depth);
            ASSERT_EQ(s.m_Status, 0) << path;
            EXPECT_EQ(s.GetBitCount(), depth);
            // A raw 16-bit pixel cannot be compared with a 24-bit colour, so it is converted back
            // first. Full red and full blue come back exactly at both depths.
            EXPECT_EQ(BlitPixelToRgb(int(depth), GetPixel(s, 0, 0)), 0xFF0000u);
            EXPECT_EQ(BlitPixelToRgb(int(depth), GetPixel(s, 1, 0)), 0x0000FFu);
            EXPECT_EQ(std::string(s.m_FileName), path);
        }
    }
}

TEST_F(DrawSurfaceTest, LoadsGifAndJpegFiles)
{
    // 1 x 1, one red pixel.
    const std::vector<BYTE> gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                   0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    const std::string path = m_dir + "/red.gif";
    ASSERT_TRUE(WriteFileBytes(path, gif));
    CDrawSurface red(path.c_str(), 32);
    ASSERT_EQ(red.m_Status, 0);
    // The mask drops the top byte of the 32-bit pixel, which is no part of the colour compared.
    EXPECT_EQ(GetPixel(red, 0, 0) & 0xFFFFFF, 0xFF0000u);
    // From memory too, through the temporary file.
    CDrawSurface fromMemory(gif.data(), DWORD(gif.size()));
    ASSERT_EQ(fromMemory.m_Status, 0);
    EXPECT_EQ(GetPixel(fromMemory, 0, 0) & 0xFFFFFF, 0xFF0000u);

    CDrawSurface jpeg(VEL_TEST_DATA_DIR "/display/blue8x8.jpg", 32);
    ASSERT_EQ(jpeg.m_Status, 0);
    EXPECT_EQ(jpeg.GetWidth(), 8u);
    // JPEG is lossy, so a pixel well inside the picture is read and each channel may be off by 6
    // from 0x3060C0.
    const DWORD v = GetPixel(jpeg, 4, 4);
    EXPECT_NEAR(int((v >> 16) & 0xFF), 0x30, 6);
    EXPECT_NEAR(int((v >> 8) & 0xFF), 0x60, 6);
    EXPECT_NEAR(int(v & 0xFF), 0xC0, 6);
}

TEST_F(DrawSurfaceTest, LoadsBmpFiles)
{
    // 2 x 1, 24 bits, bottom-up: blue then white.
    std::vector<BYTE> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                             0,   0,   1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0,   0,   0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // Capitals take the BMP road too: the DIB reader, not the image loader.
    const std::string path = m_dir + "/PIC.BMP";
    // The two pixels take 6 bytes, padded to 8, which with 54 bytes of headers makes the 62 stated
    // in the file header. Colours are stored blue first, so 255, 0, 0 is blue.
    ASSERT_TRUE(WriteFileBytes(path, bmp));
    CDrawSurface s(path.c_str(), 32);
    ASSERT_EQ(s.m_Status, 0);
    EXPECT_EQ(GetPixel(s, 0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GetPixel(s, 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    // A count of zero proves that the DIB reader did the work. The count runs on through the test,
    // so the 1 expected further down belongs to the refused BMP alone.
    EXPECT_EQ(DDTestCallCount(DDTEST_FACTORY_LOAD), 0);
    EXPECT_EQ(std::string(s.m_FileName), path);

    // From memory: read by the DIB reader, no temporary file.
    CDrawSurface m(bmp.data(), DWORD(bmp.size()));
    ASSERT_EQ(m.m_Status, 0);
    EXPECT_EQ(GetPixel(m, 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(m.m_FileName.IsEmpty());
    EXPECT_TRUE(TempFiles("DXB").empty());

    // A BMP the DIB reader refuses (a compression it does not read) is
    // handed to the image loader.
    std::vector<BYTE> rle = bmp;
    // Byte 30 is the low byte of biCompression: 14 bytes of file header plus 16 into the info
    // header.
    rle[30] = 1; // BI_RLE8 on a 24-bit picture: refused by both
    const std::string bad = m_dir + "/bad.bmp";
    ASSERT_TRUE(WriteFileBytes(bad, rle));
    CDrawSurface b(bad.c_str(), 32);
    EXPECT_EQ(DDTestCallCount(DDTEST_FACTORY_LOAD), 1);
    EXPECT_EQ(b.m_Status, 81);
}

TEST_F(DrawSurfaceTest, PackedDibOfA16BitSurface)
{
    DDTestSetDesktopDepth(16);
    RecreateDevice();
    CDrawSurface s(3, 2, 0);
    ASSERT_EQ(s.GetBitCount(), 16u);
    s.Fill(0xFFFF);
    SetPixel(s, 0, 0, 0); // top left black
    CMemBlock block;
    ASSERT_EQ(s.ToPackedDIB(&block), 0);
    const DWORD stride = 8; // 3 pixels of 2 bytes, rounded to 4
    // 40 + 8 * 2 = 56 bytes exactly, so nothing lies between the header and the rows, and the row
    // pointer below may start at 40.
    ASSERT_EQ(block.GetSize(), 40 + stride * 2);
    const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(block.GetData());
    EXPECT_EQ(h->biWidth, 3);
    EXPECT_EQ(h->biHeight, 2);
    EXPECT_EQ(h->biBitCount, 16);
    // Bottom-up rows right after the header: the black pixel starts row 1.
    const BYTE* rows = block.GetData() + 40;
    EXPECT_EQ(rows[stride] | rows[stride + 1], 0);
    EXPECT_NE(rows[0] | rows[1], 0);
    CDIBitmap back;
    EXPECT_EQ(back.Parse(nullptr, block.GetData(), block.GetSize(), FALSE), DIB_OK);
    EXPECT_EQ(back.GetWidth(), 3);
}

TEST_F(DrawSurfaceTest, DeviceContextsOverThePixels)
{
    CDrawSurface a(4, 4, 32), b(8, 8, 32);
    a.Fill(0x00FF00);
    b.Fill(0);
    CDC* dc = b.GetDC();
    ASSERT_NE(dc, nullptr);
    // The members are x, y, width and height. The target covers pixels 2 to 5 in both directions,
    // so (2, 2) turns green and (1, 1) must stay black.
    DRAWRECT d{2, 2, 4, 4}, s{0, 0, 4, 4};
    EXPECT_EQ(a.DrawRectToDC(dc, &d, &s), 0);
    // DirectDraw keeps a surface locked while its device context is out, so the context goes back
    // before the pixels are read.
    b.ReleaseDC(dc);
    EXPECT_EQ(GetPixel(b, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(GetPixel(b, 1, 1) & 0xFFFFFF, 0u);
    // One context at a time; a locked-out second request gives none.
    CDC* first = a.GetDC();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a.GetDC(), nullptr);
    // Success is 1 here, unlike DrawRectToDC, where it is 0; the green pixel checked below
    // confirms the copy.
    EXPECT_EQ(b.BltFromDC(0, 0, 1, 1, first, 0, 0), 1);
    a.ReleaseDC(first);
    EXPECT_EQ(GetPixel(b, 0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(DrawSurfaceTest, FailedLoadLeavesTheSurfaceEmpty)
{
    const std::string junk = m_dir + "/junk.png";
    ASSERT_TRUE(WriteFileBytes(junk, {1, 2, 3}));
    // A missing file and an undecodable one end alike: status 81, no size and no surface pointer.
    for (const std::string& path : {m_dir + "/missing.jpg", junk}) {
        CDrawSurface s(path.c_str(), 32);
        EXPECT_EQ(s.m_Status, 81);
        EXPECT_EQ(s.GetWidth(), 0u);
        EXPECT_EQ(s.m_pDDSurface, nullptr);
    }
}

TEST_F(DrawSurfaceTest, MemoryPictureKeepsItsTemporaryFileWhileHeld)
{
    std::vector<BYTE> bytes = Png2x1();
    const auto before = TempFiles("DXB");
    // The list has to exist before the surface is built, since the entry is made during loading.
    g_pTempFileList = new CTempFileList;
    {
        CDrawSurface s(bytes.data(), DWORD(bytes.size()));
        ASSERT_EQ(s.m_Status, 0);
        // Entered in the cleanup list as soon as it exists.
        std::ifstream list(m_dir + "/Velmoriadef.fil", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::string(s.m_FileName) + "\r\n");
        EXPECT_EQ(BlitPixelToRgb(int(s.GetBitCount()), GetPixel(s, 0, 0)), 0xFF0000u);
        auto during = TempFiles("DXB");
        ASSERT_EQ(during.size(), before.size() + 1);
        EXPECT_TRUE(during.count(std::string(s.m_FileName)));
        EXPECT_EQ(s.m_bDeleteFile, 1);
    }
    // Leaving the block destroyed the surface, and its temporary file went with it.
    EXPECT_EQ(TempFiles("DXB"), before);

    // Bytes that are no picture: the load fails and the file goes with the surface.
    std::vector<BYTE> junk(64, 0x42);
    {
        CDrawSurface s(junk.data(), DWORD(junk.size()));
        EXPECT_EQ(s.m_Status, 81);
    }
    EXPECT_EQ(TempFiles("DXB"), before);
    // Deleted only after both surfaces are gone, and then nulled so that no later code follows a
    // dangling pointer.
    delete g_pTempFileList;
    g_pTempFileList = nullptr;
}

TEST_F(DrawSurfaceTest, MemoryPictureWriteFailureLeavesNoFile)
{
    std::vector<BYTE> bytes = Png2x1();
    // The padding makes the data longer than the 1024 bytes allowed below, so the write is sure to
    // hit the limit.
    bytes.resize(4096, 0); // trailing bytes do no harm to the picture
    const auto before = TempFiles("DXB");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered; an unprivileged process may raise that again up to the hard
    // limit.
    small.rlim_cur = 1024;
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
    // error that LoadMemory can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CDrawSurface s;
    INT status = s.LoadMemory(bytes.data(), DWORD(bytes.size()), 0);
    // Limit and handler are restored before the checks, so that the test's own output is not cut
    // off.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, 256);
    EXPECT_EQ(s.GetWidth(), 0u);
    EXPECT_EQ(TempFiles("DXB"), before);
}

TEST_F(DrawSurfaceTest, LastSurfaceReleasesTheSharedObjects)
{
    {
        CDrawSurface a(4, 4, 32), b(4, 4, 32), target(8, 8, 32);
        EXPECT_NE(g_pSurfaceFactory, nullptr);
        EXPECT_NE(g_pSurfaceModifier, nullptr);
        EXPECT_EQ(g_nSurfaceFactoryUsers, 3);
        DRAWRECT d{0, 0, 2, 2}, s{0, 0, 4, 4};
        // This draw brings the shared blend result and modifier surface into being; without it
        // their null checks after the block would prove nothing.
        ASSERT_EQ(a.Render(&target, &d, &s, TRUE, 0, 0, 0.5f, 1, 100), 0);
        EXPECT_NE(g_BlendResult.m_pDD, nullptr);
        EXPECT_NE(g_pModifierSurface, nullptr);
    }
    EXPECT_EQ(g_nSurfaceCount, 0);
    EXPECT_EQ(g_nSurfaceFactoryUsers, 0);
    EXPECT_EQ(g_pSurfaceFactory, nullptr);
    EXPECT_EQ(g_pSurfaceModifier, nullptr);
    EXPECT_EQ(g_pModifierSurface, nullptr);
    EXPECT_EQ(g_BlendResult.m_pDD, nullptr);
    EXPECT_EQ(g_BlendBackground.m_pDD, nullptr);
    // The shared objects must also come back after a complete release, not just be created once
    // per process.
    CDrawSurface again(2, 2, 32);
    EXPECT_EQ(again.m_Status, 0);
    EXPECT_NE(g_pSurfaceFactory, nullptr);
}

TEST_F(DrawSurfaceTest, WithoutFactoryEveryCreationFails)
{
    DDTestFail(DDTEST_COCREATE_FACTORY, E_OUTOFMEMORY);
    CDrawSurface s(2, 2, 32);
    EXPECT_EQ(s.m_Status, 1);
    EXPECT_EQ(g_nSurfaceFactoryUsers, 0);
    DDTestFail(DDTEST_COCREATE_MODIFIER, E_OUTOFMEMORY);
    // A default-constructed surface reports 0 even when the shared objects could not be made; the
    // failure surfaces only in CreateBlank.
    CDrawSurface t;
    EXPECT_EQ(t.m_Status, 0); // cleared by the constructor
    EXPECT_EQ(t.CreateBlank(2, 2, 32), 1);
}

TEST_F(DrawSurfaceTest, CreationFailures)
{
    DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY, 0, 2);
    CDrawSurface a(2, 2, 32);
    EXPECT_EQ(a.m_Status, E_OUTOFMEMORY); // both requests failed
    DDTestFail(DDTEST_GETDESC, DDERR_GENERIC);
    // Here the surface is created but cannot be described, so it has to be dropped again and the
    // pointer left null.
    CDrawSurface b(2, 2, 32);
    EXPECT_EQ(b.m_Status, 83);
    EXPECT_EQ(b.m_pDDSurface, nullptr);
    CDrawSurface ok(2, 2, 32);
    DDTestFail(DDTEST_LOCK, DDERR_SURFACEBUSY);
    EXPECT_EQ(ok.Lock(), nullptr);
    EXPECT_EQ(ok.m_Status, DDERR_SURFACEBUSY);
}

TEST_F(DrawSurfaceTest, CopyIsIndependent)
{
    CDrawSurface a(3, 2, 32);
    // The far corner is used so that a copy missing its last row or column would be noticed.
    SetPixel(a, 2, 1, 0x123456);
    CDrawSurface b(a);
    ASSERT_EQ(b.m_Status, 0);
    EXPECT_EQ(GetPixel(b, 2, 1), 0x123456u);
    SetPixel(a, 2, 1, 0);
    EXPECT_EQ(GetPixel(b, 2, 1), 0x123456u);
    EXPECT_TRUE(b.m_FileName.IsEmpty());
}

TEST_F(DrawSurfaceTest, AttachBorrowsAndReleaseKeepsBorrowedSurfaces)
{
    CDrawSurface owner(4, 4, 32);
    // A reference held by the test, so that the Release after the block returns a count to check:
    // three before it, two after.
    owner.m_pDDSurface->AddRef();
    {
        CDrawSurface view;
        // With no transform surface passed in, Attach makes its own. That one belongs to the view,
        // hence m_bDXBorrowed is 0 while m_bDDBorrowed is 1.
        ASSERT_TRUE(view.Attach(owner.m_pDDSurface, nullptr, nullptr));
        EXPECT_EQ(view.GetWidth(), 4u);
        EXPECT_NE(view.m_pDXSurface, nullptr);
        EXPECT_EQ(view.m_bDDBorrowed, 1);
        EXPECT_EQ(view.m_bDXBorrowed, 0);
    }
    // The owner's two (its own and its transform surface's) remain.
    EXPECT_EQ(owner.m_pDDSurface->Release(), 2u);
    CDrawSurface none;
    DDTestFail(DDTEST_GETDESC, DDERR_GENERIC);
    EXPECT_FALSE(none.Attach(owner.m_pDDSurface, nullptr, nullptr));
    EXPECT_EQ(none.m_pDDSurface, nullptr);
}

TEST_F(DrawSurfaceTest, ReleaseUnlocksARunningLock)
{
    CDrawSurface s(2, 2, 32);
    ASSERT_NE(s.Lock(), nullptr);
    // The extra reference keeps the object alive past Release, so it can be asked itself:
    // DDERR_NOTLOCKED means that the lock was already undone.
    IDirectDrawSurface* dd = s.m_pDDSurface;
    dd->AddRef();
    s.Release();
    EXPECT_EQ(dd->Unlock(nullptr), DDERR_NOTLOCKED);
    dd->Release();
}

} // namespace
