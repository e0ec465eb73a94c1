/*
 * Gives the shared editor settings their starting values; 7 sets all three tool-window bits.
 */
#include "editor/shell/EditorGlobals.h"

const char* const g_ProfileSection = "Config";
DWORD g_AppFlag = 1;
DWORD g_ViewDialogID = 7;
