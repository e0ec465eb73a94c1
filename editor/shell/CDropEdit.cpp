/*
 * Relays dropped files to the parent with SendMessage, which returns only after the parent has
 * handled them.
 */
#include "editor/shell/CDropEdit.h"

BEGIN_MESSAGE_MAP(CDropEdit, CEdit)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CDropEdit::CDropEdit() = default;

CDropEdit::~CDropEdit() = default;

void CDropEdit::OnDropFiles(HDROP hDropInfo)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDropInfo));
    Default();
}
