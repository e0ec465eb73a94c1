/*
 * Keeps a context's viewport origin in its DC object, where these calls read and change it. Both
 * changing calls hand out the old origin before storing the new one, so a caller can restore it.
 */
#include "platform/gdi/Viewport.h"

#include "platform/gdi/GdiObjects.h"

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lpPoint)
{
    vel::gdi::DC* dc = vel::gdi::ToDC(hdc);
    if (!dc)
        return FALSE;
    if (lpPoint)
        *lpPoint = dc->viewportOrg;
    dc->viewportOrg = {x, y};
    return TRUE;
}

// A null lpPoint fails here, though the other two accept it.
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lpPoint)
{
    vel::gdi::DC* dc = vel::gdi::ToDC(hdc);
    if (!dc || !lpPoint)
        return FALSE;
    *lpPoint = dc->viewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint)
{
    vel::gdi::DC* dc = vel::gdi::ToDC(hdc);
    if (!dc)
        return FALSE;
    if (lpPoint)
        *lpPoint = dc->viewportOrg;
    dc->viewportOrg = {dc->viewportOrg.x + nXOffset, dc->viewportOrg.y + nYOffset};
    return TRUE;
}
