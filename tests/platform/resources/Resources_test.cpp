// The readers on the test program's own resources (TestResources.rc,
// compiled by windres and embedded by the build).
#include "platform/core/CString.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/DialogTemplate.h"
#include "platform/resources/Resources.h"
#include "platform/resources/data/TestResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Loads dialogs, strings, menus, accelerators, toolbars, icons and bitmaps through the platform's
// resource calls and compares the result with values known from the resource script. A null module
// stands for the running program, so the tests need no setup and share no state beyond this
// helper. Several tests also take the raw bytes of a resource, shorten or alter them, and pass
// them straight to the parser, which has to refuse them. The helper turns text into hex digits, so
// that double-byte text is compared, and reported on failure, byte by byte.
std::string Bytes(const std::string& s)
{
    std::string out;
    // Two hex digits and the terminator need three bytes.
    char buf[4];
    // The unsigned type matters: a negative char such as 0x83 would widen to FFFFFF83 and be cut
    // to the buffer.
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

} // namespace

TEST(DialogTemplates, ExtendedTemplateGivesFontCaptionAndControls)
{
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_TEST_EX), d));
    EXPECT_TRUE(d.extended);
    // The whole style word is compared, so a bit too many fails as well as a missing one.
    EXPECT_EQ(d.style, static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 120);
    // Trail bytes 0x5C (ソ, 表) survive the script's code-page conversion.
    EXPECT_EQ(Bytes(d.caption), Bytes("設定 ソフト表示"));
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.italic, 1);
    // 0x80 is SHIFTJIS_CHARSET, the character set that goes with the Japanese face name below.
    EXPECT_EQ(d.charSet, 0x80);
    EXPECT_EQ(Bytes(d.faceName), Bytes("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(d.menu.Empty());
    ASSERT_EQ(d.controls.size(), 9u);

    // The rows are looked up by control id, so their order need not follow the template.
    struct Expect {
        DWORD id;
        const char* cls;
        DWORD style;
        DWORD exStyle;
        SHORT x, y, cx, cy;
        const char* text;
    } expected[] = {
        {IDC_TEST_OK, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 140, 100, 50, 14, "OK"},
        {IDC_TEST_EDIT, "Edit", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, 0, 10, 10, 80, 12, ""},
        {IDC_TEST_COMBO, "ComboBox", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 10, 30, 80, 60, ""},
        {IDC_TEST_LIST, "SysListView32", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
         WS_EX_CLIENTEDGE, 100, 10, 90, 40, "List1"},
        {IDC_TEST_SLIDER, "msctls_trackbar32", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS, 0, 10, 50, 80, 15, ""},
        {IDC_TEST_PROGRESS, "msctls_progress32", WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 0, 10, 70, 80, 10, ""},
    };
    for (const Expect& e : expected) {
        // Adds the control id to a failure message; without it the loop would not tell which row
        // failed.
        SCOPED_TRACE(e.id);
        const DialogControlTemplate* c = d.FindControl(e.id);
        // A missing control ends the whole test here, before the pointer is used.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), e.cls);
        EXPECT_EQ(c->style, e.style);
        EXPECT_EQ(c->exStyle, e.exStyle);
        EXPECT_EQ(c->x, e.x);
        EXPECT_EQ(c->y, e.y);
        EXPECT_EQ(c->cx, e.cx);
        EXPECT_EQ(c->cy, e.cy);
        EXPECT_FALSE(c->text.isId);
        EXPECT_EQ(c->text.name, e.text);
    }
    // The template stores this class as a number, yet the table above expects the name "Button"
    // from ClassName(): numbered and named classes have to come out alike.
    EXPECT_TRUE(d.controls[0].windowClass.isId);
    EXPECT_EQ(d.controls[0].windowClass.id, DLGCLASS_BUTTON);

    // An icon static names its icon by number.
    const DialogControlTemplate* icon = d.FindControl(IDC_TEST_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ClassName(), "Static");
    // The low style bits hold one static type as a value, not as separate flags, so they are
    // masked out and compared as a whole.
    EXPECT_EQ(icon->style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
    EXPECT_TRUE(icon->text.isId);
    EXPECT_EQ(icon->text.id, IDI_TEST);

    const DialogControlTemplate* check = d.FindControl(IDC_TEST_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_EQ(Bytes(check->text.name), Bytes("表示する"));
    // IDC_STATIC is -1, so the full 0xFFFFFFFF is expected; an id cut to 16 bits would read
    // 0xFFFF.
    EXPECT_EQ(d.controls.back().id, static_cast<DWORD>(IDC_STATIC)); // 32 bits in a DIALOGEX
}

TEST(DialogTemplates, PlainTemplateWithMenuAndFont)
{
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_TEST_PLAIN), d));
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.caption, "Plain");
    EXPECT_TRUE(d.menu.isId);
    EXPECT_EQ(d.menu.id, IDR_TEST_MENU);
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.faceName, "MS Sans Serif");
    ASSERT_EQ(d.controls.size(), 2u);
    EXPECT_EQ(d.controls[0].id, static_cast<DWORD>(IDCANCEL));
    EXPECT_EQ(d.controls[0].text.name, "Cancel");
    EXPECT_EQ(d.controls[1].ClassName(), "ListBox");
    EXPECT_TRUE(d.controls[1].style & LBS_SORT);

    // An id without a template gives false; d still holds the plain dialog from above when the
    // call is made.
    EXPECT_FALSE(LoadDialogTemplate(nullptr, MAKEINTRESOURCE(999), d));
}

TEST(DialogTemplates, DlgInitGivesComboStrings)
{
    std::vector<DialogInitEntry> init;
    ASSERT_TRUE(LoadDialogInit(nullptr, MAKEINTRESOURCE(IDD_TEST_EX), init));
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].controlId, IDC_TEST_COMBO);
    EXPECT_EQ(init[0].message, WIN16_CB_ADDSTRING);
    EXPECT_EQ(init[0].data, "16b1t");
    EXPECT_EQ(Bytes(init[1].data), Bytes("表示"));
    EXPECT_FALSE(LoadDialogInit(nullptr, MAKEINTRESOURCE(IDD_TEST_PLAIN), init));
    // The vector held two entries before the failed call, so this shows that a failure empties it.
    EXPECT_TRUE(init.empty());
}

TEST(DialogTemplates, MalformedTemplatesAreRefused)
{
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDD_TEST_EX), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    // A copy, because the bytes are altered below and the program's own resource must stay as it
    // is for other tests.
    std::vector<BYTE> bytes(r->data, r->data + r->size);
    DialogTemplate d;
    std::string error;
    // Every cut of the template fails cleanly instead of reading past it.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // Lengths 0, 7, 14 and so on, always below the full size. Each piece gets a vector of its
        // own, so bytes after the cut are not there to be read by mistake.
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(ParseDialogTemplate(part.data(), part.size(), d, &error)) << cut;
    }
    // A control count far beyond the data.
    std::vector<BYTE> many = bytes;
    // Bytes 16 and 17 of an extended template are the control count, after version, signature,
    // help id and the two style fields; this claims 65535 controls.
    many[16] = 0xFF;
    many[17] = 0xFF;
    EXPECT_FALSE(ParseDialogTemplate(many.data(), many.size(), d, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Strings, LoadStringGivesCp932Text)
{
    char buf[256];
    int n = LoadString(nullptr, IDS_TEST_JAPANESE, buf, sizeof buf);
    // The returned count leaves out the terminator, so it is the exact length of the text.
    EXPECT_EQ(Bytes(std::string(buf, static_cast<size_t>(n))), Bytes("再生設定を変更します。\n再生設定を変更します。"));

    // "ソ表\\" in the script: two trail bytes 0x5C and one real backslash.
    std::string text;
    ASSERT_TRUE(LoadStringText(nullptr, IDS_TEST_BACKSLASH, text));
    // 83 5C and 95 5C are the two characters, the last 5C the backslash. Code that took every 5C
    // for an escape would damage the first two.
    EXPECT_EQ(Bytes(text), "835C955C5C");

    ASSERT_TRUE(LoadStringText(nullptr, IDS_TEST_PLACEHOLDER, text));
    // 35 characters of text, 41 spaces and the closing z.
    EXPECT_EQ(text.size(), 77u);
    EXPECT_EQ(text.substr(0, 35), "noset not change this text tamrovi.");
    EXPECT_EQ(text.back(), 'z');

    // 112 sits in the same block as 110, 111 and 113 but was never written.
    EXPECT_EQ(LoadString(nullptr, 112, buf, sizeof buf), 0);
    // The buffer still held the Japanese text, so a string that is not there must also clear it.
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(nullptr, 4000, buf, sizeof buf), 0);
    EXPECT_FALSE(LoadStringText(nullptr, 4000, text));

    // A short buffer never ends in half of a double-byte character.
    n = LoadString(nullptr, IDS_TEST_JAPANESE, buf, 4);
    // Four bytes leave room for three and the terminator. The first character takes two; the third
    // byte would be the first half of the next one, so it is dropped.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Bytes(buf), Bytes("再"));
    // With size 0 there is no room even for a terminator.
    EXPECT_EQ(LoadString(nullptr, IDS_TEST_JAPANESE, buf, 0), 0);
}

TEST(Strings, CStringLoadStringReadsTheProgramsTable)
{
    CString s;
    ASSERT_TRUE(s.LoadString(IDS_TEST_BACKSLASH));
    EXPECT_EQ(Bytes(static_cast<LPCTSTR>(s)), "835C955C5C");
    // The failed load also has to drop the text loaded just before, as the next check shows.
    EXPECT_FALSE(s.LoadString(4000));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Menus, MenuTreeWithFlags)
{
    MenuTemplate menu;
    ASSERT_TRUE(LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU), menu));
    EXPECT_FALSE(menu.extended);
    ASSERT_EQ(menu.items.size(), 2u);
    const MenuItemTemplate& file = menu.items[0];
    EXPECT_TRUE(file.flags & MF_POPUP);
    EXPECT_EQ(Bytes(file.text), Bytes("ファイル(&F)"));
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].id, static_cast<UINT>(ID_TEST_OPEN));
    // The tab and the shortcut text after it stay part of the item text.
    EXPECT_EQ(Bytes(file.items[0].text), Bytes("開く(&O)...\tCtrl+O"));
    EXPECT_TRUE(file.items[1].flags & MF_SEPARATOR);
    EXPECT_EQ(file.items[2].id, static_cast<UINT>(ID_TEST_GRID));
    EXPECT_TRUE(file.items[2].flags & MF_CHECKED);
    ASSERT_TRUE(file.items[3].flags & MF_POPUP);
    ASSERT_EQ(file.items[3].items.size(), 1u);
    EXPECT_EQ(file.items[3].items[0].id, static_cast<UINT>(ID_TEST_PLAY));
    EXPECT_TRUE(file.items[3].items[0].flags & MF_GRAYED);
    EXPECT_EQ(menu.items[1].id, static_cast<UINT>(ID_APP_ABOUT));
    // MF_END marks the last item of a level in the stored data and shares its value with
    // MF_HILITE, so it must not be left in the flags of the parsed item.
    EXPECT_FALSE(menu.items[1].flags & (MF_POPUP | MF_END));
}

TEST(Menus, ExtendedLayoutAndBrokenData)
{
    // MENUEX: header (version 1, offset 4, help id), one pop-up holding a
    // grayed item, both last in their level.
    auto u16 = [](std::vector<BYTE>& v, WORD w) {
        v.push_back(static_cast<BYTE>(w));
        v.push_back(static_cast<BYTE>(w >> 8));
    };
    // Low word first, built on u16, which is why it captures by reference.
    auto u32 = [&](std::vector<BYTE>& v, DWORD d) {
        u16(v, static_cast<WORD>(d));
        u16(v, static_cast<WORD>(d >> 16));
    };
    std::vector<BYTE> m;
    u16(m, 1);
    // The offset counts from the end of this field, so 4 skips the help id and the first item
    // starts at byte 8.
    u16(m, 4);
    u32(m, 0);
    // In the info word 0x01 means a pop-up and 0x80 the last item of its level. The item runs from
    // byte 8 to 26, and the padding takes it to 28, where the help id has to be aligned.
    u32(m, 0); u32(m, 0); u32(m, 0); u16(m, 0x81); u16(m, 'F'); u16(m, 0); // type state id info "F"
    while (m.size() % 4) m.push_back(0);
    u32(m, 0);                                                        // help id of the pop-up
    // State 3 is MFS_GRAYED, which the reader must turn into MF_GRAYED. Info 0x80 makes this the
    // last item without opening another level.
    u32(m, 0); u32(m, 3); u32(m, 42); u16(m, 0x80); u16(m, 'x'); u16(m, 0);
    while (m.size() % 4) m.push_back(0);
    MenuTemplate menu;
    ASSERT_TRUE(ParseMenuTemplate(m.data(), m.size(), menu));
    EXPECT_TRUE(menu.extended);
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0].text, "F");
    ASSERT_EQ(menu.items[0].items.size(), 1u);
    EXPECT_EQ(menu.items[0].items[0].id, 42u);
    EXPECT_TRUE(menu.items[0].items[0].flags & MF_GRAYED);

    // Without the end mark the items run past the data.
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU), RT_MENU);
    ASSERT_NE(r, nullptr);
    // Every cut leaves out at least five bytes of the menu.
    for (size_t cut = 5; cut + 4 < r->size; cut += 5) EXPECT_FALSE(ParseMenuTemplate(r->data, cut, menu)) << cut;
    // menu held the extended tree before these calls, so a refused parse must not leave old items
    // behind.
    EXPECT_TRUE(menu.items.empty());
}

TEST(Accelerators, TableWithModifiers)
{
    std::vector<ACCEL> table;
    ASSERT_TRUE(LoadAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU), table));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(table[0].key, 'O');
    EXPECT_EQ(table[0].cmd, ID_TEST_OPEN);
    EXPECT_EQ(table[1].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(table[2].fVirt, FVIRTKEY | FSHIFT | FALT);
    EXPECT_EQ(table[2].key, VK_SPACE);
    // No FVIRTKEY here, so the key below is the character 'p' and not a virtual key. The
    // last-entry mark 0x80 of the stored table must not show up in fVirt either.
    EXPECT_EQ(table[3].fVirt, 0);
    EXPECT_EQ(table[3].key, 'p');
    // A table without its last-entry mark is refused.
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU), RT_ACCELERATOR);
    ASSERT_NE(r, nullptr);
    // A stored entry takes 8 bytes, so this removes exactly the last one, and the mark with it.
    EXPECT_FALSE(ParseAcceleratorTable(r->data, r->size - 8, table));
}

TEST(ToolBars, BothLayouts)
{
    ToolBarTemplate bar;
    ASSERT_TRUE(LoadToolBarTemplate(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU), bar));
    EXPECT_EQ(bar.width, 20);
    EXPECT_EQ(bar.height, 15);
    // An item of 0 is a separator between the two buttons.
    EXPECT_EQ(bar.items, (std::vector<UINT>{ID_TEST_OPEN, 0, ID_TEST_PLAY}));
    // The framework's own layout: version 1 and WORD fields.
    const BYTE framework[] = {1, 0, 16, 0, 15, 0, 2, 0, 0x00, 0xE1, 0, 0};
    ASSERT_TRUE(ParseToolBarTemplate(framework, sizeof framework, bar));
    EXPECT_EQ(bar.width, 16);
    EXPECT_EQ(bar.items, (std::vector<UINT>{0xE100, 0}));
    // Ten bytes hold the four header words and one item, though the count says two.
    EXPECT_FALSE(ParseToolBarTemplate(framework, 10, bar));
}

TEST(Icons, GroupAndImages)
{
    IconGroup group;
    ASSERT_TRUE(LoadIconGroup(nullptr, MAKEINTRESOURCE(IDI_TEST), group));
    ASSERT_EQ(group.entries.size(), 2u);
    EXPECT_EQ(group.entries[0].width, 16);
    EXPECT_EQ(group.entries[0].bitCount, 32);
    EXPECT_EQ(group.entries[1].width, 32);
    EXPECT_EQ(group.entries[1].bitCount, 24);

    HRSRC g = FindResource(nullptr, MAKEINTRESOURCE(IDI_TEST), RT_GROUP_ICON);
    ASSERT_NE(g, nullptr);
    // The lookup works on the raw directory, not on the parsed group, so the two ways of reading
    // it are checked against each other.
    const BYTE* bits = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, g)));
    EXPECT_EQ(LookupIconIdFromDirectoryEx(bits, TRUE, 16, 16, 0), group.entries[0].id);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(bits, TRUE, 32, 32, 0), group.entries[1].id);
    // A size of 0 asks for the default size, here answered with the 32 x 32 image.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(bits, TRUE, 0, 0, 0), group.entries[1].id);

    IconImage small;
    ASSERT_TRUE(LoadIconImage(nullptr, MAKEINTRESOURCE(IDI_TEST), 16, 16, small));
    ASSERT_EQ(small.width, 16);
    ASSERT_EQ(small.height, 16);
    // Pixel (x, y): blue x*16, green y*16, red 0x80; the diagonal is clear.
    EXPECT_EQ(small.pixels[3 * 16 + 5], 0xFF803050u);
    // Pixel (4, 4) lies on the diagonal; only its alpha is compared.
    EXPECT_EQ(small.pixels[4 * 16 + 4] >> 24, 0u);

    IconImage large;
    ASSERT_TRUE(LoadIconImage(nullptr, MAKEINTRESOURCE(IDI_TEST), 32, 32, large));
    ASSERT_EQ(large.width, 32);
    // 24 bits: the mask clears the top row only.
    EXPECT_EQ(large.pixels[0], 0u);
    // Pixel (7, 1), just below the cleared row. There is no alpha in 24 bits, so the reader has to
    // supply 0xFF where the mask is not set.
    EXPECT_EQ(large.pixels[32 + 7], 0xFFFF0000u);
}

TEST(Icons, CursorWithHotSpot)
{
    IconGroup group;
    ASSERT_TRUE(LoadCursorGroup(nullptr, MAKEINTRESOURCE(IDC_TEST_CURSOR), group));
    ASSERT_EQ(group.entries.size(), 1u);
    EXPECT_TRUE(group.cursor);
    EXPECT_EQ(group.entries[0].width, 32);
    EXPECT_EQ(group.entries[0].height, 32);
    IconImage cursor;
    ASSERT_TRUE(LoadCursorImage(nullptr, MAKEINTRESOURCE(IDC_TEST_CURSOR), cursor));
    EXPECT_EQ(cursor.hotSpot.x, 5);
    EXPECT_EQ(cursor.hotSpot.y, 7);
    ASSERT_EQ(cursor.width, 32);
    // The DIB header of a cursor counts colour and mask rows together; the decoded image has only
    // the 32 visible ones.
    ASSERT_EQ(cursor.height, 32);
    EXPECT_EQ(cursor.pixels[10 * 32 + 10], 0xFF000000u); // black on the diagonal
    EXPECT_EQ(cursor.pixels[10 * 32 + 11], 0xFFFFFFFFu); // white elsewhere
    EXPECT_EQ(cursor.pixels[10 * 32 + 2], 0u);           // masked columns
}

TEST(Icons, BrokenImagesAreRefused)
{
    HRSRC r = FindResourceEx(nullptr, RT_ICON, MAKEINTRESOURCE(2), 0x0411);
    ASSERT_NE(r, nullptr);
    IconImage image;
    // After the 40-byte header only 60 bytes are left, too few for the pixels.
    EXPECT_FALSE(DecodeIconImage(r->data, 100, false, image));
    std::vector<BYTE> wide(r->data, r->data + r->size);
    // Bytes 4 and 5 are the low half of the DIB width, which becomes 65535; one row alone would
    // take 196608 bytes at 24 bits.
    wide[4] = 0xFF; // width 0x...FF, far beyond the data
    wide[5] = 0xFF;
    EXPECT_FALSE(DecodeIconImage(wide.data(), wide.size(), false, image));
    EXPECT_FALSE(DecodeIconImage(nullptr, 0, true, image));
}

TEST(Bitmaps, PackedDib)
{
    const BYTE* dib = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(LoadBitmapBits(nullptr, MAKEINTRESOURCE(IDB_TEST), dib, size));
    // A row of 4 pixels at 3 bytes is 12 bytes and needs no padding. The data starts at the info
    // header, without the file header of a .bmp file.
    ASSERT_EQ(size, 40u + 2 * 12u);
    DWORD headerSize, width, height;
    WORD bpp;
    // The fields are copied out because a byte pointer promises no alignment for a DWORD read.
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    std::memcpy(&bpp, dib + 14, 2);
    EXPECT_EQ(headerSize, 40u);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(bpp, 24);
    // Bottom-up: the second row is the top one, red first (B, G, R).
    EXPECT_EQ(dib[40 + 12 + 2], 0xFF);
    EXPECT_EQ(dib[40 + 12 + 0], 0x00);
    EXPECT_EQ(dib[40 + 0 + 2], 0x00);
    EXPECT_FALSE(LoadBitmapBits(nullptr, MAKEINTRESOURCE(999), dib, size));
}

TEST(Lookups, NamesTypesAndLanguages)
{
    HRSRC byId = FindResource(nullptr, MAKEINTRESOURCE(IDD_TEST_EX), RT_DIALOG);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(FindResource(nullptr, "#100", RT_DIALOG), byId);
    // "#5" is the number form of RT_DIALOG, so types may be written this way as well as names.
    EXPECT_EQ(FindResource(nullptr, "#100", "#5"), byId);
    EXPECT_EQ(FindResourceEx(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_TEST_EX), 0x0411), byId);
    // An explicit language must match; the 0x0411 entry is not offered in its place.
    EXPECT_EQ(FindResourceEx(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_TEST_EX), 0x0409), nullptr);
    // The text "100" is a name of its own, not the number 100.
    SetLastError(0);
    EXPECT_EQ(FindResource(nullptr, "100", RT_DIALOG), nullptr);
    // The error was set to 0 before the search, so 1814 must come from the failed call.
    EXPECT_EQ(GetLastError(), 1814u); // ERROR_RESOURCE_NAME_NOT_FOUND
    // A "#" without digits names no number.
    EXPECT_EQ(FindResource(nullptr, "#", RT_DIALOG), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, byId), byId->size);
    // Loading and locking lead to the very bytes the entry points at, not to a copy.
    EXPECT_EQ(LockResource(LoadResource(nullptr, byId)), static_cast<const void*>(byId->data));
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}
