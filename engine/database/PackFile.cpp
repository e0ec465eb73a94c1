#include "engine/database/PackFile.h"

#include "engine/database/CMemBlock.h"
#include "engine/database/CWorkerPool.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

// One chunk on its way through the unpacker: read by the calling thread,
// inflated by a worker, written by the calling thread in chunk order.
struct CChunkSlot {
    CMemBlock m_Packed;
    CMemBlock m_Raw;
    DWORD m_nStored = 0;
    DWORD m_nExpected = 0;
    int m_nResult = PACK_OK;        // of the read, then of the inflate
    CFileException* m_pError = nullptr; // a read that threw, thrown again in turn
    std::atomic<bool> m_bDone{false};

    ~CChunkSlot()
    {
        if (m_pError) m_pError->Delete();
    }
};

// Working memory of the chunks in flight, beyond the first; a chunk needs
// about twice the chunk size.
const ULONGLONG kUnpackWindowBytes = 64u << 20;
const int kMaxUnpackThreads = 8;

int UnpackWorkers(DWORD nChunks)
{
    if (nChunks < 2) return 0;
    int n = static_cast<int>(std::thread::hardware_concurrency());
    if (n > kMaxUnpackThreads) n = kMaxUnpackThreads;
    if (static_cast<DWORD>(n) > nChunks) n = static_cast<int>(nChunks);
    return n < 2 ? 0 : n;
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
    const ULONGLONG packedSize = left < cap ? left : cap;
    const DWORD n = header.ChunkCount();
    if (n == 0) {
        out.Close();
        in.Close();
        return PACK_OK;
    }

    // The chunks are independent streams: while the calling thread reads
    // and writes them in order, workers inflate the ones ahead. Progress,
    // cancel, results and output stay those of one chunk after the other:
    // a chunk is only written, and its error or the next position only
    // shown, once every chunk before it is written.
    const int nWorkers = UnpackWorkers(n);
    DWORD nSlots = 1;
    if (nWorkers > 0) {
        const ULONGLONG perChunk = header.ChunkLength(0) + packedSize;
        ULONGLONG fit = kUnpackWindowBytes / (perChunk ? perChunk : 1);
        nSlots = static_cast<DWORD>(2 * nWorkers);
        if (fit < nSlots) nSlots = fit < 1 ? 1 : static_cast<DWORD>(fit);
        if (nSlots > n) nSlots = n;
    }
    std::vector<std::unique_ptr<CChunkSlot>> slots;
    for (DWORD k = 0; k < nSlots; ++k) {
        std::unique_ptr<CChunkSlot> slot(new CChunkSlot);
        if (!Allocate(slot->m_Raw, header.ChunkLength(0)) || !Allocate(slot->m_Packed, packedSize)) {
            if (k == 0) return PACK_NOMEMORY;
            break;  // fewer chunks in flight
        }
        slots.push_back(std::move(slot));
    }
    const DWORD window = static_cast<DWORD>(slots.size());
    // Declared after the slots, so that its workers stop before they go.
    CWorkerPool workers(window > 1 ? nWorkers : 0);

    DWORD nRead = 0;
    bool bReadEnded = false;  // a read failed: no chunk after it exists
    BYTE len[PACK_LENGTH_SIZE];
    auto readChunk = [&](CChunkSlot& slot, DWORD i) -> int {
        if (in.Read(len, PACK_LENGTH_SIZE) != PACK_LENGTH_SIZE) return PACK_TRUNCATED;
        const DWORD stored = ReadLE32(len);
        if (stored == 0 || stored > cap) return PACK_BADCHUNK;
        if (stored > slot.m_Packed.GetSize()) return PACK_TRUNCATED;
        if (in.Read(slot.m_Packed.GetData(), stored) != stored) return PACK_TRUNCATED;
        slot.m_nStored = stored;
        slot.m_nExpected = header.ChunkLength(i);
        return PACK_OK;
    };
    // Reads the chunks up to the window's end and hands them to the workers.
    auto readAhead = [&](DWORD nWritten) {
        while (!bReadEnded && nRead < n && nRead < nWritten + window) {
            CChunkSlot& slot = *slots[nRead % window];
            slot.m_bDone.store(false, std::memory_order_relaxed);
            int r;
            try {
                r = readChunk(slot, nRead);
            } catch (CFileException* e) {
                slot.m_pError = e;
                r = PACK_FILEERROR;
            }
            ++nRead;
            if (r != PACK_OK) {
                slot.m_nResult = r;
                slot.m_bDone.store(true, std::memory_order_release);
                bReadEnded = true;
                break;
            }
            CChunkSlot* p = &slot;
            workers.Submit([p] {
                UnpackChunk(p->m_Packed.GetData(), p->m_nStored, p->m_Raw.GetData(), p->m_nExpected, &p->m_nResult);
                p->m_bDone.store(true, std::memory_order_release);
            });
        }
    };

    for (DWORD i = 0; i < n; ++i) {
        readAhead(i);
        if (StepProgress(pProgress, nBase, nSpan, i, n)) return PACK_CANCELLED;
        CChunkSlot& slot = *slots[i % window];
        workers.Wait([&slot] { return slot.m_bDone.load(std::memory_order_acquire); });
        if (slot.m_pError) {
            CFileException* e = slot.m_pError;
            slot.m_pError = nullptr;
            throw e;
        }
        if (slot.m_nResult != PACK_OK) return slot.m_nResult;
        out.Write(slot.m_Raw.GetData(), slot.m_nExpected);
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
