/*
 * Draws the placements of g_ProgramList as rows and the frames as columns, and turns clicks, keys
 * and scrolling into a current frame and a set of selected rows. m_nHPos and m_nVPos count frames
 * and rows, not pixels; the first frame column shows m_nHPos + 1, and changes go through
 * ApplyPositions, which reads back what the scroll view accepted. The selection is a global list
 * of row numbers whose last entry is the focused row. PaintBuffer draws into an off-screen picture
 * that OnPaint copies to the window. After g_ProgramList changes, UpdateLayout must reload the
 * rows, because hit tests and painting use the count stored there.
 */
#include "editor/editors/CFrameView.h"

#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/TimelineBlocks.h"
#include "editor/editors/FrameViewHooks.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiText.h"
#include "platform/resources/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/Icons.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cstring>

#ifndef LVM_SETTEXTCOLOR
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#endif
#ifndef LVM_SETTEXTBKCOLOR
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#endif
#ifndef LVSIL_STATE
#define LVSIL_STATE 2
#endif

IMPLEMENT_DYNAMIC(CFrameView, CScrollView)

BEGIN_MESSAGE_MAP(CFrameView, CScrollView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_COMMAND(ID_KEY_COPY, OnKeyCopy)
    ON_COMMAND(ID_KEY_CUT, OnKeyCut)
    ON_COMMAND(ID_KEY_PASTE, OnKeyPaste)
    ON_COMMAND(ID_KEY_DELETE, OnDeleteKey)
    ON_COMMAND(ID_MATERIAL_DELETE, OnDeleteMaterial)
    ON_COMMAND(ID_KEY_PREVIOUS, OnPrevKey)
    ON_COMMAND(ID_KEY_NEXT, OnNextKey)
    ON_COMMAND(ID_KEY_EDIT, OnEditKey)
    ON_COMMAND(ID_MATERIAL_EDIT, OnEditMaterial)
    ON_COMMAND(ID_EDITOR_LAUNCH, OnLaunchEditor)
    ON_UPDATE_COMMAND_UI(ID_KEY_COPY, OnUpdateKeyCopy)
    ON_UPDATE_COMMAND_UI(ID_KEY_CUT, OnUpdateKeyCopy)
    ON_UPDATE_COMMAND_UI(ID_KEY_PASTE, OnUpdateKeyPaste)
    ON_UPDATE_COMMAND_UI(ID_KEY_DELETE, OnUpdateDeleteKey)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_DELETE, OnUpdateFocused)
    ON_UPDATE_COMMAND_UI(ID_KEY_PREVIOUS, OnUpdateFocused)
    ON_UPDATE_COMMAND_UI(ID_KEY_NEXT, OnUpdateFocused)
    ON_UPDATE_COMMAND_UI(ID_KEY_EDIT, OnUpdateFocused)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_EDIT, OnUpdateFocused)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_LAUNCH, OnUpdateFocused)
    ON_COMMAND(ID_FV_EXTEND_UP, OnExtendUp)
    ON_COMMAND(ID_FV_EXTEND_UP_CTRL, OnExtendUp)
    ON_COMMAND(ID_FV_EXTEND_UP_BOTH, OnExtendUp)
    ON_COMMAND(ID_FV_EXTEND_DOWN, OnExtendDown)
    ON_COMMAND(ID_FV_EXTEND_DOWN_CTRL, OnExtendDown)
    ON_COMMAND(ID_FV_EXTEND_DOWN_BOTH, OnExtendDown)
    ON_MESSAGE(LVM_SETIMAGELIST, OnSetImageList)
    ON_MESSAGE(LVM_SETTEXTCOLOR, OnSetTextColor)
    ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetTextBkColor)
    ON_MESSAGE(LVM_SETBKCOLOR, OnSetBkColor)
    ON_COMMAND(ID_FV_UNDO, OnUndo)
    ON_COMMAND(ID_FV_REDO, OnRedo)
END_MESSAGE_MAP()

namespace {

// Process-wide images and the accelerator table.
HICON s_hKeyIcon = nullptr;
HICON s_hBlackIcon = nullptr;
HICON s_hSplineIcon = nullptr;
HICON s_hRandomIcon = nullptr;
HACCEL s_hAccel = nullptr;

// The state strips: 32 cells of 16 x 8 pixels each.
enum { stripShown, stripHidden, stripPlaying, stripStopped, stripPaused, stripCount };
const int kStripCells = 32;
const int kCellWidth = 16;
const int kStripHeight = 8;
HDC s_hStripDC[stripCount] = {};
HBITMAP s_hStrip[stripCount] = {};
// The pixels of each strip, owned by its bitmap. Null when the bitmap could not be made as a DIB
// section; DrawStateRun then copies with BitBlt.
const DWORD* s_pStripBits[stripCount] = {};

HICON LoadProgramIcon(UINT nID) { return ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(nID)); }

void BuildStrips()
{
    // The order must match the strip enum, which indexes this table. The bitmaps are made once per
    // process, but the cells are painted again on each call. An icon is drawn 16 high into a strip
    // 8 high, so only its upper half shows.
    static const UINT kIcons[stripCount] = {IDI_FV_SHOWN, IDI_FV_HIDDEN, IDI_FV_PLAYING, IDI_FV_STOPPED,
                                            IDI_FV_PAUSED};
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < stripCount; ++i) {
        if (!s_hStripDC[i]) {
            s_hStripDC[i] = ::CreateCompatibleDC(screen);
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = kStripCells * kCellWidth;
            info.bmiHeader.biHeight = -kStripHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            s_hStrip[i] = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            s_pStripBits[i] = s_hStrip[i] ? static_cast<const DWORD*>(bits) : nullptr;
            if (!s_hStrip[i])
                s_hStrip[i] = ::CreateCompatibleBitmap(screen, kStripCells * kCellWidth, kStripHeight);
            ::SelectObject(s_hStripDC[i], s_hStrip[i]);
        }
        ::PatBlt(s_hStripDC[i], 0, 0, kStripCells * kCellWidth, kStripHeight, WHITENESS);
        HICON icon = LoadProgramIcon(kIcons[i]);
        for (int n = 0; icon && n < kStripCells; ++n)
            ::DrawIconEx(s_hStripDC[i], n * kCellWidth, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    }
    ::ReleaseDC(nullptr, screen);
}

void EmptySelection()
{
    if (g_pSelection && g_pSelection->GetCount())
        g_pSelection->RemoveDwords(0, g_pSelection->GetCount());
}

BOOL IsSelected(int nRow) { return g_pSelection && g_pSelection->FindDword(DWORD(nRow), 0) >= 0; }

void RefreshInformation(int nFrame)
{
    if (g_FrameViewHooks.refreshInformation)
        g_FrameViewHooks.refreshInformation(nFrame);
}

void RedrawWorkspace()
{
    if (g_FrameViewHooks.redrawWorkspace)
        g_FrameViewHooks.redrawWorkspace();
}

// Whether the materials table still has a row of this name: the loaded
// materials can be short when loading stopped early.
BOOL MaterialRowExists(const CString& name)
{
    // The loaded materials are searched first, then the table. The table walk moves that table's
    // cursor and leaves it on the match or at the end; the caller steps through the placement
    // table, whose cursor is not touched.
    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i)
        if (static_cast<CObjectData*>(g_ObjectList[i])->m_strName == name)
            return TRUE;
    CObjectTableSet* table = g_pObjectTableSet;
    if (!table)
        return FALSE;
    BOOL found = FALSE;
    table->MoveFirst();
    while (!table->IsEOF()) {
        if (table->m_strName == name) {
            found = TRUE;
            break;
        }
        table->MoveNext();
    }
    return found;
}

int DecimalDigits(int n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

// Returns the text unchanged if it fits in nWidth - nOffset, else drops characters from the end
// until the rest fits together with the dots. With 6 pixels a character, 9 for the dots, width 40
// and offset 2, ABCDEFGH needs 50; five characters need 41 and four need 35, so the result is ABCD
// and the dots. At least one character is kept, even if that is too wide.
CString FitTextWithEllipsis(HDC hdc, const CString& text, int nWidth, int nOffset)
{
    SIZE size = {0, 0};
    int length = text.GetLength();
    if (length == 0)
        return text;
    ::GetTextExtentPoint32(hdc, text, length, &size);
    if (size.cx + nOffset <= nWidth)
        return text;
    SIZE dots = {0, 0};
    ::GetTextExtentPoint32(hdc, "...", 3, &dots);
    // Character starts, so that a double-byte character is never split.
    std::vector<int> starts;
    const char* s = text;
    for (int i = 0; i < length;) {
        starts.push_back(i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte ranges of Shift-JIS. A lead byte at the very end of the text counts as a
        // single byte, so the walk does not run past the string.
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        i += (lead && i + 1 < length) ? 2 : 1;
    }
    size_t keep = starts.size();
    while (keep > 1) {
        --keep;
        int bytes = starts[keep];
        ::GetTextExtentPoint32(hdc, s, bytes, &size);
        if (size.cx + dots.cx + nOffset <= nWidth)
            break;
    }
    CString fitted(s, keep < starts.size() ? starts[keep] : length);
    if (fitted.IsEmpty())
        fitted = CString(s, starts.size() > 1 ? starts[1] : length);
    return fitted + "...";
}

CFrameView::CFrameView()
{
    m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crTextBk = ::GetSysColor(COLOR_WINDOW);
    m_crBk = ::GetSysColor(COLOR_WINDOW);
    m_crSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_crSelTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
    m_crSelFill = ::GetSysColor(COLOR_HIGHLIGHT);
    m_crCurText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_crCurTextBk = 0xA00000;
    m_crCurFill = ::GetSysColor(COLOR_HIGHLIGHT);
    m_hMarker = LoadProgramIcon(IDI_FV_MARKER);
    static const UINT kKinds[5] = {IDI_FV_KIND_PICTURE, IDI_FV_KIND_MOVIE, IDI_FV_KIND_SOUND, IDI_FV_KIND_TEXT,
                                   IDI_FV_KIND_CLOCK};
    for (int i = 0; i < 5; ++i)
        m_hKindIcons[i] = LoadProgramIcon(kKinds[i]);
    if (!s_hKeyIcon) {
        s_hKeyIcon = LoadProgramIcon(IDI_FV_KEY);
        s_hBlackIcon = LoadProgramIcon(IDI_FV_BLACK);
        s_hSplineIcon = LoadProgramIcon(IDI_FV_SPLINE);
        s_hRandomIcon = LoadProgramIcon(IDI_FV_RANDOM);
    }
    BuildStrips();
    // The view owns the global selection: it starts an empty one here and the destructor deletes
    // it and sets the pointer to null, which is why users of the pointer test it.
    delete g_pSelection;
    g_pSelection = new CMemBlock();
}

CFrameView::~CFrameView()
{
    DeleteAllPrograms();
    FreeBuffer();
    delete g_pSelection;
    g_pSelection = nullptr;
    if (m_hFont)
        ::DeleteObject(m_hFont);
    if (m_hBoldFont)
        ::DeleteObject(m_hBoldFont);
    if (g_pFrameView == this)
        g_pFrameView = nullptr;
}

void CFrameView::PostNcDestroy()
{
    // The frame editor owns the view object and deletes it.
}

BOOL CFrameView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = (cs.style | 0x0D | WS_VISIBLE | WS_TABSTOP) & ~DWORD(0x2);
    m_bFullRow = 1;
    return CScrollView::PreCreateWindow(cs);
}

int CFrameView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CScrollView::OnCreate(lpcs) == -1)
        return -1;
    // One column for each pixel of the screen's width, and at least two. That is more than such a
    // width can show, so OnSize can leave the number of columns alone.
    int columns = ::GetSystemMetrics(SM_CXSCREEN);
    if (columns < 2)
        columns = 2;
    m_ColumnWidths.assign(static_cast<size_t>(columns), 20);
    m_nHeaderColumns = columns;
    m_cxSmallIcon = ::GetSystemMetrics(SM_CXSMICON);
    m_cySmallIcon = ::GetSystemMetrics(SM_CYSMICON);
    if (m_cxSmallIcon > 0)
        m_nFrameColumnWidth = m_cxSmallIcon;
    if (m_cySmallIcon > 0)
        m_nHeaderBaseHeight = m_cySmallIcon;
    m_hFont = ::CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, nullptr);
    m_hBoldFont = ::CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, nullptr);
    CRect client;
    GetClientRect(&client);
    m_cxClient = client.Width();
    m_cyClient = client.Height();
    ReplaceBuffer(m_cxClient, m_cyClient);
    SetScrollSizes(MM_TEXT, CSize(100, 100));
    m_DropTarget.Register(this);
    m_cfKeyClip = ::RegisterClipboardFormat(kKeyClipFormatName);
    m_cfKeyDrag = ::RegisterClipboardFormat(kKeyDragFormatName);
    m_cfRowDrag = ::RegisterClipboardFormat(kRowDragFormatName);
    // Creation fails without the two drag formats. g_pFrameView is set only after this test, so it
    // does not point to a view whose creation failed here.
    if (!m_cfKeyDrag || !m_cfRowDrag)
        return -1;
    g_pFrameView = this;
    return 0;
}

void CFrameView::OnDestroy()
{
    EndDragImage();
    m_DropTarget.Revoke();
    FreeBuffer();
    CScrollView::OnDestroy();
}

void CFrameView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(100, 100));
}

void CFrameView::FreeBuffer()
{
    // The old bitmap has to be selected back first: a bitmap cannot be deleted while a device
    // context holds it. The pixel pointer belongs to the bitmap and is cleared with it.
    if (m_hBufferDC) {
        ::SelectObject(m_hBufferDC, m_hOldBuffer);
        ::DeleteDC(m_hBufferDC);
        m_hBufferDC = nullptr;
    }
    if (m_hBuffer) {
        ::DeleteObject(m_hBuffer);
        m_hBuffer = nullptr;
    }
    m_pBufferBits = nullptr;
}

void CFrameView::ReplaceBuffer(int cx, int cy)
{
    FreeBuffer();
    // A minimized window reports a size of 0, which no bitmap can have, so the buffer becomes 1 by
    // 1. m_cxBuffer keeps the size really used; at 32 bits a pixel the rows have no padding, so it
    // is also the step from one row to the next.
    if (cx < 1 || cy < 1)
        cx = cy = 1;
    HDC screen = ::GetDC(nullptr);
    m_hBufferDC = ::CreateCompatibleDC(screen);
    // A top-down 32-bit picture whose pixels the grid writes directly.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hBuffer = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_pBufferBits = m_hBuffer ? static_cast<DWORD*>(bits) : nullptr;
    if (!m_hBuffer)
        m_hBuffer = ::CreateCompatibleBitmap(screen, cx, cy);
    m_cxBuffer = cx;
    m_cyBuffer = cy;
    ::ReleaseDC(nullptr, screen);
    m_hOldBuffer = ::SelectObject(m_hBufferDC, m_hBuffer);
}

void CFrameView::OnSize(UINT, int cx, int cy)
{
    m_cxClient = cx;
    m_cyClient = cy;
    ReplaceBuffer(cx, cy);
    UpdateScrollSizes();
    ReadPositions();
    UpdateLayout(0, 1);
}

BOOL CFrameView::OnEraseBkgnd(CDC* pDC)
{
    // With rows present the window itself is not erased, only the buffer is whitened; the next
    // paint covers the window in one copy, without a flash of background.
    if (g_ProgramList.GetSize() == 0)
        return CScrollView::OnEraseBkgnd(pDC);
    if (m_hBufferDC)
        ::PatBlt(m_hBufferDC, 0, 0, std::max(1, m_cxClient), std::max(1, m_cyClient), WHITENESS);
    return TRUE;
}

CString CFrameView::ColumnLabel(int nColumn) const
{
    if (nColumn == 0)
        return "名前";
    // Column 0 holds the names, and column i shows frame m_nHPos + i. At position 7, column 3 is
    // frame 10 and gets a label, while column 4 is frame 11 and stays blank.
    int n = m_nHPos + nColumn;
    CString label;
    if (n % 5 == 0)
        label.Format("%d", n);
    return label;
}

void CFrameView::ReadPositions()
{
    CPoint pos = GetScrollPosition();
    m_nHPos = pos.x;
    m_nVPos = pos.y;
}

void CFrameView::ApplyPositions()
{
    // The scroll view may limit the position, so the members are read back from it. Code that sets
    // m_nHPos or m_nVPos must call this before relying on them.
    if (m_hWnd)
        ScrollToPosition(CPoint(m_nHPos, m_nVPos));
    ReadPositions();
}

void CFrameView::UpdateScrollSizes()
{
    // Visible columns: those whose cumulative width stays below the client
    // width, the name column included.
    int total = 0, visible = 0;
    for (int width : m_ColumnWidths) {
        total += width;
        if (total >= m_cxClient)
            break;
        ++visible;
    }
    m_nVisibleColumns = visible;
    int count = static_cast<int>(g_ProgramList.GetSize());
    // The client width is added because a scroll range ends at the total size less the client
    // size. With a name column of 150, frame columns of 16 and a client width of 630, 30 columns
    // are visible. For 101 frames cx is 101 - 30 + 630 = 701, so the last position is 71, and
    // column 29 then shows frame 100, the last valid one.
    int cx = std::max(0, g_nFrameCount - visible + m_cxClient);
    int rowsArea = m_cyClient - m_nRowHeight;
    int cy = 0;
    // The same sum for rows. With a client height of 336, a row height of 32 and 20 rows, 304
    // pixels are left and hold 9 rows, so cy is 20 - 9 + 336 = 347 and the last position is 11.
    // When the rows fit, cy stays 0 and there is no vertical scrolling.
    if ((m_nRowHeight + 1) * count > rowsArea)
        cy = count - rowsArea / m_nRowHeight + m_cyClient;
    if (m_hWnd)
        SetScrollSizes(MM_TEXT, CSize(cx, cy));
    ApplyPositions();
}

void CFrameView::RedrawNow()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

void CFrameView::UpdateNumberField()
{
    int count = static_cast<int>(g_ProgramList.GetSize());
    // The width depends only on the number of rows, so it is worked out again only when that
    // changes. For 150 rows the first value is 8 * 3 = 24; if the font draws 000 21 pixels wide,
    // 21 + 4 = 25 wins. DrawItem fits its numbers again when the width differs from the cached
    // one.
    if (count == m_nCountForNumberField)
        return;
    m_nCountForNumberField = count;
    m_nNumberFieldWidth = count <= 99 ? 16 : 8 * DecimalDigits(count);
    // Never narrower than the numbers in the rows' font, which would show
    // them as "...".
    if (m_hBufferDC && m_hFont) {
        HGDIOBJ old = ::SelectObject(m_hBufferDC, m_hFont);
        CString widest('0', std::max(2, DecimalDigits(count)));
        SIZE size = {0, 0};
        ::GetTextExtentPoint32(m_hBufferDC, widest, widest.GetLength(), &size);
        ::SelectObject(m_hBufferDC, old);
        m_nNumberFieldWidth = std::max<int>(m_nNumberFieldWidth, size.cx + 4);
    }
}

void CFrameView::UpdateLayout(int nReloadRows, int nRedraw)
{
    // Painting is held back while widths, rows and scroll sizes change, so that no half-finished
    // layout is drawn. nRedraw must be exactly 1 for this and for the final redraw.
    if (nRedraw == 1 && m_hWnd)
        SendMessage(WM_SETREDRAW, FALSE);
    for (size_t i = 0; i < m_ColumnWidths.size(); ++i)
        m_ColumnWidths[i] = i == 0 ? m_nNameColumnWidth : m_nFrameColumnWidth;
    // A snapshot of g_ProgramList with pointers the view does not own. After placements are added
    // or deleted this must run before HitTest or painting uses the row count again.
    if (nReloadRows) {
        m_RowItems.clear();
        m_nRowCount = static_cast<int>(g_ProgramList.GetSize());
        for (int i = 0; i < m_nRowCount; ++i)
            m_RowItems.push_back(static_cast<CProgramData*>(g_ProgramList[i]));
    }
    UpdateScrollSizes();
    if (nRedraw == 1 && m_hWnd) {
        SendMessage(WM_SETREDRAW, TRUE);
        RedrawNow();
    }
}

// Valid frames run from 1 to g_nFrameCount - 1. Reading the frame can also correct it: if the
// count drops to 50 while frame 80 is current, the frame becomes 1, which scrolls, redraws and
// calls the hooks.
int CFrameView::GetCurrentFrame()
{
    // A timeline without valid frames keeps frame 1; inside SetCurrentFrame
    // (its redraw reads the frame) the frame is what is being set.
    if (m_nCurrentFrame >= g_nFrameCount && g_nFrameCount >= 2 && m_nCurrentFrameDepth == 0)
        SetCurrentFrame(1, 1, 1);
    return m_nCurrentFrame;
}

void CFrameView::SetCurrentFrame(int nFrame, int nRedraw, int nMode)
{
    int pos = m_nHPos;
    const int vis = m_nVisibleColumns;
    m_nCurrentFrame = nFrame;
    // The mode decides how the view follows the frame. Mode 0 centres it once it is out of view:
    // with 30 visible columns and position 0, frame 40 gives 40 - 15 = 25. Mode 1 scrolls just
    // enough to keep a margin: frame 28 gives 28 - 30 + 3 = 1. Any other mode leaves the position
    // alone, as ClickAt wants for a frame that is already visible.
    if (nMode == 0) {
        if (nFrame > pos + vis - 1 || pos >= nFrame)
            pos = nFrame - vis / 2;
    } else if (nMode == 1) {
        if (vis < 4) {
            if (pos + vis < nFrame)
                pos = nFrame - vis / 2;
            if (pos > nFrame)
                pos = nFrame;
        } else {
            if (pos + vis - 3 < nFrame)
                pos = nFrame - vis + 3;
            if (pos >= 3 && pos + 3 > nFrame)
                pos = nFrame - 3;
        }
    }
    // A frame out of range at either side ends as frame 1 at position 0, because the value set
    // here is caught by the next test. StepBack and OnKey therefore wrap to the last frame
    // themselves before they call.
    if (nFrame < 1) {
        m_nCurrentFrame = g_nFrameCount;
        pos = g_nFrameCount - vis / 2;
    }
    if (m_nCurrentFrame >= g_nFrameCount) {
        m_nCurrentFrame = 1;
        pos = 0;
    }
    if (pos < 0)
        pos = 0;
    m_nHPos = pos;
    ApplyPositions();
    // The label callback, the hooks and the redraw below can lead back here. A nested call stores
    // its frame and position and stops, which ends the recursion; GetCurrentFrame reads the same
    // counter.
    if (m_nCurrentFrameDepth > 0)
        return;
    ++m_nCurrentFrameDepth;
    if (m_TimeLabel)
        m_TimeLabel(m_nCurrentFrame - 1);
    RefreshInformation(m_nCurrentFrame);
    UpdateLayout(0, nRedraw);
    if (nRedraw == 1)
        RedrawWorkspace();
    --m_nCurrentFrameDepth;
}

int CFrameView::GetSelectedProgram() const
{
    if (!g_pSelection || g_pSelection->GetCount() == 0)
        return -1;
    // The last entry is the focused row, so the order of the selection matters: whoever wants a
    // row focused must put it at the end.
    return static_cast<int>(g_pSelection->GetDword(static_cast<INT>(g_pSelection->GetCount() - 1)));
}

void CFrameView::SelectProgram(int nRow, int nRedraw, int nExclusive, int nNoScroll)
{
    if (!g_pSelection)
        return;
    if (nExclusive)
        EmptySelection();
    if (nRow != -1) {
        // A row that is already selected keeps its place in the list, so it does not become the
        // focused one, and nothing is redrawn. With nExclusive the list was just emptied and this
        // case cannot arise.
        if (IsSelected(nRow)) {
            RefreshInformation(m_nCurrentFrame);
            return;
        }
        g_pSelection->AddDword(DWORD(nRow));
        // With a client height of 336 and rows of 32 this gives 10.5 - 0.5 = 10 rows. Selecting
        // row 25 from position 0 then asks for position 25 - 5 = 20, which puts the row near the
        // middle unless the scroll range ends earlier.
        int visibleRows = static_cast<int>(static_cast<double>(m_cyClient) / m_nRowHeight - 0.5);
        if ((nRow < m_nVPos || nRow >= m_nVPos + visibleRows) && nNoScroll != 1) {
            m_nVPos = std::max(0, nRow - visibleRows / 2);
            ApplyPositions();
        }
    } else {
        if (g_pSelection->GetCount() == 0)
            return;
        EmptySelection();
    }
    RefreshInformation(m_nCurrentFrame);
    if (nRedraw) {
        RedrawNow();
        RedrawWorkspace();
    }
}

// Applies a click to the selection by its modifier keys. nRedraw goes to SelectProgram as its
// nNoScroll argument, so a value of 1 keeps the view from scrolling; nothing is redrawn by the row
// selection itself.
void CFrameView::SelectRow(int nRow, UINT nFlags, int nRedraw)
{
    auto addRange = [&]() {
        int focused = GetSelectedProgram();
        int from = std::min(focused, nRow), to = std::max(focused, nRow);
        for (int r = from; r <= to; ++r)
            if (!IsSelected(r))
                SelectProgram(r, 0, 0, nRedraw);
        // The clicked row is the focused one afterwards.
        int at = g_pSelection->FindDword(DWORD(nRow), 0);
        // Example: row 5 is focused and row 2 is clicked with Shift. The loop makes the list 5, 2,
        // 3, 4, and moving row 2 to the end makes it 5, 3, 4, 2.
        if (at >= 0) {
            g_pSelection->RemoveDwords(DWORD(at), 1);
            g_pSelection->AddDword(DWORD(nRow));
        }
    };
    const bool control = nFlags & clickControl, shift = nFlags & clickShift;
    const bool hasSelection = g_pSelection && g_pSelection->GetCount() > 0;
    // A plain right click leaves a selection of several rows as it is, so that a menu command can
    // act on the whole of it. With one row or none selected, the clicked row replaces the
    // selection.
    if (nFlags & clickRight) {
        if (control)
            SelectProgram(nRow, 0, 0, nRedraw);
        else if (shift && hasSelection)
            addRange();
        else if (g_pSelection && g_pSelection->GetCount() > 1)
            return;
        else
            SelectProgram(nRow, 0, 1, nRedraw);
    } else {
        if (control) {
            int at = g_pSelection ? g_pSelection->FindDword(DWORD(nRow), 0) : -1;
            if (at >= 0)
                g_pSelection->RemoveDwords(DWORD(at), 1);
            else
                SelectProgram(nRow, 0, 0, nRedraw);
        } else if (shift && hasSelection) {
            addRange();
        } else {
            SelectProgram(nRow, 0, 1, nRedraw);
        }
    }
}

// The result joins a bit for the line with a bit for the column. nFrame is written only with
// hitFrame, so the caller must preset it; nRow is -1 without hitRow. The heights must match
// PaintBuffer. With a header of 16, rows of 32 and position 3, y = 60 lies in the second row line,
// 51 to 83, so nRow is 3 + 2 - 1 = 4.
UINT CFrameView::HitTest(int x, int y, int& nFrame, int& nRow) const
{
    UINT bits = 0;
    nRow = -1;
    // Lines: the header, then the rows from the vertical position on. Only
    // rows that exist can be hit.
    int lines = 1 + std::max(0, m_nRowCount - m_nVPos);
    int top = 0;
    for (int line = 0; line < lines; ++line) {
        int height = line == 0 ? m_nHeaderBaseHeight + 2 : m_nRowHeight + 1;
        if (y >= top && y < top + height) {
            if (line == 0) {
                bits |= hitHeader;
            } else {
                bits |= hitRow;
                nRow = m_nVPos + line - 1;
            }
            break;
        }
        top += height;
    }
    int left = 0;
    for (int i = 0; i < m_nHeaderColumns && i < static_cast<int>(m_ColumnWidths.size()); ++i) {
        int right = left + m_ColumnWidths[static_cast<size_t>(i)];
        if (x >= left && x < right) {
            if (i == 0) {
                bits |= hitName;
            } else if (m_nHPos + i < g_nFrameCount) {
                bits |= hitFrame;
                nFrame = m_nHPos + i;
            }
            break;
        }
        left = right;
    }
    return bits;
}

UINT CFrameView::ClickAt(int x, int y, UINT nFlags)
{
    int frame = 0, row = -1;
    UINT bits = HitTest(x, y, frame, row);
    // A click can do several things at once: on a frame cell of a row it sets the frame and
    // selects the row, and on the header it sets the frame and, without Control, empties the
    // selection.
    if (bits & hitFrame)
        SetCurrentFrame(frame, nFlags & clickRedraw, 3);
    if (bits & hitRow)
        SelectRow(row, nFlags, 1);
    if ((bits & hitHeader) && !(nFlags & clickControl))
        EmptySelection();
    return bits;
}

void CFrameView::RepaintSelectedRows(CWnd* pOther)
{
    if (!m_bFullRow || (pOther && ::IsChild(m_hWnd, pOther->m_hWnd)))
        return;
    // The rows that show the selection, drawn again at once.
    for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount(); ++i) {
        int row = static_cast<int>(g_pSelection->GetDword(static_cast<INT>(i)));
        // Rows scrolled out above or lying below the client area are skipped. The top uses the
        // same sum as painting: with a header of 16 and rows of 32, the third visible row starts
        // at 18 + 2 * 33 = 84.
        if (row < m_nVPos)
            continue;
        int top = m_nHeaderBaseHeight + 2 + (row - m_nVPos) * (m_nRowHeight + 1);
        if (top > m_cyClient)
            continue;
        RECT rc = {0, top, m_cxClient, top + m_nRowHeight};
        ::InvalidateRect(m_hWnd, &rc, FALSE);
    }
    UpdateWindow();
}

void CFrameView::OnSetFocus(CWnd* pOldWnd)
{
    Default();
    RepaintSelectedRows(pOldWnd);
}

void CFrameView::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    RepaintSelectedRows(pNewWnd);
}

void CFrameView::StepForward()
{
    int frame = m_nCurrentFrame + 1;
    // The position moves along with the frame, so the marker keeps its column while stepping. With
    // 101 frames, frame 100 is followed by 1, and SetCurrentFrame then scrolls back if frame 1 is
    // out of view.
    m_nHPos += 1;
    if (frame > g_nFrameCount - 1)
        frame = 1;
    SetCurrentFrame(frame, 1, 0);
}

void CFrameView::StepBack()
{
    int frame = m_nCurrentFrame - 1;
    m_nHPos = std::max(0, m_nHPos - 1);
    if (frame < 1)
        frame = g_nFrameCount - 1;
    SetCurrentFrame(frame, 1, 0);
}

BOOL CFrameView::IsKeyAtCurrentFrame()
{
    int focused = GetSelectedProgram();
    if (m_nCurrentFrame < 1 || focused < 0 || focused >= g_ProgramList.GetSize())
        return FALSE;
    auto* p = static_cast<CProgramData*>(g_ProgramList[focused]);
    int frame = GetCurrentFrame();
    for (INT i = 0; i < p->GetKeyCount(); ++i)
        if (static_cast<int>(p->GetKeyFrames()[i]) == frame)
            return TRUE;
    return FALSE;
}

void CFrameView::ResetView()
{
    SetCurrentFrame(1, 0, 0);
    // Only the view's own snapshot is dropped; g_ProgramList keeps its placements until someone
    // else empties it. With a row count of 0 neither painting nor hit tests touch them.
    m_nRowCount = 0;
    m_RowItems.clear();
    m_nHPos = m_nVPos = 0;
    ApplyPositions();
    EmptySelection();
}

void CFrameView::ExtendUp()
{
    int count = static_cast<int>(g_ProgramList.GetSize());
    if (count == 0)
        return;
    int focused = GetSelectedProgram();
    // Wraps from the first row to the last. With nothing selected the focused row is -1, so this
    // picks the last row and ExtendDown picks row 0. The other selected rows stay, as the
    // exclusive argument is 0.
    int row = focused <= 0 ? count - 1 : focused - 1;
    SelectProgram(row, 1, 0, 0);
}

void CFrameView::ExtendDown()
{
    int count = static_cast<int>(g_ProgramList.GetSize());
    if (count == 0)
        return;
    int focused = GetSelectedProgram();
    int row = focused + 1 >= count ? 0 : focused + 1;
    SelectProgram(row, 1, 0, 0);
}

// Returns TRUE for a key it handles, even if there are no rows to move between, so that the key
// goes no further. Up and Down replace the selection, unlike ExtendUp and ExtendDown.
BOOL CFrameView::OnKey(UINT nChar)
{
    int count = static_cast<int>(g_ProgramList.GetSize());
    switch (nChar) {
    case VK_LEFT: {
        int frame = m_nCurrentFrame - 1;
        if (frame < 1)
            frame = g_nFrameCount - 1;
        SetCurrentFrame(frame, 1, 1);
        return TRUE;
    }
    case VK_RIGHT: {
        int frame = m_nCurrentFrame + 1;
        if (frame >= g_nFrameCount)
            frame = 1;
        SetCurrentFrame(frame, 1, 1);
        return TRUE;
    }
    case VK_UP: {
        if (count == 0)
            return TRUE;
        int focused = GetSelectedProgram();
        SelectProgram(focused <= 0 ? count - 1 : focused - 1, 1, 1, 0);
        return TRUE;
    }
    case VK_DOWN: {
        if (count == 0)
            return TRUE;
        int focused = GetSelectedProgram();
        SelectProgram(focused + 1 >= count ? 0 : focused + 1, 1, 1, 0);
        return TRUE;
    }
    case VK_DELETE:
        OnDeleteKey();
        return TRUE;
    case VK_APPS:
        ShowContextMenu(0, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CFrameView::PreTranslateMessage(MSG* pMsg)
{
    if (!s_hAccel)
        s_hAccel = ::LoadAccelerators(GetProgramResourceModule(), MAKEINTRESOURCE(IDR_FRAME_ACCEL));
    // The accelerators must come before OnKey, which looks at the key alone and not at Shift or
    // Control; the other way round it would take an arrow key that belongs to a combination.
    if (s_hAccel && ::TranslateAccelerator(m_hWnd, s_hAccel, pMsg))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN && OnKey(static_cast<UINT>(pMsg->wParam)))
        return TRUE;
    return CScrollView::PreTranslateMessage(pMsg);
}

BOOL CFrameView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands the view does not handle go to the parent. If the parent sends one back here, the
    // counter stops it from travelling in circles. Once forwarded, a command counts as handled
    // whatever the parent did with it.
    if (CScrollView::OnCommand(wParam, lParam))
        return TRUE;
    static int s_nForwarding = 0;
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent || s_nForwarding)
        return FALSE;
    ++s_nForwarding;
    ::SendMessage(parent, WM_COMMAND, wParam, lParam);
    --s_nForwarding;
    return TRUE;
}

LRESULT CFrameView::OnSetImageList(WPARAM wParam, LPARAM lParam)
{
    // A state image list takes its width off the right of each row's text.
    if (wParam == LVSIL_STATE) {
        int cx = 0, cy = 0;
        auto list = reinterpret_cast<HIMAGELIST>(lParam);
        m_nStateImageOffset = list && ImageList_GetIconSize(list, &cx, &cy) ? cx : 0;
    }
    return Default();
}

LRESULT CFrameView::OnSetTextColor(WPARAM, LPARAM lParam)
{
    m_crText = static_cast<COLORREF>(lParam);
    Default();
    return TRUE;
}

LRESULT CFrameView::OnSetTextBkColor(WPARAM, LPARAM lParam)
{
    m_crTextBk = static_cast<COLORREF>(lParam);
    Default();
    return TRUE;
}

LRESULT CFrameView::OnSetBkColor(WPARAM, LPARAM lParam)
{
    m_crBk = static_cast<COLORREF>(lParam);
    Default();
    return TRUE;
}

void CFrameView::OnUndo()
{
    if (g_FrameViewHooks.undo)
        g_FrameViewHooks.undo();
}

void CFrameView::OnRedo()
{
    if (g_FrameViewHooks.redo)
        g_FrameViewHooks.redo();
}

void CFrameView::Scroll(int nBar, UINT nSBCode)
{
    // Painting is off from here on, so each way out of this method has to turn it on again; a new
    // early return must do the same.
    SendMessage(WM_SETREDRAW, FALSE);
    const bool horizontal = nBar == SB_HORZ;
    // A page is half the visible columns, so 30 columns scroll by 15, or one and a quarter times
    // the rows that fit: 336 less a header of 16 holds 10 rows of 32, which gives 12.
    int page = horizontal ? static_cast<int>(m_nVisibleColumns * 0.5)
                          : static_cast<int>(((m_cyClient - m_nHeaderBaseHeight) / m_nRowHeight) * 1.25);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, nBar, &info);
    // The largest reachable position is nMax less the page size plus one: nMax 700 and a page of
    // 630 give 71.
    int maximum = std::max(0, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
    int current = horizontal ? m_nHPos : m_nVPos;
    int pos = current;
    switch (nSBCode) {
    // While something is being dragged the columns scroll five at a time.
    case SB_LINEUP: pos -= horizontal && m_hDragImage ? 5 : 1; break;
    case SB_LINEDOWN: pos += horizontal && m_hDragImage ? 5 : 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    // The position comes from GetScrollInfo, since the one in the scroll message has only 16 bits.
    case SB_THUMBTRACK: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = maximum; break;
    case SB_ENDSCROLL:
        m_nVPos = GetScrollPosition().y;
        SendMessage(WM_SETREDRAW, TRUE);
        return;
    default: break;
    }
    pos = std::max(0, std::min(pos, maximum));
    if (pos != current) {
        if (horizontal)
            m_nHPos = pos;
        else
            m_nVPos = pos;
        ApplyPositions();
        UpdateLayout(0, 0);
        SendMessage(WM_SETREDRAW, TRUE);
        RedrawNow();
    } else {
        SendMessage(WM_SETREDRAW, TRUE);
    }
}

void CFrameView::OnHScroll(UINT nSBCode, UINT, CWnd*) { Scroll(SB_HORZ, nSBCode); }

void CFrameView::OnVScroll(UINT nSBCode, UINT, CWnd*) { Scroll(SB_VERT, nSBCode); }

void CFrameView::InvalidateRows()
{
    m_RowCaches.clear();
}

void CFrameView::ReloadPrograms()
{
    try {
        EmptySelection();
        // The caches hold pointers to placements, so they are dropped before the placements are
        // deleted.
        InvalidateRows();
        DeleteAllPrograms();
        CWorldObjectTableSet* table = g_pWorldObjectTableSet;
        if (table) {
            table->MoveFirst();
            // The loop ends because each call either moves to the next row or deletes one and
            // starts over. The materials must be loaded first: a placement whose material is
            // neither loaded nor in the materials table is deleted from its table.
            while (!table->IsEOF())
                UpdateDataBase();
        }
        UpdateLayout(1, 0);
        UpdateScrollSizes();
        ApplyPositions();
        UpdateLayout(1, 0);
        RedrawNow();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        // The timeline is unusable: the program ends, with a failure status.
        ::PostQuitMessage(kReloadFailedExitCode);
    }
}

// Turns the table's current row into a placement and returns 0 once the cursor has moved on. It
// returns 1 without a table, or after deleting a row without a material and going back to the
// first row.
int CFrameView::UpdateDataBase()
{
    CWorldObjectTableSet* table = g_pWorldObjectTableSet;
    if (!table)
        return 1;
    auto* placement = new CProgramData();
    placement->m_ProgramData.Copy(table->m_Program2);
    CObjectData* material = nullptr;
    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
        auto* o = static_cast<CObjectData*>(g_ObjectList[i]);
        if (o->m_strName == table->m_strObjectName) {
            material = o;
            break;
        }
    }
    if (material) {
        placement->SetData(DWORD(table->m_lID), table->m_strEventName, table->m_strObjectName, table->m_strPosition,
                           table->m_strProgram1, table->m_Program2, material);
        // A row whose ID is already placed is a damaged table (the IDs are
        // numbered 0..n-1 when the project opens).
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
            auto* other = static_cast<CProgramData*>(g_ProgramList[i]);
            if (other->m_nID == placement->m_nID) {
                // The duplicate is only reported; the placement is still added below, and
                // g_ProgramList then holds the pointer.
                AfxMessageBox("Error CFrameView::UpdateDataBase", MB_OK);
                break;
            }
        }
        g_ProgramList.Add(placement);
        table->MoveNext();
        return 0;
    }
    delete placement;
    if (MaterialRowExists(table->m_strObjectName)) {
        // The material is still in the table but not loaded: keep the row,
        // show no placement for it.
        table->MoveNext();
        return 0;
    }
    // The walk restarts from the first row, so the placements made so far are deleted too;
    // otherwise they would be added a second time.
    table->Delete();
    DeleteAllPrograms();
    table->MoveFirst();
    return 1;
}

// Returns the cache of a row and makes a new copy when the row holds another placement than
// before. Only the pointer is compared, so a placement edited in place keeps its old picture until
// InvalidateRows is called. The reference points into a vector that a later call may enlarge, so
// it must not be kept across calls.
CFrameView::RowCache& CFrameView::Row(int nIndex, CProgramData* pPlacement)
{
    size_t i = static_cast<size_t>(nIndex);
    if (m_RowCaches.size() <= i)
        m_RowCaches.resize(i + 1);
    RowCache& row = m_RowCaches[i];
    if (!row.copy || row.source != pPlacement) {
        row = RowCache();
        row.copy = std::make_unique<CProgramData>();
        row.copy->Copy(*pPlacement);
        row.source = pPlacement;
        ++m_nCopiesMade;
    }
    return row;
}

void CFrameView::DrawStateRun(HDC hdc, int nStrip, int x, int y, int nCells)
{
    // The fast way writes straight into the buffer and needs both pixel pointers, the buffer's own
    // context and at most 32 cells. The cells of a strip are alike, so a run can start at the
    // strip's left edge. Width is cut at the buffer's edge: with 630 pixels, 3 cells at x = 598
    // copy 32 pixels instead of 48.
    if (m_pBufferBits && s_pStripBits[nStrip] && hdc == m_hBufferDC && nCells <= kStripCells && x >= 0) {
        // Row by row from the strip's pixels into the buffer's.
        const int width = std::min(nCells * kCellWidth, m_cxBuffer - x);
        for (int row = 0; width > 0 && row < kStripHeight; ++row) {
            if (y + row < 0 || y + row >= m_cyBuffer)
                continue;
            DWORD* to = m_pBufferBits + static_cast<size_t>(y + row) * static_cast<size_t>(m_cxBuffer) + x;
            const DWORD* from = s_pStripBits[nStrip] + row * kStripCells * kCellWidth;
            std::memcpy(to, from, static_cast<size_t>(width) * sizeof(DWORD));
        }
        return;
    }
    while (nCells > 0) {
        int n = std::min(nCells, kStripCells);
        ::BitBlt(hdc, x, y, n * kCellWidth, kStripHeight, s_hStripDC[nStrip], 0, 0, SRCCOPY);
        x += n * kCellWidth;
        nCells -= n;
    }
}

void CFrameView::DrawItem(int nIndex, HDC hdc, const RECT& rcItem, CProgramData* pPlacement, BOOL bDragImage)
{
    RECT rc = rcItem;
    if (m_bClientWidthSelection && rc.right < m_cxClient)
        rc.right = m_cxClient;
    const bool focused = nIndex == GetSelectedProgram();
    const bool selected = bDragImage || IsSelected(nIndex);
    RowCache& row = Row(nIndex, pPlacement);
    CProgramData* copy = row.copy.get();
    CObjectData* material = pPlacement->m_pObject;
    COLORREF text = m_crText, textBk = m_crTextBk;
    // The selection colours are set for this one row and put back to the system colours at the end
    // of the method.
    if (selected) {
        m_crSelText = bDragImage ? 0x888888 : 0;
        m_crSelTextBk = m_crSelFill = bDragImage ? 0x00FFFF : 0xFFA0A0;
        text = m_crSelText;
        textBk = m_crSelTextBk;
        ::SetBkColor(hdc, m_crSelFill);
        ::ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    } else if (m_crTextBk != RGB(255, 255, 255) || bDragImage) {
        // The buffer was filled white before the rows.
        ::SetBkColor(hdc, m_crTextBk);
        ::ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    }
    ::SetTextColor(hdc, text);
    ::SetBkColor(hdc, textBk);
    ::SetBkMode(hdc, TRANSPARENT);
    const int rowTop = static_cast<int>(rc.top);

    // Row number.
    if (row.numberWidth != m_nNumberFieldWidth) {
        // The width is the only thing to check, as the number follows from the row's index and the
        // cache belongs to that index.
        CString number;
        number.Format("%02d", nIndex + 1);
        row.fittedNumber = FitTextWithEllipsis(hdc, number, m_nNumberFieldWidth, 2);
        row.numberWidth = m_nNumberFieldWidth;
    }
    const CString& number = row.fittedNumber;
    RECT rcNumber = {2, rowTop + 8, 24, rc.bottom};
    ::DrawText(hdc, number, number.GetLength(), &rcNumber, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);

    // Thumbnail, or the kind icon, and the motion markers.
    const int thumbX = m_nNumberFieldWidth;
    bool thumb = false;
    if (material && (material->m_pPicture || material->m_pContinuousPicture) && g_FrameViewHooks.drawThumbnail)
        thumb = g_FrameViewHooks.drawThumbnail(hdc, thumbX, rowTop, m_nRowHeight, material);
    if (!thumb && material) {
        int kind = material->m_nKindCode;
        if (kind >= 0 && kind < 5 && m_hKindIcons[kind])
            ::DrawIconEx(hdc, thumbX, rowTop, m_hKindIcons[kind], m_nRowHeight, m_nRowHeight, 0, nullptr, DI_NORMAL);
    }
    if (pPlacement->m_pGraphicMove) {
        if (material && (material->m_nFlags & CObjectData::flagBlackTransparent))
            ::DrawIconEx(hdc, thumbX, rowTop + 20, s_hBlackIcon, 10, 10, 0, nullptr, DI_NORMAL);
        int move = pPlacement->GetMoveType();
        if (move == 1)
            ::DrawIconEx(hdc, thumbX, rowTop + 2, s_hSplineIcon, 10, 10, 0, nullptr, DI_NORMAL);
        else if (move == 2)
            ::DrawIconEx(hdc, thumbX, rowTop, s_hRandomIcon, 16, 16, 0, nullptr, DI_NORMAL);
    }

    // Name.
    const int nameWidth = m_nNameColumnWidth - m_nRowHeight, nameOffset = m_nNumberFieldWidth + 6;
    if (row.nameWidth != nameWidth || row.nameOffset != nameOffset || row.name != pPlacement->m_strObjectName) {
        row.name = pPlacement->m_strObjectName;
        row.fittedName = FitTextWithEllipsis(hdc, row.name, nameWidth, nameOffset);
        row.nameWidth = nameWidth;
        row.nameOffset = nameOffset;
    }
    const CString& name = row.fittedName;
    RECT rcName = {thumbX + m_nRowHeight + 3, rc.top, rc.right - 3 - m_nStateImageOffset, rc.bottom};
    ::DrawText(hdc, name, name.GetLength(), &rcName, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);

    // Frame cells.
    const int kind = material ? material->m_nKindCode : -1;
    const bool media = kind == CObjectData::kindMovie || kind == CObjectData::kindSound;
    const bool visual = kind != CObjectData::kindSound;
    const UINT* keys = pPlacement->GetKeyFrames();
    const int keyCount = pPlacement->GetKeyCount();
    int key = 0;
    // The keys must be in ascending order: one index runs through them together with the columns.
    // With keys at 1, 10 and 25 and position 10, it starts at 25, since the first column shows
    // frame 11.
    while (key < keyCount && static_cast<int>(keys[key]) <= m_nHPos)
        ++key;
    // Runs of equal cells for the top bar (shown / hidden) and the bottom
    // bars (playing / stopped, paused).
    int topStrip = -1, topStart = 0, topCells = 0;
    int lowStrip = -1, lowStart = 0, lowCells = 0;
    int pauseStart = 0, pauseCells = 0;
    auto flushTop = [&]() {
        if (topStrip >= 0 && topCells)
            DrawStateRun(hdc, topStrip, topStart, rowTop, topCells);
        topCells = 0;
    };
    auto flushLow = [&]() {
        if (lowStrip >= 0 && lowCells)
            DrawStateRun(hdc, lowStrip, lowStart, rowTop + 24, lowCells);
        lowCells = 0;
    };
    auto flushPause = [&]() {
        if (pauseCells)
            DrawStateRun(hdc, stripPaused, pauseStart + 4, rowTop + 24, pauseCells);
        pauseCells = 0;
    };
    std::vector<int>& keyCells = m_KeyCells;
    keyCells.clear();
    int x = m_nNameColumnWidth;
    for (int i = 1; i < m_nVisibleColumns && static_cast<size_t>(i) < m_ColumnWidths.size(); ++i) {
        if (x > rc.right)
            break;
        const int f = m_nHPos + i;
        const int width = m_ColumnWidths[static_cast<size_t>(i)];
        if (f >= g_nFrameCount)
            break;
        // The current frame's background is painted before the bars and key markers, so they stay
        // visible on top of it.
        if (f == m_nCurrentFrame) {
            RECT cell = {x, rc.top, x + width, rc.bottom};
            ::SetBkColor(hdc, selected ? 0x00FFFF : m_crCurFill);
            ::ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
            ::SetBkColor(hdc, textBk);
        }
        while (key < keyCount && static_cast<int>(keys[key]) < f)
            ++key;
        if (key < keyCount && static_cast<int>(keys[key]) == f)
            keyCells.push_back(x);
        // Bit 1 means shown, 2 playing and 4 paused. Sounds get no upper bar, and only movies and
        // sounds get the lower one. The test for kind >= 0 is needed because a missing material
        // has kind -1, which also differs from the sound kind.
        const BYTE flags = copy->GetFrameFlags(f);
        if (visual && kind >= 0) {
            int strip = (flags & 1) ? stripShown : stripHidden;
            // A run ends when the state changes or the strip is full: 40 shown frames are drawn as
            // 32 cells and then 8. This keeps a run within the limit of the fast copy in
            // DrawStateRun.
            if (strip != topStrip || topCells == kStripCells) {
                flushTop();
                topStrip = strip;
                topStart = x;
            }
            ++topCells;
        }
        if (media) {
            const bool playing = flags & 2, paused = flags & 4;
            // Playing wins over paused for the base bar, and frames that are both get the paused
            // strip as well. Paused without playing gives -1, which draws no bar.
            int strip = playing ? stripPlaying : (!paused ? stripStopped : -1);
            if (strip != lowStrip || lowCells == kStripCells) {
                flushLow();
                lowStrip = strip;
                lowStart = x;
            }
            ++lowCells;
            if (playing && paused) {
                if (!pauseCells)
                    pauseStart = x;
                ++pauseCells;
                if (pauseCells == kStripCells)
                    flushPause();
            } else {
                flushPause();
            }
        }
        x += width;
    }
    flushTop();
    flushLow();
    flushPause();
    // The key markers go over the bars, so that a key on a shown frame
    // stays visible.
    for (int kx : keyCells)
        ::DrawIconEx(hdc, kx, rowTop, s_hKeyIcon, 8, 8, 0, nullptr, DI_NORMAL);

    if (focused)
        ::DrawFocusRect(hdc, &rc);
    m_crSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_crSelTextBk = m_crSelFill = ::GetSysColor(COLOR_HIGHLIGHT);
}

void CFrameView::DrawGridAndHeader(HDC hdc, int nRowsDrawn)
{
    const int hb = m_nHeaderBaseHeight;
    // The grid's lines are all horizontal or vertical, one pixel wide, from
    // the start point up to the end point.
    // Vertical lines are gathered and written into the pixels row by row:
    // they are hundreds of one-pixel rows each.
    typedef GridLine Vertical;
    std::vector<Vertical>& verticals = m_GridVerticals;
    verticals.clear();
    // The end point is not part of the line. Vertical lines are clipped to the buffer here,
    // because they are later written through the pixel pointer, where nothing else would stop them
    // at the edge.
    auto line = [&](int x1, int y1, int x2, int y2) {
        if (x1 == x2 && y2 > y1 && m_pBufferBits) {
            if (x1 >= 0 && x1 < m_cxBuffer)
                verticals.push_back({x1, std::max(0, y1), std::min(y2, m_cyBuffer)});
        } else if (x1 == x2 && y2 > y1)
            ::PatBlt(hdc, x1, y1, 1, y2 - y1, BLACKNESS);
        else if (y1 == y2 && x2 > x1)
            ::PatBlt(hdc, x1, y1, x2 - x1, 1, BLACKNESS);
    };
    line(0, 0, m_cxClient, 0);
    line(0, hb - 1, m_cxClient, hb - 1);
    for (int k = 0; k <= nRowsDrawn; ++k) {
        // Each line lies one pixel above its row. With a header of 16 and rows of 32 the lines are
        // at 17, 50 and 83, and the rows fill 18 to 49 and 51 to 82.
        int y = hb + 1 + k * (m_nRowHeight + 1);
        line(0, y, m_cxClient, y);
    }
    const int n = m_nRowCount - m_nVPos;
    // When the rows leave room below, the vertical lines stop at the last row: 5 rows of 32 with a
    // header of 16 give 5 * 33 + 18 = 183. Otherwise they run on towards the bottom edge and are
    // clipped there.
    int bottom = n * m_nRowHeight + hb + 2 < m_cyClient ? n * (m_nRowHeight + 1) + hb + 2
                                                        : m_nRowHeight * m_nRowCount + hb + 1;
    line(m_nNumberFieldWidth - 1, hb + 1, m_nNumberFieldWidth - 1, bottom);
    line(m_nNumberFieldWidth + 33, hb + 1, m_nNumberFieldWidth + 33, bottom);
    line(m_nNameColumnWidth - 1, 0, m_nNameColumnWidth - 1, bottom);
    int x = m_nNameColumnWidth;
    for (size_t i = 1; i < m_ColumnWidths.size(); ++i) {
        x += m_ColumnWidths[i];
        line(x - 1, hb + 2, x - 1, bottom);
        if (x > m_cxClient)
            break;
    }

    if (!verticals.empty()) {
        int top = m_cyBuffer, bottom = 0;
        for (const Vertical& v : verticals) {
            top = std::min(top, v.y1);
            bottom = std::max(bottom, v.y2);
        }
        for (int y = top; y < bottom; ++y) {
            DWORD* row = m_pBufferBits + static_cast<size_t>(y) * static_cast<size_t>(m_cxBuffer);
            for (const Vertical& v : verticals)
                if (y >= v.y1 && y < v.y2)
                    row[v.x] = 0;
        }
    }

    // Header labels.
    HGDIOBJ oldFont = ::SelectObject(hdc, m_hBoldFont ? m_hBoldFont : m_hFont);
    ::SetTextColor(hdc, 0);
    ::SetBkMode(hdc, TRANSPARENT);
    const char* corner = g_bHeadTimeView ? "秒数" : "フレーム番号";
    SIZE size = {0, 0};
    ::GetTextExtentPoint32(hdc, corner, static_cast<int>(strlen(corner)), &size);
    const int textY = hb / 2 - size.cy / 2;
    ::TextOut(hdc, (m_nNameColumnWidth - size.cx) / 2, textY, corner, static_cast<int>(strlen(corner)));
    auto label = [&](int frame) {
        CString s;
        if (g_bHeadTimeView)
            s.Format("%.2f秒", frame / g_dFramesPerSecond);
        else
            s.Format("%d", frame);
        return s;
    };
    if (m_nHPos % 5 == 0) {
        CString s = label(m_nHPos);
        ::TextOut(hdc, m_nNameColumnWidth + 1, textY, s, s.GetLength());
    }
    x = m_nNameColumnWidth;
    for (size_t i = 1; i < m_ColumnWidths.size(); ++i) {
        x += m_ColumnWidths[i];
        int frame = m_nHPos + static_cast<int>(i);
        // The label stands to the right of its column's closing line, over the next column. The
        // header thus counts from 0 like the time label: 5 stands over the column of frame 6, and
        // the marker on frame 6 also says 5.
        if (frame % 5 == 0) {
            line(x - 1, 0, x - 1, hb);
            CString s = label(frame);
            ::TextOut(hdc, x, textY, s, s.GetLength());
        }
        if (x > m_cxClient)
            break;
    }

    // Current frame: the marker and its label, white on black.
    int column = m_nCurrentFrame - m_nHPos;
    // The bound takes in one column more than the fully visible ones, so a marker in a column cut
    // by the right edge is still drawn. If its label would pass that edge, it goes to the left of
    // the marker.
    if (column >= 1 && column < m_nVisibleColumns + 1) {
        int left = m_nNameColumnWidth + (column - 1) * m_nFrameColumnWidth;
        ::DrawIconEx(hdc, left, 0, m_hMarker, m_cxSmallIcon, m_cySmallIcon, 0, nullptr, DI_NORMAL);
        CString s;
        if (g_bHeadTimeView)
            s.Format("%.2f秒", (m_nCurrentFrame - 1) / g_dFramesPerSecond);
        else
            s.Format("%d", m_nCurrentFrame - 1);
        ::GetTextExtentPoint32(hdc, s, s.GetLength(), &size);
        int tx = left + 17;
        if (tx + size.cx > m_cxClient)
            tx = left - size.cx;
        ::SetTextColor(hdc, 0xFFFFFF);
        ::SetBkColor(hdc, 0);
        ::SetBkMode(hdc, OPAQUE);
        ::TextOut(hdc, tx, textY, s, s.GetLength());
        ::SetBkMode(hdc, TRANSPARENT);
    }
    ::SelectObject(hdc, oldFont);
}

void CFrameView::PaintBuffer()
{
    // A frame rate of 0 stops the drawing because the header divides by it to show seconds.
    if (!m_bPaintEnabled || g_dFramesPerSecond == 0 || !m_hBufferDC)
        return;
    // Called for its side effect: a frame beyond the frame count is corrected before anything is
    // drawn from it.
    GetCurrentFrame();
    if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) {
        BOOL enable = GetSelectedProgram() >= 0;
        // The parent's material and key buttons follow the selection, so painting is what keeps
        // them up to date. They are touched only on a change, since enabling and repainting them
        // on each paint would make them flicker.
        for (int id : {ID_FE_EDITMATERIAL, ID_FE_KEYEDIT, ID_FE_PREVKEY, ID_FE_NEXTKEY}) {
            HWND button = ::GetDlgItem(parent, id);
            if (button && !::IsWindowEnabled(button) != !enable) {
                ::EnableWindow(button, enable);
                ::InvalidateRect(button, nullptr, TRUE);
            }
        }
    }
    HDC hdc = m_hBufferDC;
    ::PatBlt(hdc, 0, 0, std::max(1, m_cxClient), std::max(1, m_cyClient), WHITENESS);
    UpdateNumberField();
    HGDIOBJ oldFont = ::SelectObject(hdc, m_hFont);
    int y = m_nHeaderBaseHeight + 2, drawn = 0;
    // The smaller count is used because the stored row count can be out of date when placements
    // were deleted and the layout has not been reloaded yet.
    const int count = std::min(m_nRowCount, static_cast<int>(g_ProgramList.GetSize()));
    for (int row = m_nVPos; row < count && y <= m_cyClient; ++row) {
        RECT rc = {0, y, m_cxClient, y + m_nRowHeight};
        DrawItem(row, hdc, rc, static_cast<CProgramData*>(g_ProgramList[row]), FALSE);
        y += m_nRowHeight + 1;
        ++drawn;
    }
    ::SelectObject(hdc, oldFont);
    DrawGridAndHeader(hdc, drawn);
}

void CFrameView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    PaintBuffer();
    // The drag image is taken off the screen before the copy and shown again after it. Copying
    // underneath it would leave remains, as the image restores the pixels it saved when it moves.
    if (m_hDragImage)
        ImageList_DragShowNolock(FALSE);
    if (m_hBufferDC && m_bPaintEnabled)
        ::BitBlt(hdc, 0, 0, m_cxClient, m_cyClient, m_hBufferDC, 0, 0, SRCCOPY);
    ::EndPaint(m_hWnd, &ps);
    if (m_hDragImage) {
        ImageList_DragEnter(m_hWnd, m_DragPoint.x, m_DragPoint.y);
        ImageList_DragShowNolock(TRUE);
        ImageList_DragMove(m_DragPoint.x, m_DragPoint.y);
    }
}
