/*
 * Maps an owner handle to its widget; a non-null handle that Find rejects gives null, without
 * trying the main window.
 */
#include "platform/framework/HostDialogOwner.h"

#include "platform/framework/CWnd.h"
#include "platform/window/WindowInternal.h"

QWidget* vel::HostDialogOwner(HWND owner)
{
    if (!owner)
        if (CWnd* main = AfxGetMainWnd())
            owner = main->m_hWnd;
    vel::win::Window* w = vel::win::Find(owner);
    return w ? w->widget.data() : nullptr;
}
