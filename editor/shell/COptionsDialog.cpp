/*
 * Lets the user choose the external editing programs for graphics, movies, sound and MIDI, and
 * whether the last project reopens at the start. The values are loaded from the profile and
 * g_AppFlag into members, move to and from the controls through DoDataExchange, and are stored
 * only on OK.
 */
#include "editor/shell/COptionsDialog.h"

#include "editor/editors/SelectEditorApplication.h"
#include "editor/shell/EditorGlobals.h"
#include "platform/framework/CWinApp.h"
#include "resources/editor/resource.h"

BEGIN_MESSAGE_MAP(COptionsDialog, CBaseDialog)
    ON_BN_CLICKED(IDC_OPTIONS_GRAPHIC_BROWSE, OnBrowseGraphic)
    ON_BN_CLICKED(IDC_OPTIONS_MOVIE_BROWSE, OnBrowseMovie)
    ON_BN_CLICKED(IDC_OPTIONS_SOUND_BROWSE, OnBrowseSound)
    ON_BN_CLICKED(IDC_OPTIONS_MIDI_BROWSE, OnBrowseSoundMidi)
END_MESSAGE_MAP()

COptionsDialog::COptionsDialog(CWnd* pParent) : CBaseDialog(IDD_OPTIONS, pParent) {}

COptionsDialog::~COptionsDialog() = default;

void COptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OPTIONS_MOVIE, m_strEditExeMovie);
    DDX_Text(pDX, IDC_OPTIONS_GRAPHIC, m_strEditExeGraphic);
    DDX_Text(pDX, IDC_OPTIONS_SOUND, m_strEditExeSound);
    DDX_Text(pDX, IDC_OPTIONS_MIDI, m_strEditExeSoundMidi);
    // DDX_Check works on an int, so the option passes through a local in both directions. Only the
    // value 1 counts as on.
    int check = m_bReopenProject ? 1 : 0;
    DDX_Check(pDX, IDC_OPTIONS_REOPEN, check);
    m_bReopenProject = check == 1;
}

BOOL COptionsDialog::OnInitDialog()
{
    if (CWinApp* app = AfxGetApp()) {
        m_strEditExeGraphic = app->GetProfileString(g_ProfileSection, "Edit Exe Graphic", "");
        m_strEditExeMovie = app->GetProfileString(g_ProfileSection, "Edit Exe Movie", "");
        m_strEditExeSound = app->GetProfileString(g_ProfileSection, "Edit Exe Sound", "");
        m_strEditExeSoundMidi = app->GetProfileString(g_ProfileSection, "Edit Exe Sound MIDI", "");
    }
    // Bit 0 is the same flag that the main frame tests at the start.
    m_bReopenProject = (g_AppFlag & 1) != 0;
    CBaseDialog::OnInitDialog();  // fills the controls
    return TRUE;
}

void COptionsDialog::OnOK()
{
    // If the exchange fails, the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileString(g_ProfileSection, "Edit Exe Graphic", m_strEditExeGraphic);
        app->WriteProfileString(g_ProfileSection, "Edit Exe Movie", m_strEditExeMovie);
        app->WriteProfileString(g_ProfileSection, "Edit Exe Sound", m_strEditExeSound);
        app->WriteProfileString(g_ProfileSection, "Edit Exe Sound MIDI", m_strEditExeSoundMidi);
    }
    // Only bit 0 changes: a mask of 5 becomes 4 when the option is switched off.
    if (m_bReopenProject)
        g_AppFlag |= 1;
    else
        g_AppFlag &= ~1u;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(g_ProfileSection, "App Flag", static_cast<int>(g_AppFlag));
    EndDialog(IDOK);
}

void COptionsDialog::Browse(CString& field, LPCTSTR lpszWord, LPCTSTR lpszDisplayName)
{
    // What the user typed in the other fields stays.
    UpdateData(TRUE);
    // The selection works on a copy, and the field takes it only when the result is 0; otherwise
    // the old path is shown again.
    CString path = field;
    if (SelectEditorApplication(lpszWord, lpszDisplayName, path, FALSE, this) == 0)
        field = path;
    UpdateData(FALSE);
}

void COptionsDialog::OnBrowseGraphic() { Browse(m_strEditExeGraphic, "Graphic", "画像"); }
void COptionsDialog::OnBrowseMovie() { Browse(m_strEditExeMovie, "Movie", "動画"); }
void COptionsDialog::OnBrowseSound() { Browse(m_strEditExeSound, "Sound", "音声"); }
void COptionsDialog::OnBrowseSoundMidi() { Browse(m_strEditExeSoundMidi, "Sound MIDI", "音声 MIDI"); }
