// File mappings backed by the paging file (shared memory of the host), named
// ones shared between processes, and views of them. A view keeps its mapping
// alive after the mapping's handle is closed.
#pragma once

#include "platform/kernel/Handles.h"

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#define MEM_COMMIT 0x00001000u
#define MEM_MAPPED 0x00040000u

// hFile must be INVALID_HANDLE_VALUE (the paging file); the size, which must
// not be 0, is committed at once. When the name is taken: the existing
// mapping (its own size) with ERROR_ALREADY_EXISTS.
HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName);
// The existing mapping of this name; null with ERROR_FILE_NOT_FOUND.
HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// A view from the offset (a multiple of 65536) over the given number of
// bytes, 0 meaning to the end; writing needs a handle and a mapping that
// allow it (ERROR_ACCESS_DENIED).
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     size_t dwNumberOfBytesToMap);
// The address must be one that MapViewOfFile returned.
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);

// What lies at an address of a view: its base and its size in whole pages.
// Other addresses give 0 with ERROR_INVALID_PARAMETER.
struct MEMORY_BASIC_INFORMATION {
    LPVOID BaseAddress;
    LPVOID AllocationBase;
    DWORD AllocationProtect;
    size_t RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
};
typedef MEMORY_BASIC_INFORMATION* PMEMORY_BASIC_INFORMATION;
size_t VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, size_t dwLength);

inline HANDLE CreateFileMapping(HANDLE f, LPSECURITY_ATTRIBUTES a, DWORD p, DWORD hi, DWORD lo, LPCSTR name)
{
    return CreateFileMappingA(f, a, p, hi, lo, name);
}
inline HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name) { return OpenFileMappingA(access, inherit, name); }
