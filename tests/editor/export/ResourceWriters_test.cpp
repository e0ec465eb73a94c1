// The export's writers of an exported saver's title and icon, on copies of
// the real saver program.
#include "editor/export/ResourceWriters.h"
#include "engine/database/OwnSaverFile.h"
#include "platform/resources/ResourceSection.h"
#include "platform/resources/Resources.h"
#include "resources/saver/SaverVersion.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes titles and icons into a fresh copy of the real saver program and reads them back, partly
// through the resource loader and partly as raw bytes. The icon files are put together byte by
// byte, so sound and damaged ones come from the same builder. The untouched program is kept in
// memory as the measure of what a write may change: a title must leave the file's length alone,
// and a refused icon file must leave every byte alone.
const std::string kPlaceholder = SAVER_TITLE_PLACEHOLDER;

// Low byte first, so 0x1234 becomes 34 12. The braces make a string of exactly two characters,
// even when one of them is zero.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A 32-bit icon image of w x w: its header, the pixels and the AND mask.
std::string IconImage(int w, unsigned char shade)
{
    // The header states twice the height, because in an icon it counts the rows of the colours and
    // of the mask together.
    std::string img = Le32(40) + Le32(unsigned(w)) + Le32(unsigned(2 * w)) + Le16(1) + Le16(32) + Le32(0) +
                      Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    img += std::string(size_t(w) * size_t(w) * 4, char(shade));
    // The mask has one bit per pixel, with rows filled up to four bytes: 48 pixels need (48 + 31)
    // / 32 * 4 = 8 bytes a row.
    img += std::string(size_t((w + 31) / 32 * 4) * size_t(w), '\0');
    return img;
}

// An .ico of the images; an entry's stated size and offset can be spoiled.
std::string IconFile(const std::vector<std::string>& images, unsigned badSize = 0, unsigned badOffset = 0)
{
    std::string head = Le16(0) + Le16(1) + Le16(unsigned(images.size()));
    std::string body;
    // The images follow a 6-byte header and 16 bytes for each entry, so the first of three starts
    // at 54.
    unsigned offset = unsigned(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // Takes the width from the low byte of the width field in the image's own header. An image
        // of mere filler gets whatever stands there: 'x' gives 120.
        const int w = int(std::string(images[i], 4, 1)[0] & 0xFF);
        head += std::string{char(w), char(w), 0, 0} + Le16(1) + Le16(32);
        // Zero means no spoiling, and only the first entry can be spoiled. The images and the
        // offsets of later entries follow the true sizes.
        head += Le32(badSize && i == 0 ? badSize : unsigned(images[i].size()));
        head += Le32(badOffset && i == 0 ? badOffset : offset);
        offset += unsigned(images[i].size());
        body += images[i];
    }
    return head + body;
}

// Each test gets a new copy of the saver program in a temporary folder, so writes do not carry
// over.
class ResourceWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_original = TempFolder::Read(VEL_SAVER_PROGRAM);
        ASSERT_FALSE(m_original.empty());
        m_program = m_folder.Write("Sky.scr", m_original);
    }
    // Reads string 1 through the resource loader and lets the module go again, since the tests
    // write to the same file afterwards.
    std::string Title()
    {
        HMODULE module = LoadResourceModule(m_program.c_str());
        EXPECT_NE(module, nullptr);
        std::string text;
        EXPECT_TRUE(LoadStringText(module, 1, text));
        FreeResourceModule(module);
        return text;
    }
    // The 78 units of the title slot as code-page-932 bytes (every unit here
    // is ASCII or a zero).
    std::string Slot()
    {
        std::string file = TempFolder::Read(m_program);
        std::string wide;
        for (char c : kPlaceholder)
            wide += std::string{c, 0};
        // The first five units, 10 bytes, are left out of the search because a short title and its
        // closing zero overwrite some of them. Going back 10 bytes from the match gives the start
        // of the slot. This works only while title and zero take up no more than five units.
        size_t at = file.find(wide.substr(2 * 5)); // the unchanged tail of the placeholder
        EXPECT_NE(at, std::string::npos);
        return file.substr(at - 2 * 5, 2 * 78);
    }

    TempFolder m_folder;
    std::string m_original;
    std::string m_program;
};

TEST_F(ResourceWriters, TitleReplacesThePlaceholderInPlace)
{
    const std::string japanese = "夜空の星";
    // The slot has 78 units and the last stays zero, so 77 characters go in whole and 80 are cut
    // to 77.
    struct Case {
        std::string text, title;
    } cases[] = {
        {"Sky", "Sky"},
        {std::string(77, 'a'), std::string(77, 'a')},
        {std::string(80, 'b'), std::string(77, 'b')},
        {japanese, japanese},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case: the first write overwrites the start of the placeholder, and
        // the next would no longer find it.
        m_program = m_folder.Write("Sky.scr", m_original);
        ASSERT_EQ(WritePlaceholderText(m_program.c_str(), c.text.c_str()), REPLACE_OK) << c.text;
        EXPECT_EQ(Title(), c.title) << c.text;
        EXPECT_EQ(TempFolder::Read(m_program).size(), m_original.size());
        EXPECT_TRUE(IsOwnSaverFile(m_program.c_str())) << "the version block stays";
    }

    // Three characters: the zero unit, then the placeholder's 5th to 77th
    // characters, then the zero unit that ends the slot.
    m_program = m_folder.Write("Sky.scr", m_original);
    ASSERT_EQ(WritePlaceholderText(m_program.c_str(), "Sky"), REPLACE_OK);
    std::string slot = Slot();
    // The length is given because the text contains zeros, at which the string would otherwise
    // end.
    std::string expect = std::string("S\0k\0y\0\0\0", 8);
    for (size_t i = 4; i < 77; ++i)
        expect += std::string{kPlaceholder[i], 0};
    expect += std::string(2, '\0');
    EXPECT_EQ(slot, expect);
}

TEST_F(ResourceWriters, TitleFindsThePlaceholderAtEitherEndAndLeavesOtherFilesAlone)
{
    std::string wide;
    for (char c : kPlaceholder)
        wide += std::string{c, 0};
    wide += std::string(2, '\0');
    const std::string filler(37, 'x');
    // One copy starts at the first byte and the other ends at the last. The filler's 37 bytes put
    // the second copy at an odd offset, so a search that looked only at even places would miss it.
    std::string file = m_folder.Write("ends.bin", wide + filler + wide);
    ASSERT_EQ(ReplaceWideTextInFile(file.c_str(), "ab", kPlaceholder.c_str()), REPLACE_OK);
    std::string got = TempFolder::Read(file);
    const std::string head = std::string("a\0b\0\0\0", 6);
    EXPECT_EQ(got.substr(0, 6), head);
    EXPECT_EQ(got.substr(wide.size() + filler.size(), 6), head);
    // Only the new text and its zero unit are written; the rest of the old text stays behind them.
    EXPECT_EQ(got.substr(6, wide.size() - 6), wide.substr(6));
    EXPECT_EQ(got.size(), 2 * wide.size() + filler.size());

    std::string plain = m_folder.Write("plain.bin", filler + kPlaceholder + filler); // narrow: no match
    // A file without the placeholder is no error: the result is REPLACE_OK and the file stays as
    // it was.
    EXPECT_EQ(ReplaceWideTextInFile(plain.c_str(), "ab", kPlaceholder.c_str()), REPLACE_OK);
    EXPECT_EQ(TempFolder::Read(plain), filler + kPlaceholder + filler);
    EXPECT_EQ(ReplaceWideTextInFile((m_folder / "missing").c_str(), "ab", kPlaceholder.c_str()), REPLACE_FILEERROR);
    // Text that cannot be converted has a result of its own, apart from the file error.
    EXPECT_EQ(ReplaceWideTextInFile(plain.c_str(), "\x85\x40", kPlaceholder.c_str()), REPLACE_CONVERSION);
}

TEST_F(ResourceWriters, IconFileBecomesANamedGroupBesideTheProgramsIcons)
{
    std::vector<std::string> images = {IconImage(16, 0x11), IconImage(32, 0x22), IconImage(48, 0x33)};
    std::string ico = m_folder.Write("three.ico", IconFile(images));
    ASSERT_EQ(WriteIconResources(m_program.c_str(), ico.c_str()), RESWRITE_OK);

    HMODULE module = LoadResourceModule(m_program.c_str());
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceEx(module, RT_GROUP_ICON, "128", 0);
    ASSERT_NE(group, nullptr);
    // 6 bytes of header and three entries of 14. An entry is two bytes shorter than in the .ico
    // file, because a 2-byte resource id takes the place of the 4-byte offset.
    EXPECT_EQ(SizeofResource(module, group), 48u);
    const BYTE* g = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g[6 + 14 * i], BYTE(16 * (i + 1))) << "width of entry " << i;
        // The id is the last field of the entry and leads to the image's own RT_ICON resource;
        // here the ids run 1, 2, 3 in the order of the file.
        EXPECT_EQ(g[6 + 14 * i + 12] | g[6 + 14 * i + 13] << 8, i + 1) << "id of entry " << i;
        HRSRC icon = FindResourceEx(module, RT_ICON, MAKEINTRESOURCE(i + 1), 0);
        ASSERT_NE(icon, nullptr) << i;
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, icon)));
        EXPECT_EQ(std::string(bytes, SizeofResource(module, icon)), images[size_t(i)]) << i;
    }
    // The program's own icons stay, in Japanese, and the named group is the
    // first one found.
    EXPECT_NE(FindResourceEx(module, RT_GROUP_ICON, MAKEINTRESOURCE(128), 0x411), nullptr);
    IconGroup first;
    EXPECT_TRUE(LoadIconGroup(module, "128", first));
    FreeResourceModule(module);
    EXPECT_TRUE(IsOwnSaverFile(m_program.c_str()));
}

TEST_F(ResourceWriters, UnsoundIconFilesLeaveTheProgramUnchanged)
{
    std::string host;
    std::vector<BYTE> section;
    vel_res::SectionLocation where;
    ASSERT_EQ(vel_res::ReadSection(m_program, section, &where), 0u);
    // The room in the program's resource section, from which the two oversized cases below are
    // measured.
    const unsigned capacity = unsigned(where.capacity);

    const std::string good = IconFile({IconImage(16, 0x44)});
    // The whole file's length, 22 + 1128 = 1150. Stated as the size of an image that starts at 22,
    // it reaches 22 bytes past the end.
    const unsigned imageEnd = unsigned(good.size());
    // The offset 0xFFFFFFF0 tests the sum as well: with 1128 added in 32 bits it wraps round to
    // 1112, which looks as if it lay inside the file. An image 64 bytes smaller than the section
    // would fit by itself, but not beside the resources already there.
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", m_folder / "missing.ico"},
        {"a folder", m_folder.Path()},
        {"empty", m_folder.Write("empty.ico", "")},
        {"no entries", m_folder.Write("none.ico", Le16(0) + Le16(1) + Le16(0))},
        {"directory cut short", m_folder.Write("short.ico", good.substr(0, 6 + 8))},
        {"image past the end", m_folder.Write("past.ico", IconFile({IconImage(16, 1)}, imageEnd))},
        {"offset past the end", m_folder.Write("offset.ico", IconFile({IconImage(16, 1)}, 0, 0xFFFFFFF0u))},
        {"not an icon", m_folder.Write("text.ico", "just some text that is long enough")},
        {"larger than the section", m_folder.Write("huge.ico", IconFile({std::string(capacity, 'x')}))},
        {"does not fit the section", m_folder.Write("big.ico", IconFile({std::string(capacity - 64, 'x')}))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteIconResources(m_program.c_str(), c.path.c_str()), RESWRITE_FILEERROR) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print two whole programs. As
        // nothing may change, the cases can share one copy.
        EXPECT_TRUE(TempFolder::Read(m_program) == m_original) << c.what;
    }
}

} // namespace
