// The framework's start-up calls for the desktop: OLE and the control
// container (nothing to set up here, so they succeed), the shell's open
// command and the registration of the application's document types.
#pragma once

#include "platform/core/Types.h"

// TRUE: OLE is ready (drag and drop and the clipboard need no set-up).
BOOL AfxOleInit();
void AfxEnableControlContainer();
