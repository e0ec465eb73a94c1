/*
 * Reads, finds, writes and deletes the records of one named table inside a shared record file. The
 * public operations set a position (an ID, a record index or a find text) and call Execute, which
 * opens the file exclusively, finds the table's directory entry, checks its counts and then reads
 * or changes one record through the bound member addresses. Reads by ID go through a cached sorted
 * list, while writes and deletes walk to the record index and use ReplaceBytes, which shifts the
 * rest of the file and restores it on failure. BindFields must come before the other operations
 * that reach the file.
 */
#include "engine/database/CTableSet.h"

#include "engine/database/CMemBlock.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/FileUtil.h"
#include "engine/database/LittleEndian.h"
#include "engine/database/TempFiles.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The 48-byte name and two 32-bit numbers, data bytes and record count.
const DWORD kEntrySize = 56;
const DWORD kNameSize = 48;
const DWORD kHeadSize = 8;
const DWORD kMinRecord = 8;   // size and [ID]
const DWORD kReadAhead = 0x10000;   // while a whole area is read
const DWORD kReadNear = 0x1000;     // for the head and one record
const DWORD kNoCurrentRecord = 0x800A0BCD;
const DWORD kNewProject = 256;   // the whole content of a project not yet saved

// Writes of record files by any table of this process: a list of records
// read before a write is not used after it.
ULONGLONG g_nRecordFileWrites = 0;

void AppendDword(std::vector<BYTE>& out, DWORD v)
{
    BYTE b[4];
    WriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}
} // namespace

// Reads the record file through a small read-ahead buffer: a walk over the
// records reads their headers from memory.
class CTableSet::Reader {
public:
    // The length is fixed here, so the reader serves one Execute call and is not read from again
    // once ReplaceBytes has changed the file.
    Reader(const CTableSet& owner, CFile& file, DWORD nLength) : m_owner(owner), m_file(file), m_nLength(nLength) {}

    void Read(DWORD nPos, void* pDest, DWORD nCount)
    {
        // Comparing with m_nLength - nCount avoids the 32-bit overflow that nPos + nCount could
        // have. A range outside the file counts as damage, not as a short read.
        if (nCount > m_nLength || nPos > m_nLength - nCount)
            m_owner.ThrowDamagedFile();
        BYTE* dest = static_cast<BYTE*>(pDest);
        // Served from memory only when the whole range lies in the buffer. After Forget the buffer
        // size is 0, so a request for any bytes misses.
        if (nPos >= m_nBufPos && nPos - m_nBufPos <= m_buf.size() && nCount <= m_buf.size() - (nPos - m_nBufPos)) {
            std::memcpy(dest, m_buf.data() + (nPos - m_nBufPos), nCount);
            return;
        }
        // A request at least as large as the read-ahead goes straight to its destination and
        // leaves the buffer as it is.
        if (nCount >= m_nAhead) {
            m_file.Seek(nPos, CFile::begin);
            ReadFile(dest, nCount);
            return;
        }
        // Cut off at the end of the file: with a length of 5000, a position of 4500 and a
        // read-ahead of 4096, 500 bytes are read. That still covers nCount, which passed the range
        // check and is below m_nAhead.
        DWORD n = m_nLength - nPos < m_nAhead ? m_nLength - nPos : m_nAhead;
        m_buf.resize(n);
        m_nBufPos = nPos;
        m_file.Seek(nPos, CFile::begin);
        try {
            ReadFile(m_buf.data(), n);
        } catch (CException*) {
            // A failed read may have filled only part of the buffer, so it must not answer later
            // requests.
            m_buf.clear();
            throw;
        }
        std::memcpy(dest, m_buf.data(), nCount);
    }

    DWORD ReadDword(DWORD nPos)
    {
        BYTE b[4];
        Read(nPos, b, 4);
        return ReadLE32(b);
    }

    // The file changed under the buffer.
    void Forget() { m_buf.clear(); }

    // How much a read that misses the buffer reads ahead.
    void SetReadAhead(DWORD nBytes) { m_nAhead = nBytes; }

private:
    void ReadFile(BYTE* pDest, DWORD nCount)
    {
        while (nCount > 0) {
            UINT got = m_file.Read(pDest, nCount);
            // Zero bytes before the count is reached means that the file ended early; without this
            // test the loop would not end.
            if (got == 0)
                AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_owner.m_strDBPath);
            pDest += got;
            nCount -= got;
        }
    }

    const CTableSet& m_owner;
    CFile& m_file;
    DWORD m_nLength;
    std::vector<BYTE> m_buf;
    DWORD m_nBufPos = 0;
    DWORD m_nAhead = kReadNear;
};

// A copy of a range of the record file, kept in a temporary file in
// g_TempDir (entered in the cleanup list) or, when no such file can be
// made, in memory.
class CTableSet::SavedBytes {
public:
    ~SavedBytes()
    {
        // The temporary file has to be closed before it can be deleted, and Abort closes it
        // without throwing, as a destructor needs.
        if (m_tmp.IsOpen())
            m_tmp.Abort();
        if (!m_strName.IsEmpty() && !m_bKeep)
            DeleteFileA(m_strName);
    }

    void Save(CFile& source, DWORD nOffset, DWORD nLength)
    {
        m_nLength = nLength;
        if (nLength == 0)
            return;
        if (MakeTempFileName(m_strName) != 0) {
            // Listed for cleanup before it is opened, so the name is already known there if the
            // open or the copy fails.
            if (g_pTempFileList != nullptr)
                g_pTempFileList->Add(m_strName);
            // Open fills in this exception object. On failure it is thrown and belongs to the
            // catcher; on success it is deleted here.
            CFileException* e = new CFileException;
            if (!m_tmp.Open(m_strName, CFile::modeReadWrite | CFile::shareExclusive, e))
                throw e;
            e->Delete();
            source.Seek(nOffset, CFile::begin);
            CopyFileData(&source, &m_tmp, nLength);
            return;
        }
        // The memory copy is used only when no temporary name could be made. A failure to open or
        // fill the temporary file is thrown instead.
        if (m_mem.Resize(nLength, CMemBlock::kindGlobal) != nLength)
            AfxThrowMemoryException();
        source.Seek(nOffset, CFile::begin);
        if (source.Read(m_mem.GetData(), nLength) != nLength)
            AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, source.GetFilePath());
    }

    // Writes saved bytes [nFrom, nFrom + nCount) at the file's position.
    void WriteTo(CFile& dest, DWORD nFrom, DWORD nCount)
    {
        // Covers the empty copy too, for which Save made neither a file nor a memory block.
        if (nCount == 0)
            return;
        if (m_tmp.IsOpen()) {
            m_tmp.Seek(nFrom, CFile::begin);
            CopyFileData(&m_tmp, &dest, nCount);
        } else {
            dest.Write(m_mem.GetData() + nFrom, nCount);
        }
    }

    // The copy is the only one left: the file stays.
    void Keep() { m_bKeep = TRUE; }

private:
    CString m_strName;
    CFile m_tmp;
    CMemBlock m_mem;
    DWORD m_nLength = 0;
    BOOL m_bKeep = FALSE;
};

CTableSet::CTableSet()
    : m_nRowStep(0), m_nFindColumn(0), m_nFindStart(0), m_nFileLength(0), m_nFilePos(0), m_nEntryOffset(0),
      m_nFields(0), m_nRecordCount(0), m_nDataBytes(0), m_nCurrentID(0), m_nCurrentIndex(0), m_bIDOnly(FALSE)
{
}

CTableSet::~CTableSet() = default;

void CTableSet::AddNew()
{
    // An index equal to the count is one past the last record, which makes the next Update append.
    // The index then names the new record, so a further Update rewrites it.
    m_nCurrentIndex = m_nRecordCount;
}

// Nothing to prepare: the bound members are the edit buffer, and Update writes them at the current
// index.
void CTableSet::Edit()
{
}

void CTableSet::Update()
{
    Execute(1, 0);
}

void CTableSet::Delete()
{
    Execute(2, 0);
}

CString CTableSet::GetDefaultSQL()
{
    return m_strTableName;
}

// Nothing to release, since Execute closes the file before it returns or throws.
void CTableSet::Close()
{
}

int CTableSet::BindFields(LPCTSTR lpszDBPath, LPCTSTR lpszTableName, int nFields, const UINT* pTypes,
                          void* const* pFields)
{
    // A name must be shorter than 48 bytes so that its directory field keeps a terminating NUL.
    // The first column must be a long because it serves as the record's ID.
    if (lpszTableName == nullptr || std::strlen(lpszTableName) >= kNameSize || nFields < 1 || pTypes == nullptr ||
        pFields == nullptr || pTypes[0] != fieldLong)
        AfxThrowNotSupportedException();
    // All columns are checked before any member changes, so a rejected call leaves the earlier
    // binding in place.
    for (int i = 0; i < nFields; ++i)
        if (pTypes[i] > fieldBinary || pFields[i] == nullptr)
            AfxThrowNotSupportedException();
    m_strDBPath = lpszDBPath;
    m_strTableName = lpszTableName;
    m_nFields = nFields;
    m_FieldTypes.SetSize(nFields);
    m_FieldPtrs.SetSize(nFields);
    for (int i = 0; i < nFields; ++i) {
        m_FieldTypes[i] = pTypes[i];
        // Only the addresses are kept, so the bound variables must live as long as operations are
        // made on this object.
        m_FieldPtrs[i] = pFields[i];
    }
    m_nCurrentID = 0;
    m_nCurrentIndex = 0;
    // The ID list may belong to another file or table, so it is dropped before the first read.
    m_bIdListValid = FALSE;
    m_IdList.clear();
    return Execute(0, 0);
}

void CTableSet::MoveFirst()
{
    m_nRowStep = 0;
    // The walk starts at ID 0 and SearchById moves on to the next higher ID that exists, so
    // records come in ID order, not in file order, and negative IDs are not visited.
    m_nCurrentID = 0;
    m_nCurrentIndex = 0;
    if (Execute(0, 0) != statusDone) {
        // Puts the object at EOF before throwing, so IsEOF is true for a caller that catches the
        // exception.
        m_nRowStep = m_nRecordCount;
        SetLastError(kNoCurrentRecord);
        AfxThrow();
    }
}

void CTableSet::MoveNext()
{
    // IDs wrap like the 32-bit values they are.
    m_nCurrentID = static_cast<LONG>(static_cast<DWORD>(m_nCurrentID) + 1);
    // The step stops at the largest LONG instead of overflowing. It counts moves, while the record
    // itself is found by ID: with IDs 1, 2 and 5, the position 3 after the second record leads to
    // 5.
    if (m_nRowStep < 0x7FFFFFFF)
        ++m_nRowStep;
    // No ID left at or above the position: the step is set to the count, which is what IsEOF
    // tests.
    if (Execute(0, 0) != statusDone)
        m_nRowStep = m_nRecordCount;
}

BOOL CTableSet::IsEOF() const
{
    return m_nRowStep >= m_nRecordCount;
}

BOOL CTableSet::SeekID(LONG lID)
{
    m_nCurrentID = lID;
    // All three tests are needed. An empty table also returns statusDone, but without m_bFound,
    // and a missing ID may be replaced by the next higher one, which changes m_nCurrentID. In that
    // last case the result is FALSE although the members hold the substitute record.
    return Execute(0, 0) == statusDone && m_bFound && m_nCurrentID == lID;
}

BOOL CTableSet::SeekIDOnly(LONG lID)
{
    // Makes SearchById set only the ID column; the other bound members keep their values. The flag
    // is cleared on every way out, or later reads would also skip their fields.
    m_bIDOnly = TRUE;
    try {
        BOOL found = SeekID(lID);
        m_bIDOnly = FALSE;
        return found;
    } catch (...) {
        m_bIDOnly = FALSE;
        throw;
    }
}

BOOL CTableSet::FindFirst(LPCTSTR lpszFilter)
{
    const char* p = lpszFilter ? std::strstr(lpszFilter, "ID = ") : nullptr;
    if (p == nullptr)
        return FALSE;
    // Skips the five characters of "ID = ". For "ID = 12 AND X" the conversion stops after 12 and
    // the record 12 is sought.
    p += 5;
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    // Without a digit strtoll would return 0, which could not be told from a request for ID 0.
    if (*digits < '0' || *digits > '9')
        return FALSE;
    long long value = std::strtoll(p, nullptr, 10);
    // Numbers that do not fit a LONG are refused rather than cut. An overflowing text is caught
    // too, since strtoll then returns its largest or smallest value.
    if (value < INT32_MIN || value > INT32_MAX)
        return FALSE;
    return SeekID(static_cast<LONG>(value));
}

BOOL CTableSet::FindText(int nColumn, LPCTSTR lpszText)
{
    m_nFindColumn = nColumn;
    m_strFindText = lpszText;
    m_nFindStart = 0;
    if (Execute(0, 1) == statusDone)
        return TRUE;
    // The search text is cleared after a miss, so a new search has to begin with FindText.
    m_nFindColumn = 0;
    m_strFindText.Empty();
    return FALSE;
}

BOOL CTableSet::FindTextNext(int, LPCTSTR)
{
    // SearchRecord left the index of the last match here, so adding one starts the next search
    // just after it. The column and text of FindText are reused, and both parameters are ignored.
    if (m_nFindStart < 0x7FFFFFFF)
        ++m_nFindStart;
    if (Execute(0, 1) == statusDone)
        return TRUE;
    m_nFindColumn = 0;
    m_strFindText.Empty();
    return FALSE;
}

void CTableSet::ThrowDamagedFile() const
{
    AfxThrowArchiveException(CArchiveException::badIndex, m_strDBPath);
}

void CTableSet::OpenFile(LPCTSTR lpszPath)
{
    CFileException* e = new CFileException;
    // modeCreate with modeNoTruncate creates a missing file and keeps the content of an existing
    // one. Exclusive sharing keeps others out for the length of the operation.
    if (!m_File.Open(lpszPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                   CFile::shareExclusive | CFile::typeBinary,
                     e)) {
        if (e->m_strFileName.IsEmpty())
            e->m_strFileName = lpszPath;
        throw e;
    }
    e->Delete();
}

int CTableSet::Execute(int nMode, int nHow)
{
    if (m_nFields < 1)
        AfxThrowNotSupportedException();
    int status = statusDone;
    m_bFound = FALSE;
    // Must be tested before OpenFile, which creates a missing file and would make it look present.
    BOOL exists = _access(m_strDBPath, 0) == 0;
    OpenFile(m_strDBPath);
    try {
        ULONGLONG length = m_File.GetLength();
        // Offsets and lengths are 32-bit in the file and in this class, so a larger file cannot be
        // addressed.
        if (length > 0xFFFFFFFFu)
            ThrowDamagedFile();
        m_nFileLength = static_cast<DWORD>(length);
        Reader reader(*this, m_File, m_nFileLength);
        // Points to a local object, so it is set to null again on both ways out of the block.
        m_pReader = &reader;

        DWORD nTables = 0;
        ULONGLONG dirEnd = kHeadSize;
        ULONGLONG areaSum = 0;
        if (!exists || m_nFileLength == 0 ||
            (m_nFileLength == sizeof kNewProject && reader.ReadDword(0) == kNewProject)) {
            // Missing, empty or a new project that has never been saved:
            // the file starts as a database of this table alone.
            status = statusCreatedFile;
        } else if (m_nFileLength < kHeadSize || reader.ReadDword(0) != kMagic) {
            ThrowDamagedFile();
        } else {
            LONG n = static_cast<LONG>(reader.ReadDword(4));
            if (n < 0) {
                ThrowDamagedFile();
            } else {
                nTables = static_cast<DWORD>(n);
                // Computed in 64 bits, because a damaged table count could overflow 32 bits and
                // slip past the comparison with the file length.
                dirEnd = kHeadSize + ULONGLONG(kEntrySize) * nTables;
                if (dirEnd > m_nFileLength)
                    ThrowDamagedFile();
                size_t nameLen = static_cast<size_t>(m_strTableName.GetLength());
                status = statusAddedTable;
                for (DWORD i = 0; i < nTables; ++i) {
                    BYTE entry[kEntrySize];
                    DWORD at = kHeadSize + kEntrySize * i;
                    reader.Read(at, entry, kEntrySize);
                    if (std::memcmp(entry, m_strTableName.GetString(), nameLen) == 0) {
                        m_nEntryOffset = at;
                        m_nDataBytes = ReadLE32(entry + kNameSize);
                        m_nRecordCount = static_cast<LONG>(ReadLE32(entry + kNameSize + 4));
                        status = statusDone;
                        break;
                    }
                    // Adds up the areas of the tables before this one, since areas follow
                    // directory order. With two tables the directory ends at 8 + 2 * 56 = 120; if
                    // the first area has 40 bytes, the second starts at 160.
                    areaSum += ReadLE32(entry + kNameSize);
                }
            }
        }

        if (status == statusCreatedFile) {
            m_nRecordCount = 0;
            m_nDataBytes = 0;
            BYTE head[kHeadSize + kEntrySize] = {};
            WriteLE32(head, kMagic);
            WriteLE32(head + 4, 1);
            std::memcpy(head + kHeadSize, m_strTableName.GetString(), static_cast<size_t>(m_strTableName.GetLength()));
            // Counted before the file is touched, so that even a write that fails halfway makes
            // every ID list in the process stale.
            ++g_nRecordFileWrites;
            m_File.SetLength(0);
            m_File.SeekToBegin();
            m_File.Write(head, sizeof head);
            m_nEntryOffset = kHeadSize;
            m_nFileLength = sizeof head;
        } else if (status == statusAddedTable) {
            // The count is read back as a signed LONG, so one more table must still fit in it.
            if (nTables >= 0x7FFFFFFFu)
                ThrowDamagedFile();
            BYTE entry[kEntrySize] = {};
            std::memcpy(entry, m_strTableName.GetString(), static_cast<size_t>(m_strTableName.GetLength()));
            BYTE count[4];
            WriteLE32(count, nTables + 1);
            // Inserts the entry at the end of the directory, which moves all data areas up by 56
            // bytes, and patches the table count at offset 4. The new table comes last in the
            // directory and its area is empty.
            ReplaceBytes(static_cast<DWORD>(dirEnd), 0, entry, kEntrySize, FALSE, 4, count, 4);
            m_nEntryOffset = static_cast<DWORD>(dirEnd);
            m_nRecordCount = 0;
            m_nDataBytes = 0;
        } else {
            ULONGLONG areaStart = dirEnd + areaSum;
            if (areaStart + m_nDataBytes > m_nFileLength || m_nRecordCount < 0)
                ThrowDamagedFile();
            // An empty table has no area or only the 4-byte marker. Otherwise the area must hold
            // the marker and at least 8 bytes a record: 3 records need 4 + 24 = 28 bytes. This
            // also limits the memory ReadIdList reserves for a damaged count.
            if (m_nRecordCount == 0 ? (m_nDataBytes != 0 && m_nDataBytes != 4)
                                    : (m_nDataBytes < 4 || DWORD(m_nRecordCount) > (m_nDataBytes - 4) / kMinRecord))
                ThrowDamagedFile();
            m_nAreaStart = static_cast<DWORD>(areaStart);
            if (nMode == 0) {
                if (m_nRecordCount == 0)
                    status = nHow == 0 ? statusDone : statusNotFound;
                else
                    status = SearchRecord(nHow, TRUE) ? statusDone : statusNotFound;
            } else if (nMode == 1) {
                WriteRecord();
            } else if (nMode == 2) {
                DeleteRecord();
            }
        }
        m_pReader = nullptr;
        m_File.Close();
    } catch (...) {
        m_pReader = nullptr;
        // Abort closes the file without throwing, so the exception under way is the one the caller
        // gets.
        m_File.Abort();
        throw;
    }
    return status;
}

// Reads the columns from nFirstColumn on into the bound members. nPos must not exceed nEnd; every
// length is checked against what is left, so the unsigned differences cannot wrap. Damage found
// midway leaves the earlier columns already overwritten.
void CTableSet::ReadFields(Reader& reader, DWORD nPos, DWORD nEnd, int nFirstColumn)
{
    for (int c = nFirstColumn; c < m_nFields; ++c) {
        if (nEnd - nPos < 4)
            ThrowDamagedFile();
        DWORD value = reader.ReadDword(nPos);
        nPos += 4;
        void* field = m_FieldPtrs[c];
        switch (m_FieldTypes[c]) {
        case fieldLong:
            *static_cast<LONG*>(field) = static_cast<LONG>(value);
            break;
        case fieldText: {
            if (value > nEnd - nPos || value > 0x7FFFFFFEu)
                ThrowDamagedFile();
            CString& text = *static_cast<CString*>(field);
            char* buffer = text.GetBufferSetLength(static_cast<int>(value));
            reader.Read(nPos, buffer, value);
            // The stored length includes the NUL, and -1 sets the string's length at the first
            // NUL, so the terminator does not count as text.
            text.ReleaseBuffer(-1);
            nPos += value;
            break;
        }
        default: {
            if (value > nEnd - nPos)
                ThrowDamagedFile();
            CByteArray& bytes = *static_cast<CByteArray*>(field);
            bytes.SetSize(static_cast<INT_PTR>(value));
            if (value != 0)
                reader.Read(nPos, bytes.GetData(), value);
            nPos += value;
            break;
        }
        }
    }
}

// With nHow 0 the search goes by ID. Otherwise it walks the area in file order and compares the
// find column exactly and with case. Each record passed is read into the bound members, so after a
// miss they hold the last record of the table.
BOOL CTableSet::SearchRecord(int nHow, BOOL bRetry)
{
    if (nHow == 0)
        return SearchById(bRetry);
    Reader& reader = *m_pReader;
    reader.SetReadAhead(kReadAhead);
    const DWORD areaEnd = m_nAreaStart + m_nDataBytes;
    // Skips the area marker; the first record follows it.
    DWORD pos = m_nAreaStart + 4;
    for (LONG i = 0; i < m_nRecordCount; ++i) {
        m_nFilePos = pos;
        if (areaEnd - pos < kMinRecord)
            ThrowDamagedFile();
        BYTE head[kMinRecord];
        reader.Read(pos, head, kMinRecord);
        DWORD size = ReadLE32(head);
        if (size < kMinRecord || size > areaEnd - pos)
            ThrowDamagedFile();
        ReadFields(reader, pos + 4, pos + size, 0);
        if (i >= m_nFindStart && m_nFindColumn >= 0 && m_nFindColumn < m_nFields &&
            m_FieldTypes[m_nFindColumn] == fieldText &&
            std::strcmp(*static_cast<CString*>(m_FieldPtrs[m_nFindColumn]), m_strFindText) == 0) {
            // Later Update and Delete calls act on this index, and FindTextNext continues from it.
            m_nCurrentIndex = i;
            m_nFindStart = i;
            m_bFound = TRUE;
            return TRUE;
        }
        pos += size;
    }
    return FALSE;
}

void CTableSet::ReadIdList(const vel::FileStamp* pStamp)
{
    // Invalid until the whole walk has succeeded, so damage found midway cannot leave a partial
    // list in use.
    m_bIdListValid = FALSE;
    m_IdList.clear();
    Reader& reader = *m_pReader;
    reader.SetReadAhead(kReadAhead);
    const DWORD areaEnd = m_nAreaStart + m_nDataBytes;
    DWORD pos = m_nAreaStart + 4;
    m_IdList.reserve(static_cast<size_t>(m_nRecordCount));
    for (LONG i = 0; i < m_nRecordCount; ++i) {
        if (areaEnd - pos < kMinRecord)
            ThrowDamagedFile();
        BYTE head[kMinRecord];
        reader.Read(pos, head, kMinRecord);
        DWORD size = ReadLE32(head);
        if (size < kMinRecord || size > areaEnd - pos)
            ThrowDamagedFile();
        m_IdList.push_back(IdEntry{static_cast<LONG>(ReadLE32(head + 4)), i, pos, size});
        m_nLastRecord = pos;
        pos += size;
    }
    // Back to small reads, as usually just one record is fetched next.
    reader.SetReadAhead(kReadNear);
    // The index breaks ties, so that a lower bound finds the first record in file order. IDs 5, 2,
    // 5 sort as 2 (index 1), 5 (index 0), 5 (index 2), and a search for 5 gives index 0.
    std::sort(m_IdList.begin(), m_IdList.end(), [](const IdEntry& a, const IdEntry& b) {
        return a.id != b.id ? a.id < b.id : a.index < b.index;
    });
    if (pStamp == nullptr)
        return;   // without a stamp the list serves this read only
    m_IdListStamp = *pStamp;
    m_nIdListWrites = g_nRecordFileWrites;
    m_nIdListArea = m_nAreaStart;
    m_nIdListBytes = m_nDataBytes;
    m_nIdListCount = m_nRecordCount;
    m_bIdListValid = TRUE;
}

// The first record in file order with the ID, or null.
const CTableSet::IdEntry* CTableSet::FindId(LONG lID) const
{
    auto it = std::lower_bound(m_IdList.begin(), m_IdList.end(), lID,
                               [](const IdEntry& e, LONG id) { return e.id < id; });
    return it != m_IdList.end() && it->id == lID ? &*it : nullptr;
}

// The record with the ID position, or else the one with the smallest ID
// above it and below 100000, or else one with the ID 100000 (the ID
// position becomes the ID looked for at last).
BOOL CTableSet::SearchById(BOOL bRetry)
{
    vel::FileStamp stamp;
    const BOOL stamped = vel::GetFileStamp(m_strDBPath, &stamp);
    // The list is reused only if everything it was read under still holds. The write counter
    // covers writes in this process that leave the length and the table's counts alone, such as a
    // record replaced by one of equal size.
    if (!m_bIdListValid || !stamped || stamp != m_IdListStamp || m_nIdListWrites != g_nRecordFileWrites ||
        m_nIdListArea != m_nAreaStart || m_nIdListBytes != m_nDataBytes || m_nIdListCount != m_nRecordCount)
        ReadIdList(stamped ? &stamp : nullptr);

    const IdEntry* found = FindId(m_nCurrentID);
    if (found == nullptr && bRetry) {
        LONG candidate = kNoCandidate;
        auto above = std::upper_bound(m_IdList.begin(), m_IdList.end(), m_nCurrentID,
                                      [](LONG id, const IdEntry& e) { return id < e.id; });
        // With IDs 1, 2 and 5, the position 3 becomes 5. From 6 nothing lies above, so the
        // position becomes 100000 and the read fails unless that ID exists.
        if (above != m_IdList.end() && above->id < candidate)
            candidate = above->id;
        m_nCurrentID = candidate;
        found = FindId(candidate);
    }
    if (found == nullptr) {
        m_nFilePos = m_nLastRecord;
        return FALSE;
    }
    m_nFilePos = found->offset;
    m_nCurrentIndex = found->index;
    *static_cast<LONG*>(m_FieldPtrs[0]) = found->id;
    if (!m_bIDOnly)
        ReadFields(*m_pReader, found->offset + kMinRecord, found->offset + found->size, 1);
    m_bFound = TRUE;
    return TRUE;
}

// Counts records from the start of the area because their sizes differ and no index is stored. The
// size checks keep the walk inside the area and moving forward.
BOOL CTableSet::FindRecordAtIndex(DWORD& nOffset, DWORD& nSize)
{
    Reader& reader = *m_pReader;
    reader.SetReadAhead(kReadAhead);
    const DWORD areaEnd = m_nAreaStart + m_nDataBytes;
    DWORD pos = m_nAreaStart + 4;
    for (LONG i = 0; i < m_nRecordCount; ++i) {
        if (areaEnd - pos < kMinRecord)
            ThrowDamagedFile();
        DWORD size = reader.ReadDword(pos);
        if (size < kMinRecord || size > areaEnd - pos)
            ThrowDamagedFile();
        if (i == m_nCurrentIndex) {
            nOffset = pos;
            nSize = size;
            return TRUE;
        }
        pos += size;
    }
    nOffset = pos;
    nSize = 0;
    return FALSE;
}

void CTableSet::WriteRecord()
{
    std::vector<BYTE> record;
    // Room for the record's size, filled in below once all fields have been added. A long and the
    // text "ab" give 4 + 4 + (4 + 3) = 15 bytes.
    AppendDword(record, 4);
    for (int c = 0; c < m_nFields; ++c) {
        void* field = m_FieldPtrs[c];
        switch (m_FieldTypes[c]) {
        case fieldLong:
            AppendDword(record, static_cast<DWORD>(*static_cast<LONG*>(field)));
            break;
        case fieldText: {
            const CString& text = *static_cast<CString*>(field);
            AppendDword(record, static_cast<DWORD>(text.GetLength()) + 1);
            record.insert(record.end(), text.GetString(), text.GetString() + text.GetLength() + 1);
            break;
        }
        default: {
            const CByteArray& bytes = *static_cast<CByteArray*>(field);
            AppendDword(record, static_cast<DWORD>(bytes.GetSize()));
            if (bytes.GetSize() != 0)
                record.insert(record.end(), bytes.GetData(), bytes.GetData() + bytes.GetSize());
            break;
        }
        }
    }
    // The margin below the 32-bit limit leaves room for the 4-byte area marker that may be put in
    // front.
    if (record.size() > 0xFFFFFFF0u)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strDBPath);
    WriteLE32(record.data(), static_cast<DWORD>(record.size()));

    DWORD offset, oldSize = 0;
    LONG newCount = m_nRecordCount;
    if (m_nRecordCount == 0) {
        // The first record of an area without a marker brings the marker along. An area emptied by
        // deletes still has it, so there the record goes in after those 4 bytes.
        if (m_nDataBytes != 4) {
            std::vector<BYTE> marked;
            AppendDword(marked, kAreaMarker);
            record.insert(record.begin(), marked.begin(), marked.end());
            offset = m_nAreaStart;
        } else {
            offset = m_nAreaStart + 4;
        }
        newCount = 1;
    } else if (!FindRecordAtIndex(offset, oldSize)) {
        // Past the last record means append. The walk must then end exactly at the end of the
        // area, or the counts and the records disagree.
        if (offset != m_nAreaStart + m_nDataBytes || m_nRecordCount == 0x7FFFFFFF)
            ThrowDamagedFile();
        newCount = m_nRecordCount + 1;
    }
    ULONGLONG dataBytes = ULONGLONG(m_nDataBytes) - oldSize + record.size();
    if (dataBytes > 0xFFFFFFFFu)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strDBPath);

    BYTE counts[8];
    WriteLE32(counts, static_cast<DWORD>(dataBytes));
    WriteLE32(counts + 4, static_cast<DWORD>(newCount));
    // oldSize is 0 for a new record, which makes this an insertion; otherwise the old record is
    // replaced and what follows it moves by the difference. The data bytes and record count go
    // into the directory entry as the patch.
    ReplaceBytes(offset, oldSize, record.data(), static_cast<DWORD>(record.size()), TRUE, m_nEntryOffset + kNameSize,
                 counts, 8);
    // The members follow only after the file has been changed, so they still match the file if
    // ReplaceBytes throws.
    m_nDataBytes = static_cast<DWORD>(dataBytes);
    m_nRecordCount = newCount;
}

void CTableSet::DeleteRecord()
{
    DWORD offset, size;
    // An empty table or an index past the last record is left unchanged without an error.
    if (m_nRecordCount == 0 || !FindRecordAtIndex(offset, size))
        return;
    BYTE counts[8];
    WriteLE32(counts, m_nDataBytes - size);
    WriteLE32(counts + 4, static_cast<DWORD>(m_nRecordCount - 1));
    // Replacing by zero bytes closes the gap. The marker stays when the last record goes, leaving
    // 4 data bytes and a count of 0. The record index is not changed, so it now names the record
    // that followed.
    ReplaceBytes(offset, size, nullptr, 0, FALSE, m_nEntryOffset + kNameSize, counts, 8);
    m_nDataBytes -= size;
    m_nRecordCount -= 1;
}

void CTableSet::ReplaceBytes(DWORD nOffset, DWORD nOldLen, const BYTE* pNew, DWORD nNewLen, BOOL bKeepLength,
                             DWORD nPatchOffset, const BYTE* pPatch, DWORD nPatchLen)
{
    const ULONGLONG oldEnd = m_nFileLength;
    const ULONGLONG tail = oldEnd - nOffset - nOldLen;
    const BOOL sameSize = nNewLen == nOldLen;
    // Bytes to write from nOffset on: the new bytes, then (when the sizes
    // differ) the old tail at its new place.
    const ULONGLONG content = sameSize ? nNewLen : nNewLen + tail;
    ULONGLONG finalEnd = nOffset + ULONGLONG(nNewLen) + tail;
    // Applies only when nothing follows the replaced bytes: 10 bytes at the end of a 100-byte file
    // replaced by 4 leave the length at 100 instead of 94.
    if (bKeepLength && tail == 0 && finalEnd < oldEnd)
        finalEnd = oldEnd;
    if (finalEnd > 0xFFFFFFFFu)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strDBPath);

    ++g_nRecordFileWrites;
    // Everything that may be overwritten is copied out first, and the patch
    // bytes it will replace are kept.
    const DWORD saved = sameSize ? nOldLen : static_cast<DWORD>(oldEnd - nOffset);
    SavedBytes copy;
    copy.Save(m_File, nOffset, saved);
    BYTE oldPatch[16] = {};
    if (nPatchLen > sizeof oldPatch)
        AfxThrowNotSupportedException();
    m_pReader->Read(nPatchOffset, oldPatch, nPatchLen);
    // The buffer may hold bytes that are about to change.
    m_pReader->Forget();

    // Writes the part [from, to) of the new content, counted from nOffset: first what falls in the
    // new bytes, then the old tail out of the saved copy, where it begins at nOldLen.
    auto writeContent = [&](ULONGLONG from, ULONGLONG to) {
        m_File.Seek(static_cast<LONGLONG>(nOffset + from), CFile::begin);
        if (from < nNewLen) {
            ULONGLONG end = to < nNewLen ? to : nNewLen;
            m_File.Write(pNew + from, static_cast<UINT>(end - from));
            from = end;
        }
        if (to > from)
            copy.WriteTo(m_File, static_cast<DWORD>(nOldLen + (from - nNewLen)), static_cast<DWORD>(to - from));
    };

    // Growth first: it only adds bytes after the old end of the file, so
    // running out of space here leaves every table as it was.
    const ULONGLONG existing = oldEnd - nOffset;
    // In a 100-byte file, 25 bytes replacing 10 at offset 60 leave a tail of 30. The content is 55
    // bytes and 40 exist, so bytes 40 to 55 are written first, at file offsets 100 to 115.
    if (content > existing) {
        try {
            writeContent(existing, content);
        } catch (CException*) {
            try {
                m_File.SetLength(oldEnd);
            } catch (CException* e) {
                e->Delete();
            }
            throw;
        }
    }
    try {
        // Overwrites old bytes only now, when any growth is already on disk and the saved copy is
        // complete.
        writeContent(0, content < existing ? content : existing);
        ULONGLONG now = content > existing ? nOffset + content : oldEnd;
        if (finalEnd != now)
            m_File.SetLength(finalEnd);
        m_File.Seek(nPatchOffset, CFile::begin);
        // The directory is patched last, after the data it describes is in place.
        m_File.Write(pPatch, nPatchLen);
    } catch (CException*) {
        try {
            m_File.Seek(nOffset, CFile::begin);
            copy.WriteTo(m_File, 0, saved);
            // Cuts off the growth, or extends a file already shortened, to the old length.
            m_File.SetLength(oldEnd);
            m_File.Seek(nPatchOffset, CFile::begin);
            m_File.Write(oldPatch, nPatchLen);
        } catch (CException* e) {
            // The old bytes could not be put back, so a temporary file holding them is left
            // undeleted. The first exception is the one thrown on.
            e->Delete();
            copy.Keep();
        }
        throw;
    }
    m_nFileLength = static_cast<DWORD>(finalEnd);
}
