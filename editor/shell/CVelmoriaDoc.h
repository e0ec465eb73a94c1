// The editor's one document: it routes the framework's new, open, save and
// title operations to the project's files (ProjectFiles.h).
#pragma once

#include "editor/shell/CUndoProjectHost.h"
#include "platform/framework/CDocument.h"

class CVelmoriaDoc : public CDocument, public CUndoProjectHost {
    DECLARE_DYNCREATE(CVelmoriaDoc)
public:
    CVelmoriaDoc();
    ~CVelmoriaDoc() override;

    void SetTitle(LPCTSTR lpszTitle) override;
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // The project asks its own save question (CloseProject).
    BOOL SaveModified() override;

    // File > New: a new project file, opened and saved.
    void OnFileNew();

    // The undo store's view of the open project.
    CString GetWorkFileName() override;
    void FlushProject() override;
    void CloseTables() override;
    bool ReloadProject() override;
    void RefreshInformation() override;

protected:
    void OnSetTitleCommand() {}
    DECLARE_MESSAGE_MAP()
};
