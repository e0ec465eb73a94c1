/*
 * Lets the user pick a movie file and its motion while a preview runs from a timer. A path arrives
 * from the material, the browse dialog, the Enter button or a dropped file, and StartPreview then
 * opens it and starts the timer. Each tick draws one frame into the shared bitmap m_pPreview and
 * copies it to the window; OnPaint copies the same bitmap. Members and controls meet in
 * DoDataExchange, so handlers pull with UpdateData(TRUE) before they read or change members and
 * push with UpdateData(FALSE) afterwards. OnOK opens the file once more as a test and applies the
 * motion before it ends the dialog.
 */
#include "editor/editors/CObjectMovieEditDialog.h"

#include "editor/editors/CObjectBmpEditDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CPaintDC.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

const char* const g_MovieFileFilter =
    "動画ﾌｧｲﾙ (*.avi;*.asf;*.mpg;*.mpeg;*.mov;*.qt)|*.avi; *.asf; *.mpg; *.mpeg; *.mov; *.qt|"
    "AVIﾌｧｲﾙ (*.avi)|*.avi|ASFﾌｧｲﾙ (*.asf)|*.asf|MPEGﾌｧｲﾙ (*.mpg;*.mpeg)|*.mpg; *.mpeg|"
    "QuickTimeﾌｧｲﾙ (*.mov;*.qt)|*.mov; *.qt|全てのﾌｧｲﾙ (*.*)|*.*||";

namespace {
const char kNoResources[] = "リソースが足りないか、何らかの理由で続行できません！";

// Judges by the extension alone, so a true result does not mean that the file exists or can be
// opened.
bool IsMoviePath(const CString& path) { return !path.IsEmpty() && IsMovieFile(PathExtensionOf(path)); }
} // namespace

BEGIN_MESSAGE_MAP(CObjectMovieEditDialog, CPathDropDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_MAT_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
    ON_BN_CLICKED(IDC_MAT_RANDOM, OnRandomClicked)
    ON_BN_CLICKED(IDC_MAT_SMOOTH, OnSmoothClicked)
    ON_CBN_SELCHANGE(IDC_MAT_TYPE, OnTypeChange)
END_MESSAGE_MAP()

CObjectMovieEditDialog::CObjectMovieEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CPathDropDialog(IDD_OBJECT_MOVIE_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : ""),
      m_pPreview(new CDIBitmap), m_pMotion(new CGraphicMove)
{
}

CObjectMovieEditDialog::~CObjectMovieEditDialog()
{
    // The bitmap and the motion belong to the dialog and are freed here; m_pMaterial is borrowed
    // and stays untouched.
    m_PreviewMovie.Close();
    delete m_pPreview;
    delete m_pMotion;
}

void CObjectMovieEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAT_TYPE, m_TypeCombo);
    DDX_Control(pDX, IDC_MAT_COUNT, m_CountCombo);
    DDX_Control(pDX, IDC_MAT_PATH, m_PathEdit);
    DDX_Control(pDX, IDC_MAT_SMOOTH, m_SmoothCheck);
    DDX_Control(pDX, IDC_MAT_PREVIEW, m_PreviewFrame);
    DDX_Check(pDX, IDC_MAT_SMOOTH, m_nSmooth);
    DDX_Check(pDX, IDC_MAT_BLACK, m_nBlackTransparent);
    DDX_Text(pDX, IDC_MAT_PATH, m_strPath);
    DDX_Text(pDX, IDC_MAT_HEIGHT, m_nHeight);
    DDX_Text(pDX, IDC_MAT_WIDTH, m_nWidth);
    DDX_Text(pDX, IDC_MAT_BITS, m_nColorBits);
    DDX_Check(pDX, IDC_MAT_RANDOM, m_nRandom);
    DDX_Text(pDX, IDC_MAT_PLAY_TIME, m_strPlayTime);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    // DDV_MaxChars has to follow the DDX call of its own field, because a failed check puts the
    // focus back on the last control exchanged.
    DDV_MaxChars(pDX, m_strName, 62);
}

BOOL CObjectMovieEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // Without the bitmap the dialog still opens, but the material's values are not loaded and
    // dropping files is not switched on.
    if (!CreatePreviewBitmap(this, m_pPreview, IDC_MAT_PREVIEW)) {
        AfxMessageBox(kNoResources);
        return TRUE;
    }
    if (m_pMaterial && m_pMaterial->m_pGraphicMove) {
        m_strPath = MaterialSourcePath(m_pMaterial);
        TakeMaterialMotion(m_pMaterial, m_nSmooth, m_nRandom, m_pMotion);
        m_nBlackTransparent = (m_pMaterial->m_nFlags & CObjectData::flagBlackTransparent) ? 1 : 0;
    }
    ClearPreview(m_pPreview);
    UpdateData(FALSE);
    if (m_pMaterial && m_pMaterial->m_pMovie)
        StartPreview();
    InitMotionControlsFrom(this, m_pMotion);
    EnableMotionControls(this);
    m_PathEdit.DragAcceptFiles(TRUE);
    DragAcceptFiles(TRUE);
    UpdateData(FALSE);
    return TRUE;
}

void CObjectMovieEditDialog::StartPreview()
{
    KillTimer(kPreviewTimer);
    m_PreviewMovie.Close();
    if (m_strPath.IsEmpty() || m_PreviewMovie.OpenFile(m_strPath) != 0)
        return;
    m_nWidth = int(m_PreviewMovie.GetWidth());
    m_nHeight = int(m_PreviewMovie.GetHeight());
    m_nColorBits = m_PreviewMovie.m_pFrameSurface ? int(m_PreviewMovie.m_pFrameSurface->GetBitCount()) : 0;
    // The length is in milliseconds and 0 counts as unknown; 90500 is shown as "90.50".
    if (m_PreviewMovie.m_Length == 0)
        m_strPlayTime = "不明";
    else
        m_strPlayTime.Format("%.2f", m_PreviewMovie.m_Length * 0.001);
    m_nPreviewStart = ::GetTickCount();
    // Ten ticks a second at most. The position comes from the clock and not from a tick count, so
    // late ticks skip frames without slowing the movie.
    SetTimer(kPreviewTimer, 100);
    UpdateData(FALSE);
}

LONG CObjectMovieEditDialog::DrawPreviewFrame()
{
    // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFF00 and a
    // present count of 0x100 give 512 ms.
    return DrawMovieInPreview(m_pPreview, m_PreviewMovie, ::GetTickCount() - m_nPreviewStart);
}

void CObjectMovieEditDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPreviewTimer) {
        CBaseDialog::OnTimer(nIDEvent);
        return;
    }
    // A negative position means that no frame was drawn, so the picture on screen is left alone.
    if (DrawPreviewFrame() < 0)
        return;
    CClientDC dc(this);
    PaintPreview(this, &dc, m_pPreview, IDC_MAT_PREVIEW);
}

void CObjectMovieEditDialog::OnPaint()
{
    // CPaintDC must be created even if nothing changed, since it validates the window; otherwise
    // WM_PAINT would keep coming. The movie does not advance here.
    CPaintDC dc(this);
    PaintPreview(this, &dc, m_pPreview, IDC_MAT_PREVIEW);
}

void CObjectMovieEditDialog::OnBrowse()
{
    BrowsePath("CObjectMovieEditDialog OldPathName", g_MovieFileFilter, m_strPath, [this] {
        ClearPreview(m_pPreview);
        // The filter also offers all files, so the extension is tested again before the path is
        // opened.
        if (IsMoviePath(m_strPath))
            StartPreview();
        Invalidate(FALSE);
    });
}

void CObjectMovieEditDialog::OnEnter()
{
    if (!UpdateData(TRUE))
        return;
    if (CWnd::GetFocus() != nullptr) {
        ClearPreview(m_pPreview);
        UpdateData(TRUE);
        if (IsMoviePath(m_strPath))
            StartPreview();
        Invalidate(FALSE);
    }
}

void CObjectMovieEditDialog::OnRandomClicked()
{
    // Pulling first keeps typed but unsaved text, which the UpdateData(FALSE) below would
    // otherwise overwrite with old member values.
    UpdateData(TRUE);
    EnableMotionControls(this);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectMovieEditDialog::OnSmoothClicked() { UpdateData(TRUE); }

void CObjectMovieEditDialog::OnTypeChange() { ShowMotionDescription(this); }

void CObjectMovieEditDialog::HandleDrop(HDROP hDrop)
{
    UpdateData(TRUE);
    CString file = FirstDroppedFile(hDrop);
    if (file.IsEmpty() || !IsMaterialFileString(file) || !IsMoviePath(file))
        return;
    m_strPath = file;
    ClearPreview(m_pPreview);
    // Shows the new path even if the movie fails to open, as StartPreview refreshes the fields
    // only on success.
    UpdateData(FALSE);
    StartPreview();
    Invalidate(FALSE);
}

void CObjectMovieEditDialog::OnOK()
{
    KillTimer(kPreviewTimer);
    if (!UpdateData(TRUE))
        return;
    bool opens = false;
    if (IsMoviePath(m_strPath)) {
        // A separate clip does the test, so the result does not depend on the state of the
        // preview.
        CMovieClip test;
        opens = test.OpenFile(m_strPath) == 0;
        test.Close();
    }
    if (opens) {
        // A nonzero result keeps the dialog open, so the timer stopped above is started again for
        // a movie of known length.
        if (ApplyMotionChoice(this, m_pMotion, m_nMotionType) != 0) {
            if (m_PreviewMovie.m_Length > 0)
                SetTimer(kPreviewTimer, 100);
            return;
        }
        EndDialog(IDOK);
        return;
    }
    // Reached for a wrong extension as well as for a file that does not open. OK leaves as a
    // cancel; Cancel goes back to editing.
    if (AfxMessageBox("動画ファイルを認識できません。\n終了しますか？", MB_OKCANCEL) == IDOK)
        OnCancel();
}
