/*
 * Reserves, commits and frees address space with mmap, mprotect and munmap. A reservation is an
 * inaccessible mapping whose base and page-rounded length go into one shared map; a commit opens
 * pages inside it and a decommit closes them again. Both public functions hold g_reserveLock while
 * they work, and the helpers rely on that, as they take no lock themselves.
 */
#include "platform/kernel/Memory.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {
std::mutex g_reserveLock;
std::map<uintptr_t, size_t>& Reservations()
{
    static std::map<uintptr_t, size_t> map;
    return map;
}

size_t PageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The reservation that holds [p, p + n), or false.
bool FindReservation(uintptr_t p, size_t n, uintptr_t* base, size_t* length)
{
    auto& map = Reservations();
    // The entry before the first base above p is the one that could hold p. Room is compared by
    // subtraction because p + n could wrap: with base 0x10000, length 0x2000 and p 0x11800, n may
    // be at most 0x800.
    auto it = map.upper_bound(p);
    if (it == map.begin())
        return false;
    --it;
    if (p < it->first || p - it->first > it->second || n > it->second - (p - it->first))
        return false;
    *base = it->first;
    *length = it->second;
    return true;
}

int Protection(DWORD flProtect)
{
    switch (flProtect) {
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    default: return PROT_NONE;
    }
}
} // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, size_t dwSize, DWORD flAllocationType, DWORD flProtect)
{
    if (dwSize == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_reserveLock);
    uintptr_t p = reinterpret_cast<uintptr_t>(lpAddress);
    if (flAllocationType & MEM_RESERVE) {
        if (lpAddress != nullptr)
            return nullptr;
        // With 4096-byte pages 5000 becomes 8192. A size near the type's limit wraps to a small
        // length, which the next check refuses.
        size_t length = (dwSize + PageSize() - 1) / PageSize() * PageSize();
        if (length < dwSize)
            return nullptr;
        void* base = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED)
            return nullptr;
        p = reinterpret_cast<uintptr_t>(base);
        Reservations()[p] = length;
        if (!(flAllocationType & MEM_COMMIT))
            return base;
    }
    if (!(flAllocationType & MEM_COMMIT))
        return nullptr;
    uintptr_t base;
    size_t length;
    if (!FindReservation(p, dwSize, &base, &length))
        return nullptr;
    // Protection covers whole pages: 0x1000 bytes at base + 0x800 open two pages.
    uintptr_t first = p / PageSize() * PageSize();
    uintptr_t last = (p + dwSize + PageSize() - 1) / PageSize() * PageSize();
    if (mprotect(reinterpret_cast<void*>(first), last - first, Protection(flProtect)) != 0) {
        // A reservation made by this same call is undone, since the caller gets no address to
        // release it by.
        if (flAllocationType & MEM_RESERVE) {
            munmap(reinterpret_cast<void*>(base), length);
            Reservations().erase(base);
        }
        return nullptr;
    }
    return reinterpret_cast<LPVOID>(p);
}

BOOL VirtualFree(LPVOID lpAddress, size_t dwSize, DWORD dwFreeType)
{
    std::lock_guard<std::mutex> lock(g_reserveLock);
    uintptr_t p = reinterpret_cast<uintptr_t>(lpAddress);
    if (dwFreeType == MEM_RELEASE) {
        auto it = Reservations().find(p);
        if (dwSize != 0 || it == Reservations().end())
            return FALSE;
        munmap(lpAddress, it->second);
        Reservations().erase(it);
        return TRUE;
    }
    if (dwFreeType == MEM_DECOMMIT) {
        uintptr_t base;
        size_t length;
        if (!FindReservation(p, dwSize, &base, &length))
            return FALSE;
        uintptr_t first = p / PageSize() * PageSize();
        // Size 0 decommits from p's page to the end of the reservation.
        uintptr_t last = dwSize ? (p + dwSize + PageSize() - 1) / PageSize() * PageSize() : base + length;
        void* start = reinterpret_cast<void*>(first);
        // Drops the contents, so pages committed again read as zero.
        madvise(start, last - first, MADV_DONTNEED);
        return mprotect(start, last - first, PROT_NONE) == 0;
    }
    return FALSE;
}
