// The scene's object lists shared by the editor's windows and the saver.
#pragma once

#include "platform/core/Arrays.h"

// The loaded materials (CObjectData*), the background excluded, in table
// order.
extern CPtrArray g_ObjectList;
// The placements (CProgramData*), drawn from the last to the first.
extern CPtrArray g_ProgramList;
