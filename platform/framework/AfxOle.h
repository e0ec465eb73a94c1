// The framework's drag and drop in one include: data sources and data
// objects, drop targets, the views' side of them, and OLE's start-up.
#pragma once

#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/framework/COleDropTarget.h"
#include "platform/framework/DragDropView.h"
#include "platform/framework/Ole.h"

// Drag and drop and the clipboard run in the layer itself: there is nothing
// to start, and starting cannot fail.
inline BOOL AfxOleInit() { return TRUE; }
inline void AfxEnableControlContainer() {}
