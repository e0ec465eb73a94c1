// Global-heap and virtual-memory allocation. A fixed global block is a plain
// heap block; virtual memory is reserved as inaccessible address space and
// made usable by committing it.
#pragma once

#include "platform/core/Types.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000u

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

// Only GMEM_FIXED blocks: the handle is the block's address. Null when the
// heap cannot give dwBytes.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// Null on success, the handle when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL hMem);

// MEM_RESERVE with a null address reserves a new range; MEM_COMMIT makes
// pages of a reserved range usable (both flags together do both). Null on
// failure.
LPVOID VirtualAlloc(LPVOID lpAddress, size_t dwSize, DWORD flAllocationType, DWORD flProtect);
// MEM_DECOMMIT returns the pages of a committed part; MEM_RELEASE (size 0,
// the reservation's base) gives the whole range back.
BOOL VirtualFree(LPVOID lpAddress, size_t dwSize, DWORD dwFreeType);
