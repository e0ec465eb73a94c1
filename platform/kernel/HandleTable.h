// The process-wide table behind kernel HANDLEs. A handle is a number that is
// never handed out twice, so a closed or made-up handle is always refused
// (ERROR_INVALID_HANDLE) instead of being followed.
#pragma once

#include "platform/core/Types.h"

#include <memory>

namespace vel {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // WaitForSingleObject on this object; the default refuses.
    virtual DWORD Wait(DWORD dwMilliseconds);
};

enum class HandleKind { Process, Thread, Mutex, FileMapping };

HANDLE AddHandle(HandleKind kind, std::shared_ptr<KernelObject> object);
// The object behind a handle of this kind; null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> FindHandle(HANDLE h, HandleKind kind);
// Any object behind a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> FindAnyHandle(HANDLE h);
// Takes the handle out of the table; false with ERROR_INVALID_HANDLE.
bool RemoveHandle(HANDLE h);

template <class T> std::shared_ptr<T> FindHandleAs(HANDLE h, HandleKind kind)
{
    return std::static_pointer_cast<T>(FindHandle(h, kind));
}

} // namespace vel
