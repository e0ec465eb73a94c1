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
};

extern CTimelineLink* g_pTimelineLink;

// The link's answers, or frame 1, no selection and ready without one.
INT TimelineCurrentFrame();
INT_PTR TimelineSelectionCount();
INT TimelineSelectedIndex(INT_PTR i);
BOOL TimelineReady();
