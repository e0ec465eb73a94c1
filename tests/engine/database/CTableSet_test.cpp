/*
 * Checks CTableSet against the exact bytes of its file. U32, Entry, Rec and MakeFile build the
 * expected file independently, Rows binds an ID, a text and a binary column, and the fixture gives
 * each test its own db.lll. A typical test writes a file, opens one or more Rows on it, changes
 * records through them and compares the whole file with MakeFile. Several Rows share one file, so
 * a change through one must be seen by the others. Damage, failed growth and open errors are
 * checked through FileErrorOf, mostly together with a check that the file kept its bytes.
 */
#include "engine/database/CTableSet.h"
#include "engine/database/CTempFileList.h"
#include "platform/kernel/Kernel.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Hand-made record files.
std::string U32(uint32_t v)
{
    // Low byte first, so the result does not depend on the byte order of the machine: 0x12357788
    // gives 88 77 35 12. The braces build the string from single chars, so zero bytes stay in it.
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// One directory entry is 56 bytes: the name filled with zeros to 48, then the size of the table's
// area at offset 48 and its record count at offset 52. The damage tests patch these offsets
// directly.
std::string Entry(const std::string& name, uint32_t bytes, uint32_t count)
{
    std::string e = name;
    e.resize(48, '\0');
    return e + U32(bytes) + U32(count);
}

// A record starts with its own size, which counts those four bytes too, and the text length counts
// the closing zero. Rec(0, "abc") is 4 size + 4 ID + 4 length + 4 text + 4 binary length = 20
// bytes.
std::string Rec(int32_t id, const std::string& text, const std::string& blob = "", const std::string& pad = "")
{
    std::string body = U32(uint32_t(id)) + U32(uint32_t(text.size() + 1)) + text + '\0' + U32(uint32_t(blob.size())) + blob + pad;
    return U32(uint32_t(body.size() + 4)) + body;
}

struct Table {
    std::string name;
    std::vector<std::string> records;
    bool marked = true;   // an area that has held a record
};

// Lays out magic, table count, all entries, then all areas in the same order. No offsets are
// stored, so an area's place follows from the sizes of those before it. The stale bytes are
// appended without being counted in any entry.
std::string MakeFile(const std::vector<Table>& tables, const std::string& stale = "")
{
    std::string head = U32(0x11117777) + U32(uint32_t(tables.size()));
    std::string areas;
    for (const Table& t : tables) {
        // The marker is part of the area and so of the size in the entry: one 20-byte record gives
        // 24 data bytes, and a marked area without records gives 4.
        std::string area = t.marked ? U32(0x12357788) : "";
        for (const std::string& r : t.records)
            area += r;
        head += Entry(t.name, uint32_t(area.size()), uint32_t(t.records.size()));
        areas += area;
    }
    return head + areas + stale;
}

// A table of the shape the project tables have: [ID], a text, a binary.
class Rows : public CTableSet {
public:
    // Returns what BindFields reports. The tests expect 0 when the table was found, 1 when it is
    // the first in a new file, and 2 when it was added as the second table. The three types and
    // member addresses must stay in the same order, as they define the columns.
    int Open(const std::string& path, const char* table)
    {
        static const UINT types[] = {fieldLong, fieldText, fieldBinary};
        void* const fields[] = {&m_lID, &m_strName, &m_Blob};
        return BindFields(path.c_str(), table, 3, types, fields);
    }
    void Set(LONG id, const char* name, const std::string& blob = "")
    {
        m_lID = id;
        m_strName = name;
        m_Blob.SetSize(LONG(blob.size()));
        // An empty array may have no buffer, and memcpy must not get a null pointer even for zero
        // bytes.
        if (!blob.empty())
            std::memcpy(m_Blob.GetData(), blob.data(), blob.size());
    }
    std::string Blob() const { return std::string(reinterpret_cast<const char*>(m_Blob.GetData()), size_t(m_Blob.GetSize())); }

    // IDs and names in MoveFirst/MoveNext order.
    std::vector<std::pair<LONG, std::string>> Walk()
    {
        std::vector<std::pair<LONG, std::string>> out;
        // Each move loads the row into the bound members, so they are copied out before the next
        // one overwrites them. The walk leaves the object at the end of the table.
        for (MoveFirst(); !IsEOF(); MoveNext())
            out.emplace_back(m_lID, std::string(m_strName));
        return out;
    }

    LONG m_lID = 0;
    CString m_strName;
    CByteArray m_Blob;
};

// What FileErrorOf gives for a damaged file: a CArchiveException (badIndex).
const int kDamaged = 1000;

// The cause of the CFileException that f throws, kDamaged for a damaged
// file, -1 when it throws none. pName receives the file the error names.
template <class F>
int FileErrorOf(F f, std::string* pName = nullptr)
{
    try {
        f();
    } catch (CFileException* e) {
        // The cause and name are copied out first, because Delete frees the exception object that
        // was thrown by pointer.
        int cause = e->m_cause;
        if (pName)
            *pName = std::string(e->m_strFileName);
        e->Delete();
        return cause;
    } catch (CArchiveException* e) {
        // Other archive causes are shifted to 2000 and up, so a test that expects kDamaged cannot
        // pass on a different archive error or on a file error with the same small number.
        int cause = e->m_cause == CArchiveException::badIndex ? kDamaged : 2000 + e->m_cause;
        if (pName)
            *pName = std::string(e->m_strFileName);
        e->Delete();
        return cause;
    }
    return -1;
}

using Walked = std::vector<std::pair<LONG, std::string>>;

// Write, Bytes and Path all refer to the same db.lll, and Bytes reads it from disk again at each
// call. GoogleTest makes a new fixture per test, so no test sees the file of another.
class CTableSetTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) { return m_dir.Folder().Write("db.lll", bytes); }
    std::string Bytes() { return TempFolder::Read(m_dir / "db.lll"); }
    std::string Path() { return m_dir / "db.lll"; }
    ScopedTempDir m_dir;
};

TEST_F(CTableSetTest, NewFileThenSecondTableThenFirstRecord)
{
    Rows a, b;
    EXPECT_EQ(a.Open(Path(), "[A]"), 1);
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {}, false}}));
    // 8 bytes of head and one 56-byte entry. A table that has not held a record has no area, not
    // even a marker.
    EXPECT_EQ(Bytes().size(), 64u);

    a.AddNew();
    a.Set(0, "abc");
    a.Update();
    // Spelled out by hand with explicit lengths, since the literals contain zero bytes: 11 + 45
    // bytes reach the end of the name field, and 32 more hold the two counts, the marker and the
    // record, 88 in all.
    const std::string first = std::string("\x77\x77\x11\x11" "\x01\0\0\0" "[A]", 11) + std::string(45, '\0') +
                              std::string("\x18\0\0\0" "\x01\0\0\0"            // data bytes 24, 1 record
                                          "\x88\x77\x35\x12"                      // area marker
                                          "\x14\0\0\0" "\0\0\0\0"              // size 20, [ID] 0
                                          "\x04\0\0\0" "abc\0" "\0\0\0\0",      // text, empty binary
                                          32);
    EXPECT_EQ(Bytes(), first);
    // Ties the builder to the bytes written out above, so the other tests can rely on MakeFile for
    // their expectations.
    EXPECT_EQ(first, MakeFile({{"[A]", {Rec(0, "abc")}}}));

    // The new table's entry goes after A's; A's data moves 56 bytes on.
    EXPECT_EQ(b.Open(Path(), "[B]"), 2);
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "abc")}}, {"[B]", {}, false}}));
    b.MoveFirst();
    EXPECT_TRUE(b.IsEOF());

    b.AddNew();
    b.Set(7, "", "\x01\x02");
    b.Update();
    // This object was opened before [B] existed. Its append must still find the right place behind
    // two entries and push B's area along.
    a.AddNew();
    a.Set(1, "");
    a.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "abc"), Rec(1, "")}}, {"[B]", {Rec(7, "", "\x01\x02")}}}));
    EXPECT_EQ(b.Walk(), (Walked{{7, ""}}));
    // The last row read stays in the members after the walk has ended, so the binary value can be
    // checked here.
    EXPECT_EQ(b.Blob(), "\x01\x02");
}

// The visiting order comes from the IDs and not from the position in the file: 7, 0, 5 is visited
// as 0, 5, 7.
TEST_F(CTableSetTest, WalkVisitsIdsInAscendingOrder)
{
    struct Case {
        std::vector<int32_t> fileOrder;
        std::vector<LONG> visited;
    } cases[] = {
        {{2, 0, 1}, {0, 1, 2}},
        {{7, 0, 5}, {0, 5, 7}},
        {{0, 200000}, {0}},      // nothing below 100000 follows 0
        {{3, 100000}, {3, 100000}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> recs;
        for (int32_t id : c.fileOrder)
            recs.push_back(Rec(id, "r" + std::to_string(id)));
        Write(MakeFile({{"[T]", recs, !recs.empty()}}));
        Rows t;
        EXPECT_EQ(t.Open(Path(), "[T]"), 0);
        std::vector<LONG> ids;
        for (auto& row : t.Walk()) {
            ids.push_back(row.first);
            // The text was made from the ID, so a mismatch would show that the two columns were
            // loaded from different records.
            EXPECT_EQ(row.second, "r" + std::to_string(row.first));
        }
        EXPECT_EQ(ids, c.visited) << "file order starts with " << (c.fileOrder.empty() ? -1 : c.fileOrder[0]);
    }
}

// SeekID loads the whole row, SeekIDOnly just the ID, and of the conditions tried here FindFirst
// takes only the one comparing ID with a number. Looking for 3 among 0, 1, 5 fails but still loads
// row 5, so callers must check the result before using the members.
TEST_F(CTableSetTest, SeekAndFindFirst)
{
    Write(MakeFile({{"[T]", {Rec(0, "zero"), Rec(1, "one"), Rec(5, "five")}}}));
    Rows t;
    t.Open(Path(), "[T]");
    EXPECT_FALSE(t.SeekID(3));
    EXPECT_EQ(t.m_lID, 5) << "a failed seek leaves the next larger ID";
    EXPECT_EQ(std::string(t.m_strName), "five");
    EXPECT_TRUE(t.SeekID(1));
    EXPECT_EQ(std::string(t.m_strName), "one");
    EXPECT_TRUE(t.SeekIDOnly(5));
    EXPECT_EQ(t.m_lID, 5);
    EXPECT_EQ(std::string(t.m_strName), "one") << "only [ID] is read";
    EXPECT_TRUE(t.FindFirst("ID = 0"));
    EXPECT_EQ(std::string(t.m_strName), "zero");
    EXPECT_FALSE(t.FindFirst("ID = x"));
    EXPECT_FALSE(t.FindFirst("Name = 'one'"));

    Rows empty;
    Write(MakeFile({{"[T]", {}, false}}));
    empty.Open(Path(), "[T]");
    // The member already equals the wanted ID. A seek that merely compared it afterwards would
    // report a record that does not exist.
    empty.m_lID = 0;
    EXPECT_FALSE(empty.SeekID(0)) << "an empty table has no record 0";
}

TEST_F(CTableSetTest, FindTextWalksFileOrderAndClearsItsStateAtTheEnd)
{
    Write(MakeFile({{"[T]", {Rec(4, "dup"), Rec(1, "other"), Rec(2, "dup")}}}));
    Rows t;
    t.Open(Path(), "[T]");
    ASSERT_TRUE(t.FindText(1, "dup"));
    // Record 4 is found before 2 because the search follows the file, unlike MoveFirst and
    // MoveNext, which follow the IDs.
    EXPECT_EQ(t.m_lID, 4);
    ASSERT_TRUE(t.FindTextNext());
    EXPECT_EQ(t.m_lID, 2);
    // The index is the zero-based position in the file. Here it happens to equal the ID.
    EXPECT_EQ(t.GetCurrentIndex(), 2);

    // The found record is the one Update rewrites.
    t.Edit();
    t.m_strName = "dup2";
    t.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[T]", {Rec(4, "dup"), Rec(1, "other"), Rec(2, "dup2")}}}));

    // No further "dup" follows, so this call fails and ends the search; the next one has nothing
    // to continue.
    EXPECT_FALSE(t.FindTextNext());
    EXPECT_FALSE(t.FindTextNext()) << "the find state is gone";
    EXPECT_FALSE(t.FindText(0, "dup")) << "only a text column can match";

    Rows empty;
    Write(MakeFile({{"[T]", {}, false}}));
    empty.Open(Path(), "[T]");
    EXPECT_FALSE(empty.FindText(1, ""));
}

// The walk goes 0, 1, 3, 5 while the table changes beneath it. ID 3 is added during the first step
// and must be visited, and deleting it during the third must not disturb the move to 5. The
// objects b and c and the raw stream stand for other writers of the same file.
TEST_F(CTableSetTest, AWalkSeesEveryEditMadeWhileItRuns)
{
    Write(MakeFile({{"[T]", {Rec(2, "two"), Rec(0, "zero"), Rec(1, "one"), Rec(5, "five")}}, {"[U]", {Rec(0, "u")}}}));
    Rows a, b, c;
    a.Open(Path(), "[T]");
    b.Open(Path(), "[T]");
    c.Open(Path(), "[U]");
    Walked seen;
    int step = 0;
    for (a.MoveFirst(); !a.IsEOF(); a.MoveNext(), ++step) {
        // Taken before the edits of this step, which is why the first entry is "zero" and not
        // "zero!".
        seen.emplace_back(a.m_lID, std::string(a.m_strName));
        if (step == 0) {
            // The walker's own edit, another object of the same table that
            // rewrites a record and adds one, and another table of the file.
            a.Edit();
            a.m_strName = "zero!";
            a.Update();
            ASSERT_TRUE(b.SeekID(1));
            b.m_strName = "uno, longer";
            b.Update();
            b.AddNew();
            b.Set(3, "three");
            b.Update();
            c.AddNew();
            c.Set(1, "u1");
            c.Update();
        } else if (step == 1) {
            // Another writer changes a record in place, keeping the length:
            // 2 "two" becomes 7 "TWO", so that the next step finds 3.
            const size_t at = Bytes().find(std::string("two\0", 4));
            std::fstream f(Path(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(std::streamoff(at));
            f.write("TWO", 3);
            // The ID lies 8 bytes before the text: 4 bytes of ID, then 4 bytes of text length. One
            // byte is enough to turn 2 into 7, as the upper three are zero.
            f.seekp(std::streamoff(at - 8));
            f.write("\x07", 1);
            f.close();
            // The file size is unchanged, so only the write time can hint at the change. It is
            // moved on by a second to differ even with a coarse clock, and only after close, since
            // flushing the stream would set it again.
            auto when = std::filesystem::last_write_time(Path());
            std::filesystem::last_write_time(Path(), when + std::chrono::seconds(1));
        } else if (step == 2) {
            a.Delete();
        }
    }
    EXPECT_EQ(seen, (Walked{{0, "zero"}, {1, "uno, longer"}, {3, "three"}, {5, "five"}}));
    // The fourth move ends the walk (four records are left); it read 7.
    EXPECT_EQ(a.m_lID, 7);
    EXPECT_EQ(std::string(a.m_strName), "TWO");
    EXPECT_EQ(Bytes(), MakeFile({{"[T]", {Rec(7, "TWO"), Rec(0, "zero!"), Rec(1, "uno, longer"), Rec(5, "five")}},
                                 {"[U]", {Rec(0, "u"), Rec(1, "u1")}}}));
    EXPECT_EQ(a.Walk(), (Walked{{0, "zero!"}, {1, "uno, longer"}, {5, "five"}, {7, "TWO"}}));
}

// "[abc" opens "[abcdef]" instead of adding a table, hence the result 0. The final comparison
// makes sure that Update does not write the shorter name back into the entry.
TEST_F(CTableSetTest, TableNameMatchesAsPrefixAndKeepsTheStoredName)
{
    Write(MakeFile({{"[abcdef]", {Rec(0, "x")}}}));
    Rows t;
    EXPECT_EQ(t.Open(Path(), "[abc"), 0);
    EXPECT_EQ(std::string(t.m_strName), "x");
    t.Edit();
    t.m_strName = "y";
    t.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[abcdef]", {Rec(0, "y")}}}));
}

// Covers both ways of shrinking. A record with data behind it pulls that data forward and the file
// gets shorter; the last record of the file is overwritten in place and its old end remains.
TEST_F(CTableSetTest, ReplacingRecordsMovesTheTailOrLeavesStaleBytes)
{
    const std::string longer(40, 'L');
    Write(MakeFile({{"[A]", {Rec(0, longer), Rec(1, "b")}}, {"[B]", {Rec(0, longer)}}}));
    Rows a, b;
    a.Open(Path(), "[A]");
    b.Open(Path(), "[B]");
    const size_t before = Bytes().size();

    ASSERT_TRUE(a.SeekID(0));
    a.m_strName = "s";
    a.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "s"), Rec(1, "b")}}, {"[B]", {Rec(0, longer)}}}));
    // The text shrinks from 40 characters to 1 and nothing else changes, so the record goes from
    // 57 to 18 bytes.
    EXPECT_EQ(Bytes().size(), before - 39);

    // The last record of the file: the length stays and the old bytes past
    // the area belong to no table.
    ASSERT_TRUE(b.SeekID(0));
    b.m_strName = "t";
    b.Update();
    std::string expected = MakeFile({{"[A]", {Rec(0, "s"), Rec(1, "b")}}, {"[B]", {Rec(0, "t")}}});
    ASSERT_EQ(Bytes().size(), before - 39);
    // Only the front part is compared. The 39 bytes behind it are left over from the longer
    // record.
    EXPECT_EQ(Bytes().substr(0, expected.size()), expected);

    // Stale bytes travel along when an earlier table grows.
    std::string stale = Bytes().substr(expected.size());
    a.AddNew();
    a.Set(2, "c");
    a.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "s"), Rec(1, "b"), Rec(2, "c")}}, {"[B]", {Rec(0, "t")}}}, stale));
    // B's area has moved since b last used it, so b must work out its position anew.
    EXPECT_EQ(b.Walk(), (Walked{{0, "t"}}));
}

TEST_F(CTableSetTest, DeleteKeepsMarkerAndPointsAtTheFollowingRecord)
{
    Write(MakeFile({{"[A]", {Rec(0, "a"), Rec(1, "b"), Rec(2, "c")}}, {"[B]", {Rec(9, "z")}}}));
    Rows a, b;
    a.Open(Path(), "[A]");
    ASSERT_TRUE(a.SeekID(1));
    a.Delete();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "a"), Rec(2, "c")}}, {"[B]", {Rec(9, "z")}}}));
    // Index 1 now belongs to the record with ID 2, which moved up into the gap. The next Delete
    // therefore removes it without a seek.
    EXPECT_EQ(a.GetCurrentIndex(), 1);
    a.Delete();   // the record that followed
    a.SeekID(0);
    a.Delete();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {}, true}, {"[B]", {Rec(9, "z")}}}));
    a.Delete();   // nothing left: no change
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {}, true}, {"[B]", {Rec(9, "z")}}}));

    b.Open(Path(), "[B]");
    // Needs no seek, because opening a table with records already makes one current.
    b.Delete();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {}, true}, {"[B]", {}, true}}));
    // The area still has its marker from before, so the append must add only the record. A second
    // marker would show up in the comparison.
    a.AddNew();
    a.Set(0, "n");
    a.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "n")}}, {"[B]", {}, true}}));
}

// Two contents count as a new file: no bytes at all, and exactly the four bytes 00 01 00 00. Both
// are replaced by a head with one empty table, and Open returns 1 as for a file that did not
// exist.
TEST_F(CTableSetTest, OnlyEmptyAndNewProjectFilesAreReinitialised)
{
    for (const std::string& content : {std::string(), std::string("\x00\x01\x00\x00", 4)}) {
        Write(content);
        Rows t;
        EXPECT_EQ(t.Open(Path(), "[T]"), 1) << content.size();
        EXPECT_EQ(Bytes(), MakeFile({{"[T]", {}, false}}));
        t.MoveFirst();
        EXPECT_TRUE(t.IsEOF());
    }
}

TEST_F(CTableSetTest, ForeignAndDamagedHeadsAreRefusedUntouched)
{
    const std::string project = MakeFile({{"[A]", {Rec(0, "a")}}, {"[T]", {Rec(0, "t")}}});
    std::string oneByte = project;
    // Turns the second byte from 0x77 into 0x37. The rest stays a valid file that contains [T], so
    // only the magic can be the reason for the refusal.
    oneByte[1] ^= 0x40;   // one damaged byte of the magic
    const std::string cases[] = {
        oneByte,
        U32(0x11117777) + U32(0xFFFFFFFF) + std::string(56, 'q'),   // negative table count
        std::string("xy"),
        std::string("\x00\x01\x00\x01", 4),   // 4 bytes, but not a new project
        U32(0x11117777),                          // the magic without a count
        std::string("\x00\x01\x00\x00", 4) + "more",
    };
    for (const std::string& bad : cases) {
        Write(bad);
        Rows t;
        std::string named;
        EXPECT_EQ(FileErrorOf([&] { t.Open(Path(), "[T]"); }, &named), kDamaged) << bad.size();
        // The exception has to carry the path, since the message shown to the user is built from
        // it.
        EXPECT_EQ(named, Path());
        EXPECT_EQ(Bytes(), bad) << "a damaged file is never rewritten";
    }

    // The message says what is wrong and with which file.
    CArchiveException e(CArchiveException::badIndex, Path().c_str());
    char text[512];
    ASSERT_TRUE(e.GetErrorMessage(text, sizeof text));
    EXPECT_EQ(std::string(text), Path() + " の形式が正しくありません。");
}

TEST_F(CTableSetTest, MoveFirstOnAFreshTableThrowsAndReportsNoCurrentRecord)
{
    Rows t;
    t.Open(Path(), "[T]");
    // Takes the file away after a successful Open, so the failure can come only from MoveFirst.
    std::remove(Path().c_str());
    bool thrown = false;
    try {
        t.MoveFirst();
    } catch (CException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(t.IsEOF());
    EXPECT_EQ(GetLastError(), 0x800A0BCDu);
}

TEST_F(CTableSetTest, DamagedCountsAndLengthsThrowWithoutWriting)
{
    const std::string good = MakeFile({{"[A]", {Rec(0, "a"), Rec(1, "bb", "xyz")}}, {"[T]", {Rec(0, "t")}}});
    // The areas start behind the head and two entries, at 8 + 112 = 120. The second record of A
    // follows the marker and the 18-byte first record, at 142. Each case overwrites four bytes at
    // such an offset.
    const size_t areaA = 8 + 2 * 56;
    const size_t rec1 = areaA + 4 + Rec(0, "a").size();
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"table count past the file", 4, U32(1000)},
        {"data bytes past the file", 48 + 8, U32(0x7FFFFFF0)},
        {"negative record count", 52 + 8, U32(0xFFFFFFFF)},
        {"more records than bytes", 52 + 8, U32(1000000)},
        {"records without a count", 52 + 8, U32(0)},
        {"record size 0", rec1, U32(0)},
        {"record size past the area", rec1, U32(500)},
        {"text length past the record", rec1 + 8, U32(0x40000000)},
        {"binary length past the record", rec1 + 8 + 4 + 3, U32(0xFFFFFFF0)},
        {"fields past the record size", rec1, U32(12)},
    };
    // The replacement is as long as what it covers, so the file keeps its size and only the one
    // number is wrong. A record size of 12, for example, covers just the size, the ID and the text
    // length, so the text would lie outside its record.
    for (const Case& c : cases) {
        std::string bad = good;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        Write(bad);
        Rows t;
        // Damage may be noticed at Open, during the walk or at the append. The test does not care
        // which, as long as the error comes before anything is written.
        EXPECT_EQ(FileErrorOf([&] {
                      t.Open(Path(), "[A]");
                      t.Walk();
                      t.AddNew();
                      t.Update();
                  }),
                  kDamaged)
            << c.what;
        EXPECT_EQ(Bytes(), bad) << c.what;
    }
}

// Limits the size of files this process may write while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, and that is the path under test.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler. The other way round there would be a
        // moment in which a large write could still kill the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
};

TEST_F(CTableSetTest, AFailedGrowthLeavesTheFileAsItWas)
{
    const std::string original = MakeFile({{"[A]", {Rec(0, "a"), Rec(1, "b")}}, {"[B]", {Rec(0, std::string(300, 'B'))}}});
    Write(original);
    Rows a;
    a.Open(Path(), "[A]");
    // Three ways to grow: a longer record, a new record and a new table. The first two run on the
    // same object, so it must also recover from its own failed update.
    std::vector<std::function<void()>> growths = {
        [&] { a.SeekID(0); a.m_strName = std::string(400, 'x').c_str(); a.Update(); },
        [&] { a.AddNew(); a.Set(2, std::string(400, 'y').c_str()); a.Update(); },
        [&] { Rows c; c.Open(Path(), "[C]"); },
    };
    for (auto& grow : growths) {
        {
            // The limit covers just the growth itself. Even the smallest, a 56-byte entry for a
            // new table, does not fit into the 20 spare bytes.
            FileSizeLimit limit(original.size() + 20);
            EXPECT_NE(FileErrorOf(grow), -1);
        }
        EXPECT_EQ(Bytes(), original);
    }
    Rows b;
    b.Open(Path(), "[B]");
    // The unsaved values are still in a's members, but the walk must return what the file holds.
    EXPECT_EQ(a.Walk(), (Walked{{0, "a"}, {1, "b"}}));
    EXPECT_EQ(b.Walk(), (Walked{{0, std::string(300, 'B')}}));
}

// Making record 0 longer forces the record behind it to move, and that tail goes through a
// temporary file. Its name must reach the list file even though the copy itself is gone after the
// update.
TEST_F(CTableSetTest, TailCopiesGoToTheTempDirAndTheCleanupList)
{
    CTempFileList list;
    g_pTempFileList = &list;
    Write(MakeFile({{"[A]", {Rec(0, "a"), Rec(1, "b")}}}));
    Rows a;
    a.Open(Path(), "[A]");
    a.SeekID(0);
    a.m_strName = "longer";
    a.Update();
    // Cleared before the list goes out of scope, so the global does not point at a destroyed
    // object in later tests.
    g_pTempFileList = nullptr;

    std::string listed = TempFolder::Read(m_dir / "Velmoriadef.fil");
    ASSERT_EQ(listed.compare(0, m_dir.Path().size() + 3, m_dir.Path() + "GTM"), 0) << listed;
    EXPECT_EQ(listed.substr(listed.size() - 6), ".tmp\r\n");
    // The last two characters are the line end and must be cut off to get the bare path. A nonzero
    // result from _access means that there is no such file.
    EXPECT_NE(_access(listed.substr(0, listed.size() - 2).c_str(), 0), 0) << "the copy is deleted after use";
    EXPECT_EQ(a.Walk(), (Walked{{0, "longer"}, {1, "b"}}));

    // Without a temporary file the copy is kept in memory.
    g_TempDir = (m_dir / "missing/").c_str();
    a.SeekID(0);
    a.m_strName = "l";
    a.Update();
    EXPECT_EQ(Bytes(), MakeFile({{"[A]", {Rec(0, "l"), Rec(1, "b")}}}));
}

TEST_F(CTableSetTest, AnOpenFailureIsAFileException)
{
    Rows t;
    EXPECT_EQ(FileErrorOf([&] { t.Open(m_dir / "missing/db.lll", "[T]"); }), CFileException::badPath);
    Write(MakeFile({{"[T]", {Rec(0, "a")}}}));
    // The holder only reads and denies nothing, so the violation must come from the sharing mode
    // that Open asks for. The holder has to stay alive during the call.
    CFile holder(Path().c_str(), CFile::modeRead | CFile::shareDenyNone);
    EXPECT_EQ(FileErrorOf([&] { t.Open(Path(), "[T]"); }), CFileException::sharingViolation);
}

} // namespace
