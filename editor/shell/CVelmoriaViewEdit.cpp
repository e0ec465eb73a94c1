// The editing side of the workspace view: selecting placements with the
// mouse, moving them and their key points by drag and drop inside the view,
// scaling a single selection with its eight handles, nudging with the
// keyboard, and the commands the view hands to the timeline.
//
// An edit changes the placement in memory first, then marks the project
// modified, takes the undo snapshot and writes the placement's row. A drag
// or resize that ends where it began, or is cancelled, puts every placement
// back as it was and writes nothing.
#include "editor/shell/CVelmoriaView.h"

#include "editor/editors/CMaintainDropTarget.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/TimelineLink.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CProgramData.h"
#include "engine/database/KeyLine.h"
#include "engine/database/SceneLists.h"
#include "platform/core/Exceptions.h"
#include "platform/framework/COleDataSource.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/resources/Resources.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The undo snapshot's tags of a move and of a resize or nudge.
const char kMoveLabel[] = "DB_WRS_ProgramObjMove";
const char kMoveBefore[] = "DB_WRS_ProgramObjMove1";
const char kMoveAfter[] = "DB_WRS_ProgramObjMove2";
const char kSizeBefore[] = "m_BmpSizeChangFlag & 0x80A";
const char kSizeAfter[] = "m_BmpSizeChangFlag & 0x80B";

// A key point is hit within this many world units on both axes.
const double kKeyHitRange = 4.0;
// The object block: two signed 32-bit grab offsets per selected placement.
const size_t kObjectEntrySize = 8;
// The key block: placement index, grab offset x and y, key index.
const size_t kKeyBlockSize = 1024;
// Scales a resize can give.
const double kMinScale = 0.001;
const double kMaxScale = 50.0;

// The view's key table, loaded once.
HACCEL s_hViewAccel = nullptr;

int Trunc(double v) { return static_cast<int>(v); }

void PutInt(BYTE* p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }

std::int32_t GetInt(const BYTE* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Drags the block, offered in the view's format, to wherever the user drops
// it. hCurrentDrag names the block while the drag runs, so that the view
// knows its own drag when the block comes over it.
DROPEFFECT RunBlockDrag(HGLOBAL hBlock, UINT nFormat, HGLOBAL& hCurrentDrag)
{
    hCurrentDrag = hBlock;
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(nFormat), hBlock);
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    hCurrentDrag = nullptr;
    return effect;
}

CProgramData* PlacementAt(INT nIndex)
{
    if (nIndex < 0 || nIndex >= g_ProgramList.GetSize())
        return nullptr;
    return static_cast<CProgramData*>(g_ProgramList[nIndex]);
}

bool IsSelected(INT nIndex)
{
    for (INT_PTR i = 0, n = TimelineSelectionCount(); i < n; ++i)
        if (TimelineSelectedIndex(i) == nIndex)
            return true;
    return false;
}

void SelectPlacement(INT nIndex, BOOL bExclusive)
{
    if (g_pTimelineLink)
        g_pTimelineLink->SelectPlacement(nIndex, bExclusive);
}

void TimelineKeysChanged()
{
    if (g_pTimelineLink)
        g_pTimelineLink->KeysChanged();
}

void TimelineCommand(UINT nID)
{
    if (g_pTimelineLink)
        g_pTimelineLink->SendCommand(nID);
}

void MarkModified() { g_ProjectFlags |= kProjectModified; }

// The size cursor of a handle: the corners diagonal, the middles straight.
LPCTSTR HandleCursor(int nHandle)
{
    switch (nHandle) {
    case 1:
    case 5: return IDC_SIZENWSE;
    case 2:
    case 6: return IDC_SIZENS;
    case 3:
    case 7: return IDC_SIZENESW;
    case 4:
    case 8: return IDC_SIZEWE;
    default: return IDC_ARROW;
    }
}

// A scale that stays visible and finite: never below 0.001 in size (a
// vanishing one becomes +0.001), never beyond 50 either way.
double ClampScale(double v)
{
    if (std::fabs(v) < kMinScale)
        return kMinScale;
    return std::max(-kMaxScale, std::min(kMaxScale, v));
}

bool SamePosition(const CProgramData& a, const CProgramData& b)
{
    if (!a.m_pGraphicMove || !b.m_pGraphicMove)
        return a.m_pGraphicMove == b.m_pGraphicMove;
    return a.m_pGraphicMove->GetX() == b.m_pGraphicMove->GetX() && a.m_pGraphicMove->GetY() == b.m_pGraphicMove->GetY();
}

// The point of a key line's "move(" token; false without one.
bool KeyPoint(const CProgramData& p, int nKey, double& x, double& y)
{
    return nKey >= 0 && nKey < p.GetKeyCount() && ParseMovePoint(p.GetKeyLines()[nKey], x, y);
}

} // namespace

// ---------------------------------------------------------------- selection

CProgramData* CVelmoriaView::SelectedPlacement(INT_PTR nEntry) const
{
    return PlacementAt(TimelineSelectedIndex(nEntry));
}

CProgramData* CVelmoriaView::SinglePlacement() const
{
    return TimelineSelectionCount() == 1 ? SelectedPlacement(0) : nullptr;
}

void CVelmoriaView::RefreshInformation(int nFrame)
{
    if (g_FrameViewHooks.refreshInformation)
        g_FrameViewHooks.refreshInformation(nFrame);
}

INT CVelmoriaView::HitTestPlacement(INT nIndex, POINT ptWorld, UINT nFlags)
{
    CProgramData* p = PlacementAt(nIndex);
    if (!p || !IsShownForEditing(*p) || p->m_nPriority < 0)
        return -1;
    RECT rc;
    p->GetBoundingRect(rc);
    if (ptWorld.x < rc.left - 1 || ptWorld.x > rc.right + 1 || ptWorld.y < rc.top - 1 || ptWorld.y > rc.bottom + 1)
        return -1;
    if (nFlags & (MK_SHIFT | MK_CONTROL)) {
        SelectPlacement(nIndex, FALSE);
        return -2;
    }
    if (!IsSelected(nIndex))
        SelectPlacement(nIndex, TRUE);
    return nIndex;
}

INT CVelmoriaView::SelectAt(UINT nFlags, CPoint point)
{
    POINT world = point;
    ClientToCanvas(world);
    const bool adding = (nFlags & (MK_SHIFT | MK_CONTROL)) != 0;
    if (!adding) {
        // The focused placement keeps the selection when it is clicked
        // again, even where another lies over it.
        const INT_PTR count = TimelineSelectionCount();
        if (count > 0) {
            const INT result = HitTestPlacement(TimelineSelectedIndex(count - 1), world, nFlags);
            if (result != -1)
                return result;
        }
    }
    // With Shift or Ctrl every placement under the point joins; nothing was
    // hit only when none of them was.
    bool hit = false;
    INT result = -1;
    for (INT i = 0; i < static_cast<INT>(g_ProgramList.GetSize()); ++i) {
        const INT r = HitTestPlacement(i, world, nFlags);
        if (r == -1)
            continue;
        if (!adding)
            return r;
        hit = true;
        result = r;
    }
    if (hit)
        return result;
    SelectPlacement(-1, TRUE);
    return -1;
}

// ---------------------------------------------------------------- mouse

void CVelmoriaView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_hWnd && ::GetFocus() != m_hWnd)
        SetFocus();
    if (g_ProgramList.GetSize() == 0 || (m_nHandleState & handleResizing))
        return;
    POINT world = point;
    ClientToCanvas(world);
    if (CProgramData* p = SinglePlacement()) {
        if (!m_hKeyDrag && IsShownForEditing(*p)) {
            const int key = KeyPointAt(*p, world);
            if (key > 0) {
                RunKeyDrag(TimelineSelectedIndex(0), key, world);
                return;
            }
        }
        // The handle under the press itself, not only under the last move.
        UpdateHandleHover(world);
        if ((m_nHandleState & handleMask) && StartResize(m_nHandleState & handleMask))
            return;
    }
    SelectAt(nFlags, point);
    RunObjectDrag(point);
}

void CVelmoriaView::OnMouseMove(UINT nFlags, CPoint point)
{
    POINT world = point;
    ClientToCanvas(world);
    if (m_nHandleState & handleResizing) {
        if (!m_hObjectDrag && SinglePlacement() && SinglePlacement() == PlacementAt(m_nResizeIndex))
            ResizeTo(world);
        ::SetCursor(::LoadCursor(nullptr, HandleCursor(m_nHandleState & handleMask)));
    } else {
        UpdateHandleHover(world);
    }
    CScrollView::OnMouseMove(nFlags, point);
}

void CVelmoriaView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nHandleState & handleResizing)
        EndResize();
    CScrollView::OnLButtonUp(nFlags, point);
}

void CVelmoriaView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_hWnd && ::GetFocus() != m_hWnd)
        SetFocus();
    if (m_nHandleState & handleResizing)
        return;
    if (SelectAt(nFlags, point) == -1)
        return;
    POINT screen = point;
    ClientToScreen(&screen);
    if (g_pTimelineLink)
        g_pTimelineLink->ShowContextMenu(m_hWnd, screen);
}

void CVelmoriaView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CScrollView::OnLButtonDblClk(nFlags, point);
    if (TimelineSelectionCount() != 1)
        return;
    TimelineCommand((nFlags & MK_CONTROL) ? ID_EDITOR_LAUNCH : ID_KEY_EDIT);
}

BOOL CVelmoriaView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (const int handle = m_nHandleState & handleMask) {
        ::SetCursor(::LoadCursor(nullptr, HandleCursor(handle)));
        return TRUE;
    }
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

void CVelmoriaView::OnDropFiles(HDROP hDropInfo)
{
    if (::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0) == 0) {
        CScrollView::OnDropFiles(hDropInfo);
        return;
    }
    // Each file becomes a material with a placement at the drop point (a
    // project file is opened instead); the materials dialog owns the drop.
    if (g_FrameViewHooks.dropFiles)
        g_FrameViewHooks.dropFiles(hDropInfo, 2);
    else
        ::DragFinish(hDropInfo);
}

// ---------------------------------------------------------------- key points

int CVelmoriaView::KeyPointAt(CProgramData& placement, POINT ptWorld) const
{
    // Keys 1 on (key 0 is the header key); the last one that hits wins.
    int found = 0;
    for (int k = 1; k < placement.GetKeyCount(); ++k) {
        double x, y;
        if (KeyPoint(placement, k, x, y) && std::fabs(ptWorld.x - x) <= kKeyHitRange &&
            std::fabs(ptWorld.y - y) <= kKeyHitRange)
            found = k;
    }
    return found;
}

void CVelmoriaView::RunKeyDrag(INT nIndex, int nKey, POINT ptWorld)
{
    CProgramData* p = PlacementAt(nIndex);
    if (!p || nKey <= 0 || nKey >= p->GetKeyCount())
        return;
    CProgramData before;
    before.Copy(*p);
    const int keyFrame = static_cast<int>(p->GetKeyFrames()[nKey]);
    RefreshInformation(keyFrame);

    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kKeyBlockSize);
    if (!hBlock)
        return;
    POINT keyPoint;
    p->GetMovePointAt(keyFrame, keyPoint);
    BYTE* b = static_cast<BYTE*>(::GlobalLock(hBlock));
    PutInt(b, nIndex);
    PutInt(b + 4, ptWorld.x - keyPoint.x);
    PutInt(b + 8, ptWorld.y - keyPoint.y);
    PutInt(b + 12, nKey);
    ::GlobalUnlock(hBlock);

    const DROPEFFECT effect = RunBlockDrag(hBlock, m_nKeyFormat, m_hKeyDrag);

    // Only a drop on the view that moved the key is written.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool hadPoint = KeyPoint(before, nKey, x0, y0);
    const bool hasPoint = KeyPoint(*p, nKey, x1, y1);
    const bool moved = (effect & DROPEFFECT_COPY) && (hadPoint != hasPoint || x0 != x1 || y0 != y1);
    if (moved) {
        MarkModified();
        SaveUndoSnapshot(kMoveLabel, kMoveBefore, kMoveAfter);
        p->WriteDB();
        TimelineKeysChanged();
    } else {
        p->Copy(before);
    }
    RefreshInformation(TimelineCurrentFrame());
    Redraw();
}

DROPEFFECT CVelmoriaView::DragKeyOver(CPoint point)
{
    if (!m_hKeyDrag || ::GlobalSize(m_hKeyDrag) < 16)
        return DROPEFFECT_NONE;
    const BYTE* b = static_cast<const BYTE*>(::GlobalLock(m_hKeyDrag));
    const INT index = GetInt(b);
    const std::int32_t offsetX = GetInt(b + 4), offsetY = GetInt(b + 8);
    const INT key = GetInt(b + 12);
    ::GlobalUnlock(m_hKeyDrag);
    CProgramData* p = PlacementAt(index);
    if (!p || key <= 0 || key >= p->GetKeyCount())
        return DROPEFFECT_NONE;
    const int keyFrame = static_cast<int>(p->GetKeyFrames()[key]);
    POINT world = point;
    ClientToCanvas(world);
    p->SetPositionKey(keyFrame, double(world.x - offsetX), double(world.y - offsetY), FALSE);
    RefreshInformation(keyFrame);
    Redraw();
    return DROPEFFECT_COPY;
}

// ---------------------------------------------------------------- moving

void CVelmoriaView::RunObjectDrag(CPoint point)
{
    const INT_PTR count = TimelineSelectionCount();
    if (count <= 0)
        return;
    // Full copies, so that whatever the drag wrote can be taken back.
    std::vector<CProgramData*> placements(static_cast<size_t>(count));
    std::vector<std::unique_ptr<CProgramData>> before(static_cast<size_t>(count));
    bool anyShown = false;
    for (INT_PTR i = 0; i < count; ++i) {
        CProgramData* p = SelectedPlacement(i);
        if (!p || std::find(placements.begin(), placements.begin() + i, p) != placements.begin() + i)
            continue;  // an entry twice is handled once
        placements[size_t(i)] = p;
        before[size_t(i)] = std::make_unique<CProgramData>();
        before[size_t(i)]->Copy(*p);
        anyShown = anyShown || IsShownForEditing(*p);
    }
    if (!anyShown || !placements.back() || !IsShownForEditing(*placements.back()))
        return;

    POINT world = point;
    ClientToCanvas(world);
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kObjectEntrySize * size_t(count));
    if (!hBlock)
        return;
    BYTE* b = static_cast<BYTE*>(::GlobalLock(hBlock));
    for (INT_PTR i = 0; i < count; ++i) {
        POINT pos = {0, 0};
        if (CProgramData* p = SelectedPlacement(i))
            p->GetPosition(pos);
        PutInt(b + kObjectEntrySize * size_t(i), world.x - pos.x);
        PutInt(b + kObjectEntrySize * size_t(i) + 4, world.y - pos.y);
    }
    ::GlobalUnlock(hBlock);

    const DROPEFFECT effect = RunBlockDrag(hBlock, m_nObjectFormat, m_hObjectDrag);

    // A drop on the view keeps the placements that moved; everything else
    // (a click, a cancelled drag, a placement that stayed) goes back to its
    // copy.
    const bool dropped = (effect & DROPEFFECT_COPY) != 0;
    std::vector<CProgramData*> moved;
    for (size_t i = 0; i < placements.size(); ++i) {
        CProgramData* p = placements[i];
        if (!p)
            continue;
        if (dropped && !SamePosition(*p, *before[i]))
            moved.push_back(p);
        else
            p->Copy(*before[i]);
    }
    if (!moved.empty()) {
        const int frame = TimelineCurrentFrame();
        MarkModified();
        SaveUndoSnapshot(kMoveLabel, kMoveBefore, kMoveAfter);
        for (CProgramData* p : moved) {
            p->SetPositionKey(frame, p->m_pGraphicMove->GetX(), p->m_pGraphicMove->GetY(), FALSE);
            p->WriteDB();
        }
    }
    TimelineKeysChanged();
    Redraw();
}

DROPEFFECT CVelmoriaView::DragObjectsOver(CPoint point)
{
    if (!m_hObjectDrag)
        return DROPEFFECT_NONE;
    const size_t entries =
        std::min(static_cast<size_t>(std::max<INT_PTR>(0, TimelineSelectionCount())),
                 ::GlobalSize(m_hObjectDrag) / kObjectEntrySize);
    POINT world = point;
    ClientToCanvas(world);
    const int frame = TimelineCurrentFrame();
    const BYTE* b = static_cast<const BYTE*>(::GlobalLock(m_hObjectDrag));
    for (size_t i = 0; i < entries; ++i) {
        CProgramData* p = SelectedPlacement(static_cast<INT_PTR>(i));
        if (!p || !IsShownForEditing(*p))
            continue;
        const std::int32_t offsetX = GetInt(b + kObjectEntrySize * i), offsetY = GetInt(b + kObjectEntrySize * i + 4);
        p->SetPositionKey(frame, double(world.x - offsetX), double(world.y - offsetY), FALSE);
    }
    ::GlobalUnlock(m_hObjectDrag);
    Redraw();
    RefreshInformation(frame);
    return DROPEFFECT_COPY;
}

// ---------------------------------------------------------------- drop target

DROPEFFECT CVelmoriaView::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return OnDragOver(pDataObject, dwKeyState, point);
}

DROPEFFECT CVelmoriaView::OnDragOver(COleDataObject* pDataObject, DWORD, CPoint point)
{
    if (!pDataObject)
        return DROPEFFECT_NONE;
    // The format says which drag of the view runs; the block is the view's
    // own.
    const bool objects = m_hObjectDrag && pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(m_nObjectFormat));
    const bool key = !objects && m_hKeyDrag && pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(m_nKeyFormat));
    try {
        if (objects)
            return DragObjectsOver(point);
        if (key)
            return DragKeyOver(point);
        if (CMaintainDropTarget::OffersMaterial(pDataObject)) {
            // A material from the materials list: only its picture follows.
            CMaintainDropTarget::MoveDragImage(point.x, point.y);
            return DROPEFFECT_COPY;
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        if (objects || key)
            return DROPEFFECT_COPY;  // the drag goes on
    }
    return DROPEFFECT_NONE;
}

void CVelmoriaView::OnDragLeave()
{
    CMaintainDropTarget::EndDragImage();
    vel::DragDropView::OnDragLeave();
}

BOOL CVelmoriaView::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint point)
{
    const DROPEFFECT effect = OnDragOver(pDataObject, 0, point);
    if (!m_hObjectDrag && !m_hKeyDrag)
        CMaintainDropTarget::EndDragImage();  // nothing is added to the world
    return effect != DROPEFFECT_NONE;
}

// ---------------------------------------------------------------- handles

void CVelmoriaView::UpdateHandleHover(POINT ptWorld)
{
    if (m_nHandleState & handleResizing)
        return;
    const int was = m_nHandleState & handleMask;
    m_nHandleState &= BYTE(~handleMask);
    CProgramData* p = SinglePlacement();
    if (!m_hObjectDrag && p && p->m_pGraphicMove && IsShownForEditing(*p)) {
        RECT rc;
        p->GetBoundingRect(rc);
        const int cx = Trunc(std::fabs(p->GetMediaWidth() * p->m_dScaleX) * 0.5 + rc.left + 1);
        const int cy = Trunc(std::fabs(p->GetMediaHeight() * p->m_dScaleY) * 0.5 + rc.top + 1);
        struct Span {
            int lo, hi;
        };
        const Span left = {rc.left - 4, rc.left + 1}, centre = {cx - 3, cx + 2}, right = {rc.right - 1, rc.right + 4};
        const Span top = {rc.top - 4, rc.top + 1}, middle = {cy - 3, cy + 2}, bottom = {rc.bottom - 1, rc.bottom + 4};
        const struct {
            Span column, row;
        } zones[8] = {{left, top},     {centre, top},    {right, top},  {right, middle},
                      {right, bottom}, {centre, bottom}, {left, bottom}, {left, middle}};
        for (int h = 0; h < 8; ++h) {
            const Span& c = zones[h].column;
            const Span& r = zones[h].row;
            if (ptWorld.x >= c.lo && ptWorld.x <= c.hi && ptWorld.y >= r.lo && ptWorld.y <= r.hi)
                m_nHandleState = BYTE((m_nHandleState & ~handleMask) | (h + 1));
        }
    }
    const int now = m_nHandleState & handleMask;
    if (now)
        ::SetCursor(::LoadCursor(nullptr, HandleCursor(now)));
    else if (was)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CVelmoriaView::StartResize(int nHandle)
{
    CProgramData* p = SinglePlacement();
    if (!p || (m_nHandleState & handleResizing) || p->GetMoveType() == CGraphicMove::kRandom)
        return FALSE;
    delete m_pResizeBackup;
    m_pResizeBackup = new CProgramData;
    m_pResizeBackup->Copy(*p);
    m_nResizeIndex = TimelineSelectedIndex(0);
    SetCapture();
    ::SetCursor(::LoadCursor(nullptr, HandleCursor(nHandle)));
    m_nMirrorState = BYTE((p->m_dScaleX < 0 ? mirrorX : 0) | (p->m_dScaleY < 0 ? mirrorY : 0));
    m_nHandleState = BYTE(nHandle | handleResizing);
    return TRUE;
}

void CVelmoriaView::ResizeTo(POINT ptWorld)
{
    CProgramData* p = PlacementAt(m_nResizeIndex);
    if (!p)
        return;
    const int frame = TimelineCurrentFrame();
    const int handle = m_nHandleState & handleMask;
    p->SeekFrame(frame, 0, TRUE);
    POINT pos;
    p->GetPosition(pos);
    // Half the medium's size; a medium one pixel wide (or high) has no half
    // to scale by, and that axis stays as it is.
    const int hw = p->GetMediaWidth() / 2, hh = p->GetMediaHeight() / 2;
    const bool horizontal = handle != 2 && handle != 6, vertical = handle != 4 && handle != 8;
    if (horizontal && hw != 0) {
        const int sign = (handle == 3 || handle == 4 || handle == 5) ? -1 : 1;
        double scale = double(pos.x - ptWorld.x) / double(hw * sign);
        if (m_nMirrorState & mirrorX)
            scale = -scale;
        p->m_dScaleX = ClampScale(scale);
    }
    if (vertical && hh != 0) {
        const int sign = (handle == 5 || handle == 6 || handle == 7) ? -1 : 1;
        double scale = double(pos.y - ptWorld.y) / double(hh * sign);
        if (m_nMirrorState & mirrorY)
            scale = -scale;
        p->m_dScaleY = ClampScale(scale);
    }
    p->WriteKey(frame, FALSE);
    RefreshInformation(frame);
    Redraw();
}

CProgramData* CVelmoriaView::PutBackResize(std::unique_ptr<CProgramData>& backup)
{
    ::ReleaseCapture();
    m_nHandleState = 0;
    CProgramData* p = PlacementAt(m_nResizeIndex);
    backup.reset(m_pResizeBackup);
    m_pResizeBackup = nullptr;
    m_nResizeIndex = -1;
    if (p && backup) {
        backup->SeekFrame(TimelineCurrentFrame(), 0, TRUE);
        p->Copy(*backup);
    }
    return p;
}

void CVelmoriaView::EndResize()
{
    const CProgramData* resized = PlacementAt(m_nResizeIndex);
    const double scaleX = resized ? resized->m_dScaleX : 0, scaleY = resized ? resized->m_dScaleY : 0;
    std::unique_ptr<CProgramData> backup;
    CProgramData* p = PutBackResize(backup);
    // A press on a handle that changed nothing writes nothing.
    if (p && backup && (scaleX != backup->m_dScaleX || scaleY != backup->m_dScaleY)) {
        const int frame = TimelineCurrentFrame();
        p->m_dScaleX = scaleX;
        p->m_dScaleY = scaleY;
        p->WriteKey(frame, FALSE);
        MarkModified();
        SaveUndoSnapshot(kMoveLabel, kSizeBefore, kSizeAfter);
        p->WriteDB();
        TimelineKeysChanged();
    }
    Redraw();
}

void CVelmoriaView::CancelResize()
{
    if (!(m_nHandleState & handleResizing))
        return;
    std::unique_ptr<CProgramData> backup;
    PutBackResize(backup);
    Redraw();
}

// ---------------------------------------------------------------- keyboard

void CVelmoriaView::Nudge(int nAxis, int nStepClass, int nDirection)
{
    static const int kSteps[3] = {1, 5, 10};
    if (nStepClass < 0 || nStepClass > 2 || (m_nHandleState & handleResizing))
        return;
    const double step = kSteps[nStepClass] * (nDirection < 0 ? -1.0 : 1.0);
    const int frame = TimelineCurrentFrame();
    std::vector<CProgramData*> moved;
    for (INT_PTR i = 0, n = TimelineSelectionCount(); i < n; ++i) {
        CProgramData* p = SelectedPlacement(i);
        if (!p || !p->m_pGraphicMove || std::find(moved.begin(), moved.end(), p) != moved.end())
            continue;
        p->SeekFrame(frame, 0, TRUE);
        if (!IsShownForEditing(*p))
            continue;
        double x = p->m_pGraphicMove->GetX(), y = p->m_pGraphicMove->GetY();
        (nAxis == axisX ? x : y) += step;
        p->SetPositionKey(frame, x, y, FALSE);
        moved.push_back(p);
    }
    if (moved.empty())
        return;
    MarkModified();
    SaveUndoSnapshot(kMoveLabel, kSizeBefore, kSizeAfter);
    for (CProgramData* p : moved)
        p->WriteDB();
    TimelineKeysChanged();
    Redraw();
}

void CVelmoriaView::HandleKey(UINT nChar)
{
    switch (nChar) {
    case VK_ESCAPE: CancelResize(); break;
    case VK_LEFT: Nudge(axisX, 0, -1); break;
    case VK_RIGHT: Nudge(axisX, 0, 1); break;
    case VK_UP: Nudge(axisY, 0, -1); break;
    case VK_DOWN: Nudge(axisY, 0, 1); break;
    default: break;
    }
}

void CVelmoriaView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    HandleKey(nChar);
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CVelmoriaView::PreTranslateMessage(MSG* pMsg)
{
    if (!s_hViewAccel)
        s_hViewAccel = ::LoadAccelerators(GetProgramResourceModule(), MAKEINTRESOURCE(IDR_VIEW_ACCEL));
    if (s_hViewAccel && m_hWnd && ::TranslateAccelerator(m_hWnd, s_hViewAccel, pMsg))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_DELETE: HandleKey(static_cast<UINT>(pMsg->wParam)); return TRUE;
        default: break;
        }
    }
    return CScrollView::PreTranslateMessage(pMsg);
}

BOOL CVelmoriaView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CScrollView::OnCommand(wParam, lParam))
        return TRUE;
    // The key table's commands that the view has no handler for (undo,
    // redo, the key clipboard, previous and next key, play) go on to the
    // frame, as its own menu and keys would send them.
    CFrameWnd* pFrame = GetParentFrame();
    if (lParam != 0 || !pFrame || !pFrame->m_hWnd)
        return FALSE;
    pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CVelmoriaView::OnNudgeCommand(UINT nID)
{
    switch (nID) {
    case ID_VIEW_NUDGE_LEFT5: Nudge(axisX, 1, -1); break;
    case ID_VIEW_NUDGE_RIGHT5: Nudge(axisX, 1, 1); break;
    case ID_VIEW_NUDGE_UP5: Nudge(axisY, 1, -1); break;
    case ID_VIEW_NUDGE_DOWN5: Nudge(axisY, 1, 1); break;
    case ID_VIEW_NUDGE_LEFT10: Nudge(axisX, 2, -1); break;
    case ID_VIEW_NUDGE_RIGHT10: Nudge(axisX, 2, 1); break;
    case ID_VIEW_NUDGE_UP10: Nudge(axisY, 2, -1); break;
    case ID_VIEW_NUDGE_DOWN10: Nudge(axisY, 2, 1); break;
    default: break;
    }
}

void CVelmoriaView::OnKeyEdit() { TimelineCommand(ID_KEY_EDIT); }
void CVelmoriaView::OnKeyDelete() { TimelineCommand(ID_KEY_DELETE); }
void CVelmoriaView::OnMaterialDelete() { TimelineCommand(ID_MATERIAL_DELETE); }
void CVelmoriaView::OnMaterialEdit() { TimelineCommand(ID_MATERIAL_EDIT); }
void CVelmoriaView::OnEditorLaunch() { TimelineCommand(ID_EDITOR_LAUNCH); }
