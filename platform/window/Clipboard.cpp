/*
 * Carries the clipboard calls over to the host's clipboard through Qt, or to a map inside the
 * process when the local mode is on. A writer must open, empty, set and close in that order: the
 * blocks it sets are copied into a pending map, and closing publishes the whole map at once. A
 * reader gets a published payload unpacked into a global block that the clipboard keeps and frees.
 * The open, owner and pending state is shared by the whole process.
 */
#include "platform/window/Clipboard.h"

#include "platform/kernel/SharedSegment.h"
#include "platform/window/WindowInternal.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>

namespace {

constexpr BYTE kMagic[4] = {'V', 'C', 'L', 'B'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeader = 32;

bool g_local = false;
std::map<UINT, std::vector<BYTE>> g_localStore;   // the process-local clipboard
bool g_open = false;
bool g_owner = false;                        // EmptyClipboard since it was opened
std::map<UINT, std::vector<BYTE>> g_pending;  // set since then, published at the close
// Freed by the next OpenClipboard or EmptyClipboard, not by CloseClipboard, so a reader may still
// use a block after closing.
std::map<UINT, HGLOBAL> g_handedOut;          // blocks GetClipboardData gave, the clipboard's

// Little-endian whatever the machine: 0x01020304 is stored as 04 03 02 01. The vector must already
// reach to at + 4.
void PutU32(std::vector<BYTE>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<BYTE>(x >> (8 * i));
}

void PutU64(std::vector<BYTE>& v, size_t at, uint64_t x)
{
    for (int i = 0; i < 8; ++i)
        v[at + i] = static_cast<BYTE>(x >> (8 * i));
}

// Starts at the last byte, the most significant: 2C 01 00 00 gives 0x012C, 300.
uint64_t GetLE(const BYTE* p, int n)
{
    uint64_t x = 0;
    for (int i = n - 1; i >= 0; --i)
        x = (x << 8) | p[i];
    return x;
}

void FreeHandedOut()
{
    for (auto& entry : g_handedOut)
        GlobalFree(entry.second);
    g_handedOut.clear();
}

QClipboard* HostClipboard() { return vel::win::HaveApplication() ? QGuiApplication::clipboard() : nullptr; }

// Empty for a format that is not registered, such as CF_TEXT; ReadPublished, Available and
// SetClipboardData take that as a refusal.
std::string FormatName(UINT format)
{
    char name[256] = {};
    return GetClipboardFormatName(format, name, sizeof name) > 0 ? std::string(name) : std::string();
}

// The published block of a format, with the tag of its writer.
bool ReadPublished(UINT format, vel::ClipboardPayload& out)
{
    if (g_local) {
        auto found = g_localStore.find(format);
        if (found == g_localStore.end())
            return false;
        // The local store holds bare data without a header, and only this process writes to it, so
        // the tag is its own.
        vel::ProcessStamp self = vel::CurrentProcessStamp();
        out.processId = static_cast<DWORD>(self.pid);
        out.processStart = self.start;
        out.data = found->second;
        return true;
    }
    std::string name = FormatName(format);
    QClipboard* clipboard = HostClipboard();
    if (name.empty() || !clipboard)
        return false;
    const QMimeData* mime = clipboard->mimeData();
    QString type = QString::fromLatin1(vel::ClipboardMimeType(name.c_str()).c_str());
    if (!mime || !mime->hasFormat(type))
        return false;
    QByteArray bytes = mime->data(type);
    return vel::ParseClipboardPayload(reinterpret_cast<const BYTE*>(bytes.constData()),
                                      static_cast<size_t>(bytes.size()), out);
}

bool Available(UINT format)
{
    if (g_local)
        return g_localStore.count(format) != 0;
    std::string name = FormatName(format);
    QClipboard* clipboard = HostClipboard();
    if (name.empty() || !clipboard)
        return false;
    const QMimeData* mime = clipboard->mimeData();
    return mime && mime->hasFormat(QString::fromLatin1(vel::ClipboardMimeType(name.c_str()).c_str()));
}

void Publish()
{
    if (g_local) {
        // Replaces the whole store, so formats of the earlier content that were not set again
        // disappear.
        g_localStore = g_pending;
        return;
    }
    QClipboard* clipboard = HostClipboard();
    if (!clipboard)
        return;
    // Emptied and closed without new data: the host's clipboard is cleared too.
    if (g_pending.empty()) {
        clipboard->clear();
        return;
    }
    // One object carries all the formats, since setMimeData replaces the clipboard's content; the
    // clipboard takes ownership of it.
    auto* mime = new QMimeData();
    for (const auto& entry : g_pending) {
        std::vector<BYTE> payload = vel::MakeClipboardPayload(entry.second.data(), entry.second.size());
        mime->setData(QString::fromLatin1(vel::ClipboardMimeType(FormatName(entry.first).c_str()).c_str()),
                      QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<int>(payload.size())));
    }
    clipboard->setMimeData(mime);
}

} // namespace

namespace vel {

bool ReadGlobalBlock(HGLOBAL hMem, void* dest, size_t size)
{
    // Read into a local vector first, so a refused block never reaches dest.
    std::vector<BYTE> bytes;
    if (!dest || !ReadGlobalBlock(hMem, size, size, bytes))
        return false;
    if (size)
        std::memcpy(dest, bytes.data(), size);
    return true;
}

bool ReadGlobalBlock(HGLOBAL hMem, size_t minSize, size_t maxSize, std::vector<BYTE>& out)
{
    if (!hMem || (GlobalFlags(hMem) & GMEM_INVALID_HANDLE))
        return false;
    size_t size = GlobalSize(hMem);
    if (size < minSize || size > maxSize)
        return false;
    // An empty block may have no address to lock; it counts as read when minSize allows zero.
    const void* p = GlobalLock(hMem);
    if (!p)
        return size == 0 && minSize == 0 ? (out.clear(), true) : false;
    out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
    GlobalUnlock(hMem);
    return true;
}

// "My Data_1" becomes "my_20data_5f1" after the prefix; the underscore itself is escaped, so it
// cannot be mistaken for the start of an escape.
std::string ClipboardMimeType(const char* formatName)
{
    // Lower case letters, digits, '.' and '-' stand for themselves (names
    // are matched regardless of case); every other byte is '_' and two hex
    // digits, so different names give different types.
    static const char hex[] = "0123456789abcdef";
    std::string type = "application/x-velmoria-";
    for (const char* p = formatName ? formatName : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            type += static_cast<char>(c);
        } else {
            type += '_';
            type += hex[c >> 4];
            type += hex[c & 15];
        }
    }
    return type;
}

// Layout: magic at 0, version at 4, process id at 8, zeros at 12, start time at 16, data length at
// 24, data from 32. Five bytes of data make a payload of 37.
std::vector<BYTE> MakeClipboardPayload(const BYTE* data, size_t size)
{
    std::vector<BYTE> out(kHeader + size, 0);
    std::memcpy(out.data(), kMagic, 4);
    ProcessStamp self = CurrentProcessStamp();
    PutU32(out, 4, kVersion);
    PutU32(out, 8, static_cast<uint32_t>(self.pid));
    PutU64(out, 16, self.start);
    PutU64(out, 24, size);
    if (size)
        std::memcpy(out.data() + kHeader, data, size);
    return out;
}

bool ParseClipboardPayload(const BYTE* bytes, size_t size, ClipboardPayload& out)
{
    // The size is tested before any header field is read, which also keeps size - kHeader below
    // from wrapping.
    if (!bytes || size < kHeader || std::memcmp(bytes, kMagic, 4) != 0 || GetLE(bytes + 4, 4) != kVersion)
        return false;
    uint64_t length = GetLE(bytes + 24, 8);
    if (length != size - kHeader)
        return false;
    // out is written only after the checks have passed.
    out.processId = static_cast<DWORD>(GetLE(bytes + 8, 4));
    out.processStart = GetLE(bytes + 16, 8);
    out.data.assign(bytes + kHeader, bytes + size);
    return true;
}

bool IsClipboardDataOurs(UINT format)
{
    ClipboardPayload payload;
    if (!ReadPublished(format, payload))
        return false;
    ProcessStamp self = CurrentProcessStamp();
    // The start time is compared as well because the system reuses process ids.
    return payload.processId == static_cast<DWORD>(self.pid) && payload.processStart == self.start;
}

void SetProcessLocalClipboard(bool local)
{
    g_local = local;
    g_localStore.clear();
}

} // namespace vel

BOOL OpenClipboard(HWND)
{
    if (g_open)
        return FALSE;
    g_open = true;
    g_owner = false;
    g_pending.clear();
    FreeHandedOut();
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_open)
        return FALSE;
    // Only this process's state changes here; the host's clipboard keeps its content until
    // CloseClipboard.
    g_owner = true;
    g_pending.clear();
    FreeHandedOut();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    if (!g_open || !g_owner || !hMem || FormatName(uFormat).empty())
        return nullptr;
    std::vector<BYTE> bytes;
    if (!vel::ReadGlobalBlock(hMem, 0, static_cast<size_t>(-1), bytes))
        return nullptr;
    // Setting a format twice keeps the last block. The refusals above return before the block is
    // freed, so the caller still owns it then.
    g_pending[uFormat] = std::move(bytes);
    // The block is the clipboard's now; its bytes are kept.
    GlobalFree(hMem);
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    if (!g_open)
        return nullptr;
    // A second request for the format returns the same block, so the handle from the first stays
    // good.
    auto given = g_handedOut.find(uFormat);
    if (given != g_handedOut.end())
        return given->second;
    vel::ClipboardPayload payload;
    if (!ReadPublished(uFormat, payload))
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, payload.data.size());
    if (!h)
        return nullptr;
    if (!payload.data.empty()) {
        void* p = GlobalLock(h);
        std::memcpy(p, payload.data.data(), payload.data.size());
        GlobalUnlock(h);
    }
    g_handedOut[uFormat] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) { return Available(format) ? TRUE : FALSE; }

BOOL CloseClipboard()
{
    if (!g_open)
        return FALSE;
    // Without EmptyClipboard nothing is published, so opening only to read leaves the content
    // alone.
    if (g_owner)
        Publish();
    g_pending.clear();
    g_open = false;
    g_owner = false;
    return TRUE;
}
