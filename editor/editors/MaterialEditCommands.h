// The two commands that run a material editor: a new material of a kind
// (placed once at the current frame), and the material of a placement.
#pragma once

#include "platform/core/CString.h"

// kind: "bmp", "avi", "wav", "strings", "watch" or "連続画像".
void Action_NewCObjectEditDialog(CString strKind);
// nIndex: a placement of g_ProgramList; -1 does nothing.
void Action_CObjectEditDialog(int nIndex);
