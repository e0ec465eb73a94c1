// The timeline's editing: the mouse, the key clipboard, drags and drops of
// keys, rows and materials, adding and deleting placements, moving between
// keys, the context menu and the editors it opens.
#include "editor/editors/CFrameView.h"

#include "editor/editors/ExternalEditor.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/KeyDialogs.h"
#include "editor/editors/MaterialDragData.h"
#include "editor/editors/MaterialEditCommands.h"
#include "editor/editors/TimelineBlocks.h"
#include "editor/shell/FrameLimit.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CCmdTarget.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiText.h"
#include "platform/resources/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/Menus.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <vector>

namespace {

const char kCaution[] = "注意";

// Gives null for a row outside g_ProgramList, including the -1 that stands for no row, so callers
// can pass a row number unchecked and test only the result.
CProgramData* ProgramAt(int nRow)
{
    if (nRow < 0 || nRow >= g_ProgramList.GetSize())
        return nullptr;
    return static_cast<CProgramData*>(g_ProgramList[nRow]);
}

// The hook is optional: with none installed the call does nothing, and the timeline's commands
// still complete.
void RedrawWorkspaceNow()
{
    if (g_FrameViewHooks.redrawWorkspace)
        g_FrameViewHooks.redrawWorkspace();
}

void MarkModified() { g_ProjectFlags |= kProjectModified; }

// Callers compare the result with IDOK, so a cancelled or closed box, and a box that could not be
// shown, all count as a refusal.
int Ask(HWND hWnd, LPCTSTR lpszText) { return ::MessageBox(hWnd, lpszText, kCaution, MB_OKCANCEL); }

void EmptySelectionList()
{
    if (g_pSelection && g_pSelection->GetCount())
        g_pSelection->RemoveDwords(0, g_pSelection->GetCount());
}

// Takes the item out of the list (its first entry there) and deletes it.
template <class T>
void RemoveAndDelete(CPtrArray& list, T* item)
{
    // Only the first matching entry leaves the list, and the item is deleted even when the list
    // does not hold it. The caller must not use the pointer afterwards.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == item) {
            list.RemoveAt(i);
            break;
        }
    delete item;
}

// The selected rows in ascending order, each once; empty when there is no selection list. Callers
// rely on the order: they search it with std::binary_search, take front() and back() as the lowest
// and highest row, and compare neighbours to find gaps.
std::vector<int> SortedSelection()
{
    std::vector<int> rows;
    for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount(); ++i)
        rows.push_back(static_cast<int>(g_pSelection->GetDword(static_cast<INT>(i))));
    std::sort(rows.begin(), rows.end());
    // std::unique drops only adjacent repeats, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The key line on the clipboard, only from a whole block that this program
// put there.
BOOL ReadClipboardKeyLine(UINT format, CString& line)
{
    COleDataObject data;
    // The checks run from left to right: an unregistered format (0) stops before the clipboard is
    // opened, and the origin test comes last, once data in the format is known to be there.
    if (!format || !data.AttachClipboard() || !data.IsDataAvailable(static_cast<CLIPFORMAT>(format)) ||
        !vel::IsClipboardDataOurs(format))
        return FALSE;
    HGLOBAL h = data.GetGlobalData(static_cast<CLIPFORMAT>(format));
    BOOL ok = ReadKeyClipBlock(h, line);
    // The handle belongs to this function, so it is freed whether or not the block could be read;
    // the text has gone into line by then.
    if (h)
        GlobalFree(h);
    return ok;
}

// Makes the line end in exactly one "\r\n", so that script lines can be joined without running
// together. A line already ending so comes back unchanged; "key(5)\n\n" loses both line feeds and
// becomes "key(5)\r\n".
CString WithLineEnd(const CString& line)
{
    if (line.GetLength() >= 2 && line.Right(2) == "\r\n")
        return line;
    CString out = line;
    while (!out.IsEmpty() && (out.Right(1) == "\r" || out.Right(1) == "\n"))
        out = out.Left(out.GetLength() - 1);
    return out + "\r\n";
}

} // namespace

// ---------------------------------------------------------------------------
// Adding placements

void CFrameView::AddNewProgram(CObjectData* pObject, int x, int y, int nMode)
{
    if (pObject == nullptr)
        return;
    try {
        // Frames run from m_nHPos + 1 in the first frame column. With no header columns first
        // equals end, and a mode 0 drop then skips the column search and uses the current frame.
        const int first = m_nHPos;
        const int end = m_nHPos + m_nHeaderColumns;
        // Mode 0 leaves this at 0,0: its x and y choose a frame, not a place in the picture.
        POINT pos = {0, 0};
        if (nMode == 2) {
            pos = {x, y};
        } else if (nMode == 1) {
            pos = {x, y};
            if (m_nCurrentFrame < 0)
                SetCurrentFrame(m_nHPos, 1, 0);
        } else if (first < end) {
            // The column under x.
            int left = 0, column = -1;
            // Walks the columns from the left, each covering left up to but not including right.
            // With widths 150, 16, 16 an x of 170 lies in column 2, which covers 166 to 181; with
            // m_nHPos 10 that is frame 12.
            for (size_t i = 0; i < m_ColumnWidths.size(); ++i) {
                int right = left + m_ColumnWidths[i];
                if (x >= left && x < right) {
                    column = static_cast<int>(i);
                    break;
                }
                left = right;
            }
            // A point left of column 0 or past the last column adds nothing.
            if (column < 0)
                return;
            // A drop on the name column names no frame, so the current frame is kept unless it is
            // below 1.
            if (column == 0) {
                if (m_nCurrentFrame < 1)
                    SetCurrentFrame(m_nHPos, 1, 0);
            } else {
                const int frame = m_nHPos + column;
                // Valid frames are 0 to g_nFrameCount - 1. A drop on frame 120 of a 100-frame
                // project therefore asks for a limit of 121.
                if (frame >= g_nFrameCount) {
                    // Beyond the project's end: only with a longer project,
                    // which never loses a frame it has.
                    if (Ask(m_hWnd, "フレーム数を越えています、上限を増やしますか。") != IDOK)
                        return;
                    // g_nFrameCount is read again after the call: a raise that succeeds but still
                    // leaves the frame outside the project also stops the command.
                    if (!RaiseFrameLimit(std::max<LONG>(g_nFrameCount, frame + 1)) || frame >= g_nFrameCount)
                        return;
                }
                SetCurrentFrame(frame, 1, 0);
            }
        }
        // The frame may already have moved by now, but no placement or table row has been touched.
        if (g_pWorldObjectTableSet == nullptr)
            return;
        if (m_nCurrentFrame < 0)
            SetCurrentFrame(1, 1, 0);
        // A current frame scrolled out of view: the timeline goes to it, so
        // that the new placement is seen.
        if (m_nCurrentFrame <= m_nHPos || m_nCurrentFrame > m_nHPos + m_nVisibleColumns - 1)
            SetCurrentFrame(m_nCurrentFrame, 1, 0);

        MarkModified();
        const int cur = m_nCurrentFrame;
        // The count before the new row goes in, used as its priority: with three placements
        // present, the fourth gets priority(3).
        const int n = static_cast<int>(g_ProgramList.GetSize());
        // Stays empty for an object with none of the media below; the row is inserted all the
        // same.
        CString script;
        // Visible media get two keys: one at frame 0 that hides them, and one at the current frame
        // that shows them. At frame 5 with three placements and a point of 40,30, the second
        // starts with key(5,priority(3) and contains move(40,30). A movie also plays from 0 to its
        // length.
        if (pObject->m_pMovie) {
            script.Format("key(0,hide,move(0,0))\r\nkey(%d,priority(%d),play(0,%d),show,move(%d,%d),mftion(1.0,1.0),)\r\n",
                          cur, n, static_cast<int>(pObject->m_pMovie->m_Length), static_cast<int>(pos.x),
                          static_cast<int>(pos.y));
        } else if (pObject->m_pSound) {
            // A sound has nothing to show, so its keys carry no priority or position: stopped at
            // frame 0, playing its full length from the current frame.
            script.Format("key(0,stop)\r\nkey(%d,play(0,%d))\r\n", cur, static_cast<int>(pObject->m_pSound->m_Length));
        } else if (pObject->m_pPicture || pObject->m_pText || pObject->m_pClock || pObject->m_pContinuousPicture) {
            script.Format("key(0,hide,move(0,0))\r\nkey(%d,priority(%d),show,move(%d,%d),mftion(1.0,1.0),)\r\n", cur,
                          n, static_cast<int>(pos.x), static_cast<int>(pos.y));
        }
        const CString name = pObject->m_strName;
        // The snapshot precedes the table change here and in the other editing commands. Keep that
        // order, or undo would store the state after the edit.
        SaveUndoSnapshot("DB_WRS_AddProgram", "CFrameView::AddNewProgram1", "CFrameView::AddNewProgram2");
        CWorldObjectTableSet* table = g_pWorldObjectTableSet;
        // The new row goes in front with ID 0. Each m_nID must keep naming its own table row,
        // because OnDeleteMaterial looks rows up by it; hence the increments that follow.
        table->InsertFront(name, name, CWorldObjectTableSet::kPositionText, script, CByteArray());
        // The rows moved up by one; so do the placements that stand for them.
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
            ++static_cast<CProgramData*>(g_ProgramList[i])->m_nID;
        if (table->SeekID(0))
            UpdateDataBase();
    } catch (CException* e) {
        // Unlike OnDeleteMaterial, which reports and carries on, an exception here ends the
        // message loop, with exit status 256.
        e->ReportError();
        e->Delete();
        ::PostQuitMessage(256);
    }
}

void CFrameView::AddNewProgramAndSelect(CObjectData* pObject, int x, int y, int nMode)
{
    // AddNewProgram returns nothing and can give up at several points, so a longer list is the
    // sign that a placement was added. The rows are reloaded either way, but row 0 is selected
    // only after growth.
    const INT_PTR before = g_ProgramList.GetSize();
    AddNewProgram(pObject, x, y, nMode);
    ReloadPrograms();
    // The new placement is row 0 (its row has ID 0).
    if (g_ProgramList.GetSize() > before)
        SelectProgram(0, 1, 0, 0);
}

// ---------------------------------------------------------------------------
// The key clipboard

CProgramData* CFrameView::FocusedProgram() const { return ProgramAt(GetSelectedProgram()); }

// FindKeyIndex gives the key that governs the frame, which may lie earlier, so its frame is
// compared as well. With keys at 0, 10 and 20, frame 15 yields the key at 10 and the answer is
// FALSE; frame 10 yields TRUE. Frames below 1 are refused, so the key at frame 0 cannot be copied
// or cut.
BOOL CFrameView::CanCopyKey()
{
    CProgramData* p = FocusedProgram();
    if (p == nullptr || m_nCurrentFrame < 1 || p->GetKeyCount() == 0)
        return FALSE;
    const int frame = GetCurrentFrame();
    const INT index = p->FindKeyIndex(frame);
    return index >= 0 && index < p->GetKeyCount() && static_cast<int>(p->GetKeyFrames()[index]) == frame;
}

// Reads the clipboard afresh on each call and throws the line away. It applies the same tests as
// OnKeyPaste, so an enabled command finds usable data unless the clipboard changes in between.
BOOL CFrameView::CanPasteKey()
{
    if (FocusedProgram() == nullptr || !m_cfKeyClip)
        return FALSE;
    CString line;
    return ReadClipboardKeyLine(m_cfKeyClip, line);
}

BOOL CFrameView::CopyKey()
{
    if (!CanCopyKey())
        return FALSE;
    CProgramData* p = FocusedProgram();
    // The index needs no check here: CanCopyKey has just found it in range for the same placement
    // and frame.
    const CString line = p->GetKeyLines()[p->FindKeyIndex(GetCurrentFrame())];
    const DWORD kind = p->m_pObject ? static_cast<DWORD>(p->m_pObject->m_nKindCode) : 0;
    HGLOBAL block = MakeKeyClipBlock(kind, line);
    if (block == nullptr)
        return FALSE;
    // Made on the heap because the clipboard goes on using it after this function returns; nothing
    // here deletes it. RunDrag can keep its source on the stack, since the drag ends inside the
    // call.
    auto* source = new COleDataSource();
    source->CacheGlobalData(static_cast<CLIPFORMAT>(m_cfKeyClip), block);
    source->SetClipboard();
    return TRUE;
}

void CFrameView::OnKeyCopy() { CopyKey(); }

void CFrameView::OnKeyCut()
{
    // The key is removed only once it is on the clipboard; if copying fails, the placement stays
    // as it was.
    if (!CopyKey())
        return;
    CProgramData* p = FocusedProgram();
    p->RemoveKeyAt(GetCurrentFrame());
    MarkModified();
    SaveUndoSnapshot("CProgramData::OnEditCut", "CProgramData::OnEditCut()1", "CProgramData::OnEditCut()2");
    p->WriteDB();
    // The usual end of a key edit: playback state is reset, the rows' evaluation copies are
    // dropped because they still hold the old keys, and then the timeline and the workspace are
    // drawn again. Without InvalidateRows the rows would go on showing the old keys.
    ResetAllPrograms();
    InvalidateRows();
    UpdateLayout(1, 1);
    RedrawWorkspaceNow();
}

void CFrameView::OnKeyPaste()
{
    CWaitCursor wait;
    CProgramData* p = FocusedProgram();
    if (p == nullptr || !m_cfKeyClip)
        return;
    const int frame = GetCurrentFrame();
    // TRUE when a key lies exactly on this frame; the paste then replaces it instead of inserting
    // a line.
    const BOOL at = CanCopyKey();
    // Only a whole key line that this program put on the clipboard.
    CString copied;
    if (!ReadClipboardKeyLine(m_cfKeyClip, copied))
        return;
    // Asked only after the clipboard line has proved readable, so the user is never asked about a
    // paste that cannot happen.
    if (at && Ask(m_hWnd, "以前のキーに上書きしますか？") != IDOK)
        return;
    // Everything up to the first comma is replaced by the current frame. "key(12,show)" pasted at
    // frame 30 keeps ",show)" and becomes "key(30,show)"; a line without a comma, such as
    // "key(12)", becomes "key(30)".
    const int comma = copied.Find(',');
    CString rest = comma < 0 ? CString(")") : copied.Mid(comma);
    CString line;
    line.Format("key(%d%s", frame, LPCTSTR(rest));
    line = WithLineEnd(line);
    // The lines are copied out first, because ParseScript below works on the same placement they
    // are read from.
    std::vector<CString> lines;
    for (INT i = 0; i < p->GetKeyCount(); ++i)
        lines.push_back(p->GetKeyLines()[i]);
    // Without a key on the frame, the new line goes right after the governing one to keep the
    // lines in frame order. With keys at 0, 10 and 20, a paste at 15 finds index 1 and inserts at
    // 2. An index of -1 gives position 0, and the position never passes the end of the list.
    const INT index = p->FindKeyIndex(frame);
    if (at)
        lines[static_cast<size_t>(index)] = line;
    else
        lines.insert(lines.begin() + std::min<size_t>(lines.size(), static_cast<size_t>(std::max<INT>(0, index + 1))),
                     line);
    CString script;
    for (const CString& l : lines)
        script += l;
    p->ParseScript(script);
    ResetAllPrograms();
    MarkModified();
    SaveUndoSnapshot("CProgramData::OnEditPaste", "CProgramData::OnEditPaste()1", "CProgramData::OnEditPaste()2");
    p->SeekFrame(frame, 0, TRUE);
    p->WriteKey(frame, FALSE);
    p->WriteDB();
    InvalidateRows();
    UpdateLayout(1, 1);
    RedrawWorkspaceNow();
}

// ---------------------------------------------------------------------------
// Deleting keys and placements

void CFrameView::OnDeleteKey()
{
    CProgramData* p = FocusedProgram();
    // The same test that enables the command, repeated because the command can be reached without
    // its menu item.
    if (p == nullptr || !IsKeyAtCurrentFrame())
        return;
    if (Ask(m_hWnd, "このキーを削除します。") != IDOK)
        return;
    // From here the steps match OnKeyCut, without the clipboard.
    p->RemoveKeyAt(GetCurrentFrame());
    MarkModified();
    SaveUndoSnapshot("CProgramData::WriteDB", "CProgramData::WriteDB()1", "CProgramData::WriteDB()2");
    p->WriteDB();
    ResetAllPrograms();
    InvalidateRows();
    UpdateLayout(1, 1);
    RedrawWorkspaceNow();
}

// Deletes the whole selection, not just the focused row. Table rows go first while the affected
// objects are collected; then the lists are emptied of them, both tables are renumbered and the
// display is rebuilt. The split keeps lists and tables in step even if the loop stops halfway.
void CFrameView::OnDeleteMaterial()
{
    const std::vector<int> selected = SortedSelection();
    if (selected.empty())
        return;
    if (Ask(m_hWnd, "選択されている素材を削除します。") != IDOK)
        return;
    CWnd* workspace = g_FrameViewHooks.workspaceWindow ? g_FrameViewHooks.workspaceWindow() : nullptr;
    // No painting until the end: the rows hold pointers to placements that are about to be
    // deleted. Each path from here must reach the line that sets it back to 1.
    m_bPaintEnabled = 0;
    if (workspace && workspace->m_hWnd)
        workspace->SendMessage(WM_SETREDRAW, FALSE);
    // Only what has left the tables is put in these two, so they say exactly what may be deleted
    // from memory.
    std::vector<CProgramData*> deleted;
    std::vector<CObjectData*> materials;
    {
        CWaitCursor wait;
        MarkModified();
        SaveUndoSnapshot("CProgramData::WriteDB", "CProgramData::WriteDB()1", "CProgramData::WriteDB()2");
        CObjectTableSet* objects = g_pObjectTableSet;
        CWorldObjectTableSet* world = g_pWorldObjectTableSet;
        try {
            // g_ProgramList is left alone inside the loop, so the selected row numbers keep naming
            // the same placements.
            for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
                CProgramData* p = ProgramAt(*it);
                if (p == nullptr || world == nullptr)
                    break;
                const CString name = p->m_strObjectName;
                // Both rows are found before either goes: a placement whose
                // row is missing stops the deleting and stays.
                if (!world->SeekID(static_cast<LONG>(p->m_nID)) || world->m_strObjectName != name)
                    break;
                // A material that another placement still shows stays.
                bool shared = false;
                // Placements that are also selected do not count, since they are going too. If
                // rows 2 and 5 show one material, deleting row 5 alone keeps it, while with both
                // selected neither holds it back.
                for (INT_PTR i = 0; i < g_ProgramList.GetSize() && !shared; ++i) {
                    auto* other = static_cast<CProgramData*>(g_ProgramList[i]);
                    if (other != p && other->m_strObjectName == name &&
                        !std::binary_search(selected.begin(), selected.end(), static_cast<int>(i)))
                        shared = true;
                }
                if (!shared && objects && objects->FindText(1, name)) {
                    objects->Delete();
                    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
                        auto* m = static_cast<CObjectData*>(g_ObjectList[i]);
                        // Materials are matched by name. The std::find keeps one object from being
                        // collected twice, which would delete it twice.
                        if (m->m_strName == name && std::find(materials.begin(), materials.end(), m) == materials.end()) {
                            materials.push_back(m);
                            break;
                        }
                    }
                }
                // The table still stands on the row that SeekID found above; the material lookups
                // moved only the other table.
                world->Delete();
                deleted.push_back(p);
                --m_nRowCount;
            }
        } catch (CException* e) {
            // The exception stops the deleting but not the command: what was collected before it
            // is still cleared from the lists below.
            e->ReportError();
            e->Delete();
        }
        // What went from the tables goes from the lists, whatever stopped
        // the loop.
        InvalidateRows();
        // The row caches name these placements as their source, so they are dropped before the
        // placements are deleted.
        for (CProgramData* p : deleted)
            RemoveAndDelete(g_ProgramList, p);
        // Materials go after the placements, which point to them through m_pObject.
        for (CObjectData* m : materials)
            RemoveAndDelete(g_ObjectList, m);
        try {
            if (world) {
                // Closes the gaps left in the table's IDs and gives the placements the same
                // numbers by list position, so that a later SeekID with m_nID finds the right row.
                world->RenumberIDs();
                for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
                    static_cast<CProgramData*>(g_ProgramList[i])->m_nID = static_cast<DWORD>(i);
            }
            if (objects) {
                objects->RenumberIDs();
                // Materials are matched to their rows by name rather than by position, so this
                // does not depend on g_ObjectList having the table's order.
                for (objects->MoveFirst(); !objects->IsEOF(); objects->MoveNext())
                    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
                        auto* m = static_cast<CObjectData*>(g_ObjectList[i]);
                        if (m->m_strName == objects->m_strName)
                            m->m_nID = static_cast<DWORD>(objects->m_lID);
                    }
            }
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
        }
        // Replaces the count kept during the loop with the list's real size.
        m_nRowCount = static_cast<int>(g_ProgramList.GetSize());
        // The selection holds row numbers, which now name other placements or none.
        EmptySelectionList();
        ResetAllPrograms();
        // Reloads the rows without drawing, since painting is still switched off.
        UpdateLayout(1, 0);
    }
    if (g_FrameViewHooks.refreshInformation)
        g_FrameViewHooks.refreshInformation(m_nCurrentFrame);
    // Must come before RedrawWindow below, which paints at once.
    m_bPaintEnabled = 1;
    if (workspace && workspace->m_hWnd)
        workspace->SendMessage(WM_SETREDRAW, TRUE);
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    RedrawWorkspaceNow();
}

// ---------------------------------------------------------------------------
// Moving between keys

void CFrameView::OnNextKey()
{
    CProgramData* p = FocusedProgram();
    // A single key leaves nowhere to go: both key commands pass over index 0.
    if (p == nullptr || p->GetKeyCount() <= 1)
        return;
    const UINT* keys = p->GetKeyFrames();
    const int current = m_nCurrentFrame;
    int target = -1;
    for (INT i = 0; i < p->GetKeyCount(); ++i)
        if (static_cast<int>(keys[i]) > current) {
            target = static_cast<int>(keys[i]);
            break;
        }
    // Past the last key, or when the next one lies beyond the project's end, the search wraps to
    // keys[1]. With keys at 0, 10 and 20, the command goes from 10 to 20 and from 20 back to 10.
    if (target < 0 || target >= g_nFrameCount)
        target = static_cast<int>(keys[1]);
    // Even the key wrapped to may lie beyond the end; then the frame stays.
    if (target >= g_nFrameCount)
        return;
    SetCurrentFrame(target, 1, 0);
}

void CFrameView::OnPrevKey()
{
    CProgramData* p = FocusedProgram();
    if (p == nullptr || p->GetKeyCount() <= 1)
        return;
    const UINT* keys = p->GetKeyFrames();
    const INT count = p->GetKeyCount();
    const int current = m_nCurrentFrame;
    // The last key inside the project, leaving out index 0; -1 when there is none.
    auto lastBelowLimit = [&]() {
        for (INT i = count - 1; i >= 1; --i)
            if (static_cast<int>(keys[i]) < g_nFrameCount)
                return static_cast<INT>(i);
        return static_cast<INT>(-1);
    };
    // Finds the first key at or after the current frame; the one before it is the target. With
    // keys at 0, 10 and 20, frame 15 finds index 2 and goes to 10. Frame 10 finds index 1, whose
    // predecessor is index 0, so it wraps to 20.
    INT first = -1;
    for (INT i = 0; i < count; ++i)
        if (static_cast<int>(keys[i]) >= current) {
            first = i;
            break;
        }
    INT target;
    if (first >= 0) {
        target = first - 1;
        if (target < 1)
            target = count - 1;
        // The wrap takes the last key, which may lie beyond the project's end.
        if (static_cast<int>(keys[target]) >= g_nFrameCount)
            target = lastBelowLimit();
    } else {
        // The current frame is past all the keys, so the last one inside the project is the
        // previous key.
        target = lastBelowLimit();
    }
    if (target < 1)
        return;
    SetCurrentFrame(static_cast<int>(keys[target]), 1, 0);
}

// ---------------------------------------------------------------------------
// Editors

void CFrameView::OnEditKey()
{
    CProgramData* p = FocusedProgram();
    if (p == nullptr || m_nCurrentFrame < 1)
        return;
    UpdateLayout(1, 1);
    RedrawWorkspaceNow();
    EditProgramKeys(p, this);
    // Runs whatever EditProgramKeys did, since no result is looked at: the rows are rebuilt even
    // when the keys are unchanged.
    ResetAllPrograms();
    InvalidateRows();
    UpdateLayout(1, 1);
    RedrawWorkspaceNow();
}

void CFrameView::OnEditMaterial() { Action_CObjectEditDialog(GetSelectedProgram()); }

void CFrameView::OnLaunchEditor()
{
    const int row = GetSelectedProgram();
    if (row >= 0)
        LaunchExternalEditor(row);
}

// The update handlers use the tests that guard the commands themselves, so an item is greyed
// exactly when its command would find nothing to act on at that moment.
void CFrameView::OnUpdateKeyCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(CanCopyKey()); }

void CFrameView::OnUpdateKeyPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(CanPasteKey()); }

void CFrameView::OnUpdateFocused(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusedProgram() != nullptr); }

void CFrameView::OnUpdateDeleteKey(CCmdUI* pCmdUI) { pCmdUI->Enable(IsKeyAtCurrentFrame()); }

// ---------------------------------------------------------------------------
// The context menu

std::vector<UINT> CFrameView::ContextMenuItems()
{
    // Starts from the full list and drops what does not apply. Without a focused row the steps
    // below remove every item, and ShowContextMenuAt then shows no menu.
    std::vector<UINT> items = {ID_KEY_COPY,     ID_KEY_CUT,  ID_KEY_PASTE, ID_KEY_DELETE,      ID_MATERIAL_DELETE,
                               ID_KEY_PREVIOUS, ID_KEY_NEXT, ID_KEY_EDIT,  ID_MATERIAL_EDIT, ID_EDITOR_LAUNCH};
    // Dropping an item that has already gone does nothing, so the conditions below may overlap, as
    // they do for ID_KEY_PREVIOUS.
    auto drop = [&](UINT id) { items.erase(std::remove(items.begin(), items.end(), id), items.end()); };
    const bool focused = FocusedProgram() != nullptr;
    // With a focused row but a frame below 1, ID_KEY_NEXT stays: there may be a key ahead, while
    // nothing lies behind.
    if (m_nCurrentFrame < 1 || !focused) {
        for (UINT id : {ID_MATERIAL_EDIT, ID_KEY_EDIT, ID_MATERIAL_DELETE, ID_EDITOR_LAUNCH, ID_KEY_PREVIOUS})
            drop(id);
    }
    if (!CanPasteKey())
        drop(ID_KEY_PASTE);
    if (!CanCopyKey()) {
        drop(ID_KEY_CUT);
        drop(ID_KEY_COPY);
    }
    if (focused) {
        if (!IsKeyAtCurrentFrame())
            drop(ID_KEY_DELETE);
    } else {
        for (UINT id : {ID_KEY_NEXT, ID_KEY_PREVIOUS, ID_KEY_DELETE})
            drop(id);
    }
    return items;
}

void CFrameView::ShowContextMenu(int x, int y)
{
    POINT pt = {x, y};
    ::ClientToScreen(m_hWnd, &pt);
    ShowContextMenuAt(pt);
}

void CFrameView::ShowContextMenuAt(POINT ptScreen)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_FV_CONTEXT))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    const std::vector<UINT> keep = ContextMenuItems();
    // Goes backwards, so that a deletion does not shift the positions still to be visited.
    for (int i = static_cast<int>(popup->GetMenuItemCount()) - 1; i >= 0; --i) {
        UINT id = ::GetMenuItemID(popup->m_hMenu, i);
        // GetMenuItemID gives 0 for a separator and -1 for a submenu. Both are kept here; surplus
        // separators go in the next loop.
        if (id != 0 && id != static_cast<UINT>(-1) && std::find(keep.begin(), keep.end(), id) == keep.end())
            popup->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
    }
    // No separator at either end or next to another.
    bool lastWasSeparator = true;
    // The flag starts as true so that a leading separator counts as a repeated one. After a
    // deletion i stays, because the next item has moved into its place. Separator, A, separator,
    // separator, B becomes A, separator, B.
    for (int i = 0; i < static_cast<int>(popup->GetMenuItemCount());) {
        const bool separator = ::GetMenuItemID(popup->m_hMenu, i) == 0;
        if (separator && (lastWasSeparator || i == static_cast<int>(popup->GetMenuItemCount()) - 1)) {
            popup->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        lastWasSeparator = separator;
        ++i;
    }
    // A menu with a single command, or none, is not shown.
    if (keep.size() <= 1)
        return;
    popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_LEFTALIGN, ptScreen.x, ptScreen.y, this);
}

// ---------------------------------------------------------------------------
// The mouse

void CFrameView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Within one pixel of the name column's right edge the press starts a resize: at a width of
    // 150 that is x from 149 to 151.
    if (!m_bResizing && std::abs(point.x - m_nNameColumnWidth) <= 1) {
        m_bResizing = 1;
        ::SetCursor(::LoadCursor(GetProgramResourceModule(), MAKEINTRESOURCE(IDC_FV_NAMESIZE)));
        // Keeps the moves and the button's release coming to this view when the pointer leaves it;
        // OnLButtonUp gives the capture back.
        SetCapture();
        return;
    }
    const bool control = nFlags & MK_CONTROL, shift = nFlags & MK_SHIFT;
    // With Ctrl or Shift the press only changes the selection and never starts a drag.
    if (control || shift) {
        ClickAt(point.x, point.y, clickRedraw | (control ? clickControl : 0) | (shift ? clickShift : 0));
    } else {
        int frame = 0, row = -1;
        const UINT bits = HitTest(point.x, point.y, frame, row);
        const bool onSelected = (bits & hitRow) && g_pSelection && g_pSelection->FindDword(DWORD(row), 0) >= 0;
        // On a selected row the drag is tried before the click, because the click could change the
        // selection that the drag is to carry. A drag that no target took also returns FALSE, so a
        // plain press and release still ends as a click.
        if (onSelected && (!(bits & hitFrame) || frame == m_nCurrentFrame)) {
            if (!TryStartDrag(bits, point))
                ClickAt(point.x, point.y, clickRedraw);
        } else {
            // Elsewhere the click comes first, making the row and frame under the pointer current.
            // The point is then tested again, since the click may have scrolled the timeline.
            ClickAt(point.x, point.y, clickRedraw);
            TryStartDrag(HitTest(point.x, point.y, frame, row), point);
        }
    }
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    RedrawWorkspaceNow();
}

void CFrameView::OnMouseMove(UINT, CPoint point)
{
    const bool nearEdge = std::abs(point.x - m_nNameColumnWidth) <= 1;
    if (!m_bResizing) {
        if (nearEdge)
            ::SetCursor(::LoadCursor(GetProgramResourceModule(), MAKEINTRESOURCE(IDC_FV_NAMESIZE)));
        return;
    }
    // Positions outside the client area are ignored, so the width stays at the last one inside.
    if (point.x >= 0 && point.y >= 0 && point.x < m_cxClient && point.y < m_cyClient) {
        // The column never gets narrower than the number field plus one row height, 16 + 32 = 48
        // with the initial values.
        m_nNameColumnWidth = std::max<int>(point.x, m_nNumberFieldWidth + m_nRowHeight);
        // The rows keep their names fitted to the old width, so those are dropped before the new
        // layout is drawn.
        InvalidateRows();
        UpdateLayout(0, 1);
    }
}

void CFrameView::OnLButtonUp(UINT, CPoint)
{
    if (m_bResizing) {
        ::ReleaseCapture();
        m_bResizing = 0;
    }
}

void CFrameView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    int frame = 0, row = -1;
    const UINT bits = HitTest(point.x, point.y, frame, row);
    // A double click outside the rows, on the header for example, does nothing. On a frame cell it
    // opens the key editor; on a name it opens the material, or the external editor with Ctrl.
    if (!(bits & hitRow))
        return;
    if (bits & hitFrame)
        OnEditKey();
    else if (bits & hitName) {
        if (nFlags & MK_CONTROL)
            OnLaunchEditor();
        else
            OnEditMaterial();
    }
}

void CFrameView::OnRButtonDown(UINT nFlags, CPoint point)
{
    Default();
    UINT flags = clickRedraw | clickRight;
    if (nFlags & MK_CONTROL)
        flags |= clickControl;
    if (nFlags & MK_SHIFT)
        flags |= clickShift;
    // The click comes before the menu because ContextMenuItems judges the focused row and the
    // current frame, which the click may change.
    ClickAt(point.x, point.y, flags);
    // Paints now, so that the new selection is on screen while the menu holds up this function.
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    RedrawWorkspaceNow();
    ShowContextMenu(point.x, point.y);
}

// ---------------------------------------------------------------------------
// Drags from the timeline

BOOL CFrameView::TryStartDrag(UINT nHitBits, CPoint point)
{
    // One drag at a time: m_nDragKind stays set while RunDrag is inside its nested loop.
    if (m_bResizing || m_nDragKind != 0)
        return FALSE;
    if ((nHitBits & hitFrame) && (nHitBits & hitRow) && m_nCurrentFrame >= 1 && CanCopyKey())
        return StartKeyDrag();
    if ((nHitBits & hitName) && (nHitBits & hitRow)) {
        const std::vector<int> rows = SortedSelection();
        if (rows.empty())
            return FALSE;
        // Rows can be dragged only as one unbroken block: 3, 4, 5 will do, but 3, 5 will not.
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i] != rows[i - 1] + 1)
                return FALSE;
        return StartRowDrag(point);
    }
    return FALSE;
}

BOOL CFrameView::StartKeyDrag()
{
    // Each drag gets a new serial number, kept in the block and in the view. OwnDragKind compares
    // the two, which tells this drag from an earlier one or from another view's.
    HGLOBAL block = MakeKeyDragBlock(static_cast<DWORD>(m_nCurrentFrame), ++m_nDragSerial);
    if (block == nullptr)
        return FALSE;
    return RunDrag(block, m_cfKeyDrag, 1);
}

BOOL CFrameView::RunDrag(HGLOBAL hBlock, UINT nFormat, int nKind)
{
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(nFormat), hBlock);
    m_nDragKind = nKind;
    // Does not return until the drop or cancellation. The drag handlers of this same view may run
    // inside the call, and m_nDragKind tells them what is being dragged.
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    m_nDragKind = 0;
    // Takes down a picture that is still showing, for instance after a cancelled drag; it does
    // nothing if the drop has already removed it.
    EndDragImage();
    return effect != DROPEFFECT_NONE;
}

void CFrameView::FreeDragPicture()
{
    if (m_hDragPicture)
        ::DeleteObject(m_hDragPicture);
    m_hDragPicture = nullptr;
    m_cxDragPicture = m_cyDragPicture = 0;
}

BOOL CFrameView::StartRowDrag(CPoint point)
{
    FreeDragPicture();
    // As wide as the name column, and as high as the rows it shows, within
    // the rows' area: the rest of the picture would show as a white block.
    const int cx = std::max(1, m_nNameColumnWidth);
    const int rows = g_pSelection ? static_cast<int>(g_pSelection->GetCount()) : 0;
    // Three rows of height 32 need 3 * 33 = 99 pixels. In a client area 400 high the limit is 400
    // - 16 - 2 = 382, so 99 is used. The lower bound of 1 keeps the bitmap size valid.
    const int cy = std::max(1, std::min(m_cyClient - m_nHeaderBaseHeight - 2, rows * (m_nRowHeight + 1)));
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    m_hDragPicture = ::CreateCompatibleBitmap(screen, cx, cy);
    ::ReleaseDC(nullptr, screen);
    if (m_hDragPicture == nullptr) {
        ::DeleteDC(dc);
        return FALSE;
    }
    m_cxDragPicture = cx;
    m_cyDragPicture = cy;
    HGDIOBJ oldBitmap = ::SelectObject(dc, m_hDragPicture);
    ::PatBlt(dc, 0, 0, cx, cy, WHITENESS);
    HFONT font = ::CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, nullptr);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    // The rows in selection order, one under the other. Their evaluation
    // copies are made again when the timeline paints next.
    const int savedWidth = m_cxClient;
    // While the rows are drawn, the view counts as only as wide as the picture. The real width has
    // to be back before the drag starts, because the drop checks use it.
    m_cxClient = cx;
    int y = 0;
    for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount() && y < cy; ++i) {
        int row = static_cast<int>(g_pSelection->GetDword(static_cast<INT>(i)));
        // A selected row without a placement leaves its strip white; y moves on all the same.
        if (CProgramData* p = ProgramAt(row)) {
            RECT rc = {0, y, cx, y + m_nRowHeight};
            DrawItem(row, dc, rc, p, TRUE);
        }
        y += m_nRowHeight + 1;
    }
    m_cxClient = savedWidth;
    if (font) {
        ::SelectObject(dc, oldFont);
        ::DeleteObject(font);
    }
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);

    // The block carries the point of the picture that stays under the pointer: the x of the press,
    // and half a row down, 16 for a height of 32. ShowDragImage reads them back as the hot spot.
    HGLOBAL block = MakeRowDragBlock(static_cast<DWORD>(point.x), static_cast<DWORD>(m_nRowHeight / 2), ++m_nDragSerial);
    if (block == nullptr) {
        FreeDragPicture();
        return FALSE;
    }
    // m_hDragPicture has to live through the drag, since ShowDragImage may build its image list
    // from it again each time the pointer comes back to the view.
    const BOOL dropped = RunDrag(block, m_cfRowDrag, 2);
    FreeDragPicture();
    return dropped;
}

// ---------------------------------------------------------------------------
// Drops on the timeline

namespace {

// Which of this view's drags the data is: 1 key, 2 rows, 0 neither (another
// view's, another process's, or something else under the names).
int OwnDragKind(COleDataObject* pData, UINT cfKey, UINT cfRow, int nRunning, DWORD nSerial, TimelineDrag* pDrag)
{
    // With no drag running from this view, the data cannot be its own, whatever formats it offers.
    if (pData == nullptr || nRunning == 0)
        return 0;
    TimelineDrag drag;
    const UINT format = nRunning == 1 ? cfKey : cfRow;
    if (!pData->IsDataAvailable(static_cast<CLIPFORMAT>(format)))
        return 0;
    HGLOBAL h = pData->GetGlobalData(static_cast<CLIPFORMAT>(format));
    BOOL ok = nRunning == 1 ? ReadKeyDragBlock(h, drag) : ReadRowDragBlock(h, drag);
    if (h)
        GlobalFree(h);
    // A block of the right shape but with another serial number comes from a different drag, such
    // as one started in a second timeline, and is treated as foreign.
    if (!ok || drag.serial != nSerial)
        return 0;
    if (pDrag)
        *pDrag = drag;
    return nRunning;
}

CObjectData* DraggedMaterial(COleDataObject* pData)
{
    const UINT format = GetMaterialDragFormat();
    if (pData == nullptr || !pData->IsDataAvailable(static_cast<CLIPFORMAT>(format)))
        return nullptr;
    // The block is freed before the material is returned, so the pointer refers to an object
    // outside it. Null means that the data is no material drag.
    HGLOBAL h = pData->GetGlobalData(static_cast<CLIPFORMAT>(format));
    CObjectData* object = ReadMaterialDragBlock(h);
    if (h)
        GlobalFree(h);
    return object;
}

} // namespace

void CFrameView::EndDragImage()
{
    // m_hDragImage is set only while a drag image is active, so the function may be called at any
    // time and more than once. The image is taken off the window and the drag ended before the
    // list is destroyed.
    if (!m_hDragImage)
        return;
    ImageList_DragLeave(m_hWnd);
    ImageList_EndDrag();
    ImageList_Destroy(m_hDragImage);
    m_hDragImage = nullptr;
}

void CFrameView::ShowDragImage(COleDataObject* pDataObject, CPoint point)
{
    m_DragPoint = {point.x, point.y};
    // The image list already exists, so it is only locked to this window again and moved.
    if (m_hDragImage) {
        ImageList_DragEnter(m_hWnd, point.x, point.y);
        ImageList_DragMove(point.x, point.y);
        return;
    }
    TimelineDrag drag;
    const int kind = OwnDragKind(pDataObject, m_cfKeyDrag, m_cfRowDrag, m_nDragKind, m_nDragSerial, &drag);
    // Twice at most: a list that cannot be entered is made once more, then
    // the drag goes on without a picture.
    for (int attempt = 0; attempt < 2 && kind != 0 && !m_hDragImage; ++attempt) {
        HIMAGELIST list = nullptr;
        int hotX = 0, hotY = 0;
        if (kind == 2 && m_hDragPicture) {
            list = ImageList_Create(m_cxDragPicture, m_cyDragPicture, ILC_COLOR24 | ILC_MASK, 1, 1);
            // Black is the transparent colour: black pixels of the drawn rows let the timeline
            // show through.
            if (list)
                ImageList_AddMasked(list, m_hDragPicture, RGB(0, 0, 0));
            hotX = static_cast<int>(drag.a);
            hotY = static_cast<int>(drag.b);
        } else if (kind == 1) {
            list = ImageList_Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1);
            if (list)
                ImageList_AddIcon(list, ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_FV_KEY)));
            hotX = 7;
            hotY = 16;
        }
        // No picture to build from, or no list could be made: a second attempt would not help.
        if (list == nullptr)
            break;
        if (ImageList_BeginDrag(list, 0, hotX, hotY) && ImageList_DragEnter(m_hWnd, point.x, point.y)) {
            // The view takes ownership only when the image is really showing, and EndDragImage
            // destroys it later. In the other branch the list is destroyed here.
            m_hDragImage = list;
            ImageList_DragMove(point.x, point.y);
        } else {
            ImageList_EndDrag();
            ImageList_Destroy(list);
        }
    }
}

DROPEFFECT CFrameView::OnDragEnter(COleDataObject* pDataObject, DWORD, CPoint point)
{
    const int kind = OwnDragKind(pDataObject, m_cfKeyDrag, m_cfRowDrag, m_nDragKind, m_nDragSerial, nullptr);
    // A material gets no effect on entering; it is OnDragOver that accepts it. The timeline's own
    // drags are accepted anywhere at first, and OnDragOver then judges each position.
    if (kind == 0)
        return DROPEFFECT_NONE;
    ShowDragImage(pDataObject, point);
    return DROPEFFECT_COPY;
}

DROPEFFECT CFrameView::OnDragOver(COleDataObject* pDataObject, DWORD, CPoint point)
{
    const int kind = OwnDragKind(pDataObject, m_cfKeyDrag, m_cfRowDrag, m_nDragKind, m_nDragSerial, nullptr);
    if (kind != 0) {
        if (m_hDragImage) {
            ImageList_DragEnter(m_hWnd, point.x, point.y);
            if (point.x != m_DragPoint.x || point.y != m_DragPoint.y)
                ImageList_DragMove(point.x, point.y);
            m_DragPoint = {point.x, point.y};
        } else {
            ShowDragImage(pDataObject, point);
        }
    }
    if (kind == 2)
        return IsRowDropAllowed(point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (kind == 1) {
        int frame = 0, row = -1;
        UINT bits = HitTest(point.x, point.y, frame, row);
        // A key may go only to another frame of the focused row. DropKey makes the same checks
        // again, because the drop does not rely on the last answer given here.
        return (bits & hitRow) && (bits & hitFrame) && row == GetSelectedProgram() && frame != m_nCurrentFrame
                   ? DROPEFFECT_COPY
                   : DROPEFFECT_NONE;
    }
    return DraggedMaterial(pDataObject) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CFrameView::OnDragLeave()
{
    // Frees the image list too; if the pointer comes back during the same drag, ShowDragImage
    // makes a new one.
    EndDragImage();
    vel::DragDropView::OnDragLeave();
}

BOOL CFrameView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    // Outside a drag the view scrolls as any scrolling view does.
    if (!m_hDragImage)
        return CScrollView::OnScrollBy(sizeScroll, bDoScroll);
    // The caller is only asking whether scrolling is possible.
    if (!bDoScroll)
        return TRUE;
    // During a drag only the direction counts: each call scrolls by one line, sideways first when
    // both directions are given. SB_LINEUP and SB_LINEDOWN have the same values as SB_LINELEFT and
    // SB_LINERIGHT, so they serve for both bars.
    if (sizeScroll.cx < 0)
        Scroll(SB_HORZ, SB_LINEUP);
    else if (sizeScroll.cx > 0)
        Scroll(SB_HORZ, SB_LINEDOWN);
    else if (sizeScroll.cy > 0)
        Scroll(SB_VERT, SB_LINEDOWN);
    else
        Scroll(SB_VERT, SB_LINEUP);
    return TRUE;
}

BOOL CFrameView::IsRowDropAllowed(CPoint point)
{
    int frame = 0, row = -1;
    UINT bits = HitTest(point.x, point.y, frame, row);
    if (!(bits & hitRow) || row < 0)
        return FALSE;
    // A row cannot be dropped on one of the rows being dragged. DropRows depends on this: its
    // target must be among the rows that stay.
    return !(g_pSelection && g_pSelection->FindDword(DWORD(row), 0) >= 0);
}

BOOL CFrameView::DropRows(CPoint point)
{
    int frame = 0, target = -1;
    const UINT bits = HitTest(point.x, point.y, frame, target);
    if (!IsRowDropAllowed(point) || !(bits & hitName) || target < 0 || target >= g_ProgramList.GetSize())
        return FALSE;
    const std::vector<int> selected = SortedSelection();
    // back() is the highest selected row, so this one test covers them all and ProgramAt below
    // cannot return null for a row past the end.
    if (selected.empty() || selected.back() >= g_ProgramList.GetSize())
        return FALSE;
    std::vector<CProgramData*> moved, rest;
    for (int r : selected)
        moved.push_back(ProgramAt(r));
    CProgramData* targetProgram = ProgramAt(target);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        if (!std::binary_search(selected.begin(), selected.end(), static_cast<int>(i)))
            rest.push_back(static_cast<CProgramData*>(g_ProgramList[i]));
    // Going down, the block lands after the target; going up, before it. For rows A B C D E with B
    // and C dragged to D, the rest is A D E, D has index 1, and insert becomes 2: A D B C E.
    // Dropped on A, insert is 0: B C A D E.
    size_t insert = static_cast<size_t>(std::find(rest.begin(), rest.end(), targetProgram) - rest.begin());
    if (target > selected.front())
        ++insert;
    std::vector<CProgramData*> order(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(insert));
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), rest.begin() + static_cast<std::ptrdiff_t>(insert), rest.end());
    // The order holds the same placements as before, so the list is overwritten in place and keeps
    // its size.
    for (size_t i = 0; i < order.size(); ++i)
        g_ProgramList[static_cast<INT_PTR>(i)] = order[i];
    EmptySelectionList();
    // The selection follows the moved rows to their new places. The list exists, since it supplied
    // the rows that were moved.
    for (size_t i = 0; i < moved.size(); ++i)
        g_pSelection->AddDword(static_cast<DWORD>(insert + i));
    MarkModified();
    SaveUndoSnapshot("CProgramData::WriteDB", "CProgramData::WriteDB()1", "CProgramData::WriteDB()2");
    // Moving a block also shifts the rows between its old and new place, so every placement gets
    // its position as ID and is written again.
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        p->m_nID = static_cast<DWORD>(i);
        p->WriteDB();
    }
    InvalidateRows();
    UpdateLayout(1, 0);
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    RedrawWorkspaceNow();
    return TRUE;
}

BOOL CFrameView::DropKey(CPoint point)
{
    // The key being moved is the one at the current frame, which is where StartKeyDrag took it
    // from; the block itself is not read here.
    const int source = m_nCurrentFrame;
    CProgramData* p = FocusedProgram();
    int target = 0, row = -1;
    const UINT bits = HitTest(point.x, point.y, target, row);
    if (p == nullptr || point.x < 0 || point.y < 0 || point.x >= m_cxClient || point.y >= m_cyClient ||
        !(bits & hitFrame) || !(bits & hitRow) || (bits & hitName) || row != GetSelectedProgram() ||
        target == source || source >= g_nFrameCount || p->FindExactKey(source) < 0)
        return FALSE;
    // The key in the way is removed before the move, so that two keys never share a frame. If the
    // user declines, nothing has changed yet.
    if (p->FindExactKey(target) >= 0) {
        if (Ask(m_hWnd, "以前のキーに上書きしますか？") != IDOK)
            return FALSE;
        p->RemoveKeyAt(target);
    }
    p->MoveKey(source, target);
    p->ResetState();
    p->SeekFrame(0, 0, TRUE);
    MarkModified();
    SaveUndoSnapshot("CProgramData::WriteDB", "CProgramData::WriteDB()1", "CProgramData::WriteDB()2");
    p->WriteDB();
    InvalidateRows();
    // Clicks the drop point without clickRedraw, as the whole window is redrawn just below.
    ClickAt(point.x, point.y, 0);
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    RedrawWorkspaceNow();
    return TRUE;
}

BOOL CFrameView::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint point)
{
    const int kind = OwnDragKind(pDataObject, m_cfKeyDrag, m_cfRowDrag, m_nDragKind, m_nDragSerial, nullptr);
    // The drag image goes before the drop is carried out, since the drop may open a message box
    // and repaint the window.
    EndDragImage();
    if (kind == 2)
        return DropRows(point);
    if (kind == 1) {
        // The result is not passed on: even a refused overwrite counts as a drop that was taken.
        DropKey(point);
        return TRUE;
    }
    if (CObjectData* material = DraggedMaterial(pDataObject)) {
        // Mode 0: the point picks the frame column, and the placement itself starts at 0,0.
        AddNewProgramAndSelect(material, point.x, point.y, 0);
        return TRUE;
    }
    return FALSE;
}
