// What the material editors need from pieces of the editor that are not
// theirs: the open project's file (the browse dialogs start in its folder
// when no folder is remembered). Empty until the document installs it.
#pragma once

#include "platform/core/CString.h"

#include <functional>

typedef std::function<CString()> ProjectFileNameHook;

// Installs the hook (empty: no project file) and returns the previous one.
ProjectFileNameHook SetProjectFileNameHook(ProjectFileNameHook hook);
// The project file's full path, empty without a hook or a project.
CString GetEditorProjectFileName();
