// The timeline's memory of a placement's state over a window of frames:
// one flag byte per frame (bit 0 shown, bit 1 playing, bit 2 paused, bit 3
// looping), filled by evaluating the placement frame by frame and answered
// from until a frame outside the window is asked or the keys change.
#pragma once

#include "engine/database/CMemBlock.h"
#include "platform/core/Types.h"

class CProgramData;

class CFrameStateCache : public CMemBlock {
public:
    CFrameStateCache();

    // The flag byte of the frame, refilling the window around it when the
    // frame lies outside; 0 without memory. A refill leaves the placement
    // evaluated at the window's last frame and never touches its clips.
    BYTE GetFlags(CProgramData* pPlacement, INT nFrame);
    void Invalidate() { m_nWindowStart = -1; }

    INT GetWindowSize() const { return m_nWindowSize; }
    INT GetWindowStart() const { return m_nWindowStart; }

private:
    INT m_nWindowSize;
    INT m_nWindowStart = -1;
    BYTE* m_pBytes = nullptr;
};
