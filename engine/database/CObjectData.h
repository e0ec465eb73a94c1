// A material: one medium that placements put on the world, with the motion
// path that its placements copy. This declaration holds what placements
// borrow from a material; loading and writing the material row build on it.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CClockSurface;
class CContinuousPicture;
class CDrawSurface;
class CGraphicMove;
class CMovieClip;
class CSoundClip;
class CTextSurface;

class CObjectData {
public:
    enum { kindNone = -1, kindPicture = 0, kindMovie = 1, kindSound = 2, kindText = 3, kindClock = 4,
           kindContinuous = 5 };
    // Flag bit 0: black is drawn transparent.
    enum { flagBlackTransparent = 0x1 };

    CObjectData() = default;
    CObjectData(const CObjectData&) = delete;
    CObjectData& operator=(const CObjectData&) = delete;
    // Frees the media and the motion path.
    ~CObjectData();

    DWORD m_nID = 0;
    CString m_strName;
    INT m_nKindCode = kindNone;
    CMovieClip* m_pMovie = nullptr;
    CDrawSurface* m_pPicture = nullptr;
    CSoundClip* m_pSound = nullptr;
    CTextSurface* m_pText = nullptr;
    CClockSurface* m_pClock = nullptr;
    CContinuousPicture* m_pContinuousPicture = nullptr;
    DWORD m_nFlags = 0;
    CGraphicMove* m_pGraphicMove = nullptr;
};
