/*
 * Holds the scene's two pointer lists and deletes what they point to.
 */
#include "engine/database/SceneLists.h"

#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"

CPtrArray g_ObjectList;
CPtrArray g_ProgramList;

void DeleteAllPrograms()
{
    for (INT_PTR i = g_ProgramList.GetSize() - 1; i >= 0; --i)
        delete static_cast<CProgramData*>(g_ProgramList[i]);
    // Until this runs the list still holds pointers to deleted placements, so no destructor called
    // above may walk it.
    g_ProgramList.RemoveAll();
}

void DeleteAllObjects()
{
    for (INT_PTR i = g_ObjectList.GetSize() - 1; i >= 0; --i)
        delete static_cast<CObjectData*>(g_ObjectList[i]);
    g_ObjectList.RemoveAll();
}

void DeleteScene()
{
    DeleteAllPrograms();
    DeleteAllObjects();
}
