// Global memory blocks. A fixed block's handle is its address; a moveable
// block has a handle of its own that GlobalLock turns into the address of
// its memory, which may change between locks. Every block lives in one
// process-wide table, so a handle that was never given out, or that was
// freed, is refused (ERROR_INVALID_HANDLE) instead of being followed.
#pragma once

#include "platform/core/Types.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_NOT_BANKED 0x1000u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GMEM_NOTIFY 0x4000u
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_INVALID_HANDLE 0x8000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the lock count in the low byte, and the flags below.
#define GMEM_DISCARDED 0x4000u
#define GMEM_LOCKCOUNT 0x00FFu

// A new block of dwBytes (GMEM_ZEROINIT: filled with zeros). A moveable
// block of 0 bytes starts discarded. Null when the heap cannot give the
// memory (ERROR_NOT_ENOUGH_MEMORY) or for flags this layer does not know
// (ERROR_INVALID_PARAMETER).
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// Frees the block, locked or not. Null on success; the handle itself when it
// names no block (ERROR_INVALID_HANDLE). GlobalFree(null) is null.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The block's memory. A moveable block's lock count goes up by one (at most
// 255); a fixed block gives its own address. Null for a discarded block or a
// handle that names none.
LPVOID GlobalLock(HGLOBAL hMem);
// Lowers a moveable block's lock count. TRUE while it stays locked; FALSE
// with NO_ERROR once it is unlocked, FALSE with ERROR_NOT_LOCKED when it was
// not locked. A fixed block is never locked: FALSE with NO_ERROR.
BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for at the last allocation or reallocation; 0 for a
// discarded block or a bad handle.
size_t GlobalSize(HGLOBAL hMem);
// Lock count and GMEM_DISCARDED; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL hMem);
// A new size for the block; the handle on success, null on failure (the
// block is then unchanged). A moveable block keeps its handle. Memory that
// someone holds (a locked moveable block or any fixed block) is only moved
// when uFlags has GMEM_MOVEABLE (a fixed block then gets a new handle, its
// new address); without it the block may only shrink. GMEM_ZEROINIT zeroes
// the bytes added. A size of 0 with GMEM_MOVEABLE discards an unlocked
// moveable block.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
// The handle of the block whose memory starts at pMem (a fixed block's
// address is its handle); null when none does.
HGLOBAL GlobalHandle(LPCVOID pMem);
