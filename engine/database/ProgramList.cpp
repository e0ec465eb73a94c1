/*
 * Runs drawing, media stops and resets over whole lists of placements, passing over null entries.
 * Drawing sends each chosen placement through DrawOne, which paints it if it is shown and then
 * drives its media.
 */
#include "engine/database/ProgramList.h"

#include "engine/database/CProgramData.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"

namespace {

void DrawOne(CDrawSurface* pTarget, CProgramData* p, INT x, INT y, double dScale)
{
    if (p == nullptr)
        return;
    BOOL visual = p->m_pPicture || p->m_pMovie || p->m_pText || p->m_pClock || p->m_pContinuousPicture;
    if (visual && (p->m_nStateFlags & CProgramData::stateShown))
        p->Draw(pTarget, x, y, dScale);
    // Stands outside the test above, so a hidden placement, or one with nothing to paint, still
    // gets its media commands.
    p->DriveMedia();
}

} // namespace

INT DrawAllPrograms(CDrawSurface* pTarget, const CPtrArray& list, INT x, INT y, double dScale, CProgramData* pSkip,
                    CProgramData* pSingle)
{
    // A single placement bypasses both the list and pSkip, so it is drawn even when it equals
    // pSkip.
    if (pSingle) {
        DrawOne(pTarget, pSingle, x, y, dScale);
        return 0;
    }
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
        CProgramData* p = static_cast<CProgramData*>(list[i]);
        if (p != pSkip)
            DrawOne(pTarget, p, x, y, dScale);
    }
    return 0;
}

void StopAllSounds(const CPtrArray& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CProgramData* p = static_cast<CProgramData*>(list[i]);
        if (p == nullptr)
            continue;
        // A placement with both a sound and a movie gets both stops; one with neither keeps its
        // flags.
        if (p->m_pSound) {
            p->m_pSound->Stop(0);
            p->m_nMediaFlags = 0;
        }
        if (p->m_pMovie) {
            p->m_pMovie->Stop(p->m_pMovie->GetCurrentPosition(), 1);
            p->m_nMediaFlags = 0;
        }
    }
}

void ResetAllPrograms()
{
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        if (CProgramData* p = static_cast<CProgramData*>(g_ProgramList[i]))
            p->ResetState();
    }
}
