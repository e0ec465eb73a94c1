// What the workspace view reads of the timeline, which owns the current
// frame and the selection: the timeline installs its link in
// g_pTimelineLink. Without a link the view shows frame 1 with nothing
// selected.
#pragma once

#include "platform/core/Types.h"

class CTimelineLink {
public:
    virtual ~CTimelineLink() = default;
    // The current frame (1 to g_nFrameCount - 1).
    virtual INT GetCurrentFrame() const = 0;
    // The selected placements as indexes of g_ProgramList, in selection
    // order; the last one is the focused placement.
    virtual INT_PTR GetSelectionCount() const = 0;
    virtual INT GetSelectedIndex(INT_PTR i) const = 0;
    // Whether the timeline's window exists; the view draws only then.
    virtual BOOL IsReady() const { return TRUE; }

    // The view's editing goes through the timeline too; without a timeline
    // these do nothing.
    // Adds the placement to the selection (bExclusive: selects it alone);
    // -1 empties the selection. Both views and the information window
    // follow at once.
    virtual void SelectPlacement(INT nIndex, BOOL bExclusive) {}
    // The keys of placements changed: the timeline shows them again
    // (its layout rebuilt without reloading its rows).
    virtual void KeysChanged() {}
    // Runs the timeline's own handler of the command (key edit, key delete,
    // material delete, material edit, external editor), when it exists.
    virtual void SendCommand(UINT nID) {}
    // The timeline's context menu at a screen point, for the window.
    virtual void ShowContextMenu(HWND hWnd, POINT ptScreen) {}
};

extern CTimelineLink* g_pTimelineLink;

// The link's answers, or frame 1, no selection and ready without one.
INT TimelineCurrentFrame();
INT_PTR TimelineSelectionCount();
INT TimelineSelectedIndex(INT_PTR i);
BOOL TimelineReady();
