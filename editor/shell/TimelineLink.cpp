/*
 * Forwards timeline queries to the current link; without one they answer frame 1, nothing
 * selected, index -1 and ready, so callers need no null check.
 */
#include "editor/shell/TimelineLink.h"

CTimelineLink* g_pTimelineLink = nullptr;

INT TimelineCurrentFrame() { return g_pTimelineLink ? g_pTimelineLink->GetCurrentFrame() : 1; }

INT_PTR TimelineSelectionCount() { return g_pTimelineLink ? g_pTimelineLink->GetSelectionCount() : 0; }

INT TimelineSelectedIndex(INT_PTR i) { return g_pTimelineLink ? g_pTimelineLink->GetSelectedIndex(i) : -1; }

BOOL TimelineReady() { return g_pTimelineLink ? g_pTimelineLink->IsReady() : TRUE; }
