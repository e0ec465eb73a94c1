// The workspace view of the main frame: the project screen on a canvas. For
// now it only shows the project screen's area; the canvas, zoom and drawing
// of the placements join it later.
#pragma once

#include "platform/framework/CScrollView.h"

class CVelmoriaView : public CScrollView {
    DECLARE_DYNCREATE(CVelmoriaView)
public:
    CVelmoriaView();
    ~CVelmoriaView() override;

    // Scrolls so that the project screen is in the middle of the view.
    void CenterCanvas();

protected:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    DECLARE_MESSAGE_MAP()
};

// The workspace view, null while there is none.
extern CVelmoriaView* g_pView;
