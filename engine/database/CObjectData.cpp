#include "engine/database/CObjectData.h"

#include "engine/database/CGraphicMove.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"

CObjectData::~CObjectData()
{
    delete m_pPicture;
    delete m_pMovie;
    delete m_pSound;
    delete m_pGraphicMove;
}
