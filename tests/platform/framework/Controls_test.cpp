/*
 * Exercises the framework's controls inside a dialog built from a template in memory, and the file
 * dialog and image list beside them. Simulated user input goes to a control, the control notifies
 * its parent, and the dialog's handlers append one line of text per notification to m_events,
 * which the tests compare or search. Changes made by the program itself must leave that list
 * empty. Further tests load a dialog from the program's resources, script the file dialog through
 * a process-wide hook, and read image list pixels back.
 */
#include "platform/framework/CButton.h"
#include "platform/framework/CComboBox.h"
#include "platform/framework/CDialog.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/CListCtrl.h"
#include "platform/framework/CSliderCtrl.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/resources/data/TestResourceIds.h"
#include "support/DialogTemplateTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum { IDD_CONTROLS = 9101, IDC_EDIT = 2001, IDC_COMBO = 2002, IDC_SLIDER = 2003, IDC_LIST = 2004, IDC_PLAIN_CHECK = 2005,
       IDC_OWNER = 2006, IDC_TIP = 110, IDC_NOTIP = 2008, IDC_BAR = 2009 };

DialogTemplate ControlsTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 220, t.cy = 150;
    t.caption = "controls";
    t.hasFont = true;
    t.pointSize = 9;
    t.faceName = "ＭＳ Ｐゴシック";
    // The check box is a BS_CHECKBOX, not the automatic kind, so a click notifies the dialog but
    // leaves the mark alone. Of the two push buttons at the right, the dialog supplies a tip for
    // IDC_TIP and none for IDC_NOTIP.
    t.controls = {
        Control("Edit", "", IDC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 5, 5, 60, 12),
        Control("ComboBox", "", IDC_COMBO, CBS_DROPDOWNLIST, 70, 5, 60, 50),
        Control(TRACKBAR_CLASS, "", IDC_SLIDER, 0, 5, 25, 100, 15),
        Control(WC_LISTVIEW, "", IDC_LIST, LVS_REPORT | LVS_SINGLESEL, 5, 45, 120, 50),
        Control("Button", "手動", IDC_PLAIN_CHECK, BS_CHECKBOX, 130, 25, 50, 10),
        Control("Button", "", IDC_OWNER, BS_OWNERDRAW, 130, 40, 30, 20),
        Control("Button", "設定", IDC_TIP, BS_PUSHBUTTON, 130, 65, 40, 14),
        Control("Button", "無し", IDC_NOTIP, BS_PUSHBUTTON, 175, 65, 40, 14),
        Control(PROGRESS_CLASS, "", IDC_BAR, 0, 5, 100, 100, 8),
    };
    return t;
}

// Stands in for a program's dialog: it turns the notifications it is interested in into text, with
// the values that came along, so that a test can check order and content in one comparison.
class CControlsDialog : public CDialog {
public:
    CControlsDialog() : CDialog(IDD_CONTROLS) {}
    // Notifications in order of arrival. The list is not cleared by the dialog, so a test sees
    // everything since its creation.
    std::vector<std::string> m_events;
    CListCtrl m_list;

    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_LIST, m_list); }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which attaches m_list to its control. Before that
        // m_list has no window and its methods cannot be used.
        CDialog::OnInitDialog();
        EnableToolTips(TRUE);
        return TRUE;
    }
    void OnEditChange() { m_events.push_back("EN_CHANGE"); }
    void OnComboChange() { m_events.push_back("CBN_SELCHANGE " + std::to_string(SendDlgItemMessage(IDC_COMBO, CB_GETCURSEL))); }
    // The state is read at the moment of the click, so the text shows whether the box had changed
    // by then; for this box it stays 0.
    void OnPlainCheck() { m_events.push_back("BN_CLICKED " + std::to_string(IsDlgButtonChecked(IDC_PLAIN_CHECK))); }
    // The scroll bar pointer can be null for a window's own scroll bar, which is written as id 0.
    // The slider passes itself, so its id ends the line.
    void OnHScroll(UINT code, UINT pos, CWnd* bar)
    {
        m_events.push_back("WM_HSCROLL " + std::to_string(code) + " " + std::to_string(pos) + " " +
                           std::to_string(bar ? bar->GetDlgCtrlID() : 0));
    }
    void OnItemChanged(NMHDR* hdr, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // A list view reports other changes this way too, such as an item losing its selection.
        // Only a state that includes the selection is recorded, with the item's data from lParam.
        if (nm->uNewState & LVIS_SELECTED)
            m_events.push_back("LVN_ITEMCHANGED " + std::to_string(nm->iItem) + " " + std::to_string(nm->lParam));
    }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
    {
        // Recorded before the drawing, so the test learns of the request even when no back image
        // is available.
        m_events.push_back("WM_DRAWITEM " + std::to_string(id));
        DWORD* bits = nullptr;
        int w = 0, h = 0, pitch = 0;
        if (vel::GetWindowBackImage(dis->hwndItem, &bits, &w, &h, &pitch))
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    bits[y * (pitch / 4) + x] = 0x00FF0000;
    }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // Enabled controls take the base class's colours and leave no event, which keeps the list
        // free of painting noise. The brush returned for a disabled one is a stock object, so
        // nobody has to delete it.
        if (pDC && pWnd && !pWnd->IsWindowEnabled()) {
            m_events.push_back("WM_CTLCOLOR " + std::to_string(pWnd->GetDlgCtrlID()) + " " + std::to_string(nCtlColor));
            pDC->SetBkColor(RGB(0xC0, 0xC0, 0xC0));
            return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        }
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    BOOL OnTip(UINT, NMHDR* hdr, LRESULT*)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
        // With TTF_IDISHWND set, idFrom holds the window handle of the tool instead of an id, so
        // the cast below is valid only after this check. FALSE tells the framework that the
        // notification was not handled.
        if (!(info->uFlags & TTF_IDISHWND))
            return FALSE;
        int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
        if (id != IDC_TIP)
            return FALSE;
        // The text is copied into the structure's own buffer of 80 characters, so a longer tip
        // would not fit here.
        std::strcpy(info->szText, "再生設定を変更します。");
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDialog, CDialog)
    ON_EN_CHANGE(IDC_EDIT, OnEditChange)
    ON_CBN_SELCHANGE(IDC_COMBO, OnComboChange)
    ON_BN_CLICKED(IDC_PLAIN_CHECK, OnPlainCheck)
    ON_WM_HSCROLL()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, OnItemChanged)
    ON_WM_DRAWITEM()
    ON_WM_CTLCOLOR()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnTip)
END_MESSAGE_MAP()

class ControlsTest : public DialogTemplateTest {
protected:
    ControlsTest() : DialogTemplateTest(IDD_CONTROLS, ControlsTemplate) {}
};

TEST_F(ControlsTest, UserActionsBecomeTheParentsNotifications)
{
    CControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox comboBox;
    CSliderCtrl sliderCtrl;
    // The wrappers are attached to controls that the template has already created. They are locals
    // of the test, so the dialog is destroyed at the end while they still exist.
    ASSERT_TRUE(comboBox.SubclassDlgItem(IDC_COMBO, &dlg));
    ASSERT_TRUE(sliderCtrl.SubclassDlgItem(IDC_SLIDER, &dlg));
    CComboBox* combo = &comboBox;
    combo->AddString("一");
    combo->AddString("二");
    combo->SetCurSel(0);  // the program's own choice: no notification
    CSliderCtrl* slider = &sliderCtrl;
    slider->SetRange(0, 20);
    slider->SetPos(3);    // likewise
    dlg.m_list.InsertColumn(0, "名前", LVCFMT_LEFT, 80);
    dlg.m_list.InsertColumn(1, "種類", LVCFMT_LEFT, 40);
    ASSERT_EQ(dlg.m_list.InsertItem(0, "背景"), 0);
    ASSERT_EQ(dlg.m_list.InsertItem(1, "時計"), 1);
    dlg.m_list.SetItemText(1, 1, "時計");
    dlg.m_list.SetItemData(1, 77);
    // Filling the combo box, slider and list from code must not look like user input. Inserting
    // items selects nothing, so the handler's filter has nothing to record either.
    ASSERT_TRUE(dlg.m_events.empty());

    vel::TypeText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT), "12");
    vel::ChooseItem(combo->m_hWnd, 1);
    vel::ClickControl(::GetDlgItem(dlg.m_hWnd, IDC_PLAIN_CHECK));  // a plain check box keeps its state
    vel::MoveSlider(slider->m_hWnd, 9);
    vel::ChooseItem(dlg.m_list.m_hWnd, 1);

    // The order is that of the five actions above. One slider move gives three messages, for
    // tracking, the final position and the end, each with position 9. The list line shows item 1
    // with its data 77.
    std::vector<std::string> expected = {
        "EN_CHANGE", "CBN_SELCHANGE 1", "BN_CLICKED 0",
        "WM_HSCROLL " + std::to_string(TB_THUMBTRACK) + " 9 " + std::to_string(IDC_SLIDER),
        "WM_HSCROLL " + std::to_string(TB_THUMBPOSITION) + " 9 " + std::to_string(IDC_SLIDER),
        "WM_HSCROLL " + std::to_string(TB_ENDTRACK) + " 9 " + std::to_string(IDC_SLIDER),
        "LVN_ITEMCHANGED 1 77",
    };
    // Typing gives one EN_CHANGE per change of the text; keep the first.
    std::vector<std::string> events;
    // Typing "12" can report two changes in a row; the second is skipped because the last line
    // kept is already EN_CHANGE. A repeat after some other event would still be kept and fail the
    // comparison.
    for (const std::string& e : dlg.m_events)
        if (events.empty() || e != "EN_CHANGE" || events.back() != "EN_CHANGE")
            events.push_back(e);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(slider->GetPos(), 9);
    EXPECT_EQ(dlg.m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 1), CString("時計"));
    EXPECT_EQ(dlg.m_list.GetItemCount(), 2);
    dlg.DestroyWindow();
}

TEST_F(ControlsTest, OwnerDrawnButtonsAndTooltipsAskTheirDialog)
{
    CControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    dlg.ShowWindow(SW_SHOW);
    ::EnableWindow(::GetDlgItem(dlg.m_hWnd, IDC_EDIT), FALSE);
    // The controls paint once the dialog is on the screen.
    const std::string drawItem = "WM_DRAWITEM " + std::to_string(IDC_OWNER);
    const std::string colour = "WM_CTLCOLOR " + std::to_string(IDC_EDIT) + " " + std::to_string(CTLCOLOR_STATIC);
    bool drawn = false, coloured = false;
    // Painting depends on when the window system shows the dialog, so this polls. It gives up
    // after 200 rounds of 10 ms, about two seconds, and the checks below then fail instead of
    // hanging.
    for (int round = 0; round < 200 && !(drawn && coloured); ++round) {
        vel::ProcessPendingEvents();
        ::UpdateWindow(::GetDlgItem(dlg.m_hWnd, IDC_OWNER));
        ::UpdateWindow(::GetDlgItem(dlg.m_hWnd, IDC_EDIT));
        // The whole list is searched again in each round, and |= keeps a hit from an earlier event
        // when later ones do not match.
        for (const std::string& e : dlg.m_events) {
            drawn |= e == drawItem;
            coloured |= e == colour;
        }
        if (!(drawn && coloured))
            Sleep(10);
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(coloured);  // a disabled edit asks as a static

    std::string text;
    ASSERT_TRUE(vel::ToolTipTextForTest(::GetDlgItem(dlg.m_hWnd, IDC_TIP), text));
    EXPECT_EQ(text, "再生設定を変更します。");
    // A button without a tip still succeeds and gives an empty text. With tooltips switched off,
    // the call itself fails.
    ASSERT_TRUE(vel::ToolTipTextForTest(::GetDlgItem(dlg.m_hWnd, IDC_NOTIP), text));
    EXPECT_EQ(text, "");
    dlg.EnableToolTips(FALSE);
    EXPECT_FALSE(vel::ToolTipTextForTest(::GetDlgItem(dlg.m_hWnd, IDC_TIP), text));
    dlg.DestroyWindow();
}

TEST_F(ControlsTest, ProgressBarKeepsItsPositionInTheRange)
{
    CControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CProgressCtrl progress;
    ASSERT_TRUE(progress.SubclassDlgItem(IDC_BAR, &dlg));
    CProgressCtrl* bar = &progress;
    bar->SetRange(5, 15);
    // SetPos, StepIt and OffsetPos return the position before the change, so each expected value
    // is the result of the previous step.
    EXPECT_EQ(bar->SetPos(10), 5);   // starts at the lower bound
    EXPECT_EQ(bar->SetPos(40), 10);
    EXPECT_EQ(bar->GetPos(), 15);    // clamped
    bar->SetPos(5);
    bar->SetStep(4);
    bar->StepIt();
    bar->StepIt();
    // From 5 in steps of 4 the bar reaches 9 and 13. The third step would be 17, which is 2 past
    // the upper bound 15, so it goes on at 5 + 2 = 7.
    EXPECT_EQ(bar->StepIt(), 13);
    EXPECT_EQ(bar->GetPos(), 7);     // past the end it starts again
    // An offset does not wrap as a step does: 7 - 100 lies below the range and is held at 5.
    EXPECT_EQ(bar->OffsetPos(-100), 7);
    EXPECT_EQ(bar->GetPos(), 5);
    dlg.DestroyWindow();
}

TEST_F(ControlsTest, DialogFromTheProgramResources)
{
    CDialog dlg(IDD_TEST_EX);
    ASSERT_TRUE(dlg.Create(IDD_TEST_EX));
    char text[64] = {};
    GetWindowText(dlg.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "設定 ソフト表示");
    GetDlgItemText(dlg.m_hWnd, IDC_TEST_CHECK, text, sizeof text);
    EXPECT_STREQ(text, "表示する");
    GetDlgItemText(dlg.m_hWnd, IDC_TEST_OK, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    HWND combo = ::GetDlgItem(dlg.m_hWnd, IDC_TEST_COMBO);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "表示");
    EXPECT_NE(SendDlgItemMessage(dlg.m_hWnd, IDC_TEST_ICON, STM_GETICON, 0, 0), 0);
    char cls[32] = {};
    GetClassName(::GetDlgItem(dlg.m_hWnd, IDC_TEST_LIST), cls, sizeof cls);
    EXPECT_STREQ(cls, WC_LISTVIEW);
    dlg.DestroyWindow();

    // With no template under this id there is no window to create, and DoModal reports that as -1,
    // which differs from every button id.
    CDialog missing(4321);
    EXPECT_FALSE(missing.Create(4321));
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(FileDialog, FrameworkFiltersBecomeHostFilters)
{
    // Framework filters are pairs of label and patterns split by "|"; the host wants "label
    // (patterns)" joined by ";;". Semicolons between patterns become spaces, "*.*" becomes "*",
    // and patterns already written in the label stay. One closing "|" is enough.
    struct { const char* filter; const char* host; } cases[] = {
        {"画像 (*.bmp;*.jpg)|*.bmp;*.jpg|すべて (*.*)|*.*||", "画像 (*.bmp;*.jpg) (*.bmp *.jpg);;すべて (*.*) (*)"},
        {"Saver (*.scr)|*.scr||", "Saver (*.scr) (*.scr)"},
        {"表|*.txt|", "表 (*.txt)"},  // a trail byte 0x7C ("|") inside 表 is not a separator
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileDialog::TranslateFilter(c.filter), c.host) << c.filter;
}

TEST(FileDialog, ScriptedAnswersGiveThePathsAndTheDefaultExtension)
{
    vel::FileDialogRequest seen;
    // The previous hook is kept and put back at the end, since this test has no fixture to do it.
    // The checks in between are EXPECTs, so a failing one does not skip that step.
    auto old = vel::SetFileDialogHook([&](const vel::FileDialogRequest& r) {
        seen = r;
        vel::FileDialogAnswer a;
        a.ok = true;
        a.paths = {"/tmp/作品/新規", "/tmp/作品/b.vlm"};
        return a;
    });
    CFileDialog save(FALSE, "vlm", "無題.vlm", OFN_OVERWRITEPROMPT, "プロジェクト (*.vlm)|*.vlm||");
    save.m_ofn.lpstrInitialDir = "/tmp/作品";
    save.m_ofn.lpstrTitle = "名前を付けて保存";
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.initialPath, "/tmp/作品/無題.vlm");
    EXPECT_EQ(seen.hostFilter, "プロジェクト (*.vlm) (*.vlm)");
    EXPECT_EQ(seen.title, "名前を付けて保存");
    // The first path came back without an extension and receives the default "vlm".
    EXPECT_EQ(save.GetPathName(), CString("/tmp/作品/新規.vlm"));
    EXPECT_EQ(save.GetFileTitle(), CString("新規"));
    EXPECT_EQ(save.GetFileExt(), CString("vlm"));
    POSITION pos = save.GetStartPosition();
    std::vector<CString> all;
    // GetNextPathName moves the position on, and it becomes null after the last path.
    while (pos)
        all.push_back(save.GetNextPathName(pos));
    EXPECT_EQ(all.size(), 2u);

    vel::SetFileDialogHook([](const vel::FileDialogRequest&) { return vel::FileDialogAnswer(); });
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    vel::SetFileDialogHook(old);
}

} // namespace

#include "platform/framework/CImageList.h"

namespace {

TEST_F(ControlsTest, ImageListsTakeBitmapsWithAMaskColour)
{
    // Top-down 2 x 2: black, red / red, black.
    DWORD pixels[4] = {0x000000, 0xFF0000, 0xFF0000, 0x000000};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, pixels));
    CImageList images;
    ASSERT_TRUE(images.Create(2, 2, ILC_COLOR32 | ILC_MASK, 1, 1));
    EXPECT_EQ(images.Add(&bitmap, RGB(0, 0, 0)), 0);
    EXPECT_EQ(images.GetImageCount(), 1);
    EXPECT_EQ(vel::ImageListPixel(images, 0, 0, 0) >> 24, 0u);                  // black: transparent
    EXPECT_EQ(vel::ImageListPixel(images, 0, 1, 0), 0xFFFF0000u);                // red stays
    EXPECT_TRUE(images.Remove(0));
    EXPECT_EQ(images.GetImageCount(), 0);
}

} // namespace
