/*
 * Evaluates one placement at a requested frame by seeking the shared placement there, copying its
 * values out and seeking it back.
 */
#include "editor/shell/CInformationSource.h"

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/SceneLists.h"

bool CInformationSource::ReadPlacement(int nIndex, int nFrame, CInformationPlacement& out)
{
    if (nIndex < 0 || nIndex >= g_ProgramList.GetSize())
        return false;
    CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[nIndex]);
    if (!pProgram)
        return false;
    out.bSound = pProgram->m_pObject && pProgram->m_pObject->m_nKindCode == CObjectData::kindSound;
    // A sound reports success with only bSound set; the other fields keep what the caller had in
    // them, and no seek happens.
    if (out.bSound)
        return true;
    const int oldFrame = pProgram->m_nCurrentFrame;
    pProgram->SeekFrame(nFrame, 0, TRUE);
    out.strName = pProgram->m_strEventName;
    out.bHasMotion = pProgram->m_pGraphicMove != nullptr;
    if (out.bHasMotion) {
        out.dX = pProgram->m_pGraphicMove->GetX();
        out.dY = pProgram->m_pGraphicMove->GetY();
        out.dScaleX = pProgram->m_dScaleX;
        out.dScaleY = pProgram->m_dScaleY;
    }
    // A negative old frame is no position to go back to, so the placement then stays at nFrame.
    if (oldFrame != nFrame && oldFrame >= 0)
        pProgram->SeekFrame(oldFrame, 0, TRUE);
    return true;
}
