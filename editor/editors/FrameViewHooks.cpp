#include "editor/editors/FrameViewHooks.h"

#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/PlayRange.h"

CFrameViewHooks g_FrameViewHooks;

CMemBlock* g_pSelection = nullptr;
BYTE g_bHeadTimeView = 0;
CFrameView* g_pFrameView = nullptr;

BYTE g_bAutoPlayRange = 1;
BYTE g_bPlayFromCurrent = 1;
int g_nPlayStartFrame = -1;
int g_nPlayEndFrame = -1;

const char* FrameViewProfileSection()
{
    const char* section = g_FrameViewHooks.profileSection ? g_FrameViewHooks.profileSection() : nullptr;
    return section ? section : "Settings";
}
