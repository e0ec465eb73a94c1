// The scene's object lists shared by the editor's windows and the saver.
#pragma once

#include "platform/core/Arrays.h"

// The loaded materials (CObjectData*), the background excluded, in table
// order.
extern CPtrArray g_ObjectList;
// The placements (CProgramData*), drawn from the last to the first.
extern CPtrArray g_ProgramList;

// Delete every placement, or every material, from the last one; the list is
// left empty.
void DeleteAllPrograms();
void DeleteAllObjects();
// Both, the placements first, since they refer to their materials.
void DeleteScene();
