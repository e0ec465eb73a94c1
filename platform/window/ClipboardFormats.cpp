// Registered clipboard formats: one table of names for all processes of
// this user, in shared memory, so that a name has the same number in each.
// Like the platform's, a format stays registered for the rest of the
// session: entries are only ever added.
#include "platform/window/Clipboard.h"

#include "platform/core/CString.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMagic = 0x46504C43;   // "CLPF"
constexpr UINT kFirstFormat = 0xC000;
constexpr size_t kEntries = 0x4000;   // 0xC000 to 0xFFFF
constexpr size_t kMaxName = 255;

struct Entry {
    uint32_t used;
    char name[kMaxName + 1];
};

struct Table {
    uint32_t magic;
    uint32_t reserved;
    Entry entries[kEntries];
};

std::string Upper(const char* s)
{
    std::string out;
    for (; *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (IsDBCSLeadByte(c) && s[1] != '\0') {   // a double-byte character stays as it is
            out += *s++;
            out += *s;
            continue;
        }
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return out;
}

// The table of this user's session, outside every kernel name space.
std::string TableName() { return "/vel-" + std::to_string(::geteuid()) + "-clipboard-formats"; }

// Maps the table while the name lock is held; table() is null on failure.
class OpenTable {
public:
    OpenTable()
    {
        if (!m_lock.ok())
            return;
        int fd = ::shm_open(TableName().c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) != 0 ||
            (static_cast<size_t>(st.st_size) < sizeof(Table) && ::ftruncate(fd, sizeof(Table)) != 0)) {
            ::close(fd);
            return;
        }
        void* p = ::mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED)
            return;
        m_table = static_cast<Table*>(p);
        if (m_table->magic != kMagic) {
            std::memset(static_cast<void*>(m_table), 0, sizeof(Table));
            m_table->magic = kMagic;
        }
    }
    ~OpenTable()
    {
        if (m_table)
            ::munmap(m_table, sizeof(Table));
    }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    Table* table() const { return m_table; }

private:
    vel::NameLock m_lock;
    Table* m_table = nullptr;
};

// What this process has looked up already (the table never changes an entry).
std::map<std::string, UINT>& Known()
{
    static std::map<std::string, UINT> known;
    return known;
}

} // namespace

UINT RegisterClipboardFormat(LPCTSTR lpszFormat)
{
    size_t n = lpszFormat ? std::strlen(lpszFormat) : 0;
    if (n == 0 || n > kMaxName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = Upper(lpszFormat);
    auto known = Known().find(key);
    if (known != Known().end())
        return known->second;
    OpenTable t;
    if (!t.table()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    for (size_t i = 0; i < kEntries; ++i) {
        Entry& e = t.table()->entries[i];
        if (e.used == kMagic && Upper(std::string(e.name, strnlen(e.name, sizeof e.name)).c_str()) == key) {
            Known()[key] = static_cast<UINT>(kFirstFormat + i);
            return static_cast<UINT>(kFirstFormat + i);
        }
        if (e.used != kMagic) {
            // The first free entry: the name goes in before the entry counts.
            std::memset(e.name, 0, sizeof e.name);
            std::memcpy(e.name, lpszFormat, n);
            e.used = kMagic;
            Known()[key] = static_cast<UINT>(kFirstFormat + i);
            return static_cast<UINT>(kFirstFormat + i);
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

int GetClipboardFormatName(UINT format, LPTSTR lpszFormatName, int cchMaxCount)
{
    if (format < kFirstFormat || format >= kFirstFormat + kEntries || !lpszFormatName || cchMaxCount <= 0)
        return 0;
    std::string name;
    {
        OpenTable t;
        if (!t.table())
            return 0;
        const Entry& e = t.table()->entries[format - kFirstFormat];
        if (e.used != kMagic)
            return 0;
        name.assign(e.name, strnlen(e.name, sizeof e.name));
    }
    size_t copy = std::min(name.size(), static_cast<size_t>(cchMaxCount - 1));
    std::memcpy(lpszFormatName, name.data(), copy);
    lpszFormatName[copy] = 0;
    return static_cast<int>(copy);
}
