/*
 * Keeps one process-wide callback that supplies the project path; installing one hands back the
 * previous, so a caller can restore it afterwards.
 */
#include "editor/editors/MaterialEditorHooks.h"

#include <utility>

namespace {
ProjectFileNameHook& ProjectHook()
{
    static ProjectFileNameHook hook;
    return hook;
}
} // namespace

ProjectFileNameHook SetProjectFileNameHook(ProjectFileNameHook hook)
{
    ProjectFileNameHook previous = std::move(ProjectHook());
    ProjectHook() = std::move(hook);
    return previous;
}

CString GetEditorProjectFileName()
{
    const ProjectFileNameHook& hook = ProjectHook();
    return hook ? hook() : CString();
}
