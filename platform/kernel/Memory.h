// Global-heap and virtual-memory allocation. Global blocks are in
// GlobalMemory.h; virtual memory is reserved as inaccessible address space
// and made usable by committing it.
#pragma once

#include "platform/core/Types.h"
#include "platform/kernel/GlobalMemory.h"

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

// MEM_RESERVE with a null address reserves a new range; MEM_COMMIT makes
// pages of a reserved range usable (both flags together do both). Null on
// failure.
LPVOID VirtualAlloc(LPVOID lpAddress, size_t dwSize, DWORD flAllocationType, DWORD flProtect);
// MEM_DECOMMIT returns the pages of a committed part; MEM_RELEASE (size 0,
// the reservation's base) gives the whole range back.
BOOL VirtualFree(LPVOID lpAddress, size_t dwSize, DWORD dwFreeType);
