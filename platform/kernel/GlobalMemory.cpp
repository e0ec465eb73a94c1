// Global memory blocks in one process-wide table.
#include "platform/kernel/GlobalMemory.h"

#include "platform/kernel/Kernel.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#ifndef ERROR_DISCARDED
#define ERROR_DISCARDED 157L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

namespace {

// One table entry. memory is null only for a moveable block, and then size, capacity and locks are
// all 0. A fixed block's locks stays 0.
struct Block {
    BYTE* memory = nullptr;  // null: a discarded moveable block
    size_t size = 0;         // asked for
    // Never below size. Shrinking leaves it alone, so the block can grow back to it in place.
    size_t capacity = 0;     // allocated
    bool moveable = false;
    UINT locks = 0;
};

// Only GMEM_MOVEABLE and GMEM_ZEROINIT change what the functions below do; the other flags are
// accepted without effect.
const UINT kAllocFlags = GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_ZEROINIT | GMEM_DISCARDABLE |
                         GMEM_NOT_BANKED | GMEM_SHARE | GMEM_NOTIFY;

// Guards the table, the blocks in it and g_nextMoveable.
std::mutex g_lock;
uintptr_t g_nextMoveable = 1;

std::unordered_map<uintptr_t, Block>& Blocks()
{
    static auto* blocks = new std::unordered_map<uintptr_t, Block>; // outlives every static destructor
    return *blocks;
}

// Moveable handles are never 8-byte aligned, so none can equal the address
// of a fixed block.
uintptr_t NewMoveableHandle()
{
    // Counter 1 gives handle 12, counter 2 gives 20: the low three bits are always 100 in binary.
    // The caller must hold g_lock.
    return (g_nextMoveable++ << 3) | 4u;
}

// The pointer leads into the table, so it may be used only while the caller holds g_lock; another
// thread could otherwise erase the entry. The last error is left to the caller.
Block* Find(HGLOBAL h)
{
    auto& blocks = Blocks();
    auto it = blocks.find(reinterpret_cast<uintptr_t>(h));
    return it == blocks.end() ? nullptr : &it->second;
}

// Memory of at least one byte, so that a block of 0 bytes still has an
// address of its own.
BYTE* Allocate(size_t bytes, bool zero)
{
    size_t n = bytes ? bytes : 1;
    return static_cast<BYTE*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    if (uFlags & ~kAllocFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Block block;
    block.moveable = (uFlags & GMEM_MOVEABLE) != 0;
    // A fixed block of 0 bytes still needs memory, because its address becomes its handle; a
    // moveable one has a handle without it.
    if (!(block.moveable && dwBytes == 0)) {
        block.memory = Allocate(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
        if (!block.memory) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block.size = dwBytes;
        block.capacity = dwBytes;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    uintptr_t handle = block.moveable ? NewMoveableHandle() : reinterpret_cast<uintptr_t>(block.memory);
    Blocks()[handle] = block;
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    BYTE* memory = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto& blocks = Blocks();
        auto it = blocks.find(reinterpret_cast<uintptr_t>(hMem));
        if (it == blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
        memory = it->second.memory;
        blocks.erase(it);
    }
    // Freed only after the entry is gone. In the other order the heap could give the same address
    // to a GlobalAlloc on another thread, and the erase would then hit the new block's entry.
    std::free(memory);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!b->memory) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    // The count stops at 255 so that it fits the low byte GlobalFlags reports; a further lock
    // still returns the address.
    if (b->moveable && b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->memory;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->moveable) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // From a count of 2 the first call gives TRUE and the second FALSE with NO_ERROR; only the
    // last error tells that FALSE from a failure.
    if (--b->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

size_t GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->memory ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    // The count never exceeds 0xFF, so it cannot run into the flag. A discarded block cannot be
    // locked and gives exactly GMEM_DISCARDED.
    return b->locks | (b->memory ? 0u : GMEM_DISCARDED);
}

// Tries three ways in order: discard the memory, resize within the capacity, then let realloc move
// it. The lock is held throughout, since the entry is used across the heap calls.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags)
{
    if (uFlags & ~kAllocFlags) {
        // GMEM_MODIFY (changing a block's kind) is not offered.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool mayMove = (uFlags & GMEM_MOVEABLE) != 0;
    const bool zero = (uFlags & GMEM_ZEROINIT) != 0;
    std::lock_guard<std::mutex> lock(g_lock);
    auto& blocks = Blocks();
    auto it = blocks.find(reinterpret_cast<uintptr_t>(hMem));
    if (it == blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block& b = it->second;

    // The entry and handle survive a discard, so a later call with a larger size can give the
    // block memory again. A locked block is refused because its address is still in use.
    if (b.moveable && dwBytes == 0 && mayMove) {
        if (b.locks > 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::free(b.memory);
        b = Block{nullptr, 0, 0, true, 0};
        return hMem;
    }

    // In place: the memory does not move.
    if (b.memory && dwBytes <= b.capacity) {
        // Bytes past the size may hold old data from before a shrink: a block of 100 cut to 40 and
        // grown to 60 has bytes 40 to 59 cleared.
        if (zero && dwBytes > b.size)
            std::memset(b.memory + b.size, 0, dwBytes - b.size);
        b.size = dwBytes;
        return hMem;
    }
    // For these blocks the address is in use outside the table, so moving needs the caller's
    // consent through GMEM_MOVEABLE.
    const bool held = !b.moveable || b.locks > 0;
    if (held && !mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The result goes into a local first: when realloc fails the old memory remains valid and the
    // entry must keep pointing to it. For a discarded block the null pointer makes this a plain
    // allocation.
    BYTE* memory = static_cast<BYTE*>(std::realloc(b.memory, dwBytes ? dwBytes : 1));
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t old = b.memory ? b.size : 0;
    if (zero && dwBytes > old)
        std::memset(memory + old, 0, dwBytes - old);
    b.memory = memory;
    b.size = dwBytes;
    b.capacity = dwBytes;
    if (b.moveable)
        return hMem;
    // A fixed block's handle is its address.
    Block moved = b;
    // b refers into the entry erased here, so the copy had to be taken first. If realloc kept the
    // address, the block returns under the same key.
    blocks.erase(it);
    blocks[reinterpret_cast<uintptr_t>(memory)] = moved;
    return reinterpret_cast<HGLOBAL>(memory);
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    if (!pMem)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_lock);
    auto& blocks = Blocks();
    auto it = blocks.find(reinterpret_cast<uintptr_t>(pMem));
    if (it != blocks.end() && !it->second.moveable)
        return reinterpret_cast<HGLOBAL>(it->first);
    // Moveable blocks are keyed by handle, not address, so they need a scan of the whole table.
    // Only the start address matches, not one inside a block.
    for (const auto& e : blocks)
        if (e.second.moveable && e.second.memory == pMem)
            return reinterpret_cast<HGLOBAL>(e.first);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}
