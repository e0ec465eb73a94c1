// The options dialog (dialog 221): the external editor programs of each
// kind of material and whether the last project is reopened at start-up.
#pragma once

#include "editor/shell/CBaseDialog.h"

class COptionsDialog : public CBaseDialog {
public:
    explicit COptionsDialog(CWnd* pParent = nullptr);
    ~COptionsDialog() override;

    CString m_strEditExeMovie;
    CString m_strEditExeGraphic;
    CString m_strEditExeSound;
    CString m_strEditExeSoundMidi;
    BOOL m_bReopenProject = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowseGraphic();
    void OnBrowseMovie();
    void OnBrowseSound();
    void OnBrowseSoundMidi();
    // Lets the user choose the program for the field's kind; the field
    // keeps its text when the chooser is cancelled.
    void Browse(CString& field, LPCTSTR lpszWord, LPCTSTR lpszDisplayName);

    DECLARE_MESSAGE_MAP()
};
