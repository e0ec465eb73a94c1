// An edit control that hands files dropped on it to its dialog, which
// finishes the drop.
#pragma once

#include "platform/framework/CEdit.h"

class CDropEdit : public CEdit {
public:
    CDropEdit();
    ~CDropEdit() override;

    void OnDropFiles(HDROP hDropInfo);

    DWORD m_dwUnused = 0;

protected:
    DECLARE_MESSAGE_MAP()
};
