// The saver's compiled resources (Saver.rc): everything the saver loads is
// there with the ids, texts and layouts its code relies on, a saver program
// file reads back its version block, and the committed icon and cursor are
// what their generator draws.
#include "platform/framework/CDialog.h"
#include "platform/resources/DialogTemplate.h"
#include "platform/resources/ResourceSection.h"
#include "platform/resources/Resources.h"
#include "platform/resources/VersionInfo.h"
#include "platform/window/WinUser.h"
#include "resources/saver/SaverVersion.h"
#include "resources/saver/resource.h"
#include "support/ProgramResources.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The language id of Japanese (Japan): primary language 0x11 with sublanguage 1 from bit 10 up, so
// 1 << 10 | 0x11 = 0x411.
const WORD kJapanese = 0x411;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so the callers must check for emptiness themselves.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The resources are loaded when the fixture is constructed and stay for one test. A failed ASSERT
// in SetUp makes the framework skip the test body, so no test runs its lookups without them.
class SaverResources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_res.Loaded()); }
    ProgramResources m_res{VEL_SAVER_RES};
};

// Style bits a control must have (all of them) and must not have.
struct ControlExpect {
    int id;
    const char* cls;
    DWORD has;
    DWORD hasNot;
    const char* text; // nullptr: not compared
};

// Checks the half-open range from begin to end. The ASSERT on a missing control returns from this
// helper only: the remaining entries go unchecked, but the calling test carries on.
void CheckControls(const DialogTemplate& d, const ControlExpect* begin, const ControlExpect* end)
{
    for (const ControlExpect* c = begin; c != end; ++c) {
        const DialogControlTemplate* t = d.FindControl(static_cast<DWORD>(c->id));
        ASSERT_NE(t, nullptr) << "control " << c->id;
        EXPECT_STRCASEEQ(t->ClassName().c_str(), c->cls) << "control " << c->id;
        // Comparing with the mask itself, not with zero, makes one missing bit enough to fail: for
        // BS_AUTOCHECKBOX | WS_VISIBLE, a visible plain push button does not pass.
        EXPECT_EQ(t->style & c->has, c->has) << "control " << c->id;
        EXPECT_EQ(t->style & c->hasNot, 0u) << "control " << c->id;
        if (c->text) {
            EXPECT_EQ(t->text.name, c->text) << "control " << c->id;
        }
    }
}

// The texts of the template's unnumbered statics, in template order.
std::vector<std::string> Labels(const DialogTemplate& d)
{
    // An id of -1 cut to 16 bits is 0xFFFF, the usual mark of a static that no code addresses. The
    // isId test leaves out statics whose text is a resource number, such as an icon.
    std::vector<std::string> labels;
    for (const DialogControlTemplate& c : d.controls)
        if (c.id == 0xFFFF && !c.text.isId && c.ClassName() == "Static") labels.push_back(c.text.name);
    return labels;
}

// A picture of a dialog for a person to look at, when one is asked for.
void SaveScreenshot(HWND h, const char* name)
{
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(h, (std::string(dir) + "/" + name).c_str());
}

} // namespace

TEST_F(SaverResources, EveryResourceTheSaverLoadsIsPresentInJapanese)
{
    // Strings are stored in blocks of 16 numbered from 1, so string n lies in block n / 16 + 1:
    // string 1 in block 1, string 16 in block 2. A string is therefore looked up here by its
    // block, and by its own id in the second table.
    struct {
        LPCTSTR type;
        WORD id;
    } wanted[] = {
        {RT_DIALOG, IDD_SAVER_ABOUT},   {RT_DIALOG, IDD_SAVER_SETTINGS}, {RT_DIALOG, IDD_STARTUP_PROGRESS},
        {RT_STRING, IDS_SAVER_TITLE / 16 + 1}, {RT_STRING, IDS_ABOUT_SAVER / 16 + 1},
        {RT_GROUP_ICON, IDI_SAVER},     {RT_ICON, 1},                    {RT_ICON, 2},
        {RT_GROUP_CURSOR, IDC_SAVER_BLANK}, {RT_VERSION, VS_VERSION_INFO},
    };
    for (const auto& w : wanted) {
        HRSRC r = FindResourceEx(nullptr, w.type, MAKEINTRESOURCE(w.id), kJapanese);
        // The type is a small integer carried in a string pointer. It is printed as a number
        // because streaming it as text would read from that address.
        EXPECT_NE(r, nullptr) << "type " << reinterpret_cast<ULONG_PTR>(w.type) << " id " << w.id;
    }

    struct {
        UINT id;
        const char* text;
    } strings[] = {
        {IDS_ABOUT_SAVER, "&About Saver..."},
        {IDS_STARTUP_CAPTION, "スクリ－ン セーバ起動"},
    };
    for (const auto& s : strings) {
        std::string text;
        EXPECT_TRUE(LoadStringText(nullptr, s.id, text)) << s.id;
        EXPECT_EQ(text, s.text) << s.id;
    }
}

TEST_F(SaverResources, TitleIsThePlaceholderFollowedByAnEmptySlot)
{
    static_assert(sizeof(SAVER_TITLE_PLACEHOLDER) - 1 == SAVER_TITLE_PLACEHOLDER_LENGTH, "placeholder length");
    // The slot is 77 characters long: 35 of text, 41 spaces and the closing z. The literal is
    // spelled out here so that a change to the shared macro alone makes the test fail.
    const std::string expected =
        "noset not change this text tamrovi." + std::string(41, ' ') + "z";
    EXPECT_EQ(std::string(SAVER_TITLE_PLACEHOLDER), expected);
    std::string text;
    ASSERT_TRUE(LoadStringText(nullptr, IDS_SAVER_TITLE, text));
    EXPECT_EQ(text, expected);

    // The string-table block of ids 0 to 15 holds string 1 alone: an empty
    // string 0, the 77 units, and the zero length of string 2 right after
    // them, which the export's writer uses as the end of its slot.
    HRSRC r = FindResourceEx(nullptr, RT_STRING, MAKEINTRESOURCE(1), kJapanese);
    ASSERT_NE(r, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    const DWORD size = SizeofResource(nullptr, r);
    // Each of the 16 strings is a length word followed by its characters, without a terminator.
    // One string of 77 characters thus gives 16 + 77 = 93 units, or 186 bytes.
    ASSERT_EQ(size, 2u * (16 + 77));
    // Joins two bytes, low byte first, into the 16-bit unit at index i.
    auto unit = [&](size_t i) { return static_cast<unsigned>(data[2 * i] | (data[2 * i + 1] << 8)); };
    EXPECT_EQ(unit(0), 0u);
    EXPECT_EQ(unit(1), 77u);
    // The characters start at unit 2, after the lengths of strings 0 and 1. The text is plain
    // ASCII, so one byte of it corresponds to one UTF-16 unit.
    for (size_t i = 0; i < 77; ++i) EXPECT_EQ(unit(2 + i), static_cast<unsigned char>(expected[i])) << i;
    // What remains are the zero lengths of strings 2 to 15. Each takes one unit, so unit 79
    // belongs to string 79 - 77 = 2 and the last one, unit 92, to string 15.
    for (size_t i = 79; i < 16 + 77; ++i) EXPECT_EQ(unit(i), 0u) << "string " << i - 77;
}

TEST(SaverVersionBlock, SaverFileReadsBackTheValuesTheEditorAccepts)
{
    // A program file carrying the saver's resources in its section, as the
    // saver program and every exported copy do.
    TempFolder dir;
    const std::string saver = dir / "Sky.scr";
    std::error_code ec;
    // The running test program is itself a real executable, so a copy of it serves as the file
    // that receives the resources. Writing to the copy leaves the running program untouched.
    ASSERT_TRUE(std::filesystem::copy_file("/proc/self/exe", saver, ec)) << ec.message();
    const std::string res = ReadBytes(VEL_SAVER_RES);
    ASSERT_EQ(vel_res::WriteSection(saver, std::vector<BYTE>(res.begin(), res.end())), 0u);

    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSize(saver.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfo(saver.c_str(), 0, size, block.data()));
    // Returning a marker text for a missing entry lets the comparison fail with the path in its
    // message, instead of reading through a null pointer.
    auto query = [&](const char* path) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValue(block.data(), path, &value, &length)) return std::string("<missing>");
        // The length counts the terminating zero, and nothing follows it.
        const char* text = static_cast<const char*>(value);
        EXPECT_EQ(length, std::strlen(text) + 1) << path;
        return std::string(text);
    };

    // The shared macros are the texts written out here; the half-width
    // katakana of the product name are single bytes of code page 932.
    EXPECT_STREQ(SAVER_PRODUCT_NAME, "Screen Saver  ｱﾌﾟﾘｹｰｼｮﾝ");
    // The length is counted in bytes: 12 for the two words with their space, 2 more spaces and 9
    // half-width katakana make 23. In UTF-8 each katakana would take three bytes and the total
    // would be 41.
    EXPECT_EQ(std::strlen(SAVER_PRODUCT_NAME), 23u);
    // The eight hex digits in a path name the string table by language and code page: 0411 is
    // Japanese and 04b0 is 1200, the same pair the Translation entry must hold at the end of this
    // test.
    struct {
        const char* path;
        const char* value;
    } cases[] = {
        {SAVER_VERSION_FILE_DESCRIPTION_KEY, "Velmoria Screen Saver Application"},
        {SAVER_VERSION_PRODUCT_NAME_KEY, "Screen Saver  ｱﾌﾟﾘｹｰｼｮﾝ"},
        {"\\StringFileInfo\\041104b0\\InternalName", "SCREEN SAVER"},
        {"\\StringFileInfo\\041104b0\\OriginalFilename", "SAVER.EXE"},
        {"\\StringFileInfo\\041104b0\\FileVersion", "2, 1, 0, 0"},
        {"\\StringFileInfo\\041104b0\\ProductVersion", "2, 1, 0, 0"},
        {"\\StringFileInfo\\041104b0\\Comments", "Windows 用 DirectX の描画と動画の部品が必要です。"},
    };
    for (const auto& c : cases) EXPECT_EQ(query(c.path), c.value) << c.path;
    // The loop compared the block with literals; these two compare it with the shared macros, so
    // neither the header nor the resource script can change alone.
    EXPECT_EQ(query(SAVER_VERSION_FILE_DESCRIPTION_KEY), SAVER_FILE_DESCRIPTION);
    EXPECT_EQ(query(SAVER_VERSION_PRODUCT_NAME_KEY), SAVER_PRODUCT_NAME);

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The major number is in the high word and the minor in the low one, so 0x00020001 is 2.1.
    // With the zero LS half this is the 2, 1, 0, 0 of the version strings.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are exactly one pair of words, language first and then code page, so the block
    // declares a single translation.
    ASSERT_EQ(length, 4u);
    const WORD* pair = static_cast<const WORD*>(value);
    EXPECT_EQ(pair[0], SAVER_VERSION_LANGUAGE);
    EXPECT_EQ(pair[1], SAVER_VERSION_CODEPAGE);
    EXPECT_EQ(pair[0], 0x411);
    EXPECT_EQ(pair[1], 1200);
}

TEST_F(SaverResources, SettingsDialogTemplate)
{
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_SAVER_SETTINGS), d));
    EXPECT_EQ(d.caption, "設定");
    // Template sizes and positions are in dialog units, which scale with the dialog font, so they
    // are not the pixel sizes of the window.
    EXPECT_EQ(d.cx, 182);
    EXPECT_EQ(d.cy, 252);
    EXPECT_EQ(d.faceName, "MS Sans Serif");
    EXPECT_EQ(d.pointSize, 10);
    const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(d.style & frame, frame);

    const DWORD readOnlyNumber = ES_READONLY | ES_RIGHT;
    const ControlExpect controls[] = {
        {IDC_SETTINGS_WIDTH, "Edit", readOnlyNumber, ES_MULTILINE, nullptr},
        {IDC_SETTINGS_HEIGHT, "Edit", readOnlyNumber, ES_MULTILINE, nullptr},
        {IDC_SETTINGS_BITS, "Edit", readOnlyNumber, ES_MULTILINE, nullptr},
        {IDC_SETTINGS_TIME, "Edit", readOnlyNumber, ES_MULTILINE, nullptr},
        {IDC_SETTINGS_AUTHOR, "Edit", ES_READONLY | WS_BORDER, ES_MULTILINE, nullptr},
        // Editable, though nothing typed there is kept.
        {IDC_SETTINGS_INFO, "Edit", ES_MULTILINE | WS_BORDER | WS_VSCROLL, ES_READONLY, nullptr},
        {IDC_SETTINGS_STOPKEY, "Button", BS_AUTOCHECKBOX | WS_VISIBLE, 0, "EscかAlt+F4のみ終了"},
        {IDC_SETTINGS_STOPKEY_FORCED, "Static", WS_VISIBLE, 0, "EscかAlt+F4のみで終了します"},
        {IDOK, "Button", WS_VISIBLE, 0, "OK"},
        // Only marks where the preview goes.
        {IDC_SETTINGS_PREVIEW, "Static", SS_SUNKEN, WS_VISIBLE, ""},
    };
    CheckControls(d, std::begin(controls), std::end(controls));

    // The check box and the fixed text that can stand in its place start within two units of each
    // other, so moving one of them calls for moving the other.
    struct {
        int id;
        SHORT x, y, cx, cy; // cx < 0: only the position is fixed
    } placed[] = {
        {IDC_SETTINGS_STOPKEY, 3, 105, -1, -1},
        {IDC_SETTINGS_STOPKEY_FORCED, 2, 107, -1, -1},
        {IDOK, 137, 104, 42, 14},
        {IDC_SETTINGS_PREVIEW, 5, 122, 170, 128},
    };
    for (const auto& p : placed) {
        const DialogControlTemplate* t = d.FindControl(static_cast<DWORD>(p.id));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, p.x) << p.id;
        EXPECT_EQ(t->y, p.y) << p.id;
        if (p.cx >= 0) {
            EXPECT_EQ(t->cx, p.cx) << p.id;
            EXPECT_EQ(t->cy, p.cy) << p.id;
        }
    }

    // The group box and the labels around the fields.
    bool group = false;
    // Button kinds are values in the low style bits, not separate flags, so the kind is masked out
    // and compared whole. The group box is searched by kind because the test knows no id for it.
    for (const DialogControlTemplate& c : d.controls)
        if (c.ClassName() == "Button" && (c.style & BS_TYPEMASK) == BS_GROUPBOX) {
            group = true;
            EXPECT_EQ(c.text.name, "情報 ");
            EXPECT_EQ(c.x, 0);
            EXPECT_EQ(c.y, 2);
            EXPECT_EQ(c.cx, 182);
            EXPECT_EQ(c.cy, 118);
        }
    EXPECT_TRUE(group);
    // The order is that of the template, and the unit label for pixels appears twice, which a set
    // would hide. The group box caption is missing because it is a Button, and the forced stop-key
    // text because it has an id.
    const std::vector<std::string> labels = {"横", "ﾋﾟｸｾﾙ", "縦", "ﾋﾟｸｾﾙ", "色ﾋﾞｯﾄ数", "ﾋﾞｯﾄ", "再生時間", "秒", "製作者", "情報"};
    EXPECT_EQ(Labels(d), labels);
}

TEST_F(SaverResources, AboutDialogTemplate)
{
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_SAVER_ABOUT), d));
    EXPECT_EQ(d.caption, "About Screen Saver");
    EXPECT_EQ(d.cx, 217);
    EXPECT_EQ(d.cy, 53);
    EXPECT_EQ(d.faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(d.pointSize, 9);

    const ControlExpect controls[] = {
        {IDOK, "Button", WS_VISIBLE, 0, "OK"},
        {IDC_ABOUT_TEXT, "Static", WS_VISIBLE, 0, ""},
    };
    CheckControls(d, std::begin(controls), std::end(controls));
    const DialogControlTemplate* text = d.FindControl(IDC_ABOUT_TEXT);
    EXPECT_EQ(text->x, 40);
    EXPECT_EQ(text->y, 9);
    EXPECT_EQ(text->cx, 87);
    EXPECT_EQ(text->cy, 33);

    bool icon = false;
    // An icon static carries the number of its icon where other controls carry a text, so isId
    // must be set before the id means anything.
    for (const DialogControlTemplate& c : d.controls)
        if (c.ClassName() == "Static" && (c.style & SS_TYPEMASK) == SS_ICON) {
            icon = true;
            EXPECT_TRUE(c.text.isId);
            EXPECT_EQ(c.text.id, IDI_SAVER);
        }
    EXPECT_TRUE(icon);
    // Only the version line is left: the icon is dropped for its numeric text and IDC_ABOUT_TEXT
    // for having an id of its own.
    EXPECT_EQ(Labels(d), std::vector<std::string>{"Velmoria Version 2.1"});
}

// There is no SetUp here, so the one of WindowTest stays in force and the test itself has to check
// that the resources were loaded.
class SaverDialogs : public WindowTest {
protected:
    ProgramResources m_res{VEL_SAVER_RES};
};

// The layer builds both dialogs from the templates: the preview mark stays
// hidden, the fields are there to be filled.
TEST_F(SaverDialogs, DialogsAreBuiltFromTheTemplates)
{
    ASSERT_TRUE(m_res.Loaded());
    CDialog settings;
    ASSERT_TRUE(settings.Create(IDD_SAVER_SETTINGS));
    for (int id : {IDC_SETTINGS_WIDTH, IDC_SETTINGS_HEIGHT, IDC_SETTINGS_BITS, IDC_SETTINGS_TIME, IDC_SETTINGS_AUTHOR,
                   IDC_SETTINGS_INFO, IDC_SETTINGS_STOPKEY, IDC_SETTINGS_STOPKEY_FORCED, IDOK, IDC_SETTINGS_PREVIEW})
        EXPECT_NE(::GetDlgItem(settings.m_hWnd, id), nullptr) << id;
    // The dialog must be shown before the visibility checks: under a hidden parent every child
    // counts as invisible, and the preview check would prove nothing. The check box is the
    // counterpart that must be visible.
    settings.ShowWindow(SW_SHOW);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(settings.m_hWnd, IDC_SETTINGS_PREVIEW)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(settings.m_hWnd, IDC_SETTINGS_STOPKEY)));
    SaveScreenshot(settings.m_hWnd, "saver-settings.png");
    settings.DestroyWindow();

    CDialog about;
    ASSERT_TRUE(about.Create(IDD_SAVER_ABOUT));
    EXPECT_NE(::GetDlgItem(about.m_hWnd, IDC_ABOUT_TEXT), nullptr);
    EXPECT_NE(::GetDlgItem(about.m_hWnd, IDOK), nullptr);
    about.ShowWindow(SW_SHOW);
    // The template gives the icon static no size; it takes its icon's.
    HWND icon = nullptr;
    // The icon static is found by its style, walking the direct children.
    for (HWND c = ::GetWindow(about.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if ((::GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = c;
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(::SendMessage(icon, STM_GETICON, 0, 0), 0);
    RECT r = {};
    ::GetClientRect(icon, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    SaveScreenshot(about.m_hWnd, "saver-about.png");
    about.DestroyWindow();
}

// The export relies on this layout: the 32-pixel image first with id 1, then the 16-pixel one with
// id 2, both with 4 bits a pixel, which is 16 colours.
TEST_F(SaverResources, IconGroupHoldsTheTwoImagesTheExportReplaces)
{
    IconGroup group;
    ASSERT_TRUE(LoadIconGroup(nullptr, MAKEINTRESOURCE(IDI_SAVER), group));
    ASSERT_EQ(group.entries.size(), 2u);
    struct {
        WORD size, id;
    } expected[] = {{32, 1}, {16, 2}};
    for (size_t i = 0; i < 2; ++i) {
        const IconGroupEntry& e = group.entries[i];
        EXPECT_EQ(e.width, expected[i].size);
        EXPECT_EQ(e.height, expected[i].size);
        EXPECT_EQ(e.bitCount, 4);
        EXPECT_EQ(e.colorCount, 16);
        EXPECT_EQ(e.id, expected[i].id);

        IconImage image;
        // The image is requested through the group by size, not by its own id, so the size checks
        // below show that the right entry was picked.
        ASSERT_TRUE(LoadIconImage(nullptr, MAKEINTRESOURCE(IDI_SAVER), e.width, e.height, image));
        ASSERT_EQ(image.width, e.width);
        ASSERT_EQ(image.height, e.height);
        // The corner lies outside the drawing, the middle inside it.
        EXPECT_EQ(image.pixels[0] >> 24, 0u) << e.width;
        // Pixels are stored row by row with alpha in the top byte. The middle is index 16 * 32 +
        // 16 = 528 in the large image and 8 * 16 + 8 = 136 in the small one.
        EXPECT_EQ(image.pixels[(e.height / 2) * e.width + e.width / 2] >> 24, 0xFFu) << e.width;
    }
    EXPECT_NE(::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_SAVER)), nullptr);
}

TEST_F(SaverResources, CursorIsWhollyTransparent)
{
    IconGroup group;
    ASSERT_TRUE(LoadCursorGroup(nullptr, MAKEINTRESOURCE(IDC_SAVER_BLANK), group));
    ASSERT_EQ(group.entries.size(), 1u);
    IconImage image;
    ASSERT_TRUE(LoadCursorImage(nullptr, MAKEINTRESOURCE(IDC_SAVER_BLANK), image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot.x, 0);
    EXPECT_EQ(image.hotSpot.y, 0);
    // Masked out and black: the screen under it stays as it is (a masked
    // white pixel would invert it).
    ASSERT_EQ(image.pixels.size(), 32u * 32u);
    // ASSERT stops at the first wrong pixel, where EXPECT could print up to 1024 failures.
    for (size_t i = 0; i < image.pixels.size(); ++i) ASSERT_EQ(image.pixels[i], 0u) << "pixel " << i;
    EXPECT_NE(::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SAVER_BLANK)), nullptr);
}

TEST(SaverIconFiles, CommittedFilesAreWhatTheGeneratorDraws)
{
    TempFolder dir;
    // This generator takes the two output files as arguments, in the order icon and then cursor,
    // not a folder.
    const std::string command =
        std::string(VEL_MAKE_SAVER_ICONS_TOOL) + " " + (dir / "Saver.ico") + " " + (dir / "Blank.cur");
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"Saver.ico", "Blank.cur"}) {
        const std::string committed = ReadBytes(std::string(VEL_SAVER_RESOURCE_DIR) + "/" + name);
        // Without this check, a generated and a committed file that were both missing would read
        // as two empty strings and compare equal.
        ASSERT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(ReadBytes(dir / name) == committed) << name << " differs from tools/MakeSaverIcons.cpp's output";
    }
}
