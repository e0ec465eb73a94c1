// The second half of the export: from a finished export database to the
// output file. A screen saver (mode 0) is a copy of the saver program with
// the project's icon and title written into it and the packed database
// appended; a player file (mode 1) is the appended block alone.
//
// The output is built as a temporary file in the output's folder and
// renamed over the output only after the last step, so a failure or a
// cancel leaves the old output as it was and no temporary file behind.
#pragma once

#include "editor/export/ExportProgress.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"

enum { SAVERFILE_OK = 0, SAVERFILE_FAILED = 1, SAVERFILE_CANCELLED = 77 };

struct CSaverFileJob {
    int m_nMode = 0;           // 0 screen saver, 1 player file
    CString m_strTemplate;     // the saver program (mode 0)
    CString m_strDatabase;     // the export database
    CString m_strOutput;
    CString m_strIconFile;     // empty: the program keeps its own icons
    CString m_strTempDir;      // folder of the packed payload, ending in '/'
    CStringArray m_Protected;  // files the output must not replace (the project and its working copy)
    CExportProgress* m_pProgress = nullptr;
};

// SAVERFILE_OK, SAVERFILE_CANCELLED, or SAVERFILE_FAILED with the reason in
// *pError (English, for logs and the tool).
int WriteSaverFile(const CSaverFileJob& job, CString* pError = nullptr);

// The file's name without folder and extension ("Sky" for ".../Sky.scr").
CString BaseNameOf(LPCTSTR lpszPath);
// The folder part, with its final '/', or empty.
CString FolderOf(LPCTSTR lpszPath);
