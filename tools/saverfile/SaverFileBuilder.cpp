/*
 * Turns three host paths into Cp932 paths, fills one job from them and hands it to WriteSaverFile,
 * whose result becomes a text that is empty only on success.
 */
#include "tools/saverfile/SaverFileBuilder.h"

#include "editor/export/SaverFileWriter.h"
#include "platform/core/Cp932.h"

std::string BuildSaverFile(const std::string& program, const std::string& database, const std::string& output)
{
    std::string programPath, databasePath, outputPath;
    if (!vel::Cp932FromHostPath(program, programPath) || !vel::Cp932FromHostPath(database, databasePath) ||
        !vel::Cp932FromHostPath(output, outputPath))
        return "a path that the programs cannot name: " + program + ", " + database + ", " + output;
    CSaverFileJob job;
    job.m_nMode = 0;
    job.m_strTemplate = programPath.c_str();
    job.m_strDatabase = databasePath.c_str();
    job.m_strOutput = outputPath.c_str();
    // Temporary work goes to the output's own folder.
    job.m_strTempDir = FolderOf(job.m_strOutput);
    job.m_Protected.Add(job.m_strDatabase);
    CString error;
    // A failure without a text becomes "cancelled", because callers read an empty text as success.
    if (WriteSaverFile(job, &error) != SAVERFILE_OK)
        return error.IsEmpty() ? std::string("cancelled") : std::string(error.GetString());
    return std::string();
}
