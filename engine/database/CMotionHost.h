// What a motion path asks of the placement that it moves: the placement's
// scale at a frame and the size of its medium, which random motion needs to
// keep the medium's edges inside the screen.
#pragma once

class CMotionHost {
public:
    // The key-interpolated scale at a frame, without changing the
    // placement's state.
    virtual void GetScaleAt(int nFrame, double& dScaleX, double& dScaleY) = 0;
    // -1 when the placement has no medium.
    virtual int GetMediaWidth() = 0;
    virtual int GetMediaHeight() = 0;

protected:
    virtual ~CMotionHost() = default;
};
