/*
 * Hosts a QToolBar inside a control bar's window and keeps its buttons in step with a list of
 * command ids and styles. LoadToolBar sets the sizes, then the ids, then cuts the bitmap strip
 * into pictures; each of the last two steps ends in Rebuild, which makes the QActions anew from
 * m_buttons and m_images. A click travels from the QAction to the frame as WM_COMMAND. State
 * travels the other way: OnUpdateCmdUI walks the buttons with a CToolCmdUI, whose overrides change
 * the style bits and let ApplyState copy them to the action.
 */
#include "platform/framework/CToolBar.h"

#include "platform/framework/CWinApp.h"
#include "platform/window/WindowInternal.h"

#include <QAction>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The pictures of a packed DIB (uncompressed, 1 to 32 bits) as 0xAARRGGBB
// rows, top first; the button grey (192, 192, 192) is transparent.
bool DecodeStrip(const BYTE* dib, DWORD size, int& width, int& height, std::vector<DWORD>& pixels)
{
    if (size < 40)
        return false;
    auto u16 = [&](size_t o) { return static_cast<DWORD>(dib[o] | (dib[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return u16(o) | (u16(o + 2) << 16); };
    DWORD header = u32(0);
    width = static_cast<int>(u32(4));
    int rawHeight = static_cast<int>(u32(8));
    DWORD bpp = u16(14), compression = u32(16), used = u32(32);
    if (header < 40 || header > size || width <= 0 || rawHeight == 0 || compression != 0 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || width > 8192)
        return false;
    height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (height > 8192)
        return false;
    // A count of 0 means the full palette, so 16 entries at 4 bits; the larger depths have none
    // here and their pixels follow the header directly.
    DWORD colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    size_t table = header, bits = header + static_cast<size_t>(colours) * 4;
    // Rows are padded to whole 32-bit words: 20 pixels at 4 bits need 10 bytes, and (80 + 31) / 32
    // * 4 gives 12.
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // With this check passed, every palette entry and row read in the loops lies inside the size
    // bytes.
    if (colours > 256 || bits + stride * static_cast<size_t>(height) > size)
        return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // A positive height stores the bottom row first: with 15 rows, y = 0 reads stored row 14.
        // A negative one is already top first.
        const BYTE* row = dib + bits + stride * static_cast<size_t>(rawHeight < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            DWORD r = 0, g = 0, b = 0;
            if (bpp <= 8) {
                // The leftmost pixel sits in the high bits: at 4 bits x = 0 takes the upper half
                // of byte 0 and x = 1 the lower; at 1 bit x = 0 is bit 7.
                DWORD index = bpp == 8 ? row[x] : bpp == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
                if (index >= colours)
                    index = 0;
                const BYTE* c = dib + table + index * 4;
                b = c[0], g = c[1], r = c[2];
            } else {
                const BYTE* c = row + static_cast<size_t>(x) * (bpp / 8);
                b = c[0], g = c[1], r = c[2];
            }
            DWORD alpha = (r == 192 && g == 192 && b == 192) ? 0u : 0xFF000000u;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = alpha | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

// The pointer over a button shows its prompt in the frame's status bar.
class FlyByFilter : public QObject {
public:
    FlyByFilter(HWND frame, UINT id, QObject* parent) : QObject(parent), m_frame(frame), m_id(id) {}
    // Returns false in every case, so the button still gets the event for its own drawing. The
    // frame is checked with IsWindow because it may be destroyed before the button.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter && ::IsWindow(m_frame))
            ::SendMessage(m_frame, WM_SETMESSAGESTRING, m_id, 0);
        else if (event->type() == QEvent::Leave && ::IsWindow(m_frame))
            ::SendMessage(m_frame, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        return false;
    }

private:
    HWND m_frame;
    UINT m_id;
};

} // namespace

// Update handlers of a button.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
        // The style holds the state, not the QAction: Rebuild makes new actions and ApplyState
        // restores them from these bits.
        UINT& style = m_pBar->m_buttons[m_nIndex].style;
        style = bOn ? (style & ~static_cast<UINT>(TBBS_DISABLED)) : (style | TBBS_DISABLED);
        m_pBar->ApplyState(m_pBar->m_buttons[m_nIndex]);
    }
    void SetCheck(int nCheck) override
    {
        m_nCheck = nCheck;
        UINT& style = m_pBar->m_buttons[m_nIndex].style;
        // Any call makes the button a check box, even with 0: from style 0, SetCheck(1) gives
        // 0x0102 and SetCheck(0) then 0x0002. Values other than 1 and 2 clear both marks.
        style = (style & ~static_cast<UINT>(TBBS_CHECKED | TBBS_INDETERMINATE)) |
                (nCheck == 1 ? TBBS_CHECKED : nCheck == 2 ? TBBS_INDETERMINATE : 0) | TBBS_CHECKBOX;
        m_pBar->ApplyState(m_pBar->m_buttons[m_nIndex]);
    }
    void SetText(LPCTSTR) override { m_bTextSet = TRUE; }
};

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID)
{
    m_dwCtrlStyle = dwCtrlStyle;
    if (!CreateBar(nullptr, dwStyle, pParentWnd, nID))
        return FALSE;
    vel::win::Window* w = vel::win::Find(m_hWnd);
    if (!w || !w->widget)
        return FALSE;
    // Being a child of the bar's widget, the QToolBar is deleted with it. Rebuild does nothing
    // before this point, so the buttons are to be loaded after CreateEx.
    m_bar = new QToolBar(w->widget);
    m_bar->setMovable(false);
    m_bar->setFloatable(false);
    m_bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_bar->show();
    return TRUE;
}

// Pictures already cut keep their old size, because only LoadBitmap cuts; call this before it, as
// LoadToolBar does.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_bar)
        m_bar->setIconSize(QSize(sizeImage.cx, sizeImage.cy));
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    const BYTE* dib = nullptr;
    DWORD size = 0;
    if (!LoadBitmapBits(nullptr, lpszResourceName, dib, size))
        return FALSE;
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    if (!DecodeStrip(dib, size, width, height, pixels))
        return FALSE;
    int cx = std::max<int>(1, m_sizeImage.cx), cy = std::min<int>(height, m_sizeImage.cy);
    m_images.clear();
    // Only whole pictures are cut: a strip 50 wide with cx = 16 gives those at 0, 16 and 32, and
    // the last 2 columns are left out.
    for (int left = 0; left + cx <= width; left += cx) {
        std::vector<DWORD> image(static_cast<size_t>(cx) * static_cast<size_t>(cy));
        for (int y = 0; y < cy; ++y)
            std::memcpy(&image[static_cast<size_t>(y) * static_cast<size_t>(cx)],
                        &pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(left)],
                        static_cast<size_t>(cx) * sizeof(DWORD));
        m_images.push_back(std::move(image));
    }
    Rebuild();
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    ToolBarTemplate t;
    if (!LoadToolBarTemplate(nullptr, lpszResourceName, t))
        return FALSE;
    SetSizes(SIZE{t.width + 7, t.height + 7}, SIZE{t.width, t.height});
    std::vector<UINT> ids(t.items.begin(), t.items.end());
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        b.style = b.id == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
        // Separators take no picture from the strip: for a command, a separator and a command the
        // images are 0, -1 and 1.
        if (b.id != ID_SEPARATOR)
            b.image = image++;
        m_buttons.push_back(b);
    }
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild()
{
    if (!m_bar)
        return;
    m_bar->clear();
    HWND frame = m_pDockSite ? m_pDockSite->m_hWnd : ::GetParent(m_hWnd);
    for (Button& b : m_buttons) {
        if (b.style & TBBS_SEPARATOR) {
            m_bar->addSeparator();
            b.widget = nullptr;
            continue;
        }
        QAction* a = m_bar->addAction(QString());
        if (b.image >= 0 && b.image < static_cast<int>(m_images.size())) {
            // The height is derived from the pixel count, since LoadBitmap may have cut it to a
            // lower strip: 16 * 12 = 192 pixels give 192 / 16 = 12 rows. copy() makes the icon
            // independent of m_images, which the next LoadBitmap clears.
            QImage picture(reinterpret_cast<const uchar*>(m_images[static_cast<size_t>(b.image)].data()), m_sizeImage.cx,
                           static_cast<int>(m_images[static_cast<size_t>(b.image)].size()) / std::max<int>(1, m_sizeImage.cx),
                           QImage::Format_ARGB32);
            a->setIcon(QIcon(QPixmap::fromImage(picture.copy())));
        }
        // "prompt\ntooltip" of the command's string.
        CString full;
        full.LoadString(b.id);
        // Without a newline the tip stays empty and does not fall back to the prompt: "Open a
        // file\nOpen" gives "Open".
        int newline = full.Find('\n');
        CString tip = newline >= 0 ? full.Mid(newline + 1) : CString();
        if (m_dwStyle & CBRS_TOOLTIPS)
            a->setToolTip(vel::win::ToQ(static_cast<LPCTSTR>(tip)));
        a->setData(b.id);
        UINT id = b.id;
        // frame and id are captured by value, since b may move or vanish when m_buttons changes.
        // SendMessage returns only after the command was handled.
        QObject::connect(a, &QAction::triggered, [frame, id]() {
            if (::IsWindow(frame))
                ::SendMessage(frame, WM_COMMAND, id, 0);
        });
        QWidget* button = m_bar->widgetForAction(a);
        if (button && (m_dwStyle & CBRS_FLYBY))
            button->installEventFilter(new FlyByFilter(frame, id, button));
        b.widget = a;
        ApplyState(b);
    }
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

void CToolBar::ApplyState(Button& b)
{
    // Null for a separator, and for a button no Rebuild has reached yet; its style is kept and
    // applied then.
    auto* a = static_cast<QAction*>(b.widget);
    if (!a)
        return;
    a->setEnabled(!(b.style & TBBS_DISABLED));
    bool checkable = (b.style & TBBS_CHECKBOX) != 0;
    if (a->isCheckable() != checkable)
        a->setCheckable(checkable);
    // A click toggles a checkable action by itself, so the comparison is with the action, and the
    // next update brings it back to the style. setChecked does not emit triggered, so no command
    // is sent from here.
    bool checked = (b.style & TBBS_CHECKED) != 0;
    if (checkable && a->isChecked() != checked)
        a->setChecked(checked);
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    // Only these two bits are read by Rebuild, so other changes keep the buttons. The base call
    // comes first since Rebuild reads m_dwStyle.
    DWORD changed = (m_dwStyle ^ dwStyle) & (CBRS_TOOLTIPS | CBRS_FLYBY);
    CControlBar::SetBarStyle(dwStyle);
    if (changed)
        Rebuild();
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].id == nIDFind && !(m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR))
            return i;
    return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_buttons[static_cast<size_t>(nIndex)].style = nStyle;
    ApplyState(m_buttons[static_cast<size_t>(nIndex)]);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = {0, 0, 0, 0};
    if (nIndex < 0 || nIndex >= GetCount() || !m_bar)
        return;
    auto* a = static_cast<QAction*>(m_buttons[static_cast<size_t>(nIndex)].widget);
    if (QWidget* button = a ? m_bar->widgetForAction(a) : nullptr) {
        // QRect::right() is left + width - 1, while a RECT's right edge is exclusive: left 10 and
        // width 23 give 33. The position is relative to the QToolBar.
        QRect r = button->geometry();
        *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    int height = m_sizeButton.cy + 6;
    if (m_bar)
        height = std::max(height, m_bar->sizeHint().height());
    return CSize(32767, height);
}

void CToolBar::OnSize(UINT, int cx, int cy)
{
    // The buttons take the bar's width; those beyond it are cut off.
    if (m_bar)
        m_bar->setGeometry(0, 0, cx, cy);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_buttons.size());
    // The count was taken before the loop and the overrides index m_buttons, so an update handler
    // must not replace the buttons.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& b = m_buttons[state.m_nIndex];
        if (b.style & TBBS_SEPARATOR)
            continue;
        state.m_nID = b.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // The controls of the bar itself.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

namespace {
QAction* ActionOf(CToolBar* bar, UINT id, QToolBar* q)
{
    if (!q)
        return nullptr;
    for (QAction* a : q->actions())
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}
QToolBar* HostBarOf(CToolBar* bar)
{
    vel::win::Window* w = bar ? vel::win::Find(bar->m_hWnd) : nullptr;
    return w && w->widget ? w->widget->findChild<QToolBar*>() : nullptr;
}
} // namespace

bool vel::ClickToolBarButtonForTest(CToolBar* pBar, UINT nID)
{
    QToolBar* q = HostBarOf(pBar);
    QAction* a = ActionOf(pBar, nID, q);
    auto* button = a ? qobject_cast<QToolButton*>(q->widgetForAction(a)) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool vel::HoverToolBarButtonForTest(CToolBar* pBar, UINT nID, bool bEnter)
{
    QToolBar* q = HostBarOf(pBar);
    QAction* a = ActionOf(pBar, nID, q);
    QWidget* button = a ? q->widgetForAction(a) : nullptr;
    if (!button)
        return false;
    if (bEnter) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(button->mapToGlobal(QPoint(1, 1))));
        // The event passes through the FlyByFilter if CBRS_FLYBY put one there; with no filter the
        // result is still true.
        QCoreApplication::sendEvent(button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
    return true;
}

bool vel::ToolBarButtonForTest(CToolBar* pBar, UINT nID, bool* enabled, bool* checked, std::string* toolTip)
{
    QAction* a = ActionOf(pBar, nID, HostBarOf(pBar));
    if (!a)
        return false;
    // Each output may be null and is then skipped; when the button is not found none is written.
    if (enabled)
        *enabled = a->isEnabled();
    if (checked)
        *checked = a->isCheckable() && a->isChecked();
    if (toolTip)
        *toolTip = vel::win::FromQ(a->toolTip());
    return true;
}
