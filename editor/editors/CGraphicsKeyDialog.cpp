/*
 * Extends the picture key dialog with the number and file name of the picture a sequence shows at
 * the key. LoadKey takes the number from the placement's position value, and editing it only
 * refreshes the file name beside it. On an apply, CheckExtraFields has to accept the text first,
 * because it sets m_nPictureNumber, which the unchanged test and the write then use.
 */
#include "editor/editors/CGraphicsKeyDialog.h"

#include "engine/database/CProgramData.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CCgrPosValue.h"
#include "engine/media/CContinuousPicture.h"
#include "platform/core/MessageBox.h"
#include "resources/editor/resource.h"

#include <cmath>
#include <cstdlib>

namespace {
// A whole number without anything after it, else false.
bool ParsePictureNumber(const CString& text, int& n)
{
    const char* s = text;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // strtol clamps an overflowing number to the ends of long, so this test refuses it too and the
    // cast to int loses nothing. "12 " passes, "12a" does not.
    if (*end || v < -1000000 || v > 1000000)
        return false;
    n = int(v);
    return true;
}
} // namespace

BEGIN_MESSAGE_MAP(CGraphicsKeyDialog, CBmpKeyDialog)
    ON_EN_CHANGE(IDC_KEY_PICTURE_NO, OnPictureNumberChanged)
END_MESSAGE_MAP()

CGraphicsKeyDialog::CGraphicsKeyDialog(CProgramData* pProgram, int, CFrameView* pFrameView, CWnd* pParent)
    : CBmpKeyDialog(IDD_GRAPHICS_KEY, pProgram, pFrameView, pParent)
{
}

int CGraphicsKeyDialog::PictureTimeBase(int nKeyFrame, int nIndex, int nInterval)
{
    // A plain cast would round up below zero. With a frame time of 33.3, frame 1, picture 3 and
    // interval 100, 33.3 - 300 gives -267, which puts the key frame 300.3 into the run, on picture
    // 3; from -266 it would be 299.3, still picture 2.
    return int(std::floor(nKeyFrame * g_dFrameTime - double(nInterval) * nIndex));
}

BOOL CGraphicsKeyDialog::IsKeyPositioned() const
{
    return m_pProgram->m_pContinuousPicture && m_pProgram->m_pContinuousPicture->m_KeyPositionFlag;
}

void CGraphicsKeyDialog::DoDataExchange(CDataExchange* pDX)
{
    CBmpKeyDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KEY_PICTURE_FILE, m_strPictureFile);
    DDX_Text(pDX, IDC_KEY_PICTURE_NO, m_strPictureNumber);
}

BOOL CGraphicsKeyDialog::OnInitDialog()
{
    CBmpKeyDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KEY_PICTURE_NO), IsKeyPositioned());
    return TRUE;
}

CString CGraphicsKeyDialog::PictureFileName(int nIndex) const
{
    const CContinuousPicture* pictures = m_pProgram->m_pContinuousPicture;
    if (!pictures || nIndex < 0 || nIndex >= int(pictures->m_Names.GetSize()))
        return CString();
    const CString& path = pictures->m_Names[nIndex];
    char name[512];
    const char* fileName = GetPathFileName(name, sizeof name, path);
    return CString(fileName ? fileName : static_cast<LPCTSTR>(path));
}

void CGraphicsKeyDialog::LoadKey()
{
    LoadCommon();
    LoadImageFields();
    const int index = m_pProgram->m_pCgrPosValue ? m_pProgram->m_pCgrPosValue->m_PictureIndex : 0;
    m_strPictureNumber.Format("%d", index);
    m_strPictureFile = PictureFileName(index);
    UpdateData(FALSE);
    m_OpacitySlider.SetRange(0, 100, TRUE);
    m_OpacitySlider.SetPos(OpacitySliderPos(m_fOpacity));
}

BOOL CGraphicsKeyDialog::CheckExtraFields()
{
    const int count = m_pProgram->m_pContinuousPicture ? int(m_pProgram->m_pContinuousPicture->GetSize()) : 0;
    int n = -1;
    // Without a sequence count is 0 and every number is refused.
    if (!ParsePictureNumber(m_strPictureNumber, n) || n < 0 || n >= count) {
        AfxMessageBox("画像番号が不正です。");
        return FALSE;
    }
    m_nPictureNumber = n;
    return TRUE;
}

BOOL CGraphicsKeyDialog::ExtraFieldsUnchanged() const
{
    return m_pProgram->m_pCgrPosValue && m_pProgram->m_pCgrPosValue->m_PictureIndex == m_nPictureNumber;
}

void CGraphicsKeyDialog::WriteExtraFields(int nKeyFrame)
{
    // IsKeyPositioned also ensures that m_pContinuousPicture is not null, which the interval read
    // below relies on.
    if (!IsKeyPositioned() || !m_pProgram->m_pCgrPosValue)
        return;
    m_pProgram->m_pCgrPosValue->m_PictureIndex = m_nPictureNumber;
    m_pProgram->m_pCgrPosValue->m_BaseTime =
        PictureTimeBase(nKeyFrame, m_nPictureNumber, m_pProgram->m_pContinuousPicture->m_Interval);
}

void CGraphicsKeyDialog::OnPictureNumberChanged()
{
    // Read straight from the control, so that a half-typed number neither reaches the members nor
    // raises a message.
    CString text;
    GetDlgItemText(IDC_KEY_PICTURE_NO, text);
    const int count = m_pProgram->m_pContinuousPicture ? int(m_pProgram->m_pContinuousPicture->GetSize()) : 0;
    int n = -1;
    if (ParsePictureNumber(text, n) && n >= 0 && n < count)
        SetDlgItemText(IDC_KEY_PICTURE_FILE, PictureFileName(n));
}
