/*
 * Turns the bytes of a compiled resource file into a list of entries and back, and converts texts
 * between UTF-16 and code page 932. Parse walks the buffer with a bounds-checked cursor and fills
 * m_entries, which Find, Put and Remove search by type, name and language. Serialize writes the
 * entries in sorted order and leaves the list itself as it is. Names given by callers should pass
 * through ResName::FromArgument first, because its upper-casing is what lets them match stored
 * names.
 */
#include "platform/resources/ResFile.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A cursor over little-endian data. A number that does not fit returns false and leaves pos where
// it was. size is the absolute end of the readable range, not a length counted from pos.
struct Reader {
    const BYTE* p;
    size_t size;
    size_t pos = 0;

    // pos is compared first because aligning can push it past size, and size - pos would then wrap
    // to a huge value.
    bool Has(size_t n) const { return pos <= size && size - pos >= n; }
    bool U16(WORD& v)
    {
        if (!Has(2)) return false;
        v = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool U32(DWORD& v)
    {
        if (!Has(4)) return false;
        v = static_cast<DWORD>(p[pos]) | (static_cast<DWORD>(p[pos + 1]) << 8) |
            (static_cast<DWORD>(p[pos + 2]) << 16) | (static_cast<DWORD>(p[pos + 3]) << 24);
        pos += 4;
        return true;
    }
    bool Name(ResName& n)
    {
        WORD first;
        if (!U16(first)) return false;
        // 0xFFFF announces a number in the next word; any other nonzero word is already the first
        // character of a zero-terminated text.
        if (first == 0xFFFF) {
            n.isId = true;
            n.text.clear();
            return U16(n.id);
        }
        n.isId = false;
        n.id = 0;
        n.text.clear();
        if (first == 0) return false; // a name is a number or a text of at least one character
        WORD c = first;
        while (c != 0) {
            n.text.push_back(static_cast<char16_t>(c));
            if (!U16(c)) return false;
        }
        return true;
    }
};

void PutU16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutName(std::vector<BYTE>& out, const ResName& n)
{
    if (n.isId) {
        PutU16(out, 0xFFFF);
        PutU16(out, n.id);
        return;
    }
    for (char16_t c : n.text) PutU16(out, static_cast<WORD>(c));
    PutU16(out, 0);
}

void Align4(std::vector<BYTE>& out)
{
    while (out.size() % 4) out.push_back(0);
}

bool Convert(const char* to, const char* from, const char* in, size_t inBytes, std::string& out)
{
    out.clear();
    if (inBytes == 0) return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Four output bytes per input byte plus 16 leave room for both directions used here. The tail
    // is cut off afterwards, since dstLeft counts what iconv did not fill.
    std::string buf(inBytes * 4 + 16, '\0');
    char* src = const_cast<char*>(in);
    size_t srcLeft = inBytes;
    char* dst = &buf[0];
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    bool ok = r != static_cast<size_t>(-1) && srcLeft == 0;
    if (ok) {
        // A call without input lets iconv write out any state it still holds, so it must come
        // before the descriptor is closed.
        r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        ok = r != static_cast<size_t>(-1);
    }
    iconv_close(cd);
    if (!ok) return false;
    buf.resize(buf.size() - dstLeft);
    out.swap(buf);
    return true;
}

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

} // namespace

bool Utf16ToCp932(const std::u16string& in, std::string& out)
{
    std::string bytes;
    bytes.reserve(in.size() * 2);
    for (char16_t c : in) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return Convert("CP932", "UTF-16LE", bytes.data(), bytes.size(), out);
}

bool Cp932ToUtf16(const std::string& in, std::u16string& out)
{
    std::string bytes;
    out.clear();
    if (!Convert("UTF-16LE", "CP932", in.data(), in.size(), bytes)) return false;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
    return true;
}

bool ResName::FromArgument(LPCTSTR arg, ResName& out)
{
    out = ResName();
    // A value below 65536 is a number packed into the pointer, so it must be recognised before arg
    // is read as text. A null pointer lands here too and gives the number 0.
    if ((reinterpret_cast<ULONG_PTR>(arg) >> 16) == 0) {
        out.isId = true;
        out.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(arg));
        return true;
    }
    if (arg[0] == '#') {
        // "#123" names the number 123.
        unsigned long v = 0;
        const char* p = arg + 1;
        if (*p == '\0') return false;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9') return false;
            v = v * 10 + static_cast<unsigned long>(*p - '0');
            // Checked after every digit so that v cannot overflow: "#65535" gives 65535, "#65536"
            // is refused.
            if (v > 0xFFFF) return false;
        }
        out.isId = true;
        out.id = static_cast<WORD>(v);
        return true;
    }
    std::u16string text;
    if (!Cp932ToUtf16(arg, text) || text.empty()) return false;
    for (char16_t& c : text) c = UpperAscii(c);
    out.isId = false;
    out.text = text;
    return true;
}

bool ResFile::Parse(const BYTE* bytes, size_t size, std::string* error)
{
    m_entries.clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        m_entries.clear();
        return false;
    };
    if (size == 0) return fail("empty resource file");
    if (!bytes) return fail("no data");
    size_t pos = 0;
    bool first = true;
    while (pos < size) {
        // Trailing zero padding after the last entry is allowed.
        if (size - pos < 32) {
            // 32 bytes is the smallest header: 8 for the two sizes, 4 each for a numeric type and
            // name, 16 for the fixed fields.
            for (size_t i = pos; i < size; ++i)
                if (bytes[i] != 0) return fail("truncated entry header");
            break;
        }
        Reader r{bytes, size, pos};
        DWORD dataSize = 0, headerSize = 0;
        r.U32(dataSize);
        r.U32(headerSize);
        if (dataSize == 0 && headerSize == 0) {
            // Zero padding.
            for (size_t i = pos; i < size; ++i)
                if (bytes[i] != 0) return fail("entry with a zero header size");
            break;
        }
        if (headerSize < 32 || headerSize > size - pos) return fail("entry header size out of range");
        size_t headerEnd = pos + headerSize;
        // This second reader stops at the header's end, so a name without its terminator cannot
        // run on into the entry's data.
        Reader h{bytes, headerEnd, pos + 8};
        ResFileEntry e;
        if (!h.Name(e.type) || !h.Name(e.name)) return fail("bad type or name");
        // The fixed fields start on a 4-byte boundary. With the type text "AB" and a numeric name,
        // the names end at 8 + 6 + 4 = 18 bytes into the entry and the fields begin at 20, which
        // makes a 36-byte header.
        h.pos = (h.pos + 3) & ~static_cast<size_t>(3);
        if (!h.U32(e.dataVersion) || !h.U16(e.memoryFlags) || !h.U16(e.language) || !h.U32(e.version) ||
            !h.U32(e.characteristics))
            return fail("truncated entry header");
        if (dataSize > size - headerEnd) return fail("entry data beyond the end");
        // The empty entry that Serialize puts in front is recognised in first position and left
        // out of the list, so reading and writing again does not add another.
        bool placeholder = first && e.type.isId && e.type.id == 0 && e.name.isId && e.name.id == 0 && dataSize == 0;
        if (!placeholder) {
            e.data.assign(bytes + headerEnd, bytes + headerEnd + dataSize);
            m_entries.push_back(std::move(e));
        }
        first = false;
        size_t next = headerEnd + dataSize;
        next = (next + 3) & ~static_cast<size_t>(3);
        // Catches a sum that wrapped around, which would otherwise send the loop backwards.
        if (next <= pos) return fail("entry does not advance");
        pos = next;
    }
    return true;
}

namespace {

// The order of a program's resource directory: at every level names first
// (ordered by their upper-cased text), then numbers in ascending order.
bool DirectoryLess(const ResName& a, const ResName& b)
{
    if (a.isId != b.isId) return !a.isId;
    return a.isId ? a.id < b.id : a.text < b.text;
}

} // namespace

std::vector<BYTE> ResFile::Serialize() const
{
    // Sorting pointers leaves m_entries unmoved in this const method, and the stable sort keeps
    // entries with equal keys in their list order.
    std::vector<const ResFileEntry*> order;
    for (const ResFileEntry& e : m_entries) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const ResFileEntry* a, const ResFileEntry* b) {
        if (a->type != b->type) return DirectoryLess(a->type, b->type);
        if (a->name != b->name) return DirectoryLess(a->name, b->name);
        return a->language < b->language;
    });
    std::vector<BYTE> out;
    // The leading empty entry that marks a 32-bit resource file.
    PutU32(out, 0);
    PutU32(out, 32);
    PutU16(out, 0xFFFF);
    PutU16(out, 0);
    PutU16(out, 0xFFFF);
    PutU16(out, 0);
    for (int i = 0; i < 16; ++i) out.push_back(0);
    for (const ResFileEntry* entry : order) {
        const ResFileEntry& e = *entry;
        size_t start = out.size();
        PutU32(out, static_cast<DWORD>(e.data.size()));
        PutU32(out, 0); // header size, filled below
        PutName(out, e.type);
        PutName(out, e.name);
        Align4(out);
        PutU32(out, e.dataVersion);
        PutU16(out, e.memoryFlags);
        PutU16(out, e.language);
        PutU32(out, e.version);
        PutU32(out, e.characteristics);
        DWORD headerSize = static_cast<DWORD>(out.size() - start);
        // The size is known once the names and padding are written, so it is patched into bytes 4
        // to 7 of the entry. It is 32 when type and name are both numbers.
        for (int i = 0; i < 4; ++i) out[start + 4 + i] = static_cast<BYTE>(headerSize >> (8 * i));
        out.insert(out.end(), e.data.begin(), e.data.end());
        Align4(out);
    }
    return out;
}

// The pointer leads into m_entries, so a later Put that appends, or a Remove, can invalidate it.
// Of duplicate keys the first is found.
ResFileEntry* ResFile::Find(const ResName& type, const ResName& name, WORD language)
{
    for (ResFileEntry& e : m_entries)
        if (e.type == type && e.name == name && e.language == language) return &e;
    return nullptr;
}

void ResFile::Put(ResFileEntry entry)
{
    if (ResFileEntry* e = Find(entry.type, entry.name, entry.language)) {
        *e = std::move(entry);
        return;
    }
    m_entries.push_back(std::move(entry));
}

bool ResFile::Remove(const ResName& type, const ResName& name, WORD language)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->type == type && it->name == name && it->language == language) {
            m_entries.erase(it);
            return true;
        }
    return false;
}
