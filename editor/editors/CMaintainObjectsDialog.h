// The materials dialog: loads the materials of the open project from the
// material table into g_ObjectList (finding material files that moved, or
// asking for them), frees them, and shows them in its list. A hidden tool
// window; its loading services are what the rest of the editor uses.
#pragma once

#include "editor/editors/CMaintainListCtrlTN.h"
#include "editor/shell/CBaseDialog.h"

class CMaintainObjectsHost;
class CObjectData;

class CMaintainObjectsDialog : public CBaseDialog {
public:
    enum { loadDeleted = 5 };

    explicit CMaintainObjectsDialog(CWnd* pParent = nullptr);
    ~CMaintainObjectsDialog() override;

    BOOL OnInitDialog() override;

    // After a project was opened, made new or reloaded (an undo or a redo):
    // the project settings window's duration, the materials, the timeline's
    // rows and the workspace view's surfaces, in that order.
    void RefreshProject();
    // Rebuilds g_ObjectList, the images and the list from the material
    // table.
    void ReloadMaterials();
    // Loads the material of the table's current row and appends it: 0 when
    // it was loaded or skipped (the background row), 1 when the row was
    // deleted (every other material is then loaded again and the table
    // stands on its first row).
    INT LoadCurrentMaterial();
    // The loading core on the current row: 0 with the material (null for the
    // background row), loadDeleted when the row was deleted. A row whose
    // file moved is tried in the project's folder, then the user is asked.
    INT LoadMaterialWithRelink(CObjectData*& pObject);
    // Loads the row with the ID, just added: 0, or 1 (a row that does not
    // load is deleted again).
    INT LoadMaterialByID(LONG lID);
    // Deletes every material, the last first. Placements let go of the media
    // they borrowed first, so that nothing draws freed media; a reload binds
    // them to their materials again.
    void FreeAllMaterials();
    // Files dropped from the shell (mode 2 on the workspace view, 1 on the
    // frame editor): a project file among them is opened and ends the drop.
    void AddDroppedFiles(HDROP hDrop, int nMode);

    // The rest of the editor as the dialog sees it (null: the empty one).
    // Returns the previous one.
    static CMaintainObjectsHost* SetHost(CMaintainObjectsHost* pHost);
    static CMaintainObjectsHost* GetHost();

    CMaintainListCtrlTN m_List;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnIconView();
    void OnReportView();
    void OnClose();
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnDropFiles(HDROP hDrop);
    DECLARE_MESSAGE_MAP()

private:
    void AppendMaterial(CObjectData* pObject);
    void BindPlacements();
    void LayoutList();

    int m_nReloadDepth;
};
