/*
 * Finds the resource section of a program and reads or replaces the .res bytes in it. The running
 * program's copy is reached in memory through a weak symbol. For another file, ReadSection and
 * WriteSection open it, let LocateInFile walk its ELF section headers and then work at the offset
 * found. The functions that return a DWORD give 0 for success and otherwise a Win32 error number,
 * which the caller has to set as the last error.
 */
#include "platform/resources/ResourceSection.h"

#include "platform/core/Cp932.h"
#include "platform/resources/ResFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Defined by the resource object that vel_add_resources links into a program;
// absent (null) in programs without resources.
extern "C" const unsigned char vel_res_section[] __attribute__((weak));

namespace vel_res {

const char kSectionName[] = ".velres";

namespace {

constexpr DWORD kErrFileNotFound = 2;
constexpr DWORD kErrPathNotFound = 3;
constexpr DWORD kErrAccessDenied = 5;
constexpr DWORD kErrNotEnoughMemory = 8;
constexpr DWORD kErrBadExeFormat = 193;
constexpr DWORD kErrWriteFault = 29;
constexpr DWORD kErrReadFault = 30;
const BYTE kMagic[8] = {'V', 'E', 'L', 'R', 'E', 'S', 0, 1};

// Builds a little-endian number from its highest byte down: the bytes 34 12 give 0x1234.
uint64_t Get(const BYTE* p, int n)
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// ETXTBSY, reported when a running program is opened for writing, counts as access denied. An
// errno not listed becomes a read fault.
DWORD ErrnoToError(int e)
{
    switch (e) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return kErrAccessDenied;
    default: return kErrReadFault;
    }
}

// pread may deliver less than asked, so the loop goes on from where it stopped. Reaching the end
// of the file before n bytes is a failure.
bool ReadAll(int fd, uint64_t offset, BYTE* out, size_t n)
{
    while (n) {
        ssize_t r = pread(fd, out, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        out += r;
        offset += static_cast<uint64_t>(r);
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, uint64_t offset, const BYTE* in, size_t n)
{
    while (n) {
        ssize_t r = pwrite(fd, in, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        in += r;
        offset += static_cast<uint64_t>(r);
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Section lookup through the file: reads only the headers and names.
DWORD LocateInFile(int fd, uint64_t fileSize, SectionLocation& where)
{
    BYTE ident[64] = {};
    // A 32-bit ELF header has 52 bytes and a 64-bit one has 64. A file of 52 to 63 bytes is read
    // as the short form, and the 64-bit form is refused for it below.
    if (fileSize < 52 || !ReadAll(fd, 0, ident, fileSize < 64 ? 52 : 64)) return kErrBadExeFormat;
    if (std::memcmp(ident, "\x7f" "ELF", 4) != 0 || ident[5] != 1) return kErrBadExeFormat;
    bool is64 = ident[4] == 2;
    if (!is64 && ident[4] != 1) return kErrBadExeFormat;
    if (is64 && fileSize < 64) return kErrBadExeFormat;
    uint64_t shoff = is64 ? Get(ident + 0x28, 8) : Get(ident + 0x20, 4);
    uint64_t shentsize = is64 ? Get(ident + 0x3A, 2) : Get(ident + 0x2E, 2);
    uint64_t shnum = is64 ? Get(ident + 0x3C, 2) : Get(ident + 0x30, 2);
    uint64_t shstrndx = is64 ? Get(ident + 0x3E, 2) : Get(ident + 0x32, 2);
    uint64_t minEnt = is64 ? 64 : 40;
    if (shentsize < minEnt || shnum == 0 || shstrndx >= shnum) return kErrBadExeFormat;
    // Count and entry size are 16-bit values, so their product cannot overflow 64 bits. Comparing
    // with fileSize - shoff avoids a sum that could.
    if (shoff > fileSize || shnum * shentsize > fileSize - shoff) return kErrBadExeFormat;
    std::vector<BYTE> table(static_cast<size_t>(shnum * shentsize));
    if (!ReadAll(fd, shoff, table.data(), table.size())) return kErrBadExeFormat;
    auto field = [&](uint64_t index, int off64, int off32, int n64, int n32) {
        const BYTE* e = table.data() + index * shentsize;
        return is64 ? Get(e + off64, n64) : Get(e + off32, n32);
    };
    uint64_t strOff = field(shstrndx, 0x18, 0x10, 8, 4);
    uint64_t strSize = field(shstrndx, 0x20, 0x14, 8, 4);
    if (strOff > fileSize || strSize > fileSize - strOff || strSize > (16u << 20)) return kErrBadExeFormat;
    // The extra zero byte ends the last name even when the table does not, so strcmp below stays
    // inside the buffer.
    std::vector<BYTE> names(static_cast<size_t>(strSize) + 1, 0);
    if (strSize && !ReadAll(fd, strOff, names.data(), static_cast<size_t>(strSize))) return kErrBadExeFormat;
    for (uint64_t i = 0; i < shnum; ++i) {
        uint64_t nameOff = field(i, 0x00, 0x00, 4, 4);
        uint64_t type = field(i, 0x04, 0x04, 4, 4);
        // A SHT_NOBITS section takes no space in the file, so its offset and size describe no file
        // bytes.
        if (nameOff >= strSize || type == 8 /* SHT_NOBITS */) continue;
        if (std::strcmp(reinterpret_cast<const char*>(names.data() + nameOff), kSectionName) != 0) continue;
        uint64_t off = field(i, 0x18, 0x10, 8, 4);
        uint64_t size = field(i, 0x20, 0x14, 8, 4);
        if (off > fileSize || size > fileSize - off || size < kSectionHeaderSize) return kErrBadExeFormat;
        where.offset = off;
        where.capacity = size;
        return 0;
    }
    return kErrBadExeFormat;
}

} // namespace

// size must equal the capacity in the header, and the used count must fit in what remains after
// the 16 header bytes. res points into section, so it is valid as long as that buffer is.
bool SectionPayload(const BYTE* section, size_t size, const BYTE*& res, size_t& resSize)
{
    if (!section || size < kSectionHeaderSize || std::memcmp(section, kMagic, 8) != 0) return false;
    uint64_t capacity = Get(section + 8, 4);
    uint64_t used = Get(section + 12, 4);
    if (capacity != size || used > capacity - kSectionHeaderSize) return false;
    res = section + kSectionHeaderSize;
    resSize = static_cast<size_t>(used);
    return true;
}

const BYTE* OwnSection(size_t& size)
{
    size = 0;
    if (!vel_res_section) return nullptr;
    const BYTE* s = vel_res_section;
    if (std::memcmp(s, kMagic, 8) != 0) return nullptr;
    const BYTE* res = nullptr;
    // The symbol carries no length, so the section's own capacity field serves as the size.
    if (!SectionPayload(s, static_cast<size_t>(Get(s + 8, 4)), res, size)) return nullptr;
    return res;
}

// A section with a used count of 0 succeeds and leaves res empty. whereOut is written on success
// only.
DWORD ReadSection(const std::string& hostPath, std::vector<BYTE>& res, SectionLocation* whereOut)
{
    res.clear();
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoToError(errno);
    struct stat st;
    DWORD err = 0;
    SectionLocation where;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = kErrBadExeFormat;
    } else {
        err = LocateInFile(fd, static_cast<uint64_t>(st.st_size), where);
    }
    if (!err) {
        std::vector<BYTE> section(static_cast<size_t>(where.capacity));
        const BYTE* payload = nullptr;
        size_t payloadSize = 0;
        if (!ReadAll(fd, where.offset, section.data(), section.size()))
            err = kErrReadFault;
        else if (!SectionPayload(section.data(), section.size(), payload, payloadSize))
            err = kErrBadExeFormat;
        else
            res.assign(payload, payload + payloadSize);
    }
    close(fd);
    if (!err && whereOut) *whereOut = where;
    return err;
}

DWORD WriteSection(const std::string& hostPath, const std::vector<BYTE>& res)
{
    int fd = open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return ErrnoToError(errno);
    struct stat st;
    DWORD err = 0;
    SectionLocation where;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = kErrBadExeFormat;
    else
        err = LocateInFile(fd, static_cast<uint64_t>(st.st_size), where);
    if (!err) {
        BYTE head[kSectionHeaderSize];
        // The header in the file must be intact and agree with the section table before anything
        // is written over it.
        if (!ReadAll(fd, where.offset, head, sizeof head) || std::memcmp(head, kMagic, 8) != 0 ||
            Get(head + 8, 4) != where.capacity)
            err = kErrBadExeFormat;
    }
    // The capacity is fixed: a section of 4096 bytes takes at most 4080 bytes of resources. The
    // check precedes the first write, so a set that is too large leaves the file untouched.
    if (!err && res.size() > where.capacity - kSectionHeaderSize) err = kErrNotEnoughMemory;
    if (!err) {
        // Writing the whole capacity, zero-filled, wipes what a longer earlier set left behind and
        // keeps the file's size.
        std::vector<BYTE> section(static_cast<size_t>(where.capacity), 0);
        std::memcpy(section.data(), kMagic, 8);
        Put32(section.data() + 8, static_cast<DWORD>(where.capacity));
        Put32(section.data() + 12, static_cast<DWORD>(res.size()));
        if (!res.empty()) std::memcpy(section.data() + kSectionHeaderSize, res.data(), res.size());
        if (!WriteAll(fd, where.offset, section.data(), section.size()) || fsync(fd) != 0) err = kErrWriteFault;
    }
    // close can report a delayed write error, so its result counts, but it does not replace an
    // earlier error.
    if (close(fd) != 0 && !err) err = kErrWriteFault;
    return err;
}

bool HostPath(LPCTSTR path, std::string& host)
{
    host.clear();
    if (!path) return false;
    return vel::HostPathFromCp932(path, host);
}

} // namespace vel_res
