/*
 * Checks the file helpers: copying between open files in pieces, copying a file without its
 * read-only flag, making temporary files and reading a whole file into memory. RecordingFile
 * replaces both ends of a copy in the first test to show the size of each piece. The others use
 * real files in a ScopedTempDir, which also becomes the program's temp dir, and failed reads are
 * checked through the message boxes they raise.
 */
#include "engine/database/CMemBlock.h"
#include "engine/database/FileUtil.h"
#include "platform/kernel/Kernel.h"
#include "support/ScopedTempDir.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file in memory that records the sizes asked of Read and given to Write.
class RecordingFile : public CFile {
public:
    explicit RecordingFile(std::string data = "") : m_data(std::move(data)) {}
    UINT Read(void* lpBuf, UINT nCount) override
    {
        reads.push_back(nCount);
        // At the end of the data the read comes up short and returns the smaller count without an
        // error, which is the case the copy has to notice.
        UINT n = std::min<size_t>(nCount, m_data.size() - m_pos);
        std::memcpy(lpBuf, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    void Write(const void* lpBuf, UINT nCount) override
    {
        writes.push_back(nCount);
        written.append(static_cast<const char*>(lpBuf), nCount);
    }
    std::vector<UINT> reads, writes;
    std::string written;

private:
    std::string m_data;
    size_t m_pos = 0;
};

// Looks at the owner's write bit. A file that does not exist counts as not read-only.
bool IsReadOnly(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

TEST(FileUtilTest, CopyFileDataGoesInMegabytePiecesAndRefusesAShortSource)
{
    const UINT mib = 0x100000;
    {
        RecordingFile src, dst;
        // A length of 0 still makes one read and one write of zero bytes, and returns 1.
        EXPECT_EQ(CopyFileData(&src, &dst, 0), 1u);
        EXPECT_EQ(src.reads, std::vector<UINT>{0});
        EXPECT_EQ(dst.writes, std::vector<UINT>{0});
    }
    {
        std::string data(3 * mib + 5, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        RecordingFile src(data), dst;
        CopyFileData(&src, &dst, 3 * mib + 5);
        EXPECT_EQ(src.reads, (std::vector<UINT>{mib, mib, mib, 5}));
        EXPECT_EQ(dst.writes, (std::vector<UINT>{mib, mib, mib, 5}));
        // Compared inside EXPECT_TRUE, so a failure does not print three megabytes.
        EXPECT_TRUE(dst.written == data);
    }
    // The source is six bytes short in both cases. With 10 nothing may be written; with 1 MiB + 10
    // the first full piece is written and the short second one is not.
    for (UINT length : {10u, mib + 10}) {
        RecordingFile src(std::string(length - 6, 'a')), dst;
        int cause = -1;
        try {
            CopyFileData(&src, &dst, length);
        } catch (CFileException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CFileException::endOfFile) << length;
        EXPECT_EQ(dst.written.size(), length / mib * mib) << "no stale bytes are written";
    }
}

TEST(FileUtilTest, CopyFileWritableClearsReadOnlyOnlyOnItsCopy)
{
    ScopedTempDir dir;
    std::string src = dir.Folder().Write("src", "data");
    std::string dst = dir / "dst";
    // The read-only source would pass its mode on to the copy, so the flag has to be cleared
    // there.
    chmod(src.c_str(), 0444);
    EXPECT_TRUE(CopyFileWritable(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(TempFolder::Read(dst), "data");
    EXPECT_FALSE(IsReadOnly(dst));

    // A copy that fails leaves the existing destination's attributes alone.
    std::string kept = dir.Folder().Write("kept", "old");
    chmod(kept.c_str(), 0444);
    // Fails because the target exists and TRUE forbids replacing it. The next call allows that but
    // has no source. Neither may clear the flag on "kept" beforehand.
    EXPECT_FALSE(CopyFileWritable(src.c_str(), kept.c_str(), TRUE));
    EXPECT_FALSE(CopyFileWritable((dir / "missing").c_str(), kept.c_str(), FALSE));
    EXPECT_TRUE(IsReadOnly(kept));
    EXPECT_EQ(TempFolder::Read(kept), "old");

    ClearReadOnly((dir / "missing").c_str());   // nothing to do, no error
}

TEST(FileUtilTest, MakeTempFileNameCreatesAFileInTheTempDir)
{
    ScopedTempDir dir;
    CString name;
    EXPECT_NE(MakeTempFileName(name), 0u);
    EXPECT_EQ(std::string(name).rfind(dir.Path() + "GTM", 0), 0u) << name;
    // The file itself must exist, which reserves the name.
    EXPECT_EQ(_access(name, 0), 0);

    g_TempDir = (dir / "gone/").c_str();
    // Failure is reported twice, by the result 0 and by an emptied name, so the name of the
    // earlier call cannot be used by mistake.
    EXPECT_EQ(MakeTempFileName(name), 0u);
    EXPECT_TRUE(name.IsEmpty());
}

TEST(FileUtilTest, ReadWholeFileReadsOrReportsTheOpenError)
{
    ScopedTempDir dir;
    std::string path = dir.Folder().Write("f", std::string("a\0b", 3));
    CByteArray bytes;
    EXPECT_EQ(ReadWholeFile(path.c_str(), bytes), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.GetData()), size_t(bytes.GetSize())), std::string("a\0b", 3));
    CMemBlock block;
    EXPECT_EQ(ReadWholeFileToBlock(path.c_str(), block), 0u);
    EXPECT_EQ(block.GetSize(), 3u);

    // Collects the boxes from here on. Each failed read is expected to show one, and the first
    // must name the file.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(ReadWholeFile((dir / "missing").c_str(), bytes), 1u);
    EXPECT_EQ(bytes.GetSize(), 3) << "unchanged";
    EXPECT_EQ(ReadWholeFileToBlock((dir / "missing").c_str(), block), 1u);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(std::string(boxes.Shown()[0].text).find("missing"), std::string::npos);
}

} // namespace
