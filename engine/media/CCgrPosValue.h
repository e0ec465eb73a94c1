// Where a continuous-picture placement stands in its sequence: the
// reference time of the run it shows and the picture drawn at the current
// frame.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CCgrPosValue {
public:
    CCgrPosValue() = default;
    ~CCgrPosValue() {}

    void Reset()
    {
        m_BaseTime = 0;
        m_PictureIndex = 0;
    }
    void Copy(const CCgrPosValue& other)
    {
        m_BaseTime = other.m_BaseTime;
        m_PictureIndex = other.m_PictureIndex;
    }
    // "cogr_clientcount(<picture index>)".
    CString Format() const;

    INT m_BaseTime = 0;       // milliseconds
    INT m_PictureIndex = 0;
};
