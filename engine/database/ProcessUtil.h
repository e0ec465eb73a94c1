// Tick-count deadlines and the wait for a child process to end.
#pragma once

#include "platform/core/Types.h"

// ms != 0 arms the deadline (start := now, end := start + ms, wrapping) and
// returns 0; ms == 0 tests it: 1 when it has passed, else 0.
DWORD TickDeadline(DWORD ms, DWORD* pEnd, DWORD* pStart);
// TickDeadline on the one process-wide deadline.
DWORD SetDeadline(DWORD ms);

// Waits up to 10 s for the process to end, then terminates it, trying for up
// to 10 s more. 0 when it has ended, 10 when it could not be terminated.
DWORD WaitProcessEnd(HANDLE hProcess);
