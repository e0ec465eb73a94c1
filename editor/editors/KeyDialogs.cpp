/*
 * Runs the modal key dialogs of a placement in sequence, one for each medium pointer that is set.
 * Closing one dialog, by OK or Cancel, leads on to the next.
 */
#include "editor/editors/KeyDialogs.h"

#include "editor/editors/CBmpKeyDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CGraphicsKeyDialog.h"
#include "editor/editors/CMovieKeyDialog.h"
#include "editor/editors/CWaveKeyDialog.h"
#include "engine/database/CProgramData.h"

void EditProgramKeys(CProgramData* pProgram, CFrameView* pView)
{
    if (!pProgram)
        return;
    // Each dialog starts from the placement's state at the timeline's frame.
    auto seek = [&]() {
        // Evaluated anew before each dialog, because the one before may have moved the placement
        // or the timeline. Without a view the placement's own frame counts; a frame below 1 is not
        // sought.
        const int frame = pView ? pView->GetCurrentFrame() : pProgram->m_nCurrentFrame;
        if (frame >= 1)
            pProgram->SeekFrame(frame, 0, TRUE);
    };
    if (pProgram->m_pPicture) {
        seek();
        CBmpKeyDialog(pProgram, 0, pView).DoModal();
    }
    if (pProgram->m_pMovie) {
        seek();
        CMovieKeyDialog(pProgram, 0, pView).DoModal();
    }
    if (pProgram->m_pSound) {
        seek();
        CWaveKeyDialog(pProgram, 0, pView).DoModal();
    }
    // Texts and clocks share the picture's key dialog.
    if (pProgram->m_pText) {
        seek();
        CBmpKeyDialog(pProgram, 0, pView).DoModal();
    }
    if (pProgram->m_pClock) {
        seek();
        CBmpKeyDialog(pProgram, 0, pView).DoModal();
    }
    if (pProgram->m_pContinuousPicture) {
        seek();
        CGraphicsKeyDialog(pProgram, 0, pView).DoModal();
    }
}
