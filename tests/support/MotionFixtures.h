// Key arrays and a placement stand-in for tests of the motion paths.
#pragma once

#include "engine/database/CMotionHost.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"

namespace veltest {

// A placement's key frames and lines; key 0 is the header key.
struct MotionKeys {
    CUIntArray frames;
    CStringArray lines;

    MotionKeys() { Header(); }
    void Header()
    {
        frames.Add(0);
        lines.Add("key(0,hide,move(0,0))\r\n");
    }
    MotionKeys& Add(int frame, double x, double y)
    {
        CString line;
        line.Format("key(%d,show,move(%.3f,%.3f),mftion(1.000,1.000))\r\n", frame, x, y);
        frames.Add(UINT(frame));
        lines.Add(line);
        return *this;
    }
};

// A medium of a fixed size at a fixed scale.
struct FakeHost : CMotionHost {
    int width = 100;
    int height = 100;
    double scaleX = 1.0;
    double scaleY = 1.0;

    FakeHost() = default;
    FakeHost(int w, int h, double sx = 1.0, double sy = 1.0) : width(w), height(h), scaleX(sx), scaleY(sy) {}
    void GetScaleAt(int, double& sx, double& sy) override
    {
        sx = scaleX;
        sy = scaleY;
    }
    int GetMediaWidth() override { return width; }
    int GetMediaHeight() override { return height; }
};

// Sets the frame time for one test and puts the old one back.
struct ScopedFrameTime {
    double old;
    explicit ScopedFrameTime(double ms) : old(g_dFrameTime) { g_dFrameTime = ms; }
    ~ScopedFrameTime() { g_dFrameTime = old; }
};

}  // namespace veltest
