#include "platform/kernel/Mutex.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>
#include <pthread.h>
#include <vector>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Beside the mutex: the hand-over state. A thread that releases the mutex
// while others wait for it gives it to one of them, as the platform does: if
// it waits again at once, it lets a waiter take the mutex first. Waiters are
// listed with their process, so one that died in its wait holds up nobody.
struct WaiterSlot {
    std::atomic<int32_t> tid;   // 0: free
    std::atomic<int32_t> pid;   // 0 while being filled
    std::atomic<uint64_t> start;
};
constexpr int kWaiterSlots = 16;
struct HandOver {
    std::atomic<int32_t> yielder;   // thread that released to waiters; 0 none
    std::atomic<int32_t> unlisted;  // waiters that found no free slot
    WaiterSlot slots[kWaiterSlots];
};
constexpr size_t kHandOverOffset = (sizeof(pthread_mutex_t) + 63) / 64 * 64;
static_assert(kHandOverOffset + sizeof(HandOver) <= vel::SharedSegment::kPayloadSize, "the mutex fits the payload");
static_assert(std::atomic<int32_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "shared counters need no lock");

int32_t CurrentThreadId() { return static_cast<int32_t>(::syscall(SYS_gettid)); }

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
    // The hand-over state needs no set-up: the segment comes zero-filled.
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
    HandOver* State() const
    {
        return reinterpret_cast<HandOver*>(static_cast<char*>(m_seg->Payload()) + kHandOverOffset);
    }

    DWORD Wait(DWORD ms) override
    {
        if (ms == 0)
            return Lock(0);
        HandOver* h = State();
        int32_t me = CurrentThreadId();
        int slot = AddWaiter(h, me);
        // Released by this thread while others waited: one of them goes first.
        uint64_t waitedUs = 0;
        for (int i = 0; h->yielder.load() == me && (ms == INFINITE || waitedUs < uint64_t(ms) * 1000); ++i) {
            if (!OtherWaiter(h, me, waitedUs >= 100000 && i % 64 == 0))
                break;
            ::usleep(50);
            waitedUs += 50;
        }
        DWORD waited = static_cast<DWORD>(waitedUs / 1000);
        DWORD left = ms == INFINITE ? INFINITE : ms > waited ? ms - waited : 1;
        DWORD r = Lock(left);
        RemoveWaiter(h, slot);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
            h->yielder.store(0);
        return r;
    }

    static int AddWaiter(HandOver* h, int32_t me)
    {
        vel::ProcessStamp stamp = vel::CurrentProcessStamp();
        for (int i = 0; i < kWaiterSlots; ++i) {
            int32_t free = 0;
            if (h->slots[i].tid.compare_exchange_strong(free, me)) {
                h->slots[i].start.store(stamp.start);
                h->slots[i].pid.store(stamp.pid);
                return i;
            }
        }
        h->unlisted.fetch_add(1);
        return -1;
    }
    static void RemoveWaiter(HandOver* h, int slot)
    {
        if (slot < 0) {
            h->unlisted.fetch_sub(1);
            return;
        }
        h->slots[slot].pid.store(0);
        h->slots[slot].start.store(0);
        h->slots[slot].tid.store(0);
    }
    // Another thread waits for the mutex (a listed one only while its
    // process lives; the check of the process runs when asked).
    static bool OtherWaiter(HandOver* h, int32_t me, bool checkAlive)
    {
        if (h->unlisted.load() > 0)
            return true;
        for (WaiterSlot& w : h->slots) {
            int32_t tid = w.tid.load();
            if (tid == 0 || tid == me)
                continue;
            int32_t pid = w.pid.load();
            if (pid == 0 || !checkAlive)
                return true;
            vel::ProcessStamp stamp;
            stamp.pid = pid;
            stamp.start = w.start.load();
            if (vel::IsProcessAlive(stamp))
                return true;
            // Died in its wait: the slot is free again.
            if (w.tid.compare_exchange_strong(tid, 0)) {
                w.pid.store(0);
                w.start.store(0);
            }
        }
        return false;
    }
    static bool AnyWaiter(HandOver* h)
    {
        if (h->unlisted.load() > 0)
            return true;
        for (WaiterSlot& w : h->slots)
            if (w.tid.load() != 0)
                return true;
        return false;
    }

    DWORD Lock(DWORD ms)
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
        // Fully released while others wait: theirs before this thread's next
        // take. Marked before the unlock, so a waiter that takes it at once
        // finds the mark and clears it.
        HandOver* h = State();
        int32_t me = CurrentThreadId();
        int32_t before = h->yielder.load();
        bool marked = m_owned.load() == 1 && AnyWaiter(h);
        if (marked)
            h->yielder.store(me);
        int r = pthread_mutex_unlock(Mutex());
        if (r != 0) {
            if (marked)
                h->yielder.compare_exchange_strong(me, before);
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
