// The background editor's file page: a picture, movie or screen-saver file
// shown fitted, centred or tiled, with a live preview in a small box: the
// picture shrunk to fit, the movie looping, or the other screen saver
// running in its own preview mode as a child window of the box.
#pragma once

#include "editor/editors/CPathDropDialog.h"
#include "platform/core/CString.h"
#include "platform/framework/CStatic.h"
#include "platform/kernel/Process.h"

class CBKEditorDialog;
class CDIBitmap;
class CDrawSurface;
class CMovieClip;

class CBKGraphicDialog : public CPathDropDialog {
public:
    enum { previewNone = 0, previewPicture = 1, previewMovie = 2, previewSaver = 3 };
    enum { kMovieTimer = 200 };

    explicit CBKGraphicDialog(CBKEditorDialog* pEditor);
    ~CBKGraphicDialog() override;

    BOOL OnInitDialog() override;
    // Writes the file row when the file is recognised (a saver only when it
    // exists and is one of ours), then ends the editor with IDOK.
    void OnOK() override;
    void OnCancel() override;

    // Previews the path by its extension; with bMustExist only an existing
    // file (what a typed, browsed or dropped path does).
    void PreviewPath(BOOL bMustExist);
    // Ends whatever preview runs (timer, movie, preview process) and
    // blacks the canvas; only while the page's window exists.
    void StopPreview();
    // One tick of the movie preview: the frame of the time since it
    // started, drawn into the canvas. The position drawn, -1 for none.
    LONG DrawMovieFrame();

    // ".scr" exactly: the only extension taken for a screen saver.
    static BOOL IsSaverExtension(const CString& ext);
    // The ready-atom's name: base + "Atom2ID" + a number no atom has.
    static CString PreviewAtomName(const CString& base);

    int m_nFit;
    int m_nTile;
    int m_nCentre;
    CString m_strPath;
    CStatic m_PreviewBox;
    CBKEditorDialog* m_pEditor;
    int m_nPreviewKind;
    CMovieClip* m_pPreviewMovie;
    DWORD m_nMovieStart;
    CDIBitmap* m_pCanvas;
    PROCESS_INFORMATION m_PreviewProcess;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void HandleDrop(HDROP hDrop) override;
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnFit();
    void OnTile();
    void OnCentre();
    void OnBrowse();
    void OnPathChange();

    void WriteControls();
    void SetPlacement(int nFit, int nTile, int nCentre);
    void EnablePlacementButtons(BOOL bEnable);
    void FillCanvas(COLORREF colour);
    void Redraw();
    void ShowPicture(CDrawSurface* pPicture);
    void StartMoviePreview();
    void StartSaverPreview();
    void EndPreviewProcess();

    BOOL m_bWriting;
    BOOL m_bBrowsing;

    DECLARE_MESSAGE_MAP()
};
