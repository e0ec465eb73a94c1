// Mutexes, named ones shared between processes. A mutex is owned by a
// thread, which may take it again (each take needs its own release); one
// whose owning thread or process died is handed to the next waiter with
// WAIT_ABANDONED.
#pragma once

#include "platform/kernel/Handles.h"

#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u

// A new mutex (owned by the calling thread when bInitialOwner), or, when the
// name is taken, the existing one with ERROR_ALREADY_EXISTS and no change of
// owner. A null or empty name makes a mutex of this process only.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// The existing mutex of this name; null with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// False with ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES a, BOOL owner, LPCSTR name) { return CreateMutexA(a, owner, name); }
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name) { return OpenMutexA(access, inherit, name); }
