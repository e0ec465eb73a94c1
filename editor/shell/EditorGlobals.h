// Settings of the editor that several of its windows share.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// "Config": the profile section of every editor setting.
extern const char* const g_ProfileSection;
// Bit 0: reopen the last project at start-up ("App Flag").
extern DWORD g_AppFlag;
// The tool windows shown: bit 0 material creation, bit 1 frame editor,
// bit 2 information window ("g_ViewDialogID").
extern DWORD g_ViewDialogID;
