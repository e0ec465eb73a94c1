/*
 * Exercises CFile against real files in a temporary folder: opening, sharing, reading, writing,
 * status, renaming and the naming of files on disk. Failures are checked in two ways. Open returns
 * FALSE and fills a CFileException passed to it, while the constructor, the static functions and
 * the read and write calls throw, which CauseOf turns into a plain cause number. The Windows error
 * code is compared too in many places, since callers may look at either. The last test covers the
 * texts and message boxes of the exceptions themselves.
 */
#include "platform/core/CFile.h"
#include "platform/kernel/Kernel.h"

#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

// Runs f and returns the cause of the CFileException it throws (-1 if none).
template <class F>
int CauseOf(F f, LONG* osError = nullptr, CString* name = nullptr)
{
    try {
        f();
    } catch (CFileException* e) {
        // Copy the values out before Delete, which may destroy the exception object.
        int cause = e->m_cause;
        if (osError)
            *osError = e->m_lOsError;
        if (name)
            *name = e->m_strFileName;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace

TEST(CFile, OpenModes)
{
    TempFolder dir;
    std::string existing = dir.Write("data.bin", "12345");
    // Rows that succeed use contentAfter, and rows that fail use cause and osError. The null
    // contentAfter of a failing row is never read, because the loop moves on first.
    struct Case {
        const char* what;
        std::string path;
        UINT flags;
        BOOL ok;
        int cause;
        LONG osError;
        const char* contentAfter;
    } cases[] = {
        {"read existing", existing, CFile::modeRead, TRUE, 0, 0, "12345"},
        {"create keeps with no-truncate", existing, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, TRUE, 0, 0, "12345"},
        {"create truncates", existing, CFile::modeCreate | CFile::modeWrite, TRUE, 0, 0, ""},
        {"missing file", dir / "none.bin", CFile::modeRead, FALSE, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, nullptr},
        {"missing folder", dir / "no/x.bin", CFile::modeCreate | CFile::modeWrite, FALSE, CFileException::badPath, ERROR_PATH_NOT_FOUND, nullptr},
        {"a folder", dir.Path(), CFile::modeRead, FALSE, CFileException::accessDenied, ERROR_ACCESS_DENIED, nullptr},
        {"empty name", "", CFile::modeRead, FALSE, CFileException::badPath, ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException error;
        EXPECT_EQ(f.Open(c.path.c_str(), c.flags, &error), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(error.m_cause, c.cause) << c.what;
            EXPECT_EQ(error.m_lOsError, c.osError) << c.what;
            // Open must leave the same code in the thread's last error as in the exception, for
            // callers that pass no exception object.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.osError)) << c.what;
            EXPECT_EQ(error.m_strFileName, c.path.c_str()) << c.what;
            continue;
        }
        f.Close();
        EXPECT_EQ(TempFolder::Read(c.path), c.contentAfter) << c.what;
        // The truncating row empties the file, so the contents are put back before the next row
        // runs.
        dir.Write("data.bin", "12345");
    }
}

TEST(CFile, ExclusiveOpenRefusesEveryOtherOpen)
{
    TempFolder dir;
    std::string path = dir.Write("db.lll", "x");
    CFile first;
    ASSERT_TRUE(first.Open(path.c_str(), CFile::modeReadWrite));   // no share flag: exclusive
    // The first open denies everything, so the share flags of the second make no difference, not
    // even shareDenyNone.
    for (UINT share : {0u, (UINT)CFile::shareExclusive, (UINT)CFile::shareDenyNone, (UINT)CFile::shareDenyWrite}) {
        CFile second;
        CFileException error;
        EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead | share, &error)) << share;
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(GetLastError(), 32u);
    }
    // The constructor has no return value to report through, so the same refusal arrives as an
    // exception.
    EXPECT_EQ(CauseOf([&] { CFile third(path.c_str(), CFile::modeRead); }), CFileException::sharingViolation);
    // A refused truncating open leaves the holder's data alone.
    CFile truncating;
    // Truncation has to wait until the sharing check has passed. Emptying the file as part of the
    // open itself would destroy the holder's "x" before the refusal.
    EXPECT_FALSE(truncating.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone));
    EXPECT_EQ(TempFolder::Read(path), "x");
    // Nor can it be copied over or copied from.
    EXPECT_FALSE(CopyFileA(dir.Write("other", "yy").c_str(), path.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), 32u);
    EXPECT_EQ(TempFolder::Read(path), "x");
    EXPECT_FALSE(CopyFileA(path.c_str(), (dir / "copy").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), 32u);
    // An open file can be neither removed nor renamed.
    EXPECT_EQ(CauseOf([&] { CFile::Remove(path.c_str()); }), CFileException::sharingViolation);
    EXPECT_EQ(CauseOf([&] { CFile::Rename(path.c_str(), (dir / "moved").c_str()); }), CFileException::sharingViolation);
    // Closing ends the exclusive hold, and the opens below depend on that.
    first.Close();

    // Two readers can share the file: a denies nothing, and b denies writing, which a did not ask
    // for. The exclusive open of c then fails because others already hold the file.
    CFile a, b;
    EXPECT_TRUE(a.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_TRUE(b.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    CFile c;
    EXPECT_FALSE(c.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST(CFile, ReadWriteSeekAndLength)
{
    TempFolder dir;
    CFile f((dir / "f.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetPosition(), 6u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 4), 0u);          // at the end
    // Two back from the end of six bytes is position 4, so a request for eight bytes yields "ef".
    f.Seek(-2, CFile::end);
    EXPECT_EQ(f.Read(buf, 8), 2u);          // a short read is no error
    EXPECT_EQ(std::string(buf, 2), "ef");
    f.SeekToBegin();
    EXPECT_EQ(f.Seek(1, CFile::current), 1u);
    // From position 1 this would land at -4. A refused seek must leave the position where it was.
    EXPECT_EQ(CauseOf([&] { f.Seek(-5, CFile::current); }), CFileException::badSeek);
    EXPECT_EQ(f.GetPosition(), 1u);

    // SetLength also moves the position to the new end, here from 1 to 3.
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_EQ(f.GetPosition(), 3u);
    // Growing from 3 to 10 adds seven zero bytes. The expected string below is built with an
    // explicit length because a plain literal would stop at the first of them.
    f.SetLength(10);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    f.Flush();
    f.Close();
    EXPECT_EQ(TempFolder::Read(dir / "f.bin"), std::string("abc\0\0\0\0\0\0\0", 10));
    // The name and title remain available after Close.
    EXPECT_EQ(f.GetFileName(), "f.bin");
    EXPECT_EQ(f.GetFileTitle(), "f");

    CFile r((dir / "f.bin").c_str(), CFile::modeRead | CFile::shareDenyNone);
    // A handle opened for reading refuses a change of length just as it refuses a write.
    EXPECT_EQ(CauseOf([&] { r.Write("z", 1); }), CFileException::accessDenied);
    EXPECT_EQ(CauseOf([&] { r.SetLength(0); }), CFileException::accessDenied);
}

TEST(CFile, WriteOnAFullDiskThrowsDiskFull)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // On Linux this device opens normally and fails writes with a "no space" error, so a full disk
    // can be tested without filling one.
    CFile f("/dev/full", CFile::modeWrite | CFile::shareDenyNone);
    LONG os = 0;
    // CauseOf wraps the Write call alone. The error must therefore surface there and not wait in a
    // buffer until Flush or Close.
    EXPECT_EQ(CauseOf([&] { f.Write("data", 4); }, &os), CFileException::diskFull);
    EXPECT_EQ(os, ERROR_DISK_FULL);
}

TEST(CFile, StatusRoundTripAndReadOnly)
{
    TempFolder dir;
    std::string path = dir.Write("s.txt", "hello");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_attribute, 0);
    EXPECT_STREQ(st.m_szFullName, path.c_str());

    // A fixed date in the past cannot be confused with the time at which the test created the
    // file.
    st.m_mtime = CTime(2001, 2, 3, 4, 5, 6);
    st.m_attribute = CFile::readOnly;
    CFile::SetStatus(path.c_str(), st);
    CFileStatus back;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), back));
    EXPECT_EQ(back.m_attribute, CFile::readOnly);
    EXPECT_EQ(back.m_mtime, CTime(2001, 2, 3, 4, 5, 6));

    // Read-only holds for every user, as on the original platform.
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeReadWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // Removing is refused as well. POSIX by itself would allow it, since there deletion depends on
    // the folder's permissions and not on the file's.
    EXPECT_EQ(CauseOf([&] { CFile::Remove(path.c_str()); }), CFileException::accessDenied);
    // Reading is still allowed, and the object whose Open failed above can be used again.
    EXPECT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    f.Close();

    back.m_attribute = 0x80;   // "normal": clears read-only, keeps the times
    CFile::SetStatus(path.c_str(), back);
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), st));
    EXPECT_EQ(st.m_attribute, 0);
    EXPECT_EQ(st.m_mtime, CTime(2001, 2, 3, 4, 5, 6));
    CFile::Remove(path.c_str());
    EXPECT_FALSE(CFile::GetStatus(path.c_str(), st));

    LONG os = 0;
    // For a missing file GetStatus returns FALSE, but SetStatus throws.
    EXPECT_EQ(CauseOf([&] { CFile::SetStatus(path.c_str(), back); }, &os), CFileException::fileNotFound);
    EXPECT_EQ(os, ERROR_FILE_NOT_FOUND);
}

TEST(CFile, RenameNeverReplaces)
{
    TempFolder dir;
    std::string a = dir.Write("a", "A"), b = dir.Write("b", "B");
    LONG os = 0;
    // A plain POSIX rename would silently replace the target, so an existing target has to be
    // detected and refused. Both the cause and the contents of b are checked.
    EXPECT_EQ(CauseOf([&] { CFile::Rename(a.c_str(), b.c_str()); }, &os), CFileException::accessDenied);
    EXPECT_EQ(os, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TempFolder::Read(b), "B");
    CFile::Rename(a.c_str(), (dir / "c").c_str());
    EXPECT_EQ(TempFolder::Read(dir / "c"), "A");
}

TEST(CFile, NamesAreCodePage932)
{
    TempFolder dir;
    std::string name = dir / "表示.txt";   // CP932 bytes in the program
    {
        CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
    }
    // On disk the name is UTF-8.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + u8"表示.txt"));

    // Bytes that are no code-page-932 text give a clear error.
    CFile f;
    CFileException error;
    // The byte 0xFF has no character in code page 932, so the name has no UTF-8 form. The cause is
    // the general badPath, and the system code keeps the precise reason.
    EXPECT_FALSE(f.Open((dir / "bad\xFF.txt").c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_EQ(error.m_lOsError, ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CFileException, ReportErrorShowsTheCauseWithTheFileName)
{
    // Boxes raised from here on are recorded, so their text, caption and type can be read back.
    ScriptedMessageBoxes boxes;
    vel::SetMessageBoxCaption("Velmoria");
    CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "/x/a.vlm");
    e.ReportError();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "/x/a.vlm が見つかりません。");
    EXPECT_EQ(boxes.Shown()[0].caption, "Velmoria");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);

    // Pairs a Windows error code with the cause it maps to. A code without a mapping, such as
    // 9999, becomes genericException.
    struct { LONG os; int cause; } map[] = {
        {2, CFileException::fileNotFound}, {3, CFileException::badPath}, {5, CFileException::accessDenied},
        {32, CFileException::sharingViolation}, {112, CFileException::diskFull}, {38, CFileException::endOfFile},
        {131, CFileException::badSeek}, {9999, CFileException::genericException},
    };
    for (const auto& m : map)
        EXPECT_EQ(CFileException::OsErrorToException(m.os), m.cause) << m.os;

    // Six bytes hold five characters and the terminator, so the message is cut to "/x/a." and the
    // call still succeeds.
    char small[6];
    EXPECT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "/x/a.");

    // The pointer is kept beyond its handler, so the object stays alive for the checks below and
    // is deleted by hand at the end.
    CException* plain = nullptr;
    try {
        AfxThrow();
    } catch (CException* caught) {
        plain = caught;
    }
    ASSERT_NE(plain, nullptr);
    char text[16];
    // A plain CException has no message of its own and returns FALSE, yet ReportError must still
    // show a box, which brings the count to two.
    EXPECT_FALSE(plain->GetErrorMessage(text, sizeof text));
    plain->ReportError(MB_OK | MB_ICONSTOP);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    plain->Delete();
    // The caption outlives this test, so it is cleared to keep "Velmoria" out of later ones.
    vel::SetMessageBoxCaption("");
}
