// The chunked packed file: a 24-byte header (format word, reserved, unpacked
// size as 64 bits, chunk size, reserved; little-endian), then per chunk a
// 4-byte length and a complete zlib stream of that chunk. This file holds the
// header and the per-chunk compression on plain memory; PackFile.h does the
// file work.
#pragma once

#include "engine/database/LittleEndian.h"
#include "platform/core/Types.h"

// Result codes of PackFile and UnpackFile.
enum {
    PACK_OK = 0,
    PACK_NOSOURCE = 1,         // the source file does not exist
    PACK_CANTREAD = 5,         // the source cannot be opened for reading
    PACK_CANTCREATE = 6,       // the destination cannot be created
    PACK_COMPRESSFAILED = 7,   // compress2 on a full chunk, or uncompress on any chunk
    PACK_COMPRESSLASTFAILED = 8, // compress2 on the last, shorter chunk
    PACK_BADFORMAT = 10,       // the format word is not 0
    PACK_BADHEADER = 11,       // header too short, chunk size 0 or too large, size of 4 GiB or more
    PACK_BADCHUNK = 12,        // a stored chunk length of 0 or beyond the packed buffer, or a
                               // chunk that does not unpack to its expected length
    PACK_TRUNCATED = 13,       // the source ends before the size it announces
    PACK_TOOLARGE = 14,        // packing a source of 4 GiB or more
    PACK_BADCHUNKSIZE = 15,    // packing with a chunk size the format cannot hold
    PACK_NOMEMORY = 16,        // the working buffers cannot be allocated
    PACK_FILEERROR = 0x457,    // a file exception, already reported to the user
    PACK_CANCELLED = 0x8888,   // cancelled from the progress dialog
};

// Chunk size of the export.
const DWORD PACK_DEFAULT_CHUNK = 0x100000;
// Largest chunk size an unpacker accepts from a header: big enough for any
// file we write, small enough that a damaged header cannot ask for gigabytes.
const DWORD PACK_MAX_CHUNK = 0x4000000;
// The packed buffer holds the chunk size plus this; it is also the largest
// stored chunk the format allows.
const DWORD PACK_BUFFER_SLACK = 1024;
const UINT PACK_HEADER_SIZE = 24;
const UINT PACK_LENGTH_SIZE = 4;
const int PACK_LEVEL = 4;

struct CPackedHeader {
    DWORD m_Format = 0;
    DWORD m_Reserved1 = 0;
    ULONGLONG m_Size = 0;
    DWORD m_ChunkSize = 0;
    DWORD m_Reserved2 = 0;

    void Write(BYTE* out) const;           // PACK_HEADER_SIZE bytes
    void Read(const BYTE* in);             // PACK_HEADER_SIZE bytes
    // PACK_OK, PACK_BADFORMAT or PACK_BADHEADER.
    int Check() const;
    // Number of chunks (full ones and the shorter last one); Check() first.
    DWORD ChunkCount() const;
    // Unpacked length of chunk i.
    DWORD ChunkLength(DWORD i) const;
};

// Capacity of the packed buffer for chunk size c; 64 bits, so that no chunk
// size overflows it.
inline ULONGLONG PackedBufferSize(DWORD c) { return static_cast<ULONGLONG>(c) + PACK_BUFFER_SLACK; }

// TRUE when every chunk of size c, however incompressible, fits the packed
// buffer, so packing can never fail for want of room.
BOOL IsPackableChunkSize(DWORD c);

// Compresses n bytes at level 4 into out (capacity cap); TRUE and the stored
// length in *pLength on success.
BOOL PackChunk(const BYTE* src, DWORD n, BYTE* out, DWORD cap, DWORD* pLength);

// Uncompresses one stored chunk of n bytes; TRUE only when the stream is
// complete and gives exactly expected bytes (out holds at least expected).
// *pResult is PACK_COMPRESSFAILED for a broken stream and PACK_BADCHUNK for a
// stream of the wrong length.
BOOL UnpackChunk(const BYTE* src, DWORD n, BYTE* out, DWORD expected, int* pResult);

