#include "editor/editors/CTextPreviewDialog.h"

#include "engine/media/CTextSurface.h"
#include "platform/framework/CPaintDC.h"
#include "resources/editor/resource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CTextPreviewDialog, CBaseDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTextPreviewDialog::CTextPreviewDialog(CWnd* pParent) : CBaseDialog(IDD_TEXT_PREVIEW, pParent) {}

CTextPreviewDialog::CTextPreviewDialog(CTextSurface* pText, CWnd* pParent)
    : CBaseDialog(IDD_TEXT_PREVIEW, pParent), m_pText(pText)
{
}

CTextPreviewDialog::~CTextPreviewDialog() = default;

void CTextPreviewDialog::DoDataExchange(CDataExchange* pDX) { CBaseDialog::DoDataExchange(pDX); }

BOOL CTextPreviewDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    CWnd* frame = GetDlgItem(IDC_MAT_TEXT_FRAME);
    if (!frame)
        return TRUE;
    CRect dialog, box;
    GetWindowRect(&dialog);
    frame->GetWindowRect(&box);
    m_nMarginLeft = box.left - dialog.left;
    m_nMarginTop = box.top - dialog.top;
    m_nMarginRight = dialog.right - box.right;
    m_nMarginBottom = dialog.bottom - box.bottom;

    RECT client;
    frame->GetClientRect(&client);
    int w = client.right, h = client.bottom;
    if (m_pText) {
        w = std::max(w, int(m_pText->GetWidth()) + 2);
        h = std::max(h, int(m_pText->GetHeight()) + 2);
    }
    // The frame's border takes what its window has beyond its client area.
    int borderX = box.Width() - client.right, borderY = box.Height() - client.bottom;
    CRect inDialog = box;
    ScreenToClient(&inDialog);
    frame->SetWindowPos(nullptr, inDialog.left, inDialog.top, w + borderX, h + borderY, SWP_NOZORDER | SWP_NOMOVE);
    // The buttons below the frame move with its bottom edge and stay centred
    // under it, so that a grown frame does not run over them.
    int dx = w - client.right, dy = h - client.bottom;
    for (int id : {IDOK, IDCANCEL}) {
        CWnd* button = GetDlgItem(id);
        if (!button || (dx == 0 && dy == 0))
            continue;
        CRect rc;
        button->GetWindowRect(&rc);
        ScreenToClient(&rc);
        button->SetWindowPos(nullptr, rc.left + dx / 2, rc.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    SetWindowPos(nullptr, 0, 0, m_nMarginLeft + w + borderX + m_nMarginRight,
                 m_nMarginTop + h + borderY + m_nMarginBottom, SWP_NOZORDER | SWP_NOMOVE);
    return TRUE;
}

void CTextPreviewDialog::OnPaint()
{
    CPaintDC dc(this);
    CWnd* frame = GetDlgItem(IDC_MAT_TEXT_FRAME);
    if (!frame || !m_pText || m_pText->GetWidth() == 0)
        return;
    CRect box;
    frame->GetWindowRect(&box);
    ScreenToClient(&box);
    RECT client;
    frame->GetClientRect(&client);
    int W = client.right, H = client.bottom;
    int w = int(m_pText->GetWidth()), h = int(m_pText->GetHeight());
    int x = w < W ? (W - w) / 2 : 1;
    int y = h < H ? (H - h) / 2 : 1;
    // The text goes through a work surface of the frame's size in the
    // dialog's colour, so that its key colour can be left out.
    CDrawSurface work(DWORD(W), DWORD(H), 32);
    if (work.m_Status != 0)
        return;
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    work.Fill((DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face));
    DRAWRECT dest{x, y, w, h}, source{0, 0, w, h};
    m_pText->Render(&work, &dest, &source, m_pText->m_bAutoKey, m_pText->m_KeyColour, 0, 1.0f, 0, 0);
    work.DrawToDC(&dc, POINT{box.left, box.top});
}
