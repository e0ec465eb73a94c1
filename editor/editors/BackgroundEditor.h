// Runs the background editor modally; TRUE when it ended with OK (the
// background row was written).
#pragma once

#include "platform/core/Types.h"

class CWnd;

BOOL RunBackgroundEditor(CWnd* pParent);
