// Raises the project's frame count (never lowers it): the settings row and
// the project globals take the new count. FALSE when it could not be stored.
#pragma once

#include "platform/core/Types.h"

BOOL RaiseFrameLimit(LONG lFrameCount);
