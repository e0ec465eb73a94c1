#include "platform/kernel/Mutex.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

static_assert(sizeof(pthread_mutex_t) <= vel::SharedSegment::kPayloadSize, "the mutex fits the payload");

// A robust, process-shared, recursive mutex: the platform's ownership rules.
void InitMutex(void* payload)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(payload), &attr);
    pthread_mutexattr_destroy(&attr);
}

class MutexObject : public vel::KernelObject {
public:
    explicit MutexObject(std::shared_ptr<vel::SharedSegment> seg) : m_seg(std::move(seg)) {}
    ~MutexObject() override
    {
        // Still owned here: the owner's thread keeps the memory on its list
        // of robust mutexes, so it must stay mapped.
        if (m_owned.load() > 0)
            m_seg->KeepMapped();
    }

    pthread_mutex_t* Mutex() const { return static_cast<pthread_mutex_t*>(m_seg->Payload()); }

    DWORD Wait(DWORD ms) override
    {
        int r;
        if (ms == 0) {
            r = pthread_mutex_trylock(Mutex());
        } else if (ms == INFINITE) {
            r = pthread_mutex_lock(Mutex());
        } else {
            timespec until;
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_sec += ms / 1000;
            until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
            if (until.tv_nsec >= 1000000000L) {
                until.tv_nsec -= 1000000000L;
                ++until.tv_sec;
            }
            r = pthread_mutex_clocklock(Mutex(), CLOCK_MONOTONIC, &until);
        }
        switch (r) {
        case 0:
            ++m_owned;
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(Mutex());
            ++m_owned;
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            SetLastError(vel::ErrorFromErrno(r));
            return WAIT_FAILED;
        }
    }

    bool Release()
    {
        int r = pthread_mutex_unlock(Mutex());
        if (r != 0) {
            SetLastError(r == EPERM ? ERROR_NOT_OWNER : vel::ErrorFromErrno(r));
            return false;
        }
        --m_owned;
        return true;
    }

    const std::shared_ptr<vel::SharedSegment>& Segment() const { return m_seg; }

private:
    std::shared_ptr<vel::SharedSegment> m_seg;
    std::atomic<int> m_owned{0};   // takes by threads of this process not yet released
};

// One object per segment in this process, so that ownership counts agree
// between its handles.
std::shared_ptr<MutexObject> ObjectFor(const std::shared_ptr<vel::SharedSegment>& seg)
{
    static std::mutex lock;
    static auto* objects = new std::vector<std::weak_ptr<MutexObject>>;
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = objects->begin(); it != objects->end();) {
        std::shared_ptr<MutexObject> live = it->lock();
        if (!live) {
            it = objects->erase(it);
            continue;
        }
        if (live->Segment() == seg)
            return live;
        ++it;
    }
    auto made = std::make_shared<MutexObject>(seg);
    objects->push_back(made);
    return made;
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    bool existed = false;
    auto seg = vel::SharedSegment::Open(vel::SegmentKind::Mutex, lpName, true, 0, 0, InitMutex, &existed);
    if (!seg)
        return nullptr;
    std::shared_ptr<MutexObject> mutex = ObjectFor(seg);
    if (bInitialOwner && !existed)
        mutex->Wait(INFINITE);
    HANDLE h = vel::AddHandle(vel::HandleKind::Mutex, mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr || lpName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto seg = vel::SharedSegment::Open(vel::SegmentKind::Mutex, lpName, false, 0, 0, nullptr, &existed);
    if (!seg)
        return nullptr;
    return vel::AddHandle(vel::HandleKind::Mutex, ObjectFor(seg));
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = vel::FindHandleAs<MutexObject>(hMutex, vel::HandleKind::Mutex);
    if (!mutex)
        return FALSE;
    return mutex->Release() ? TRUE : FALSE;
}
