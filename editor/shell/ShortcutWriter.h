// Shortcuts of the program in the user's shell folders.
#pragma once

#include "platform/core/Types.h"

// Writes a shell link to lpszLinkPath with the arguments, description,
// working folder, icon and target, in that order. The result of the last
// failing step, or of the save.
HRESULT CreateShortcut(LPCTSTR lpszTarget, LPCTSTR lpszLinkPath, LPCTSTR lpszArguments, LPCTSTR lpszDescription,
                       LPCTSTR lpszWorkingDir, LPCTSTR lpszIconPath, int nIconIndex);
