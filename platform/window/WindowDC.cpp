// Device contexts of windows over their back images.
#include "platform/window/WindowInternal.h"

#include "platform/gdi/SurfaceDC.h"

#include <cstring>

using vel::win::Find;

HDC GetDC(HWND hWnd)
{
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    if (!vel::GetWindowBackImage(hWnd, &bits, &width, &height, &pitch))
        return nullptr;
    return vel::CreateSurfaceDC(bits, width, height, pitch, 32, 0, 0, 0);
}

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND hWnd, HDC hDC)
{
    if (!hDC)
        return 0;
    DeleteDC(hDC);
    // What was drawn shows at the next paint.
    if (vel::win::Window* w = Find(hWnd); w && w->widget)
        w->widget->update();
    return 1;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps)
{
    if (!ps)
        return nullptr;
    // Cleared first, so a failed GetDC leaves hdc null and EndPaint has nothing to delete.
    std::memset(ps, 0, sizeof *ps);
    HDC dc = GetDC(hWnd);
    ps->hdc = dc;
    // The paint rectangle is the whole client area, whatever part was invalidated.
    GetClientRect(hWnd, &ps->rcPaint);
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    // Unlike ReleaseDC, no widget update is requested here, so ending a paint does not schedule
    // another one.
    if (ps && ps->hdc)
        DeleteDC(ps->hdc);
    return TRUE;
}
