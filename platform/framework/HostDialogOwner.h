// Internal to the layer: the host widget a common dialog of the framework
// opens over. Only platform/ .cpp files include this header.
#pragma once

#include "platform/window/WinUser.h"

class QWidget;

namespace vel {

// The widget of the owner window, or of the application's main window when
// there is no owner; null when neither is a window of ours.
QWidget* HostDialogOwner(HWND owner);

} // namespace vel
