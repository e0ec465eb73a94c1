// The export of an open project as one call: the export database built in
// the temporary folder, then the saver file or player file written from it
// (ExportDatabase.h, SaverFileWriter.h). The menu command puts its save
// dialog, the play settings dialog, the progress window and its messages
// around this; the working files are listed for cleanup as soon as they
// exist and deleted on every ending.
#pragma once

#include "editor/export/ExportDatabase.h"
#include "editor/export/SaverFileWriter.h"

struct CSaverExportRequest {
    CExportSource m_Source;   // the project's tables and materials, play end, mode, progress
    CString m_strTemplate;    // the saver program beside the editor ("Saver.dat")
    CString m_strOutput;
    CString m_strProjectFile; // g_DBFileName: never replaced by the output
    CString m_strWorkingCopy; // g_DBWorkFileName: likewise
    CString m_strTempDir;     // g_TempDir, ending in '/'
};

// EXPORTDB_OK, EXPORTDB_NOMATERIAL, EXPORTDB_CANCELLED or EXPORTDB_FAILED
// (the reason, in English, in *pError). The icon comes from the project's
// settings row.
int ExportSaverFile(const CSaverExportRequest& request, CString* pError = nullptr);
