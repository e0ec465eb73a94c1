#include "editor/shell/CScreenEditDialog.h"

#include "editor/editors/CFrameEditerDialog.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/BrowseFile.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "resources/editor/resource.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

CScreenEditDialog g_ScreenEditDialog;

namespace {

const char kRectName[] = "Screen Edit View";
const char kKeyWord[] = "key(";
const size_t kKeyWordLength = sizeof kKeyWord - 1;
// The frames a second a project plays at when its stored rate reads as 0.
const int kDefaultFrameRate = 20;

// Position of the first "key(" at a character boundary at or after pos,
// which is itself a boundary; npos when there is none.
size_t FindKeyWord(const char* s, size_t len, size_t pos)
{
    while (pos + kKeyWordLength <= len) {
        if (std::memcmp(s + pos, kKeyWord, kKeyWordLength) == 0)
            return pos;
        pos += (IsDBCSLeadByte(static_cast<BYTE>(s[pos])) && pos + 1 < len) ? 2 : 1;
    }
    return std::string::npos;
}

HWND MainWindow()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->m_hWnd : nullptr;
}

void RecreateViewSurfaces()
{
    if (g_pView && g_pView->m_hWnd)
        g_pView->RecreateSurfaces();
}

} // namespace

BEGIN_MESSAGE_MAP(CScreenEditDialog, CBaseDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_SCREEN_ENTER, OnEnter)
    ON_BN_CLICKED(IDC_SCREEN_OK, OnOKButton)
    ON_BN_CLICKED(IDC_SCREEN_CANCEL, OnCancelButton)
    ON_BN_CLICKED(IDC_SCREEN_BROWSE, OnBrowse)
    ON_EN_CHANGE(IDC_SCREEN_FRAMES, OnFrameCountChange)
    ON_CBN_SELCHANGE(IDC_SCREEN_MODE, OnNothing)
    ON_EN_UPDATE(IDC_SCREEN_FRAMES, OnNothing)
    ON_EN_KILLFOCUS(IDC_SCREEN_FRAMES, OnNothing)
END_MESSAGE_MAP()

CScreenEditDialog::CScreenEditDialog(CWnd* pParent) : CBaseDialog(IDD_SCREEN_EDIT, pParent) {}

CScreenEditDialog::~CScreenEditDialog() = default;

void CScreenEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCREEN_MODE, m_ModeList);
    // The field shows the number of the last frame. The members take a
    // value only once it is valid, so that a refused field leaves them as
    // they were.
    int nLastFrame = m_nFrameCount == INT_MIN ? INT_MIN : m_nFrameCount - 1;
    DDX_Text(pDX, IDC_SCREEN_FRAMES, nLastFrame);
    DDV_MinMaxInt(pDX, nLastFrame, 1, 2147483646);
    if (pDX->m_bSaveAndValidate)
        m_nFrameCount = nLastFrame + 1;
    int nFrameRate = m_nFrameRate;
    DDX_Text(pDX, IDC_SCREEN_RATE, nFrameRate);
    DDV_MinMaxInt(pDX, nFrameRate, 1, 100);
    m_nFrameRate = nFrameRate;
    DDX_Text(pDX, IDC_SCREEN_APP_INFO, m_strAppInfo);
    DDX_Text(pDX, IDC_SCREEN_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_SCREEN_ICON, m_strIconPath);
    DDX_Text(pDX, IDC_SCREEN_DURATION, m_strDuration);
    DDX_Check(pDX, IDC_SCREEN_EXIT_KEY, m_nExitKeyCheck);
}

int CScreenEditDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (lpCreateStruct)
        m_CreateParams = *lpCreateStruct;
    return CBaseDialog::OnCreate(lpCreateStruct);
}

BOOL CScreenEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();

    // The icon of an exported saver can be replaced on Windows NT systems
    // only.
    OSVERSIONINFO version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionEx(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SCREEN_ICON), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SCREEN_BROWSE), FALSE);
    }

    m_ModeList.ResetContent();
    if (g_pDisplayDevice) {
        for (int i = 0; i < g_pDisplayDevice->m_ModeCount && i < 128; ++i) {
            const DDSURFACEDESC& d = g_pDisplayDevice->m_ModeDescs[i];
            m_ModeList.AddString(CEnvironmentSet::FormatScreenMode(int(d.dwWidth), int(d.dwHeight),
                                                                   int(d.ddpfPixelFormat.dwRGBBitCount)));
        }
    }

    // Each project has its own icon and exit key: a row without them gives
    // none, not those of the project shown before.
    m_strIconPath.Empty();
    m_nExitKeyCheck = 0;
    if (CEnvironmentSet* pRow = g_pEnvironmentSet) {
        CheckRadioButton(IDC_SCREEN_SYNC, IDC_SCREEN_NO_SYNC,
                         pRow->m_lFrameByFrame == 0 ? IDC_SCREEN_SYNC : IDC_SCREEN_NO_SYNC);
        m_strAuthor = pRow->m_strAuthor;
        m_strAppInfo = pRow->m_strAppInfo;
        CEnvironmentSet::ReadPackedSettings(pRow->m_strPackedSettings, m_strIconPath, m_nExitKeyCheck);
    }
    UpdateDuration();
    return TRUE;
}

int CScreenEditDialog::SelectStoredMode()
{
    if (!m_ModeList.GetSafeHwnd())
        return -1;
    int nIndex = g_pEnvironmentSet ? m_ModeList.FindString(-1, g_pEnvironmentSet->m_strPixelFormat) : -1;
    if (nIndex < 0)
        nIndex = 0;
    m_ModeList.SetCurSel(nIndex);
    return m_ModeList.GetCurSel();
}

void CScreenEditDialog::UpdateDuration()
{
    if (!m_hWnd || !g_pEnvironmentSet || g_pEnvironmentSet->m_strDatabase.IsEmpty())
        return;
    CEnvironmentSet& row = *g_pEnvironmentSet;

    // A stored mode that the list lacks becomes the list's first; the row
    // takes it with its next Update.
    if (m_ModeList.GetSafeHwnd()) {
        const bool bListed = m_ModeList.FindString(-1, row.m_strPixelFormat) >= 0;
        if (SelectStoredMode() == 0 && !bListed) {
            CString strFirst;
            m_ModeList.GetLBText(0, strFirst);
            row.m_strPixelFormat = strFirst;
        }
    }
    RecreateViewSurfaces();

    m_nFrameRate = std::atoi(row.m_strSpeed);
    if (m_nFrameRate <= 0)
        m_nFrameRate = kDefaultFrameRate;
    m_nFrameCount = row.m_lFrameCount;
    m_strDuration = FormatDuration(double(m_nFrameCount), m_nFrameRate);
    UpdateData(FALSE);
}

CString CScreenEditDialog::FormatDuration(double dFrames, int nFrameRate)
{
    if (nFrameRate <= 0)
        nFrameRate = kDefaultFrameRate;
    CString text;
    text.Format("%.02f秒", dFrames / nFrameRate);
    return text;
}

void CScreenEditDialog::OnFrameCountChange()
{
    // The time of the number typed, at the rate of the last exchange.
    CString strFrames;
    GetDlgItemText(IDC_SCREEN_FRAMES, strFrames);
    SetDlgItemText(IDC_SCREEN_DURATION, FormatDuration(double(std::atoi(strFrames)), m_nFrameRate));
}

void CScreenEditDialog::ApplyScreenMode(int)
{
    if (!g_pEnvironmentSet || !m_ModeList.GetSafeHwnd())
        return;
    const int nSelected = m_ModeList.GetCurSel();
    if (nSelected < 0)
        return;
    CString strMode;
    m_ModeList.GetLBText(nSelected, strMode);
    if (std::strcmp(strMode, g_pEnvironmentSet->m_strPixelFormat) == 0)
        return;
    if (g_pEnvironmentSet->SetPixelFormat(strMode) != 0)
        ::MessageBox(MainWindow(), "このサイズと色数に設定できません", vel::GetMessageBoxCaption(), MB_OK);
    SelectStoredMode();
    RecreateViewSurfaces();
}

void CScreenEditDialog::ApplySpeed(int)
{
    if (m_hWnd)
        UpdateData(TRUE);
    if (g_pEnvironmentSet)
        g_pEnvironmentSet->m_strSpeed.Format("%d", m_nFrameRate);
}

void CScreenEditDialog::ApplyMaxFrame(int)
{
    if (!m_hWnd || !UpdateData(TRUE))
        return;
    StoreMaxFrame(m_nFrameCount);
}

BOOL CScreenEditDialog::StoreMaxFrame(LONG lFrameCount)
{
    if (!g_pEnvironmentSet)
        return FALSE;
    CEnvironmentSet& row = *g_pEnvironmentSet;
    m_nFrameCount = lFrameCount;
    if (row.m_lFrameCount > lFrameCount &&
        AfxMessageBox("アニメーション数で少なくなる分は、削除されますが、よろしいですか。", MB_OKCANCEL) != IDOK) {
        m_nFrameCount = row.m_lFrameCount;
        ShowFrameCount();
        return FALSE;
    }
    // A count that cannot be written comes back as the stored one, and the
    // scripts are cut at that.
    LONG lStored = lFrameCount;
    const BOOL bStored = row.SetFrameCount(lStored) == 0;
    m_nFrameCount = lStored;
    ShowFrameCount();
    CutKeyScripts();
    if (g_pFrameEditerDialog)
        g_pFrameEditerDialog->RefreshFrameView();
    return bStored;
}

void CScreenEditDialog::ShowFrameCount()
{
    // Only the count's field: the timeline may raise the count while the
    // dialog is open, and what is typed in the other fields stays.
    if (!m_hWnd)
        return;
    CString strLastFrame;
    strLastFrame.Format("%d", m_nFrameCount == INT_MIN ? INT_MIN : m_nFrameCount - 1);
    SetDlgItemText(IDC_SCREEN_FRAMES, strLastFrame);
}

void CScreenEditDialog::CutKeyScripts()
{
    CWorldObjectTableSet* pWorld = g_pWorldObjectTableSet;
    if (!pWorld)
        return;
    const LONG nRows = pWorld->GetRecordCount();
    try {
        for (LONG lID = 0; lID < nRows; ++lID) {
            CString strFilter;
            strFilter.Format("ID = %d", lID);
            if (!pWorld->FindFirst(strFilter))
                continue;
            CString strKept = CutKeyScript(pWorld->m_strProgram1, m_nFrameCount);
            pWorld->Edit();
            pWorld->m_strProgram1 = strKept;
            pWorld->Update();
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

CString CScreenEditDialog::CutKeyScript(const CString& strScript, LONG lFrameCount)
{
    const char* s = strScript;
    const size_t len = static_cast<size_t>(strScript.GetLength());
    std::string kept;
    kept.reserve(len + 2);
    size_t pos = 0;
    while (pos < len && FindKeyWord(s, len, pos) != std::string::npos) {
        // The statement starts with "key(": its frame is the number after
        // it (a number too large for a frame is beyond any count).
        const long long frame = std::strtoll(s + pos + kKeyWordLength, nullptr, 10);
        if (frame >= lFrameCount)
            break;
        const void* lf = std::memchr(s + pos, '\n', len - pos);
        if (!lf) {
            kept.append(s + pos, len - pos);
            kept += "\r\n";
            break;
        }
        const size_t lineFeed = static_cast<size_t>(static_cast<const char*>(lf) - s);
        // The line ends with its line feed, or with a carriage return and
        // a line feed; any other character belongs to the statement.
        size_t end = lineFeed;
        if (end > pos && s[end - 1] == '\r')
            --end;
        kept.append(s + pos, end - pos);
        kept += "\r\n";
        pos = lineFeed + 1;
    }
    return CString(kept.data(), static_cast<int>(kept.size()));
}

void CScreenEditDialog::OnOKButton()
{
    if (!UpdateData(TRUE))
        return;
    g_ProjectFlags |= kProjectModified;
    SaveUndoSnapshot("DB_WVRS_ChangeMaxFrame", "CScreenEditDialog0", "CScreenEditDialog1");
    ApplyMaxFrame(0);
    ApplySpeed(0);
    ApplyScreenMode(0);
    if (CEnvironmentSet* pRow = g_pEnvironmentSet) {
        try {
            pRow->Edit();
            pRow->m_lFrameByFrame = IsDlgButtonChecked(IDC_SCREEN_SYNC) ? 0 : 1;
            pRow->m_strAuthor = m_strAuthor;
            pRow->m_strAppInfo = m_strAppInfo;
            pRow->m_strPackedSettings = CEnvironmentSet::MakePackedSettings(m_strIconPath, m_nExitKeyCheck);
            pRow->Update();
        } catch (CException* e) {
            // Said; the dialog stays, so that nothing typed is lost.
            e->ReportError();
            e->Delete();
            return;
        }
    }
    CBaseDialog::OnOK();
}

void CScreenEditDialog::OnCancel()
{
    if (g_pEnvironmentSet) {
        try {
            g_pEnvironmentSet->MoveFirst();
        } catch (CException* e) {
            e->Delete();
        }
    }
    CBaseDialog::OnCancel();
}

void CScreenEditDialog::OnEnter()
{
    // Enter opens the closed mode list; anywhere else it does nothing, so
    // that it never closes the dialog.
    if (m_ModeList.GetSafeHwnd() && ::GetFocus() == m_ModeList.m_hWnd)
        m_ModeList.ShowDropDown(TRUE);
}

void CScreenEditDialog::OnBrowse()
{
    if (!UpdateData(TRUE))
        return;
    if (BrowseForFile(this, g_ProfileSection, "Screen Saver Icon File Path", m_strIconPath, "ICONﾌｧｲﾙ (*.ico)|*.ico||",
                      g_DBFileName, nullptr))
        UpdateData(FALSE);
}

void CScreenEditDialog::OnClose()
{
    Default();
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(g_ProfileSection, kRectName, 0);
    if (m_hWnd)
        SaveWindowRect(kRectName, this);
}

void CScreenEditDialog::OnDestroy()
{
    SaveWindowRect(kRectName, this);
    CBaseDialog::OnDestroy();
}
