/*
 * Joins the picture key dialog to the media controls in m_Media: loading, data exchange and
 * writing of a key each add the media part to what the base class does.
 */
#include "editor/editors/CMovieKeyDialog.h"

#include "engine/database/CProgramData.h"
#include "resources/editor/resource.h"

CMovieKeyDialog::CMovieKeyDialog(CProgramData* pProgram, int, CFrameView* pFrameView, CWnd* pParent)
    : CBmpKeyDialog(IDD_MOVIE_KEY, pProgram, pFrameView, pParent)
{
    m_Media.m_pDialog = this;
}

void CMovieKeyDialog::DoDataExchange(CDataExchange* pDX)
{
    CBmpKeyDialog::DoDataExchange(pDX);
    m_Media.DoDataExchange(pDX);
}

void CMovieKeyDialog::LoadKey()
{
    // The seek and the loads come before UpdateData(FALSE), which sends what they read to the
    // controls.
    m_pProgram->SeekFrame(m_pProgram->m_nCurrentFrame, 0, TRUE);
    LoadCommon();
    LoadImageFields();
    m_Media.Load(m_pProgram, m_nFrame + 1);
    UpdateData(FALSE);
    // The range goes first, as a slider clamps its position to the range it has.
    m_OpacitySlider.SetRange(0, 100, TRUE);
    m_OpacitySlider.SetPos(OpacitySliderPos(m_fOpacity));
    m_Media.ShowSliders();
}

void CMovieKeyDialog::WriteExtraFields(int) { m_Media.WriteTo(m_pProgram); }

void CMovieKeyDialog::OnOtherSlider(CWnd* pScrollBar, UINT nSBCode) { m_Media.OnSlider(pScrollBar, nSBCode); }
