/*
 * Keeps named, counted atoms in a fixed table in POSIX shared memory. Each public call builds an
 * OpenTable on its stack, which takes the name lock, maps the table and drops entries of dead
 * processes; the call then works on the entries, and the destructor unmaps the table. The segment
 * exists only while it is needed: an add creates it, and whichever call leaves it empty unlinks
 * it. An atom's value is its slot index plus kFirstAtom.
 */
#include "platform/kernel/Atom.h"

#include "platform/core/CString.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMagic = 0x4D4F5441;   // "ATOM"
constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kEntries = 1024;
constexpr size_t kMaxName = 255;

struct Entry {
    // Zero marks a free slot; lookups skip it whatever its name holds.
    uint32_t refs;
    uint32_t reserved;
    vel::ProcessStamp adder;   // the process that added it last
    char name[kMaxName + 1];
};

struct Table {
    uint32_t magic;
    uint32_t reserved;
    Entry entries[kEntries];
};

bool SameName(const char* a, const char* b)
{
    for (;;) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        // The second byte may fall in the range of ASCII letters, so folding it would merge
        // different characters: 0x83 0x61 and 0x83 0x41 stay distinct. A first byte right before
        // the terminator is compared alone, so the scan never steps past the end.
        if (IsDBCSLeadByte(x) && a[1] != '\0') {   // a double-byte character matches only itself
            if (x != y || a[1] != b[1])
                return false;
            a += 2;
            b += 2;
            continue;
        }
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
        if (x == 0)
            return true;
        ++a;
        ++b;
    }
}

// The table, mapped while the name lock is held. With create it is made
// when missing; without, a missing table reads as empty (table() null).
class OpenTable {
public:
    explicit OpenTable(bool create)
    {
        if (!m_lock.ok())
            return;
        m_name = vel::SegmentName(vel::SegmentKind::Atoms, "table");
        int fd = ::shm_open(m_name.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
        if (fd < 0) {
            // A missing segment is only noted here, leaving the choice of error to the caller;
            // other failures set theirs at once.
            m_missing = errno == ENOENT;
            if (!m_missing)
                SetLastError(vel::ErrorFromErrno(errno));
            return;
        }
        struct stat st;
        // A newly created segment has size 0 and must be grown before mapping. posix_fallocate
        // reserves the memory now, so a shortage shows up as an error here and not as a fault on a
        // later write.
        bool fresh = ::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) < sizeof(Table);
        if (fresh && (::ftruncate(fd, sizeof(Table)) != 0 || ::posix_fallocate(fd, 0, sizeof(Table)) != 0)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            ::close(fd);
            return;
        }
        void* p = ::mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) {
            SetLastError(vel::ErrorFromErrno(errno));
            return;
        }
        m_table = static_cast<Table*>(p);
        if (m_table->magic != kMagic) {   // new, or left half-made by a crash
            std::memset(static_cast<void*>(m_table), 0, sizeof(Table));
            m_table->magic = kMagic;
        }
        // Atoms whose adder is gone go with it.
        for (Entry& e : m_table->entries) {
            if (e.refs != 0 && !vel::IsProcessAlive(e.adder))
                e = Entry{};
        }
    }
    ~OpenTable()
    {
        if (m_table == nullptr)
            return;
        // The unlink happens with the lock still held, as m_lock is destroyed only after this
        // body. Otherwise another process could map the old segment just before its name vanished.
        bool empty = true;
        for (const Entry& e : m_table->entries)
            empty = empty && e.refs == 0;
        ::munmap(m_table, sizeof(Table));
        if (empty)
            ::shm_unlink(m_name.c_str());
    }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    Table* table() const { return m_table; }
    bool missing() const { return m_missing; }

    Entry* Find(LPCSTR name) const
    {
        for (Entry& e : m_table->entries) {
            if (e.refs != 0 && SameName(e.name, name))
                return &e;
        }
        return nullptr;
    }

private:
    vel::NameLock m_lock;
    std::string m_name;
    Table* m_table = nullptr;
    bool m_missing = false;
};

bool ValidName(LPCSTR s)
{
    size_t n = s != nullptr ? std::strlen(s) : 0;
    if (n == 0 || n > kMaxName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

ATOM GlobalAddAtomA(LPCSTR lpString)
{
    if (!ValidName(lpString))
        return 0;
    OpenTable t(true);
    if (t.table() == nullptr)
        return 0;
    Entry* e = t.Find(lpString);
    if (e == nullptr) {
        // Takes the lowest free slot, so the value of a deleted atom can be given out again.
        for (Entry& candidate : t.table()->entries) {
            if (candidate.refs == 0) {
                e = &candidate;
                break;
            }
        }
        if (e == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // ValidName limits the name to 255 bytes, so clearing all 256 first leaves a terminating
        // zero.
        std::memset(e->name, 0, sizeof e->name);
        std::memcpy(e->name, lpString, std::strlen(lpString));
    }
    ++e->refs;
    // The latest adder replaces the earlier one, and the atom's lifetime then follows that
    // process.
    e->adder = vel::CurrentProcessStamp();
    // Slot 5 gives 0xC005; the last slot, 1023, gives 0xC3FF.
    return static_cast<ATOM>(kFirstAtom + (e - t.table()->entries));
}

ATOM GlobalFindAtomA(LPCSTR lpString)
{
    if (!ValidName(lpString))
        return 0;
    OpenTable t(false);
    Entry* e = t.table() != nullptr ? t.Find(lpString) : nullptr;
    if (e == nullptr) {
        // Not found covers both a table without the name and no table at all; after any other open
        // failure the error is left as it was.
        if (t.table() != nullptr || t.missing())
            SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<ATOM>(kFirstAtom + (e - t.table()->entries));
}

ATOM GlobalDeleteAtom(ATOM nAtom)
{
    // Checked before the value serves as an index: 0xC000 to 0xC3FF pass.
    if (nAtom < kFirstAtom || nAtom >= kFirstAtom + kEntries) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    OpenTable t(false);
    Entry* e = t.table() != nullptr ? &t.table()->entries[nAtom - kFirstAtom] : nullptr;
    if (e == nullptr || e->refs == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    // Clearing the slot at the last delete frees it for reuse, and lets the destructor see an
    // empty table.
    if (--e->refs == 0)
        *e = Entry{};
    return 0;
}
