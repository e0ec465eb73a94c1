// The key dialog of picture-sequence placements: the picture key dialog and
// the picture shown at the key, which the key chooses when the sequence is
// positioned by its keys.
#pragma once

#include "editor/editors/CBmpKeyDialog.h"

class CGraphicsKeyDialog : public CBmpKeyDialog {
public:
    CGraphicsKeyDialog(CProgramData* pProgram, int nIgnored, CFrameView* pFrameView, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void LoadKey() override;

    CString m_strPictureFile;
    CString m_strPictureNumber;

    // The time base that shows picture n at the key frame: the start of the
    // run, rounded down to whole milliseconds so that the key frame itself
    // still falls on picture n.
    static int PictureTimeBase(int nKeyFrame, int nIndex, int nInterval);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL CheckExtraFields() override;
    BOOL ExtraFieldsUnchanged() const override;
    void WriteExtraFields(int nKeyFrame) override;

    // The file shown for picture n of the sequence.
    CString PictureFileName(int nIndex) const;
    BOOL IsKeyPositioned() const;
    void OnPictureNumberChanged();

    int m_nPictureNumber = 0;

    DECLARE_MESSAGE_MAP()
};
