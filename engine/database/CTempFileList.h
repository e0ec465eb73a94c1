// The temp-file cleanup list: a text file in the temporary directory naming
// one temporary file a line. Every entry is on disk as soon as it is added;
// the destructor deletes the listed files that still exist, so files left by
// a run that ended abnormally go at the next clean end.
#pragma once

#include "platform/core/CStdioFile.h"

class CTempFileList : public CStdioFile {
public:
    // Opens the list in g_TempDir (choosing it first when it is not set);
    // when another program holds the list, a name with "t" appended is
    // tried, and so on. Without a list every operation does nothing.
    CTempFileList();
    ~CTempFileList() override;

    void Add(LPCTSTR lpszPath);
    // Deletes every listed file inside g_TempDir; the list keeps the names
    // that could not be deleted.
    void DeleteListedFiles();
};
