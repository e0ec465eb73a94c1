/*
 * Checks the parts that packing is built from, in memory and without files. The header tests cover
 * its byte layout, the values it refuses and how a total size is divided into chunks. The chunk
 * tests deflate one buffer with PackChunk and inflate it with UnpackChunk, whose result code tells
 * a broken stream from one of the wrong length. PackedBufferSize links the two halves: a chunk
 * size may be used for packing only if its worst case fits that buffer.
 */
#include "engine/database/PackedFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PackedHeader, WritesLittleEndianFieldsAndReadsThemBack)
{
    CPackedHeader h;
    // Four different bytes make a wrong byte order visible: they must appear as 4, 3, 2, 1 from
    // offset 8. The chunk size follows at offset 16.
    h.m_Size = 0x01020304;
    h.m_ChunkSize = 0x100000;
    BYTE b[PACK_HEADER_SIZE];
    h.Write(b);
    const BYTE expected[PACK_HEADER_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1,
                                             0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(expected, b, sizeof b));

    CPackedHeader r;
    r.Read(b);
    EXPECT_EQ(0x01020304u, r.m_Size);
    EXPECT_EQ(0x100000u, r.m_ChunkSize);
    EXPECT_EQ(PACK_OK, r.Check());
}

TEST(PackedHeader, CheckRefusesWhatWouldDivideByZeroOrOverAllocate)
{
    struct Case { DWORD format; ULONGLONG size; DWORD chunk; int result; };
    // The largest chunk size passes here although IsPackableChunkSize refuses it: reading accepts
    // more than the packer will write. An empty file is valid too.
    const Case cases[] = {
        {0, 10, 1, PACK_OK},
        {0, 0, PACK_MAX_CHUNK, PACK_OK},
        {1, 10, 0x100000, PACK_BADFORMAT},
        {0, 10, 0, PACK_BADHEADER},
        {0, 10, PACK_MAX_CHUNK + 1, PACK_BADHEADER},
        {0, 10, 0xFFFFFFFFu, PACK_BADHEADER},
        {0, 0x100000000ull, 0x100000, PACK_BADHEADER},
    };
    for (const Case& c : cases) {
        CPackedHeader h;
        h.m_Format = c.format;
        h.m_Size = c.size;
        h.m_ChunkSize = c.chunk;
        EXPECT_EQ(c.result, h.Check()) << c.format << " " << c.size << " " << c.chunk;
    }
}

TEST(PackedHeader, ChunkCountAndLengths)
{
    struct Case { ULONGLONG size; DWORD chunk; DWORD count; DWORD last; };
    // Counts round up: 33 bytes in chunks of 16 make three, the last with 1 byte. In the last row,
    // rounding up by adding the chunk size less one would wrap in 32 bits.
    const Case cases[] = {
        {0, 16, 0, 0},
        {15, 16, 1, 15},
        {16, 16, 1, 16},
        {32, 16, 2, 16},
        {33, 16, 3, 1},
        {0xFFFFFFFFull, PACK_MAX_CHUNK, 64, PACK_MAX_CHUNK - 1},
    };
    for (const Case& c : cases) {
        CPackedHeader h;
        h.m_Size = c.size;
        h.m_ChunkSize = c.chunk;
        EXPECT_EQ(c.count, h.ChunkCount()) << c.size;
        // With a single chunk, index 0 is also the last one and may be short.
        if (c.count > 1) { EXPECT_EQ(c.chunk, h.ChunkLength(0)) << c.size; }
        if (c.count > 0) { EXPECT_EQ(c.last, h.ChunkLength(c.count - 1)) << c.size; }
        // An index past the end gives 0, and so does index 0 of an empty file.
        EXPECT_EQ(0u, h.ChunkLength(c.count)) << c.size;
    }
}

TEST(PackedHeader, PackableChunkSizesNeverOutgrowThePackedBuffer)
{
    EXPECT_TRUE(IsPackableChunkSize(1));
    EXPECT_TRUE(IsPackableChunkSize(PACK_DEFAULT_CHUNK));
    EXPECT_FALSE(IsPackableChunkSize(0));
    EXPECT_FALSE(IsPackableChunkSize(PACK_MAX_CHUNK));   // worst case beyond chunk + 1024
    EXPECT_FALSE(IsPackableChunkSize(0xFFFFFFFFu));
    // The buffer is the chunk size plus 1024: 0xFFFFFFFF + 0x400 = 0x1000003FF.
    EXPECT_EQ(0x1000003FFull, PackedBufferSize(0xFFFFFFFFu));   // no 32-bit wrap
}

std::vector<BYTE> Noise(size_t n)
{
    std::vector<BYTE> v(n);
    DWORD x = 12345;
    for (BYTE& b : v) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, which deflate could
        // exploit, so the byte comes from bits 23 to 30.
        b = static_cast<BYTE>(x >> 23);
    }
    return v;
}

TEST(PackedChunk, IncompressibleDefaultChunkFitsThePackedBuffer)
{
    std::vector<BYTE> raw = Noise(PACK_DEFAULT_CHUNK);
    std::vector<BYTE> packed(PackedBufferSize(PACK_DEFAULT_CHUNK));
    DWORD len = 0;
    ASSERT_TRUE(PackChunk(raw.data(), static_cast<DWORD>(raw.size()), packed.data(),
                          static_cast<DWORD>(packed.size()), &len));
    // The stream is longer than its input, so the spare 1024 bytes are really needed here.
    EXPECT_GT(len, PACK_DEFAULT_CHUNK);

    std::vector<BYTE> back(raw.size());
    int result = -1;
    ASSERT_TRUE(UnpackChunk(packed.data(), len, back.data(), static_cast<DWORD>(back.size()), &result));
    EXPECT_EQ(PACK_OK, result);
    EXPECT_EQ(raw, back);
}

TEST(PackedChunk, UnpackRefusesBrokenShortAndLongStreams)
{
    std::vector<BYTE> raw(100, 'a');
    std::vector<BYTE> packed(2048);
    DWORD len = 0;
    ASSERT_TRUE(PackChunk(raw.data(), 100, packed.data(), 2048, &len));
    // Larger than every length passed below, so it is the length argument that sets the limit and
    // not the vector.
    std::vector<BYTE> out(200);
    int result = 0;

    // The stream holds 100 bytes, the chunk should have 101.
    EXPECT_FALSE(UnpackChunk(packed.data(), len, out.data(), 101, &result));
    EXPECT_EQ(PACK_BADCHUNK, result);
    // More bytes than the chunk may hold.
    EXPECT_FALSE(UnpackChunk(packed.data(), len, out.data(), 99, &result));
    EXPECT_EQ(PACK_COMPRESSFAILED, result);
    // A stream cut short.
    EXPECT_FALSE(UnpackChunk(packed.data(), len - 1, out.data(), 100, &result));
    EXPECT_EQ(PACK_COMPRESSFAILED, result);
    // A damaged checksum.
    packed[len - 1] ^= 1;
    EXPECT_FALSE(UnpackChunk(packed.data(), len, out.data(), 100, &result));
    EXPECT_EQ(PACK_COMPRESSFAILED, result);
}

} // namespace
