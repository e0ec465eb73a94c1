// The first half of the export: the export database, a fresh record file
// with the project's placements, one settings row whose frame count is the
// play range's end, and every material with its medium embedded, so that
// the saver file built from it (SaverFileWriter.h) needs nothing else. The
// workspace table is not exported. The project's tables are only read and
// repositioned.
#pragma once

#include "editor/export/ExportProgress.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"

class CBKObjectData;
class CEnvironmentSet;
class CObjectTableSet;
class CWorldObjectTableSet;

enum {
    EXPORTDB_OK = 0,
    EXPORTDB_FAILED = 1,
    EXPORTDB_NOMATERIAL = 2, // the project has no material ("データが有りません、作成出来ません。")
    EXPORTDB_CANCELLED = 77,
};

struct CExportSource {
    CWorldObjectTableSet* m_pPrograms = nullptr; // the project's open tables
    CEnvironmentSet* m_pSettings = nullptr;
    CObjectTableSet* m_pObjects = nullptr;
    const CPtrArray* m_pObjectList = nullptr;    // the loaded materials (g_ObjectList)
    // The project's background (g_pBackground); without it the background
    // row is embedded from its own bytes.
    CBKObjectData* m_pBackground = nullptr;
    LONG m_nPlayEndFrame = 0;                    // the frame count of the export
    int m_nMode = 0;                             // 0 screen saver, 1 player file
    CExportProgress* m_pProgress = nullptr;
};

// The progress caption of a mode ("スクリーンセーバ 出力中").
CString ExportCaption(int nMode);

// Writes the export database at lpszPath (an old file there is deleted
// first). A failed or cancelled build leaves a partial file for the caller
// to delete. pError gets an English reason of a failure.
int BuildExportDatabase(const CExportSource& source, LPCTSTR lpszPath, CString* pError = nullptr);

// The materials table alone: EXPORTDB_OK, EXPORTDB_NOMATERIAL,
// EXPORTDB_FAILED or EXPORTDB_CANCELLED. A material whose medium file cannot
// be read is left out; the others follow it.
int OutputMaterialTable(const CExportSource& source, LPCTSTR lpszPath, CString* pError = nullptr);
