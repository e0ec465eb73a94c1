// Inside the display layer: what the test hooks set.
#pragma once

#include "platform/core/Types.h"

#include <vector>

namespace ddstate {

int DriverCount();
const std::vector<DWORD>* OfferedModesOverride();
DWORD DesktopDepth();
bool ScreenSizeOverride(int& width, int& height);
void CountPresent();
bool SharedPresentAllowed();

} // namespace ddstate
