// Kernel handles of every kind (processes, threads, mutexes, file mappings):
// closing them and waiting on them, and what the named ones have in common.
//
// Named objects live in the host's shared memory and really are shared
// between processes. A name stays in use while any live process holds a
// handle to its object; the last close removes it, and a name whose holders
// have all died (a crash) is found stale and removed by the next create or
// open, so it behaves as if the object never existed.
#pragma once

#include "platform/core/Types.h"

#include <string>
#include <vector>

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u

#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_MAPPED_ALIGNMENT 1132L
#define ERROR_BAD_EXE_FORMAT 193L

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;   // ignored: objects are the user's own
    BOOL bInheritHandle;           // ignored: children open objects by name
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

BOOL CloseHandle(HANDLE hObject);
// A mutex: WAIT_OBJECT_0 when taken, WAIT_ABANDONED when taken from an owner
// that died holding it, WAIT_TIMEOUT. A process or its thread: WAIT_OBJECT_0
// once it has ended. WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

namespace vel {
// Test hook: the names (as the host sees them) of the named objects of the
// current name space that exist in shared memory now. Tests give each run a
// name space of its own with the environment variable VEL_KERNEL_NAMESPACE,
// which child processes inherit.
std::vector<std::string> ListNamedKernelObjects();
} // namespace vel
