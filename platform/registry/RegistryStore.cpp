/*
 * Keeps a tree of named keys and typed values in memory and mirrors it to a line-based text file
 * that several processes may share. Read goes through Refresh, which compares the file's stamp
 * with the remembered one and parses the text again when they differ. Change takes the lock,
 * refreshes, runs the caller's function on the tree and hands the result to Save, which writes a
 * temporary file and renames it over the store. Parse reads back what Serialise writes, and the
 * pair also serves as undo: text taken before a change rebuilds the tree when the change or its
 * write fails.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vel_registry {

namespace {

// One flag for the whole process, not one per store: the first Save that reaches the check acts on
// it and clears it.
bool g_crashAfterTemp = false;
// 64 MiB. A longer file makes ReadWhole fail, and Refresh then treats the store as unreadable.
constexpr size_t kMaxStoreBytes = 64u << 20;
const char kHeader[] = "VELMORIA-REGISTRY 1";

// Lead bytes of two-byte characters in code page 932. The byte after one belongs to the same
// character, so it must not be taken for a separator or a letter.
bool IsLead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Spaces and line feeds delimit fields and lines, and a lone @ marks the unnamed value, so these
// bytes are written as % and two hex digits, as are % itself and bytes outside printable ASCII. A
// value really named "@" becomes "%40" and stays distinct from the unnamed one.
void Escape(const std::string& in, std::string& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : in) {
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '@') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be present: in "A%2" the % is at 1, 1 + 2 reaches the size 3, and the
        // text is refused.
        if (i + 2 >= in.size()) return false;
        int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Writes a key before its sub-keys, with the full path on each K line, so Parse needs only the
// latest K line to place a value. A value "A b" of type 1 with the bytes 41 00 becomes "V A%20b 1
// 4100". Empty data leaves the line ending in a space, which Parse needs to find the end of the
// type.
void SerialiseKey(const RegKey& key, const std::string& path, std::string& out)
{
    out += "K";
    if (!path.empty()) {
        out += ' ';
        Escape(path, out);
    }
    out += '\n';
    static const char hex[] = "0123456789ABCDEF";
    for (const RegValue& v : key.values) {
        out += "V ";
        if (v.name.empty())
            out += '@';
        else
            Escape(v.name, out);
        out += ' ';
        out += std::to_string(v.type);
        out += ' ';
        for (BYTE b : v.data) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += '\n';
    }
    for (const auto& sub : key.subKeys)
        SerialiseKey(*sub.second, path.empty() ? sub.second->name : path + "\\" + sub.second->name, out);
}

bool ReadWhole(int fd, std::string& text)
{
    text.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<size_t>(n));
        // Checked after each block, so the text can pass the limit by at most one buffer before
        // reading stops.
        if (text.size() > kMaxStoreBytes) return false;
    }
}

bool WriteWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take fewer bytes than asked, hence the loop; a result of zero counts as
        // failure so that the loop cannot spin without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// For "/a/b/store" the loop makes "/a" and then "/a/b"; starting at position 1 skips the leading
// slash. EEXIST is accepted because the folder may be there already or another process may have
// just made it.
bool MakeFolders(const std::string& file)
{
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = file.substr(0, slash);
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Holds the store's lock file locked for the life of the object.
class StoreLock {
public:
    explicit StoreLock(const std::string& file)
    {
        if (!MakeFolders(file)) return;
        // The lock has its own file because Save replaces the store by rename: a lock on the store
        // itself would stay with the old inode while another process locked the new one.
        m_fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0) close(m_fd); // releases the lock
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

// Appends to parts without clearing it, so callers start with an empty vector. A null or empty
// path adds nothing, which Parse takes as the root.
bool SplitKeyPath(const char* path, std::vector<std::string>& parts)
{
    if (!path) return true;
    std::string part;
    auto flush = [&]() {
        if (part.size() > kMaxKeyNameLength) return false;
        if (!part.empty()) parts.push_back(part);
        part.clear();
        return true;
    };
    for (const char* p = path; *p; ++p) {
        // A lead byte at the very end has no trail byte and is handled like an ordinary byte, so p
        // does not step over the terminating zero.
        if (IsLead(static_cast<BYTE>(*p)) && p[1]) {
            // A double-byte character: its trail byte may be 0x5C ('\').
            part += *p++;
            part += *p;
            continue;
        }
        if (*p == '\\') {
            if (!flush()) return false;
            continue;
        }
        part += *p;
    }
    return flush();
}

std::string Fold(const std::string& name)
{
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        BYTE c = static_cast<BYTE>(out[i]);
        // A trail byte can have the value of a lower-case letter (0x61 to 0x7A); changing it would
        // turn the character into a different one.
        if (IsLead(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
    }
    return out;
}

RegKey* RegKey::Sub(const std::string& n) const
{
    auto it = subKeys.find(Fold(n));
    return it == subKeys.end() ? nullptr : it->second.get();
}

// The pointer refers into the values vector, so adding or removing values may invalidate it.
RegValue* RegKey::Value(const std::string& n)
{
    std::string folded = Fold(n);
    for (RegValue& v : values)
        if (Fold(v.name) == folded) return &v;
    return nullptr;
}

std::string Serialise(const RegKey& root)
{
    std::string out = kHeader;
    out += '\n';
    SerialiseKey(root, std::string(), out);
    return out;
}

// Rebuilds the tree inside the caller's object, so pointers to its former sub-keys and values
// become invalid. After false, root holds whatever came before the bad line. Empty text is
// accepted as an empty tree, but other text must begin with the header line.
bool Parse(const std::string& text, RegKey& root)
{
    root = RegKey();
    size_t pos = 0;
    bool header = false;
    RegKey* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        if (line[0] == 'K' && (line.size() == 1 || line[1] == ' ')) {
            std::string path;
            if (line.size() > 2 && !Unescape(line.substr(2), path)) return false;
            current = &root;
            std::vector<std::string> parts;
            if (!SplitKeyPath(path.c_str(), parts)) return false;
            for (const std::string& part : parts) {
                // Missing parents are created on the way down, so a key line need not follow its
                // parent's. A key that exists already keeps its first spelling.
                std::unique_ptr<RegKey>& slot = current->subKeys[Fold(part)];
                if (!slot) {
                    slot.reset(new RegKey);
                    slot->name = part;
                }
                current = slot.get();
            }
            continue;
        }
        // current is null until the first key line, so a value line ahead of it falls through to
        // the final return false.
        if (line.compare(0, 2, "V ") == 0 && current) {
            size_t a = line.find(' ', 2);
            if (a == std::string::npos) return false;
            size_t b = line.find(' ', a + 1);
            if (b == std::string::npos) return false;
            RegValue v;
            std::string name = line.substr(2, a - 2);
            if (name != "@" && !Unescape(name, v.name)) return false;
            std::string type = line.substr(a + 1, b - a - 1);
            // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; the range
            // check after the loop refuses 4294967296 and above.
            if (type.empty() || type.size() > 10) return false;
            unsigned long long t = 0;
            for (char c : type) {
                if (c < '0' || c > '9') return false;
                t = t * 10 + static_cast<unsigned>(c - '0');
            }
            if (t > 0xFFFFFFFFull) return false;
            v.type = static_cast<DWORD>(t);
            std::string hex = line.substr(b + 1);
            if (hex.size() % 2) return false;
            v.data.reserve(hex.size() / 2);
            for (size_t i = 0; i < hex.size(); i += 2) {
                int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
                if (hi < 0 || lo < 0) return false;
                v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
            }
            // A repeated name, compared without regard to case, replaces the earlier value at its
            // place in the order.
            if (RegValue* old = current->Value(v.name))
                *old = std::move(v);
            else
                current->values.push_back(std::move(v));
            continue;
        }
        return false;
    }
    return header || text.empty();
}

void RegistryStore::CrashAfterTempWrite(bool enable) { g_crashAfterTemp = enable; }

// Brings m_root in line with the file. Success does not mean the file was readable: a bad one
// gives an empty tree and sets m_unreadable.
LONG RegistryStore::Refresh()
{
    struct stat st;
    if (stat(m_file.c_str(), &st) != 0) {
        if (errno != ENOENT) return ERROR_CANTREAD;
        // No store yet: an empty tree.
        if (!m_loaded || m_stamp[1] != 0) {
            m_root.reset(new RegKey);
            std::memset(m_stamp, 0, sizeof m_stamp);
            m_unreadable = false;
            m_loaded = true;
        }
        return ERROR_SUCCESS;
    }
    // The stamp is taken before the file is opened. If another process replaces the file in
    // between, newer text is kept under the older stamp, and the next call sees a difference and
    // loads again.
    long long stamp[4] = {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
                          static_cast<long long>(st.st_size),
                          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    if (m_loaded && std::memcmp(stamp, m_stamp, sizeof stamp) == 0) return ERROR_SUCCESS;
    int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ERROR_CANTREAD;
    std::string text;
    bool ok = ReadWhole(fd, text);
    close(fd);
    std::unique_ptr<RegKey> root(new RegKey);
    m_unreadable = !ok || !Parse(text, *root);
    if (m_unreadable) root.reset(new RegKey);
    m_root = std::move(root);
    // Recorded for an unreadable file too, so the same bad text is not parsed again on each call.
    std::memcpy(m_stamp, stamp, sizeof stamp);
    m_loaded = true;
    return ERROR_SUCCESS;
}

// Takes no lock, because writers swap in a finished file by rename. The tree stays owned by the
// store, and a later Read or Change may replace it.
LONG RegistryStore::Read(const RegKey*& root)
{
    root = nullptr;
    LONG r = Refresh();
    if (r == ERROR_SUCCESS) root = m_root.get();
    return r;
}

LONG RegistryStore::Save(const RegKey& root)
{
    std::string text = Serialise(root);
    std::string tmp = m_file + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return ERROR_CANTWRITE;
    // The data must reach the disk before the rename; otherwise a power failure could leave the
    // store's name on an incomplete file.
    bool ok = WriteWhole(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (!ok) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    if (g_crashAfterTemp) {
        // As if the process died here: the store file is untouched and what
        // this process holds in memory is gone.
        g_crashAfterTemp = false;
        m_root.reset();
        m_loaded = false;
        return ERROR_CANTWRITE;
    }
    if (m_unreadable) {
        // Keep a store that could not be read instead of overwriting it.
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, ".unreadable-%lld", static_cast<long long>(std::time(nullptr)));
        rename(m_file.c_str(), (m_file + stamp).c_str());
        m_unreadable = false;
    }
    if (rename(tmp.c_str(), m_file.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    // Syncing the folder makes the rename itself durable, not just the file's contents.
    size_t slash = m_file.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_file.substr(0, slash));
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    struct stat st;
    // Remembering the stamp of our own write lets the next Refresh keep the tree in memory. If
    // stat fails, clearing m_loaded forces a reload instead.
    if (stat(m_file.c_str(), &st) == 0) {
        m_stamp[0] = static_cast<long long>(st.st_dev);
        m_stamp[1] = static_cast<long long>(st.st_ino);
        m_stamp[2] = static_cast<long long>(st.st_size);
        m_stamp[3] = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    } else {
        m_loaded = false;
    }
    return ERROR_SUCCESS;
}

// The callback must set changed before it returns an error if it has touched the tree, since only
// then is the tree restored. Success with changed left false skips the write and keeps the tree as
// the callback left it.
LONG RegistryStore::Change(const std::function<LONG(RegKey& root, bool& changed)>& change)
{
    StoreLock lock(m_file);
    if (!lock.Held()) return ERROR_CANTWRITE;
    // Refreshed after the lock is taken, so the change builds on what the last writer left and
    // does not overwrite it.
    LONG r = Refresh();
    if (r != ERROR_SUCCESS) return r;
    // A change that fails, or whose write fails, is undone in memory too.
    std::string before = Serialise(*m_root);
    bool changed = false;
    r = change(*m_root, changed);
    if (r != ERROR_SUCCESS || !changed) {
        if (changed) Parse(before, *m_root);
        return r;
    }
    LONG w = Save(*m_root);
    // m_root is null after the simulated crash; there is nothing to restore then, and the next
    // Refresh loads the file.
    if (w != ERROR_SUCCESS && m_root) {
        Parse(before, *m_root);
    }
    return w;
}

} // namespace vel_registry
