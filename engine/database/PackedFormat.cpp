/*
 * Turns the header and single chunks of a packed file into bytes and back, in memory. A reader
 * fills the header with Read and must pass Check before asking for chunk counts or lengths,
 * because ChunkCount divides by the chunk size. ChunkLength then gives the length that UnpackChunk
 * has to reproduce.
 */
#include "engine/database/PackedFormat.h"

#include <zlib.h>

void CPackedHeader::Write(BYTE* out) const
{
    WriteLE32(out, m_Format);
    WriteLE32(out + 4, m_Reserved1);
    WriteLE32(out + 8, static_cast<DWORD>(m_Size));
    WriteLE32(out + 12, static_cast<DWORD>(m_Size >> 32));
    WriteLE32(out + 16, m_ChunkSize);
    WriteLE32(out + 20, m_Reserved2);
}

void CPackedHeader::Read(const BYTE* in)
{
    m_Format = ReadLE32(in);
    m_Reserved1 = ReadLE32(in + 4);
    m_Size = static_cast<ULONGLONG>(ReadLE32(in + 8)) | (static_cast<ULONGLONG>(ReadLE32(in + 12)) << 32);
    m_ChunkSize = ReadLE32(in + 16);
    m_Reserved2 = ReadLE32(in + 20);
}

int CPackedHeader::Check() const
{
    if (m_Format != 0) return PACK_BADFORMAT;
    // The packer writes only 32-bit sizes; the chunk size divides the size
    // and sizes the buffers.
    if ((m_Size >> 32) != 0 || m_ChunkSize == 0 || m_ChunkSize > PACK_MAX_CHUNK) return PACK_BADHEADER;
    return PACK_OK;
}

DWORD CPackedHeader::ChunkCount() const
{
    // Rounds up in 64 bits: 2,500,000 bytes in chunks of 0x100000 give 3 chunks, the last of
    // 402,848 bytes. A size of 0 gives none.
    return static_cast<DWORD>((m_Size + m_ChunkSize - 1) / m_ChunkSize);
}

DWORD CPackedHeader::ChunkLength(DWORD i) const
{
    ULONGLONG start = static_cast<ULONGLONG>(i) * m_ChunkSize;
    if (start >= m_Size) return 0;
    ULONGLONG left = m_Size - start;
    return left < m_ChunkSize ? static_cast<DWORD>(left) : m_ChunkSize;
}

BOOL IsPackableChunkSize(DWORD c)
{
    if (c == 0 || c > PACK_MAX_CHUNK) return FALSE;
    // The bound grows with c while the slack stays at 1024, so a size that Check accepts, such as
    // PACK_MAX_CHUNK, can still be refused for packing.
    return compressBound(c) <= PackedBufferSize(c);
}

BOOL PackChunk(const BYTE* src, DWORD n, BYTE* out, DWORD cap, DWORD* pLength)
{
    uLongf len = cap;
    if (compress2(out, &len, src, n, PACK_LEVEL) != Z_OK) return FALSE;
    *pLength = static_cast<DWORD>(len);
    return TRUE;
}

BOOL UnpackChunk(const BYTE* src, DWORD n, BYTE* out, DWORD expected, int* pResult)
{
    uLongf len = expected;
    // A stream that would run past expected fails here already, as the output is full; the length
    // test below catches one that ends short.
    if (uncompress(out, &len, src, n) != Z_OK) {
        *pResult = PACK_COMPRESSFAILED;
        return FALSE;
    }
    if (len != expected) {
        *pResult = PACK_BADCHUNK;
        return FALSE;
    }
    *pResult = PACK_OK;
    return TRUE;
}
