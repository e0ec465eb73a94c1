// The picture file types and the picture file-dialog filter.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// True for ".bmp", ".jpg", ".gif" and ".png", in any case, with or without
// the dot.
BOOL IsPictureFile(LPCTSTR lpszExtension);

extern CString g_PictureFileFilter;
