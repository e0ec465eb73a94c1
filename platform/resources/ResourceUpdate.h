// Rewriting the embedded resources of another program file in place. The
// file's resource section has a fixed capacity; an update that does not fit
// fails at EndUpdateResource and leaves the file as it was.
#pragma once

#include "platform/resources/Resources.h"

// deleteExisting: start from an empty set instead of the file's resources.
// 0 on failure (GetLastError: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_BAD_EXE_FORMAT when the file has no resource section).
HANDLE BeginUpdateResource(LPCTSTR path, BOOL deleteExisting);
// Adds or replaces (type, name, language); data nullptr with size 0 deletes.
BOOL UpdateResource(HANDLE update, LPCTSTR type, LPCTSTR name, WORD language, LPVOID data, DWORD size);
// discard: drop the changes. Otherwise writes the new resources into the
// file's section (ERROR_NOT_ENOUGH_MEMORY when they exceed its capacity).
// The handle is closed in every case.
BOOL EndUpdateResource(HANDLE update, BOOL discard);
