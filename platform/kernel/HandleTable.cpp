/*
 * Maps handle numbers to shared kernel objects, with one mutex guarding both the map and the next
 * number. Lookups copy the shared_ptr out under the lock, and callers then use the object without
 * it. Closing a handle therefore drops only the table's reference, and an object still in use
 * elsewhere lives on.
 */
#include "platform/kernel/HandleTable.h"

#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"

#include <mutex>
#include <unordered_map>

namespace vel {
namespace {

struct Entry {
    HandleKind kind;
    std::shared_ptr<KernelObject> object;
};

struct Table {
    std::mutex lock;
    // Values go up in steps of 4 (0x10004, 0x10008 and so on), and removal never gives one back.
    uintptr_t next = 0x10004;
    std::unordered_map<uintptr_t, Entry> entries;
};

Table& TheTable()
{
    static Table* table = new Table;   // lives to the very end of the process
    return *table;
}

} // namespace

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE AddHandle(HandleKind kind, std::shared_ptr<KernelObject> object)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.entries.emplace(value, Entry{kind, std::move(object)});
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE h, HandleKind kind)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
    // The kind check supports the unchecked cast in FindHandleAs: the caller must pair each kind
    // with its proper type.
    if (it == t.entries.end() || it->second.kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.object;
}

std::shared_ptr<KernelObject> FindAnyHandle(HANDLE h)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.object;
}

bool RemoveHandle(HANDLE h)
{
    std::shared_ptr<KernelObject> dying;   // released outside the table's lock
    Table& t = TheTable();
    // Declared after dying, so it is destroyed first and the mutex is free again when the object's
    // destructor runs.
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    dying = std::move(it->second.object);
    t.entries.erase(it);
    return true;
}

} // namespace vel

BOOL CloseHandle(HANDLE hObject)
{
    return vel::RemoveHandle(hObject) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    // This reference keeps the object alive during the wait, even if another thread closes the
    // handle; the table's lock is not held meanwhile.
    std::shared_ptr<vel::KernelObject> object = vel::FindAnyHandle(hHandle);
    if (!object)
        return WAIT_FAILED;
    return object->Wait(dwMilliseconds);
}
