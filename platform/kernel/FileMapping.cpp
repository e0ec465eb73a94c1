/*
 * Creates and opens shared segments behind handles, maps parts of them into memory and describes
 * the mapped addresses. A handle leads to a MappingObject that shares ownership of its segment;
 * each mapped view adds its own share in the table returned by Views, so a view outlives the
 * handle. That table, keyed by start address and guarded by ViewLock, is how UnmapViewOfFile
 * learns a view's length and how VirtualQuery finds the view around an address.
 */
#include "platform/kernel/FileMapping.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint64_t kGranularity = 65536;

class MappingObject : public vel::KernelObject {
public:
    // mayWrite is the right of this one handle; the protection belongs to the segment and is
    // shared by all its handles. A writable view needs both.
    MappingObject(std::shared_ptr<vel::SharedSegment> seg, bool mayWrite) : m_seg(std::move(seg)), m_mayWrite(mayWrite) {}
    std::shared_ptr<vel::SharedSegment> m_seg;
    bool m_mayWrite;
};

struct View {
    size_t length;
    DWORD protect;
    std::shared_ptr<vel::SharedSegment> seg;   // keeps the mapping alive
};

// The mutex and the table are allocated once and never destroyed, so views can still be unmapped
// by code that runs during program exit.
std::mutex& ViewLock()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<uintptr_t, View>& Views()
{
    static auto* v = new std::map<uintptr_t, View>;
    return *v;
}

size_t PageSize()
{
    long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

} // namespace

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    if (hFile != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);   // only the paging file backs mappings here
        return nullptr;
    }
    // Only the low byte holds the page protection: SEC_COMMIT | PAGE_READWRITE is 0x08000004 and
    // leaves 0x04.
    DWORD page = flProtect & 0xFFu;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto seg = vel::SharedSegment::Open(vel::SegmentKind::Mapping, lpName, true, size, page, nullptr, &existed);
    if (!seg)
        return nullptr;
    HANDLE h = vel::AddHandle(vel::HandleKind::FileMapping, std::make_shared<MappingObject>(seg, true));
    // Set last, because a valid handle comes back in both cases and only the last error tells the
    // caller whether the mapping is new.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr || lpName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto seg = vel::SharedSegment::Open(vel::SegmentKind::Mapping, lpName, false, 0, 0, nullptr, &existed);
    if (!seg)
        return nullptr;
    bool mayWrite = (dwDesiredAccess & (FILE_MAP_WRITE | FILE_MAP_COPY)) != 0;
    return vel::AddHandle(vel::HandleKind::FileMapping, std::make_shared<MappingObject>(seg, mayWrite));
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     size_t dwNumberOfBytesToMap)
{
    auto mapping = vel::FindHandleAs<MappingObject>(hFileMappingObject, vel::HandleKind::FileMapping);
    if (!mapping)
        return nullptr;
    const std::shared_ptr<vel::SharedSegment>& seg = mapping->m_seg;
    // Write wins over copy: FILE_MAP_ALL_ACCESS contains both bits and must give a shared view,
    // not a private one.
    bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && (dwDesiredAccess & FILE_MAP_WRITE) == 0;
    bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    bool read = (dwDesiredAccess & FILE_MAP_READ) != 0;
    if (!write && !read && !copy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A PAGE_WRITECOPY mapping therefore allows read and copy views but no shared writing, and a
    // PAGE_READONLY one allows read views only.
    if ((write && (!mapping->m_mayWrite || seg->Protect() != PAGE_READWRITE)) ||
        (copy && seg->Protect() == PAGE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    uint64_t size = seg->DataSize();
    // With a segment of 100000 bytes and offset 65536, a requested length of 0 becomes 34464.
    uint64_t length = dwNumberOfBytesToMap != 0 ? dwNumberOfBytesToMap : (offset < size ? size - offset : 0);
    // The offset is tested first, so size - offset cannot wrap below zero; comparing with that
    // difference also avoids an overflow in offset + length.
    if (offset >= size || length == 0 || length > size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    // A copy view is private, so its writes never reach the segment. The data lies behind the
    // segment's header, hence the shifted file offset; mmap needs that sum to be a multiple of the
    // page size.
    void* p = ::mmap(nullptr, static_cast<size_t>(length), prot, (copy ? MAP_PRIVATE : MAP_SHARED) | MAP_POPULATE, seg->Fd(),
                     static_cast<off_t>(vel::SharedSegment::HeaderBytes() + offset));
    if (p == MAP_FAILED) {
        SetLastError(vel::ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(ViewLock());
    Views()[reinterpret_cast<uintptr_t>(p)] =
        View{static_cast<size_t>(length), write ? PAGE_READWRITE : copy ? PAGE_WRITECOPY : PAGE_READONLY, seg};
    return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    // Declared before the guard and so destroyed after it: the last share of a segment is released
    // with the lock already free.
    std::shared_ptr<vel::SharedSegment> dying;   // let go of outside the lock
    std::lock_guard<std::mutex> guard(ViewLock());
    auto it = Views().find(reinterpret_cast<uintptr_t>(lpBaseAddress));
    if (it == Views().end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    ::munmap(const_cast<void*>(lpBaseAddress), it->second.length);
    // The record goes under the same lock as the munmap. Otherwise another thread could be given
    // the freed address and register its view, and this erase would remove the new record.
    dying = std::move(it->second.seg);
    Views().erase(it);
    return TRUE;
}

size_t VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, size_t dwLength)
{
    if (lpBuffer == nullptr || dwLength < sizeof(MEMORY_BASIC_INFORMATION)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    uintptr_t a = reinterpret_cast<uintptr_t>(lpAddress);
    std::lock_guard<std::mutex> guard(ViewLock());
    // Finds the first view that starts above the address; the one before it is the only view that
    // can contain the address.
    auto it = Views().upper_bound(a);
    if (it == Views().begin()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    --it;
    size_t page = PageSize();
    // A length of 34464 with 4096-byte pages rounds up to 9 pages, 36864 bytes.
    size_t rounded = (it->second.length + page - 1) / page * page;
    if (a >= it->first + rounded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    uintptr_t base = a / page * page;
    lpBuffer->BaseAddress = reinterpret_cast<LPVOID>(base);
    lpBuffer->AllocationBase = reinterpret_cast<LPVOID>(it->first);
    lpBuffer->AllocationProtect = it->second.protect;
    // The region runs from the address's own page to the end of the view: 5000 bytes into those
    // 36864, the base is 4096 bytes in and 32768 bytes remain.
    lpBuffer->RegionSize = it->first + rounded - base;
    lpBuffer->State = MEM_COMMIT;
    lpBuffer->Protect = it->second.protect;
    lpBuffer->Type = MEM_MAPPED;
    return sizeof(MEMORY_BASIC_INFORMATION);
}
