// What the undo store needs from the open project: the document implements
// it, tests give their own.
#pragma once

#include "platform/core/CString.h"

class CUndoProjectHost {
public:
    virtual ~CUndoProjectHost() = default;

    // The working copy's path.
    virtual CString GetWorkFileName() = 0;
    // Writes every pending change of the open tables to the working copy
    // (the consistency pass, then each table closed and reopened).
    virtual void FlushProject() = 0;
    // Closes the tables (writing what is pending), so that the working copy
    // can be copied or replaced.
    virtual void CloseTables() = 0;
    // Reopens the project from the working copy (the reload after an undo or
    // redo, which marks the project modified and refreshes the views).
    // False when the project could not be opened; the host neither asks to
    // save nor falls back to the project file then, the store restores the
    // state it had.
    virtual bool ReloadProject() = 0;
    // Refreshes the information window at the current frame.
    virtual void RefreshInformation() = 0;
};
