// What the export reports to: a position with a cancel question (as the
// packer does), and the caption and status line of the progress window.
#pragma once

#include "engine/database/CProgressSink.h"
#include "platform/core/Types.h"

class CExportProgress : public CProgressSink {
public:
    virtual void SetCaption(LPCTSTR /*lpszCaption*/) {}
    virtual void SetStatus(LPCTSTR /*lpszStatus*/) {}
};

// One report of the export: 1 when the user pressed cancel (and then
// nothing is changed), else the caption and the status (when given) and
// the position are set, in that order, and 0. Without a window, 0.
int SetOutputProgress(CExportProgress* pProgress, int nPos, LPCTSTR lpszStatus = nullptr,
                      LPCTSTR lpszCaption = nullptr);
