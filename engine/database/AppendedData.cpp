/*
 * Appends a payload file as a marked block to the end of another file, and finds such a block
 * again to copy the payload back out. The public write and extract functions wrap workers in the
 * unnamed namespace and turn a thrown CFileException into a return code. Extraction goes through
 * FindAppendedData, which starts at the last bytes of the file, follows the stored offset to the
 * head and fills a CAppendedBlock, from which the copying loop takes its positions.
 */
#include "engine/database/AppendedData.h"

#include "engine/database/CMemBlock.h"
#include "engine/database/PackedFormat.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

#include <cstring>

namespace {

const BYTE kEndTag[3] = {'E', 'N', 'D'};

int Write(LPCTSTR lpszOutput, LPCTSTR lpszPayload)
{
    // The payload is opened first, so a missing one leaves the output as it was.
    CFile payload;
    if (!payload.Open(lpszPayload, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return APPEND_NOPAYLOAD;
    CMemBlock buffer;
    // The buffer is obtained before the output is opened, since modeCreate would otherwise leave a
    // new empty file behind when memory runs out.
    if (buffer.Resize(APPENDED_COPY_PIECE, CMemBlock::kindGlobal) != APPENDED_COPY_PIECE) return APPEND_NOMEMORY;

    CFile out;
    if (!out.Open(lpszOutput, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive |
                                  CFile::typeBinary))
        return APPEND_CANTOPEN;
    ULONGLONG offset = out.SeekToEnd();
    // The tail stores the offset in 32 bits, so a length of 0xFFFFFFFF still passes and
    // 0x100000000 is refused, before anything has been written.
    if (offset >> 32) return APPEND_TOOLARGE;

    BYTE head[APPENDED_HEAD_SIZE] = {};
    memcpy(head, AppendedDataMarker, APPENDED_MARKER_SIZE);
    memcpy(head + APPENDED_MARKER_SIZE, AppendedDataMarker, APPENDED_MARKER_SIZE);
    head[2 * APPENDED_MARKER_SIZE] = 1;
    out.Write(head, APPENDED_HEAD_SIZE);

    // Each piece is written with the count really read. An empty payload leaves the loop at once
    // and gives a block of 149 + 7 = 156 bytes.
    for (;;) {
        UINT n = payload.Read(buffer.GetData(), APPENDED_COPY_PIECE);
        if (n == 0) break;
        out.Write(buffer.GetData(), n);
    }

    BYTE tail[APPENDED_TAIL_SIZE];
    WriteLE32(tail, static_cast<DWORD>(offset));
    memcpy(tail + 4, kEndTag, sizeof kEndTag);
    out.Write(tail, APPENDED_TAIL_SIZE);
    out.Close();
    payload.Close();
    return APPEND_OK;
}

int Extract(LPCTSTR lpszProgram, LPCTSTR lpszPayload, DWORD& rdwError)
{
    CFile program;
    CFileException fe;
    if (!program.Open(lpszProgram, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &fe)) {
        rdwError = static_cast<DWORD>(fe.m_lOsError);
        return APPEND_CANTOPEN;
    }
    CAppendedBlock block;
    // The block is checked before the payload file is created, so a program without a valid block
    // leaves an existing payload file untouched.
    int result = FindAppendedData(program, block);
    if (result != APPEND_OK) return result;

    CMemBlock buffer;
    ULONGLONG piece = block.m_nPayloadLength < APPENDED_COPY_PIECE ? block.m_nPayloadLength : APPENDED_COPY_PIECE;
    // An empty payload has a piece of 0, which skips both the allocation and the copying loop and
    // produces an empty file.
    if (piece > 0 && buffer.Resize(static_cast<DWORD>(piece), CMemBlock::kindGlobal) != piece)
        return APPEND_NOMEMORY;

    CFile payload;
    if (!payload.Open(lpszPayload, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary,
                      &fe)) {
        rdwError = static_cast<DWORD>(fe.m_lOsError);
        return APPEND_CANTCREATE;
    }

    program.Seek(static_cast<LONGLONG>(block.m_nPayloadStart), CFile::begin);
    ULONGLONG left = block.m_nPayloadLength;
    while (left > 0) {
        UINT n = static_cast<UINT>(left < piece ? left : piece);
        // The program file changed under us.
        if (program.Read(buffer.GetData(), n) != n) return APPEND_DAMAGED;
        payload.Write(buffer.GetData(), n);
        left -= n;
    }
    payload.Close();
    program.Close();
    return APPEND_OK;
}

} // namespace

const char AppendedDataMarker[APPENDED_MARKER_SIZE + 1] = "Velmoria exported project: the packed database follows this line..";

int FindAppendedData(CFile& file, CAppendedBlock& rBlock)
{
    const ULONGLONG size = file.GetLength();
    // Besides refusing short files, this keeps the unsigned subtractions below from wrapping
    // round.
    if (size < APPENDED_HEAD_SIZE + APPENDED_TAIL_SIZE) return APPEND_DAMAGED;

    BYTE tail[APPENDED_TAIL_SIZE];
    file.Seek(static_cast<LONGLONG>(size - APPENDED_TAIL_SIZE), CFile::begin);
    if (file.Read(tail, APPENDED_TAIL_SIZE) != APPENDED_TAIL_SIZE) return APPEND_DAMAGED;
    if (memcmp(tail + 4, kEndTag, sizeof kEndTag) != 0) return APPEND_DAMAGED;
    // The block must fit between P and the tail.
    const ULONGLONG offset = ReadLE32(tail);
    // In a file of 1000 bytes the largest offset accepted is 1000 - 149 - 7 = 844, which means an
    // empty payload.
    if (offset > size - APPENDED_HEAD_SIZE - APPENDED_TAIL_SIZE) return APPEND_DAMAGED;

    BYTE head[APPENDED_HEAD_SIZE];
    file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    if (file.Read(head, APPENDED_HEAD_SIZE) != APPENDED_HEAD_SIZE) return APPEND_DAMAGED;
    if (memcmp(head, AppendedDataMarker, APPENDED_MARKER_SIZE) != 0 ||
        memcmp(head + APPENDED_MARKER_SIZE, AppendedDataMarker, APPENDED_MARKER_SIZE) != 0)
        return APPEND_DAMAGED;

    rBlock.m_nOffset = offset;
    rBlock.m_nPayloadStart = offset + APPENDED_HEAD_SIZE;
    // The length is not stored but is what remains between head and tail: size 1000 and offset 200
    // give a start of 349 and a length of 644.
    rBlock.m_nPayloadLength = size - rBlock.m_nPayloadStart - APPENDED_TAIL_SIZE;
    return APPEND_OK;
}

int WriteAppendedData(LPCTSTR lpszOutput, LPCTSTR lpszPayload)
{
    try {
        return Write(lpszOutput, lpszPayload);
    } catch (CFileException* e) {
        e->Delete();
        return APPEND_FILEERROR;
    }
}

int ExtractAppendedPayload(LPCTSTR lpszProgram, LPCTSTR lpszPayload, DWORD* pdwError)
{
    DWORD dwError = ERROR_SUCCESS;
    int nResult;
    try {
        nResult = Extract(lpszProgram, lpszPayload, dwError);
    } catch (CFileException* e) {
        // The system error is copied out before Delete destroys the exception that holds it.
        dwError = static_cast<DWORD>(e->m_lOsError);
        e->Delete();
        nResult = APPEND_FILEERROR;
    }
    if (pdwError != nullptr)
        *pdwError = dwError;
    return nResult;
}
