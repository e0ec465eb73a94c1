// One independently moving copy of a random-motion placement. The item's
// point lives in its motion path's item positions and is handed to every
// step; the item keeps the pattern, its speed limits and the state of the
// current flight or segment. Speeds are pixels per second in the
// parameters and pixels per frame in the state; points are pixels relative
// to the centre of the area, y downwards.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/Types.h"

class CMotionHost;

class CRandomMoveItem : public CObject {
public:
    enum {
        kWander = 0,          // between random waypoints
        kBounce = 1,          // straight lines off the four edges
        kGravity = 2,         // bounces on the floor without losses
        kGravityLossy = 3,    // bounces with losses, then rolls
        kFall = 4,            // straight down, again from above
        kFallRight = 5,       // diagonally to the lower right
        kFallLeft = 6,        // diagonally to the lower left
        kRise = 7             // straight up, again from below
    };

    CRandomMoveItem();

    // Parameters and the segment and velocity state; the copy is not
    // restarted and steps afresh.
    void Copy(const CRandomMoveItem& other);
    void SetParams(INT nType, INT nMinSpeed, INT nMaxSpeed, INT nMinTime, INT nMaxTime);

    // Places the point at random inside the area; the pattern starts anew
    // at the next step.
    void Start(INT nFrameOffset, INT nFrameCount, CMotionHost* pHost, const SIZE& area, INT nIgnored,
               double& x, double& y);
    // Moves the point to the frame. Before a restart the point is (0, 0).
    void Step(INT nFrame, double& x, double& y, CMotionHost* pHost);

    INT m_RMType = kWander;
    INT m_RML = 100;     // minimum speed, px/s
    INT m_RMB = 120;     // maximum speed, px/s
    INT m_RMTL = 1500;   // minimum segment time, ms
    INT m_RMTB = 2000;   // maximum segment time, ms
    double m_dVelocityX = 0.0;
    double m_dVelocityY = 0.0;
    INT m_nStartFrame = -1;   // -1: start anew at the next step
    INT m_nSegmentEndFrame = -1;
    INT m_nSegmentStartX = 0;
    INT m_nSegmentStartY = 0;
    INT m_nSegmentEndX = 0;
    INT m_nSegmentEndY = 0;
    INT m_nRestart = 0;
    INT m_nAreaWidth = 0;
    INT m_nAreaHeight = 0;
    INT m_nScaleFrameOffset = -1;
    INT m_nLastSteppedFrame = 0;

private:
    struct Margins {
        INT left, right, top, bottom;
    };
    Margins MarginsAt(INT nFrame, CMotionHost* pHost) const;
    double DrawSpeed(double dShare) const;
    BOOL DrawBounceVelocity();

    void Wander(INT nFrame, double& x, double& y);
    void Bounce(INT nFrame, double& x, double& y, const Margins& m);
    void Gravity(INT nFrame, double& x, double& y, const Margins& m, BOOL bLossy);
    void Fall(INT nFrame, double& x, double& y, const Margins& m);
};
