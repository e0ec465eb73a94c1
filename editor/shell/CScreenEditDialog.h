// The project settings dialog (dialog 136): frame rate, frame count, screen
// mode, time synchronisation, author, application information, the icon file
// and the exit-key option of an exported screen saver, and the play time they
// give. One object, g_ScreenEditDialog, lives for the whole process; the main
// frame runs it modally. It edits the one row of g_pEnvironmentSet.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/framework/CComboBox.h"

class CScreenEditDialog : public CBaseDialog {
public:
    explicit CScreenEditDialog(CWnd* pParent = nullptr);
    ~CScreenEditDialog() override;

    // Refreshes the dialog from the settings row: the mode selected in the
    // list, the frame count and rate, the play time, and every field. Does
    // nothing without a window, a settings row or a project.
    void UpdateDuration();
    // Stores the mode chosen in the list into the row (the argument has no
    // effect); a mode that cannot be stored is said and the list shows the
    // stored one again.
    void ApplyScreenMode(int nUnused = 0);
    // Reads the fields and puts the frame rate into the row's member, which
    // the next Update of the row writes (the argument has no effect).
    void ApplySpeed(int nUnused = 0);
    // Reads the fields and applies their frame count through StoreMaxFrame
    // (the argument has no effect). Without a window it does nothing.
    void ApplyMaxFrame(int nUnused = 0);
    // The frame-count path, with or without a window: a smaller count than
    // the row's is asked first (refused: the row's count stays); the count
    // is stored, the key statements at or beyond it are cut from every
    // placement (each placement row is rewritten), and the frame editor
    // reloads its rows. TRUE when the count asked for was stored.
    BOOL StoreMaxFrame(LONG lFrameCount);

    // The statements of a key script that a frame count keeps: the
    // statements before the first one at or beyond the count, each ended
    // by "\r\n". A script without "key(" keeps nothing.
    static CString CutKeyScript(const CString& strScript, LONG lFrameCount);
    // "%.02f秒" of frames / rate; a rate of 0 or less counts as 20 frames a
    // second, as the project is played.
    static CString FormatDuration(double dFrames, int nFrameRate);

    CREATESTRUCT m_CreateParams = {};
    CComboBox m_ModeList;
    int m_nFrameCount = 1000;   // the field shows m_nFrameCount - 1
    int m_nFrameRate = 20;
    CString m_strAppInfo;
    CString m_strAuthor;
    CString m_strIconPath;
    CString m_strDuration;
    int m_nExitKeyCheck = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnEnter();
    void OnOKButton();
    void OnCancelButton() { OnCancel(); }
    void OnBrowse();
    void OnFrameCountChange();
    // Choosing a mode or typing a count changes nothing until OK.
    void OnNothing() {}

    DECLARE_MESSAGE_MAP()

private:
    // Selects the list entry that begins with the row's mode text (entry 0
    // when none does); returns the entry.
    int SelectStoredMode();
    void ShowFrameCount();
    void CutKeyScripts();
};

extern CScreenEditDialog g_ScreenEditDialog;
