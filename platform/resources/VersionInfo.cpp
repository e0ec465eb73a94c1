/*
 * Reads the version resource out of a program file and answers queries against it.
 * GetFileVersionInfoSize and GetFileVersionInfo each load the resources anew and lay the block out
 * through MakeVersionBuffer, so for an unchanged file both arrive at the same size. VerQueryValue
 * then works on that buffer alone, descending its tree of nodes by key path. Texts are UTF-16 in
 * the resource but handed out in code page 932, so queries write into the spare room of the
 * caller's buffer.
 */
#include "platform/resources/VersionInfo.h"

#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/ResourceSection.h"
#include "platform/kernel/Kernel.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

WORD Rd16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8. It is applied to offsets from the start of
// the block, not from the start of a node.
size_t Align4(size_t v) { return (v + 3) & ~static_cast<size_t>(3); }

// One node of the version block: length, value length, type, key, value and
// children, all inside [begin, end) of the block.
struct Node {
    size_t begin = 0, end = 0;
    std::u16string key;
    size_t value = 0;      // offset of the value
    size_t valueEnd = 0;   // end of the value area (children start after it, aligned)
    // Counted in UTF-16 units when type is 1, otherwise in bytes.
    WORD valueLength = 0;
    WORD type = 0;
};

// Parses the node at offset at, which must end by limit. Passing the parent's end as limit keeps
// children inside their parent. False means a header, length or unterminated key that does not
// fit.
bool ReadNode(const BYTE* block, size_t limit, size_t at, Node& n)
{
    if (at > limit || limit - at < 6) return false;
    WORD length = Rd16(block + at);
    if (length < 6 || length > limit - at) return false;
    n.begin = at;
    n.end = at + length;
    n.valueLength = Rd16(block + at + 2);
    n.type = Rd16(block + at + 4);
    n.key.clear();
    size_t pos = at + 6;
    for (;;) {
        if (n.end - pos < 2 || pos > n.end) return false;
        WORD c = Rd16(block + pos);
        pos += 2;
        if (c == 0) break;
        n.key.push_back(static_cast<char16_t>(c));
    }
    pos = Align4(pos);
    // Padding after the key may be missing at the end of a node, so the value offset is pulled
    // back to give an empty value.
    if (pos > n.end) pos = n.end;
    n.value = pos;
    // A text with valueLength 6 takes 12 bytes; a binary value of 6 takes 6. A length running past
    // the node is cut at its end.
    size_t valueBytes = n.type == 1 ? static_cast<size_t>(n.valueLength) * 2 : n.valueLength;
    n.valueEnd = (valueBytes > n.end - pos) ? n.end : pos + valueBytes;
    return true;
}

// Ignores case for ASCII letters only; other characters must match exactly.
bool KeyEquals(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Scans the siblings from the first aligned offset after the parent's value; the first matching
// key wins. One malformed sibling ends the search, since the next offset depends on its length.
bool FindChild(const BYTE* block, const Node& parent, const std::u16string& key, Node& child)
{
    size_t pos = Align4(parent.valueEnd);
    while (pos < parent.end) {
        Node n;
        if (!ReadNode(block, parent.end, pos, n)) return false;
        if (KeyEquals(n.key, key)) {
            child = n;
            return true;
        }
        size_t next = Align4(n.end);
        if (next <= pos) return false;
        pos = next;
    }
    return false;
}

// The raw VS_VERSIONINFO of the file's resources.
bool ReadVersionBlock(LPCTSTR path, std::vector<BYTE>& raw, DWORD& error)
{
    raw.clear();
    std::string host;
    if (!vel_res::HostPath(path, host)) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return false;
    }
    std::vector<BYTE> res;
    error = vel_res::ReadSection(host, res);
    if (error) return false;
    VelResourceModule m;
    if (!m.Load(res.data(), res.size())) {
        error = 1813; // ERROR_RESOURCE_TYPE_NOT_FOUND
        return false;
    }
    HRSRC r = m.Find(ResName::Id(16), ResName::Id(1), -1);
    // Without a version resource named 1, the first one in the entry list is taken, whatever its
    // name or language.
    if (!r) {
        for (const VelResourceEntry& e : m.entries)
            if (e.typeName.empty() && e.typeId == 16) {
                r = &e;
                break;
            }
    }
    if (!r || r->size < 6) {
        error = 1813;
        return false;
    }
    // Copied out because the entry's data stays valid only as long as the module, which is local
    // here.
    raw.assign(r->data, r->data + r->size);
    return true;
}

} // namespace

DWORD GetFileVersionInfoSize(LPCTSTR path, LPDWORD handle)
{
    if (handle) *handle = 0;
    std::vector<BYTE> raw;
    DWORD error = 0;
    if (!ReadVersionBlock(path, raw, error)) {
        vel_res::SetError(error);
        return 0;
    }
    // The block, then room for the code-page-932 copies of its texts.
    std::vector<BYTE> block;
    vel_res::MakeVersionBuffer(raw.data(), raw.size(), block);
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfo(LPCTSTR path, DWORD handle, DWORD size, LPVOID data)
{
    if (!data) {
        vel_res::SetError(87); // ERROR_INVALID_PARAMETER
        return FALSE;
    }
    std::vector<BYTE> raw;
    DWORD error = 0;
    if (!ReadVersionBlock(path, raw, error)) {
        vel_res::SetError(error);
        return FALSE;
    }
    std::vector<BYTE> block;
    vel_res::MakeVersionBuffer(raw.data(), raw.size(), block);
    if (size < block.size()) {
        vel_res::SetError(122); // ERROR_INSUFFICIENT_BUFFER
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

namespace vel_res {
void MakeVersionBuffer(const BYTE* raw, size_t size, std::vector<BYTE>& block)
{
    // Two aligned halves plus 8 spare bytes: a 10-byte resource gives 12 * 2 + 8 = 32.
    block.assign(Align4(size) * 2 + 8, 0);
    if (size) std::memcpy(block.data(), raw, size);
    // The block's own length word bounds every later query.
    if (size >= 2 && Rd16(raw) > size) {
        // Two bytes are enough, because size is below a WORD value here. VerQueryValue gets no
        // buffer size and takes its limit from this word.
        block[0] = static_cast<BYTE>(size);
        block[1] = static_cast<BYTE>(size >> 8);
    }
}
} // namespace vel_res

// The block must come from GetFileVersionInfo, because text queries write to it despite the const
// parameter. Returned pointers point into the block and last no longer than it does.
BOOL VerQueryValue(LPCVOID block, LPCTSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!block || !subBlock || !buffer) return FALSE;
    BYTE* b = const_cast<BYTE*>(static_cast<const BYTE*>(block));
    size_t total = Rd16(b);
    Node node;
    if (!ReadNode(b, total, 0, node)) return FALSE;

    // Walk the path, one '\'-separated key at a time.
    std::string path(subBlock);
    size_t pos = 0;
    // Each key replaces node with its matching child. Repeated separators are skipped, so "\" or
    // an empty path leaves the root node selected.
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == '\\') ++pos;
        if (pos >= path.size()) break;
        size_t end = path.find('\\', pos);
        if (end == std::string::npos) end = path.size();
        std::u16string key;
        if (!Cp932ToUtf16(path.substr(pos, end - pos), key)) return FALSE;
        Node child;
        if (!FindChild(b, node, key, child)) return FALSE;
        node = child;
        pos = end;
    }

    if (node.type == 1) {
        // A text: its code-page-932 copy goes into the second half of the
        // buffer, at the same place as the text in the first half.
        std::u16string text;
        for (size_t p = node.value; p + 2 <= node.valueEnd; p += 2) {
            WORD c = Rd16(b + p);
            if (c == 0) break;
            text.push_back(static_cast<char16_t>(c));
        }
        std::string converted;
        if (!Utf16ToCp932(text, converted)) {
            converted.clear();
            // If the whole text won't convert, it is redone unit by unit, so only the units that
            // fail become "?".
            for (char16_t c : text) {
                std::string one;
                converted += Utf16ToCp932(std::u16string(1, c), one) ? one : std::string("?");
            }
        }
        // With total 92 and the value at 40, the copy starts at 92 + 4 + 40 = 136. A UTF-16 unit
        // yields at most two bytes in code page 932, so the copy needs no more than the original
        // text plus its terminating zero.
        BYTE* copy = b + Align4(total) + 4 + node.value;
        std::memcpy(copy, converted.c_str(), converted.size() + 1);
        *buffer = copy;
        if (length) *length = static_cast<UINT>(converted.size() + 1);
        return TRUE;
    }
    *buffer = b + node.value;
    // For binary values the length is in bytes, already cut to the node; for texts it includes the
    // terminating zero.
    if (length) *length = static_cast<UINT>(node.valueEnd - node.value);
    return TRUE;
}
