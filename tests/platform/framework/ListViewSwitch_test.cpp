// A live list control switched between its icon and report views keeps its
// items, columns, selection and image lists, and goes on notifying.
#include "platform/framework/CDialog.h"
#include "platform/framework/CImageList.h"
#include "platform/framework/CListCtrl.h"
#include "support/DialogTemplateTest.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A picture of the dialog for a person to look at, when one is asked for.
void SaveScreenshot(HWND h, const char* name)
{
    // getenv returns null when the variable is unset, and then nothing is saved, so an ordinary
    // run writes no pictures.
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(h, (std::string(dir) + "/" + name).c_str());
}

enum { IDD_LIST_SWITCH = 9201, IDC_MATERIALS = 2101 };

DialogTemplate SwitchTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 200, t.cy = 140;
    t.caption = "素材";
    t.hasFont = true;
    t.pointSize = 9;
    t.faceName = "ＭＳ Ｐゴシック";
    // The control starts as a report, so the first switch is a real change. LVS_SINGLESEL matters
    // later: choosing item 0 must take the selection away from item 2.
    t.controls = {Control(WC_LISTVIEW, "", IDC_MATERIALS, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 5, 5, 190, 130)};
    return t;
}

class CSwitchDialog : public CDialog {
public:
    CSwitchDialog() : CDialog(IDD_LIST_SWITCH) {}
    CListCtrl m_list;
    std::vector<int> m_selected;
    // Ties m_list to the control. The tests use m_list right after Create, so the exchange has to
    // have run by then.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_MATERIALS, m_list); }
    void OnItemChanged(NMHDR* hdr, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // LVN_ITEMCHANGED also arrives when an item loses its selection or only the focus moves.
        // Testing the new state keeps those out, so m_selected lists just the items that became
        // selected.
        if (nm->uNewState & LVIS_SELECTED)
            m_selected.push_back(nm->iItem);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwitchDialog, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MATERIALS, OnItemChanged)
END_MESSAGE_MAP()

class ListViewSwitchTest : public DialogTemplateTest {
protected:
    ListViewSwitchTest() : DialogTemplateTest(IDD_LIST_SWITCH, SwitchTemplate) {}
};

// Checks the contents that each switch must leave alone; `when` names the view in a failure
// message. An ASSERT that fails here returns from this helper only, and the calling test goes on.
void ExpectItems(CListCtrl& list, const char* when)
{
    ASSERT_EQ(list.GetItemCount(), 3) << when;
    EXPECT_EQ(list.GetItemText(0, 0), CString("背景")) << when;
    EXPECT_EQ(list.GetItemText(2, 0), CString("時計")) << when;
    EXPECT_EQ(list.GetItemText(2, 1), CString("watch")) << when;
    EXPECT_EQ(list.GetItemData(1), 1001u) << when;
    LVITEM item = {};
    // Only the image index is asked for. Item 2 is the one inserted with image 1, so a field left
    // at the zero of the initialiser cannot pass for the right answer.
    item.mask = LVIF_IMAGE;
    item.iItem = 2;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_EQ(item.iImage, 1) << when;
}

TEST_F(ListViewSwitchTest, SwitchingTheViewKeepsItemsSelectionAndImageLists)
{
    CSwitchDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_LIST_SWITCH));
    dlg.ShowWindow(SW_SHOW);
    CListCtrl& list = dlg.m_list;
    // Kept to show that a switch leaves the control with the same handle, since callers and the
    // dialog hold on to it.
    const HWND hwnd = list.m_hWnd;
    CImageList large, small;
    ASSERT_TRUE(large.Create(32, 32, ILC_COLORDDB, 10, 10));
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR24, 1, 500));
    const DWORD red[4] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}, blue[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    CBitmap r, b;
    r.CreateBitmap(2, 2, 1, 32, red);
    b.CreateBitmap(2, 2, 1, 32, blue);
    // Both lists take the red picture first and the blue second, so the one image index an item
    // stores means the same picture in the icon and the report view.
    for (CImageList* images : {&large, &small}) {
        images->Add(&r, CLR_NONE);
        images->Add(&b, CLR_NONE);
    }
    list.SetImageList(&large, LVSIL_NORMAL);
    list.SetImageList(&small, LVSIL_SMALL);
    list.InsertColumn(0, "名前", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "種類", LVCFMT_LEFT, 50);
    list.InsertItem(0, "背景", 0);
    list.InsertItem(1, "画像", 0);
    list.InsertItem(2, "時計", 1);
    list.SetItemText(2, 1, "watch");
    list.SetItemData(1, 1001);
    // The third argument is the mask of bits to change; without a bit in it the matching state
    // would be ignored.
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RECT before = {};
    list.GetWindowRect(&before);
    EXPECT_EQ(vel::ListViewShownTypeForTest(hwnd), LVS_REPORT);
    vel::ProcessPendingEvents();
    SaveScreenshot(dlg.m_hWnd, "list-report.png");

    // To the icon view, as the materials dialog does it.
    list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    vel::ProcessPendingEvents();
    EXPECT_EQ(list.m_hWnd, hwnd);
    EXPECT_EQ(vel::ListViewShownTypeForTest(hwnd), LVS_ICON);
    // The view type is a two-bit field, not a set of flags, and LVS_ICON is 0. It can only be
    // recognised by masking with LVS_TYPEMASK and comparing.
    EXPECT_EQ(list.GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_ICON));
    ExpectItems(list, "icon view");
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    // The handles themselves are compared: the control must still hold these very lists, not
    // others that look alike.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_NORMAL)), large.m_hImageList);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), small.m_hImageList);
    EXPECT_TRUE(list.IsWindowVisible());
    RECT after = {};
    list.GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    SaveScreenshot(dlg.m_hWnd, "list-icons.png");

    // The new view is wired up: the user's choice is notified, and the
    // messages reach it.
    dlg.m_selected.clear();
    // Single selection moves from item 2 to item 0. The log was emptied just before, so it must
    // hold exactly one 0; the deselection of item 2 adds nothing.
    vel::ChooseItem(hwnd, 0);
    EXPECT_EQ(dlg.m_selected, std::vector<int>{0});
    // Index 3 is the end of a list of three. The item is deleted again because ExpectItems counts
    // on exactly three later.
    EXPECT_EQ(list.InsertItem(3, "音声", 0), 3);
    EXPECT_TRUE(list.DeleteItem(3));

    // Back to the report view, then the plain list (no new view needed).
    ::SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((list.GetStyle() & ~LVS_TYPEMASK) | LVS_REPORT));
    vel::ProcessPendingEvents();
    EXPECT_EQ(vel::ListViewShownTypeForTest(hwnd), LVS_REPORT);
    ExpectItems(list, "report view again");
    // The choice made in the icon view, not the first one from the report view, has to survive the
    // way back.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    // The whole type field is cleared before the new type is set. No events are pumped from here
    // to the last check, so each change must show as soon as ModifyStyle returns.
    list.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
    EXPECT_EQ(vel::ListViewShownTypeForTest(hwnd), LVS_LIST);
    list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    EXPECT_EQ(vel::ListViewShownTypeForTest(hwnd), LVS_ICON);
    ExpectItems(list, "list and icon view");
    dlg.DestroyWindow();
    vel::ProcessPendingEvents();
}

// A report whose columns all went takes new ones, and their sub-items, as a
// fresh report does.
TEST_F(ListViewSwitchTest, ColumnsDeletedToTheLastComeBack)
{
    CSwitchDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_LIST_SWITCH));
    CListCtrl& list = dlg.m_list;
    // The second round repeats every step on a list whose columns have all been deleted, which is
    // the case under test.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(list.InsertColumn(0, "名前", LVCFMT_LEFT, 80), 0) << round;
        EXPECT_EQ(list.InsertColumn(1, "種類", LVCFMT_LEFT, 50), 1) << round;
        list.InsertItem(0, "時計", 0);
        EXPECT_TRUE(list.SetItemText(0, 1, "watch")) << round;
        EXPECT_EQ(list.GetItemText(0, 1), CString("watch")) << round;
        list.DeleteAllItems();
        EXPECT_TRUE(list.DeleteColumn(0)) << round;
        // Deleting column 0 moves the old column 1 down to index 0, so the same call removes both.
        EXPECT_TRUE(list.DeleteColumn(0)) << round;
        EXPECT_FALSE(list.DeleteColumn(0)) << round;   // none left
    }
    // No column exists at this point, yet the item's own text must still be stored and read back.
    list.InsertItem(0, "画像", 0);
    EXPECT_EQ(list.GetItemText(0, 0), CString("画像"));
    dlg.DestroyWindow();
}

} // namespace
