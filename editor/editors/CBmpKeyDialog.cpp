/*
 * Edits the state of a placement at one key. LoadKey copies the CProgramData into members and
 * controls; ApplyKey validates the controls, copies them back into the same object and lets it
 * write the key. The values last loaded are kept beside the edited ones, so an untouched dialog
 * can be recognised and nothing written. Subclasses join in through virtual hooks for checking,
 * comparing and writing their own fields. An Apply that does not store sets m_nPending, which
 * makes the next storing ApplyKey write even when the fields look unchanged.
 */
#include "editor/editors/CBmpKeyDialog.h"

#include "editor/editors/FrameViewHooks.h"
#include "engine/database/CProgramData.h"
#include "platform/core/MessageBox.h"
#include "resources/editor/resource.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
// Effects longer than this (seconds) do not fit the key's milliseconds.
const double kLongestEffect = 2000000.0;

// Opacity goes from a float fraction to percent and through a text field, so tiny differences are
// no edit: 30 and 30.000002 count as equal, 30 and 30.001 do not.
bool SameOpacity(double a, double b) { return std::fabs(a - b) < 0.0005; }

// The value that the field gives back for what it shows: an interpolated
// scale has more digits than the field.
double AsShown(double value)
{
    // DBL_DIG is 15, so a scale of 1/3 becomes 0.333333333333333, which is not the same double.
    // Comparing with the raw value would report an edit in a field that nobody touched.
    CString text;
    text.Format("%.*g", DBL_DIG, value);
    return std::atof(text);
}
} // namespace

int OpacitySliderPos(double dPercent)
{
    // Rounds halves up and then limits the result, as typed text can be out of range: 49.5 gives
    // 50, -3 gives 0 and 250 gives 100.
    const int pos = int(std::floor(dPercent + 0.5));
    return pos < 0 ? 0 : pos > 100 ? 100 : pos;
}

BEGIN_MESSAGE_MAP(CBmpKeyDialog, CKeyDialog)
    ON_BN_CLICKED(IDC_KEY_APPLY, OnApply)
    ON_WM_HSCROLL()
    ON_EN_CHANGE(IDC_KEY_OPACITY, OnOpacityChanged)
    ON_BN_CLICKED(IDC_KEY_EFFECT_NONE, OnEffectNone)
    ON_BN_CLICKED(IDC_KEY_EFFECT_ZEBRA_V, OnEffectZebraV)
    ON_BN_CLICKED(IDC_KEY_EFFECT_ZEBRA_H, OnEffectZebraH)
    ON_BN_CLICKED(IDC_KEY_EFFECT_GRID, OnEffectGrid)
END_MESSAGE_MAP()

CBmpKeyDialog::CBmpKeyDialog(CProgramData* pProgram, int, CFrameView* pFrameView, CWnd* pParent)
    : CKeyDialog(IDD_BMP_KEY, pProgram, pFrameView, pParent)
{
}

CBmpKeyDialog::CBmpKeyDialog(UINT nIDTemplate, CProgramData* pProgram, CFrameView* pFrameView, CWnd* pParent)
    : CKeyDialog(nIDTemplate, pProgram, pFrameView, pParent)
{
}

void CBmpKeyDialog::DoDataExchange(CDataExchange* pDX)
{
    CKeyDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEY_OPACITY_SLIDER, m_OpacitySlider);
    DDX_Text(pDX, IDC_KEY_X, m_nX);
    DDX_Text(pDX, IDC_KEY_Y, m_nY);
    DDX_Check(pDX, IDC_KEY_SHOW, m_nShow);
    DDX_Text(pDX, IDC_KEY_PRIORITY, m_nPriority);
    DDX_Text(pDX, IDC_KEY_SCALE_X, m_dScaleX);
    DDV_MinMaxDouble(pDX, m_dScaleX, -50.0, 50.0);
    DDX_Text(pDX, IDC_KEY_SCALE_Y, m_dScaleY);
    DDV_MinMaxDouble(pDX, m_dScaleY, -50.0, 50.0);
    DDX_Text(pDX, IDC_KEY_OPACITY, m_fOpacity);
    DDV_MinMaxFloat(pDX, m_fOpacity, 0.0f, 100.0f);
    const int width = m_pProgram->GetMediaWidth();
    const int height = m_pProgram->GetMediaHeight();
    DDX_Text(pDX, IDC_KEY_VIEW_LEFT, m_nViewLeft);
    DDV_MinMaxInt(pDX, m_nViewLeft, 0, width);
    DDX_Text(pDX, IDC_KEY_VIEW_RIGHT, m_nViewRight);
    // The lower limit is the left edge just read, so left must be exchanged before right. With
    // left 40 and a width of 100, right may be 40 to 100, and the view width cannot become
    // negative. Top and bottom work the same way.
    DDV_MinMaxInt(pDX, m_nViewRight, m_nViewLeft, width);
    DDX_Text(pDX, IDC_KEY_VIEW_TOP, m_nViewTop);
    DDV_MinMaxInt(pDX, m_nViewTop, 0, height);
    DDX_Text(pDX, IDC_KEY_VIEW_BOTTOM, m_nViewBottom);
    DDV_MinMaxInt(pDX, m_nViewBottom, m_nViewTop, height);
    DDX_Text(pDX, IDC_KEY_WIDTH_RANGE, m_strWidthRange);
    DDX_Text(pDX, IDC_KEY_HEIGHT_RANGE, m_strHeightRange);
    DDX_Text(pDX, IDC_KEY_EFFECT_TIME, m_strEffectTime);
    if (pDX->m_bSaveAndValidate) {
        char* end = nullptr;
        // Parsed by hand to see where the number ends: "1.5 " passes, while "1.5s" and an empty
        // field are refused.
        const double seconds = std::strtod(m_strEffectTime, &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == static_cast<LPCTSTR>(m_strEffectTime) || (end && *end)) {
            AfxMessageBox(vel_prompt::ParseReal);
            pDX->Fail();
        }
        // The limit of 2000000 seconds is 2000000000 ms, which still fits an int.
        DDV_MinMaxDouble(pDX, seconds, -kLongestEffect, kLongestEffect);
    } else {
        // The effect type is kept as loaded while no radio is chosen (a type
        // that has none).
        static const int radios[4] = {IDC_KEY_EFFECT_NONE, IDC_KEY_EFFECT_ZEBRA_V, IDC_KEY_EFFECT_ZEBRA_H,
                                      IDC_KEY_EFFECT_GRID};
        // Only the showing side handles these buttons, because a click sets m_nEffect at once
        // through its own handler.
        for (int i = 0; i < 4; ++i)
            ::CheckDlgButton(m_hWnd, radios[i], m_nEffect == i ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL CBmpKeyDialog::OnInitDialog()
{
    CKeyDialog::OnInitDialog();
    LoadKey();
    return TRUE;
}

void CBmpKeyDialog::LoadImageFields()
{
    CProgramData* p = m_pProgram;
    POINT pt;
    p->GetPosition(pt);
    m_nX = int(pt.x);
    m_nY = int(pt.y);
    m_nShow = (p->m_nStateFlags & CProgramData::stateShown) ? 1 : 0;
    m_nPriority = p->m_nPriority;
    m_dScaleX = p->m_dScaleX;
    m_dScaleY = p->m_dScaleY;
    m_nLoadedX = m_nX;
    m_nLoadedY = m_nY;
    m_nLoadedShow = m_nShow;
    m_dLoadedScaleX = AsShown(m_dScaleX);
    m_dLoadedScaleY = AsShown(m_dScaleY);
    // The placement holds a fraction and the dialog a percentage: 0.25 shows as 25. ApplyKey turns
    // it back.
    m_fOpacity = p->m_fOpacity * 100.0f;
    m_nViewLeft = p->m_nViewX;
    m_nViewRight = p->m_nViewX + p->m_nViewWidth;
    m_nViewTop = p->m_nViewY;
    m_nViewBottom = p->m_nViewY + p->m_nViewHeight;
    const int width = p->GetMediaWidth();
    const int height = p->GetMediaHeight();
    m_strWidthRange.Format("%d-%d", 0, width);
    m_strHeightRange.Format("%d-%d", 0, height);
    m_strEffectTime.Format("%.1f", p->m_nEffectTime * 0.001);
    m_strShownEffectTime = m_strEffectTime;
    m_nShownEffectMs = p->m_nEffectTime;
    m_nEffect = p->m_nEffectType;

    // All three are enabled first, because a reload may follow one that disabled some of them.
    for (int id : {IDC_KEY_EFFECT_ZEBRA_V, IDC_KEY_EFFECT_ZEBRA_H, IDC_KEY_EFFECT_GRID})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
    // The grid needs more than 50 pixels both ways, each zebra in one direction only. A medium of
    // 40 by 200 loses the vertical zebra and the grid but keeps the horizontal zebra.
    if (width <= 50) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KEY_EFFECT_ZEBRA_V), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KEY_EFFECT_GRID), FALSE);
    }
    if (height <= 50) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KEY_EFFECT_ZEBRA_H), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KEY_EFFECT_GRID), FALSE);
    }
}

void CBmpKeyDialog::LoadKey()
{
    LoadCommon();
    LoadImageFields();
    UpdateData(FALSE);
    // The range is set before the position, since a slider limits its position to the current
    // range.
    m_OpacitySlider.SetRange(0, 100, TRUE);
    m_OpacitySlider.SetPos(OpacitySliderPos(m_fOpacity));
}

int CBmpKeyDialog::EffectMilliseconds() const
{
    // The field shows one decimal, so 1234 ms appears as "1.2". Left unedited it still gives 1234,
    // not 1200.
    if (m_strEffectTime == m_strShownEffectTime)
        return m_nShownEffectMs;
    // Rounded: "4.1" is 4100 ms, not the 4099 that truncating 4.1 * 1000
    // gives.
    const double ms = std::atof(m_strEffectTime) * 1000.0;
    // Negative values are mirrored, so they round like positive ones: -4.1 gives -4100.
    return int(ms < 0 ? -std::floor(-ms + 0.5) : std::floor(ms + 0.5));
}

int CBmpKeyDialog::ApplyKey(int nFrame, int nCheckMode, BOOL bNoStore)
{
    if (!UpdateData(TRUE))
        return applyRefused;
    // -1 stands for the dialog's own frame.
    const int frame = nFrame == -1 ? m_nFrame : nFrame;
    // Runs before the placement is touched, so a refusal leaves it as it was.
    if (!CheckExtraFields())
        return applyRefused;
    CProgramData* p = m_pProgram;
    const int effectMs = EffectMilliseconds();
    // A change that an Apply made in memory is always stored.
    const BOOL test = HasUnchangedTest() && !(nCheckMode != 0 && p->m_nCurrentFrame - 1 != frame) &&
                      !(m_nPending && !bNoStore);
    // Position, visibility and scale are compared with the values kept at loading, the rest with
    // the placement itself. The test is skipped when nCheckMode is set and the placement stands at
    // another frame. Even equal values are written if the frame has no key yet.
    if (test && m_nX == m_nLoadedX && m_nY == m_nLoadedY && m_nShow == m_nLoadedShow &&
        m_dScaleX == m_dLoadedScaleX && m_dScaleY == m_dLoadedScaleY &&
        SameOpacity(m_fOpacity, p->m_fOpacity * 100.0f) && m_nViewLeft == p->m_nViewX &&
        m_nViewTop == p->m_nViewY && m_nViewRight - m_nViewLeft == p->m_nViewWidth &&
        m_nViewBottom - m_nViewTop == p->m_nViewHeight && effectMs == p->m_nEffectTime &&
        m_nEffect == p->m_nEffectType && ExtraFieldsUnchanged() && HasKeyAt(frame))
        return applyUnchanged;

    // Frames count from 0 here and from 1 in the placement: frame 11 is key frame 12.
    const int keyFrame = frame + 1;
    p->m_nCurrentFrame = keyFrame;
    POINT pt = {m_nX, m_nY};
    p->SetPosition(pt);
    if (m_nShow)
        p->m_nStateFlags |= CProgramData::stateShown;
    else
        p->m_nStateFlags &= ~DWORD(CProgramData::stateShown);
    // Keeps the scale from being zero: anything between -0.001 and 0.001 becomes 0.001, so -0.0005
    // turns positive.
    p->m_dScaleX = (m_dScaleX > -0.001 && m_dScaleX < 0.001) ? 0.001 : m_dScaleX;
    p->m_dScaleY = (m_dScaleY > -0.001 && m_dScaleY < 0.001) ? 0.001 : m_dScaleY;
    p->m_fOpacity = m_fOpacity * 0.01f;
    p->m_nViewX = m_nViewLeft;
    p->m_nViewY = m_nViewTop;
    p->m_nViewWidth = m_nViewRight - m_nViewLeft;
    p->m_nViewHeight = m_nViewBottom - m_nViewTop;
    p->m_nEffectTime = effectMs;
    p->m_nEffectType = m_nEffect;
    // Comes before WriteKey, so that the subclass's values are already set when the key is
    // written.
    WriteExtraFields(keyFrame);
    p->WriteKey(keyFrame, FALSE);
    if (!bNoStore) {
        StoreProgram();
    } else {
        // Remembers that memory is ahead of the store; a later ApplyKey that stores then skips the
        // unchanged test.
        m_nPending = 1;
        KeysChanged();
        if (g_FrameViewHooks.redrawWorkspace)
            g_FrameViewHooks.redrawWorkspace();
    }
    return applyWritten;
}

void CBmpKeyDialog::OnApply()
{
    if (ApplyKey(-1, 1, TRUE) == applyRefused)
        return;
    // Shows the accepted values in their normal form, for example "007" as 7.
    UpdateData(FALSE);
}

void CBmpKeyDialog::OnHScroll(UINT nSBCode, UINT, CWnd* pScrollBar)
{
    // Horizontal sliders all report to the dialog through this message, so the sender is told
    // apart by its window.
    if (!pScrollBar || pScrollBar->m_hWnd != m_OpacitySlider.m_hWnd) {
        OnOtherSlider(pScrollBar, nSBCode);
        return;
    }
    // Intermediate positions are ignored; the field changes once, when the slider is let go.
    if (nSBCode != TB_ENDTRACK)
        return;
    const int pos = m_OpacitySlider.GetPos();
    CString text;
    text.Format("%d", pos);
    // This sends EN_CHANGE, and OnOpacityChanged sets the slider to the same position. It ends
    // there, because SetPos sends no scroll message.
    SetDlgItemText(IDC_KEY_OPACITY, text);
    // Fading out to nothing on the last key hides the placement from there.
    const int count = m_pProgram->GetKeyCount();
    // With 3 keys this holds only at index 2. Just the check box changes here; the placement
    // follows with the next ApplyKey.
    if (pos == 0 && count >= 2 && m_pProgram->FindKeyIndex(m_nFrame + 1) == count - 1)
        ::CheckDlgButton(m_hWnd, IDC_KEY_SHOW, BST_UNCHECKED);
}

void CBmpKeyDialog::OnOpacityChanged()
{
    // The field can report a change before DDX_Control has attached the slider.
    if (!m_OpacitySlider.GetSafeHwnd())
        return;
    CString text;
    GetDlgItemText(IDC_KEY_OPACITY, text);
    // Text that is no number reads as 0, and the text itself stays as typed until ApplyKey
    // validates it.
    m_OpacitySlider.SetPos(OpacitySliderPos(std::atof(text)));
}
