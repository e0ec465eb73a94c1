// Undo and redo on whole copies of the project's working copy: every edit
// takes a snapshot before it writes, undo and redo copy a snapshot back and
// reload the project. Snapshots are files "RuzadURURed<slot>.tmp" in
// g_TempDir; the last 200 slots survive.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CUndoProjectHost;

// The open project the store works on (null: none; snapshots do nothing).
void SetUndoProjectHost(CUndoProjectHost* pHost);

// Takes a snapshot of the working copy unless the two tags are equal text
// (the label is not used). TRUE when a snapshot was written or none was
// needed.
BOOL SaveUndoSnapshot(LPCTSTR lpszLabel, const CString& strBefore, const CString& strAfter);
// The commands ID_EDIT_UNDO and ID_EDIT_REDO. TRUE when the project now
// holds the older (newer) state; on FALSE it holds the state it had.
BOOL UndoLastChange();
BOOL RedoLastChange();
// Their update rules: a snapshot of the state to go to exists.
BOOL CanUndo();
BOOL CanRedo();
// Deletes every snapshot and starts again from slot 0 (a project switch).
void ResetUndoStore();
// Deletes the snapshot files of slots 0 to top (process end).
void DeleteUndoFiles();
// The snapshot file of the slot; the folder is fixed at the first call.
// Empty when there is no temporary folder.
CString GetUndoFileName(UINT nSlot);

// The counters, for tests and the document.
struct UndoStoreState {
    UINT index;  // slot of the next snapshot; in undo mode, of the state loaded
    UINT top;    // one past the highest slot written since the last reset
    DWORD flags; // bit 0: undo mode
};
UndoStoreState GetUndoStoreState();

// Free bytes of the disk that holds the folder (tests replace it). Returns
// the previous function; null puts the system's back.
typedef LONGLONG (*UndoFreeSpaceFunc)(LPCTSTR lpszFolder);
UndoFreeSpaceFunc SetUndoFreeSpaceFunc(UndoFreeSpaceFunc pFunc);
