// The modeless progress window of long operations: a caption, a status line,
// a bar with its percentage and a Cancel button that only raises a flag for
// the operation to read. While it is up, the window that owns it is
// disabled; every report pumps the thread's messages, so the program stays
// painted and Cancel is seen without a second thread.
#pragma once

#include "engine/database/CProgressSink.h"
#include "platform/framework/CDialog.h"
#include "platform/framework/CSliderCtrl.h"

class COutputProgressDialog : public CDialog, public CProgressSink {
public:
    // The program's template and controls.
    struct Ids {
        UINT nDialog;
        UINT nBar;
        UINT nPercent;
        UINT nStatus;
        UINT nDefaultCaption;
    };
    static const Ids EditorIds;
    static const Ids SaverIds;
    // The ids that dialogs constructed from now on use (the editor's unless
    // the saver chooses its own at start).
    static void SetProgramIds(const Ids& ids);

    // nCaptionID 0: the program's default caption string.
    explicit COutputProgressDialog(int nCaptionID = 0);
    ~COutputProgressDialog() override;

    using CDialog::Create;
    // Disables the owner's top-level window (or the main window) and creates
    // the dialog over it. FALSE, with the owner enabled again, on failure.
    BOOL Create(CWnd* pOwner = nullptr);
    BOOL DestroyWindow() override;
    void RestoreOwner();

    void SetStatus(LPCTSTR lpszText);
    void SetRange(int nLower, int nUpper);
    void SetStep(int nStep);
    // These pump the messages first and return the previous position.
    int SetPos(int nPos) override;
    int OffsetPos(int nDelta);
    int StepIt();
    // Non-zero once for each press of Cancel since the last call.
    int CheckCancel() override;
    // The same without pumping the messages first: a press that has been
    // dispatched already is seen, one still queued waits for the next pump.
    int TakeCancel();

    // The percentage text for a position in the current range ("42%").
    CString PercentText(int nPos) const;

    CProgressCtrl m_Progress;
    int m_nCaptionID;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_bCancel = 0;
    int m_bOwnerDisabled = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Pump();
    void ShowPercent(int nPos);

    Ids m_ids;
    HWND m_hOwner = nullptr;
};
