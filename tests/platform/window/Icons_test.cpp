// Icons from bits and image-list images drawn on device contexts with their
// masks, at their own size and stretched; bitmap resources.
#include "platform/framework/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/resources/data/TestResourceIds.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/Icons.h"
#include "support/PixelSurface.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IconsTest : public WindowTest {};

const DWORD kBack = 0x123456;

// A 4 x 4 icon: the left half of the top two rows is transparent, (3, 0)
// inverts what is under it, the rest is red except a blue (1, 3).
HICON MakeIcon()
{
    // AND mask, rows padded to 16 bits: 1101, 1100, 0000, 0000.
    const BYTE andBits[8] = {0xD0, 0, 0xC0, 0, 0x00, 0, 0x00, 0};
    std::vector<BYTE> color(48, 0);  // 24 bits: 12 bytes a row
    auto put = [&](int x, int y, DWORD rgb) {
        BYTE* p = &color[size_t(y) * 12 + size_t(x) * 3];
        p[0] = BYTE(rgb), p[1] = BYTE(rgb >> 8), p[2] = BYTE(rgb >> 16);
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            put(x, y, 0xFF0000);
    put(0, 0, 0), put(1, 0, 0), put(0, 1, 0), put(1, 1, 0);
    put(3, 0, 0xFFFFFF);
    put(1, 3, 0x0000FF);
    return CreateIcon(nullptr, 4, 4, 1, 24, andBits, color.data());
}

// What pixel (x, y) of the 4 x 4 icon leaves over kBack.
DWORD Expected(LONG x, LONG y)
{
    if (x < 2 && y < 2)
        return kBack;
    if (x == 3 && y == 0)
        return kBack ^ 0xFFFFFF;
    if (x == 1 && y == 3)
        return 0x0000FF;
    return 0xFF0000;
}

TEST_F(IconsTest, IconsDrawWithTheirMaskAtTheirSizeAndStretched)
{
    HICON icon = MakeIcon();
    ASSERT_NE(icon, nullptr);
    for (int scale : {1, 3}) {
        PixelSurface s(20, 20, kBack);
        ASSERT_TRUE(DrawIconEx(s.dc, 2, 1, icon, 4 * scale, 4 * scale, 0, nullptr, DI_NORMAL));
        for (LONG y = 0; y < 20; ++y)
            for (LONG x = 0; x < 20; ++x) {
                LONG ix = (x - 2) / scale, iy = (y - 1) / scale;
                bool inside = x >= 2 && y >= 1 && x < 2 + 4 * scale && y < 1 + 4 * scale;
                ASSERT_EQ(s.at(x, y), inside ? Expected(ix, iy) : kBack) << "scale " << scale << " at " << x << "," << y;
            }
    }
    // Its own size, the system's icon size, one part alone.
    PixelSurface own(40, 40, kBack);
    DrawIconEx(own.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(own.Ink(kBack).right, 4);
    PixelSurface big(40, 40, kBack);
    ASSERT_TRUE(DrawIcon(big.dc, 0, 0, icon));
    EXPECT_EQ(big.Ink(kBack).right, 32);
    EXPECT_EQ(big.at(31, 31), 0xFF0000u);
    EXPECT_EQ(big.at(7, 7), kBack);
    PixelSurface mask(8, 8, kBack);
    DrawIconEx(mask.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(mask.at(0, 0), kBack);  // AND mask set: kept
    EXPECT_EQ(mask.at(2, 2), 0u);     // clear: black
    PixelSurface image(8, 8, kBack);
    DrawIconEx(image.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE);
    EXPECT_EQ(image.at(0, 0), 0u);  // the colour alone, transparent parts black
    EXPECT_EQ(image.at(3, 0), 0xFFFFFFu);
    // The clip holds.
    PixelSurface clipped(8, 8, kBack);
    IntersectClipRect(clipped.dc, 0, 0, 3, 8);
    DrawIconEx(clipped.dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(clipped.at(2, 2), 0xFF0000u);
    EXPECT_EQ(clipped.at(3, 2), kBack);
    // Stretched far past the pixels: only what shows is worked out.
    PixelSurface huge(8, 8, kBack);
    ASSERT_TRUE(DrawIconEx(huge.dc, 0, 0, icon, 1 << 26, 1 << 26, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(huge.Count(kBack), 64);  // the top-left quarter of the icon is transparent
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIconEx(clipped.dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
}

TEST_F(IconsTest, IconsFromBitmapsAndBadArguments)
{
    // Mask: white where transparent; colour: green.
    const DWORD maskBits[4] = {0xFFFFFF, 0, 0, 0};
    const DWORD colorBits[4] = {0, 0x00FF00, 0x00FF00, 0x00FF00};
    HBITMAP mask = CreateBitmap(2, 2, 1, 32, maskBits), color = CreateBitmap(2, 2, 1, 32, colorBits);
    ICONINFO info = {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    DeleteObject(mask);  // copied
    DeleteObject(color);
    PixelSurface s(2, 2, kBack);
    DrawIconEx(s.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(s.at(0, 0), kBack);
    EXPECT_EQ(s.at(1, 1), 0x00FF00u);
    DestroyIcon(icon);

    const BYTE bits[64] = {};
    EXPECT_EQ(CreateIcon(nullptr, 0, 4, 1, 24, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 4, 4, 2, 24, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 4, 4, 1, 8, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 4, 4, 1, 24, nullptr, bits), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST_F(IconsTest, ImageListsDrawTheirImagesThroughTheMask)
{
    // 2 x 2: black (the mask colour), red / blue, white.
    const DWORD pixels[4] = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, pixels));
    CImageList masked;
    ASSERT_TRUE(masked.Create(2, 2, ILC_COLORDDB | ILC_MASK, 10, 10));
    ASSERT_EQ(masked.Add(&bitmap, RGB(0, 0, 0)), 0);
    CImageList opaque;
    ASSERT_TRUE(opaque.Create(2, 2, ILC_COLOR24, 1, 500));
    ASSERT_EQ(opaque.Add(&bitmap, RGB(0, 0, 0)), 0);

    const struct {
        CImageList* list;
        COLORREF bk;
        UINT style;
        DWORD maskedPixel;
    } cases[] = {
        {&masked, CLR_NONE, ILD_NORMAL, kBack},
        {&masked, RGB(0, 255, 0), ILD_NORMAL, 0x00FF00},
        {&masked, RGB(0, 255, 0), ILD_TRANSPARENT, kBack},
        {&opaque, CLR_NONE, ILD_TRANSPARENT, 0x000000},     // no mask: drawn as it is
        {&opaque, RGB(0, 255, 0), ILD_NORMAL, 0x00FF00},
    };
    for (const auto& c : cases) {
        c.list->SetBkColor(c.bk);
        PixelSurface s(4, 4, kBack);
        CDC dc;
        dc.Attach(s.dc);
        ASSERT_TRUE(c.list->Draw(&dc, 0, POINT{1, 1}, c.style));
        dc.Detach();
        EXPECT_EQ(s.at(1, 1), c.maskedPixel) << c.style << " " << c.bk;
        EXPECT_EQ(s.at(2, 1), 0xFF0000u);
        EXPECT_EQ(s.at(1, 2), 0x0000FFu);
        EXPECT_EQ(s.at(2, 2), 0xFFFFFFu);
        EXPECT_EQ(s.at(0, 0), kBack);
        EXPECT_EQ(s.at(3, 3), kBack);
    }
    masked.SetBkColor(CLR_NONE);
    // A part of the image; a blend toward the foreground colour.
    PixelSurface part(4, 4, kBack);
    ASSERT_TRUE(ImageList_DrawEx(masked, 0, part.dc, 0, 0, 2, 1, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(part.at(1, 0), 0xFF0000u);
    EXPECT_EQ(part.at(0, 1), kBack);
    PixelSurface blend(4, 4, kBack);
    ImageList_DrawEx(masked, 0, blend.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 255), ILD_BLEND50);
    EXPECT_EQ(blend.at(1, 0), 0x7F007Fu);
    EXPECT_EQ(blend.at(0, 0), kBack);
    EXPECT_FALSE(ImageList_Draw(masked, 5, part.dc, 0, 0, ILD_NORMAL));

    // An icon in a list of its size keeps its mask.
    HICON icon = MakeIcon();
    CImageList icons;
    icons.Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_EQ(icons.Add(icon), 0);
    PixelSurface s(4, 4, kBack);
    ImageList_Draw(icons, 0, s.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(s.at(0, 0), kBack);
    EXPECT_EQ(s.at(2, 2), 0xFF0000u);
    EXPECT_EQ(s.at(1, 3), 0x0000FFu);
    DestroyIcon(icon);
}

TEST_F(IconsTest, BitmapResourcesBecomeScreenBitmaps)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_TEST));
    BITMAP info = {};
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));  // the top row first
    dc.SelectObject(old);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(999)), nullptr);

    // A four-bit bitmap of 2 x 2 checks as a pattern brush: the selection frame.
    CBitmap checks;
    ASSERT_TRUE(checks.LoadBitmap(IDB_TEST_CHECKS));
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&checks));
    PixelSurface s(32, 28, kBack);
    RECT frame = {0, 0, 32, 28};
    FillRect(s.dc, &frame, brush);
    for (LONG y = 0; y < 28; ++y)
        for (LONG x = 0; x < 32; ++x)
            ASSERT_EQ(s.at(x, y), (((x % 16) / 2 + (y % 14) / 2) % 2) ? 0xFFFFFFu : 0u) << x << "," << y;
}

} // namespace
