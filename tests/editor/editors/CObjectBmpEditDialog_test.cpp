/*
 * Tests the picture material's editor: how its preview is fitted, how its controls follow the
 * material and what OK accepts. A test hands the dialog a material built in memory, or null for a
 * new one, opens it without a modal loop and works its controls directly. Results are read from
 * the control texts, the preview bitmap's pixels and the dialog's motion fields. Message boxes are
 * answered through m_boxes, and the answer has to be queued before the call that shows the box.
 */
#include "editor/editors/CObjectBmpEditDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CRandomMoveItem.h"
#include "engine/media/CDIBitmap.h"
#include "support/ByteFiles.h"
#include "support/PictureBuilders.h"
#include "support/TempFolder.h"
#include "platform/window/ShellDrop.h"
#include "support/MaterialEditorTest.h"

#include <fstream>
#include <memory>

using namespace picture;

namespace {

// A BMP of one colour.
std::string WriteBmp(const std::string& path, int w, int h, Rgb c)
{
    WriteBytes(path, SolidBmp24(w, h, c));
    return path;
}

// The pixel is read between GetDC and ReleaseDC, so the bitmap is free again for the dialog's next
// drawing. The value compares directly with RGB().
COLORREF PreviewPixel(CDIBitmap* bmp, int x, int y)
{
    CDC* dc = bmp->GetDC(nullptr);
    COLORREF c = dc->GetPixel(x, y);
    bmp->ReleaseDC();
    return c;
}

// A picture material as a command would hand it over.
std::unique_ptr<CObjectData> PictureMaterial(const std::string& path, bool withSourcePath = true)
{
    // The picture is loaded from the file in either case. Without a source path the material has
    // pixels but no file name to show.
    auto m = std::make_unique<CObjectData>();
    m->m_nKindCode = CObjectData::kindPicture;
    m->m_pPicture = new CDrawSurface(path.c_str(), 0);
    m->m_pGraphicMove = new CGraphicMove;
    if (withSourcePath)
        m->m_pSourcePath = new CString(path.c_str());
    return m;
}

class BmpEditor : public MaterialEditorTest {
protected:
    TempFolder m_dir;
};

} // namespace

TEST(MaterialPreviewRect, CentresAndScalesDown)
{
    struct Case {
        // Picture size, area size and the expected rectangle. For 200 x 40 in 100 x 80 the width
        // decides: 100 / 200 is one half, which gives 100 x 20, placed at y = (80 - 20) / 2 = 30.
        // A picture that fits is not enlarged.
        LONG w, h, W, H;
        DRAWRECT r;
    } cases[] = {
        {32, 24, 100, 80, {34, 28, 32, 24}},   // smaller: own size, centred
        {200, 40, 100, 80, {0, 30, 100, 20}},  // twice as wide: half size
        {50, 160, 100, 80, {37, 0, 25, 80}},   // twice as high: 50 - 12.5, truncated
        {100, 80, 100, 80, {0, 0, 100, 80}},   // exactly fitting
    };
    for (const Case& c : cases) {
        DRAWRECT r = PreviewRect(c.w, c.h, c.W, c.H);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.r.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.r.height) << c.w << "x" << c.h;
    }
}

TEST_F(BmpEditor, PreviewCentresASmallPictureAndHalvesAWideOne)
{
    auto small = PictureMaterial(WriteBmp(m_dir.Path() + "small.bmp", 20, 10, {250, 0, 0}));
    CObjectBmpEditDialog dlg(small.get(), "pic", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    LONG W = dlg.m_pPreview->GetWidth(), H = dlg.m_pPreview->GetHeight();
    // Wide enough for the 20-pixel picture to be shown unscaled and to leave a black margin beside
    // it.
    ASSERT_GT(W, 40);
    EXPECT_EQ(PreviewPixel(dlg.m_pPreview, W / 2, H / 2), RGB(250, 0, 0));
    // The picture covers 10 pixels to each side of the centre and 5 above and below, so 12 to the
    // left and 7 up are already background.
    EXPECT_EQ(PreviewPixel(dlg.m_pPreview, W / 2 - 12, H / 2), RGB(0, 0, 0));
    EXPECT_EQ(PreviewPixel(dlg.m_pPreview, W / 2, H / 2 - 7), RGB(0, 0, 0));
    EXPECT_EQ(Text(dlg, IDC_MAT_WIDTH), "20");
    EXPECT_EQ(Text(dlg, IDC_MAT_HEIGHT), "10");
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), m_dir.Path() + "small.bmp");
    dlg.DestroyWindow();

    // Twice the preview's width forces a scale of one half. The 8 rows shrink to 4, from H / 2 - 2
    // to H / 2 + 1, so the two black checks below hit the rows just outside.
    auto wide = PictureMaterial(WriteBmp(m_dir.Path() + "wide.bmp", int(W) * 2, 8, {0, 0, 250}));
    CObjectBmpEditDialog dlg2(wide.get(), "pic", nullptr);
    ASSERT_TRUE(Open(dlg2, IDD_OBJECT_BMP_EDIT));
    // Half size: the whole width, 4 rows high around the middle.
    EXPECT_EQ(PreviewPixel(dlg2.m_pPreview, 0, H / 2), RGB(0, 0, 250));
    EXPECT_EQ(PreviewPixel(dlg2.m_pPreview, W - 1, H / 2), RGB(0, 0, 250));
    EXPECT_EQ(PreviewPixel(dlg2.m_pPreview, W / 2, H / 2 - 3), RGB(0, 0, 0));
    EXPECT_EQ(PreviewPixel(dlg2.m_pPreview, W / 2, H / 2 + 2), RGB(0, 0, 0));
    dlg2.DestroyWindow();
}

TEST_F(BmpEditor, MaterialWithoutSourcePathOpensWithAnEmptyPath)
{
    auto m = PictureMaterial(WriteBmp(m_dir.Path() + "a.bmp", 8, 8, {1, 2, 3}), false);
    // Set before the dialog is made, which takes the state of its check box from the material.
    m->m_nFlags = CObjectData::flagBlackTransparent;
    CObjectBmpEditDialog dlg(m.get(), "embedded", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), "");
    EXPECT_EQ(Text(dlg, IDC_MAT_NAME), "embedded");
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAT_BLACK), BST_CHECKED);
    // OK without a file asks; Cancel keeps the dialog open.
    m_boxes.Answer(IDCANCEL);
    dlg.OnOK();
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_FALSE(Closed(dlg));
    // The path is still empty. This time the question is confirmed, and that is enough to close
    // the dialog.
    m_boxes.Answer(IDOK);
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, RandomCountIsCheckedOnOK)
{
    std::string pic = WriteBmp(m_dir.Path() + "p.bmp", 8, 8, {9, 9, 9});
    // The range is 1 to 50, tried just outside at 0 and 51 and at its upper end. Text without a
    // number is refused, while "5x" counts as 5 because the leading digits are used.
    struct Case {
        const char* text;
        bool accepted;
        int items;
    } cases[] = {{"0", false, 0}, {"51", false, 0}, {"abc", false, 0}, {"50", true, 50}, {"5x", true, 5}};
    for (const Case& c : cases) {
        CObjectBmpEditDialog dlg(nullptr, "r", nullptr);
        ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
        // A valid file keeps the question about a missing path away, so a box can only be about
        // the count.
        SetText(dlg, IDC_MAT_PATH, pic.c_str());
        ::CheckDlgButton(dlg.m_hWnd, IDC_MAT_RANDOM, BST_CHECKED);
        SetText(dlg, IDC_MAT_COUNT, c.text);
        // m_boxes keeps what earlier cases have shown, so only the difference tells whether this
        // OK brought up a message.
        size_t before = m_boxes.Shown().size();
        dlg.OnOK();
        EXPECT_EQ(Closed(dlg), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(dlg.m_nMotionType, CGraphicMove::kRandom);
            EXPECT_EQ(dlg.m_pMotion->GetRandomItemCount(), c.items) << c.text;
        } else {
            ASSERT_EQ(m_boxes.Shown().size(), before + 1) << c.text;
            EXPECT_EQ(m_boxes.Shown().back().text, "１以上５０以下の数字をランダムの個数に設定して下さい。");
        }
        dlg.DestroyWindow();
    }
}

TEST_F(BmpEditor, MotionControlsFollowTheMaterialsMotion)
{
    auto m = PictureMaterial(WriteBmp(m_dir.Path() + "m.bmp", 8, 8, {9, 9, 9}));
    CRandomMoveItem item;
    item.SetParams(CRandomMoveItem::kFallRight, 150, 170, 2000, 2500);
    // Seven items are given on purpose: the number is not among the list's fixed choices, which
    // the check of the count field relies on.
    m->m_pGraphicMove->SetType(CGraphicMove::kRandom, &item, 7);
    CObjectBmpEditDialog dlg(m.get(), "m", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAT_RANDOM), BST_CHECKED);
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_TYPE, CB_GETCOUNT, 0, 0), 8);
    // The falling motion set above must select entry 5 of the eight, and its times must select
    // speed 2.
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_TYPE, CB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(Text(dlg, IDC_MAT_DESCRIPTION), "雨のように左上から右下へ降る");
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_SPEED, CB_GETCURSEL, 0, 0), 2);
    // 7 is not in the list: it is put first and chosen.
    EXPECT_EQ(Text(dlg, IDC_MAT_COUNT), "7");
    EXPECT_FALSE(::IsWindowEnabled(Item(dlg, IDC_MAT_SMOOTH)));
    EXPECT_TRUE(::IsWindowEnabled(Item(dlg, IDC_MAT_TYPE)));
    Screenshot(dlg, "editor-picture-random.png");

    // Unticking "タイプ移動" swaps the enabled controls; smooth then wins.
    Click(dlg, IDC_MAT_RANDOM);
    EXPECT_TRUE(::IsWindowEnabled(Item(dlg, IDC_MAT_SMOOTH)));
    EXPECT_FALSE(::IsWindowEnabled(Item(dlg, IDC_MAT_COUNT)));
    Click(dlg, IDC_MAT_SMOOTH);
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    EXPECT_EQ(dlg.m_nMotionType, CGraphicMove::kSpline);
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, CountsOutsideTheRangeShowOne)
{
    CObjectBmpEditDialog dlg(nullptr, "m", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_COUNT), "1");  // a motion without items
    // Just below the range, just above it and negative. None is shown as it is; the field falls
    // back to 1.
    for (int count : {0, 51, -3}) {
        InitMotionControls(&dlg, nullptr, count);
        EXPECT_EQ(Text(dlg, IDC_MAT_COUNT), "1") << count;
    }
    // No speed has this segment time: none is chosen.
    CRandomMoveItem item;
    // Written straight into the field, past SetParams, to get a time that belongs to none of the
    // offered speeds.
    item.m_RMTB = 1234;
    InitMotionControls(&dlg, &item, 20);
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_SPEED, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(dlg, IDC_MAT_COUNT), "20");
    // InitMotionControls has now run four more times on the same dialog, and the list still has 8
    // entries, so a call fills it anew and does not append.
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_COUNT, CB_GETCOUNT, 0, 0), 8);
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, EnterAndDropsRefreshThePreviewWithoutClosing)
{
    std::string pic = WriteBmp(m_dir.Path() + "e.bmp", 16, 16, {0, 200, 0});
    CObjectBmpEditDialog dlg(nullptr, "e", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    dlg.ShowWindow(SW_SHOW);
    LONG W = dlg.m_pPreview->GetWidth(), H = dlg.m_pPreview->GetHeight();
    SetText(dlg, IDC_MAT_PATH, pic.c_str());
    ::SetFocus(Item(dlg, IDC_MAT_PATH));
    // Must load the typed path into the preview and leave the dialog open, which OnOK would close.
    Click(dlg, IDC_MAT_ENTER);
    EXPECT_FALSE(Closed(dlg));
    EXPECT_EQ(PreviewPixel(dlg.m_pPreview, W / 2, H / 2), RGB(0, 200, 0));
    EXPECT_EQ(Text(dlg, IDC_MAT_WIDTH), "16");

    // A dropped text file is ignored; a picture replaces the path.
    std::string other = WriteBmp(m_dir.Path() + "d.bmp", 16, 16, {200, 0, 200});
    WriteBytes(m_dir.Path() + "notes.txt", Bytes{'x'});
    vel::DropFilesForTest(dlg.m_hWnd, {m_dir.Path() + "notes.txt"}, POINT{5, 5});
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), pic);
    // Dropped on the path field itself this time, not on the dialog. Of the two files the first is
    // taken, so the path becomes `other` and not the one already shown.
    vel::DropFilesForTest(Item(dlg, IDC_MAT_PATH), {other, pic}, POINT{5, 5});
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), other);
    EXPECT_EQ(PreviewPixel(dlg.m_pPreview, W / 2, H / 2), RGB(200, 0, 200));
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, ToolTipsComeFromTheStringTable)
{
    CObjectBmpEditDialog dlg(nullptr, "t", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    std::string text;
    ASSERT_TRUE(vel::ToolTipTextForTest(Item(dlg, IDC_MAT_NAME), text));
    EXPECT_EQ(text, "素材名");
    ASSERT_TRUE(vel::ToolTipTextForTest(Item(dlg, IDC_MAT_BROWSE), text));
    EXPECT_EQ(text, "ここをクリックして背景画像を選択");
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, ShowsAnInstalledPicture)
{
    // A large picture from the system's icon theme, for a person to look at.
    const std::string path = "/usr/share/icons/Adwaita/512x512/mimetypes/image-x-generic.png";
    // The icon theme is not installed everywhere, so its absence skips the test and does not fail
    // it.
    if (!std::ifstream(path))
        GTEST_SKIP() << "no installed picture";
    CObjectBmpEditDialog dlg(nullptr, "photo", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    SetText(dlg, IDC_MAT_PATH, path.c_str());
    ::SetFocus(Item(dlg, IDC_MAT_PATH));
    Click(dlg, IDC_MAT_ENTER);
    EXPECT_EQ(Text(dlg, IDC_MAT_WIDTH), "512");
    dlg.Invalidate(FALSE);
    Screenshot(dlg, "editor-picture.png");
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    dlg.DestroyWindow();
}

TEST_F(BmpEditor, DisabledControlsKeepReadableText)
{
    CObjectBmpEditDialog dlg(nullptr, "t", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_BMP_EDIT));
    Click(dlg, IDC_MAT_RANDOM);  // the smooth check goes grey
    ASSERT_FALSE(::IsWindowEnabled(Item(dlg, IDC_MAT_SMOOTH)));
    // The grey state has to be painted before the window is saved, so a redraw is requested and
    // the events processed first.
    dlg.Invalidate();
    vel::ProcessPendingEvents();
    std::string png = m_dir.Path() + "smooth.png";
    ASSERT_TRUE(vel::SaveWindowImage(Item(dlg, IDC_MAT_SMOOTH), png.c_str()));
    CDrawSurface shot(png.c_str(), 32);
    ASSERT_GT(shot.GetWidth(), 0u);
    // The label's grey text stands out from the 0xC0C0C0 background.
    int dark = 0;
    // The scan starts at a quarter of the width to leave out the check box on the left. A pixel
    // counts as text when its low byte is under 0x90, at least 0x31 darker than the background's
    // 0xC0.
    for (DWORD y = 0; y < shot.GetHeight(); ++y)
        for (DWORD x = shot.GetWidth() / 4; x < shot.GetWidth(); ++x)
            if ((GetPixel(shot, int(x), int(y)) & 0xFF) < 0x90)
                ++dark;
    // More than a few stray pixels are required, so the label must really be visible.
    EXPECT_GT(dark, 20);
    dlg.DestroyWindow();
}
