// The range that the frame editor's real-time play and the exports use: its
// globals belong to the play settings (editor/export/PlayRange.h); the
// timeline adds the end of the automatic range.
#pragma once

#include "editor/export/PlayRange.h"
#include "platform/core/Types.h"

// The end of the automatic range: the largest frame of the last key that
// seeking each placement to the last frame applies (g_nFrameCount at most).
int GetLastKeyFrame();
