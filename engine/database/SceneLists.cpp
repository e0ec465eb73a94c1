#include "engine/database/SceneLists.h"

CPtrArray g_ObjectList;
CPtrArray g_ProgramList;
