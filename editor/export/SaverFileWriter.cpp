/*
 * Checks the job's paths, then builds the output under a temporary name beside its final place.
 * For a saver the program is copied and given its icon and title first; in both modes the database
 * is then packed into a payload file and appended. A guard object owns both temporary files, so
 * every return deletes what is left of them. Progress is reported between the steps, and each
 * report is also a point where the user can cancel.
 */
#include "editor/export/SaverFileWriter.h"

#include "editor/export/ResourceWriters.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/PackFile.h"
#include "engine/database/TempFiles.h"
#include "platform/kernel/Kernel.h"

namespace {

const char kPayloadName[] = "DataTemp.tmp";
const DWORD kPackChunk = 0x100000;

// Compares volume and file index rather than the path text, so two spellings of one path still
// match. If either file cannot be identified, for instance an output that does not exist yet, the
// answer is false.
bool SameFile(LPCTSTR a, LPCTSTR b)
{
    ULONGLONG va = 0, ia = 0, vb = 0, ib = 0;
    return vel::GetFileIdentity(a, &va, &ia) && vel::GetFileIdentity(b, &vb, &ib) && va == vb && ia == ib;
}

// Deletes the files it holds when the job ends, whatever the way out.
struct CJobFiles {
    CString m_strPartial;
    CString m_strPayload;
    ~CJobFiles()
    {
        if (!m_strPartial.IsEmpty())
            DeleteFileA(m_strPartial);
        if (!m_strPayload.IsEmpty())
            DeleteFileA(m_strPayload);
    }
};

} // namespace

CString BaseNameOf(LPCTSTR lpszPath)
{
    CString path(lpszPath ? lpszPath : "");
    int slash = path.ReverseFind('/');
    CString name = slash >= 0 ? path.Mid(slash + 1) : path;
    int dot = name.ReverseFind('.');
    // Only the last extension goes, so "Sky.v2.scr" gives "Sky.v2"; a name whose only dot comes
    // first, such as ".scr", is kept whole.
    return dot > 0 ? name.Left(dot) : name;
}

CString FolderOf(LPCTSTR lpszPath)
{
    CString path(lpszPath ? lpszPath : "");
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

int WriteSaverFile(const CSaverFileJob& job, CString* pError)
{
    CString ignored;
    CString& error = pError ? *pError : ignored;
    error.Empty();
    // Fills in the reason and yields the failure code, so a check can report and return in one
    // statement.
    auto fail = [&](LPCTSTR what, LPCTSTR path) {
        error.Format("%s: %s", what, path);
        return SAVERFILE_FAILED;
    };

    if (job.m_strOutput.IsEmpty())
        return fail("no output path", "");
    if (!vel::IsRegularFile(job.m_strDatabase))
        return fail("no export database at", job.m_strDatabase);
    // A player file does not use the saver program, so a missing one matters only in mode 0.
    if (job.m_nMode == 0 && !vel::IsRegularFile(job.m_strTemplate))
        return fail("no saver program at", job.m_strTemplate);
    if (job.m_nMode == 0 && SameFile(job.m_strOutput, job.m_strTemplate))
        return fail("the output would replace the saver program", job.m_strOutput);
    for (INT_PTR i = 0; i < job.m_Protected.GetSize(); ++i)
        if (SameFile(job.m_strOutput, job.m_Protected[i]))
            return fail("the output would replace the project", job.m_strOutput);
    const DWORD outputAttributes = GetFileAttributesA(job.m_strOutput);
    if (outputAttributes != INVALID_FILE_ATTRIBUTES && (outputAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return fail("the output is a folder", job.m_strOutput);

    // Declared before either file is made; its destructor acts on whichever names are set by then.
    CJobFiles files;
    // The sibling that becomes the output: a fresh name in the output's
    // folder, so that the last step is a rename on the same file system.
    CString folder = FolderOf(job.m_strOutput);
    char partial[MAX_PATH] = {};
    // The 0 makes the call pick an unused name and create an empty file there, which reserves it.
    // A bare output name has no folder part, so the current folder is used.
    if (GetTempFileNameA(folder.IsEmpty() ? "./" : folder.GetString(), "scr", 0, partial) == 0)
        return fail("cannot create a file beside", job.m_strOutput);
    files.m_strPartial = partial;
    if (g_pTempFileList != nullptr)
        g_pTempFileList->Add(partial);

    CExportProgress* progress = job.m_pProgress;
    if (SetOutputProgress(progress, 70))
        return SAVERFILE_CANCELLED;
    if (job.m_nMode == 0) {
        // Copied afresh so that the copy has the permissions of a new file.
        DeleteFileA(partial);
        // TRUE refuses to overwrite, which is why the reserved empty file had to be deleted first.
        if (!CopyFileA(job.m_strTemplate, partial, TRUE) || !SetFileAttributesA(partial, FILE_ATTRIBUTE_NORMAL) ||
            !vel::SetExecutable(partial))
            return fail("cannot copy the saver program to", partial);
        if (SetOutputProgress(progress, 75))
            return SAVERFILE_CANCELLED;
        // A missing or unusable icon leaves the program's own icons.
        if (!job.m_strIconFile.IsEmpty())
            WriteIconResources(partial, job.m_strIconFile);
        // The title is the output's own name, so saving as "Sky.scr" makes it "Sky". Icon and
        // title go in before the data block is appended, while the file is still a plain copy of
        // the program.
        if (WritePlaceholderText(partial, BaseNameOf(job.m_strOutput)) != REPLACE_OK)
            return fail("cannot write the title into", partial);
    }

    if (SetOutputProgress(progress, 80))
        return SAVERFILE_CANCELLED;
    CString payload = job.m_strTempDir + kPayloadName;
    // The payload has a fixed name, so a leftover from an earlier run is removed first.
    DeleteFileA(payload);
    files.m_strPayload = payload;
    if (g_pTempFileList != nullptr)
        g_pTempFileList->Add(payload);
    int packed = PackFile(job.m_strDatabase, payload, kPackChunk, progress, 80, 10);
    if (packed == PACK_CANCELLED)
        return SAVERFILE_CANCELLED;
    if (packed != PACK_OK) {
        error.Format("packing the export database failed with code %d", packed);
        return SAVERFILE_FAILED;
    }
    if (SetOutputProgress(progress, 90) || SetOutputProgress(progress, 98))
        return SAVERFILE_CANCELLED;
    // In mode 1 nothing has been written to the partial file yet, so the appended block becomes
    // its whole content.
    int appended = WriteAppendedData(partial, payload);
    if (appended != APPEND_OK) {
        error.Format("appending the data block failed with code %d", appended);
        return SAVERFILE_FAILED;
    }
    // The last chance to cancel: until the rename the old output stands.
    if (SetOutputProgress(progress, 100))
        return SAVERFILE_CANCELLED;
    if (!MoveFileExA(partial, job.m_strOutput, MOVEFILE_REPLACE_EXISTING))
        return fail("cannot write", job.m_strOutput);
    // After the rename the partial name no longer belongs to this job, so the guard must not
    // delete it; the payload is still deleted.
    files.m_strPartial.Empty();
    return SAVERFILE_OK;
}
