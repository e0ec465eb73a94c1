/*
 * Keeps named objects in POSIX shared memory, with a table in the segment's header that records
 * which processes hold it. Opening a name takes the NameLock, looks in this process's registry,
 * then tries the host's segment, and makes a new one only if none is found or its holders are
 * dead. The destructor takes the same lock, gives up this process's claim and unlinks the name
 * once no live holder remains. The registry and the holder tables must be touched only under that
 * lock. Unnamed objects skip all of this and live in a memfd.
 */
#include "platform/kernel/SharedSegment.h"

#include "platform/kernel/Kernel.h"

#include "platform/kernel/Handles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vel {
namespace {

constexpr uint32_t kMagic = 0x4B4F4256;   // "VBOK"
// Limits processes, not handles, since a process uses one slot however often it opens the name.
// With 64 live holders, Open fails for the next process.
constexpr int kMaxHolders = 64;

// One process's claim on a segment. A pid of 0 marks a free slot; count is the number of
// SharedSegment objects in that process that still hold the name.
struct Holder {
    ProcessStamp who;
    uint32_t count;
    uint32_t reserved;
};

// Lies at the start of the segment and is mapped by several processes, so they must agree on field
// order and sizes. It takes 24 + 64 * 24 = 1560 bytes, within the 2048 before the payload.
struct Header {
    uint32_t magic;
    uint32_t kind;
    // The size as asked for; the file itself is rounded up to whole pages.
    uint64_t dataSize;
    uint32_t protect;
    uint32_t reserved;
    Holder holders[kMaxHolders];
};
static_assert(sizeof(Header) <= SharedSegment::kPayloadOffset, "header fits before the payload");

// Keeps letters, digits, '_' and '-'; every other byte becomes %XX.
std::string Escape(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            // '%' becomes %25 and '.' becomes %2E, so different names stay different and the dots
            // between the parts of a segment name stay unambiguous. "a b" gives "a%20b".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Xors in a byte, then multiplies modulo 2^64. The result goes into names that other processes
// compute for themselves, so a changed constant would keep them from finding each other's
// segments.
uint64_t Fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::recursive_mutex& ThreadLock()
{
    // Never deleted, so it still exists for exit handlers and for destructors of static objects.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// The lock file is opened once per process (again after a fork, whose copy
// of the descriptor would share the parent's lock).
int LockFile()
{
    // Both statics are guarded by the thread mutex, which NameLock takes before it calls this.
    static int fd = -1;
    static pid_t owner = 0;
    if (fd >= 0 && owner == ::getpid())
        return fd;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    // One lock for all processes of this user, whatever their environment.
    // It is an empty file that stays; another user's file is refused.
    std::string name = "/vel-" + std::to_string(::geteuid()) + ".lock";
    fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        fd = -1;
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    owner = ::getpid();
    return fd;
}

// The segments this process holds, by shm name, so that every handle of one
// process shares one mapping.
std::unordered_map<std::string, std::weak_ptr<SharedSegment>>& Registry()
{
    static auto* r = new std::unordered_map<std::string, std::weak_ptr<SharedSegment>>;
    return *r;
}

bool SameProcess(const ProcessStamp& a, const ProcessStamp& b)
{
    return a.pid == b.pid && a.start == b.start;
}

// Clears the slots of dead holders; true when a live one remains.
bool PruneHolders(Header* h)
{
    // Goes through the whole table even after a live holder is found, because the dead slots
    // behind it must be cleared too.
    bool live = false;
    for (Holder& slot : h->holders) {
        if (slot.who.pid == 0)
            continue;
        if (IsProcessAlive(slot.who))
            live = true;
        else
            slot = Holder{};
    }
    return live;
}

bool AddHolder(Header* h)
{
    ProcessStamp me = CurrentProcessStamp();
    // The first free slot is only remembered, since this process may have a slot further on. With
    // slot 0 free and slot 1 ours, the count of slot 1 goes up and slot 0 stays free.
    Holder* free = nullptr;
    for (Holder& slot : h->holders) {
        if (slot.who.pid != 0 && SameProcess(slot.who, me)) {
            ++slot.count;
            return true;
        }
        if (slot.who.pid == 0 && free == nullptr)
            free = &slot;
    }
    if (free == nullptr)
        return false;
    free->who = me;
    free->count = 1;
    return true;
}

void RemoveHolder(Header* h)
{
    ProcessStamp me = CurrentProcessStamp();
    for (Holder& slot : h->holders) {
        if (slot.who.pid != 0 && SameProcess(slot.who, me)) {
            // The slot is freed only at zero, so a process that holds two objects of this name
            // stays a holder when one goes.
            if (--slot.count == 0)
                slot = Holder{};
            return;
        }
    }
}

} // namespace

std::string SegmentNamePrefix()
{
    const char* ns = std::getenv("VEL_KERNEL_NAMESPACE");
    // User 1000 with the name space "test" gets "vel-1000.test.". The closing dot keeps "test"
    // from also matching names of "test2".
    return "vel-" + std::to_string(::geteuid()) + "." + Escape(ns ? ns : "") + ".";
}

std::string SegmentName(SegmentKind kind, const std::string& name)
{
    std::string escaped = Escape(name);
    if (escaped.size() > 160) {
        // Too long for the host: a cut form with a hash of the whole name
        // ('~' never occurs in an escaped name, so no plain name equals it).
        char tail[40];
        // The cut form is 120 + 1 + 16 + 8 = 145 characters for names under 4 GB. A name of 200
        // letters keeps its first 120 and ends in its hash and 000000c8, its length in hex.
        std::snprintf(tail, sizeof tail, "~%016llx%08zx", static_cast<unsigned long long>(Fnv1a(name)), name.size());
        escaped = escaped.substr(0, 120) + tail;
    }
    return "/" + SegmentNamePrefix() + static_cast<char>(kind) + "." + escaped;
}

namespace {
// The file lock as this thread holds it; depth 0 means not held. Nested locks copy the descriptor
// from here.
thread_local int t_lockDepth = 0;
thread_local int t_lockFd = -1;
} // namespace

// The thread mutex comes first, in the initialiser: all threads share one descriptor, and flock
// does not keep users of the same descriptor apart. If the file lock fails, m_fd stays -1 and the
// mutex is still held until destruction.
NameLock::NameLock() : m_threads(ThreadLock())
{
    if (t_lockDepth > 0) {   // nested on this thread: the outer lock covers it
        ++t_lockDepth;
        m_fd = t_lockFd;
        return;
    }
    int fd = LockFile();
    if (fd < 0)
        return;
    while (::flock(fd, LOCK_EX) != 0) {
        // A signal can interrupt the wait, which is then simply started again.
        if (errno != EINTR) {
            SetLastError(ErrorFromErrno(errno));
            return;
        }
    }
    m_fd = fd;
    t_lockFd = fd;
    t_lockDepth = 1;
}

NameLock::~NameLock()
{
    // A failed lock never raised the depth, so it must not lower it.
    if (m_fd < 0)
        return;
    // The file lock goes before the thread mutex, which the member's destructor releases after
    // this body. In the other order, a second thread could take the file lock on the shared
    // descriptor and lose it here.
    if (--t_lockDepth == 0) {
        ::flock(m_fd, LOCK_UN);
        t_lockFd = -1;
    }
}

namespace {
// Field 22 (start time) and the state of /proc/<pid>/stat; false when the
// process does not exist.
bool ReadStat(int32_t pid, char* state, uint64_t* start)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    // The process name stands in parentheses and may itself contain blanks and ')', so the fields
    // are counted from the last ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // After the name: state is field 3, start time field 22.
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field))
            return false;
        if (i == 3)
            *state = field.empty() ? '?' : field[0];
    }
    *start = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}
} // namespace

ProcessStamp CurrentProcessStamp()
{
    static ProcessStamp stamp;
    static pid_t cached = 0;
    pid_t pid = ::getpid();
    // After a fork the pid differs from the cached one, so the child reads its own start time
    // instead of using its parent's.
    if (cached != pid) {
        char state = 0;
        stamp = ProcessStamp{};
        stamp.pid = pid;
        ReadStat(pid, &state, &stamp.start);
        cached = pid;
    }
    return stamp;
}

bool IsProcessAlive(const ProcessStamp& stamp)
{
    char state = 0;
    uint64_t start = 0;
    if (stamp.pid <= 0 || !ReadStat(stamp.pid, &state, &start))
        return false;
    if (state == 'Z' || state == 'X' || state == 'x')
        return false;
    // A slot with pid 500 and start 9000 is dead if the present process 500 started at 12000.
    return start == stamp.start;
}

size_t SharedSegment::HeaderBytes()
{
    long page = ::sysconf(_SC_PAGESIZE);
    // With 4096-byte pages this is exactly one page; with 16384-byte pages it is 16384, so the
    // data behind it starts at an offset that mmap accepts.
    size_t need = kPayloadOffset + kPayloadSize;
    return page > 0 ? (need + page - 1) / page * page : need;
}

uint64_t SharedSegment::DataSize() const
{
    return static_cast<Header*>(m_header)->dataSize;
}

DWORD SharedSegment::Protect() const
{
    return static_cast<Header*>(m_header)->protect;
}

// A process that ends normally gives up its names, as if it had closed its
// handles; the objects stay usable by whatever still runs in it. (A process
// that ends otherwise leaves its names to the stale test.)
void ReleaseNamesAtExit()
{
    NameLock lock;
    for (auto& entry : Registry()) {
        std::shared_ptr<SharedSegment> seg = entry.second.lock();
        if (!seg || seg->m_name.empty() || seg->m_header == nullptr)
            continue;
        Header* header = static_cast<Header*>(seg->m_header);
        ProcessStamp me = CurrentProcessStamp();
        // The whole slot goes, whatever its count, because the objects left alive will not lower
        // it any more once their names are cleared.
        for (Holder& slot : header->holders) {
            if (slot.who.pid != 0 && SameProcess(slot.who, me))
                slot = Holder{};
        }
        if (!PruneHolders(header))
            ::shm_unlink(seg->m_name.c_str());
        // With an empty name the destructor leaves the registry alone. This matters as soon as seg
        // goes out of scope, while the loop is still walking the registry.
        seg->m_name.clear();
    }
    Registry().clear();
}

std::shared_ptr<SharedSegment> SharedSegment::Open(SegmentKind kind, const char* name, bool create, uint64_t dataSize,
                                                   DWORD protect, Init init, bool* existed)
{
    *existed = false;
    const size_t headerBytes = HeaderBytes();
    std::shared_ptr<SharedSegment> seg(new SharedSegment);
    bool named = name != nullptr && name[0] != '\0';

    if (!named) {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        seg->m_fd = ::memfd_create("vel-kernel-object", MFD_CLOEXEC);
    } else {
        NameLock lock;
        if (!lock.ok())
            return nullptr;
        // A static local, so the exit handler is registered once, at the first named open.
        static bool s_exitHook = std::atexit(ReleaseNamesAtExit) == 0;
        (void)s_exitHook;
        seg->m_name = SegmentName(kind, name);
        auto& registry = Registry();
        auto known = registry.find(seg->m_name);
        if (known != registry.end()) {
            // The holder count stays as it is, since it counts objects and this one is shared. The
            // size, protection and init passed in are ignored for a segment that already exists.
            if (std::shared_ptr<SharedSegment> live = known->second.lock()) {
                *existed = true;
                return live;
            }
        }
        int fd = ::shm_open(seg->m_name.c_str(), O_RDWR, 0600);
        if (fd >= 0) {
            struct stat st;
            void* h = MAP_FAILED;
            // A shorter file is not mapped, because touching pages past its end would raise
            // SIGBUS.
            if (::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= headerBytes)
                h = ::mmap(nullptr, headerBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            Header* header = static_cast<Header*>(h == MAP_FAILED ? nullptr : h);
            // The magic is tested before the other fields, as a half-made segment may not have
            // them filled in yet.
            bool valid = header != nullptr && header->magic == kMagic &&
                         header->kind == static_cast<uint32_t>(kind) &&
                         static_cast<uint64_t>(st.st_size) >= headerBytes + header->dataSize;
            bool live = valid && PruneHolders(header);
            if (live && AddHolder(header)) {
                seg->m_fd = fd;
                seg->m_header = header;
                *existed = true;
                registry[seg->m_name] = seg;
                return seg;
            }
            if (header != nullptr)
                ::munmap(header, headerBytes);
            ::close(fd);
            if (live) {
                SetLastError(ERROR_TOO_MANY_OPEN_FILES);   // every holder slot taken
                seg->m_name.clear();
                return nullptr;
            }
            // Stale: left by processes that are gone (or by a create that
            // died half-way). It no longer exists.
            ::shm_unlink(seg->m_name.c_str());
        } else if (errno != ENOENT) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
        if (!create) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        // O_EXCL makes this fail rather than take over a segment that appeared under the name in
        // the meantime.
        seg->m_fd = ::shm_open(seg->m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (seg->m_fd < 0) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
        // From here a failure removes the half-made segment again.
        struct Undo {
            // Runs before the NameLock is released, so no other opener sees the half-made segment.
            // Clearing the name keeps the destructor from handling it again.
            SharedSegment* s;
            bool armed = true;
            ~Undo()
            {
                if (armed) {
                    ::shm_unlink(s->m_name.c_str());
                    s->m_name.clear();
                }
            }
        } undo{seg.get()};
        if (!seg->Format(kind, dataSize, protect, init, true))
            return nullptr;
        undo.armed = false;
        registry[seg->m_name] = seg;
        return seg;
    }

    if (seg->m_fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    if (!seg->Format(kind, dataSize, protect, init, false))
        return nullptr;
    return seg;
}

bool SharedSegment::Format(SegmentKind kind, uint64_t dataSize, DWORD protect, Init init, bool bHeld)
{
    const size_t headerBytes = HeaderBytes();
    // Sizing comes first: the header can only be written once the file has pages behind it.
    if (!Commit(headerBytes + dataSize))
        return false;
    void* h = ::mmap(nullptr, headerBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (h == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    m_header = h;
    Header* header = static_cast<Header*>(h);
    header->kind = static_cast<uint32_t>(kind);
    header->dataSize = dataSize;
    header->protect = protect;
    if (init != nullptr)
        init(Payload());
    if (bHeld)
        AddHolder(header);
    // Last: only a segment whose payload is ready counts as made.
    header->magic = kMagic;
    return true;
}

bool SharedSegment::Commit(uint64_t bytes)
{
    long page = ::sysconf(_SC_PAGESIZE);
    // With 4096-byte pages, a 4096-byte header and 10000 bytes of data make 14096, which is
    // rounded to 16384.
    uint64_t rounded = page > 0 ? (bytes + page - 1) / page * page : bytes;
    // off_t is signed, so a larger value would turn negative in the casts below.
    if (rounded > static_cast<uint64_t>(INT64_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (::ftruncate(m_fd, static_cast<off_t>(rounded)) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    // Reserve the memory now: a full shared-memory file system then fails
    // here instead of killing a later writer with SIGBUS.
    int err = ::posix_fallocate(m_fd, 0, static_cast<off_t>(rounded));
    // posix_fallocate returns its error and does not set errno.
    if (err != 0) {
        SetLastError(err == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(err));
        return false;
    }
    return true;
}

SharedSegment::~SharedSegment()
{
    if (!m_name.empty()) {
        NameLock lock;
        auto& registry = Registry();
        auto it = registry.find(m_name);
        // Another thread may have reopened the name since the last reference went; its entry is
        // then not expired and must stay. Its open raised the count to 2, so RemoveHolder leaves 1
        // and the name survives.
        if (it != registry.end() && it->second.expired())
            registry.erase(it);
        if (m_header != nullptr) {
            Header* header = static_cast<Header*>(m_header);
            RemoveHolder(header);
            if (!PruneHolders(header))
                ::shm_unlink(m_name.c_str());
        }
    }
    // A kept mapping stays valid although the descriptor is closed below.
    if (m_header != nullptr && !m_keepMapped)
        ::munmap(m_header, HeaderBytes());
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<std::string> ListNamedKernelObjects()
{
    std::vector<std::string> names;
    std::string prefix = SegmentNamePrefix();
    if (DIR* dir = ::opendir("/dev/shm")) {
        // Holders are not tested, so segments left by dead processes are listed too. The user's
        // lock file has no dot after "lock" and never matches the prefix.
        while (dirent* e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
                names.push_back(std::string("/") + e->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vel
