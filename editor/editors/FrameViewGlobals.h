// The selection and the time display shared by the timeline, the workspace
// view, the information window and the key dialogs.
#pragma once

#include "platform/core/Types.h"

class CMemBlock;
class CFrameView;

// Selected placement indices (a DWORD list) in the order they were
// selected; the last one is the focused placement. Made by the timeline.
extern CMemBlock* g_pSelection;
// 1: the timeline's header, the frame editor's label and the key dialogs
// show seconds instead of frame numbers.
extern BYTE g_bHeadTimeView;
// The timeline of the frame editor while it exists (it owns the current
// frame).
extern CFrameView* g_pFrameView;
