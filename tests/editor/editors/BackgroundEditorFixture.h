// The background editor on a materials table of its own: the table open on
// a record file of the test, a small project, and an undo store that counts
// the snapshots taken.
#pragma once

#include "editor/editors/CBKColorDialog.h"
#include "editor/editors/CBKEditorDialog.h"
#include "editor/editors/CBKGraphicDialog.h"
#include "editor/shell/CUndoProjectHost.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "support/MaterialEditorTest.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace bkedit {

inline std::string PathForm(const std::string& path, int placement, uint32_t colour)
{
    return std::string(1, '\0') + path + '\0' + char(placement) + recordfile::U32(colour);
}

// Copies of the working copy, counted.
class CountingUndoHost : public CUndoProjectHost {
public:
    explicit CountingUndoHost(std::string work) : m_work(std::move(work)) {}
    CString GetWorkFileName() override { return m_work.c_str(); }
    void FlushProject() override { ++m_flushes; }
    void CloseTables() override {}
    bool ReloadProject() override { return true; }
    void RefreshInformation() override {}
    std::string m_work;
    int m_flushes = 0;
};

class BackgroundEditorTest : public MaterialEditorTest {
protected:
    void SetUp() override
    {
        MaterialEditorTest::SetUp();
        if (IsSkipped())
            return;
        m_saved = {g_nProjectWidth, g_nProjectHeight, g_nProjectBits};
        g_nProjectWidth = 64;
        g_nProjectHeight = 48;
        g_nProjectBits = 32;
        m_db = m_folder / "p.vlm";
        ResetUndoStore();
        m_undo = std::make_unique<CountingUndoHost>(m_db);
        SetUndoProjectHost(m_undo.get());
        g_ProjectFlags = 0;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_editor.reset();
            SetUndoProjectHost(nullptr);
            ResetUndoStore();
            m_table.reset();
            g_pObjectTableSet = nullptr;
            g_nProjectWidth = m_saved[0];
            g_nProjectHeight = m_saved[1];
            g_nProjectBits = m_saved[2];
            g_ProjectFlags = 0;
        }
        MaterialEditorTest::TearDown();
    }

    // The table holds one material and the background row.
    void OpenTable(const std::string& background, const std::string& kind)
    {
        using namespace recordfile;
        m_folder.Write("p.vlm", File({{CObjectTableSet::kTableName,
                                       {Record({L(0), T("m"), B("x"), T("bmp"), T("")}),
                                        Record({L(1), T(CBKObjectData::kReservedName), B(background), T(kind),
                                                T("")})}}}));
        Reopen();
    }
    void Reopen()
    {
        m_table = std::make_unique<CObjectTableSet>();
        m_table->m_strDatabase = m_db.c_str();
        m_table->Open();
        g_pObjectTableSet = m_table.get();
    }
    // The background row as the file now holds it.
    bool Row(std::string& data, std::string& kind)
    {
        Reopen();
        if (!m_table->FindText(1, CBKObjectData::kReservedName))
            return false;
        data.assign(reinterpret_cast<const char*>(m_table->m_Object.GetData()), size_t(m_table->m_Object.GetSize()));
        kind = m_table->m_strKind.GetString();
        return true;
    }
    std::string FileBytes() const { return TempFolder::Read(m_db); }
    // Snapshots asked for: each one flushes the project first.
    int Snapshots() const { return m_undo->m_flushes; }

    // The editor made and shown modeless, as its modal run shows it.
    CBKEditorDialog& OpenEditor()
    {
        m_editor = std::make_unique<CBKEditorDialog>(nullptr);
        EXPECT_TRUE(Open(*m_editor, IDD_BK_EDITOR));
        return *m_editor;
    }
    static void ChooseKind(CBKEditorDialog& dlg, int item)
    {
        vel::ChooseItem(Item(dlg, IDC_BK_KIND), item);
        vel::ProcessPendingEvents();
    }

    TempFolder m_folder;
    std::string m_db;
    std::unique_ptr<CObjectTableSet> m_table;
    std::unique_ptr<CountingUndoHost> m_undo;
    std::unique_ptr<CBKEditorDialog> m_editor;
    std::vector<int> m_saved;
};

} // namespace bkedit
