/*
 * Checks the editor's compiled resources against tables of literal values, and the committed image
 * files against fresh output of their generator programs. The fixture-based tests load menu,
 * accelerator, tool bar, bitmap, icon and string resources and compare ids, texts and sizes, so a
 * deliberate resource change has to be repeated in these tables. The image tests need no loaded
 * resources: they run a generator into a temporary folder and compare its files byte by byte with
 * those in the resource folder.
 */
#include "platform/gdi/Gdi.h"
#include "platform/resources/ResourceDefs.h"
#include "platform/resources/Resources.h"
#include "resources/editor/resource.h"
#include "support/ProgramResources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

// Binary mode keeps line-end bytes as they are. A file that cannot be opened yields an empty
// string rather than an error, which is why callers check the committed bytes for emptiness before
// comparing.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flattens the menu tree by recursion into one id-to-text map. A popup contributes only its
// children, entries with id 0 are passed over, and an id that occurs twice keeps the text met
// last.
void Collect(const std::vector<MenuItemTemplate>& items, std::map<UINT, std::string>& out)
{
    for (const MenuItemTemplate& item : items) {
        if (item.flags & MF_POPUP)
            Collect(item.items, out);
        else if (item.id)
            out[item.id] = item.text;
    }
}

std::string String(UINT id)
{
    std::string text;
    // The marker text makes a failed lookup distinct from a string that loads but is empty, and
    // shows up readably in a failed comparison.
    return LoadStringText(nullptr, id, text) ? text : std::string("<missing>");
}

class EditorResources : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on to look up resources
    // that did not load.
    void SetUp() override { ASSERT_TRUE(m_res.Loaded()); }
    ProgramResources m_res{VEL_EDITOR_RES};
};

TEST_F(EditorResources, MenuHoldsTheCommandsWithTheirTexts)
{
    MenuTemplate menu;
    ASSERT_TRUE(LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), menu));
    std::map<UINT, std::string> items;
    Collect(menu.items, items);
    const std::map<UINT, std::string> expected = {
        {57600, "新規作成(&N)\tCtrl+N"},
        {57601, "開く(&O)...\tCtrl+O"},
        {57603, "上書き保存(&S)\tCtrl+S"},
        {57604, "名前を付けて保存(&A)..."},
        {32790, "ｽｸﾘｰﾝ ｾｰﾊﾞ出力"},
        {32820, "Orvantaﾌｧｲﾙ出力"},
        {32792, "連続BMPファイル出力"},
        {57665, "アプリケーションの終了(&X)"},
        {57643, "元に戻す(&U)..\tCtrl+Z"},
        {57644, "やり直し(&R)..\tCtrl+Y"},
        {32782, "前のキー(&B)..\tB"},
        {32783, "次のキー(&N)..\tN"},
        {32778, "キー編集(&K)..\tK"},
        {32781, "キー削除(&D)..\tDelete"},
        {32784, "素材 削除(&D)..\tD"},
        {32787, "素材 編集(&O)..\tO"},
        {32814, "選択素材 再読み込み"},
        {32815, "素材 ｴﾃﾞｨｯﾄAPP\tCtrl+ﾏｳｽ左ﾀﾞﾌﾞﾙ ｸﾘｯｸ"},
        {32771, "生成ﾀﾞｲｱﾛｸﾞ(&C)..\tCtrl+Shift+C"},
        {142, "ﾌﾚｰﾑ ｴﾃﾞｨット(&F)..\tCtrl+Shift+F"},
        {32796, "情報 ﾀﾞｲｱﾛｸﾞ(&I)..\tCtrl+I"},
        {32794, "移動の軌跡表示(&L)..\tCtrl+L"},
        {32795, "キーマーク表示(&M)..\tCtrl+M"},
        {136, "ﾌﾟﾛｼﾞｪｸﾄ設定(&W)..\tCtrl+W"},
        {110, "再生設定(&P)"},
        {221, "オプション(&O)"},
        {57667, "ﾄﾋﾟｯｸの検索(&H)"},
    };
    for (const auto& e : expected) {
        // Must come before the lookup below: operator[] would insert a missing id with an empty
        // text, and the id would then count as a menu command in the prompt check.
        ASSERT_TRUE(items.count(e.first)) << e.first;
        EXPECT_EQ(items[e.first], e.second) << e.first;
    }
    // These ids are checked for presence only; their texts are left open.
    for (UINT id : {57616u, 57634u, 57635u, 57637u, 57664u})
        EXPECT_TRUE(items.count(id)) << id;
    // The materials dialog's toggle has no sender.
    EXPECT_FALSE(items.count(32772));

    // Every command of the menu and the tool bar has a status-bar prompt,
    // and all but the recent-file entry a tooltip after it.
    ToolBarTemplate bar;
    ASSERT_TRUE(LoadToolBarTemplate(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), bar));
    // A set, so a command found in both the menu and the tool bar is checked once.
    std::set<UINT> commands;
    for (const auto& e : items)
        commands.insert(e.first);
    for (UINT id : bar.items)
        if (id)
            commands.insert(id);
    for (UINT id : commands) {
        const std::string prompt = String(id);
        EXPECT_NE(prompt, "<missing>") << id;
        if (id != ID_FILE_MRU_FILE1) {
            // Prompt and tooltip share one string, split by a newline.
            EXPECT_NE(prompt.find('\n'), std::string::npos) << id;
        }
    }
}

TEST_F(EditorResources, AcceleratorsKeepPlainKeysForTheEditFields)
{
    std::vector<ACCEL> table;
    ASSERT_TRUE(LoadAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), table));
    std::set<std::tuple<int, int, int>> keys;
    // Masks out the virtual-key flag so that the tuples hold modifiers only: Ctrl+Shift+C is
    // compared as FCONTROL | FSHIFT. The set makes the table's order irrelevant.
    for (const ACCEL& a : table)
        keys.insert({a.fVirt & ~FVIRTKEY, a.key, a.cmd});
    // Letters appear only with Ctrl. Menu texts such as "\tB" or "\tK" name plain keys that are
    // deliberately absent here, since an accelerator would take them from a text field being typed
    // in.
    const std::set<std::tuple<int, int, int>> expected = {
        {FCONTROL, 'N', 57600},          {FCONTROL, 'O', 57601},          {FCONTROL, 'S', 57603},
        {FCONTROL, 'Z', 57643},          {FALT, VK_BACK, 57643},          {FCONTROL, 'Y', 57644},
        {FCONTROL | FSHIFT, 'C', 32771}, {FCONTROL | FSHIFT, 'S', 32771}, {FCONTROL | FSHIFT, 'F', 142},
        {FCONTROL, 'I', 32796},          {FCONTROL, 'L', 32794},          {FCONTROL, 'M', 32795},
        {FCONTROL, 'W', 136},            {0, VK_F5, 1053},                {0, VK_F1, ID_HELP},
        {FSHIFT, VK_F1, ID_CONTEXT_HELP},
    };
    EXPECT_EQ(keys, expected);
    // The flag was masked out above, so it needs its own check; without it a key value would be
    // read as a character code.
    for (const ACCEL& a : table)
        EXPECT_TRUE(a.fVirt & FVIRTKEY) << a.cmd;
}

TEST_F(EditorResources, ToolBarIconAndPictures)
{
    ToolBarTemplate bar;
    ASSERT_TRUE(LoadToolBarTemplate(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), bar));
    EXPECT_EQ(bar.width, 20);
    EXPECT_EQ(bar.height, 15);
    // Zeros are separators and have no image: 18 entries less 4 zeros leave 14 buttons, hence the
    // strip width of 14 * 20 = 280 below.
    const std::vector<UINT> order = {57600, 57601, 57603, 0,     57643, 57644, 0,     57664, 57669,
                                     0,     1055,  1054,  0,     32787, 32778, 32782, 32783, 110};
    EXPECT_EQ(bar.items, order);

    // The strip holds one 20 x 15 image per button.
    const BYTE* dib = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(LoadBitmapBits(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), dib, size));
    const BITMAPINFOHEADER* strip = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    EXPECT_EQ(strip->biWidth, 14 * 20);
    EXPECT_EQ(strip->biHeight, 15);
    ASSERT_TRUE(LoadBitmapBits(nullptr, MAKEINTRESOURCE(IDB_SPLASH), dib, size));

    IconGroup group;
    ASSERT_TRUE(LoadIconGroup(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME), group));
    std::set<int> sizes;
    for (const IconGroupEntry& e : group.entries)
        sizes.insert(e.width);
    // Only distinct widths count, so several images of one size are accepted.
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

TEST_F(EditorResources, StringsOfTheFramework)
{
    // The framework finds the parts of this string by their position between newlines, so the
    // extension has to stay fifth.
    EXPECT_EQ(String(128), "Velmoria\n\nVelmoria\nVelmoria ファイル (*.vlm)\n.vlm\nVelmoria\nVelmoria");
    EXPECT_EQ(String(57344), "Velmoria");
    EXPECT_EQ(String(61206), "新規プロジェクトファイル名");
    EXPECT_EQ(String(61441), "名前を付けて保存");
    EXPECT_NE(String(61444), "<missing>");
    const char* indicators[] = {"CAP", "NUM", "SCRL", "OVR", "REC", "カナ"};
    for (UINT i = 0; i < 6; ++i)
        EXPECT_EQ(String(59137 + i), indicators[i]);
}

TEST(EditorImageFiles, CommittedFilesAreWhatTheGeneratorDraws)
{
    TempFolder dir;
    const std::string command = std::string(VEL_MAKE_EDITOR_IMAGES_TOOL) + " " + (dir / "Velmoria.ico") + " " +
                                (dir / "Toolbar.bmp") + " " + (dir / "Splash.bmp");
    // Stops before comparing if the generator fails, as its output could then be absent or
    // partial.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"Velmoria.ico", "Toolbar.bmp", "Splash.bmp"}) {
        const std::string committed = ReadBytes(std::string(VEL_EDITOR_RESOURCE_DIR) + "/" + name);
        ASSERT_FALSE(committed.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(ReadBytes(dir / name) == committed) << name << " differs from tools/MakeEditorImages.cpp's output";
    }
}

TEST(EditorImageFiles, CommittedMaterialIconsAreWhatTheGeneratorDraws)
{
    TempFolder dir;
    // This generator receives only the folder and picks the file names itself, so the names listed
    // below must match its own.
    const std::string command = std::string(VEL_MAKE_MATERIAL_ICONS_TOOL) + " " + dir.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name :
         {"Background.ico", "Sound.ico", "Movie.ico", "Text.ico", "Picture.ico", "Clock.ico", "Pictures.ico"}) {
        const std::string committed = ReadBytes(std::string(VEL_EDITOR_RESOURCE_DIR) + "/" + name);
        ASSERT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(ReadBytes(dir / name) == committed) << name << " differs from tools/MakeMaterialIcons.cpp's output";
    }
}

} // namespace
