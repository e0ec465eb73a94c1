// The viewport origin of a device context: the device position that logical
// (0, 0) has. Blits (as destination and source), fills, pixels and text of
// the context take logical coordinates.
#pragma once

#include "platform/gdi/Gdi.h"

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lpPoint);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lpPoint);
BOOL OffsetViewportOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint);
