// What the information window reads from the timeline: whether it exists,
// its current frame, the first selected placement and that placement's
// state at a frame. The frame view implements it.
#pragma once

#include "platform/core/CString.h"

// A placement as the information window shows it.
struct CInformationPlacement {
    CString strName;           // event name
    bool bSound = false;       // its material is a sound
    bool bHasMotion = false;   // it has its motion object (the position)
    double dX = 0.0, dY = 0.0; // position
    double dScaleX = 0.0, dScaleY = 0.0;
};

class CInformationSource {
public:
    virtual ~CInformationSource() = default;

    virtual bool FrameViewExists() = 0;
    virtual int GetCurrentFrame() = 0;
    // The first entry of the selection, -1 when nothing is selected.
    virtual int GetFirstSelected() = 0;
    // The placement of g_ProgramList at the index evaluated at the frame; it
    // is left at the frame it was at. False when there is no such placement.
    virtual bool ReadPlacement(int nIndex, int nFrame, CInformationPlacement& out);
};
