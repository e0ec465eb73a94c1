/*
 * Packs files to disk and unpacks them again, checking the stored bytes, the result codes, the
 * progress positions and what is left on disk after a failure. The fixture's Pack and Unpack run
 * on three paths in one temporary folder: source to packed file, packed file to output. Tests of
 * damage pack a good file first, change its bytes in memory and hand them to UnpackBytes.
 * ChunkLengths reads the packed file with plain zlib calls, so the layout is checked independently
 * of UnpackFile. RecordingProgress shows how often and in what order the operations report.
 */
#include "engine/database/PackFile.h"

#include "engine/database/CMemBlock.h"
#include "platform/core/Exceptions.h"
#include "support/ByteFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <vector>

namespace {

// Records every position and answers cancel at one chosen question.
class RecordingProgress : public CProgressSink {
public:
    // The count of questions starts at 0, so -1 matches none of them and the operation runs to its
    // end.
    explicit RecordingProgress(int cancelAt = -1) : m_cancelAt(cancelAt) {}
    int SetPos(int nPos) override
    {
        int old = m_positions.empty() ? 0 : m_positions.back();
        m_positions.push_back(nPos);
        return old;
    }
    int CheckCancel() override { return m_questions++ == m_cancelAt; }

    std::vector<int> m_positions;
    int m_questions = 0;

private:
    int m_cancelAt;
};

// Half runs of one byte, half noise: some chunks pack well, some do not.
Bytes Mixed(size_t n)
{
    Bytes v(n);
    // A xorshift generator must not start from zero, or it would yield zeros for good. The fixed
    // seed makes equal sizes give equal bytes, so a test can call Mixed again to get the expected
    // data.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Bytes 0 to 699 are all 0, 700 to 1399 are noise, 1400 to 2099 are all 2, and so on.
        v[i] = (i / 700) % 2 ? static_cast<uint8_t>(x) : static_cast<uint8_t>(i / 700);
    }
    return v;
}

uint32_t Le32(const Bytes& b, size_t at)
{
    // The top byte is widened to unsigned before the shift; as an int, a value of 128 or more
    // would reach the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutLe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The unpacked lengths of the stored chunks, walking the packed bytes.
std::vector<size_t> ChunkLengths(const Bytes& packed)
{
    std::vector<size_t> lengths;
    // The header takes 24 bytes. After it each chunk is a 4-byte length followed by that many
    // bytes of zlib stream.
    size_t at = 24;
    while (at < packed.size()) {
        uint32_t n = Le32(packed, at);
        // The buffer has the chunk size from the header, so a stream holding more than one chunk's
        // bytes makes uncompress fail.
        Bytes out(Le32(packed, 16));
        uLongf len = out.size();
        EXPECT_EQ(Z_OK, uncompress(out.data(), &len, packed.data() + at + 4, n));
        lengths.push_back(len);
        at += 4 + n;
    }
    // The walk must land exactly on the end: stray bytes after the last chunk, or a length that is
    // too long, would miss it.
    EXPECT_EQ(packed.size(), at);
    return lengths;
}

class PackFileTest : public ::testing::Test {
protected:
    std::string Src() const { return (m_dir / "src.bin"); }
    std::string Packed() const { return (m_dir / "packed.bin"); }
    std::string Out() const { return (m_dir / "out.bin"); }

    int Pack(DWORD c, CProgressSink* p = nullptr, int base = 0, int span = 100)
    {
        return PackFile(Src().c_str(), Packed().c_str(), c, p, base, span);
    }
    int Unpack(CProgressSink* p = nullptr, int base = 0, int span = 100)
    {
        return UnpackFile(Packed().c_str(), Out().c_str(), p, base, span);
    }
    // Unpacks a hand-changed packed file.
    int UnpackBytes(const Bytes& packed)
    {
        WriteBytes(Packed(), packed);
        return Unpack();
    }

    TempFolder m_dir;
    ScriptedMessageBoxes m_boxes;
};

TEST_F(PackFileTest, RoundTripsAtChunkBoundaries)
{
    const DWORD c = 4096;
    struct Case { size_t size; std::vector<size_t> chunks; };
    // A size that is a multiple of the chunk size gets no empty chunk at its end, and one byte
    // more adds a chunk of one byte.
    const Case cases[] = {
        {0, {}},
        {c - 1, {c - 1}},
        {c, {c}},
        {2 * c, {c, c}},
        {2 * c + 1, {c, c, 1}},
    };
    for (const Case& k : cases) {
        Bytes data = Mixed(k.size);
        WriteBytes(Src(), data);
        ASSERT_EQ(PACK_OK, Pack(c)) << k.size;
        Bytes packed = ReadBytes(Packed());
        ASSERT_GE(packed.size(), 24u);
        EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0}), Bytes(packed.begin(), packed.begin() + 8));
        EXPECT_EQ(k.size, Le32(packed, 8));
        EXPECT_EQ(0u, Le32(packed, 12));
        EXPECT_EQ(c, Le32(packed, 16));
        EXPECT_EQ(0u, Le32(packed, 20));
        EXPECT_EQ(k.chunks, ChunkLengths(packed)) << k.size;

        ASSERT_EQ(PACK_OK, Unpack()) << k.size;
        EXPECT_EQ(data, ReadBytes(Out())) << k.size;
    }
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(PackFileTest, EmptySourceIsTheHeaderAlone)
{
    WriteBytes(Src(), {});
    ASSERT_EQ(PACK_OK, Pack(PACK_DEFAULT_CHUNK));
    EXPECT_EQ(24u, std::filesystem::file_size(Packed()));
    ASSERT_EQ(PACK_OK, Unpack());
    EXPECT_EQ(0u, std::filesystem::file_size(Out()));
}

TEST_F(PackFileTest, DefaultChunksOfTwoMegabytesAndOneByte)
{
    Bytes data = Mixed(2 * PACK_DEFAULT_CHUNK + 1);
    // One chunk that deflate cannot shrink.
    for (size_t i = 0; i < PACK_DEFAULT_CHUNK; ++i) data[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    WriteBytes(Src(), data);
    ASSERT_EQ(PACK_OK, Pack(PACK_DEFAULT_CHUNK));
    Bytes packed = ReadBytes(Packed());
    EXPECT_EQ(std::vector<size_t>({PACK_DEFAULT_CHUNK, PACK_DEFAULT_CHUNK, 1}), ChunkLengths(packed));
    ASSERT_EQ(PACK_OK, Unpack());
    EXPECT_EQ(data, ReadBytes(Out()));
}

TEST_F(PackFileTest, ProgressPositions)
{
    const DWORD c = 1024;
    WriteBytes(Src(), Mixed(3 * c + 5));
    RecordingProgress pack;
    ASSERT_EQ(PACK_OK, Pack(c, &pack, 75, 15));
    // The three full chunks share the span of 15, 5 each, and one is taken off: 75 + 5 - 1 = 79,
    // then 84 and 89. The end shows 75 + 15 = 90.
    EXPECT_EQ(std::vector<int>({79, 84, 89, 90}), pack.m_positions);
    EXPECT_EQ(4, pack.m_questions);

    // Four chunks, the last one short, and no final position.
    RecordingProgress unpack;
    ASSERT_EQ(PACK_OK, Unpack(&unpack, 75, 15));
    // Here the short chunk counts too, so each has 15 / 4 = 3.75. The first gives 75 + 3.75 - 1 =
    // 77.75, cut to 77; the next are 81.5, 85.25 and 89.
    EXPECT_EQ(std::vector<int>({77, 81, 85, 89}), unpack.m_positions);

    // Without a full chunk the packer only shows the end.
    WriteBytes(Src(), Mixed(5));
    RecordingProgress small;
    ASSERT_EQ(PACK_OK, Pack(c, &small, 5, 5));
    EXPECT_EQ(std::vector<int>({10}), small.m_positions);
}

TEST_F(PackFileTest, CancelStopsBeforeTheNextChunk)
{
    const DWORD c = 1024;
    WriteBytes(Src(), Mixed(3 * c + 5));
    // Questions count from 0, so this cancels at the second one, with one chunk already written.
    // The partial file stays on disk.
    RecordingProgress second(1);
    EXPECT_EQ(PACK_CANCELLED, Pack(c, &second));
    EXPECT_EQ(2, second.m_questions);
    // The header and the first chunk only.
    EXPECT_EQ(std::vector<size_t>({c}), ChunkLengths(ReadBytes(Packed())));

    // The question after the full chunks still cancels: the short chunk is not written.
    RecordingProgress last(3);
    EXPECT_EQ(PACK_CANCELLED, Pack(c, &last));
    EXPECT_EQ(std::vector<size_t>({c, c, c}), ChunkLengths(ReadBytes(Packed())));

    ASSERT_EQ(PACK_OK, Pack(c));
    RecordingProgress first(0);
    // Cancelling at the very first question still leaves an output file, because it is created
    // before the first chunk is handled.
    EXPECT_EQ(PACK_CANCELLED, Unpack(&first));
    EXPECT_EQ(0u, std::filesystem::file_size(Out()));
}

TEST_F(PackFileTest, MissingFilesAndBadChunkSizes)
{
    EXPECT_EQ(PACK_NOSOURCE, Pack(PACK_DEFAULT_CHUNK));
    EXPECT_EQ(PACK_NOSOURCE, Unpack());
    // Joining an empty name gives the folder itself, which exists but cannot be read as a file,
    // hence a different code from a missing source.
    EXPECT_EQ(PACK_CANTREAD, PackFile((m_dir / "").c_str(), Packed().c_str(), 1024, nullptr, 0, 100));

    WriteBytes(Src(), Mixed(100));
    EXPECT_EQ(PACK_CANTCREATE,
              PackFile(Src().c_str(), (m_dir / "no/such/folder").c_str(), 1024, nullptr, 0, 100));
    // Packing or unpacking a file onto itself leaves it whole.
    EXPECT_EQ(PACK_CANTCREATE, PackFile(Src().c_str(), Src().c_str(), 1024, nullptr, 0, 100));
    EXPECT_EQ(Mixed(100), ReadBytes(Src()));
    ASSERT_EQ(PACK_OK, PackFile(Src().c_str(), (m_dir / "p.bin").c_str(), 1024, nullptr, 0, 100));
    const Bytes packed = ReadBytes(m_dir / "p.bin");
    EXPECT_EQ(PACK_CANTCREATE, UnpackFile((m_dir / "p.bin").c_str(), (m_dir / "p.bin").c_str(), nullptr, 0, 100));
    EXPECT_EQ(packed, ReadBytes(m_dir / "p.bin"));

    // A chunk size that divides by zero, and one whose worst case outgrows
    // the packed buffer; neither creates the destination.
    EXPECT_EQ(PACK_BADCHUNKSIZE, Pack(0));
    EXPECT_EQ(PACK_BADCHUNKSIZE, Pack(PACK_MAX_CHUNK));
    EXPECT_EQ(PACK_BADCHUNKSIZE, Pack(0xFFFFFFFFu));
    EXPECT_FALSE(std::filesystem::exists(Packed()));
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(PackFileTest, SourceOfFourGigabytesIsRefused)
{
    {
        // The inner scope closes the new, empty file before it is resized.
        std::ofstream out(Src(), std::ios::binary);
    }
    std::error_code ec;
    // One byte more than the largest size that 32 bits can hold.
    std::filesystem::resize_file(Src(), 0x100000000ull, ec);   // sparse
    if (ec) GTEST_SKIP() << "no sparse file: " << ec.message();
    EXPECT_EQ(PACK_TOOLARGE, Pack(PACK_DEFAULT_CHUNK));
    EXPECT_FALSE(std::filesystem::exists(Packed()));
}

TEST_F(PackFileTest, DamagedHeadersAreRefusedBeforeAnythingIsWritten)
{
    const DWORD c = 1024;
    WriteBytes(Src(), Mixed(2 * c + 7));
    ASSERT_EQ(PACK_OK, Pack(c));
    const Bytes good = ReadBytes(Packed());

    struct Case { const char* what; size_t at; uint32_t value; int result; };
    // Each case overwrites one 32-bit word of a good header, so nothing else can cause the
    // refusal. 0xFFFFFC00 plus the 1024 spare bytes of the packed buffer is exactly 2^32, which
    // would wrap to a buffer of 0 bytes.
    const Case cases[] = {
        {"format word 1", 0, 1, PACK_BADFORMAT},
        {"chunk size 0", 16, 0, PACK_BADHEADER},
        {"chunk size near 4 GiB", 16, 0xFFFFFC00u, PACK_BADHEADER},
        {"huge chunk size", 16, PACK_MAX_CHUNK + 1, PACK_BADHEADER},
        {"size beyond 32 bits", 12, 1, PACK_BADHEADER},
    };
    for (const Case& k : cases) {
        Bytes b = good;
        PutLe32(b, k.at, k.value);
        EXPECT_EQ(k.result, UnpackBytes(b)) << k.what;
        EXPECT_EQ(0u, std::filesystem::file_size(Out())) << k.what;
    }
    // One byte short of a whole header.
    EXPECT_EQ(PACK_BADHEADER, UnpackBytes(Bytes(good.begin(), good.begin() + 23)));
}

TEST_F(PackFileTest, DamagedPayloadsFail)
{
    const DWORD c = 1024;
    WriteBytes(Src(), Mixed(2 * c + 7));
    ASSERT_EQ(PACK_OK, Pack(c));
    const Bytes good = ReadBytes(Packed());
    // The source makes chunks of 1024, 1024 and 7 bytes. The first length stands right after the
    // header, and the second right after the first stream.
    const uint32_t first = Le32(good, 24);
    const size_t second = 24 + 4 + first;

    // Truncated anywhere: inside the last chunk, before its length, or
    // between chunks.
    for (size_t cut : {good.size() - 1, second + 4 + Le32(good, second), second + 2, second}) {
        EXPECT_EQ(PACK_TRUNCATED, UnpackBytes(Bytes(good.begin(), good.begin() + cut))) << cut;
    }

    Bytes b = good;
    // The packed buffer holds the chunk size plus 1024, so this length is too long by one byte and
    // must be refused before the stream is read into it.
    PutLe32(b, 24, c + 1025);   // longer than the packed buffer
    EXPECT_EQ(PACK_BADCHUNK, UnpackBytes(b));
    PutLe32(b, 24, 0);
    EXPECT_EQ(PACK_BADCHUNK, UnpackBytes(b));

    b = good;   // a size that puts one byte more into the last chunk
    // The last chunk is now expected to have 8 bytes while its stream yields 7, so inflating works
    // but the length is wrong. With 6 expected, the stream overruns its room and inflating itself
    // fails.
    PutLe32(b, 8, 2 * c + 8);
    EXPECT_EQ(PACK_BADCHUNK, UnpackBytes(b));
    PutLe32(b, 8, 2 * c + 6);   // and one less
    EXPECT_EQ(PACK_COMPRESSFAILED, UnpackBytes(b));

    b = good;
    b[24 + 4 + first / 2] ^= 0x55;
    EXPECT_EQ(PACK_COMPRESSFAILED, UnpackBytes(b));
    EXPECT_TRUE(m_boxes.Shown().empty());
}

// Enough chunks that several are inflated at once: the output, the progress
// positions and the questions are those of one chunk after the other, and a
// damaged, cut or cancelled file stops at the same chunk with the chunks
// before it written and no later position shown.
TEST_F(PackFileTest, ManyChunksUnpackInOrderAndStopWhereTheyStopped)
{
    const DWORD c = 1024;
    const DWORD n = 60;
    // The last chunk has 924 bytes, so there are 60 chunks and the final one is short.
    const Bytes data = Mixed(n * c - 100);
    WriteBytes(Src(), data);
    ASSERT_EQ(PACK_OK, Pack(c));
    const Bytes good = ReadBytes(Packed());
    std::vector<int> positions;
    // With base 10 and span 50 the first chunk gives 50 / 60 + 10 - 1 = 9.83, cut to 9.
    for (DWORD i = 0; i < n; ++i) positions.push_back(static_cast<int>(50.0 / n * (i + 1.0) + 10 - 1.0));
    // Offset of each stored chunk's length.
    std::vector<size_t> at{24};
    // This leaves n + 1 offsets; the last one is the end of the file.
    for (DWORD i = 0; i < n; ++i) at.push_back(at.back() + 4 + Le32(good, at.back()));

    // The order in which parallel work finishes can differ from run to run, so one good round
    // would prove little.
    for (int round = 0; round < 3; ++round) {
        RecordingProgress all;
        ASSERT_EQ(PACK_OK, Unpack(&all, 10, 50));
        EXPECT_EQ(data, ReadBytes(Out()));
        EXPECT_EQ(positions, all.m_positions);
        EXPECT_EQ(static_cast<int>(n), all.m_questions);
    }

    const DWORD k = 37;
    // Chunks 0 to 36 come before the failing one, 37 * 1024 = 37888 bytes, and must be in the
    // output whatever the failure.
    const Bytes before(data.begin(), data.begin() + k * c);
    // One position more than the chunks written: a chunk's position is shown before its cancel
    // question and before its failure is reported.
    const std::vector<int> upTo(positions.begin(), positions.begin() + k + 1);
    struct Case { const char* what; int result; };
    const Case cases[] = {{"damaged stream", PACK_COMPRESSFAILED}, {"cut inside", PACK_TRUNCATED},
                          {"length of 0", PACK_BADCHUNK}, {"cancel", PACK_CANCELLED}};
    for (const Case& e : cases) {
        Bytes b = good;
        if (e.result == PACK_COMPRESSFAILED) b[at[k] + 4 + 10] ^= 0x5A;
        // Keeps the length of chunk 37 and three bytes of its stream. The later damage below is
        // left out for this case, as the file ends before it.
        if (e.result == PACK_TRUNCATED) b.resize(at[k] + 4 + 3);
        if (e.result == PACK_BADCHUNK) PutLe32(b, at[k], 0);
        // A later chunk damaged too: the first failure is the one reported.
        if (e.result != PACK_TRUNCATED) b[at[k + 5] + 4 + 10] ^= 0x5A;
        WriteBytes(Packed(), b);
        RecordingProgress p(e.result == PACK_CANCELLED ? static_cast<int>(k) : -1);
        EXPECT_EQ(e.result, Unpack(&p, 10, 50)) << e.what;
        EXPECT_EQ(upTo, p.m_positions) << e.what;
        EXPECT_EQ(before, ReadBytes(Out())) << e.what;
    }
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(PackFileTest, NoWorkingBuffer)
{
    WriteBytes(Src(), Mixed(100));
    ASSERT_EQ(PACK_OK, Pack(1024));
    // The packed file is made before this, since from here on every allocation that asks the hook
    // fails.
    CMemBlock::SetAllocFailHook([](BYTE) -> BOOL { return TRUE; });
    int pack = PackFile(Src().c_str(), (m_dir / "again.bin").c_str(), 1024, nullptr, 0, 100);
    int unpack = Unpack();
    // The hook is set through a static call and outlives the test, so it is cleared before the
    // results are checked.
    CMemBlock::SetAllocFailHook(nullptr);
    EXPECT_EQ(PACK_NOMEMORY, pack);
    EXPECT_EQ(PACK_NOMEMORY, unpack);
}

// Stands for a disk that fills up while the operation runs.
class FailingProgress : public CProgressSink {
public:
    int SetPos(int) override { AfxThrowFileException(CFileException::diskFull, 112, "disk.bin"); }
    int CheckCancel() override { return 0; }
};

TEST_F(PackFileTest, FileExceptionIsReportedWithItsOwnMessage)
{
    // Four full chunks, enough for the packer to report a position and so run into the exception.
    WriteBytes(Src(), Mixed(5000));
    FailingProgress failing;
    EXPECT_EQ(PACK_FILEERROR, Pack(1024, &failing));
    // The failed run left no complete packed file, so a good one is made for the unpacker to fail
    // on.
    ASSERT_EQ(PACK_OK, Pack(1024));
    EXPECT_EQ(PACK_FILEERROR, Unpack(&failing));
    // One box for each failed operation; the good pack between them adds none.
    ASSERT_EQ(2u, m_boxes.Shown().size());
    EXPECT_NE(std::string::npos, std::string(m_boxes.Shown()[0].text).find("disk.bin"));
}

} // namespace
