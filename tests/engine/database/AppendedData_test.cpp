/*
 * Checks the block that carries a payload at the end of a program file: two markers, one byte,
 * sixteen zero bytes, the payload, then the block's own offset and END. Around the payload that
 * makes 156 bytes. Most tests append with WriteAppendedData and read back with
 * ExtractAppendedPayload, using files in the fixture's temporary folder. The damage test instead
 * alters a good file, or builds one by hand, so that each case breaks the layout in its own way.
 */
#include "engine/database/AppendedData.h"

#include "engine/database/PackFile.h"

#include "platform/core/CFile.h"
#include "support/ByteFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The term i * 7 repeats every 256 bytes, so i >> 9 adds one more for each 512 bytes. Byte 512 is
// therefore seed + 1 and not seed again, which makes a lost or repeated 512-byte stretch show up
// in a comparison.
Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return v;
}

Bytes Marker() { return Bytes(AppendedDataMarker, AppendedDataMarker + APPENDED_MARKER_SIZE); }

// Lowest byte first, whatever the byte order of the machine: 1000 gives E8 03 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class AppendedDataTest : public ::testing::Test {
protected:
    std::string Program() const { return (m_dir / "program.scr"); }
    std::string Payload() const { return (m_dir / "payload.tmp"); }
    std::string Extracted() const { return (m_dir / "extracted.tmp"); }

    // Overwrites the program file with the given bytes before extracting, so one test can try many
    // files in turn.
    int Extract(const Bytes& program)
    {
        WriteBytes(Program(), program);
        return ExtractAppendedPayload(Program().c_str(), Extracted().c_str());
    }

    TempFolder m_dir;
};

TEST_F(AppendedDataTest, ScreenSaverLayoutByteForByteAndBack)
{
    const Bytes program = Pattern(1000, 1), payload = Pattern(300, 2);
    WriteBytes(Program(), program);
    WriteBytes(Payload(), payload);
    ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str()));

    // The offset in the tail is 1000 because the block starts right where the 1000 program bytes
    // end.
    const Bytes expected =
        Cat({program, Marker(), Marker(), {1}, Bytes(16, 0), payload, Le32(1000), {'E', 'N', 'D'}});
    EXPECT_EQ(expected, ReadBytes(Program()));

    ASSERT_EQ(APPEND_OK, ExtractAppendedPayload(Program().c_str(), Extracted().c_str()));
    EXPECT_EQ(payload, ReadBytes(Extracted()));
}

TEST_F(AppendedDataTest, PlayerFileIsTheBlockAlone)
{
    // No program file is written first, so WriteAppendedData has to create it and the block starts
    // at offset 0.
    WriteBytes(Payload(), Pattern(10, 3));
    ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str()));
    const Bytes file = ReadBytes(Program());
    ASSERT_EQ(156u + 10u, file.size());
    EXPECT_EQ(Marker(), Bytes(file.begin(), file.begin() + APPENDED_MARKER_SIZE));
    EXPECT_EQ(Cat({Le32(0), {'E', 'N', 'D'}}), Bytes(file.end() - 7, file.end()));

    CFile f;
    ASSERT_TRUE(f.Open(Program().c_str(), CFile::modeRead | CFile::shareDenyNone));
    CAppendedBlock block;
    ASSERT_EQ(APPEND_OK, FindAppendedData(f, block));
    EXPECT_EQ(0u, block.m_nOffset);
    // The payload starts after two 66-byte markers, one byte and sixteen bytes: 132 + 17 = 149.
    // The 7 bytes of offset and END make up the 156, so the length is 166 - 0 - 156 = 10.
    EXPECT_EQ(149u, block.m_nPayloadStart);
    EXPECT_EQ(10u, block.m_nPayloadLength);
}

TEST_F(AppendedDataTest, PayloadsAroundTheCopyPiece)
{
    // Covers no payload at all, one that fills the copy piece exactly, and one that leaves a
    // single byte for a second piece.
    for (size_t n : {size_t(0), size_t(APPENDED_COPY_PIECE), size_t(APPENDED_COPY_PIECE) + 1}) {
        const Bytes payload = Pattern(n, 4);
        // The program is written anew each round, as appending would otherwise add a second block
        // behind the first.
        WriteBytes(Program(), Pattern(50, 5));
        WriteBytes(Payload(), payload);
        ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str())) << n;
        ASSERT_EQ(APPEND_OK, ExtractAppendedPayload(Program().c_str(), Extracted().c_str())) << n;
        EXPECT_EQ(payload, ReadBytes(Extracted())) << n;
    }
}

TEST_F(AppendedDataTest, DamagedBlocksAreRefusedWithoutReadingOutside)
{
    const Bytes program = Pattern(200, 6), payload = Pattern(40, 7);
    WriteBytes(Program(), program);
    WriteBytes(Payload(), payload);
    ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str()));
    const Bytes good = ReadBytes(Program());
    const size_t s = good.size();

    // Changes only the four offset bytes, 7 from the end, and leaves END intact, so a refusal
    // comes from the offset alone.
    auto withOffset = [&](uint32_t p) {
        Bytes b = good;
        Bytes le = Le32(p);
        std::copy(le.begin(), le.end(), b.end() - 7);
        return b;
    };
    Bytes noEnd = good;
    noEnd.back() = 'X';
    Bytes firstMarker = good;
    firstMarker[200] ^= 1;
    Bytes secondMarker = good;
    // The block starts at 200 and a marker has 66 bytes, so this is the last byte of the second
    // marker. A comparison that stops one byte early would miss it.
    secondMarker[200 + 66 + 65] ^= 1;

    struct Case { const char* what; Bytes file; };
    // Here S is 200 + 156 + 40 = 396, so the highest offset that leaves room for a block is 240,
    // and S - 155 = 241 is just past it. For 0xFFFFFFF0, adding 156 in 32 bits would wrap round to
    // 140 and look valid, so the range check must not overflow.
    const Case cases[] = {
        {"no END", noEnd},
        {"first marker differs", firstMarker},
        {"second marker differs in its last byte", secondMarker},
        {"offset beyond S - 156", withOffset(static_cast<uint32_t>(s - 155))},
        {"offset beyond the file", withOffset(0xFFFFFFF0u)},
        {"offset before the block", withOffset(199)},
        {"shorter than a block", Bytes(good.end() - 155, good.end())},
        {"only a tail", Cat({Le32(0), {'E', 'N', 'D'}})},
        {"empty", {}},
    };
    // The output must not exist after any refusal. This holds as a check only while no extraction
    // in this test has succeeded, so the good block comes after the loop.
    for (const Case& k : cases) {
        EXPECT_EQ(APPEND_DAMAGED, Extract(k.file)) << k.what;
        EXPECT_FALSE(std::filesystem::exists(Extracted())) << k.what;
    }
    // The smallest block: P = S - 156 and no payload.
    EXPECT_EQ(APPEND_OK, Extract(Cat({Marker(), Marker(), Bytes(17, 0), Le32(0), {'E', 'N', 'D'}})));
    // An empty payload still produces an output file; file_size would throw if there were none.
    EXPECT_EQ(0u, std::filesystem::file_size(Extracted()));
}

TEST_F(AppendedDataTest, PackedDatabaseTravelsThroughTheBlock)
{
    // The length is 17 bytes past three times 1024, the size handed to PackFile, so the data does
    // not end on a multiple of it.
    Bytes database = Pattern(3 * 1024 + 17, 9);
    WriteBytes(m_dir / "tempout.lll", database);
    ASSERT_EQ(PACK_OK, PackFile((m_dir / "tempout.lll").c_str(), Payload().c_str(), 1024, nullptr, 0, 100));
    WriteBytes(Program(), Pattern(4096, 10));
    ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str()));

    ASSERT_EQ(APPEND_OK, ExtractAppendedPayload(Program().c_str(), Extracted().c_str()));
    ASSERT_EQ(PACK_OK, UnpackFile(Extracted().c_str(), (m_dir / "saver.ddh").c_str(), nullptr, 5, 5));
    EXPECT_EQ(database, ReadBytes(m_dir / "saver.ddh"));
}

TEST_F(AppendedDataTest, MissingFiles)
{
    // No payload: the output is neither created nor changed.
    EXPECT_EQ(APPEND_NOPAYLOAD, WriteAppendedData(Program().c_str(), Payload().c_str()));
    EXPECT_FALSE(std::filesystem::exists(Program()));
    WriteBytes(Payload(), Pattern(5, 8));
    EXPECT_EQ(APPEND_CANTOPEN, WriteAppendedData((m_dir / "no/such.scr").c_str(), Payload().c_str()));

    EXPECT_EQ(APPEND_CANTOPEN, ExtractAppendedPayload((m_dir / "none.scr").c_str(), Extracted().c_str()));
    // A valid block is needed here, so that the extraction gets as far as creating its output and
    // fails there.
    ASSERT_EQ(APPEND_OK, WriteAppendedData(Program().c_str(), Payload().c_str()));
    EXPECT_EQ(APPEND_CANTCREATE, ExtractAppendedPayload(Program().c_str(), (m_dir / "no/such.tmp").c_str()));
}

} // namespace
