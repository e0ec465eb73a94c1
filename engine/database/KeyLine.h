// Readers of single key lines of a placement's key script.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// The centre position of the line's first "move(" token: x is the number
// after the parenthesis, y the number after the next comma. Without the
// token the point is (0, 0) and the result FALSE. A value that is not a
// finite number reads as 0.
BOOL ParseMovePoint(const CString& line, double& x, double& y);
