// Conversion of the programs' code-page-932 text to UTF-16, as the picture
// loader hands file names to the surface factory.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Unknown.h"

#define CP_ACP 0

// Converts mbLen bytes (-1: up to and including the terminating zero) into
// at most wideLen UTF-16 units; returns the number of units written (with
// wideLen 0: needed), 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR mb, int mbLen, WCHAR* wide, int wideLen);
