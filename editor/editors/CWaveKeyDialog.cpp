/*
 * Edits the key of a sound placement through the shared media controls. LoadKey seeks the program
 * and fills the controls; ApplyKey reads them back and either reports no change or writes and
 * stores the key. The dialog's frames count from 0, the program's from 1, hence the + 1 and - 1.
 */
#include "editor/editors/CWaveKeyDialog.h"

#include "engine/database/CProgramData.h"
#include "resources/editor/resource.h"

BEGIN_MESSAGE_MAP(CWaveKeyDialog, CKeyDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CWaveKeyDialog::CWaveKeyDialog(CProgramData* pProgram, int, CFrameView* pFrameView, CWnd* pParent)
    : CKeyDialog(IDD_WAVE_KEY, pProgram, pFrameView, pParent)
{
    m_Media.m_pDialog = this;
}

void CWaveKeyDialog::DoDataExchange(CDataExchange* pDX)
{
    CKeyDialog::DoDataExchange(pDX);
    m_Media.DoDataExchange(pDX);
}

BOOL CWaveKeyDialog::OnInitDialog()
{
    CKeyDialog::OnInitDialog();
    LoadKey();
    return TRUE;
}

void CWaveKeyDialog::LoadKey()
{
    m_pProgram->SeekFrame(m_pProgram->m_nCurrentFrame, 0, TRUE);
    LoadCommon();
    m_Media.Load(m_pProgram, m_nFrame + 1);
    UpdateData(FALSE);
    m_Media.ShowSliders();
}

int CWaveKeyDialog::MoveCheckMode(BOOL bHasKey, BOOL) const { return bHasKey ? 0 : 1; }

int CWaveKeyDialog::ApplyKey(int nFrame, int nCheckMode, BOOL)
{
    if (!UpdateData(TRUE))
        return applyRefused;
    const int frame = nFrame == -1 ? m_nFrame : nFrame;
    CProgramData* p = m_pProgram;
    // Mode 0 compares at any frame, another mode only at the program's own: with m_nCurrentFrame
    // 11, frame 10 is compared and frame 12 is written at once.
    const BOOL test = !(nCheckMode != 0 && p->m_nCurrentFrame - 1 != frame);
    // Unchanged values are still written where the frame has no key yet.
    if (test && m_Media.Unchanged(p) && HasKeyAt(frame))
        return applyUnchanged;
    p->m_nCurrentFrame = frame + 1;
    m_Media.WriteTo(p);
    p->WriteKey(frame + 1, FALSE);
    StoreProgram();
    return applyWritten;
}

void CWaveKeyDialog::OnCancel() { EndDialog(IDCANCEL); }

void CWaveKeyDialog::OnHScroll(UINT nSBCode, UINT, CWnd* pScrollBar) { m_Media.OnSlider(pScrollBar, nSBCode); }
