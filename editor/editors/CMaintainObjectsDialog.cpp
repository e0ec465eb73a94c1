/*
 * Loads the rows of the material table into g_ObjectList, shows them in the list and turns dropped
 * files into new rows. ReloadMaterials is the main path: it frees everything, walks the table with
 * LoadCurrentMaterial and then binds placements to materials by name. A row that does not load is
 * relinked to another file or deleted; that deletion empties g_ObjectList too, so the walk starts
 * over. g_ObjectList owns the materials, and FreeAllMaterials detaches the placements before
 * deleting them. A replaceable host stands for the view and the project.
 */
#include "editor/editors/CMaintainObjectsDialog.h"

#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainObjectsHost.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/BrowseFile.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

#include <cstring>
#include <vector>

namespace {

const char kProfileSection[] = "Config";
const char kWindowName[] = "Maintain Objects Dialog";
const char kBackgroundKind[] = "背景";
const char kRelinkQuestion[] =
    "%sの\n%s\n素材ファイルが壊れているか、見つかりません。\n回復するために、新しい素材ファイルの位置を指定する場合は、"
    "OK を押してください。";
const char kRelinkFailed[] = "回復できませんでした。素材は削除されます。";
const char kRelinkFilter[] =
    "素材ﾌｧｲﾙ (*.bmp;*.jpg;*.gif;*.png;*.avi;*.mpg;*.mov;*.qt;*.wav;*.aif;*.mid)|*.bmp; *.jpg; *.gif; *.png; "
    "*.avi; *.aif; *.mpg; *.mov; *.qt; *.wav; *.aif; *.mid||";

CMaintainObjectsHost g_EmptyHost;
CMaintainObjectsHost* g_pHost = nullptr;

// Callers need no null test: with no host set, the calls go to g_EmptyHost.
CMaintainObjectsHost& Host() { return g_pHost != nullptr ? *g_pHost : g_EmptyHost; }

// The fields of the row a material is being loaded from.
struct RowFields {
    // Copies of the row's fields, so that the same material can be tried again with another blob
    // while the table changes.
    LONG lID;
    CString name, kind, other;
    CByteArray blob;
};

// A material from the row's fields with the given blob; null when it does
// not load.
CObjectData* TryLoad(const RowFields& row, const CByteArray& blob)
{
    // The caller owns the material returned; one that fails to load is deleted here.
    CObjectData* pObject = new CObjectData(nullptr, DWORD(row.lID), row.name, blob, row.kind, row.other);
    if (pObject->m_nLoadResult == CObjectData::loadOK)
        return pObject;
    delete pObject;
    return nullptr;
}

void PathBlob(const CString& path, CByteArray& blob)
{
    const int n = path.GetLength();
    // The terminating zero is part of the blob: "a.bmp" gives 6 bytes.
    blob.SetSize(n + 1);
    std::memcpy(blob.GetData(), path.GetString(), size_t(n) + 1);
}

// Writes the blob into the current row.
void WriteRowBlob(CObjectTableSet* pTable, const CByteArray& blob)
{
    pTable->Edit();
    pTable->m_Object.Copy(blob);
    pTable->Update();
}

// The folder part of a path (with its last '/'), and the name after it.
CString FolderOf(const CString& path)
{
    // "/p/x.vlm" gives "/p/" here and "x.vlm" in NameOf. Without a slash the folder is empty and
    // the name is the whole path.
    const int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

CString NameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

BEGIN_MESSAGE_MAP(CMaintainObjectsDialog, CBaseDialog)
    ON_BN_CLICKED(IDC_MAINTAIN_ICON_VIEW, OnIconView)
    ON_BN_CLICKED(IDC_MAINTAIN_REPORT_VIEW, OnReportView)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CMaintainObjectsDialog::CMaintainObjectsDialog(CWnd* pParent)
    : CBaseDialog(IDD_MAINTAIN_OBJECTS, pParent), m_nReloadDepth(0)
{
}

CMaintainObjectsDialog::~CMaintainObjectsDialog() { FreeAllMaterials(); }

// Returns the host set before, null if there was none, so that a caller can put it back. The host
// is not owned.
CMaintainObjectsHost* CMaintainObjectsDialog::SetHost(CMaintainObjectsHost* pHost)
{
    CMaintainObjectsHost* pPrevious = g_pHost;
    g_pHost = pHost;
    return pPrevious;
}

CMaintainObjectsHost* CMaintainObjectsDialog::GetHost() { return &Host(); }

void CMaintainObjectsDialog::DoDataExchange(CDataExchange* pDX) { CBaseDialog::DoDataExchange(pDX); }

BOOL CMaintainObjectsDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // Created without a size; LayoutList gives it one below.
    m_List.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 0, 0), this,
                  IDC_MAINTAIN_LIST);
    // The list reads this array directly, so a material must be added to it before its item is
    // appended.
    m_List.m_pObjects = &g_ObjectList;
    DragAcceptFiles(TRUE);
    LayoutList();
    return TRUE;
}

// The list fills the client area below the buttons.
void CMaintainObjectsDialog::LayoutList()
{
    // A size message can come before OnInitDialog has made the list.
    if (m_List.m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    int top = 0;
    if (CWnd* pButton = GetDlgItem(IDC_MAINTAIN_ICON_VIEW)) {
        CRect button;
        pButton->GetWindowRect(&button);
        ScreenToClient(&button);
        // Leaves the same gap below the button as above it: a button from 7 to 21 puts the list at
        // 21 + 7 = 28.
        top = button.bottom + button.top;
    }
    const int margin = 4;
    int width = client.Width() - 2 * margin, height = client.Height() - top - margin;
    // A client area smaller than the margins would give a negative size, so it is held at 0.
    m_List.MoveWindow(margin, top, width > 0 ? width : 0, height > 0 ? height : 0);
}

void CMaintainObjectsDialog::OnSize(UINT nType, int cx, int cy)
{
    CBaseDialog::OnSize(nType, cx, cy);
    LayoutList();
}

void CMaintainObjectsDialog::OnIconView() { m_List.SetIconView(); }

void CMaintainObjectsDialog::OnReportView() { m_List.SetReportView(); }

void CMaintainObjectsDialog::OnClose()
{
    SaveWindowRect(kWindowName, this);
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kProfileSection, kWindowName, 0);
    // The dialog is hidden, not destroyed, so the list and its images stay usable.
    ShowWindow(SW_HIDE);
}

void CMaintainObjectsDialog::OnDestroy()
{
    // The rectangle is saved here too, since the dialog can be destroyed without being closed
    // first.
    SaveWindowRect(kWindowName, this);
    CBaseDialog::OnDestroy();
}

// Files dropped on the dialog itself are not taken.
void CMaintainObjectsDialog::OnDropFiles(HDROP hDrop) { DragFinish(hDrop); }

void CMaintainObjectsDialog::RefreshProject()
{
    // The frame view is refreshed only after the materials are loaded and bound to their
    // placements again.
    Host().RefreshProjectDuration();
    ReloadMaterials();
    Host().RefreshFrameView();
    Host().RecreateViewSurfaces();
}

void CMaintainObjectsDialog::FreeAllMaterials()
{
    // No placement keeps media of a material that goes.
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (pProgram != nullptr && pProgram->m_pObject != nullptr) {
            // The pointer is cleared before RebindObject, so the placement rebinds to nothing
            // while its old material still exists.
            pProgram->m_pObject = nullptr;
            pProgram->RebindObject();
        }
    }
    // The items hold pointers to the materials, so they go first.
    if (m_List.m_hWnd != nullptr)
        m_List.DeleteAllItems();
    for (INT_PTR i = g_ObjectList.GetSize() - 1; i >= 0; --i)
        delete static_cast<CObjectData*>(g_ObjectList[i]);
    g_ObjectList.RemoveAll();
}

// Placements that let go of their materials take the material of their
// object name again, as the timeline binds them.
void CMaintainObjectsDialog::BindPlacements()
{
    // Placements that still have a material are skipped. Of several materials with the same name
    // the first in the array wins, and without a match the placement stays unbound.
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (pProgram == nullptr || pProgram->m_pObject != nullptr)
            continue;
        for (INT_PTR j = 0; j < g_ObjectList.GetSize(); ++j) {
            CObjectData* pObject = static_cast<CObjectData*>(g_ObjectList[j]);
            if (pObject->m_strName == pProgram->m_strObjectName) {
                pProgram->m_pObject = pObject;
                pProgram->RebindObject();
                break;
            }
        }
    }
}

void CMaintainObjectsDialog::ReloadMaterials()
{
    // A depth above 0 tells LoadCurrentMaterial that a reload is running, so that it does not
    // start another.
    ++m_nReloadDepth;
    FreeAllMaterials();
    m_List.RebuildImageList();
    CObjectTableSet* pTable = g_pObjectTableSet;
    // An exception ends the walk but not the reload: it is reported, and the materials loaded so
    // far are still bound and listed.
    try {
        if (pTable != nullptr && !pTable->m_strDatabase.IsEmpty() && pTable->GetRecordCount() > 0) {
            pTable->MoveFirst();
            // With rows A, B, C and B deleted, A is freed as well and the loop goes on from the
            // first row: A again, then C. Every restart has one row less, so the loop ends.
            while (!pTable->IsEOF()) {
                // A deleted row put the table back on its first row.
                if (LoadCurrentMaterial() != 0)
                    continue;
                pTable->MoveNext();
            }
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    --m_nReloadDepth;
    BindPlacements();
    m_List.FillItems();
}

// The order matters: the item takes the image index set by AddMaterialImage, and AppendItem
// compares its count with the array. From here on g_ObjectList owns the material.
void CMaintainObjectsDialog::AppendMaterial(CObjectData* pObject)
{
    m_List.AddMaterialImage(pObject);
    g_ObjectList.Add(pObject);
    m_List.AppendItem(pObject);
}

// Loads the table's current row. Returns 0 also for a row that gives no material, such as a
// background, and 1 when the row was deleted and the table moved.
INT CMaintainObjectsDialog::LoadCurrentMaterial()
{
    CObjectData* pObject = nullptr;
    if (LoadMaterialWithRelink(pObject) != 0) {
        // The deletion freed every material: outside a reload nothing else
        // would load them again, and the timeline would then drop every
        // placement as one without its material.
        if (m_nReloadDepth == 0) {
            ReloadMaterials();
            CObjectTableSet* pTable = g_pObjectTableSet;
            if (pTable != nullptr && pTable->GetRecordCount() > 0)
                pTable->MoveFirst();
        }
        return 1;
    }
    if (pObject != nullptr)
        AppendMaterial(pObject);
    return 0;
}

// Tries the stored blob, then a file of the same name in the project's folder, then a file the
// user picks; when none loads, the row is deleted. Returns 0 with pObject set, 0 with null for a
// skipped row, or loadDeleted.
INT CMaintainObjectsDialog::LoadMaterialWithRelink(CObjectData*& pObject)
{
    pObject = nullptr;
    CObjectTableSet* pTable = g_pObjectTableSet;
    if (pTable == nullptr)
        return 0;
    if (pTable->m_strKind.Find(kBackgroundKind) >= 0)
        return 0;
    RowFields row;
    row.lID = pTable->m_lID;
    row.name = pTable->m_strName;
    row.kind = pTable->m_strKind;
    row.other = pTable->m_strOtherData;
    row.blob.Copy(pTable->m_Object);
    pObject = TryLoad(row, row.blob);
    if (pObject != nullptr)
        return 0;

    // Only a row that names its file by path can be relinked; its file is
    // looked for in the project's folder, and the row is rewritten only
    // with a path that loads.
    CString stored;
    const BOOL bPath =
        CObjectData::IsPathBlob(row.blob.GetData(), DWORD(row.blob.GetSize()), &stored);
    if (bPath) {
        const CString projectFolder = FolderOf(Host().GetProjectFileName());
        if (!projectFolder.IsEmpty()) {
            // A stored "/old/a.bmp" in the project "/proj/x.vlm" is looked for as "/proj/a.bmp".
            // When both are the same path, it has failed already and is not tried again.
            CString candidate = projectFolder + NameOf(stored);
            if (candidate != stored) {
                CByteArray blob;
                PathBlob(candidate, blob);
                if (CObjectData* pFound = TryLoad(row, blob)) {
                    try {
                        WriteRowBlob(pTable, blob);
                    } catch (...) {
                        // Nothing owns the material yet, so it is deleted before the exception
                        // goes on to the caller.
                        delete pFound;
                        throw;
                    }
                    pObject = pFound;
                    return 0;
                }
            }
        }
    }

    CString question;
    question.Format(kRelinkQuestion, row.name.GetString(), bPath ? stored.GetString() : "");
    // Cancel here, no file picked in the browser, or a picked file that does not load all lead to
    // the deletion below.
    if (AfxMessageBox(question, MB_OKCANCEL) == IDOK) {
        CString path = bPath ? stored : CString();
        if (BrowseForFile(this, kProfileSection, "Relink", path, kRelinkFilter, nullptr, nullptr) == 1) {
            CByteArray blob;
            PathBlob(path, blob);
            if (CObjectData* pChosen = TryLoad(row, blob)) {
                try {
                    WriteRowBlob(pTable, blob);
                } catch (...) {
                    delete pChosen;
                    throw;
                }
                pObject = pChosen;
                return 0;
            }
            AfxMessageBox(kRelinkFailed, MB_OK);
        }
    }

    // From here on pointers to any material are invalid for the caller, not just those to this
    // row's.
    pTable->Delete();
    FreeAllMaterials();
    m_List.RebuildImageList();
    // After the deletion the table must be put on a row again, unless it is empty.
    if (pTable->GetRecordCount() > 0)
        pTable->MoveFirst();
    return loadDeleted;
}

// Loads one row and appends its material, without any question to the user. A row that does not
// load is deleted, but the other materials stay, unlike in LoadMaterialWithRelink. A missing
// table, an unknown ID or an exception also asks the application to quit.
INT CMaintainObjectsDialog::LoadMaterialByID(LONG lID)
{
    CObjectTableSet* pTable = g_pObjectTableSet;
    if (pTable == nullptr || pTable->m_strDatabase.IsEmpty()) {
        PostQuitMessage(1);
        return 1;
    }
    if (pTable->GetRecordCount() == 0)
        return 1;
    try {
        if (!pTable->SeekID(lID)) {
            PostQuitMessage(1);
            return 1;
        }
        CObjectData* pObject = new CObjectData(nullptr, DWORD(pTable->m_lID), pTable->m_strName,
                                               pTable->m_Object, pTable->m_strKind, pTable->m_strOtherData);
        if (pObject->m_nLoadResult == CObjectData::loadOK) {
            AppendMaterial(pObject);
            return 0;
        }
        delete pObject;
        pTable->Delete();
        if (pTable->GetRecordCount() > 0)
            pTable->MoveFirst();
        return 1;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        PostQuitMessage(1);
        return 1;
    }
}

void CMaintainObjectsDialog::AddDroppedFiles(HDROP hDrop, int nMode)
{
    try {
        // This index asks for the number of files instead of a name.
        const UINT nFiles = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < nFiles; ++i) {
            // Without a buffer the call returns the length without the terminating zero, hence the
            // extra byte below.
            const UINT nLength = DragQueryFile(hDrop, i, nullptr, 0);
            std::vector<char> buffer(size_t(nLength) + 1, '\0');
            DragQueryFile(hDrop, i, buffer.data(), nLength + 1);
            CString path(buffer.data());
            // The name is cut off first, so a dot in a folder does not count: "/a.b/c" has no
            // extension, and "/a/C.BMP" gives ".bmp".
            CString extension = NameOf(path);
            const int dot = extension.ReverseFind('.');
            extension = dot >= 0 ? extension.Mid(dot) : CString();
            extension.MakeLower();
            // A project file is opened in place of being added, and the files after it are
            // ignored.
            if (extension == ".vlm") {
                Host().OpenDocumentFile(path);
                break;
            }
            // The file becomes a material row, is loaded, and is placed at the
            // drop point.
            CObjectTableSet* pTable = g_pObjectTableSet;
            CString message;
            if (pTable == nullptr || pTable->AddFile(path) != 0) {
                message.Format("%s\nファイルを有効なオブジェクトとして認識できませんでした。\n作業を中断します。",
                               LPCTSTR(path));
                AfxMessageBox(message, MB_OK);
                break;
            }
            // Kept now, because loading can move the table to another row.
            const LONG lID = pTable->m_lID;
            const INT_PTR before = g_ObjectList.GetSize();
            // Success needs both the result 0 and a longer array, since the new material is taken
            // from the array's end below.
            if (LoadMaterialByID(lID) != 0 || g_ObjectList.GetSize() <= before) {
                message.Format("%s\nファイルを有効なオブジェクトとして認識できませんでした。\n作業を中断します。2",
                               LPCTSTR(path));
                AfxMessageBox(message, MB_OK);
                CString filter;
                filter.Format("ID = %d", static_cast<int>(lID));
                // The failed load may have deleted the row already and moved the table, so the row
                // is looked up by its ID; otherwise a different one would be deleted.
                if (pTable->GetRecordCount() > 0 && pTable->FindFirst(filter))
                    pTable->Delete();
                break;
            }
            CObjectData* pObject = static_cast<CObjectData*>(g_ObjectList[g_ObjectList.GetSize() - 1]);
            POINT pt = {0, 0};
            DragQueryPoint(hDrop, &pt);
            // Mode 2 turns the drop point into canvas coordinates and passes 1 as the last
            // argument; other modes pass the point as it is with 0. Several files share the one
            // drop point.
            if (nMode == 2) {
                Host().ClientToCanvas(pt);
                Host().AddNewProgram(pObject, pt.x, pt.y, 1);
            } else {
                Host().AddNewProgram(pObject, pt.x, pt.y, 0);
            }
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    // Reached after a break or a reported exception too, so the drop handle is released once, when
    // no more names are read from it.
    DragFinish(hDrop);
    Host().RefreshFrameView();
    // Placement 0 is selected only when there is one and the frame view has its window.
    if (g_pFrameView && g_pFrameView->GetSafeHwnd() && g_ProgramList.GetSize() > 0)
        g_pFrameView->SelectProgram(0, 1, 1, 0);
}
