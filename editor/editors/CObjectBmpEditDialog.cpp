/*
 * Edits a picture material through the dialog's own members. OnInitDialog takes the path, the
 * motion and the transparency flag from the material; browsing, the enter button and a drop then
 * lead to LoadPathPicture, which draws the file into the off-screen m_pPreview, and OnPaint puts
 * that bitmap on the window. OnOK proves that the file loads and has the motion choice applied,
 * then closes with the results left in the members.
 */
#include "editor/editors/CObjectBmpEditDialog.h"

#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CPaintDC.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

#include <memory>

namespace {
const char kNoResources[] = "リソースが足りないか、何らかの理由で続行できません！";
}

BEGIN_MESSAGE_MAP(CObjectBmpEditDialog, CPathDropDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_MAT_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
    ON_BN_CLICKED(IDC_MAT_RANDOM, OnRandomClicked)
    ON_BN_CLICKED(IDC_MAT_SMOOTH, OnSmoothClicked)
    ON_CBN_SELCHANGE(IDC_MAT_TYPE, OnTypeChange)
END_MESSAGE_MAP()

CObjectBmpEditDialog::CObjectBmpEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CPathDropDialog(IDD_OBJECT_BMP_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : ""),
      m_pPreview(new CDIBitmap), m_pMotion(new CGraphicMove)
{
}

// The dialog owns the preview and the motion that its constructor made. The material belongs to
// the caller and is left alone.
CObjectBmpEditDialog::~CObjectBmpEditDialog()
{
    delete m_pPreview;
    delete m_pMotion;
}

void CObjectBmpEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAT_TYPE, m_TypeCombo);
    DDX_Control(pDX, IDC_MAT_COUNT, m_CountCombo);
    DDX_Control(pDX, IDC_MAT_PATH, m_PathEdit);
    DDX_Control(pDX, IDC_MAT_SMOOTH, m_SmoothCheck);
    DDX_Control(pDX, IDC_MAT_PREVIEW, m_PreviewFrame);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    // Has to follow the name's DDX_Text directly, as it checks the field exchanged last. A longer
    // name makes UpdateData(TRUE) return FALSE, which stops OnOK and OnEnter.
    DDV_MaxChars(pDX, m_strName, 62);
    DDX_Check(pDX, IDC_MAT_SMOOTH, m_nSmooth);
    DDX_Check(pDX, IDC_MAT_BLACK, m_nBlackTransparent);
    DDX_Text(pDX, IDC_MAT_PATH, m_strPath);
    DDX_Text(pDX, IDC_MAT_HEIGHT, m_nHeight);
    DDX_Text(pDX, IDC_MAT_WIDTH, m_nWidth);
    DDX_Text(pDX, IDC_MAT_BITS, m_nColorBits);
    DDX_Check(pDX, IDC_MAT_RANDOM, m_nRandom);
}

BOOL CObjectBmpEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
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
    if (m_pMaterial && m_pMaterial->m_pPicture)
        ShowPicture(m_pMaterial->m_pPicture);
    // The members go to the controls first, because the motion functions are handed the window and
    // not the members.
    UpdateData(FALSE);
    InitMotionControlsFrom(this, m_pMotion);
    EnableMotionControls(this);
    m_PathEdit.DragAcceptFiles(TRUE);
    DragAcceptFiles(TRUE);
    UpdateData(FALSE);
    return TRUE;
}

// A null picture goes to the preview call too, but the size and depth fields then keep their last
// values.
void CObjectBmpEditDialog::ShowPicture(CDrawSurface* pPicture)
{
    ShowPictureInPreview(m_pPreview, pPicture);
    if (!pPicture)
        return;
    m_nWidth = int(pPicture->GetWidth());
    m_nHeight = int(pPicture->GetHeight());
    m_nColorBits = int(pPicture->GetBitCount());
    // Written straight to the three controls: a full UpdateData(FALSE) would also overwrite what
    // the user has typed elsewhere and not yet stored.
    SetDlgItemInt(IDC_MAT_WIDTH, m_nWidth);
    SetDlgItemInt(IDC_MAT_HEIGHT, m_nHeight);
    SetDlgItemInt(IDC_MAT_BITS, m_nColorBits);
}

void CObjectBmpEditDialog::LoadPathPicture()
{
    ClearPreview(m_pPreview);
    // The surface lives only for this call, so just the preview bitmap and the three numbers
    // outlast it. A file that does not load leaves the preview cleared.
    std::unique_ptr<CDrawSurface> picture(LoadPictureFile(m_strPath));
    if (picture)
        ShowPicture(picture.get());
}

void CObjectBmpEditDialog::OnPaint()
{
    CPaintDC dc(this);
    PaintPreview(this, &dc, m_pPreview, IDC_MAT_PREVIEW);
}

void CObjectBmpEditDialog::OnBrowse()
{
    BrowsePath("CObjectBmpEditDialog OldPathName", g_PictureFileFilter, m_strPath, [this] {
        LoadPathPicture();
        Invalidate(FALSE);
    });
}

void CObjectBmpEditDialog::OnEnter()
{
    if (!UpdateData(TRUE))
        return;
    if (CWnd::GetFocus() != nullptr) {
        LoadPathPicture();
        Invalidate(FALSE);
    }
}

void CObjectBmpEditDialog::OnRandomClicked()
{
    UpdateData(TRUE);
    EnableMotionControls(this);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectBmpEditDialog::OnSmoothClicked() { UpdateData(TRUE); }

void CObjectBmpEditDialog::OnTypeChange() { ShowMotionDescription(this); }

void CObjectBmpEditDialog::HandleDrop(HDROP hDrop)
{
    // Stores the typed fields first, since the UpdateData(FALSE) further down rewrites every field
    // from the members.
    UpdateData(TRUE);
    CString file = FirstDroppedFile(hDrop);
    if (file.IsEmpty() || !IsMaterialFileString(file) || !IsPictureFile(PathExtensionOf(file)))
        return;
    m_strPath = file;
    ClearPreview(m_pPreview);
    UpdateData(FALSE);
    LoadPathPicture();
    Invalidate(FALSE);
}

void CObjectBmpEditDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Loaded only to prove that the file is a picture, and released on return.
    std::unique_ptr<CDrawSurface> picture(LoadPictureFile(m_strPath));
    if (picture) {
        // A result other than 0 keeps the dialog open.
        if (ApplyMotionChoice(this, m_pMotion, m_nMotionType) != 0)
            return;
        EndDialog(IDOK);
        return;
    }
    // OK here leaves the editor as a cancel; the other answer goes back to it.
    if (AfxMessageBox("画像ファイルを認識できません。\n終了しますか？", MB_OKCANCEL) == IDOK)
        OnCancel();
}
