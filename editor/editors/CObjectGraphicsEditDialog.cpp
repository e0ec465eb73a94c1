/*
 * Edits a material made of a set of pictures that one path or pattern finds. Scan loads the set
 * into m_pPictures; the step buttons and the play timer move its m_CurrentIndex, and ShowPictureAt
 * and UpdateCounters bring the preview and the number, count and name fields into line with it.
 * The time per picture is kept as text both in seconds and in frames, and an edit of one
 * recalculates the other. OnOK scans if there is no set yet, checks the time, the path and the
 * set, and then stores the settings in the set.
 */
#include "editor/editors/CObjectGraphicsEditDialog.h"

#include "editor/editors/CObjectBmpEditDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/CFileFind.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

#include <cmath>
#include <cstdlib>

namespace {
const char kNoResources[] = "リソースが足りないか、何らかの理由で続行できません！";

// Whole frames of a product that floating point may put a hair below an
// integer (0.15 s at 50 ms is 3 frames, not 2).
int WholePart(double value) { return int(value + (value >= 0 ? 1e-9 : -1e-9)); }

// Title for the message box: the application's name, or the program's base name when there is no
// application object or it has no name.
CString ApplicationName()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszAppName)
        return CString(app->m_pszAppName);
    return GetProgramBaseName();
}
} // namespace

// Rounds to hundredths of a second first, then drops the part of a frame: at 50 ms, "1.234"
// becomes 1.23 s, which is 24.6 frames and gives "24". Text that is no number counts as 0, and a
// frame time of 0 or less gives "0" instead of a division by zero.
CString FramesFromSeconds(const CString& seconds, double dFrameTime)
{
    double s = std::floor(std::atof(seconds) * 100.0 + 0.5) / 100.0;
    CString out;
    out.Format("%d", dFrameTime > 0 ? WholePart(s * 1000.0 / dFrameTime) : 0);
    return out;
}

// The way back, with two decimals: "24" at 50 ms gives "1.20".
CString SecondsFromFrames(const CString& frames, double dFrameTime)
{
    CString out;
    out.Format("%.2f", std::atoi(frames) * dFrameTime * 0.001);
    return out;
}

BEGIN_MESSAGE_MAP(CObjectGraphicsEditDialog, CPathDropDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_MAT_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
    ON_BN_CLICKED(IDC_MAT_SCAN, OnScan)
    ON_BN_CLICKED(IDC_MAT_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_MAT_NEXT, OnNext)
    ON_BN_CLICKED(IDC_MAT_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_MAT_RANDOM, OnRandomClicked)
    ON_BN_CLICKED(IDC_MAT_SMOOTH, OnCheckClicked)
    ON_BN_CLICKED(IDC_MAT_BLACK, OnCheckClicked)
    ON_BN_CLICKED(IDC_MAT_KEY_POSITIONS, OnCheckClicked)
    ON_BN_CLICKED(IDC_MAT_SUBFOLDERS, OnCheckClicked)
    ON_CBN_SELCHANGE(IDC_MAT_TYPE, OnTypeChange)
    ON_EN_UPDATE(IDC_MAT_SECONDS, OnSecondsUpdate)
    ON_EN_UPDATE(IDC_MAT_FRAMES, OnFramesUpdate)
    ON_EN_KILLFOCUS(IDC_MAT_SECONDS, OnTimeKillFocus)
    ON_EN_KILLFOCUS(IDC_MAT_FRAMES, OnTimeKillFocus)
END_MESSAGE_MAP()

CObjectGraphicsEditDialog::CObjectGraphicsEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CPathDropDialog(IDD_OBJECT_GRAPHICS_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : ""),
      m_strSeconds("1.00"), m_pPreview(new CDIBitmap), m_pMotion(new CGraphicMove)
{
    // The frames that fit in the starting 1.00 s, 20 at 50 ms. OnInitDialog replaces both texts
    // when the material already has a set.
    m_strFrames.Format("%d", g_dFrameTime > 0 ? int(1000.0 / g_dFrameTime) : 0);
}

CObjectGraphicsEditDialog::~CObjectGraphicsEditDialog()
{
    // Null when nothing was ever loaded, which delete accepts.
    delete m_pPictures;
    delete m_pPreview;
    delete m_pMotion;
}

void CObjectGraphicsEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAT_TYPE, m_TypeCombo);
    DDX_Control(pDX, IDC_MAT_COUNT, m_CountCombo);
    DDX_Control(pDX, IDC_MAT_PATH, m_PathEdit);
    DDX_Control(pDX, IDC_MAT_SMOOTH, m_SmoothCheck);
    DDX_Control(pDX, IDC_MAT_PREVIEW, m_PreviewFrame);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 62);
    DDX_Check(pDX, IDC_MAT_SMOOTH, m_nSmooth);
    DDX_Check(pDX, IDC_MAT_BLACK, m_nBlackTransparent);
    DDX_Text(pDX, IDC_MAT_PATH, m_strPath);
    DDX_Text(pDX, IDC_MAT_HEIGHT, m_nHeight);
    DDX_Text(pDX, IDC_MAT_WIDTH, m_nWidth);
    DDX_Text(pDX, IDC_MAT_BITS, m_nColorBits);
    DDX_Check(pDX, IDC_MAT_RANDOM, m_nRandom);
    DDX_Check(pDX, IDC_MAT_KEY_POSITIONS, m_nKeyPositions);
    // Setting the text of an edit control sends EN_UPDATE. Without the flag, the handlers for the
    // two time fields would recalculate both values in the middle of the exchange.
    m_bShowingTimes = true;
    DDX_Text(pDX, IDC_MAT_SECONDS, m_strSeconds);
    DDX_Text(pDX, IDC_MAT_FRAMES, m_strFrames);
    m_bShowingTimes = false;
    DDX_Text(pDX, IDC_MAT_PICTURE_NO, m_nPictureNo);
    DDX_Text(pDX, IDC_MAT_PICTURE_COUNT, m_nPictureCount);
    DDX_Text(pDX, IDC_MAT_FILE_NAME, m_strFileName);
    DDX_Check(pDX, IDC_MAT_SUBFOLDERS, m_nSubFolders);
}

BOOL CObjectGraphicsEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (!CreatePreviewBitmap(this, m_pPreview, IDC_MAT_PREVIEW)) {
        AfxMessageBox(kNoResources);
        return TRUE;
    }
    if (m_pMaterial) {
        m_nSubFolders = m_pMaterial->m_bSubFolders ? 1 : 0;
        if (m_pMaterial->m_pGraphicMove) {
            TakeMaterialMotion(m_pMaterial, m_nSmooth, m_nRandom, m_pMotion);
            m_nBlackTransparent = (m_pMaterial->m_nFlags & CObjectData::flagBlackTransparent) ? 1 : 0;
            m_strPath = MaterialSourcePath(m_pMaterial);
        }
    }
    ClearPreview(m_pPreview);
    if (m_pMaterial && m_pMaterial->m_pContinuousPicture) {
        CContinuousPicture* source = m_pMaterial->m_pContinuousPicture;
        m_pPictures = new CContinuousPicture;
        // The dialog works on a copy, so stepping and playing do not move the index of the
        // material's own set.
        m_pPictures->Copy(source);
        m_pPictures->m_CurrentIndex = 0;
        ShowPictureAt(0);
        // The interval is in milliseconds: 150 shows as "0.15" and, at 50 ms a frame, as "3".
        m_strSeconds.Format("%.2f", source->m_Interval * 0.001);
        m_strFrames.Format("%d", g_dFrameTime > 0 ? int(source->m_Interval / g_dFrameTime) : 0);
        // The set's own source takes the place of the path read from the material above.
        m_strPath = source->m_Source;
        m_nKeyPositions = source->m_KeyPositionFlag ? 1 : 0;
        UpdateCounters();
    }
    UpdateData(FALSE);
    InitMotionControlsFrom(this, m_pMotion);
    EnableMotionControls(this);
    m_PathEdit.DragAcceptFiles(TRUE);
    DragAcceptFiles(TRUE);
    UpdateData(FALSE);
    return TRUE;
}

// -1 stands for no running timer, so it may be called at any time and more than once.
void CObjectGraphicsEditDialog::StopPlay()
{
    if (m_nPlayTimer != -1) {
        KillTimer(UINT_PTR(m_nPlayTimer));
        m_nPlayTimer = -1;
    }
}

// Draws into the preview bitmap only; the caller still has to paint or invalidate the window.
// Without a picture at the index, the size fields keep their last values.
void CObjectGraphicsEditDialog::ShowPictureAt(int nIndex)
{
    CDrawSurface* picture = m_pPictures ? m_pPictures->GetFrame(nIndex) : nullptr;
    ShowPictureInPreview(m_pPreview, picture);
    if (!picture)
        return;
    LONG w = LONG(picture->GetWidth()), h = LONG(picture->GetHeight());
    DRAWRECT r = PreviewRect(w, h, m_pPreview->GetWidth(), m_pPreview->GetHeight());
    // Picture pixels to one preview pixel: a picture 640 wide drawn 160 wide gives 4.0. An empty
    // rectangle gives 1.0 and avoids a division by zero.
    m_dPreviewScale = r.width > 0 ? double(w) / double(r.width) : 1.0;
    m_nWidth = int(w);
    m_nHeight = int(h);
    m_nColorBits = int(picture->GetBitCount());
    SetDlgItemInt(IDC_MAT_WIDTH, m_nWidth);
    SetDlgItemInt(IDC_MAT_HEIGHT, m_nHeight);
    SetDlgItemInt(IDC_MAT_BITS, m_nColorBits);
}

void CObjectGraphicsEditDialog::UpdateCounters()
{
    // The number counts from 0, so the first picture shows as 0.
    m_nPictureNo = m_pPictures ? m_pPictures->m_CurrentIndex : 0;
    m_nPictureCount = m_pPictures ? int(m_pPictures->GetSize()) : 0;
    m_strFileName.Empty();
    // The index is checked against the list of names itself, and the name stays empty when it lies
    // outside.
    if (m_pPictures && m_nPictureNo >= 0 && m_nPictureNo < int(m_pPictures->m_Names.GetSize()))
        m_strFileName = PathFileNameOf(m_pPictures->m_Names[m_nPictureNo]);
    // Only these three controls are written. This also runs on every tick of the play timer, where
    // a full UpdateData(FALSE) would wipe out text being typed.
    SetDlgItemInt(IDC_MAT_PICTURE_NO, m_nPictureNo);
    SetDlgItemInt(IDC_MAT_PICTURE_COUNT, m_nPictureCount);
    SetDlgItemText(IDC_MAT_FILE_NAME, m_strFileName);
}

// Replaces the set by what the path finds now. The old set is dropped first, so a path without
// pictures leaves an empty set, a count of 0 and a blank preview.
void CObjectGraphicsEditDialog::Scan()
{
    UpdateData(TRUE);
    // The timer walks the set that is about to be deleted, so play ends first.
    StopPlay();
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    ClearPreview(m_pPreview);
    delete m_pPictures;
    m_pPictures = new CContinuousPicture;
    // Set before LoadFolder runs, so that the load can see it.
    m_pPictures->m_SubFolders = BYTE(m_nSubFolders ? 1 : 0);
    m_pPictures->LoadFolder(nullptr, m_strPath, BYTE(m_nBlackTransparent), BYTE(m_nKeyPositions), 1000, 0);
    m_pPictures->m_CurrentIndex = 0;
    UpdateCounters();
    if (m_pPictures->GetSize() > 0)
        ShowPictureAt(0);
    ::SetCursor(old);
    Invalidate(FALSE);
}

void CObjectGraphicsEditDialog::Step(int nDelta)
{
    if (!m_pPictures || m_pPictures->GetSize() == 0)
        return;
    int count = int(m_pPictures->GetSize());
    // Wraps at both ends. The % operator keeps the sign, so count is added before the second one:
    // with 5 pictures, -1 from index 0 gives (-1 + 5) % 5 = 4, and +1 from index 4 gives 0.
    int index = ((m_pPictures->m_CurrentIndex + nDelta) % count + count) % count;
    m_pPictures->m_CurrentIndex = index;
    ShowPictureAt(index);
    UpdateCounters();
}

void CObjectGraphicsEditDialog::OnPaint()
{
    CPaintDC dc(this);
    PaintPreview(this, &dc, m_pPreview, IDC_MAT_PREVIEW);
}

void CObjectGraphicsEditDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPlayTimer) {
        CBaseDialog::OnTimer(nIDEvent);
        return;
    }
    // An empty set has to stop here, as the modulo below would divide by zero.
    if (!m_pPictures || m_pPictures->GetSize() == 0)
        return;
    int count = int(m_pPictures->GetSize());
    m_pPictures->m_CurrentIndex = (m_pPictures->m_CurrentIndex + 1) % count;
    ShowPictureAt(m_pPictures->m_CurrentIndex);
    {
        // Paints the preview directly, without a repaint of the whole window. The inner block
        // gives the device context back before the counters are updated.
        CClientDC dc(this);
        PaintPreview(this, &dc, m_pPreview, IDC_MAT_PREVIEW);
    }
    UpdateCounters();
}

void CObjectGraphicsEditDialog::OnBrowse()
{
    StopPlay();
    // No callback is passed, so choosing a file does not load a set; Scan does that.
    BrowsePath("CObjectGraphicsEditDialog OldPathName", g_PictureFileFilter, m_strPath, nullptr);
}

void CObjectGraphicsEditDialog::OnEnter()
{
    StopPlay();
    Scan();
}

void CObjectGraphicsEditDialog::OnScan()
{
    StopPlay();
    Scan();
}

void CObjectGraphicsEditDialog::OnPrevious()
{
    // Play stops first, or the next tick would move on from the picture the user has just stepped
    // to.
    StopPlay();
    Step(-1);
    Invalidate(FALSE);
}

void CObjectGraphicsEditDialog::OnNext()
{
    StopPlay();
    Step(1);
    Invalidate(FALSE);
}

void CObjectGraphicsEditDialog::OnPlay()
{
    // Ends a play already under way, so that the new one runs at the interval now in the seconds
    // field.
    StopPlay();
    UpdateData(TRUE);
    // "0.15" gives 150 ms; zero, a negative number or unreadable text falls back to one second.
    int interval = int(std::atof(m_strSeconds) * 1000.0);
    if (interval <= 0)
        interval = 1000;
    // The timer is noted only when it was really created, so StopPlay does not kill one that never
    // started.
    if (SetTimer(kPlayTimer, UINT(interval)))
        m_nPlayTimer = kPlayTimer;
}

// Brings the two time fields into line with their members. The field with the focus is left out,
// since rewriting it would disturb the typing, and a field that already shows its value is not
// touched.
void CObjectGraphicsEditDialog::ShowTimes()
{
    // SetDlgItemText sends EN_UPDATE as well; the flag keeps the two update handlers from
    // answering it.
    m_bShowingTimes = true;
    HWND focus = ::GetFocus();
    const struct {
        int id;
        const CString& value;
    } fields[] = {{IDC_MAT_SECONDS, m_strSeconds}, {IDC_MAT_FRAMES, m_strFrames}};
    for (const auto& f : fields) {
        HWND edit = ::GetDlgItem(m_hWnd, f.id);
        if (!edit || edit == focus)
            continue;
        CString now;
        GetDlgItemText(f.id, now);
        if (now != f.value)
            SetDlgItemText(f.id, f.value);
    }
    m_bShowingTimes = false;
}

void CObjectGraphicsEditDialog::OnSecondsUpdate()
{
    if (m_bShowingTimes)
        return;
    // A running play still uses the old interval.
    StopPlay();
    GetDlgItemText(IDC_MAT_SECONDS, m_strSeconds);
    // Going to frames and back rounds the time down to a whole frame: at 50 ms, 0.17 s is 3
    // frames, which is 0.15 s.
    m_strFrames = FramesFromSeconds(m_strSeconds, g_dFrameTime);
    m_strSeconds = SecondsFromFrames(m_strFrames, g_dFrameTime);
    ShowTimes();
}

void CObjectGraphicsEditDialog::OnFramesUpdate()
{
    if (m_bShowingTimes)
        return;
    StopPlay();
    GetDlgItemText(IDC_MAT_FRAMES, m_strFrames);
    // The typed count passes through seconds with two decimals, so m_strFrames ends up as the
    // count that the seconds text stands for.
    m_strSeconds = SecondsFromFrames(m_strFrames, g_dFrameTime);
    m_strFrames = FramesFromSeconds(m_strSeconds, g_dFrameTime);
    ShowTimes();
}

// The field just left no longer has the focus, so ShowTimes can now write the rounded value into
// it: a typed 0.17 turns into 0.15.
void CObjectGraphicsEditDialog::OnTimeKillFocus() { ShowTimes(); }

void CObjectGraphicsEditDialog::OnRandomClicked()
{
    StopPlay();
    UpdateData(TRUE);
    EnableMotionControls(this);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectGraphicsEditDialog::OnCheckClicked()
{
    StopPlay();
    UpdateData(TRUE);
}

void CObjectGraphicsEditDialog::OnTypeChange()
{
    StopPlay();
    ShowMotionDescription(this);
}

void CObjectGraphicsEditDialog::HandleDrop(HDROP hDrop)
{
    StopPlay();
    // Takes in the typed fields before UpdateData(FALSE) rewrites them all. A file refused below
    // leaves the path as it was.
    UpdateData(TRUE);
    CString file = FirstDroppedFile(hDrop);
    if (file.IsEmpty() || !IsMaterialFileString(file) || !IsPictureFile(PathExtensionOf(file)))
        return;
    m_strPath = file;
    ClearPreview(m_pPreview);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectGraphicsEditDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    StopPlay();
    if (!m_pPictures)
        Scan();
    // The test below is written as a negation so that it refuses NaN too, for which every ordering
    // comparison is false.
    double seconds = std::atof(m_strSeconds);
    // Below a millisecond the interval would be 0 and the set never moves.
    if (!(seconds > 0) || int(seconds * 1000.0) < 1) {
        ::MessageBox(m_hWnd, "[次の画像への時間]の時間が不正です。", ApplicationName(), MB_OK);
        return;
    }
    CFileFind find;
    // The path may be a pattern; one match on the disk is enough here, and the set is tested
    // separately.
    bool matches = !m_strPath.IsEmpty() && find.FindFile(m_strPath);
    find.Close();
    // A pattern that matches only files that are no pictures gives an empty
    // set, which is refused like a path that matches nothing.
    if (!matches || !m_pPictures || m_pPictures->GetSize() == 0) {
        // Yes leaves the editor as a cancel, No returns to it.
        if (AfxMessageBox("画像ファイルを認識できません。\n終了しますか？", MB_YESNO) == IDYES)
            OnCancel();
        return;
    }
    // Comes after the other checks, so that a refused time or path leaves the motion alone. A
    // result other than 0 keeps the dialog open.
    if (ApplyMotionChoice(this, m_pMotion, m_nMotionType) != 0)
        return;
    m_pPictures->m_KeyPositionFlag = BYTE(m_nKeyPositions ? 1 : 0);
    // Replaces the interval the set was loaded with, in whole milliseconds: 0.15 s is stored as
    // 150.
    m_pPictures->m_Interval = int(seconds * 1000.0);
    m_pPictures->m_SubFolders = BYTE(m_nSubFolders ? 1 : 0);
    // The subfolder choice goes to the material as well as to the set, because OnInitDialog reads
    // it from the material.
    if (m_pMaterial)
        m_pMaterial->m_bSubFolders = BYTE(m_nSubFolders ? 1 : 0);
    EndDialog(IDOK);
}
