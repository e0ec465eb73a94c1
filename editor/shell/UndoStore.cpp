#include "editor/shell/UndoStore.h"

#include "editor/shell/CUndoProjectHost.h"
#include "editor/shell/ReplaceFileSafely.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"
#include "platform/core/CFile.h"
#include "platform/core/Cp932.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Kernel.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Snapshot i deletes snapshot i - 199 once written, so 199 files survive.
const UINT kWindow = 200;
// Space to leave free beyond the working copy's size before a snapshot.
const LONGLONG kSpareBytes = 1048576;

CUndoProjectHost* g_pUndoHost = nullptr;
CString g_strUndoFolder;
bool g_bUndoCleanupRegistered = false;
UINT g_nUndoIndex = 0;
UINT g_nUndoTop = 0;
DWORD g_dwUndoFlags = 0;

LONGLONG SystemFreeSpace(LPCTSTR lpszFolder)
{
    std::string host;
    if (!vel::HostPathFromCp932(lpszFolder, host))
        return std::numeric_limits<LONGLONG>::max();
    std::error_code error;
    const std::filesystem::space_info info = std::filesystem::space(host, error);
    if (error)
        return std::numeric_limits<LONGLONG>::max();
    return static_cast<LONGLONG>(info.available);
}

UndoFreeSpaceFunc g_pUndoFreeSpace = SystemFreeSpace;

bool SnapshotExists(UINT nSlot)
{
    const CString name = GetUndoFileName(nSlot);
    return !name.IsEmpty() && ::GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

void DeleteSnapshot(UINT nSlot)
{
    const CString name = GetUndoFileName(nSlot);
    if (!name.IsEmpty())
        ::DeleteFileA(name);
}

LONGLONG FileSize(LPCTSTR lpszPath)
{
    CFileStatus status;
    return CFile::GetStatus(lpszPath, status) ? static_cast<LONGLONG>(status.m_size) : 0;
}

// Deletes the oldest snapshot below the current slot; false when none is
// left. Slots more than a window below it were deleted when written past.
bool DeleteOldestSnapshot()
{
    const UINT first = g_nUndoIndex >= kWindow ? g_nUndoIndex - kWindow : 0;
    for (UINT slot = first; slot < g_nUndoIndex; ++slot)
        if (SnapshotExists(slot)) {
            DeleteSnapshot(slot);
            return true;
        }
    return false;
}

// Puts the snapshot of the slot in place of the working copy. The tables
// are closed for it; when the copy fails they are reopened on the working
// copy as it was.
bool RestoreSnapshot(UINT nSlot)
{
    const CString work = g_pUndoHost->GetWorkFileName();
    g_pUndoHost->CloseTables();
    // The working copy is a temporary file that every open makes afresh: it
    // is replaced whole, by a rename, without waiting for the disk.
    if (ReplaceFileSafely(GetUndoFileName(nSlot), work, FALSE))
        return true;
    g_pUndoHost->ReloadProject();
    return false;
}

// Loads the slot (older or newer) in place of the state in slot nCurrent.
// A failed reload goes back to nCurrent. The counters are set by the caller.
bool LoadSnapshot(UINT nSlot, UINT nCurrent, LPCTSTR lpszWhat)
{
    CString text;
    if (!RestoreSnapshot(nSlot)) {
        text.Format("%sに必要なファイルをコピーできませんでした。\nプロジェクトは変更されていません。", lpszWhat);
        AfxMessageBox(text, MB_OK);
        return false;
    }
    if (g_pUndoHost->ReloadProject())
        return true;
    if (RestoreSnapshot(nCurrent) && g_pUndoHost->ReloadProject())
        text.Format("%sの後のプロジェクトを読み込めませんでした。\n%sの前の状態に戻しました。", lpszWhat, lpszWhat);
    else
        text.Format("%sの後のプロジェクトを読み込めませんでした。", lpszWhat);
    AfxMessageBox(text, MB_OK);
    return false;
}

} // namespace

void SetUndoProjectHost(CUndoProjectHost* pHost) { g_pUndoHost = pHost; }

CString GetUndoFileName(UINT nSlot)
{
    if (g_strUndoFolder.IsEmpty()) {
        g_strUndoFolder = ChooseTempDir();
        if (g_strUndoFolder.IsEmpty())
            return CString();
        if (!g_bUndoCleanupRegistered) {
            g_bUndoCleanupRegistered = true;
            std::atexit(DeleteUndoFiles);
        }
    }
    CString name;
    name.Format("%sRuzadURURed%u.tmp", static_cast<LPCTSTR>(g_strUndoFolder), nSlot);
    return name;
}

BOOL SaveUndoSnapshot(LPCTSTR /*lpszLabel*/, const CString& strBefore, const CString& strAfter)
{
    if (strBefore == strAfter)
        return TRUE;
    if (!g_pUndoHost)
        return FALSE;
    g_pUndoHost->RefreshInformation();
    g_pUndoHost->FlushProject();

    const CString work = g_pUndoHost->GetWorkFileName();
    if (work.IsEmpty() || ::GetFileAttributesA(work) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    const CString name = GetUndoFileName(g_nUndoIndex);
    if (name.IsEmpty())
        return FALSE;

    const LONGLONG size = FileSize(work);
    while (g_pUndoFreeSpace(g_strUndoFolder) - size < kSpareBytes)
        if (!DeleteOldestSnapshot())
            break;

    if (g_dwUndoFlags & 1) {
        // A change after an undo: the states above the current one go.
        g_dwUndoFlags &= ~1u;
        for (ULONGLONG slot = ULONGLONG(g_nUndoIndex) + 1; slot <= g_nUndoTop; ++slot)
            DeleteSnapshot(static_cast<UINT>(slot));
        g_nUndoTop = g_nUndoIndex;
    }

    const UINT oldIndex = g_nUndoIndex, oldTop = g_nUndoTop;
    ++g_nUndoIndex;
    if (g_nUndoTop < g_nUndoIndex)
        g_nUndoTop = g_nUndoIndex;
    if (g_pTempFileList)
        g_pTempFileList->Add(name);
    if (!ReplaceFileSafely(work, name, FALSE)) {
        // No file, and no slot without one: the next snapshot takes this
        // slot, so that undo never meets a gap.
        g_nUndoIndex = oldIndex;
        g_nUndoTop = oldTop;
        return FALSE;
    }
    if (g_nUndoIndex >= kWindow)
        DeleteSnapshot(g_nUndoIndex - kWindow);
    return TRUE;
}

BOOL CanUndo() { return g_nUndoIndex != 0 && SnapshotExists(g_nUndoIndex - 1); }

BOOL CanRedo()
{
    return (g_dwUndoFlags & 1) && ULONGLONG(g_nUndoIndex) + 1 < g_nUndoTop && SnapshotExists(g_nUndoIndex + 1);
}

BOOL UndoLastChange()
{
    if (!g_pUndoHost || !CanUndo())
        return FALSE;
    const UINT oldFlags = g_dwUndoFlags;
    if (!(g_dwUndoFlags & 1)) {
        // The first undo after changes keeps the current state for redo;
        // without that copy there is no way back, so no undo either. The
        // tables are closed first, which writes what is pending, so that the
        // project is opened only once, after the restore.
        g_pUndoHost->CloseTables();
        if (!SaveUndoSnapshot("1", "2", "3")) {
            g_pUndoHost->ReloadProject();
            AfxMessageBox("現在の状態を保存できないため、元に戻せませんでした。\n"
                          "ディスクの空き容量を確認してください。",
                          MB_OK);
            return FALSE;
        }
        --g_nUndoIndex;
    }
    const UINT current = g_nUndoIndex;
    // Making room for that copy may have taken the older state.
    if (current == 0 || !SnapshotExists(current - 1))
        return FALSE;
    if (!LoadSnapshot(current - 1, current, "元に戻す操作")) {
        g_nUndoIndex = current;
        g_dwUndoFlags = oldFlags;
        g_pUndoHost->RefreshInformation();
        return FALSE;
    }
    g_dwUndoFlags |= 1;
    g_nUndoIndex = current - 1;
    g_pUndoHost->RefreshInformation();
    return TRUE;
}

BOOL RedoLastChange()
{
    if (!g_pUndoHost || !CanRedo())
        return FALSE;
    const UINT current = g_nUndoIndex;
    if (!LoadSnapshot(current + 1, current, "やり直し")) {
        g_pUndoHost->RefreshInformation();
        return FALSE;
    }
    g_nUndoIndex = current + 1;
    g_pUndoHost->RefreshInformation();
    return TRUE;
}

void DeleteUndoFiles()
{
    if (g_strUndoFolder.IsEmpty())
        return;
    for (ULONGLONG slot = 0; slot <= g_nUndoTop; ++slot)
        DeleteSnapshot(static_cast<UINT>(slot));
}

void ResetUndoStore()
{
    DeleteUndoFiles();
    g_nUndoIndex = 0;
    g_nUndoTop = 0;
    g_dwUndoFlags = 0;
}

UndoStoreState GetUndoStoreState() { return {g_nUndoIndex, g_nUndoTop, g_dwUndoFlags}; }

UndoFreeSpaceFunc SetUndoFreeSpaceFunc(UndoFreeSpaceFunc pFunc)
{
    UndoFreeSpaceFunc previous = g_pUndoFreeSpace;
    g_pUndoFreeSpace = pFunc ? pFunc : SystemFreeSpace;
    return previous;
}
