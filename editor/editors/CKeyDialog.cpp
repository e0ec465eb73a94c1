/*
 * Runs the editing of one key: the frame on show is applied, changes still pending are stored, and
 * the view moves on and loads the next frame. Derived dialogs supply LoadKey and ApplyKey, while
 * the moves, the question before a new key and the storing are done here. m_nFrame counts from 0
 * and the timeline from 1, so calls that take a timeline frame get m_nFrame + 1. m_nPending
 * carries changes made in memory but not yet written, and StoreProgram clears it.
 */
#include "editor/editors/CKeyDialog.h"

#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/CKeyMediaControls.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "resources/editor/resource.h"

#include <climits>

BEGIN_MESSAGE_MAP(CKeyDialog, CBaseDialog)
    ON_BN_CLICKED(ID_KEY_PREVIOUS, OnPrevKey)
    ON_BN_CLICKED(ID_KEY_NEXT, OnNextKey)
    ON_BN_CLICKED(IDC_KEY_ENTER, OnEnterKey)
    ON_BN_CLICKED(IDC_KEY_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_KEY_PAUSE, OnPause)
    ON_BN_CLICKED(IDC_KEY_STOP, OnStop)
    ON_EN_CHANGE(IDC_KEY_VOLUME, OnVolumeEdit)
    ON_EN_CHANGE(IDC_KEY_BALANCE, OnBalanceEdit)
END_MESSAGE_MAP()

CString KeyFrameTimeText(int nFrame)
{
    CString text;
    text.Format("%.2f秒", g_dFramesPerSecond > 0 ? nFrame / g_dFramesPerSecond : 0.0);
    return text;
}

CKeyDialog::CKeyDialog(UINT nIDTemplate, CProgramData* pProgram, CFrameView* pFrameView, CWnd* pParent)
    : CBaseDialog(nIDTemplate, pParent), m_pProgram(pProgram), m_pFrameView(pFrameView)
{
}

BOOL CKeyDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    struct {
        UINT id, icon;
    } const icons[] = {{ID_KEY_PREVIOUS, IDI_FE_PREVKEY}, {ID_KEY_NEXT, IDI_FE_NEXTKEY}};
    for (const auto& i : icons) {
        if (HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(i.id)))
            ::SendMessage(button, BM_SETIMAGE, IMAGE_ICON,
                          reinterpret_cast<LPARAM>(::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(i.icon))));
    }
    // The exchange comes before InitSliders because the sliders are attached by DDX_Control in
    // CKeyMediaControls::DoDataExchange, and ranges can only be set on attached windows.
    if (CKeyMediaControls* media = MediaControls()) {
        UpdateData(FALSE);
        media->InitSliders();
    }
    return TRUE;
}

void CKeyDialog::OnPlay()
{
    if (CKeyMediaControls* media = MediaControls())
        media->OnPlayGroup(IDC_KEY_PLAY);
}

void CKeyDialog::OnPause()
{
    if (CKeyMediaControls* media = MediaControls())
        media->OnPlayGroup(IDC_KEY_PAUSE);
}

void CKeyDialog::OnStop()
{
    if (CKeyMediaControls* media = MediaControls())
        media->OnPlayGroup(IDC_KEY_STOP);
}

void CKeyDialog::OnVolumeEdit()
{
    if (CKeyMediaControls* media = MediaControls())
        media->OnVolumeEdit();
}

void CKeyDialog::OnBalanceEdit()
{
    if (CKeyMediaControls* media = MediaControls())
        media->OnBalanceEdit();
}

void CKeyDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    // With g_nFrameCount at 300 the field takes 0 to 298, which are the timeline's frames 1 to
    // 299.
    DDX_Text(pDX, IDC_KEY_FRAME, m_nFrame);
    // Frame numbers shown are one below the timeline's valid 1 ... count - 1.
    DDV_MinMaxInt(pDX, m_nFrame, 0, g_nFrameCount - 2);
    DDX_Text(pDX, IDC_KEY_NAME, m_strName);
    DDX_Text(pDX, IDC_KEY_SCRIPT, m_strScript);
    DDX_Text(pDX, IDC_KEY_TIME, m_strTime);
}

// Mode 0 comes back only for a next or previous move from a frame that already has a key; a new
// key or a typed frame gives 2.
int CKeyDialog::MoveCheckMode(BOOL bHasKey, BOOL bTyped) const { return bTyped ? 2 : (bHasKey ? 0 : 2); }

BOOL CKeyDialog::HasKeyAt(int nFrame) const { return m_pProgram->FindExactKey(nFrame + 1) >= 0; }

BOOL CKeyDialog::AskCreateKey(int nFrame) const
{
    CString question;
    if (g_bHeadTimeView)
        question.Format("%.2f秒のフレームにキーを作成しますか？", g_dFramesPerSecond > 0 ? nFrame / g_dFramesPerSecond : 0.0);
    else
        question.Format("%d フレームにキーを作成しますか？", nFrame);
    return AfxMessageBox(question, MB_OKCANCEL) == IDOK;
}

void CKeyDialog::LoadCommon()
{
    m_nFrame = m_pProgram->m_nCurrentFrame - 1;
    m_strTime = KeyFrameTimeText(m_nFrame);
    m_strName = m_pProgram->m_strEventName;
    m_strScript = m_pProgram->m_strScript;
}

void CKeyDialog::StoreProgram()
{
    g_ProjectFlags |= kProjectModified;
    // Taken ahead of WriteDB, while the stored row is still the old one.
    SaveUndoSnapshot("CProgramData::WriteDB", "CProgramData::WriteDB()1", "CProgramData::WriteDB()2");
    m_pProgram->WriteDB();
    m_nPending = 0;
    KeysChanged();
}

void CKeyDialog::KeysChanged()
{
    // The timeline's rows take new evaluation copies at their next paint.
    if (m_pFrameView)
        m_pFrameView->InvalidateRows();
}

void CKeyDialog::GoToFrame(int nFrame)
{
    // Dialogs without a frame view still have their placement evaluated at the frame below.
    if (m_pFrameView)
        m_pFrameView->SetCurrentFrame(nFrame, 1, 0);
    m_pProgram->SeekFrame(nFrame, 0, TRUE);
    if (g_FrameViewHooks.redrawWorkspace)
        g_FrameViewHooks.redrawWorkspace();
}

// One pass finds the nearest key on each side and the two outermost ones for wrapping, so the keys
// need not be sorted. With keys at 0, 10, 40 and 90, next from 40 gives 90 and next from 90 wraps
// to 10; previous from 10 wraps to 90.
int CKeyDialog::MoveTarget(const CProgramData* pProgram, int nFrame, BOOL bNext)
{
    int first = INT_MAX, last = -1, after = INT_MAX, before = -1;
    const UINT* frames = pProgram->GetKeyFrames();
    for (int i = 1; i < pProgram->GetKeyCount(); ++i) {
        const int f = int(frames[i]);
        if (f < 1 || f >= g_nFrameCount)
            continue;
        first = f < first ? f : first;
        last = f > last ? f : last;
        if (f > nFrame && f < after)
            after = f;
        if (f < nFrame && f > before)
            before = f;
    }
    if (last < 0)
        return -1;
    if (bNext)
        return after != INT_MAX ? after : first;
    return before >= 0 ? before : last;
}

void CKeyDialog::MoveToKey(BOOL bNext)
{
    if (!UpdateData(TRUE))
        return;
    const BOOL hasKey = HasKeyAt(m_nFrame);
    // Declining the question skips the apply but not the move.
    if (hasKey || AskCreateKey(m_nFrame)) {
        ApplyKey(-1, MoveCheckMode(hasKey, FALSE), FALSE);
        // Changes left pending, such as those of an earlier Apply, are stored before the frame is
        // left.
        if (m_nPending)
            StoreProgram();
    }
    const int target = MoveTarget(m_pProgram, m_nFrame + 1, bNext);
    // With no key to go to, the placement is evaluated again at its own frame, so LoadKey below
    // still reads that frame's state.
    if (target >= 1)
        GoToFrame(target);
    else
        m_pProgram->SeekFrame(m_nFrame + 1, 0, TRUE);
    LoadKey();
}

void CKeyDialog::OnEnterKey()
{
    // With the focus in another control nothing happens, and the dialog stays open.
    if (::GetFocus() == ::GetDlgItem(m_hWnd, IDC_KEY_FRAME))
        GoToTypedFrame();
}

void CKeyDialog::GoToTypedFrame()
{
    // Saved first, because the exchange overwrites m_nFrame with the typed number. If 20 is shown
    // and 50 typed, the key at timeline frame 21 is applied and the view goes to 51.
    const int old = m_nFrame;
    if (!UpdateData(TRUE))
        return;
    const int typed = m_nFrame;
    const BOOL hasKey = HasKeyAt(old);
    if (hasKey || AskCreateKey(old)) {
        ApplyKey(old, MoveCheckMode(hasKey, TRUE), FALSE);
        if (m_nPending)
            StoreProgram();
    }
    GoToFrame(typed + 1);
    LoadKey();
    // LoadCommon sets m_nFrame from the placement's current frame; the field is put back to the
    // number the user entered.
    m_nFrame = typed;
    UpdateData(FALSE);
}

void CKeyDialog::OnOK()
{
    // A refused apply keeps the dialog open so the input can be corrected; an unchanged key closes
    // it like a written one.
    if (ApplyKey(-1, OkCheckMode(), FALSE) == applyRefused)
        return;
    EndDialog(IDOK);
}

void CKeyDialog::OnCancel()
{
    // What an Apply changed is kept: the placement is stored as it stands,
    // without the edits made since.
    if (m_nPending)
        StoreProgram();
    EndDialog(IDCANCEL);
}
