/*
 * Writes a project into a new database for export, with the material files stored inside its rows.
 * BuildExportDatabase copies the placements, adds one settings row and hands over to
 * OutputMaterialTable, which turns each material into its exported blob or leaves it out. Every
 * stage reports through SetOutputProgress, and a non-zero answer ends the work with
 * EXPORTDB_CANCELLED. Framework exceptions become an error text and EXPORTDB_FAILED. The source
 * tables are walked with their own cursors, so their current record changes.
 */
#include "editor/export/ExportDatabase.h"

#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/CMemBlock.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The literal has to be compiled as code page 932. In UTF-8 its five characters take 15 bytes, and
// the 10-byte copy in EmbedFile would cut the prefix short.
const char kPackedPrefix[] = "圧縮データ"; // 10 bytes in code page 932
const char kStatusBuilding[] = "データ作成中";
const char kStatusWriting[] = "ファイル出力中";
const char kBackgroundWord[] = "背景";
const char kKindContinuous[] = "連続画像";

enum class BlobSource { Copy, MediumFile, Continuous };

// The whole of a file, or false without a word to the user: a material
// whose file is gone is simply left out.
bool ReadQuietly(LPCTSTR lpszPath, std::vector<BYTE>& out)
{
    if (!vel::IsRegularFile(lpszPath))
        return false;
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        const ULONGLONG length = file.GetLength();
        // Sizes are stored in 32 bits. The largest length let through is 0xFFFFFBFE, and with the
        // 1024 bytes EmbedFile adds for its buffer it still fits, as 0xFFFFFFFE.
        if (length >= 0xFFFFFFFFull - 1024)
            return false;
        out.resize(size_t(length));
        size_t got = 0;
        while (got < out.size()) {
            UINT n = file.Read(out.data() + got, UINT(out.size() - got));
            // Read may deliver less than asked, hence the loop. An end of file before the full
            // length fails the whole read, so a truncated file is never embedded.
            if (n == 0)
                return false;
            got += n;
        }
    } catch (CException* e) {
        // Framework exceptions are thrown as pointers, and the handler that ends them has to
        // delete them.
        e->Delete();
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Replaces the whole content of the blob. With size 0 it ends up empty and data is not touched, so
// data may then be null.
void SetBlob(CByteArray& blob, const BYTE* data, size_t size)
{
    blob.SetSize(INT_PTR(size));
    if (size > 0)
        std::memcpy(blob.GetData(), data, size);
}

// Lowest byte first whatever the machine's order: 0x00011170 is appended as 70 11 01 00.
void AppendLe32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE((v >> (8 * i)) & 0xFF));
}

// The medium as the blob stores it: ".bmp" and ".mid" files packed (the
// prefix, the file size, the zlib stream), others as their bytes. A failed
// allocation or compression stores the bytes too.
void EmbedFile(const CString& path, const std::vector<BYTE>& file, CByteArray& blob)
{
    CString lower = path;
    lower.MakeLower();
    // The name is lowered first, so "A.BMP" is packed as well.
    const bool pack = lower.GetLength() >= 4 && (lower.Right(4) == ".bmp" || lower.Right(4) == ".mid");
    if (pack) {
        try {
            // packedLength goes in as the buffer's capacity and comes back from compress2 as the
            // real length, so the blob can only be sized after the call.
            uLongf packedLength = std::max<uLongf>(compressBound(uLong(file.size())), uLongf(file.size() + 1024));
            std::vector<BYTE> packed(packedLength);
            if (compress2(packed.data(), &packedLength, file.data(), uLong(file.size()), 4) == Z_OK) {
                // A file of 70000 bytes that packs to 5000 gives a blob of 5014: 10 for the
                // prefix, 4 for the size 70000, then the stream. Success is the only test, so a
                // file that does not shrink is stored packed too.
                blob.SetSize(INT_PTR(10 + 4 + packedLength));
                BYTE* out = blob.GetData();
                std::memcpy(out, kPackedPrefix, 10);
                const DWORD size = DWORD(file.size());
                for (int i = 0; i < 4; ++i)
                    out[10 + i] = BYTE((size >> (8 * i)) & 0xFF);
                std::memcpy(out + 14, packed.data(), packedLength);
                return;
            }
        } catch (const std::bad_alloc&) {
        }
    }
    SetBlob(blob, file.data(), file.size());
}

// The background row in its embedded form, from the row itself: the path
// form "0, path, placement, colour" becomes "1, L, the file, placement,
// colour, 0". Colour rows, embedded rows and a path that cannot be read
// stay as they are.
void EmbedBackgroundRow(const CByteArray& row, CByteArray& blob)
{
    // The copy comes first, so every early return below leaves the row unchanged in blob.
    blob.Copy(row);
    const BYTE* p = row.GetData();
    const size_t n = size_t(row.GetSize());
    // Seven bytes are the least a path row can have: the leading 0, the terminator of an empty
    // path, one byte of placement and four of colour.
    if (n < 2 + 1 + 4 || p[0] != 0)
        return;
    // The search is bounded by the row, so a path without its terminator is rejected instead of
    // being read past the end. With an 8-character path the terminator is at offset 9, and the row
    // needs 9 + 1 + 1 + 4 = 15 bytes.
    const BYTE* end = static_cast<const BYTE*>(std::memchr(p + 1, 0, n - 1));
    if (end == nullptr || size_t(end - p) + 1 + 1 + 4 > n)
        return;
    CString path(reinterpret_cast<LPCTSTR>(p + 1), int(end - (p + 1)));
    std::vector<BYTE> file;
    if (!ReadQuietly(path, file))
        return;
    std::vector<BYTE> out;
    // A file of 1000 bytes makes a row of 1 + 4 + 1000 + 1 + 4 + 1 = 1011 bytes. Whatever followed
    // the colour in the old row is dropped.
    out.push_back(1);
    AppendLe32(out, DWORD(file.size()));
    out.insert(out.end(), file.begin(), file.end());
    out.insert(out.end(), end + 1, end + 1 + 1 + 4); // placement and colour
    out.push_back(0);
    SetBlob(blob, out.data(), out.size());
}

// Returns the first loaded object of that name that has a continuous picture. The picture still
// belongs to its object, so the caller must not delete it.
CContinuousPicture* LoadedContinuousPicture(const CPtrArray* list, const CString& name)
{
    if (list == nullptr)
        return nullptr;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
        CObjectData* object = static_cast<CObjectData*>(list->GetAt(i));
        if (object != nullptr && object->m_pContinuousPicture != nullptr && object->m_strName == name)
            return object->m_pContinuousPicture;
    }
    return nullptr;
}

// The exported blob of one material row; false when the material is left
// out.
bool ExportBlob(const CExportSource& source, const CObjectTableSet& row, CByteArray& blob)
{
    const BYTE* data = row.m_Object.GetData();
    const DWORD size = DWORD(row.m_Object.GetSize());
    CString path;
    // Decides between the two storage forms: a blob that only names a file has to be replaced by
    // content, one that already holds content is copied at the end.
    const bool isPath = CObjectData::IsPathBlob(data, size, &path) != FALSE;
    const CString& kind = row.m_strKind;
    // The loader takes every picture and movie extension as the kind of a
    // picture or a movie material.
    const bool medium = kind == "bmp" || kind == "wav" || kind == "avi" || IsPictureFile(kind) || IsMovieFile(kind);

    if (medium && isPath) {
        std::vector<BYTE> file;
        // A false here makes OutputMaterialTable skip the row, and the export goes on without that
        // material.
        if (!ReadQuietly(path, file))
            return false;
        EmbedFile(path, file, blob);
        return true;
    }
    if (kind == kKindContinuous && isPath) {
        // The frames come from the picture already loaded, not from disk, so a continuous picture
        // that is not in the object list is left out.
        CContinuousPicture* picture = LoadedContinuousPicture(source.m_pObjectList, row.m_strName);
        if (picture == nullptr)
            return false;
        CMemBlock block;
        const BYTE* packed = picture->WriteBlob(&block);
        if (packed == nullptr || block.GetSize() == 0)
            return false;
        // Copies the bytes while block is still alive; the packed pointer must not be used after
        // this scope.
        SetBlob(blob, packed, size_t(block.GetSize()));
        return true;
    }
    // Already embedded media, a continuous picture stored as its frames,
    // texts, clocks and anything else travel as they are.
    blob.Copy(row.m_Object);
    return true;
}

// Holds one placement's values outside the table, which offers only its current record, so that
// the rows can be sorted before they are written.
struct CPlacementRow {
    LONG id;
    CString eventName, objectName, position, program1;
    std::vector<BYTE> program2;
};

// The settings table of the export database, bound without the display
// modes that opening the project's own table checks.
void BindSettings(CEnvironmentSet& table, LPCTSTR lpszPath)
{
    // The two arrays run in parallel: entry i gives the type of field i, and the 8 passed to
    // BindFields is the length of both. A new column has to be added at the same place in each.
    static const UINT types[] = {CTableSet::fieldLong, CTableSet::fieldLong, CTableSet::fieldText,
                                 CTableSet::fieldText, CTableSet::fieldLong, CTableSet::fieldText,
                                 CTableSet::fieldText, CTableSet::fieldText};
    void* const fields[] = {&table.m_lID,          &table.m_lFrameCount, &table.m_strPixelFormat,
                            &table.m_strSpeed,     &table.m_lFrameByFrame, &table.m_strAuthor,
                            &table.m_strAppInfo,   &table.m_strPackedSettings};
    table.m_nBindStatus = table.BindFields(lpszPath, CEnvironmentSet::kTableName, 8, types, fields);
}

} // namespace

CString ExportCaption(int nMode)
{
    return nMode == 1 ? CString("Orvanta ﾌｧｲﾙ 出力中") : CString("スクリーンセーバ 出力中");
}

int OutputMaterialTable(const CExportSource& source, LPCTSTR lpszPath, CString* pError)
{
    CString ignored;
    // Lets the code below set a message whether or not the caller asked for one.
    CString& error = pError ? *pError : ignored;
    if (source.m_pObjects == nullptr)
        return EXPORTDB_FAILED;
    // Looks at the loaded objects, not at the table's rows. BuildExportDatabase passes this result
    // on although placements and settings are already written by then.
    if (source.m_pObjectList == nullptr || source.m_pObjectList->GetSize() == 0)
        return EXPORTDB_NOMATERIAL;
    const CString caption = ExportCaption(source.m_nMode);
    try {
        CObjectTableSet out;
        out.m_strDatabase = lpszPath;
        out.Open();
        CObjectTableSet& project = *source.m_pObjects;
        project.MoveFirst();
        const LONG n = project.GetRecordCount();
        CByteArray blob;
        for (LONG i = 0; i < n && !project.IsEOF(); ++i, project.MoveNext()) {
            // The division is done first and in whole numbers: three rows report 43, 56 and 69,
            // and the value cannot pass 70. An empty table never gets here, so n is not 0.
            if (SetOutputProgress(source.m_pProgress, 30 + (40 / n) * (i + 1), kStatusBuilding, caption))
                return EXPORTDB_CANCELLED;
            if (project.m_strKind.Find(kBackgroundWord) >= 0) {
                if (source.m_pBackground != nullptr) {
                    // WriteDB adds the background's row to out itself, so the continue skips the
                    // AddNew below. Without a background object the stored row is converted
                    // instead.
                    if (source.m_pBackground->WriteDB(&out, 1) != 0) {
                        error = "the background row cannot be written";
                        return EXPORTDB_FAILED;
                    }
                    continue;
                }
                EmbedBackgroundRow(project.m_Object, blob);
            } else if (!ExportBlob(source, project, blob)) {
                continue;
            }
            // IDs are given anew from the number of rows already written, so materials left out
            // make no gap: if the second of three is skipped, the others get 0 and 1.
            const LONG written = out.GetRecordCount();
            out.AddNew();
            out.m_lID = written;
            out.m_strName = project.m_strName;
            out.m_Object.Copy(blob);
            out.m_strKind = project.m_strKind;
            out.m_strOtherData = project.m_strOtherData;
            out.Update();
        }
        out.Close();
    } catch (CException* e) {
        TCHAR text[512] = {};
        // The text has to be taken before Delete destroys the exception.
        e->GetErrorMessage(text, sizeof text);
        error.Format("the materials cannot be exported: %s", text);
        e->Delete();
        return EXPORTDB_FAILED;
    }
    return EXPORTDB_OK;
}

int BuildExportDatabase(const CExportSource& source, LPCTSTR lpszPath, CString* pError)
{
    CString ignored;
    CString& error = pError ? *pError : ignored;
    if (source.m_pPrograms == nullptr || source.m_pSettings == nullptr || source.m_pObjects == nullptr) {
        error = "the project's tables are not open";
        return EXPORTDB_FAILED;
    }
    const CString caption = ExportCaption(source.m_nMode);
    if (SetOutputProgress(source.m_pProgress, 0, kStatusBuilding, caption))
        return EXPORTDB_CANCELLED;
    // Starts from an empty file; a missing one is no error. It comes after the first progress
    // report, so a cancel there leaves an existing file alone. Later cancels and failures do not
    // remove what has been written, so the file is complete only with EXPORTDB_OK.
    DeleteFileA(lpszPath);
    try {
        // Placements, in ascending ID order, every column as it is.
        std::vector<CPlacementRow> rows;
        CWorldObjectTableSet& programs = *source.m_pPrograms;
        for (programs.MoveFirst(); !programs.IsEOF(); programs.MoveNext()) {
            rows.push_back(CPlacementRow());
            CPlacementRow& r = rows.back();
            r.id = programs.m_lID;
            r.eventName = programs.m_strEventName;
            r.objectName = programs.m_strObjectName;
            r.position = programs.m_strPosition;
            r.program1 = programs.m_strProgram1;
            const BYTE* key = programs.m_Program2.GetData();
            r.program2.assign(key, key + programs.m_Program2.GetSize());
        }
        // Stable, so rows that share an ID keep the order they were read in.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CPlacementRow& a, const CPlacementRow& b) { return a.id < b.id; });
        {
            // The inner scope ends this table before the settings table is opened on the same
            // file.
            CWorldObjectTableSet out(lpszPath);
            out.Open();
            const size_t n = rows.size();
            for (size_t i = 0; i < n; ++i) {
                // Placements take the span from 5 to 25: four rows report 10, 15, 20 and 25.
                if (SetOutputProgress(source.m_pProgress, int(5 + (20 / n) * (i + 1))))
                    return EXPORTDB_CANCELLED;
                out.AddNew();
                out.m_lID = rows[i].id;
                out.m_strEventName = rows[i].eventName;
                out.m_strObjectName = rows[i].objectName;
                out.m_strPosition = rows[i].position;
                out.m_strProgram1 = rows[i].program1;
                SetBlob(out.m_Program2, rows[i].program2.data(), rows[i].program2.size());
                out.Update();
            }
            out.Close();
        }

        // One settings row: the play range's end as its frame count.
        {
            CEnvironmentSet& settings = *source.m_pSettings;
            // Only the project's first settings record is used.
            settings.MoveFirst();
            CEnvironmentSet out(lpszPath);
            BindSettings(out, lpszPath);
            out.AddNew();
            out.m_lID = 1;
            out.m_lFrameCount = source.m_nPlayEndFrame;
            out.m_strPixelFormat = settings.m_strPixelFormat;
            out.m_strSpeed = settings.m_strSpeed;
            out.m_lFrameByFrame = settings.m_lFrameByFrame;
            out.m_strAuthor = settings.m_strAuthor;
            out.m_strAppInfo = settings.m_strAppInfo;
            out.m_strPackedSettings = settings.m_strPackedSettings;
            out.Update();
            out.Close();
        }
    } catch (CException* e) {
        TCHAR text[512] = {};
        e->GetErrorMessage(text, sizeof text);
        error.Format("the export database cannot be written: %s", text);
        e->Delete();
        return EXPORTDB_FAILED;
    }

    if (SetOutputProgress(source.m_pProgress, 30, kStatusWriting))
        return EXPORTDB_CANCELLED;
    // Materials go last and report from 30 on. Passing pError lets their message reach the same
    // caller.
    return OutputMaterialTable(source, lpszPath, pError);
}
