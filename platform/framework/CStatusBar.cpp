/*
 * Shows a row of text panes as Qt labels and keeps them in step with program state. SetIndicators
 * builds the panes once the window exists; after that each change goes into the pane's record
 * first, then ShowPane copies it to the label, and LayoutPanes places the labels when widths,
 * styles or the window's size change. At idle time OnUpdateCmdUI offers each pane but the first to
 * the program's handlers and falls back to the lock keys read from the X server. The window's own
 * text messages are answered from the first pane.
 */
#include "platform/framework/CStatusBar.h"

#include "platform/kernel/Kernel.h"
#include "platform/window/WindowInternal.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>

#include <xcb/xcb.h>

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetTextMessage)
    ON_MESSAGE(WM_GETTEXT, OnGetTextMessage)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLengthMessage)
END_MESSAGE_MAP()

namespace {

// Pixels before the first pane and after each one.
const int kGap = 2;

QLabel* LabelOf(void* p) { return static_cast<QLabel*>(p); }

// The lock keys change only by the user's keys: the server is asked again
// at most five times a second.
struct LockCache {
    DWORD readAt = 0;
    bool valid = false;
    bool caps = false, num = false, scroll = false;
};
// One reading serves every status bar of the program.
LockCache g_locks;
std::string g_lockDisplay;

} // namespace

void vel::SetLockKeyDisplayForTest(const char* display)
{
    g_lockDisplay = display ? display : "";
    // Dropping the cached reading makes the next update ask the new display at once, whatever its
    // age.
    g_locks.valid = false;
}

// Outputs may be null and are left untouched on failure. The call waits for the server's answer,
// which is why OnUpdateCmdUI limits how often it asks.
bool vel::ReadLockKeys(bool* capsLock, bool* numLock, bool* scrollLock)
{
    xcb_connection_t* own = nullptr;
    xcb_connection_t* connection = nullptr;
    if (!g_lockDisplay.empty()) {
        own = xcb_connect(g_lockDisplay.c_str(), nullptr);
        // xcb_connect returns an object even when it fails, and that object must be released too.
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            return false;
        }
        connection = own;
    } else {
        if (!win::HaveApplication())
            return false;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection = x11 ? x11->connection() : nullptr;
    }
    if (!connection)
        return false;
    xcb_get_keyboard_control_reply_t* reply =
        xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    // Only a connection opened here is closed; the application's stays open. The reply is separate
    // memory and outlives the connection.
    if (own)
        xcb_disconnect(own);
    if (!reply)
        return false;
    // The indicator lights in the usual order: Caps, Num, Scroll.
    DWORD leds = reply->led_mask;
    std::free(reply);
    // Each light is one bit: a mask of 5 means Caps and Scroll are on and Num is off.
    if (capsLock)
        *capsLock = (leds & 1) != 0;
    if (numLock)
        *numLock = (leds & 2) != 0;
    if (scrollLock)
        *scrollLock = (leds & 4) != 0;
    return true;
}

// Update handlers of a pane: a disabled indicator shows no text.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
        CStatusBar::Pane& pane = m_pBar->m_panes[m_nIndex];
        // Only the style bit changes. The text stays in the pane, so enabling it again brings it
        // back, and an unchanged style leaves the label alone during idle updates.
        UINT style = bOn ? (pane.style & ~static_cast<UINT>(SBPS_DISABLED)) : (pane.style | SBPS_DISABLED);
        if (style != pane.style) {
            pane.style = style;
            m_pBar->ShowPane(pane);
        }
    }
    void SetCheck(int nCheck) override
    {
        m_nCheck = nCheck;
        CStatusBar::Pane& pane = m_pBar->m_panes[m_nIndex];
        // A checked pane gets a raised frame in ShowPane, unless it has no borders.
        UINT style = nCheck ? (pane.style | SBPS_POPOUT) : (pane.style & ~static_cast<UINT>(SBPS_POPOUT));
        if (style != pane.style) {
            pane.style = style;
            m_pBar->ShowPane(pane);
        }
    }
    void SetText(LPCTSTR lpszText) override
    {
        m_bTextSet = TRUE;
        m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    // Without a side to dock at, the bar goes to the bottom.
    if (!(dwStyle & CBRS_ALIGN_ANY))
        dwStyle |= CBRS_BOTTOM;
    return CreateBar(nullptr, dwStyle, pParentWnd, nID);
}

// Replaces all panes, so it may be called again, but only after the window is created: the labels
// are its children. A string that cannot be loaded makes the result FALSE, yet the pane is still
// added.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    vel::win::Window* w = vel::win::Find(m_hWnd);
    if (!w || !w->widget)
        return FALSE;
    // The records hold plain pointers, so the labels are deleted before the records are cleared.
    for (Pane& p : m_panes)
        delete LabelOf(p.label);
    m_panes.clear();
    QFontMetrics metrics(w->widget->font());
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray ? lpIDArray[i] : 0;
        auto* label = new QLabel(w->widget);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(3);
        label->setTextFormat(Qt::PlainText);
        pane.label = label;
        if (pane.id != ID_SEPARATOR) {
            if (!pane.text.LoadString(pane.id))
                ok = FALSE;
            // The width is fixed here from the loaded text plus 12 pixels. SetPaneText does not
            // change it; a longer text needs SetPaneInfo.
            pane.width = metrics.horizontalAdvance(vel::win::ToQ(static_cast<LPCTSTR>(pane.text))) + 12;
        } else {
            pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        }
        // The first pane is the message pane and takes the room left.
        if (i == 0)
            pane.style |= SBPS_STRETCH;
        m_panes.push_back(pane);
        ShowPane(m_panes.back());
        label->show();
    }
    LayoutPanes();
    // The frame lays itself out again only after the panes are in place.
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
    return ok;
}

void CStatusBar::ShowPane(Pane& pane)
{
    QLabel* label = LabelOf(pane.label);
    if (!label)
        return;
    // A disabled pane blanks its label only; pane.text is kept.
    label->setText((pane.style & SBPS_DISABLED) ? QString() : vel::win::ToQ(static_cast<LPCTSTR>(pane.text)));
    label->setFrameStyle((pane.style & SBPS_NOBORDERS) ? QFrame::NoFrame
                                                      : QFrame::Panel | ((pane.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken));
}

// Fixed panes are summed first and the stretching pane takes the rest. In a width of 300, a
// stretching pane followed by panes of 40 and 30 gives fixed = 42 + 32 = 74 and stretch = 300 - 74
// - 2 = 224; the panes start at 2, 228 and 270.
void CStatusBar::LayoutPanes()
{
    if (!m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    int fixed = 0;
    for (const Pane& p : m_panes)
        if (!(p.style & SBPS_STRETCH))
            fixed += p.width + kGap;
    // In a window too narrow for the fixed panes the stretching one shrinks to 0 and the later
    // ones run past the edge.
    int stretch = std::max(0, r.Width() - fixed - kGap);
    int x = kGap;
    for (Pane& p : m_panes) {
        int width = (p.style & SBPS_STRETCH) ? stretch : p.width;
        if (QLabel* label = LabelOf(p.label))
            label->setGeometry(x, 2, std::max(0, width), std::max(0, r.Height() - 3));
        x += width + kGap;
        if (p.style & SBPS_STRETCH)
            stretch = 0;  // only the first stretching pane
    }
}

void CStatusBar::OnSize(UINT, int, int) { LayoutPanes(); }

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

// Returns the first match, so among several panes with one id, such as separators, only the first
// is found.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    CString text = lpszNewText ? lpszNewText : "";
    // Equal text is skipped, which spares the label a repaint when handlers set the same text at
    // each idle update.
    if (pane.text != text) {
        pane.text = text;
        ShowPane(pane);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    // A disabled pane reads as empty, matching what its label shows.
    return (pane.style & SBPS_DISABLED) ? CString() : pane.text;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.id = nID;
    // The style is replaced whole: a caller changing the first pane must pass SBPS_STRETCH again
    // to keep it stretching.
    pane.style = nStyle;
    pane.width = cxWidth;
    ShowPane(pane);
    LayoutPanes();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    cxWidth = nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].width : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_panes[static_cast<size_t>(nIndex)].style = nStyle;
    ShowPane(m_panes[static_cast<size_t>(nIndex)]);
    LayoutPanes();
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    vel::win::Window* w = vel::win::Find(m_hWnd);
    int height = w && w->widget ? QFontMetrics(w->widget->font()).height() + 10 : 22;
    // The width is simply larger than a usual frame; the height follows the font, with 22 used
    // while there is no widget.
    return CSize(32767, height);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 100 it is
    // 116, still under 200. A failed reading leaves the cache invalid, so the next update tries
    // again without waiting.
    if (!g_locks.valid || now - g_locks.readAt >= 200) {
        g_locks.valid = vel::ReadLockKeys(&g_locks.caps, &g_locks.num, &g_locks.scroll);
        g_locks.readAt = now;
    }
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    // Starts at 1, so the message pane's text is not touched by idle updates.
    for (state.m_nIndex = 1; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        // The lock indicators show the keyboard's state unless a handler
        // of the program says otherwise.
        if (state.DoUpdate(pTarget, FALSE))
            continue;
        switch (state.m_nID) {
        case ID_INDICATOR_CAPS: state.Enable(g_locks.caps); break;
        case ID_INDICATOR_NUM: state.Enable(g_locks.num); break;
        case ID_INDICATOR_SCRL: state.Enable(g_locks.scroll); break;
        // No key state is read for these, so they stay blank unless a handler enables them.
        case ID_INDICATOR_KANA:
        case ID_INDICATOR_EXT:
        case ID_INDICATOR_OVR:
        case ID_INDICATOR_REC: state.Enable(FALSE); break;
        default: break;
        }
    }
}

LRESULT CStatusBar::OnSetTextMessage(WPARAM, LPARAM lParam)
{
    // The window's text is the message pane's.
    SetPaneText(0, reinterpret_cast<LPCTSTR>(lParam));
    return TRUE;
}

LRESULT CStatusBar::OnGetTextMessage(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || !lParam || m_panes.empty())
        return 0;
    const CString& text = m_panes[0].text;
    // The buffer size counts the closing zero: a size of 5 takes four characters of a longer text.
    // The result counts the characters without the zero.
    size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(wParam) - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), static_cast<LPCTSTR>(text), n);
    reinterpret_cast<char*>(lParam)[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT CStatusBar::OnGetTextLengthMessage(WPARAM, LPARAM)
{
    return m_panes.empty() ? 0 : m_panes[0].text.GetLength();
}
