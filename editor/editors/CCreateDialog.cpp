/*
 * A window of buttons that create new materials. Six of them hand a kind name to
 * Action_NewCObjectEditDialog; the background button runs its own editor and then replaces the
 * global background object. Closing only hides the window, and its place is saved under
 * kProfileName both then and when it is destroyed.
 */
#include "editor/editors/CCreateDialog.h"

#include "editor/editors/BackgroundEditor.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/MaterialEditCommands.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/WindowRect.h"
#include "engine/media/CBKObjectData.h"
#include "platform/core/Exceptions.h"
#include "platform/framework/CWinApp.h"
#include "platform/resources/Resources.h"
#include "resources/editor/resource.h"

const char* const CCreateDialog::kProfileName = "CreateDialog View";

BEGIN_MESSAGE_MAP(CCreateDialog, CBaseDialog)
    ON_BN_CLICKED(IDC_CREATE_PICTURE, OnPicture)
    ON_BN_CLICKED(IDC_CREATE_PICTURES, OnPictures)
    ON_BN_CLICKED(IDC_CREATE_TEXT, OnText)
    ON_BN_CLICKED(IDC_CREATE_CLOCK, OnClock)
    ON_BN_CLICKED(IDC_CREATE_MOVIE, OnMovie)
    ON_BN_CLICKED(IDC_CREATE_SOUND, OnSound)
    ON_BN_CLICKED(IDC_CREATE_BACKGROUND, OnBackground)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CCreateDialog::CCreateDialog(CWnd* pParent) : CBaseDialog(IDD_CREATE_DIALOG, pParent) {}

CCreateDialog::~CCreateDialog() = default;

void CCreateDialog::DoDataExchange(CDataExchange* pDX) { CBaseDialog::DoDataExchange(pDX); }

BOOL CCreateDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    static const struct {
        int id;
        UINT icon;
    } kButtons[] = {{IDC_CREATE_PICTURE, IDI_MATERIAL_PICTURE}, {IDC_CREATE_PICTURES, IDI_CREATE_PICTURES},
                    {IDC_CREATE_TEXT, IDI_MATERIAL_TEXT},       {IDC_CREATE_CLOCK, IDI_MATERIAL_CLOCK},
                    {IDC_CREATE_MOVIE, IDI_MATERIAL_MOVIE},     {IDC_CREATE_SOUND, IDI_MATERIAL_SOUND},
                    {IDC_CREATE_BACKGROUND, IDI_CREATE_BACKGROUND}};
    for (const auto& b : kButtons) {
        // LoadIcon returns shared icons, so the dialog has none to destroy when it ends.
        HICON icon = ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(b.icon));
        SendDlgItemMessage(b.id, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
    return TRUE;
}

void CCreateDialog::OnPicture() { Action_NewCObjectEditDialog("bmp"); }
void CCreateDialog::OnPictures() { Action_NewCObjectEditDialog("連続画像"); }
void CCreateDialog::OnText() { Action_NewCObjectEditDialog("strings"); }
void CCreateDialog::OnClock() { Action_NewCObjectEditDialog("watch"); }
void CCreateDialog::OnMovie() { Action_NewCObjectEditDialog("avi"); }
void CCreateDialog::OnSound() { Action_NewCObjectEditDialog("wav"); }

void CCreateDialog::OnBackground()
{
    // Without an accepted edit the current background object stays in use.
    if (!RunBackgroundEditor(nullptr))
        return;
    try {
        delete g_pBackground;
        // Set to null before the new object is made: if its constructor throws, the global is null
        // and does not point to deleted memory.
        g_pBackground = nullptr;
        g_pBackground = new CBKObjectData(0);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    // Also reached after a reported error, as the old background is gone by then. The hook may be
    // unset.
    if (g_FrameViewHooks.redrawWorkspace)
        g_FrameViewHooks.redrawWorkspace();
}

void CCreateDialog::OnClose()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(g_ProfileSection, kProfileName, 0);
    SaveWindowRect(kProfileName, this);
    // Hidden, not destroyed: the base class's handler is not called, so the same window can be
    // shown again.
    ShowWindow(SW_HIDE);
}

void CCreateDialog::OnDestroy()
{
    // Covers an end that does not pass through OnClose, and needs the window while it still
    // exists.
    SaveWindowRect(kProfileName, this);
    CBaseDialog::OnDestroy();
}
