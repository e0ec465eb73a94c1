// Raises the project's frame count (never lowers it) through the project
// settings dialog's frame-count path, which needs no window: the settings
// row and the project globals take the new count, every placement's key
// script is rewritten and the frame editor reloads its rows. The project is
// marked modified; the caller takes the undo snapshot of its edit. FALSE
// when the count is not above the current one or could not be stored.
#pragma once

#include "platform/core/Types.h"

BOOL RaiseFrameLimit(LONG lFrameCount);
