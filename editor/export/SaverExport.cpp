/*
 * Runs the two halves of an export in order: the project's tables go into a temporary database,
 * then the file writer turns that database into the output. A failed or cancelled build returns
 * its own code and the writer is not called.
 */
#include "editor/export/SaverExport.h"

#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"
#include "platform/kernel/Kernel.h"

namespace {

const char kDatabaseName[] = "tempout.lll";

struct CDeleteOnExit {
    CString m_strPath;
    ~CDeleteOnExit() { DeleteFileA(m_strPath); }
};

} // namespace

int ExportSaverFile(const CSaverExportRequest& request, CString* pError)
{
    const CExportSource& source = request.m_Source;
    // Set up before the build, so that a partly written database is deleted too when the build
    // fails or is cancelled.
    CDeleteOnExit database{request.m_strTempDir + kDatabaseName};
    if (g_pTempFileList != nullptr)
        g_pTempFileList->Add(database.m_strPath);

    int built = BuildExportDatabase(source, database.m_strPath, pError);
    if (built != EXPORTDB_OK)
        return built;

    CSaverFileJob job;
    job.m_nMode = source.m_nMode;
    job.m_strTemplate = request.m_strTemplate;
    job.m_strDatabase = database.m_strPath;
    job.m_strOutput = request.m_strOutput;
    job.m_strTempDir = request.m_strTempDir;
    job.m_pProgress = source.m_pProgress;
    if (!request.m_strProjectFile.IsEmpty())
        job.m_Protected.Add(request.m_strProjectFile);
    if (!request.m_strWorkingCopy.IsEmpty())
        job.m_Protected.Add(request.m_strWorkingCopy);
    if (source.m_pSettings != nullptr) {
        source.m_pSettings->MoveFirst();
        int exitKey = 0;
        CString icon;
        // If the settings do not unpack, the job's icon path stays empty and no icon is written.
        if (CEnvironmentSet::ReadPackedSettings(source.m_pSettings->m_strPackedSettings, icon, exitKey))
            job.m_strIconFile = icon;
    }
    // The writer has its own result codes, so they are translated; anything unexpected counts as a
    // failure.
    switch (WriteSaverFile(job, pError)) {
    case SAVERFILE_OK: return EXPORTDB_OK;
    case SAVERFILE_CANCELLED: return EXPORTDB_CANCELLED;
    default: return EXPORTDB_FAILED;
    }
}
