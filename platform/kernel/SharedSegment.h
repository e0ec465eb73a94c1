// Named segments of shared memory that carry the layer's named kernel
// objects across processes: the host name of an object, the lock that
// orders every create, open and last close, the record of which processes
// hold a segment, and the test of a process that has died.
#pragma once

#include "platform/core/Types.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vel {

enum class SegmentKind : char { Mutex = 'm', Mapping = 'f', Atoms = 'a' };

// The shm name of an object ("/vel-<uid>.<name space>.<kind>.<escaped>"):
// the same for the same name, different for different names, whatever
// bytes and length the name has.
std::string SegmentName(SegmentKind kind, const std::string& name);
// The common beginning of the names of the current name space, without '/'.
std::string SegmentNamePrefix();

// Orders all name operations between the processes of this user (a flock on
// one file of theirs in shared memory) and between threads. Nests on one
// thread. Check ok().
class NameLock {
public:
    NameLock();
    ~NameLock();
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;
    bool ok() const { return m_fd >= 0; }

private:
    std::unique_lock<std::recursive_mutex> m_threads;
    int m_fd = -1;
};

// A process as a name table remembers it: its id and its start time, so a
// later process with the same id is not taken for it.
struct ProcessStamp {
    int32_t pid = 0;
    uint32_t reserved = 0;
    uint64_t start = 0;
};
ProcessStamp CurrentProcessStamp();
// False for a process that has ended, also one that is only waiting to be
// reaped.
bool IsProcessAlive(const ProcessStamp& stamp);

// A named (or unnamed) segment as this process holds it. The first page is
// the header with the holders and room for a small payload (the mutex); the
// data of a mapping follows it.
void ReleaseNamesAtExit();

class SharedSegment {
public:
    static constexpr size_t kPayloadOffset = 2048;
    static constexpr size_t kPayloadSize = 2048;

    using Init = void (*)(void* payload);

    // Opens the segment of this name, or with create also makes it (its data
    // of dataSize bytes, committed, and its payload prepared by init). A
    // stale segment (every holder dead) counts as missing and is removed.
    // Null with the last error set; *existed tells whether it was there.
    static std::shared_ptr<SharedSegment> Open(SegmentKind kind, const char* name, bool create, uint64_t dataSize,
                                               DWORD protect, Init init, bool* existed);
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    void* Payload() const { return static_cast<char*>(m_header) + kPayloadOffset; }
    uint64_t DataSize() const;
    DWORD Protect() const;
    int Fd() const { return m_fd; }
    static size_t HeaderBytes();
    // The segment stays mapped after the last handle closes (a mutex that
    // this process still owns must stay where its owner's thread knows it).
    void KeepMapped() { m_keepMapped = true; }

private:
    friend void ReleaseNamesAtExit();
    SharedSegment() = default;
    bool Commit(uint64_t bytes);
    // Sizes a new segment, maps its header and fills it in: the payload by
    // init, then (bHeld) this process as a holder, the magic last. False
    // with the error set.
    bool Format(SegmentKind kind, uint64_t dataSize, DWORD protect, Init init, bool bHeld);
    std::string m_name;   // empty for an unnamed segment
    int m_fd = -1;
    void* m_header = nullptr;
    bool m_keepMapped = false;
};

} // namespace vel
