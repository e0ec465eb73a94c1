// What a long operation needs of a progress window: show a position and say
// whether the user asked to cancel since the last question. The output
// progress dialog implements it; operations take it as an optional pointer.
#pragma once

class CProgressSink {
public:
    virtual ~CProgressSink() = default;
    // Shows the position (0 to 100); returns the previous one.
    virtual int SetPos(int nPos) = 0;
    // Non-zero once for each press of cancel since the last call.
    virtual int CheckCancel() = 0;
};
