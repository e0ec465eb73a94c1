// Rewriting the resources of another program file in place: a copy of the
// test program gets a new title string and icon group, and is read back.
#include "platform/resources/ResourceUpdate.h"

#include "platform/resources/Resources.h"
#include "platform/resources/data/TestResourceIds.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<BYTE> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A string-table block holding only string index `slot`.
std::vector<BYTE> StringBlock(int slot, const std::u16string& text)
{
    std::vector<BYTE> b;
    for (int i = 0; i < 16; ++i) {
        WORD len = i == slot ? static_cast<WORD>(text.size()) : 0;
        b.push_back(static_cast<BYTE>(len));
        b.push_back(static_cast<BYTE>(len >> 8));
        if (i == slot)
            for (char16_t c : text) {
                b.push_back(static_cast<BYTE>(c));
                b.push_back(static_cast<BYTE>(c >> 8));
            }
    }
    return b;
}

class ResourceUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/velupd-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_copy = m_dir + "/Sky.scr";
        m_original = ReadFile("/proc/self/exe");
        ASSERT_FALSE(m_original.empty());
        WriteFile(m_copy, m_original);
        chmod(m_copy.c_str(), 0755);
    }
    void TearDown() override
    {
        std::remove(m_copy.c_str());
        std::remove((m_dir + "/text.txt").c_str());
        rmdir(m_dir.c_str());
    }

    std::string m_dir, m_copy;
    std::vector<BYTE> m_original;
};

} // namespace

TEST_F(ResourceUpdate, StringAndIconGroupWrittenAndReadBack)
{
    HANDLE h = BeginUpdateResource(m_copy.c_str(), FALSE);
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> block = StringBlock(1, u"Sky");
    ASSERT_TRUE(UpdateResource(h, RT_STRING, MAKEINTRESOURCE(1), 0x0411, block.data(), static_cast<DWORD>(block.size())));

    // A neutral group named "128" whose one image is the 32 x 32 icon of
    // the program (its RT_ICON 2), stored as RT_ICON 1 in language 0.
    HRSRC image = FindResourceEx(nullptr, RT_ICON, MAKEINTRESOURCE(2), 0x0411);
    ASSERT_NE(image, nullptr);
    std::vector<BYTE> group = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 24, 0};
    DWORD bytes = image->size;
    for (int i = 0; i < 4; ++i) group.push_back(static_cast<BYTE>(bytes >> (8 * i)));
    group.push_back(1);
    group.push_back(0);
    ASSERT_TRUE(UpdateResource(h, RT_GROUP_ICON, "128", 0, group.data(), static_cast<DWORD>(group.size())));
    ASSERT_TRUE(UpdateResource(h, RT_ICON, MAKEINTRESOURCE(1), 0, const_cast<BYTE*>(image->data), image->size));
    ASSERT_TRUE(EndUpdateResource(h, FALSE));

    std::vector<BYTE> changed = ReadFile(m_copy);
    ASSERT_EQ(changed.size(), m_original.size()); // rewritten in place

    HMODULE copy = LoadResourceModule(m_copy.c_str());
    ASSERT_NE(copy, nullptr);
    std::string text;
    ASSERT_TRUE(LoadStringText(copy, IDS_TEST_PLACEHOLDER, text));
    EXPECT_EQ(text, "Sky");
    ASSERT_TRUE(LoadStringText(copy, IDS_TEST_JAPANESE, text)); // other blocks untouched

    IconGroup named, numbered;
    ASSERT_TRUE(LoadIconGroup(copy, "128", named));
    ASSERT_TRUE(LoadIconGroup(copy, MAKEINTRESOURCE(IDI_TEST), numbered));
    EXPECT_EQ(named.entries.size(), 1u);
    // Named entries come first: the new group is the file's first icon group.
    const VelResourceEntry* firstGroup = nullptr;
    for (const VelResourceEntry& e : *GetResourceEntries(copy))
        if (e.typeName.empty() && e.typeId == 14 && !firstGroup) firstGroup = &e;
    ASSERT_NE(firstGroup, nullptr);
    EXPECT_EQ(firstGroup->nameName, "128");
    EXPECT_EQ(numbered.entries.size(), 2u);
    // The named group finds its own (neutral) RT_ICON 1, not the program's.
    IconImage fromNamed, fromNumbered;
    ASSERT_TRUE(LoadIconImage(copy, "128", 0, 0, fromNamed));
    ASSERT_TRUE(LoadIconImage(copy, MAKEINTRESOURCE(IDI_TEST), 16, 16, fromNumbered));
    EXPECT_EQ(fromNamed.width, 32);
    EXPECT_EQ(fromNumbered.width, 16);
    EXPECT_TRUE(FreeResourceModule(copy));

    // The running program's own resources are unchanged.
    ASSERT_TRUE(LoadStringText(nullptr, IDS_TEST_PLACEHOLDER, text));
    EXPECT_EQ(text.size(), 77u);

    // The copy is still a program that starts.
    std::string command = "'" + m_copy + "' --gtest_list_tests > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ResourceUpdate, PlaceholderTextIsFoundOnceAndOverwritable)
{
    // The title placeholder as UTF-16 with the zero length word of string 2
    // behind it: the pattern a writer of the title looks for in the file.
    std::u16string placeholder = u"noset not change this text tamrovi." + std::u16string(41, u' ') + u"z";
    placeholder.push_back(0);
    std::vector<BYTE> pattern;
    for (char16_t c : placeholder) {
        pattern.push_back(static_cast<BYTE>(c));
        pattern.push_back(static_cast<BYTE>(c >> 8));
    }
    std::vector<BYTE> file = ReadFile(m_copy);
    std::vector<size_t> found;
    for (auto it = file.begin(); (it = std::search(it, file.end(), pattern.begin(), pattern.end())) != file.end(); ++it)
        found.push_back(static_cast<size_t>(it - file.begin()));
    ASSERT_EQ(found.size(), 1u);

    // "Sky", a zero unit, the rest of the placeholder: readers see "Sky".
    const char16_t title[] = u"Sky";
    for (int i = 0; i < 4; ++i) {
        file[found[0] + 2 * i] = static_cast<BYTE>(title[i]);
        file[found[0] + 2 * i + 1] = static_cast<BYTE>(title[i] >> 8);
    }
    WriteFile(m_copy, file);
    HMODULE copy = LoadResourceModule(m_copy.c_str());
    ASSERT_NE(copy, nullptr);
    std::string text;
    ASSERT_TRUE(LoadStringText(copy, IDS_TEST_PLACEHOLDER, text));
    EXPECT_EQ(text, "Sky");
    char buf[100];
    EXPECT_EQ(LoadString(copy, IDS_TEST_PLACEHOLDER, buf, sizeof buf), 3);
    FreeResourceModule(copy);
}

TEST_F(ResourceUpdate, FailedOrDiscardedUpdatesLeaveTheFile)
{
    HANDLE h = BeginUpdateResource(m_copy.c_str(), FALSE);
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> huge(2u << 20, 0xAB);
    ASSERT_TRUE(UpdateResource(h, RT_RCDATA, MAKEINTRESOURCE(7), 0, huge.data(), static_cast<DWORD>(huge.size())));
    EXPECT_FALSE(EndUpdateResource(h, FALSE)); // beyond the section's capacity
    EXPECT_TRUE(ReadFile(m_copy) == m_original);

    h = BeginUpdateResource(m_copy.c_str(), TRUE);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(EndUpdateResource(h, TRUE));
    EXPECT_TRUE(ReadFile(m_copy) == m_original);
    EXPECT_FALSE(EndUpdateResource(h, FALSE)); // the handle is closed
    EXPECT_FALSE(UpdateResource(h, RT_RCDATA, MAKEINTRESOURCE(7), 0, huge.data(), 1));

    // Starting from an empty set, and deleting an entry.
    h = BeginUpdateResource(m_copy.c_str(), TRUE);
    ASSERT_NE(h, nullptr);
    BYTE one[3] = {1, 2, 3};
    ASSERT_TRUE(UpdateResource(h, RT_RCDATA, MAKEINTRESOURCE(7), 0, one, 3));
    ASSERT_TRUE(UpdateResource(h, RT_RCDATA, "EXTRA", 0, one, 3));
    ASSERT_TRUE(UpdateResource(h, RT_RCDATA, "extra", 0, nullptr, 0)); // names ignore case
    EXPECT_FALSE(UpdateResource(h, RT_RCDATA, "x", 0, nullptr, 5));
    ASSERT_TRUE(EndUpdateResource(h, FALSE));
    HMODULE copy = LoadResourceModule(m_copy.c_str());
    ASSERT_NE(copy, nullptr);
    const std::vector<VelResourceEntry>* entries = GetResourceEntries(copy);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].size, 3u);
    FreeResourceModule(copy);
}

TEST_F(ResourceUpdate, FilesWithoutSectionAreRefused)
{
    std::string text = m_dir + "/text.txt";
    WriteFile(text, std::vector<BYTE>(200, 'a'));
    EXPECT_EQ(BeginUpdateResource(text.c_str(), FALSE), nullptr);
    EXPECT_EQ(BeginUpdateResource((m_dir + "/none.scr").c_str(), FALSE), nullptr);
    EXPECT_EQ(BeginUpdateResource("/bin/sh", FALSE), nullptr);
    EXPECT_EQ(LoadResourceModule(text.c_str()), nullptr);
    EXPECT_FALSE(EndUpdateResource(nullptr, FALSE));
}
