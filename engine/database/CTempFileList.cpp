/*
 * Keeps temporary file paths in a text file that stays open while the object lives, and removes
 * those files at destruction. The constructor claims the list file, Add appends to it, and
 * DeleteListedFiles reads the names back, removes the files and rewrites the failures. The open
 * file is the shared state, so both methods test IsOpen first.
 */
#include "engine/database/CTempFileList.h"

#include "engine/database/TempFiles.h"
#include "platform/core/Arrays.h"
#include "platform/kernel/Kernel.h"

CTempFileList::CTempFileList()
{
    if (ChooseTempDir().IsEmpty())
        return;   // no private folder: nothing is listed
    CString name;
    name.Format("%s%sdef.fil", ChooseTempDir().GetString(), "Velmoria");
    for (;;) {
        CFileException e;
        if (Open(name, modeCreate | modeNoTruncate | modeReadWrite | shareExclusive | typeText, &e)) {
            SeekToEnd();
            return;
        }
        // Only a sharing violation leads to another name, such as def.filt after def.fil; other
        // errors and the length limit end the search.
        if (e.m_lOsError != ERROR_SHARING_VIOLATION || name.GetLength() >= MAX_PATH - 1)
            return;
        name += "t";
    }
}

CTempFileList::~CTempFileList()
{
    try {
        DeleteListedFiles();
    } catch (CException* e) {
        e->Delete();
    }
    if (IsOpen())
        Abort();
}

void CTempFileList::Add(LPCTSTR lpszPath)
{
    if (!IsOpen())
        return;
    SeekToEnd();
    CString line;
    line.Format("%s\r\n", lpszPath);
    WriteString(line);
    Flush();
}

void CTempFileList::DeleteListedFiles()
{
    if (!IsOpen())
        return;
    SeekToBegin();
    CStringArray names;
    CString line;
    while (ReadString(line))
        names.Add(line);
    // The files go first; the list is rewritten with what is left only
    // afterwards, so an end in between loses no name.
    CStringArray left;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const CString& path = names[i];
        // Names outside the folder or without a file drop off the list with no deletion.
        if (!IsInTempDir(path) || _access(path, 0) != 0)
            continue;
        try {
            CFile::Remove(path);
        } catch (CException* e) {
            e->Delete();
            left.Add(path);
        }
    }
    SetLength(0);
    SeekToBegin();
    for (INT_PTR i = 0; i < left.GetSize(); ++i)
        WriteString(left[i] + "\r\n");
    Flush();
}
