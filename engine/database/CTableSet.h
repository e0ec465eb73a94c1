// The record-file database engine. One file holds several named tables of
// records with long, text and binary fields, identified by position. A table
// object binds the addresses of its members, one per column; positioning
// operations read the current record into them and Update writes them back.
//
// File layout (little-endian 32-bit integers):
//   magic 0x11117777, table count N,
//   N directory entries {name[48], data bytes, record count},
//   the tables' data areas in directory order.
// An area that has held a record starts with the marker 0x12357788; each
// record is its size (with these 4 bytes) followed by its fields: a long is
// 4 bytes, a text is its length + 1 and the bytes with their NUL, a binary
// field its length and the bytes. The first column is the long [ID].
//
// The file is opened and closed by every operation. A missing or empty file
// and the 4-byte file of a new project (the value 256) become a database of
// the table alone; any other file without the magic, and damaged counts and
// lengths, throw a CArchiveException* (badIndex) naming the file, and
// nothing is written. Failures of the file itself throw its
// CFileException*; a write that fails leaves the file as it was before the
// operation.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CFile.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"
#include "platform/kernel/Kernel.h"

#include <vector>

class CMemBlock;

class CTableSet {
public:
    enum FieldType : UINT { fieldLong = 0, fieldText = 1, fieldBinary = 2 };
    enum Status { statusDone = 0, statusCreatedFile = 1, statusAddedTable = 2, statusNotFound = 3 };

    static const DWORD kMagic = 0x11117777;
    static const DWORD kAreaMarker = 0x12357788;
    static const LONG kNoCandidate = 100000;

    CTableSet();
    virtual ~CTableSet();
    CTableSet(const CTableSet&) = delete;
    CTableSet& operator=(const CTableSet&) = delete;

    virtual void AddNew();
    virtual void Edit();
    virtual void Update();
    virtual void Delete();
    virtual CString GetDefaultSQL();
    virtual void Close();

    // Binds the columns (pFields[i] points to a LONG, a CString or a
    // CByteArray as pTypes[i] says) and reads the first record. Returns the
    // status of that read: 1 or 2 when the file or the table was created.
    int BindFields(LPCTSTR lpszDBPath, LPCTSTR lpszTableName, int nFields, const UINT* pTypes,
                   void* const* pFields);

    // Throws a CException* (last error 0x800A0BCD) when the first record
    // cannot be read; an empty table is simply at EOF.
    void MoveFirst();
    void MoveNext();
    BOOL IsEOF() const;
    BOOL SeekID(LONG lID);
    BOOL SeekIDOnly(LONG lID);
    // Only "... ID = <number> ..." filters: SeekID of the number.
    BOOL FindFirst(LPCTSTR lpszFilter);
    BOOL FindText(int nColumn, LPCTSTR lpszText);
    BOOL FindTextNext(int nUnused = 0, LPCTSTR lpszUnused = nullptr);

    LONG GetRecordCount() const { return m_nRecordCount; }
    LONG GetCurrentIndex() const { return m_nCurrentIndex; }

protected:
    // mode 0 read (how 0 by ID, 1 by find text), 1 write, 2 delete.
    int Execute(int nMode, int nHow);
    void OpenFile(LPCTSTR lpszPath);
    BOOL SearchRecord(int nHow, BOOL bRetry);
    void WriteRecord();
    void DeleteRecord();

    LONG m_nRowStep;
    LONG m_nFindColumn;
    CString m_strFindText;
    LONG m_nFindStart;
    DWORD m_nFileLength;
    DWORD m_nFilePos;
    DWORD m_nEntryOffset;
    CString m_strTableName;
    CString m_strDBPath;
    LONG m_nFields;
    CFile m_File;
    LONG m_nRecordCount;
    DWORD m_nDataBytes;
    LONG m_nCurrentID;
    LONG m_nCurrentIndex;
    CUIntArray m_FieldTypes;
    CPtrArray m_FieldPtrs;
    BOOL m_bIDOnly;

private:
    class Reader;
    class SavedBytes;

    // Replaces [offset, offset + nOldLen) of the file by the given bytes,
    // moving what follows, and then writes the patch bytes at nPatchOffset.
    // With bKeepLength a file that ends with the replaced bytes keeps its
    // length when it shrinks. Any failure puts the old bytes back.
    void ReplaceBytes(DWORD nOffset, DWORD nOldLen, const BYTE* pNew, DWORD nNewLen, BOOL bKeepLength,
                      DWORD nPatchOffset, const BYTE* pPatch, DWORD nPatchLen);
    // Walks to the record at the record position: its offset and size, or
    // FALSE with the offset just past the last record.
    BOOL FindRecordAtIndex(DWORD& nOffset, DWORD& nSize);
    void ReadFields(Reader& reader, DWORD nPos, DWORD nEnd, int nFirstColumn);
    [[noreturn]] void ThrowDamagedFile() const;

    // A read by ID goes through a list of the table's records ordered by
    // [ID] and, among equal IDs, by file order, with each record's offset.
    // The list is read once and serves every read by ID for as long as the
    // file is as it was then (no write by any table of this process, the
    // same length and write times, the same area), so that a walk reads
    // each record once instead of searching from the start of the area at
    // every step. The results are those of a search in file order.
    struct IdEntry {
        LONG id;
        LONG index;
        DWORD offset;
        DWORD size;
    };
    BOOL SearchById(BOOL bRetry);
    void ReadIdList(const vel::FileStamp* pStamp);
    const IdEntry* FindId(LONG lID) const;

    DWORD m_nAreaStart = 0;
    BOOL m_bFound = FALSE;
    Reader* m_pReader = nullptr;

    std::vector<IdEntry> m_IdList;
    BOOL m_bIdListValid = FALSE;
    vel::FileStamp m_IdListStamp;
    ULONGLONG m_nIdListWrites = 0;
    DWORD m_nIdListArea = 0;
    DWORD m_nIdListBytes = 0;
    LONG m_nIdListCount = 0;
    DWORD m_nLastRecord = 0;   // offset of the last record in file order
};
