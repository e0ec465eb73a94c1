// A window that paints what the editor's views paint: rows of Japanese text
// fitted with an ellipsis, grid lines, a selection frame in a pattern brush
// with its handles, icons at their size and stretched, an inverted guide and
// a focus rectangle, all inside a clip. A picture of it is written for a
// person to look at when VEL_SCREENSHOT_DIR is set.
#include "platform/framework/CImageList.h"
#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWnd.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CRgn.h"
#include "platform/resources/data/TestResourceIds.h"
#include "platform/window/Icons.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the icon from a one-bit mask of 2 bytes a row (32 in all) and a 24-bit colour image of 48
// bytes a row.
HICON MakeKeyIcon()
{
    // 16 x 16: a diamond, red with a black outline, transparent around it.
    std::vector<BYTE> mask(32, 0), color(size_t(16) * 16 * 3, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Steps across plus steps down from (8, 8) give the diamond. (8, 8) has 0 and is red,
            // (8, 1) has 7 and is outline, (0, 0) has 16 and is transparent.
            int d = std::abs(x - 8) + std::abs(y - 8);
            // The bytes of a pixel are in blue, green, red order, so the 0xE0 in c[2] is the red
            // part.
            BYTE* c = &color[size_t(y) * 48 + size_t(x) * 3];
            // A set mask bit leaves the background visible. The leftmost pixel is the highest bit:
            // x = 10 sets 0x20 in the second byte of the row. The colour stays 0 there, since the
            // icon's colours are combined with the background by XOR.
            if (d > 7)
                mask[size_t(y) * 2 + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
            else if (d == 7)
                c[0] = c[1] = c[2] = 0;
            else
                c[0] = 0x20, c[1] = 0x20, c[2] = 0xE0;
        }
    return CreateIcon(nullptr, 16, 16, 1, 24, mask.data(), color.data());
}

class CTimelineWnd : public CWnd {
public:
    int m_paints = 0;
    // Must be set before the window is first painted. The test that creates it also destroys it.
    HICON m_key = nullptr;
    CImageList m_thumbs;

    void OnPaint()
    {
        ++m_paints;
        // Beginning the paint validates the window; without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        CFont normal, bold;
        normal.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, "");
        bold.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, "");
        // The fonts are declared after dc and so are destroyed before it. The font that was
        // selected first is therefore kept and put back at the end, so that dc does not hold a
        // deleted one.
        CFont* oldFont = dc.SelectObject(&bold);
        dc.SetBkMode(TRANSPARENT);
        CRect corner(0, 0, 140, 18);
        dc.DrawText("フレーム番号", -1, &corner, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        dc.SelectObject(&normal);
        const char* names[] = {"背景画像", "とても長い名前の動画素材ファイル", "時計", "Sound 01 ＢＧＭ"};
        for (int row = 0; row < 4; ++row) {
            // Each row is 32 pixels plus one for its line, so the tops are 20, 53, 86 and 119 and
            // the last line lies at 151.
            const int top = 20 + row * 33;
            CRect cell(2, top, 24, top + 32);
            char number[8];
            std::snprintf(number, sizeof number, "%02d", row + 1);
            // The selected row's background has to be filled before the number, thumbnail and
            // name, or it would cover them.
            if (row == 1) {
                dc.FillSolidRect(0, top, client.Width(), 32, RGB(0xA0, 0xA0, 0xFF));
            }
            dc.DrawText(number, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
            m_thumbs.Draw(&dc, row % 2, POINT{24, top}, ILD_TRANSPARENT);
            CRect name(60, top, 140, top + 32);
            dc.DrawText(names[row], -1, &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            for (int f = 0; f < 6; ++f) {
                // Shifts the marks from row to row: row 0 gets columns 0 and 3, row 1 gets 2 and
                // 5, row 2 gets 1 and 4. The offset of 8 centres a 16-pixel icon in the 32-pixel
                // row.
                if ((f + row) % 3 == 0)
                    DrawIconEx(dc, 142 + f * 20, top + 8, m_key, 16, 16, 0, nullptr, DI_NORMAL);
            }
            dc.MoveTo(0, top + 32);
            dc.LineTo(client.Width(), top + 32);
            if (row == 1) {
                CRect focus(0, top, client.Width(), top + 32);
                dc.DrawFocusRect(&focus);
            }
        }
        CPen dotted(PS_DOT, 1, RGB(0x80, 0x80, 0x80));
        CPen* oldPen = dc.SelectObject(&dotted);
        // The guides share the 20-pixel step of the key marks, so an icon at 142 to 157 sits
        // between the lines at 140 and 160. LineTo leaves out its end point, so they stop at 151,
        // on the last row line.
        for (int x = 140; x < client.Width(); x += 20) {
            dc.MoveTo(x, 0);
            dc.LineTo(x, 152);
        }
        dc.SelectObject(oldPen);

        // The workspace below: a picture, its selection frame in the check
        // pattern, the handles, key marks and the inverted centre lines,
        // clipped to the canvas.
        dc.SaveDC();
        // Leaves the bottom four rows out of the clip. The hatch is then filled to the full height
        // on purpose: in a client 300 high, rows 296 to 299 must stay white.
        dc.IntersectClipRect(0, 160, client.Width(), client.Height() - 4);
        CBrush hatch;
        hatch.CreateHatchBrush(HS_DIAGCROSS, RGB(0x40, 0x90, 0x40));
        CRect canvas(0, 160, client.Width(), client.Height());
        dc.FillRect(&canvas, &hatch);
        CBrush fill(RGB(0xF0, 0xD0, 0x60));
        CBrush* oldBrush = dc.SelectObject(&fill);
        dc.Ellipse(60, 180, 200, 260);
        dc.SelectObject(oldBrush);
        CBitmap checks;
        checks.LoadBitmap(IDB_TEST_CHECKS);
        CBrush frame;
        frame.CreatePatternBrush(&checks);
        CRect sel(50, 172, 210, 268);
        // FrameRect draws a border one pixel wide, so two passes, the second one pixel further in,
        // give a frame two pixels wide.
        for (int i = 0; i < 2; ++i) {
            dc.FrameRect(&sel, &frame);
            sel.DeflateRect(1, 1);
        }
        const POINT handles[] = {{50, 172}, {130, 172}, {210, 172}, {210, 220}, {210, 268}, {130, 268}, {50, 268}, {50, 220}};
        for (const POINT& h : handles)
            dc.FillSolidRect(h.x - 3, h.y - 3, 5, 5, RGB(255, 255, 255));
        // A size of 0 without DI_DEFAULTSIZE means the icon's own size, here 16 x 16.
        DrawIconEx(dc, 240, 190, m_key, 0, 0, 0, nullptr, DI_NORMAL);
        DrawIconEx(dc, 270, 180, m_key, 40, 40, 0, nullptr, DI_NORMAL);
        CRect vertical(client.Width() / 2, 160, client.Width() / 2 + 1, client.Height());
        CRect horizontal(0, 230, client.Width(), 231);
        // Each inversion applies to what is already there, so these come after the picture. Where
        // the two lines cross, the second undoes the first.
        dc.InvertRect(&vertical);
        dc.InvertRect(&horizontal);
        // Drops the clip and returns to the saved selections. The normal font was selected when
        // the state was saved, so the first font still has to be put back separately.
        dc.RestoreDC(-1);
        dc.SelectObject(oldFont);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimelineWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class PaintedViewTest : public WindowTest {};

TEST_F(PaintedViewTest, TextLinesPatternsAndIconsInOneView)
{
    CTimelineWnd wnd;
    wnd.m_key = MakeKeyIcon();
    ASSERT_NE(wnd.m_key, nullptr);
    ASSERT_TRUE(wnd.m_thumbs.Create(32, 32, ILC_COLORDDB | ILC_MASK, 10, 10));
    std::vector<DWORD> a(32 * 32), b(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A disc of radius 14 around (16, 16), since 196 is 14 squared. The zeros outside it
            // match the black passed to Add as the transparent colour.
            a[size_t(y * 32 + x)] = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 196 ? 0x3070D0u : 0;
            // The constant 0x40 keeps every pixel inside the rectangle from being black, so none
            // of them turns transparent.
            b[size_t(y * 32 + x)] = (x > 3 && x < 28 && y > 6 && y < 25) ? DWORD(x * 8) << 16 | DWORD(y * 8) << 8 | 0x40 : 0;
        }
    CBitmap ba, bb;
    ba.CreateBitmap(32, 32, 1, 32, a.data());
    bb.CreateBitmap(32, 32, 1, 32, b.data());
    wnd.m_thumbs.Add(&ba, RGB(0, 0, 0));
    wnd.m_thumbs.Add(&bb, RGB(0, 0, 0));
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "timeline", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
    for (int i = 0; i < 400 && wnd.m_paints == 0; ++i) {
        vel::ProcessPendingEvents();
        wnd.UpdateWindow();
    }
    ASSERT_GT(wnd.m_paints, 0);
    DWORD* bits = nullptr;
    int w = 0, h = 0, pitch = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(wnd.m_hWnd, &bits, &w, &h, &pitch));
    auto at = [&](int x, int y) { return bits[y * (pitch / 4) + x] & 0xFFFFFFu; };
    // The selection frame shows the checks; the handles are white; the
    // icon's transparent corner shows the hatch under it; the clip kept the
    // bottom rows as they were.
    int black = 0, white = 0;
    // Column 50 is the frame's left edge. The range avoids the corner handles, which cover 169 to
    // 173 and 265 to 269. The middle handle adds five white pixels, and the inverted line at 230
    // only swaps black and white, so all 88 pixels are still one or the other.
    for (int y = 176; y < 264; ++y) {
        black += at(50, y) == 0;
        white += at(50, y) == 0xFFFFFFu;
    }
    EXPECT_EQ(black + white, 264 - 176);
    EXPECT_GT(black, 30);
    EXPECT_GT(white, 30);
    EXPECT_EQ(at(130, 172), 0xFFFFFFu);
    // The centre of the icon drawn at (240, 190), which is 8 pixels in from its corner both ways.
    EXPECT_EQ(at(248, 198), 0xE02020u);
    EXPECT_EQ(at(399, 299), 0xFFFFFFu);
    // Text was drawn in the name column.
    int ink = 0;
    // Stops short of the black row line at y 52 and the guide at x 140, so only the first name can
    // add black pixels.
    for (int y = 20; y < 52; ++y)
        for (int x = 60; x < 140; ++x)
            ink += at(x, y) == 0;
    EXPECT_GT(ink, 30);
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(wnd.m_hWnd, (std::string(dir) + "/gdi-timeline.png").c_str());
    wnd.DestroyWindow();
    DestroyIcon(wnd.m_key);
}

} // namespace
