// Tells a screen saver made by this system from any other program: its
// version block names one of our two saver descriptions and our product.
// The background editor and the saver make the same test through this.
#pragma once

#include "platform/core/Types.h"

// FALSE for a file without a version block or with other values.
BOOL IsOwnSaverFile(LPCTSTR lpszPath);
