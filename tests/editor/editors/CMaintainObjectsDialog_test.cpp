/*
 * Tests the materials dialog through a live window, a table file written for each test and a host
 * that records what the dialog asks of it. A typical test writes pictures into a temporary folder,
 * describes them as rows, opens them with OpenTable and calls ReloadMaterials. That fills the
 * shared globals g_ObjectList, g_ObjectImageList and g_ObjectImageBitmaps, which the checks then
 * read along with the dialog's own list control. Questions to the user are answered by sinks and
 * hooks, which must be in place before the call that asks. Because the globals outlive a test,
 * TearDown empties or resets them in a fixed order.
 */
#include "editor/editors/CMaintainObjectsDialog.h"

#include "editor/editors/CMaintainObjectsHost.h"
#include "editor/editors/MaterialDragData.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CTextSurface.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/COleDataSource.h"
#include "platform/kernel/Process.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/DisplayFixture.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "support/ProgramResources.h"
#include "support/RecordFileBuilder.h"
#include "support/SurfacePng.h"
#include "support/TestProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

struct Rgb {
    BYTE r, g, b;
};

// A BMP of 8 x 8 pixels: the top half one colour, the bottom half another.
std::string TwoBandBmp(Rgb top, Rgb bottom)
{
    picture::BmpSpec layout;
    layout.width = 8;
    layout.height = 8;
    for (int row = 0; row < 8; ++row) {   // stored bottom row first
        // The file starts with the bottom row, so rows 0 to 3 are the lower half of the picture
        // and take `bottom`, while rows 4 to 7 take `top`.
        const Rgb& c = row < 4 ? bottom : top;
        for (int x = 0; x < 8; ++x) {
            // Each pixel goes in as blue, green, red. A row is 8 x 3 = 24 bytes, already a
            // multiple of four, so it needs no padding.
            layout.pixels.push_back(c.b);
            layout.pixels.push_back(c.g);
            layout.pixels.push_back(c.r);
        }
    }
    picture::Bytes b = picture::MakeBmp(layout);
    return std::string(b.begin(), b.end());
}

// Gets the blob by serializing a real CTextSurface, so a row made from it follows whatever format
// that class writes and no byte layout is repeated here.
std::string TextBlob(const char* text)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // The structure was zeroed above and at most LF_FACESIZE - 1 bytes are copied, so the name
    // stays terminated even when it is cut.
    std::strncpy(lf.lfFaceName, "ＭＳ ゴシック", LF_FACESIZE - 1);
    CTextSurface surface;
    surface.SetText(text, &lf, RGB(255, 0, 0), 0, 0);
    CByteArray blob;
    surface.Serialize(blob);
    return std::string(reinterpret_cast<const char*>(blob.GetData()), size_t(blob.GetSize()));
}

// The values must keep this order: ID, name, blob, kind and a last text that stays empty in these
// tests. The ID is chosen by the caller and is what SeekID later looks for.
std::string Row(int32_t id, const std::string& name, const std::string& blob, const std::string& kind)
{
    return Record({L(id), T(name), B(blob), T(kind), T("")});
}

// A path is stored with its terminating zero as part of the blob. std::string counts that byte, so
// comparisons with RowBlob also check that the zero was written.
std::string Path(const std::string& path) { return path + '\0'; }

// Channels of an image-list pixel (0xAARRGGBB).
BYTE A(DWORD p) { return BYTE(p >> 24); }
BYTE R(DWORD p) { return BYTE(p >> 16); }
BYTE G(DWORD p) { return BYTE(p >> 8); }
BYTE Bl(DWORD p) { return BYTE(p); }

// Limits are used rather than exact values, so a small change of a channel does no harm:
// 0xFFC90000 still counts as red, since 0xC9 is 201. The alpha test keeps a transparent pixel from
// passing as any of the three colours.
bool IsRed(DWORD p) { return A(p) == 0xFF && R(p) > 200 && G(p) < 60 && Bl(p) < 60; }
bool IsBlue(DWORD p) { return A(p) == 0xFF && Bl(p) > 200 && R(p) < 60 && G(p) < 60; }
bool IsGreen(DWORD p) { return A(p) == 0xFF && G(p) > 200 && R(p) < 60 && Bl(p) < 60; }

// Reads through the global list's current handle, so it is meaningful only after a reload. Images
// 0 to 3 are the kind images and thumbnails start at 4.
DWORD Pixel(int image, int x, int y) { return vel::ImageListPixel(g_ObjectImageList.m_hImageList, image, x, y); }

// The rest of the editor as a test sees it.
struct TestHost : CMaintainObjectsHost {
    // SetUp points this at a file in the test's own folder, which makes that folder the project
    // folder for the search for moved files.
    std::string project;
    // Refreshes in the order they arrived, so a test can compare the whole sequence and not just
    // whether each one came.
    std::vector<std::string> calls;
    std::vector<std::string> opened;
    // Number of materials in g_ObjectList when the frame view was last refreshed. It shows whether
    // loading came before the refresh, which the final state could not tell.
    size_t materialsAtFrameRefresh = 0;

    CString GetProjectFileName() override { return project.c_str(); }
    BOOL OpenDocumentFile(LPCTSTR lpszPath) override
    {
        // Only the path is noted and success reported; no document is opened, so the dialog under
        // test keeps its table and materials.
        opened.push_back(lpszPath);
        return TRUE;
    }
    void RefreshProjectDuration() override { calls.push_back("duration"); }
    void RefreshFrameView() override
    {
        calls.push_back("frame view");
        materialsAtFrameRefresh = size_t(g_ObjectList.GetSize());
    }
    void RecreateViewSurfaces() override { calls.push_back("surfaces"); }
    // The workspace's canvas starts 100, 50 into its client area.
    void ClientToCanvas(POINT& pt) override
    {
        // A drop at client point 30, 40 becomes -70, -10 on the canvas. The result differs from
        // the input on both axes, so a forgotten conversion shows up.
        pt.x -= 100;
        pt.y -= 50;
    }
    struct Placed {
        std::string material;
        int x, y, mode;
        // Needed by EXPECT_EQ, which compares whole placements in the drop tests.
        bool operator==(const Placed& o) const
        {
            return material == o.material && x == o.x && y == o.y && mode == o.mode;
        }
    };
    std::vector<Placed> placed;
    void AddNewProgram(CObjectData* pObject, int x, int y, int nMode) override
    {
        // Records the request without creating a CProgramData, so g_ProgramList does not grow. A
        // null material is noted with an empty name.
        placed.push_back({pObject ? std::string(pObject->m_strName) : "", x, y, nMode});
    }
};

// Gives each test a created dialog, an unopened table and the recording host. The test calls
// OpenTable itself, after writing the files its rows name.
class MaterialsDialogTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // A skip leaves SetUp here with no window created, yet googletest still runs TearDown,
        // which is why the window handle is tested there.
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        vel::ResetQuitState();
        ASSERT_TRUE(m_res.Loaded());
        // The slash at the end lets file names be appended directly, here and in Write.
        m_folder = m_dir + "/";
        m_host.project = m_folder + "Project.vlm";
        // The host is set before Create, so it is already there for whatever the dialog does while
        // its window comes up. The earlier host is kept to be put back in TearDown.
        m_previousHost = CMaintainObjectsDialog::SetHost(&m_host);
        ASSERT_TRUE(m_dlg.Create(IDD_MAINTAIN_OBJECTS));
    }
    void TearDown() override
    {
        // Placements go first because they point at materials, which FreeAllMaterials deletes
        // further down. The other way round they would hold dangling pointers for a while.
        DeleteAllPrograms();
        if (m_dlg.m_hWnd != nullptr)
            m_dlg.DestroyWindow();
        m_dlg.FreeAllMaterials();
        CMaintainObjectsDialog::SetHost(m_previousHost);
        // The sink and the hook are lambdas that may refer to locals of the finished test, so they
        // must be gone before another test shows a box or a file dialog.
        vel::SetMessageBoxSink(nullptr);
        vel::SetFileDialogHook(nullptr);
        // The table is a member and dies with the fixture, so a global that still points at it has
        // to be cleared. A pointer to some other table is left alone.
        if (g_pObjectTableSet == &m_table)
            g_pObjectTableSet = nullptr;
        vel::ResetQuitState();
        vel::ProcessPendingEvents();
        DisplayFixture::TearDown();
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The unnamed stream is closed at the end of this statement, so the file is complete when
        // the path is returned. The name may contain a subfolder, but that folder has to exist
        // already. Binary mode keeps picture bytes unchanged.
        std::ofstream(m_folder + name, std::ios::binary) << bytes;
        return m_folder + name;
    }
    // Writes the rows as a table file in the project folder and makes the fixture's table the
    // global one. The dialog and the test then share one object, so rows added through m_table are
    // seen by the next reload.
    void OpenTable(const std::vector<std::string>& rows)
    {
        std::string path = Write("Work.vlm", File({{CObjectTableSet::kTableName, rows}}));
        m_table.m_strDatabase = path.c_str();
        m_table.Open();
        g_pObjectTableSet = &m_table;
    }
    std::vector<std::string> MaterialNames() const
    {
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i)
            names.push_back(static_cast<CObjectData*>(g_ObjectList[i])->m_strName.GetString());
        return names;
    }
    // Returns the first material of that name, or null. The pointer is good only until the next
    // reload, which frees the materials, so tests look it up again afterwards.
    CObjectData* Material(const char* name) const
    {
        for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
            auto* p = static_cast<CObjectData*>(g_ObjectList[i]);
            if (p->m_strName == name)
                return p;
        }
        return nullptr;
    }
    // Looks the row up by ID and returns its raw bytes, including any zeros inside them. It moves
    // the table's current record, which matters when it is called in the middle of a load.
    std::string RowBlob(LONG id)
    {
        if (!m_table.SeekID(id))
            return "<no row>";
        return std::string(reinterpret_cast<const char*>(m_table.m_Object.GetData()), size_t(m_table.m_Object.GetSize()));
    }
    // A placement of the material, as the timeline makes them.
    CProgramData* Place(const char* name)
    {
        auto* p = new CProgramData();
        p->m_strObjectName = name;
        // The name and the pointer are set separately. The name is what remains to find the
        // material again after a reload has replaced the object.
        p->AttachObject(Material(name));
        g_ProgramList.Add(p);
        return p;
    }

    // Members are built in this order and destroyed in reverse, so the profile, the resources and
    // the host exist before the dialog and are still there when it is destroyed.
    TestProfile m_profile;
    ProgramResources m_res{VEL_EDITOR_RES};
    TestHost m_host;
    CMaintainObjectsHost* m_previousHost = nullptr;
    CMaintainObjectsDialog m_dlg;
    CObjectTableSet m_table;
    std::string m_folder;
};

TEST_F(MaterialsDialogTest, ReloadGivesKindImagesThenPicturesInTableOrder)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    const std::string b = Write("b.bmp", TwoBandBmp({0, 255, 0}, {0, 255, 0}));
    OpenTable({Row(0, "A", Path(a), "bmp"),
               Row(1, "S", Path(veltest::MediaFixture("mono.wav")), "wav"),
               Row(2, "BG", "", "背景カラー"),
               Row(3, "M", Path(veltest::MediaFixture("movie.avi")), "avi"),
               Row(4, "E", "", "bmp"),          // a picture without data
               Row(5, "T", TextBlob("abc"), "strings"),
               Row(6, "Q", "", "連続画像"),     // a sequence without pictures
               Row(7, "B", Path(b), "bmp")});
    m_dlg.ReloadMaterials();

    // Eight rows give seven materials: the background colour row "BG" makes no entry, and the rest
    // keep the order of the table.
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"A", "S", "M", "E", "T", "Q", "B"}));
    struct {
        const char* name;
        int image;
    } expected[] = {{"A", 4}, {"S", 0}, {"M", 1}, {"E", 5}, {"T", 2}, {"Q", 6}, {"B", 7}};
    // Sound, movie and text share the fixed kind images 0, 1 and 2. Pictures and sequences take
    // the next free number from 4 on, in table order, even without data: A gets 4, E 5, Q 6 and B
    // 7.
    for (const auto& e : expected) {
        ASSERT_NE(Material(e.name), nullptr) << e.name;
        EXPECT_EQ(Material(e.name)->m_nImageIndex, e.image) << e.name;
    }
    // Four kind images and four thumbnails. The bitmap array must have the same count, because one
    // index is used for both.
    ASSERT_EQ(g_ObjectImageList.GetImageCount(), 8);
    ASSERT_EQ(g_ObjectImageBitmaps->GetSize(), 8);
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(A(Pixel(kind, 16, 16)), 0xFF) << "kind image " << kind;

    // Thumbnails are the right way up, in the list and in the bitmap behind
    // it that the timeline copies.
    EXPECT_TRUE(IsRed(Pixel(4, 16, 2))) << std::hex << Pixel(4, 16, 2);
    EXPECT_TRUE(IsBlue(Pixel(4, 16, 29))) << std::hex << Pixel(4, 16, 29);
    EXPECT_TRUE(IsGreen(Pixel(7, 16, 16)));
    // Index 4 is A's thumbnail. Its file is red over blue, so reading one pixel near the top and
    // one near the bottom reveals a picture stored upside down.
    auto* pBitmap = static_cast<CDIBitmap*>(g_ObjectImageBitmaps->GetAt(4));
    CDC* pDC = pBitmap->GetDC(nullptr);
    ASSERT_NE(pDC, nullptr);
    COLORREF top = pDC->GetPixel(16, 2), bottom = pDC->GetPixel(16, 29);
    pBitmap->ReleaseDC();
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_GT(GetBValue(bottom), 200);
    // Materials without a picture get a blank image of their own.
    EXPECT_EQ(A(Pixel(5, 16, 16)), 0);
    EXPECT_EQ(A(Pixel(6, 16, 16)), 0);

    // The list shows every material, in icon view after a reload.
    EXPECT_EQ(vel::ListViewShownTypeForTest(m_dlg.m_List), LVS_ICON);
    ASSERT_EQ(m_dlg.m_List.GetItemCount(), 7);
    EXPECT_STREQ(m_dlg.m_List.GetItemText(6, 0), "B");
    EXPECT_EQ(m_dlg.m_List.GetItemData(0), reinterpret_cast<DWORD_PTR>(Material("A")));

    // A second reload builds the same list again.
    m_dlg.ReloadMaterials();
    // The images must be rebuilt and not added to the old ones: the count stays 8 and B gets
    // number 7 again.
    EXPECT_EQ(g_ObjectImageList.GetImageCount(), 8);
    EXPECT_EQ(Material("B")->m_nImageIndex, 7);
}

TEST_F(MaterialsDialogTest, ReportAndIconViewSwitchWithTheItemsKept)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "A", Path(a), "bmp"), Row(1, "T", TextBlob("x"), "strings")});
    m_dlg.ReloadMaterials();
    // Taken before the first switch and used after both, so the checks also require that the list
    // control remains the same window when its view changes.
    const HWND list = m_dlg.m_List;

    // Sent as a button reports a click: control ID in the low word, notification code in the high
    // word and the button's window in lParam. SendMessage returns after the handler has run, so
    // the checks need no event processing.
    m_dlg.SendMessage(WM_COMMAND, WPARAM(MAKELONG(IDC_MAINTAIN_REPORT_VIEW, BN_CLICKED)),
                      reinterpret_cast<LPARAM>(m_dlg.GetDlgItem(IDC_MAINTAIN_REPORT_VIEW)->m_hWnd));
    EXPECT_EQ(vel::ListViewShownTypeForTest(list), LVS_REPORT);
    ASSERT_EQ(m_dlg.m_List.GetItemCount(), 2);
    EXPECT_STREQ(m_dlg.m_List.GetItemText(0, 0), "A");
    EXPECT_STREQ(m_dlg.m_List.GetItemText(0, 1), "bmp");
    EXPECT_STREQ(m_dlg.m_List.GetItemText(1, 1), "strings");

    m_dlg.SendMessage(WM_COMMAND, WPARAM(MAKELONG(IDC_MAINTAIN_ICON_VIEW, BN_CLICKED)),
                      reinterpret_cast<LPARAM>(m_dlg.GetDlgItem(IDC_MAINTAIN_ICON_VIEW)->m_hWnd));
    EXPECT_EQ(vel::ListViewShownTypeForTest(list), LVS_ICON);
    ASSERT_EQ(m_dlg.m_List.GetItemCount(), 2);
    EXPECT_STREQ(m_dlg.m_List.GetItemText(1, 0), "T");
    EXPECT_EQ(m_dlg.m_List.GetItemData(1), reinterpret_cast<DWORD_PTR>(Material("T")));
}

TEST_F(MaterialsDialogTest, AFileMovedIntoTheProjectFolderIsRelinkedWithoutAQuestion)
{
    const std::string moved = Write("p.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    const std::string old = "/nowhere/old folder/p.bmp";
    OpenTable({Row(0, "P", Path(old), "bmp")});
    // Cancelling a question deletes the row, so an unwanted question would show up twice: in this
    // count and as the missing material "P".
    int boxes = 0;
    vel::SetMessageBoxSink([&](const vel::MessageBoxCall&) {
        ++boxes;
        return IDCANCEL;
    });
    m_dlg.ReloadMaterials();
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(MaterialNames(), std::vector<std::string>{"P"});
    ASSERT_NE(Material("P")->m_pPicture, nullptr);
    // Finding the file is not enough; the row itself must now hold the new path, with its zero.
    EXPECT_EQ(RowBlob(0), Path(moved));
}

TEST_F(MaterialsDialogTest, CancellingTheQuestionDeletesOnlyThatRowAndKeepsThePlacements)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    const std::string c = Write("c.bmp", TwoBandBmp({0, 255, 0}, {0, 255, 0}));
    OpenTable({Row(0, "A", Path(a), "bmp"), Row(1, "C", Path(c), "bmp")});
    m_dlg.ReloadMaterials();
    // These placements point at the materials of the first reload, so the next one has to detach
    // them and attach them to the new objects.
    Place("A");
    Place("C");

    // While the question is up nothing of the freed materials is held.
    std::vector<std::string> questions;
    bool heldFreedMedia = false;
    vel::SetMessageBoxSink([&](const vel::MessageBoxCall& call) {
        questions.push_back(call.text.GetString());
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
            auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
            // A placement is in order if it has no material or if its material is still in
            // g_ObjectList. The pointer is only compared and not followed, since it might belong
            // to a deleted object.
            bool live = p->m_pObject == nullptr;
            for (INT_PTR j = 0; !live && j < g_ObjectList.GetSize(); ++j)
                live = g_ObjectList[j] == p->m_pObject;
            // A detached placement must have let go of its picture as well, because the picture
            // went with the material. The flag stays set once any question has found a stale
            // pointer.
            heldFreedMedia = heldFreedMedia || !live || (p->m_pObject == nullptr && p->m_pPicture != nullptr);
        }
        return IDCANCEL;
    });

    // A full reload with a missing file among the rows.
    const std::string missing = "/nowhere/b.bmp";
    // The row is added directly, since there is no file to read. The length is size() + 1 so that
    // the terminating zero of c_str() is stored too.
    ASSERT_TRUE(m_table.AddRecord("B", reinterpret_cast<const BYTE*>(missing.c_str()), DWORD(missing.size() + 1),
                                  "", "bmp"));
    // Kept now because the reload moves through the table and deletes this row.
    const LONG idB = m_table.m_lID;
    m_dlg.ReloadMaterials();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Bの\n/nowhere/b.bmp\n"), std::string::npos) << questions[0];
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(m_table.GetRecordCount(), 2);
    EXPECT_FALSE(m_table.SeekID(idB));

    // A new material that does not load, outside a reload (the material
    // creation's final refresh): the others are loaded again before the
    // timeline looks for them.
    ASSERT_TRUE(m_table.AddRecord("D", reinterpret_cast<const BYTE*>(missing.c_str()), DWORD(missing.size() + 1),
                                  "", "bmp"));
    // Works on the table's current record, which is the row just added. The result 1 means it was
    // not loaded; the row is gone afterwards and the count is back to two.
    EXPECT_EQ(m_dlg.LoadCurrentMaterial(), 1);
    // One more question, for D alone. Loading A and C again asks nothing, because their files
    // exist.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(m_table.GetRecordCount(), 2);

    EXPECT_FALSE(heldFreedMedia);
    ASSERT_EQ(g_ProgramList.GetSize(), 2);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        // The objects may have been replaced, so each placement is compared with the material now
        // found under its name, and its picture with that material's picture.
        ASSERT_EQ(p->m_pObject, Material(p->m_strObjectName)) << p->m_strObjectName.GetString();
        EXPECT_EQ(p->m_pPicture, p->m_pObject->m_pPicture);
        EXPECT_NE(p->m_pPicture, nullptr);
    }
}

TEST_F(MaterialsDialogTest, AFileChosenAfterTheQuestionIsWrittenIntoTheRow)
{
    const std::string chosen = Write("new.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "P", Path("/nowhere/p.bmp"), "bmp")});
    // IDOK to the question leads on to the file dialog, which the hook below answers with the new
    // file.
    vel::SetMessageBoxSink([](const vel::MessageBoxCall&) { return IDOK; });
    std::string initial;
    vel::SetFileDialogHook([&](const vel::FileDialogRequest& request) {
        initial = request.initialPath;
        vel::FileDialogAnswer answer;
        answer.ok = true;
        answer.paths = {chosen};
        return answer;
    });
    m_dlg.ReloadMaterials();
    // The dialog has to start from the lost file's name, so the user can see which one is wanted.
    EXPECT_NE(initial.find("p.bmp"), std::string::npos) << initial;
    EXPECT_EQ(MaterialNames(), std::vector<std::string>{"P"});
    EXPECT_EQ(RowBlob(0), Path(chosen));
}

// Rows that do not name a file keep their data while the user is asked.
TEST_F(MaterialsDialogTest, ADamagedRowWithoutAPathKeepsItsBlob)
{
    // The bytes begin like a path with its zero but go on after it, so the blob is longer than the
    // path it seems to hold. The second blob has a backslash and a dot but no terminator of its
    // own.
    const std::string damagedText = std::string("c:\\x.y") + '\0' + "damaged";
    const std::string damagedPicture = "BM not a picture: \\ .";
    OpenTable({Row(0, "T", damagedText, "strings"), Row(1, "P", damagedPicture, "bmp")});
    std::vector<std::string> blobsAtQuestion, questions;
    vel::SetMessageBoxSink([&](const vel::MessageBoxCall& call) {
        questions.push_back(call.text.GetString());
        // Questions come in table order and the rows have IDs 0 and 1, so the number of questions
        // so far, less one, is the ID of the row being asked about.
        LONG id = LONG(questions.size() - 1);
        blobsAtQuestion.push_back(RowBlob(id));
        // RowBlob moves the current record, so the table is left on the row in question when the
        // load goes on.
        m_table.SeekID(id);
        return IDOK;
    });
    // An answer left at its defaults brings no chosen file, so the question ends without a
    // replacement.
    vel::SetFileDialogHook([](const vel::FileDialogRequest&) { return vel::FileDialogAnswer(); });
    m_dlg.ReloadMaterials();
    ASSERT_EQ(blobsAtQuestion.size(), 2u);
    EXPECT_EQ(blobsAtQuestion[0], damagedText);
    EXPECT_EQ(blobsAtQuestion[1], damagedPicture);
    // No path could be read, so the line that normally shows it is empty.
    EXPECT_NE(questions[0].find("Tの\n\n"), std::string::npos);
}

TEST_F(MaterialsDialogTest, OnlyAMaterialDragBlockOfThisEditorNamesAMaterial)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "A", Path(a), "bmp"), Row(1, "T", TextBlob("x"), "strings")});
    m_dlg.ReloadMaterials();
    CObjectData* pText = Material("T");

    // Builds a block by hand: material ID at byte 0, process ID at 4, the tag "VMOB" at 8 and one
    // stray byte at 100. The size checks keep writes inside blocks too short for a field. Each
    // refused case below differs from the accepted one in a single respect.
    auto block = [](size_t size, DWORD id, DWORD pid, bool tag, BYTE extra) {
        HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
        BYTE* p = static_cast<BYTE*>(GlobalLock(h));
        std::memcpy(p, &id, 4);
        if (size >= 8)
            std::memcpy(p + 4, &pid, 4);
        if (tag && size >= 12)
            std::memcpy(p + 8, "VMOB", 4);
        if (size > 100)
            p[100] = extra;
        GlobalUnlock(h);
        return h;
    };
    const DWORD self = GetCurrentProcessId();
    struct {
        const char* what;
        HGLOBAL block;
        bool names;
    } cases[] = {
        {"made by the list", MakeMaterialDragBlock(pText), true},
        {"the same by hand", block(1024, pText->m_nID, self, true, 0), true},
        {"a byte copy of a material", block(76, pText->m_nID, self, true, 0), false},
        {"another process", block(1024, pText->m_nID, self + 1, true, 0), false},
        {"no tag", block(1024, pText->m_nID, self, false, 0), false},
        {"bytes after the tag", block(1024, pText->m_nID, self, true, 7), false},
        {"an ID without material", block(1024, 99, self, true, 0), false},
    };
    CMaintainDropTarget target;
    for (const auto& c : cases) {
        // Read directly before the block goes to the data source, because by MFC's convention the
        // source takes over the memory it is given.
        EXPECT_EQ(ReadMaterialDragBlock(c.block), c.names ? pText : nullptr) << c.what;
        COleDataSource source;
        source.CacheGlobalData(static_cast<CLIPFORMAT>(GetMaterialDragFormat()), c.block);
        COleDataObject data;
        data.AttachSource(&source);
        // Each case uses the same clipboard format, so the target has to look into the block as
        // early as the drag's entry. The format alone must not earn a copy effect.
        EXPECT_EQ(target.OnDragEnter(nullptr, &data, 0, CPoint(0, 0)),
                  c.names ? DROPEFFECT_COPY : DROPEFFECT_NONE)
            << c.what;
        EXPECT_EQ(target.OnDrop(nullptr, &data, DROPEFFECT_COPY, CPoint(0, 0)), c.names ? TRUE : FALSE) << c.what;
    }

    // A material dragged from the list onto the list itself adds nothing.
    m_dlg.ShowWindow(SW_SHOW);
    // Gives the window a few rounds of events to appear before mouse positions inside the list are
    // used.
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    // The moves are scripted beforehand because BeginMaterialDrag returns only with the final
    // effect, leaving no chance to move the mouse in between.
    vel::ScriptDragForTest({vel::DragStep::MoveTo(m_dlg.m_List, 60, 60), vel::DragStep::DropAt(m_dlg.m_List, 60, 60)});
    vel::MouseDownForTest(m_dlg.m_List, VK_LBUTTON, 20, 20);
    EXPECT_EQ(m_dlg.m_List.BeginMaterialDrag(1), DROPEFFECT(DROPEFFECT_COPY));
    vel::MouseUpForTest(m_dlg.m_List, VK_LBUTTON, 60, 60);
    // The drag reports a copy, yet both lists keep two entries and the list's drag state is back
    // to zero.
    EXPECT_EQ(m_dlg.m_List.m_nDragFlags, 0);
    EXPECT_EQ(g_ObjectList.GetSize(), 2);
    EXPECT_EQ(m_dlg.m_List.GetItemCount(), 2);
}

// A window of the workspace's kind: files dropped on it go to the dialog.
class CDropWnd : public CWnd {
public:
    CMaintainObjectsDialog* m_pDialog = nullptr;
    // Passed on with each drop. With 2 the drop point is converted to the canvas; with 1 it is
    // used as it is.
    int m_nMode = 2;
    // Shown and taking drops for the dialog.
    bool Open(CMaintainObjectsDialog* pDialog)
    {
        m_pDialog = pDialog;
        if (!CreateEx(0, "VelTest", "view", WS_POPUP | WS_VISIBLE, 20, 20, 200, 150, nullptr, nullptr))
            return false;
        // Needs an existing window, so it follows CreateEx.
        DragAcceptFiles(TRUE);
        for (int i = 0; i < 5; ++i)
            vel::ProcessPendingEvents();
        return true;
    }
    void OnDropFiles(HDROP hDrop) { m_pDialog->AddDroppedFiles(hDrop, m_nMode); }
    DECLARE_MESSAGE_MAP()
};

// Without this entry WM_DROPFILES would not reach OnDropFiles, as the handler is not virtual here
// and is found through the map.
BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST_F(MaterialsDialogTest, AProjectDroppedAmongOtherFilesIsOpened)
{
    Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "T", TextBlob("x"), "strings")});
    m_dlg.ReloadMaterials();
    m_host.calls.clear();
    CDropWnd view;
    ASSERT_TRUE(view.Open(&m_dlg));
    // The files are taken in order: a.bmp becomes a material, Other.VLM is opened in spite of its
    // capital letters, and b.vlm after it is not opened as well.
    vel::DropFilesForTest(view, {m_folder + "a.bmp", m_folder + "Other.VLM", m_folder + "b.vlm"}, POINT{30, 40});
    // The drop arrives through the event queue, so events are processed until the host was asked
    // to open something, for at most five rounds.
    for (int i = 0; i < 5 && m_host.opened.empty(); ++i)
        vel::ProcessPendingEvents();
    EXPECT_EQ(m_host.opened, std::vector<std::string>{m_folder + "Other.VLM"});
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"frame view"});
    EXPECT_EQ(m_host.placed.size(), 1u);
    view.DestroyWindow();
}

// Dropped files become materials, each placed at the drop point: on the
// workspace at its canvas point, on the frame editor at the frame under it.
// A file that is no material stops the drop with a word.
TEST_F(MaterialsDialogTest, DroppedFilesBecomeMaterialsAndPlacements)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    const std::string b = Write("b.bmp", TwoBandBmp({0, 255, 0}, {0, 0, 255}));
    const std::string junk = Write("notes.txt", "just text");
    OpenTable({Row(0, "T", TextBlob("x"), "strings")});
    m_dlg.ReloadMaterials();
    ScriptedMessageBoxes boxes;
    CDropWnd view;
    ASSERT_TRUE(view.Open(&m_dlg));
    struct Case {
        int mode;
        // Both drops happen at 30, 40. In mode 2 the host turns that into 30 - 100 = -70 and 40 -
        // 50 = -10 and the placement has mode 1; in mode 1 the point stays and the placement has
        // mode 0.
        int x, y, placedMode;
    } cases[] = {{2, -70, -10, 1}, {1, 30, 40, 0}};
    for (const Case& c : cases) {
        m_host.placed.clear();
        view.m_nMode = c.mode;
        // New materials are appended, so this count is also the index of the first one: 1 in the
        // first round and 3 in the second.
        const INT_PTR before = g_ObjectList.GetSize();
        // The text file in third place ends the drop. The second a.bmp behind it is not reached,
        // so there are two placements and not three.
        vel::DropFilesForTest(view, {a, b, junk, a}, POINT{30, 40});
        for (int i = 0; i < 10 && m_host.placed.size() < 2; ++i)
            vel::ProcessPendingEvents();
        ASSERT_EQ(m_host.placed.size(), 2u) << c.mode;
        EXPECT_EQ(g_ObjectList.GetSize(), before + 2);
        // The names are read back from the list, since the same files are dropped in both rounds
        // and the test does not presume what the new rows are called.
        const std::string first = static_cast<CObjectData*>(g_ObjectList[before])->m_strName.GetString();
        const std::string second = static_cast<CObjectData*>(g_ObjectList[before + 1])->m_strName.GetString();
        EXPECT_EQ(m_host.placed[0], (TestHost::Placed{first, c.x, c.y, c.placedMode}));
        EXPECT_EQ(m_host.placed[1], (TestHost::Placed{second, c.x, c.y, c.placedMode}));
    }
    // One message for each of the two drops.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(std::string(boxes.Shown()[0].text).find("notes.txt"), std::string::npos);
    view.DestroyWindow();
}

TEST_F(MaterialsDialogTest, RefreshingAProjectLoadsTheMaterialsBeforeTheTimeline)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "A", Path(a), "bmp"), Row(1, "T", TextBlob("x"), "strings")});
    m_dlg.RefreshProject();
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"duration", "frame view", "surfaces"}));
    // Both materials were there when the frame view was refreshed. The order of the calls alone
    // would not prove that, since loading does not call the host here.
    EXPECT_EQ(m_host.materialsAtFrameRefresh, 2u);
}

TEST_F(MaterialsDialogTest, LoadByIDAppendsTheNewRowOrDeletesIt)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "T", TextBlob("x"), "strings")});
    m_dlg.ReloadMaterials();
    ASSERT_EQ(m_table.AddFile(a.c_str()), 0);
    EXPECT_EQ(m_dlg.LoadMaterialByID(m_table.m_lID), 0);
    ASSERT_EQ(g_ObjectList.GetSize(), 2);
    // The text material uses a kind image, so the new picture gets the first thumbnail number, 4.
    EXPECT_EQ(static_cast<CObjectData*>(g_ObjectList[1])->m_nImageIndex, 4);
    EXPECT_EQ(m_dlg.m_List.GetItemCount(), 2);

    // Starts with the two letters of a BMP but has no valid header. AddFile still accepts it, so
    // the failure comes only when the material is loaded.
    const std::string broken = Write("broken.bmp", "BM broken");
    ASSERT_EQ(m_table.AddFile(broken.c_str()), 0);
    // Saved before loading, because the failed load deletes the row.
    const LONG id = m_table.m_lID;
    EXPECT_EQ(m_dlg.LoadMaterialByID(id), 1);
    EXPECT_FALSE(m_table.SeekID(id));
    EXPECT_EQ(g_ObjectList.GetSize(), 2);
    EXPECT_FALSE(vel::IsQuitPosted());
}

// The icon step of the materials: only a material's own thumbnail changes.
TEST_F(MaterialsDialogTest, TheIconStepReplacesOnlyAThumbnailOfTheList)
{
    const std::string a = Write("a.bmp", TwoBandBmp({255, 0, 0}, {0, 0, 255}));
    OpenTable({Row(0, "A", Path(a), "bmp")});
    m_dlg.ReloadMaterials();
    CObjectData* pA = Material("A");
    ASSERT_EQ(pA->m_nImageIndex, 4);
    // The kind images are shared by materials, so their pixels are noted before the attempts to
    // overwrite them.
    std::vector<DWORD> kindPixels;
    for (int i = 0; i < 4; ++i)
        kindPixels.push_back(Pixel(i, 16, 16));

    CDrawSurface green;
    const std::string greenBmp = TwoBandBmp({0, 255, 0}, {0, 255, 0});
    ASSERT_EQ(green.LoadMemory(greenBmp.data(), DWORD(greenBmp.size()), 0), 0);
    // The list holds images 0 to 4. Tried are no image, the first and last kind image, the number
    // just past the end and one far beyond it. None may change or extend the list.
    for (int index : {-1, 0, 3, 5, 100}) {
        pA->m_nImageIndex = index;
        CObjectData::UpdatePictureIcon(pA, &green);
        EXPECT_EQ(g_ObjectImageList.GetImageCount(), 5) << index;
        EXPECT_EQ(g_ObjectImageBitmaps->GetSize(), 5) << index;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pixel(i, 16, 16), kindPixels[size_t(i)]);
    EXPECT_TRUE(IsRed(Pixel(4, 16, 2)));

    pA->m_nImageIndex = 4;
    CObjectData::UpdatePictureIcon(pA, &green);
    EXPECT_TRUE(IsGreen(Pixel(4, 16, 2)));
    pA->m_nImageIndex = 4;

    // Reading the row again takes the picture on disk into the thumbnail.
    Write("a.bmp", TwoBandBmp({0, 0, 255}, {255, 0, 0}));
    // The row still names the same path, so the swapped bands can only come from reading the file
    // again. The thumbnail must be replaced in place, keeping number 4.
    ASSERT_EQ(pA->ReadDB(0), 0);
    EXPECT_EQ(pA->m_nImageIndex, 4);
    EXPECT_TRUE(IsBlue(Pixel(4, 16, 2)));
    EXPECT_TRUE(IsRed(Pixel(4, 16, 29)));
}

TEST_F(MaterialsDialogTest, ASequenceShowsItsFirstPicture)
{
    std::filesystem::create_directory(m_folder + "seq");
    // The two pictures have different colours, so the thumbnail shows which of them was used.
    Write("seq/a1.bmp", TwoBandBmp({0, 255, 0}, {0, 255, 0}));
    Write("seq/a2.bmp", TwoBandBmp({255, 0, 0}, {255, 0, 0}));
    // A sequence is stored as a folder with a wildcard, not as a list of files.
    OpenTable({Row(0, "Q", Path(m_folder + "seq/*.bmp"), "連続画像")});
    m_dlg.ReloadMaterials();
    CObjectData* pQ = Material("Q");
    ASSERT_NE(pQ, nullptr);
    ASSERT_EQ(pQ->m_nImageIndex, 4);
    EXPECT_TRUE(IsGreen(Pixel(4, 16, 16)));

    Write("seq/a1.bmp", TwoBandBmp({0, 0, 255}, {255, 0, 0}));
    ASSERT_EQ(pQ->ReadDB(0), 0);
    EXPECT_TRUE(IsBlue(Pixel(4, 16, 2)));
    EXPECT_TRUE(IsRed(Pixel(4, 16, 29)));

    Write("seq/a1.bmp", TwoBandBmp({0, 255, 0}, {0, 255, 0}));
    // ReadDB above brought the thumbnail up to date by itself. Here the media is reloaded first
    // and the list is then told to redraw the image from it.
    ASSERT_EQ(pQ->ReloadMedia(), 0);
    m_dlg.m_List.UpdateMaterialImage(pQ);
    EXPECT_TRUE(IsGreen(Pixel(4, 16, 2)));
    // Four kind images and one thumbnail: three updates have replaced it without adding another.
    EXPECT_EQ(g_ObjectImageList.GetImageCount(), 5);
}

// A person looks at this one: the dialog with thumbnails of pictures.
TEST_F(MaterialsDialogTest, Screenshot)
{
    std::vector<std::string> rows;
    const DWORD skies[] = {0x3070C0, 0xE08040, 0x204060, 0x80C0F0};
    for (int n = 0; n < 4; ++n) {
        const int w = 160, h = 120;
        std::vector<DWORD> rgb(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD sky = skies[n];
                // Distance from the centre of a disc at x = 40 + 25n, y = 35. The limit 180 on the
                // square gives a radius of about 13 pixels.
                int dx = x - 40 - 25 * n, dy = y - 35;
                // Ground begins below row 80 - 5n, so at 65 for the last picture. Its green rises
                // in eight steps from 0x60 to 0x98, which never carries into the red byte.
                DWORD c = y > 80 - 5 * n ? (0x206020 + 0x000800 * DWORD((y + x / 9) % 8)) : sky;
                if (dx * dx + dy * dy < 180)
                    c = 0xF0E060;
                rgb[size_t(y) * w + x] = c;
            }
        std::vector<BYTE> png = EncodePng(rgb, w, h);
        std::string path = Write("picture" + std::to_string(n) + ".png", std::string(png.begin(), png.end()));
        // The size before the push serves as the ID, so the rows are numbered 0 to 6 without gaps.
        rows.push_back(Row(int32_t(rows.size()), "風景" + std::to_string(n + 1), Path(path), "bmp"));
    }
    rows.push_back(Row(int32_t(rows.size()), "効果音", Path(veltest::MediaFixture("mono.wav")), "wav"));
    rows.push_back(Row(int32_t(rows.size()), "ムービー", Path(veltest::MediaFixture("movie.avi")), "avi"));
    rows.push_back(Row(int32_t(rows.size()), "テキスト", TextBlob("abc"), "strings"));
    OpenTable(rows);
    m_dlg.ReloadMaterials();
    m_dlg.ShowWindow(SW_SHOW);
    for (int i = 0; i < 10; ++i)
        vel::ProcessPendingEvents();
    EXPECT_EQ(m_dlg.m_List.GetItemCount(), 7);
    CRect list;
    m_dlg.m_List.GetClientRect(&list);
    EXPECT_GT(list.Width(), 300);
    EXPECT_GT(list.Height(), 250);
    // Images are saved only when the variable names a folder. Otherwise the test ends with the
    // checks of count and size above.
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR")) {
        vel::SaveWindowImage(m_dlg.m_hWnd, (std::string(dir) + "/editor-materials.png").c_str());
        // The second image shows the same materials as a report, after further rounds of events to
        // let the list redraw.
        m_dlg.m_List.SetReportView();
        for (int i = 0; i < 10; ++i)
            vel::ProcessPendingEvents();
        vel::SaveWindowImage(m_dlg.m_hWnd, (std::string(dir) + "/editor-materials-report.png").c_str());
    }
}

} // namespace
