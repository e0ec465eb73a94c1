// The material creation tool window: seven icon buttons, one for each kind
// of material (each opens that kind's editor on a new material, placed once
// at the current frame) and one for the background editor. Its rectangle
// and its visibility are kept under "CreateDialog View".
#pragma once

#include "editor/shell/CBaseDialog.h"

class CCreateDialog : public CBaseDialog {
public:
    explicit CCreateDialog(CWnd* pParent = nullptr);
    ~CCreateDialog() override;

    BOOL OnInitDialog() override;

    // The profile name of the window's rectangle and visibility.
    static const char* const kProfileName;

    // The background button: the background editor, and on OK the
    // background rebuilt from its row and the workspace redrawn.
    void OnBackground();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPicture();
    void OnPictures();
    void OnText();
    void OnClock();
    void OnMovie();
    void OnSound();
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
