/*
 * Lets the user choose a picture, movie or screen saver file as the background and previews it. A
 * typed, browsed or dropped path lands in m_strPath and goes through PreviewPath, which picks a
 * preview by extension; the three preview starters call StopPreview first, so at most one movie or
 * saver process is held. Pictures and movie frames are drawn into m_pCanvas and copied to the box
 * by PaintPreview, while a saver runs as its own process inside the box. OnOK examines the file
 * again instead of relying on the preview, fills the editor's background object, writes it to the
 * table and ends the whole editor.
 */
#include "editor/editors/CBKGraphicDialog.h"

#include "editor/editors/CBKEditorDialog.h"
#include "editor/editors/MaterialEditorHooks.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/BrowseFile.h"
#include "engine/database/OwnSaverFile.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProcessUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/VersionInfo.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <cstring>
#include <memory>
#include <string>

namespace {
const char kNoResources[] = "リソースが足りないか、何らかの理由で続行できません！";
const char kMovieUnusable[] = "この動画ファイルは、使用できません！";
const char kNotOurSaver[] = "このアプリケーションで作成された ｽｸﾘｰﾝ ｾｰﾊﾞ でないと出来ません。";
const char kUnrecognised[] = "ファイルを認識できません。\n終了しますか？";
const char kFilter[] = "動画画像ﾌｧｲﾙ (*.bmp;*.jpg;*.avi;*.mpg;*.scr)|*.bmp; *.jpg; *.avi; *.mpg; *.scr||";

bool IsExistingFile(const CString& path)
{
    // An empty path and a folder both count as no file, so a half-typed path that names only a
    // folder starts no preview.
    if (path.IsEmpty())
        return false;
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString ProgramBaseName()
{
    // Folder and extension are dropped: "C:\Tools\Edit.exe" gives "Edit".
    char fname[_MAX_FNAME] = {};
    _splitpath(GetProgramPath(), nullptr, nullptr, fname, nullptr);
    return CString(fname);
}
} // namespace

BEGIN_MESSAGE_MAP(CBKGraphicDialog, CPathDropDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_BK_FIT, OnFit)
    ON_BN_CLICKED(IDC_BK_TILE, OnTile)
    ON_BN_CLICKED(IDC_BK_CENTRE, OnCentre)
    ON_BN_CLICKED(IDC_BK_BROWSE, OnBrowse)
    ON_EN_CHANGE(IDC_BK_PATH, OnPathChange)
END_MESSAGE_MAP()

CBKGraphicDialog::CBKGraphicDialog(CBKEditorDialog* pEditor)
    : CPathDropDialog(IDD_BK_GRAPHIC, pEditor), m_nFit(-1), m_nTile(-1), m_nCentre(0), m_pEditor(pEditor),
      m_nPreviewKind(previewNone), m_pPreviewMovie(nullptr), m_nMovieStart(0), m_pCanvas(new CDIBitmap),
      m_bWriting(FALSE), m_bBrowsing(FALSE)
{
    std::memset(&m_PreviewProcess, 0, sizeof(m_PreviewProcess));
    // Only the three file kinds hand over their path; with another kind of background the field
    // starts empty.
    const CBKObjectData* bk = pEditor->m_pBackground;
    if (bk->m_nKind == CBKObjectData::bkPicture || bk->m_nKind == CBKObjectData::bkMovie ||
        bk->m_nKind == CBKObjectData::bkSaver)
        m_strPath = bk->m_strPath;
}

CBKGraphicDialog::~CBKGraphicDialog()
{
    // A page deleted without its window still ends the process it started.
    EndPreviewProcess();
    // StopPreview does nothing without a window, so the movie is deleted here as well. After a
    // normal close the pointer is already null and the delete has no effect.
    delete m_pPreviewMovie;
    delete m_pCanvas;
}

BOOL CBKGraphicDialog::IsSaverExtension(const CString& ext) { return ext == ".scr"; }

CString CBKGraphicDialog::PreviewAtomName(const CString& base)
{
    CString name;
    name.Format("%sAtom2ID%d", static_cast<LPCTSTR>(base), 0);
    // A name left by an earlier preview is taken back; the first repeat
    // tries 0 once more.
    for (int n = 0; n < 1000; ++n) {
        // Global atoms are counted, so one delete need not free a name. If "EditAtom2ID0" is held
        // once, the delete frees it and the second try returns it; if it is held twice, the second
        // try deletes it again and "EditAtom2ID1" comes next.
        ATOM atom = GlobalFindAtomA(name);
        if (atom == 0)
            break;
        GlobalDeleteAtom(atom);
        name.Format("%sAtom2ID%d", static_cast<LPCTSTR>(base), n);
    }
    return name;
}

void CBKGraphicDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BK_PATH, m_PathEdit);
    DDX_Control(pDX, IDC_BK_PREVIEW, m_PreviewBox);
    // Each button is exchanged as a radio group of its own: 0 means chosen, -1 not chosen. Exactly
    // one of the three members should be 0, which SetPlacement and OnInitDialog see to.
    DDX_Radio(pDX, IDC_BK_FIT, m_nFit);
    DDX_Radio(pDX, IDC_BK_TILE, m_nTile);
    DDX_Radio(pDX, IDC_BK_CENTRE, m_nCentre);
    DDX_Text(pDX, IDC_BK_PATH, m_strPath);
}

void CBKGraphicDialog::WriteControls()
{
    // Writing the path field is no typing: it starts no preview.
    BOOL writing = m_bWriting;
    m_bWriting = TRUE;
    UpdateData(FALSE);
    // The old value is put back instead of FALSE, so a call made while the flag is already set
    // leaves it set.
    m_bWriting = writing;
}

BOOL CBKGraphicDialog::OnInitDialog()
{
    // The base class fills the path field, which sends EN_CHANGE. Without the flag OnPathChange
    // would start a preview before the canvas bitmap is created.
    m_bWriting = TRUE;
    CBaseDialog::OnInitDialog();
    m_bWriting = FALSE;
    if (!CreatePreviewBitmap(this, m_pCanvas, IDC_BK_PREVIEW)) {
        AfxMessageBox(kNoResources);
        return FALSE;
    }
    FillCanvas(m_pEditor->m_pBackground->m_Colour);
    // The stored path skips the existence test, so a movie that can no longer be opened is
    // reported instead of passed over in silence.
    if (!m_strPath.IsEmpty())
        PreviewPath(FALSE);
    // A movie preview may already have written the controls with the constructor's values, so the
    // WriteControls after this switch is the one that shows the stored placement. An unknown
    // placement counts as centred.
    switch (m_pEditor->m_pBackground->m_nPlacement) {
    case CBKObjectData::placeFit: m_nFit = 0; m_nTile = -1; m_nCentre = -1; break;
    case CBKObjectData::placeTile: m_nFit = -1; m_nTile = 0; m_nCentre = -1; break;
    default: m_nFit = -1; m_nTile = -1; m_nCentre = 0; break;
    }
    WriteControls();
    // The edit field is a window of its own and has to be registered for drops besides the page.
    m_PathEdit.DragAcceptFiles(TRUE);
    DragAcceptFiles(TRUE);
    return TRUE;
}

void CBKGraphicDialog::FillCanvas(COLORREF colour)
{
    if (CDC* dc = m_pCanvas->GetDC(nullptr)) {
        // The mask drops the top byte of the COLORREF, which selects palette forms and is no part
        // of the colour: 0x020000FF becomes plain red, 0x000000FF.
        dc->FillSolidRect(0, 0, m_pCanvas->GetWidth(), m_pCanvas->GetHeight(), colour & 0xFFFFFFu);
        m_pCanvas->ReleaseDC();
    }
}

void CBKGraphicDialog::Redraw() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CBKGraphicDialog::EnablePlacementButtons(BOOL bEnable)
{
    for (int id : {IDC_BK_FIT, IDC_BK_TILE, IDC_BK_CENTRE})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(bEnable);
}

void CBKGraphicDialog::SetPlacement(int nFit, int nTile, int nCentre)
{
    // The buttons are separate groups, so choosing one does not clear the others; all three are
    // written together. This also rewrites the path field from m_strPath, which OnPathChange keeps
    // level with the typing.
    m_nFit = nFit;
    m_nTile = nTile;
    m_nCentre = nCentre;
    WriteControls();
}

void CBKGraphicDialog::OnFit() { SetPlacement(0, -1, -1); }
void CBKGraphicDialog::OnTile() { SetPlacement(-1, 0, -1); }
void CBKGraphicDialog::OnCentre() { SetPlacement(-1, -1, 0); }

void CBKGraphicDialog::PreviewPath(BOOL bMustExist)
{
    // Returning here leaves the current preview running, so it stays while a new path is typed
    // until the field names an existing file. An unknown extension below has the same effect.
    if (bMustExist && !IsExistingFile(m_strPath))
        return;
    CString ext = PathExtensionOf(m_strPath);
    if (IsMovieFile(ext)) {
        StartMoviePreview();
    } else if (IsPictureFile(ext)) {
        KillTimer(kMovieTimer);
        // The surface belongs to this block and ShowPicture only borrows it. StopPreview runs
        // inside ShowPicture, so a picture that fails to load leaves the canvas as it was.
        std::unique_ptr<CDrawSurface> picture(LoadPictureFile(m_strPath));
        if (picture)
            ShowPicture(picture.get());
    } else if (IsSaverExtension(ext)) {
        StartSaverPreview();
    }
}

void CBKGraphicDialog::StopPreview()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // m_nPreviewKind is not reset here; a starter sets its own kind after this call.
    KillTimer(kMovieTimer);
    EnablePlacementButtons(TRUE);
    delete m_pPreviewMovie;
    // Null is how DrawMovieFrame knows that no movie runs, and it keeps the destructor from
    // deleting the clip twice.
    m_pPreviewMovie = nullptr;
    FillCanvas(RGB(0, 0, 0));
    EndPreviewProcess();
}

void CBKGraphicDialog::EndPreviewProcess()
{
    PROCESS_INFORMATION& pi = m_PreviewProcess;
    // A null handle means that no process is held, so a repeated call does nothing. OnOK relies on
    // this: it ends a saver itself and then reaches this method again through StopPreview.
    if (pi.hProcess == nullptr)
        return;
    // The saver's window is the box's child of its process; it ends when
    // that window closes. One that has no window (yet) is ended at once.
    HWND box = m_PreviewBox.GetSafeHwnd();
    HWND saverWindow = nullptr;
    if (box != nullptr && ::IsWindow(box))
        for (HWND w = ::GetWindow(box, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(w, &pid);
            // Matching the process id makes sure that WM_CLOSE goes to a window of the saver
            // started here and to no other child of the box.
            if (pid != 0 && pid == pi.dwProcessId) {
                saverWindow = w;
                break;
            }
        }
    DWORD code = 0;
    if (saverWindow != nullptr) {
        ::PostMessage(saverWindow, WM_CLOSE, 0, 0);
        // The message was only posted, so the saver has yet to act on it; the waiting is done
        // here.
        WaitProcessEnd(pi.hProcess);
    } else if (GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE) {
        // Reached only when the process still runs but has no window in the box that could be
        // closed.
        TerminateProcess(pi.hProcess, 0);
    }
    // Collects the ended process.
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    if (pi.hThread != nullptr)
        CloseHandle(pi.hThread);
    // Zeroing the record marks it as empty. Otherwise the next call would wait on and close
    // handles that are already closed.
    std::memset(&pi, 0, sizeof(pi));
}

void CBKGraphicDialog::ShowPicture(CDrawSurface* pPicture)
{
    StopPreview();
    m_nPreviewKind = previewPicture;
    // This has to follow StopPreview, which blacks the canvas. The colour shows wherever the
    // picture does not cover the box.
    FillCanvas(m_pEditor->m_pBackground->m_Colour);
    if (CDC* dc = m_pCanvas->GetDC(nullptr)) {
        LONG w = LONG(pPicture->GetWidth()), h = LONG(pPicture->GetHeight());
        DRAWRECT dest = PreviewRect(w, h, m_pCanvas->GetWidth(), m_pCanvas->GetHeight());
        DRAWRECT source{0, 0, w, h};
        // If shrinking leaves a side of 0 pixels, nothing is drawn and the background colour
        // stands alone.
        if (dest.width > 0 && dest.height > 0)
            pPicture->DrawRectToDC(dc, &dest, &source);
        m_pCanvas->ReleaseDC();
    }
    Redraw();
}

void CBKGraphicDialog::StartMoviePreview()
{
    StopPreview();
    m_nPreviewKind = previewMovie;
    m_pPreviewMovie = new CMovieClip(this);
    // 0 means opened. On failure no timer is set and the clip goes back to null, so nothing tries
    // to draw it.
    if (m_pPreviewMovie->OpenFile(m_strPath) != 0) {
        delete m_pPreviewMovie;
        m_pPreviewMovie = nullptr;
        AfxMessageBox(kMovieUnusable);
        return;
    }
    FillCanvas(m_pEditor->m_pBackground->m_Colour);
    // Frames are chosen by the time since this moment, not by counting ticks, so a late timer
    // message skips frames instead of slowing the movie.
    m_nMovieStart = ::GetTickCount();
    SetTimer(kMovieTimer, 100);
    WriteControls();
}

LONG CBKGraphicDialog::DrawMovieFrame()
{
    // The length is the divisor of the remainder below, so 0 must not get past this line.
    if (m_pPreviewMovie == nullptr || m_pPreviewMovie->m_Length <= 0)
        return -1;
    CDC* dc = m_pCanvas->GetDC(nullptr);
    if (dc == nullptr)
        return -1;
    DRAWRECT dest = PreviewRect(LONG(m_pPreviewMovie->GetWidth()), LONG(m_pPreviewMovie->GetHeight()),
                                m_pCanvas->GetWidth(), m_pCanvas->GetHeight());
    // The remainder makes the movie loop: with a length of 5000, 12300 ms after the start gives
    // position 2300. The unsigned subtraction stays right when the tick count wraps round to 0.
    LONG position = LONG((::GetTickCount() - m_nMovieStart) % DWORD(m_pPreviewMovie->m_Length));
    INT result = m_pPreviewMovie->DrawToDC(dc, &dest, position);
    m_pCanvas->ReleaseDC();
    return result == 0 ? position : -1;
}

void CBKGraphicDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kMovieTimer) {
        CBaseDialog::OnTimer(nIDEvent);
        return;
    }
    if (DrawMovieFrame() < 0)
        return;
    // Drawn straight to the window without invalidating it, so the page is not erased between
    // frames.
    CClientDC dc(this);
    PaintPreview(this, &dc, m_pCanvas, IDC_BK_PREVIEW);
}

void CBKGraphicDialog::StartSaverPreview()
{
    StopPreview();
    m_nPreviewKind = previewSaver;
    FillCanvas(m_pEditor->m_pBackground->m_Colour);
    DWORD handle = 0;
    if (GetFileVersionInfoSize(m_strPath, &handle) == 0)
        return;   // no program at all: nothing to say
    // Tested before CreateProcess, so a file that fails the test is not started for a preview.
    if (!IsOwnSaverFile(m_strPath)) {
        AfxMessageBox(kNotOurSaver);
        return;
    }
    HWND box = m_PreviewBox.GetSafeHwnd();
    if (box == nullptr)
        return;
    const CString atomName = PreviewAtomName(ProgramBaseName());
    // The program and each argument as they are: a path with blanks or
    // quotes stays one argument, and no shell reads it.
    std::string program(static_cast<LPCTSTR>(m_strPath));
    // Four arguments: the program itself, the preview switch, the box's window id in decimal as
    // the place to draw in, and the atom name with which the saver reports back.
    std::string line = vel::JoinCommandLine(
        {program, "/p", std::to_string(vel::GetNativeWindowId(box)), static_cast<LPCTSTR>(atomName)});
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    std::memset(&pi, 0, sizeof(pi));
    // The command line parameter is not const, so the string's own buffer is passed instead of
    // c_str().
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                        nullptr, &si, &pi))
        return;
    // The member now owns both handles, and EndPreviewProcess closes them. A failed start returns
    // above and leaves the record empty.
    m_PreviewProcess = pi;
    // The placement buttons stay disabled until the next StopPreview.
    EnablePlacementButtons(FALSE);

    // The saver adds the atom once its preview runs.
    SetDeadline(60000);
    // Looks about ten times a second and ends when the atom appears, the process has ended or the
    // deadline has passed.
    for (;;) {
        Sleep(100);
        ATOM atom = GlobalFindAtomA(atomName);
        if (atom != 0) {
            // Takes back the atom that the saver added, so that the name can be used for the next
            // preview.
            GlobalDeleteAtom(atom);
            break;
        }
        DWORD code = 0;
        // A saver that ended early still has its handles in m_PreviewProcess; the next StopPreview
        // closes them.
        if (!GetExitCodeProcess(pi.hProcess, &code) || code != STILL_ACTIVE)
            break;
        if (SetDeadline(0))
            break;
    }
}

void CBKGraphicDialog::OnPaint()
{
    // Must be constructed even when nothing is drawn: it validates the window, and without that
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    // A saver draws in the box itself, and the canvas would paint over it.
    if (m_nPreviewKind != previewSaver)
        PaintPreview(this, &dc, m_pCanvas, IDC_BK_PREVIEW);
}

void CBKGraphicDialog::OnPathChange()
{
    if (m_bWriting)
        return;
    UpdateData(TRUE);
    PreviewPath(TRUE);
}

void CBKGraphicDialog::OnBrowse()
{
    // Keeps a second click from opening another file dialog while the first is still up.
    if (m_bBrowsing)
        return;
    m_bBrowsing = TRUE;
    try {
        if (BrowseForFile(this, "Config", "CBKGraphicDialog OldPathName", m_strPath, kFilter,
                          GetEditorProjectFileName(), nullptr)) {
            // The chosen path must reach the field first, or the UpdateData after it would read
            // the old text back into m_strPath.
            WriteControls();
            UpdateData(TRUE);
            PreviewPath(TRUE);
        }
    } catch (CException* e) {
        // The exception ends here, so the flag below is cleared on this way too and the button
        // keeps working.
        e->Delete();
    }
    m_bBrowsing = FALSE;
}

void CBKGraphicDialog::HandleDrop(HDROP hDrop)
{
    // WriteControls below writes back all members, not just the path, so the current state of the
    // controls is read first.
    UpdateData(TRUE);
    CString file = FirstDroppedFile(hDrop);
    if (file.IsEmpty())
        return;
    m_strPath = file;
    WriteControls();
    PreviewPath(TRUE);
}

void CBKGraphicDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const CString ext = PathExtensionOf(m_strPath);
    // Stays -1 unless the file proves usable: a movie has to open, a picture has to load and a
    // saver has to exist and be one of ours. The extension alone is not enough.
    int kind = -1;
    if (IsMovieFile(ext)) {
        CMovieClip test(this);
        if (test.OpenFile(m_strPath) == 0)
            kind = CBKObjectData::bkMovie;
        test.Close();
    } else if (IsPictureFile(ext)) {
        std::unique_ptr<CDrawSurface> picture(LoadPictureFile(m_strPath));
        if (picture)
            kind = CBKObjectData::bkPicture;
    } else if (IsSaverExtension(ext) && IsExistingFile(m_strPath)) {
        // The background starts this program at every open and the export
        // embeds it: only one of ours is taken, whatever the preview said.
        if (!IsOwnSaverFile(m_strPath)) {
            AfxMessageBox(kNotOurSaver);
            return;
        }
        kind = CBKObjectData::bkSaver;
        EndPreviewProcess();
    }
    if (kind < 0) {
        // OK gives up and closes the editor; Cancel returns to the page, where another file can be
        // chosen.
        if (AfxMessageBox(kUnrecognised, MB_OKCANCEL) == IDOK)
            OnCancel();
        return;
    }

    CBKObjectData* bk = m_pEditor->m_pBackground;
    bk->m_nKind = BYTE(kind);
    bk->m_nPlacement = BYTE(m_nFit == 0 ? CBKObjectData::placeFit
                                        : m_nTile == 0 ? CBKObjectData::placeTile : CBKObjectData::placeCentre);
    bk->m_strPath = m_strPath;
    g_ProjectFlags |= kProjectModified;
    // Taken before WriteDB, while the table still holds the old row.
    SaveUndoSnapshot("DB_MOBJECT_GRAPHIC_FILE_NAME", "CBKGraphicDialogA", "CBKGraphicDialogB");
    if (bk->WriteDB(g_pObjectTableSet, 0) != 0)
        return;   // said by the table; the editor stays open
    StopPreview();
    // The page does not close itself: the editor that holds it is ended, which is why the base
    // class's OnOK is not called.
    m_pEditor->EndFromPage(IDOK);
}

void CBKGraphicDialog::OnCancel()
{
    StopPreview();
    m_pEditor->EndFromPage(IDCANCEL);
}

void CBKGraphicDialog::OnDestroy()
{
    // Whatever ends the page (the editor's end, a switch to the colour page)
    // ends its preview with it: no saver is left running without its box.
    StopPreview();
    // StopPreview had to come first. Windows destroys child windows after their parent's
    // WM_DESTROY, so the box still exists then and a saver can be closed through its window.
    CPathDropDialog::OnDestroy();
}
