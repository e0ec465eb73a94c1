/*
 * Checks what a CBaseDialog tells its controls: which tooltip text to show and which background
 * brush to paint with. The tooltip tests send WM_NOTIFY to a live dialog, or call
 * ToolTipTextFromControlId directly, and read the text together with the globals g_ToolTipLines
 * and g_ToolTipControlId that a request leaves behind. The colour test calls CtlColorDisabled and
 * OnCtlColor itself first and then takes the route through the message map.
 */
#include "editor/shell/CBaseDialog.h"
#include "editor/shell/ToolTipText.h"
#include "editor/shell/data/ShellTestIds.h"
#include "platform/gdi/CDC.h"
#include "support/ShellDialogTest.h"

#include <cstring>
#include <string>

namespace {

class BaseDialog : public ShellDialogTest<CBaseDialog> {
protected:
    // Asks the dialog for a control's tooltip as the tooltip window does.
    BOOL AskToolTip(HWND tool, UINT flags, TOOLTIPTEXT& info)
    {
        std::memset(&info, 0, sizeof info);
        info.hdr.code = TTN_NEEDTEXTA;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(tool);
        info.uFlags = flags;
        // The answer is read from lpszText, not from the message result: the memset above left it
        // null, so a non-null pointer was set by the handler.
        LRESULT result = m_dlg.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        (void)result;
        return info.lpszText != nullptr;
    }
    HWND Item(int id) { return ::GetDlgItem(m_dlg.m_hWnd, id); }
};

TEST_F(BaseDialog, ToolTipShowsTheFirstLineAndDropsARepeatedSecond)
{
    TOOLTIPTEXT info;
    ASSERT_TRUE(AskToolTip(Item(IDC_SHELL_TWICE), TTF_IDISHWND, info));
    EXPECT_STREQ(info.lpszText, "A");
    ASSERT_EQ(g_ToolTipLines.GetSize(), 2);
    EXPECT_STREQ(g_ToolTipLines[0], "A");
    EXPECT_STREQ(g_ToolTipLines[1], "B");
    EXPECT_EQ(g_ToolTipControlId, IDC_SHELL_TWICE);

    ASSERT_TRUE(AskToolTip(Item(IDC_SHELL_ONELINE), TTF_IDISHWND, info));
    EXPECT_STREQ(info.lpszText, "再生設定を変更します。");
    // One line, not three: a new request replaces the lines of the one before.
    EXPECT_EQ(g_ToolTipLines.GetSize(), 1);
}

TEST_F(BaseDialog, NoToolTipWithoutStringOrWindowId)
{
    TOOLTIPTEXT info;
    EXPECT_FALSE(AskToolTip(Item(IDC_SHELL_NOSTRING), TTF_IDISHWND, info));
    EXPECT_EQ(g_ToolTipLines.GetSize(), 0);
    // A tool named by number rather than by its window gets nothing.
    EXPECT_FALSE(AskToolTip(reinterpret_cast<HWND>(static_cast<UINT_PTR>(IDC_SHELL_TWICE)), 0, info));
    // The dialog itself has no control id.
    EXPECT_FALSE(AskToolTip(m_dlg.m_hWnd, TTF_IDISHWND, info));
}

TEST_F(BaseDialog, ToolTipCanNameTheControlsStringForTheToolTipToLoad)
{
    TOOLTIPTEXT info = {};
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(Item(IDC_SHELL_ONELINE));
    // Without TTF_IDISHWND the idFrom value does not count as a window handle, so the same control
    // is refused here and accepted below.
    EXPECT_EQ(ToolTipTextFromControlId(0, &info), 0);
    info.uFlags = TTF_IDISHWND;
    ASSERT_EQ(ToolTipTextFromControlId(0, &info), 1);
    // The pointer carries the string's number instead of text; the control's id doubles as its
    // string id.
    EXPECT_EQ(info.lpszText, MAKEINTRESOURCE(IDC_SHELL_ONELINE));
    std::string text;
    ASSERT_TRUE(LoadStringText(info.hinst, IDC_SHELL_ONELINE, text));
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(m_dlg.m_hWnd);
    // Cleared so that the last check can tell that a refused request writes nothing.
    info.lpszText = nullptr;
    EXPECT_EQ(ToolTipTextFromControlId(0, &info), 0);
    EXPECT_EQ(info.lpszText, nullptr);
}

TEST_F(BaseDialog, DisabledControlsGetTheGreyBackground)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SetBkColor(0x00FFFFFF);
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    CWnd* button = m_dlg.GetDlgItem(IDC_SHELL_TWICE);

    HBRUSH own = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(CtlColorDisabled(&dc, button, CTLCOLOR_BTN, own), own);
    EXPECT_EQ(dc.GetBkColor(), 0x00FFFFFFu);
    EXPECT_NE(m_dlg.OnCtlColor(&dc, button, CTLCOLOR_BTN), grey);

    button->EnableWindow(FALSE);
    // The brush goes in by reference: the grey one is both returned and written into own.
    EXPECT_EQ(CtlColorDisabled(&dc, button, CTLCOLOR_BTN, own), grey);
    EXPECT_EQ(own, grey);
    EXPECT_EQ(dc.GetBkColor(), 0x00C0C0C0u);
    // Back to white, so that the grey found below must come from the message.
    dc.SetBkColor(0x00FFFFFF);
    // Through the message map, as a control being painted asks.
    LRESULT r = m_dlg.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(button->m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(r), grey);
    EXPECT_EQ(dc.GetBkColor(), 0x00C0C0C0u);
}

} // namespace
