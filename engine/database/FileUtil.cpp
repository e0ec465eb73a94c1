/*
 * Copies files, makes temporary ones and loads whole files into memory. Content reads go through
 * ReadExactly, so a short read becomes an exception instead of partly filled data. The two
 * whole-file readers catch CException, report it and return 1, while CopyFileData and
 * ClearReadOnly let exceptions reach the caller.
 */
#include "engine/database/FileUtil.h"

#include "engine/database/CMemBlock.h"
#include "engine/database/TempFiles.h"
#include "platform/kernel/Kernel.h"

namespace {
const DWORD kCopyChunk = 0x100000;

// Reads exactly nCount bytes or throws endOfFile.
void ReadExactly(CFile* pFile, void* pBuf, UINT nCount)
{
    UINT got = pFile->Read(pBuf, nCount);
    if (got != nCount)
        AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, pFile->GetFilePath());
}

// Opens for reading; reports the failure and returns FALSE.
BOOL OpenForReading(CFile& file, LPCTSTR lpszPath)
{
    // Open fills this object instead of throwing it, so both paths have to Delete it.
    CFileException* e = new CFileException;
    if (file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite, e)) {
        e->Delete();
        return TRUE;
    }
    if (e->m_strFileName.IsEmpty())
        e->m_strFileName = lpszPath;
    e->ReportError();
    e->Delete();
    return FALSE;
}

// Reads the whole open file into pBuf of nLength bytes.
void ReadAll(CFile& file, BYTE* pBuf, ULONGLONG nLength)
{
    // A file of 0x250000 bytes is read as two pieces of 0x100000 and one of 0x50000; an empty file
    // skips the loop.
    while (nLength > 0) {
        UINT n = nLength > kCopyChunk ? kCopyChunk : static_cast<UINT>(nLength);
        ReadExactly(&file, pBuf, n);
        pBuf += n;
        nLength -= n;
    }
}
} // namespace

void ClearReadOnly(LPCTSTR lpszPath)
{
    CFileStatus status;
    if (!CFile::GetStatus(lpszPath, status))
        return;
    status.m_attribute = 0x80;
    CFile::SetStatus(lpszPath, status);
}

BOOL CopyFileWritable(LPCTSTR lpszSource, LPCTSTR lpszDest, BOOL bFailIfExists)
{
    BOOL ok = CopyFileA(lpszSource, lpszDest, bFailIfExists);
    if (ok)
        ClearReadOnly(lpszDest);
    return ok;
}

DWORD CopyFileData(CFile* pSource, CFile* pDest, DWORD nLength)
{
    CMemBlock buffer;
    if (buffer.Resize(kCopyChunk, CMemBlock::kindGlobal) != kCopyChunk)
        AfxThrowMemoryException();
    for (DWORD i = 0; i < nLength / kCopyChunk; ++i) {
        ReadExactly(pSource, buffer.GetData(), kCopyChunk);
        pDest->Write(buffer.GetData(), kCopyChunk);
    }
    // An nLength of 0x280000 gives two full pieces above and 0x80000 here; an exact multiple
    // leaves 0 bytes to move.
    UINT rest = nLength % kCopyChunk;
    ReadExactly(pSource, buffer.GetData(), rest);
    pDest->Write(buffer.GetData(), rest);
    return 1;
}

UINT MakeTempFileName(CString& strName)
{
    char name[MAX_PATH + 1] = {};
    if (ChooseTempDir().IsEmpty()) {
        strName.Empty();
        return 0;
    }
    // With 0 as the number, GetTempFileNameA picks an unused name and creates the file, which
    // reserves it.
    UINT n = GetTempFileNameA(ChooseTempDir(), "GTM", 0, name);
    strName = n ? CString(name) : CString();
    return n;
}

DWORD ReadWholeFile(LPCTSTR lpszPath, CByteArray& out)
{
    CFile file;
    if (!OpenForReading(file, lpszPath))
        return 1;
    try {
        ULONGLONG length = file.GetLength();
        out.SetSize(static_cast<INT_PTR>(length));
        ReadAll(file, out.GetData(), length);
        file.Close();
    } catch (CException* e) {
        // Abort closes without throwing, which Close could do inside this handler. Partial data is
        // then dropped, so a failed read leaves out empty.
        file.Abort();
        out.RemoveAll();
        e->ReportError();
        e->Delete();
        return 1;
    }
    return 0;
}

DWORD ReadWholeFileToBlock(LPCTSTR lpszPath, CMemBlock& out)
{
    CFile file;
    if (!OpenForReading(file, lpszPath))
        return 1;
    try {
        ULONGLONG length = file.GetLength();
        // The block's size is a DWORD: without this test a length of 0x100000010 would be cut to
        // 0x10 and pass as a short file.
        if (length > 0xFFFFFFFFu)
            AfxThrowMemoryException();
        DWORD n = static_cast<DWORD>(length);
        if (out.Resize(n, CMemBlock::kindGlobal) != n)
            AfxThrowMemoryException();
        ReadAll(file, out.GetData(), n);
        file.Close();
    } catch (CException* e) {
        file.Abort();
        out.Free();
        e->ReportError();
        e->Delete();
        return 1;
    }
    return 0;
}
