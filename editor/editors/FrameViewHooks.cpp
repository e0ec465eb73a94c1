/*
 * Defines the shared hooks, selection and timeline pointers, empty at start; the profile section
 * is "Settings" also when its hook returns null.
 */
#include "editor/editors/FrameViewHooks.h"

#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/PlayRange.h"

CFrameViewHooks g_FrameViewHooks;

CMemBlock* g_pSelection = nullptr;
BYTE g_bHeadTimeView = 0;
CFrameView* g_pFrameView = nullptr;


const char* FrameViewProfileSection()
{
    const char* section = g_FrameViewHooks.profileSection ? g_FrameViewHooks.profileSection() : nullptr;
    return section ? section : "Settings";
}
