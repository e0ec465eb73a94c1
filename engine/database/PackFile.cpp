#include "engine/database/PackFile.h"

#include "engine/database/CMemBlock.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

namespace {

// Position i (0-based) of n steps between nBase and nBase + nSpan, then a
// question for cancel. TRUE when the user cancelled.
BOOL StepProgress(CProgressSink* pProgress, int nBase, int nSpan, DWORD i, DWORD n)
{
    if (!pProgress) return FALSE;
    double pos = static_cast<double>(nSpan) / static_cast<double>(n) * (static_cast<double>(i) + 1.0) + nBase - 1.0;
    pProgress->SetPos(static_cast<int>(pos));
    return pProgress->CheckCancel() != 0;
}

// Looks the source up and opens it for reading.
int OpenSource(LPCTSTR lpszSource, CFile& file)
{
    CFileStatus status;
    if (!CFile::GetStatus(lpszSource, status)) return PACK_NOSOURCE;
    if (status.m_attribute & CFile::directory) return PACK_CANTREAD;
    if (!file.Open(lpszSource, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return PACK_CANTREAD;
    return PACK_OK;
}

BOOL CreateDest(LPCTSTR lpszDest, CFile& file)
{
    return file.Open(lpszDest, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
}

BOOL Allocate(CMemBlock& block, ULONGLONG nSize)
{
    if (nSize == 0) return TRUE;
    return block.Resize(static_cast<DWORD>(nSize), CMemBlock::kindGlobal) == nSize;
}

int ReportFileException(CFileException* e)
{
    e->ReportError();
    e->Delete();
    return PACK_FILEERROR;
}

int Pack(LPCTSTR lpszSource, LPCTSTR lpszDest, DWORD c, CProgressSink* pProgress, int nBase, int nSpan)
{
    CFile in;
    int result = OpenSource(lpszSource, in);
    if (result != PACK_OK) return result;
    // The header's size field is read as 32 bits by every unpacker.
    ULONGLONG size = in.GetLength();
    if (size >> 32) return PACK_TOOLARGE;
    if (!IsPackableChunkSize(c)) return PACK_BADCHUNKSIZE;

    DWORD nFull = static_cast<DWORD>(size / c);
    DWORD nRest = static_cast<DWORD>(size % c);
    ULONGLONG cap = PackedBufferSize(c);
    CMemBlock raw, packed;
    if (!Allocate(raw, size < c ? size : c) || !Allocate(packed, size ? cap : 0)) return PACK_NOMEMORY;

    CFile out;
    if (!CreateDest(lpszDest, out)) return PACK_CANTCREATE;

    CPackedHeader header;
    header.m_Size = size;
    header.m_ChunkSize = c;
    BYTE head[PACK_HEADER_SIZE];
    header.Write(head);
    out.Write(head, PACK_HEADER_SIZE);

    BYTE len[PACK_LENGTH_SIZE];
    for (DWORD i = 0; i < nFull; ++i) {
        if (StepProgress(pProgress, nBase, nSpan, i, nFull)) return PACK_CANCELLED;
        // A source that shrank under us must not be padded with stale bytes.
        if (in.Read(raw.GetData(), c) != c) return PACK_TRUNCATED;
        DWORD n = 0;
        if (!PackChunk(raw.GetData(), c, packed.GetData(), static_cast<DWORD>(cap), &n)) return PACK_COMPRESSFAILED;
        WriteLE32(len, n);
        out.Write(len, PACK_LENGTH_SIZE);
        out.Write(packed.GetData(), n);
    }
    if (pProgress) {
        pProgress->SetPos(nBase + nSpan);
        if (pProgress->CheckCancel()) return PACK_CANCELLED;
    }
    if (nRest > 0) {
        if (in.Read(raw.GetData(), nRest) != nRest) return PACK_TRUNCATED;
        DWORD n = 0;
        if (!PackChunk(raw.GetData(), nRest, packed.GetData(), static_cast<DWORD>(cap), &n))
            return PACK_COMPRESSLASTFAILED;
        WriteLE32(len, n);
        out.Write(len, PACK_LENGTH_SIZE);
        out.Write(packed.GetData(), n);
    }
    out.Close();
    in.Close();
    return PACK_OK;
}

int Unpack(LPCTSTR lpszSource, LPCTSTR lpszDest, CProgressSink* pProgress, int nBase, int nSpan)
{
    CFile in;
    int result = OpenSource(lpszSource, in);
    if (result != PACK_OK) return result;
    CFile out;
    if (!CreateDest(lpszDest, out)) return PACK_CANTCREATE;

    BYTE head[PACK_HEADER_SIZE];
    if (in.Read(head, PACK_HEADER_SIZE) != PACK_HEADER_SIZE) return PACK_BADHEADER;
    CPackedHeader header;
    header.Read(head);
    result = header.Check();
    if (result != PACK_OK) return result;

    // A stored chunk may be as long as the packed buffer, but never longer
    // than what is left of the file: a damaged header that names a big chunk
    // size in a small file does not get big buffers.
    const ULONGLONG cap = PackedBufferSize(header.m_ChunkSize);
    const ULONGLONG length = in.GetLength();
    const ULONGLONG left = length > PACK_HEADER_SIZE ? length - PACK_HEADER_SIZE : 0;
    const DWORD n = header.ChunkCount();
    CMemBlock raw, packed;
    if (n > 0 && (!Allocate(raw, header.ChunkLength(0)) || !Allocate(packed, left < cap ? left : cap)))
        return PACK_NOMEMORY;

    BYTE len[PACK_LENGTH_SIZE];
    for (DWORD i = 0; i < n; ++i) {
        if (StepProgress(pProgress, nBase, nSpan, i, n)) return PACK_CANCELLED;
        if (in.Read(len, PACK_LENGTH_SIZE) != PACK_LENGTH_SIZE) return PACK_TRUNCATED;
        DWORD stored = ReadLE32(len);
        if (stored == 0 || stored > cap) return PACK_BADCHUNK;
        if (stored > packed.GetSize()) return PACK_TRUNCATED;
        if (in.Read(packed.GetData(), stored) != stored) return PACK_TRUNCATED;
        DWORD expected = header.ChunkLength(i);
        if (!UnpackChunk(packed.GetData(), stored, raw.GetData(), expected, &result)) return result;
        out.Write(raw.GetData(), expected);
    }
    out.Close();
    in.Close();
    return PACK_OK;
}

} // namespace

int PackFile(LPCTSTR lpszSource, LPCTSTR lpszDest, DWORD nChunkSize, CProgressSink* pProgress, int nBase, int nSpan)
{
    try {
        return Pack(lpszSource, lpszDest, nChunkSize, pProgress, nBase, nSpan);
    } catch (CFileException* e) {
        return ReportFileException(e);
    }
}

int UnpackFile(LPCTSTR lpszSource, LPCTSTR lpszDest, CProgressSink* pProgress, int nBase, int nSpan)
{
    try {
        return Unpack(lpszSource, lpszDest, pProgress, nBase, nSpan);
    } catch (CFileException* e) {
        return ReportFileException(e);
    }
}
