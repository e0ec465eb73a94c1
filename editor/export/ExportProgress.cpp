/*
 * Passes one progress report on to a sink; cancel is asked first, so a cancelled run keeps its
 * last caption, status and position.
 */
#include "editor/export/ExportProgress.h"

int SetOutputProgress(CExportProgress* pProgress, int nPos, LPCTSTR lpszStatus, LPCTSTR lpszCaption)
{
    if (pProgress == nullptr)
        return 0;
    if (pProgress->CheckCancel())
        return 1;
    if (lpszCaption != nullptr)
        pProgress->SetCaption(lpszCaption);
    if (lpszStatus != nullptr)
        pProgress->SetStatus(lpszStatus);
    pProgress->SetPos(nPos);
    return 0;
}
