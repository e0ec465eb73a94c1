#include "editor/export/OutputContinuousBmp.h"

#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/export/COutputBmpDialog.h"
#include "editor/export/COutputProgressDialog.h"
#include "editor/export/SaverFileWriter.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/ToolWindows.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CWorkSurface.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/kernel/Kernel.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

const char kEnded[] = "連続BMP出力を、終了します。";

// Milliseconds between two rounds of the program's messages, with the
// progress window's status and bar, while the pictures are written.
const DWORD kProgressInterval = 80;

std::function<void(int, COutputProgressDialog*)> s_frameHook;

HWND MainWindow()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->GetSafeHwnd() : nullptr;
}

int Say(LPCTSTR lpszText, UINT nType = MB_OK) { return ::MessageBox(MainWindow(), lpszText, nullptr, nType); }

void PutLe16(BYTE* p, unsigned v)
{
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE((v >> 8) & 0xFF);
}

void PutLe32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE((v >> (8 * i)) & 0xFF);
}

int CurrentFrame() { return g_pFrameView ? g_pFrameView->GetCurrentFrame() : 1; }

void MoveToFrame(int nFrame, int nRedraw)
{
    if (g_pFrameView)
        g_pFrameView->SetCurrentFrame(nFrame, nRedraw, 0);
}

template <class F>
void ForEachRandomPath(F fn)
{
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        if (p && p->m_pGraphicMove && p->m_pGraphicMove->GetType() == CGraphicMove::kRandom)
            fn(*p);
    }
}

// The view's drawing of the current frame, called directly: a hidden or
// minimised window gets no paint, but its canvas is composed all the same.
// What the drawing copies on to the window goes to a scratch pixel.
void ComposeViewCanvas()
{
    if (!g_pView || !g_pView->m_hWnd)
        return;
    DWORD scratch = 0;
    HDC hdc = vel::CreateSurfaceDC(&scratch, 1, 1, 4, 32, 0, 0, 0);
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    g_pView->OnDraw(&dc);
    dc.Detach();
    ::DeleteDC(hdc);
}

// A colour channel of 8 bits reduced to 5, rounded as the device contexts'
// copy rounds it. Plain arithmetic rather than a table, so that the row
// loops below run on vectors.
inline unsigned FiveBits(unsigned c) { return (c * 31u + 127u) / 255u; }

void Row32(const BYTE* from, BYTE* to, int width)
{
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0;
    }
}

void Row24(const BYTE* from, BYTE* to, int width)
{
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

void Row16(const BYTE* from, BYTE* to, int width)
{
    for (int x = 0; x < width; ++x) {
        const unsigned v =
            FiveBits(from[4 * x + 2]) << 10 | FiveBits(from[4 * x + 1]) << 5 | FiveBits(from[4 * x]);
        to[2 * x] = BYTE(v & 0xFF);
        to[2 * x + 1] = BYTE(v >> 8);
    }
}

// A whole bitmap file in one buffer: the file header and the info header,
// then the rows from the bottom up. It is written with one write.
class CBmpFileImage {
public:
    // The headers of a bitmap of this shape; FALSE when the bitmap has no
    // pixels or its file would pass 4 GB.
    BOOL Create(const CDIBitmap& bitmap)
    {
        const BITMAPINFO* info = bitmap.GetInfo();
        if (!info || !bitmap.GetBits())
            return FALSE;
        BITMAPINFOHEADER header = info->bmiHeader;
        header.biClrImportant = 0;
        m_nHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        m_nStride = bitmap.GetStride();
        const ULONGLONG rows = ULONGLONG(m_nHeight) * m_nStride;
        if (rows > 0xFFFFFFFFull - kHeaders)
            return FALSE;
        try {
            m_data.assign(size_t(kHeaders + rows), 0);
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        BYTE* p = m_data.data();
        p[0] = 'B';
        p[1] = 'M';
        PutLe32(p + 2, DWORD(kHeaders + rows));
        PutLe16(p + 6, 0);
        PutLe16(p + 8, 0);
        PutLe32(p + 10, kHeaders);
        std::memcpy(p + 14, &header, sizeof header);
        return TRUE;
    }

    BYTE* Rows() { return m_data.data() + kHeaders; }
    DWORD Stride() const { return m_nStride; }
    LONG Height() const { return m_nHeight; }

    // The rows as the bitmap holds them.
    void TakeRows(const CDIBitmap& bitmap)
    {
        std::memcpy(Rows(), bitmap.GetBits(), m_data.size() - kHeaders);
    }

    // Creates (or replaces) the file and writes it. FALSE after a file
    // error, which was told with its own message; a file cut short by a
    // failed write is deleted.
    BOOL Write(LPCTSTR lpszPath) const
    {
        CFile file;
        CFileException error;
        if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeReadWrite, &error)) {
            error.ReportError();
            return FALSE;
        }
        try {
            file.Write(m_data.data(), UINT(m_data.size()));
            file.Close();
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
            // No picture that looks whole but is not is left behind.
            file.Abort();
            ::DeleteFileA(lpszPath);
            return FALSE;
        }
        return TRUE;
    }

private:
    static const DWORD kHeaders = 14 + sizeof(BITMAPINFOHEADER);
    std::vector<BYTE> m_data;
    DWORD m_nStride = 0;
    LONG m_nHeight = 0;
};

// The area straight from the canvas memory into the file's rows when the
// canvas holds 32-bit 0x00RRGGBB pixels and the area lies inside it (the
// usual case): the pixels the device contexts' copy gives, without going
// through them.
BOOL CopyCanvasPixels(CBmpFileImage& image, int bits, int x0, int y0, int width, int height)
{
    IDirectDrawSurface* surface = g_pViewCanvas->m_pDDSurface;
    if (!surface || x0 < 0 || y0 < 0 || image.Height() != height)
        return FALSE;
    if (bits != 16 && bits != 24 && bits != 32)
        return FALSE;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
        return FALSE;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const BOOL plain = pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 && pf.dwGBitMask == 0xFF00 &&
                       pf.dwBBitMask == 0xFF && x0 + width <= LONG(desc.dwWidth) && y0 + height <= LONG(desc.dwHeight);
    if (plain) {
        void (*row)(const BYTE*, BYTE*, int) = bits == 32 ? Row32 : (bits == 24 ? Row24 : Row16);
        const DWORD stride = image.Stride();
        for (int y = 0; y < height; ++y) {
            const BYTE* from = static_cast<const BYTE*>(desc.lpSurface) + LONG(y0 + y) * desc.lPitch + 4 * x0;
            // The file's rows run from the bottom up.
            row(from, image.Rows() + size_t(height - 1 - y) * stride, width);
        }
    }
    surface->Unlock(desc.lpSurface);
    return plain;
}

// The width x height area at the centre of the canvas into the file's rows,
// through the bitmap when the canvas cannot be read straight.
BOOL CopyCanvasCentre(CBmpFileImage& image, CDIBitmap& bitmap, int width, int height)
{
    if (!g_pView || !g_pViewCanvas)
        return FALSE;
    const int x = g_pView->GetCanvasWidth() / 2 - width / 2;
    const int y = g_pView->GetCanvasHeight() / 2 - height / 2;
    const BITMAPINFO* info = bitmap.GetInfo();
    if (info && info->bmiHeader.biHeight > 0 && CopyCanvasPixels(image, info->bmiHeader.biBitCount, x, y, width, height))
        return TRUE;
    CDC* canvas = g_pViewCanvas->GetDC();
    if (!canvas)
        return FALSE;
    BOOL done = FALSE;
    if (CDC* dc = bitmap.GetDC(nullptr)) {
        done = dc->BitBlt(0, 0, width, height, canvas, x, y, SRCCOPY);
        bitmap.ReleaseDC();
    }
    g_pViewCanvas->ReleaseDC(canvas);
    image.TakeRows(bitmap);
    return done;
}

// The main window from the settings dialog to the end of the run: the
// dialog would enable it as it closes and the run disable it again at once,
// and each change repaints the whole window. It is enabled again on every
// way out that has not done so already.
class CMainWindowHold {
public:
    CMainWindowHold() : m_hWnd(MainWindow())
    {
        if (m_hWnd && ::IsWindowEnabled(m_hWnd))
            ::EnableWindow(m_hWnd, FALSE);
        else
            m_hWnd = nullptr;
    }
    ~CMainWindowHold()
    {
        if (m_hWnd && ::IsWindow(m_hWnd))
            ::EnableWindow(m_hWnd, TRUE);
    }
    CMainWindowHold(const CMainWindowHold&) = delete;
    CMainWindowHold& operator=(const CMainWindowHold&) = delete;

private:
    HWND m_hWnd;
};

// What the run changes, put back on every way out of it.
class CBmpRunState {
public:
    CBmpRunState()
        : m_nFrame(CurrentFrame()), m_nBackgroundKind(g_pBackground ? g_pBackground->m_nKind : 0),
          m_nMarks(g_SViewMarkID), m_nGrid(g_pView ? g_pView->m_GridLineVisibleFlag : 0)
    {
        EnableMainWindows(false);
        g_SViewMarkID = 0;
        if (g_pView)
            g_pView->m_GridLineVisibleFlag = 0;
        // Another saver as the background is written as its surface holds
        // it now, without live frames of the child.
        if (g_pBackground && g_pBackground->m_nKind == 3)
            g_pBackground->m_nKind = 0;
    }
    ~CBmpRunState()
    {
        g_bBmpOutputRunning = 0;
        if (g_pFrameView && m_timeLabel && !g_pFrameView->m_TimeLabel)
            g_pFrameView->m_TimeLabel = std::move(m_timeLabel);
        ForEachRandomPath([](CProgramData& p) { p.m_pGraphicMove->RestartRandom(0); });
        if (g_pBackground)
            g_pBackground->m_nKind = m_nBackgroundKind;
        g_SViewMarkID = m_nMarks;
        if (g_pView)
            g_pView->m_GridLineVisibleFlag = m_nGrid;
        // The timeline's redraw repaints the view at once; without a
        // timeline the view is repainted here.
        if (g_pFrameView)
            MoveToFrame(m_nFrame, 1);
        else if (g_pView && g_pView->m_hWnd)
            ::RedrawWindow(g_pView->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EnableMainWindows(true);
    }
    CBmpRunState(const CBmpRunState&) = delete;
    CBmpRunState& operator=(const CBmpRunState&) = delete;

    // The frame editor's time label follows the run at the progress
    // window's pace rather than repainting for every frame; it is given
    // back before the last frame is set again.
    void HoldTimeLabel()
    {
        if (!g_pFrameView)
            return;
        m_timeLabel = std::move(g_pFrameView->m_TimeLabel);
        g_pFrameView->m_TimeLabel = nullptr;
    }
    void ShowTimeLabel(int nFrame) const
    {
        if (m_timeLabel)
            m_timeLabel(nFrame);
    }

private:
    std::function<void(int)> m_timeLabel;
    int m_nFrame;
    BYTE m_nBackgroundKind;
    INT m_nMarks;
    int m_nGrid;
};

} // namespace

void SetBmpOutputFrameHookForTest(std::function<void(int, COutputProgressDialog*)> hook) { s_frameHook = std::move(hook); }

CString ContinuousBmpName(LPCTSTR lpszPath, int nFrame)
{
    CString name;
    name.Format("%s%s%03d.bmp", FolderOf(lpszPath).GetString(), BaseNameOf(lpszPath).GetString(), nFrame);
    return name;
}

BOOL WriteBmpFile(LPCTSTR lpszPath, const CDIBitmap& bitmap)
{
    CBmpFileImage image;
    if (!image.Create(bitmap))
        return FALSE;
    image.TakeRows(bitmap);
    return image.Write(lpszPath);
}

void OutputContinuousBmp()
{
    if (g_pBackground && g_pBackground->m_nKind == 3 &&
        ::MessageBox(MainWindow(), "背景が他のｽｸﾘｰﾝ ｾｰﾊﾞの場合、背景色の書き込みになりますが、良いですか？", nullptr,
                     MB_OKCANCEL) != IDOK) {
        Say(kEnded);
        return;
    }
    CMainWindowHold hold;
    COutputBmpDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK) {
        Say(kEnded);
        return;
    }
    const CString path = dialog.m_strPath;
    const int start = dialog.m_nStartFrame, end = dialog.m_nEndFrame;
    const int width = int(dialog.m_nWidth), height = int(dialog.m_nHeight);
    CString text;
    text.Format("%sと言うファイル名\nから出力を開始します。", ContinuousBmpName(path, start).GetString());
    Say(text);

    CDIBitmap bitmap;
    if (bitmap.Create(nullptr, width, height, dialog.Bits(), FALSE) != 0) {
        Say("作成準備に失敗しました。\n連続BMP出力を、終了します。");
        return;
    }
    CBmpFileImage image;
    if (!image.Create(bitmap)) {
        Say("作成準備に失敗しました。\n連続BMP出力を、終了します。");
        return;
    }

    CBmpRunState state;
    MoveToFrame(start + 1, 1);
    // Random motion runs over the project's screen, as it does in play.
    const SIZE screen = {g_nProjectWidth, g_nProjectHeight};
    ForEachRandomPath([&](CProgramData& p) {
        p.m_pGraphicMove->RestartRandom(1);
        p.StepRandomMotion(start + 1, &screen);
    });

    const int n = end - start + 1;
    g_bBmpOutputRunning = 1;
    COutputProgressDialog progress;
    progress.Create(AfxGetMainWnd());
    progress.SetWindowText("ビットマップ 出力中");
    progress.SetRange(0, n);
    progress.SetPos(0);
    const CString base = BaseNameOf(path);
    state.HoldTimeLabel();
    DWORD shown = 0;
    for (int i = 0; i < n; ++i) {
        const int k = CurrentFrame() - 1;
        // The program's messages are dispatched, and the status and the bar
        // follow, at a pace a person can read rather than for every file:
        // the first and the last file are always shown, and a press of
        // Cancel stops the run after the file being written when it is seen.
        const DWORD now = ::GetTickCount();
        const bool due = i == 0 || i == n - 1 || now - shown >= kProgressInterval;
        if (due ? progress.CheckCancel() : progress.TakeCancel())
            break;
        if (due) {
            shown = now;
            CString status;
            status.Format("%s%03d.bmp ファイル作成中", base.GetString(), k);
            progress.SetStatus(status);
            state.ShowTimeLabel(k);
            progress.SetPos(i + 1);
        }
        ComposeViewCanvas();
        CopyCanvasCentre(image, bitmap, width, height);
        // The first file error ends the run: every later frame would meet
        // the same full disk or lost folder.
        if (!image.Write(ContinuousBmpName(path, k))) {
            Say(kEnded);
            break;
        }
        if (s_frameHook)
            s_frameHook(k, &progress);
        MoveToFrame(CurrentFrame() + 1, 0);
    }
    if (progress.GetSafeHwnd())
        progress.DestroyWindow();
}
