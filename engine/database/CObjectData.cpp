#include "engine/database/CObjectData.h"

#include "engine/database/CGraphicMove.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CTextSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"

CObjectData::~CObjectData()
{
    delete m_pPicture;
    delete m_pMovie;
    delete m_pSound;
    delete m_pText;
    delete m_pClock;
    delete m_pContinuousPicture;
    delete m_pGraphicMove;
}
