// Replacing a file by a copy of another without ever leaving a half-written
// file under the destination's name.
#pragma once

#include "platform/core/Types.h"

// Copies lpszSource to a new file in the destination's folder and renames it
// over lpszDest. With bSync the copy is flushed to the disk before the
// rename. On failure (a full disk, a missing source, a file in use) the
// destination is as it was, no new file is left behind, and FALSE returns.
BOOL ReplaceFileSafely(LPCTSTR lpszSource, LPCTSTR lpszDest, BOOL bSync);
