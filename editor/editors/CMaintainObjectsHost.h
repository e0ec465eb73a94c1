// What the materials dialog asks of the rest of the editor: the application
// (the project's file and its open command), the timeline, the workspace
// view and the project settings window. Each of them fills in its part as
// it comes; until then a call does nothing.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"
#include "platform/window/WinUser.h"

class CObjectData;

class CMaintainObjectsHost {
public:
    virtual ~CMaintainObjectsHost() = default;

    // The open project's file; a material file that moved is looked for in
    // its folder. Empty: no folder to look in.
    virtual CString GetProjectFileName() { return CString(); }
    // Opens a project file as the application's open command does.
    virtual BOOL OpenDocumentFile(LPCTSTR lpszPath) { return FALSE; }
    // The project settings window shows the project's duration again.
    virtual void RefreshProjectDuration() {}
    // The timeline reloads its rows from the placements table, selects its
    // first row when it has one, and the workspace view repaints.
    virtual void RefreshFrameView() {}
    // The workspace view makes its canvas surfaces again.
    virtual void RecreateViewSurfaces() {}
    // A point of the workspace view's client area as a point of its canvas.
    virtual void ClientToCanvas(POINT& pt) {}
    // Adds a placement of the material through the frame editor's timeline
    // (CFrameView::AddNewProgram's modes); the caller refreshes the rows.
    virtual void AddNewProgram(CObjectData* pObject, int x, int y, int nMode) {}
};
