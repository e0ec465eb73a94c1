/*
 * Offers the settings of a BMP output, starting from the project's globals and limited by them.
 * The constructor derives depth, size, frame range and path; DoDataExchange moves them between
 * members and controls and checks the ranges, and the handlers go through it by way of UpdateData.
 * The project's size, depth and range globals are only read here. After IDOK the caller finds the
 * result in the public members and in Bits().
 */
#include "editor/export/COutputBmpDialog.h"

#include "editor/editors/PlayRange.h"
#include "editor/export/SaverFileWriter.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/BrowseFile.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/framework/DataExchange.h"
#include "resources/editor/resource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(COutputBmpDialog, CBaseDialog)
    ON_BN_CLICKED(IDC_BMP_16BITS, On16Bits)
    ON_BN_CLICKED(IDC_BMP_24BITS, On24Bits)
    ON_BN_CLICKED(IDC_BMP_32BITS, On32Bits)
    ON_BN_CLICKED(IDC_BMP_BROWSE, OnBrowse)
END_MESSAGE_MAP()

int COutputBmpDialog::LastFrame() { return std::max(0, g_nFrameCount - 2); }

COutputBmpDialog::COutputBmpDialog(CWnd* pParent)
    : CBaseDialog(IDD_OUTPUT_BMP, pParent), m_b16Bits(g_nProjectBits == 16), m_b24Bits(g_nProjectBits == 24),
      m_b32Bits(g_nProjectBits == 32), m_nWidth(UINT(std::max(0, g_nProjectWidth))),
      m_nHeight(UINT(std::max(0, g_nProjectHeight))), m_nEndFrame(0), m_nStartFrame(0)
{
    // With g_nFrameCount 101 and no end set (-1), end is 100 and LastFrame() is 99, so the dialog
    // opens with 99.
    int end;
    if (g_bAutoPlayRange == 1)
        end = GetLastKeyFrame() - 1;
    else
        end = g_nPlayEndFrame == -1 ? g_nFrameCount - 1 : g_nPlayEndFrame;
    // The timeline has no frame past g_nFrameCount - 1, and a project whose
    // last key is at frame 0 still has its first frame to write.
    m_nEndFrame = std::max(m_nStartFrame, std::min(end, LastFrame()));
    // The format puts no separator between folder and name.
    m_strPath.Format("%s%s.bmp", FolderOf(g_DBFileName).GetString(), BaseNameOf(g_DBFileName).GetString());
}

COutputBmpDialog::~COutputBmpDialog() = default;

// A project depth other than 16, 24 or 32 leaves all three flags 0, and the answer is then 16.
int COutputBmpDialog::Bits() const { return m_b24Bits ? 24 : (m_b32Bits ? 32 : 16); }

void COutputBmpDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_BMP_16BITS, m_b16Bits);
    DDX_Check(pDX, IDC_BMP_24BITS, m_b24Bits);
    DDX_Check(pDX, IDC_BMP_32BITS, m_b32Bits);
    DDX_Text(pDX, IDC_BMP_PATH, m_strPath);
    DDX_Text(pDX, IDC_BMP_WIDTH, m_nWidth);
    // Up to twice the project's size is accepted: a width of 640 allows 1 to 1280. The max keeps
    // the upper limit at 1 when the project has no size.
    DDV_MinMaxUInt(pDX, m_nWidth, 1, UINT(std::max(1, 2 * g_nProjectWidth)));
    DDX_Text(pDX, IDC_BMP_HEIGHT, m_nHeight);
    DDV_MinMaxUInt(pDX, m_nHeight, 1, UINT(std::max(1, 2 * g_nProjectHeight)));
    DDX_Text(pDX, IDC_BMP_START, m_nStartFrame);
    DDV_MinMaxInt(pDX, m_nStartFrame, 0, LastFrame());
    DDX_Text(pDX, IDC_BMP_END, m_nEndFrame);
    // Has to follow the start frame's exchange, because the start just read is the lower limit
    // here.
    DDV_MinMaxInt(pDX, m_nEndFrame, m_nStartFrame, LastFrame());
}

BOOL COutputBmpDialog::OnInitDialog() { return CBaseDialog::OnInitDialog(); }

void COutputBmpDialog::ChooseBits(int nBits)
{
    // The typed fields are read first; the UpdateData(FALSE) below rewrites every control from the
    // members and would otherwise undo unsaved typing.
    if (!UpdateData(TRUE))
        return;
    m_b16Bits = nBits == 16;
    m_b24Bits = nBits == 24;
    m_b32Bits = nBits == 32;
    UpdateData(FALSE);
}

void COutputBmpDialog::On16Bits() { ChooseBits(16); }
void COutputBmpDialog::On24Bits() { ChooseBits(24); }
void COutputBmpDialog::On32Bits() { ChooseBits(32); }

void COutputBmpDialog::OnBrowse()
{
    if (!UpdateData(TRUE))
        return;
    // A choice puts the path into the field itself; otherwise the fields
    // are put back as they were.
    const CString current = m_strPath;
    if (!BrowseForSaveFile(this, g_ProfileSection, "COutputBmpDialog OldPathName", m_strPath, "BMP(*.Bmp)|*.bmp||",
                           current))
        UpdateData(FALSE);
}

void COutputBmpDialog::OnOK()
{
    // A value that fails its check leaves the dialog open.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}
