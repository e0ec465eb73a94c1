/*
 * Looks up resources of the running program or of another program file and decodes them into plain
 * structures such as strings, menus, icons and tool bars. FindResource and FindResourceEx turn
 * their arguments into ResNames, choose a module by its handle and return a pointer to an index
 * entry, whose data pointer leads into the module's parsed file. The template and image loaders
 * join such a lookup with a parser that takes raw bytes and can also be used alone. The modules
 * are shared state behind g_modulesLock, and what a lookup returned is valid while its module
 * stays loaded.
 */
#include "platform/resources/Resources.h"

#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/ResourceSection.h"
#include "platform/core/CString.h"
#include "platform/kernel/Kernel.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The programs are Japanese: resources of language 0x0411 are preferred,
// then neutral ones, then any of the same primary language, then the first.
constexpr WORD kPreferredLanguage = 0x0411;

// Guards the module variables below. It is not recursive, so ProgramModule and FromHandle must not
// be called while it is held.
std::mutex g_modulesLock;
std::unique_ptr<VelResourceModule> g_program;
bool g_programOverridden = false;
std::vector<BYTE> g_programOverride;
// Owned through pointers so that a module's address, which is its handle, stays the same when the
// vector grows.
std::vector<std::unique_ptr<VelResourceModule>> g_loaded;
// Gives entries without data a non-null address, so that null from LoadResource means failure.
BYTE g_emptyData = 0;

WORD Rd16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Rd32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// Loads the program's resources at the first request. If there are none or they do not parse, the
// empty module is kept and lookups in it find nothing.
VelResourceModule* ProgramModule()
{
    std::lock_guard<std::mutex> lock(g_modulesLock);
    if (!g_program) {
        g_program.reset(new VelResourceModule);
        if (g_programOverridden) {
            g_program->Load(g_programOverride.data(), g_programOverride.size());
        } else {
            size_t size = 0;
            const BYTE* res = vel_res::OwnSection(size);
            if (res) g_program->Load(res, size);
        }
    }
    return g_program.get();
}

} // namespace

// ---------------------------------------------------------------------------
// Modules

bool VelResourceModule::Load(const BYTE* res, size_t size)
{
    entries.clear();
    if (!file.Parse(res, size)) {
        file = ResFile();
        return false;
    }
    Index();
    return true;
}

// Rebuilds the entries that HRSRC values point to. They borrow the data held by file, so a change
// to the file's entries calls for a new Index, after which earlier HRSRC values must not be used.
void VelResourceModule::Index()
{
    entries.clear();
    entries.reserve(file.Entries().size());
    for (const ResFileEntry& e : file.Entries()) {
        VelResourceEntry v;
        // A named type has typeId 0 and its text in typeName. The "?" for a text without a
        // code-page-932 form does not affect Find, which compares the UTF-16 names.
        v.typeId = e.type.isId ? e.type.id : 0;
        if (!e.type.isId && !Utf16ToCp932(e.type.text, v.typeName)) v.typeName = "?";
        v.nameId = e.name.isId ? e.name.id : 0;
        if (!e.name.isId && !Utf16ToCp932(e.name.text, v.nameName)) v.nameName = "?";
        v.language = e.language;
        v.memoryFlags = e.memoryFlags;
        v.dataVersion = e.dataVersion;
        v.version = e.version;
        v.characteristics = e.characteristics;
        v.data = e.data.empty() ? &g_emptyData : e.data.data();
        v.size = static_cast<DWORD>(e.data.size());
        entries.push_back(std::move(v));
    }
}

const ResFileEntry* VelResourceModule::Source(HRSRC r) const
{
    // Because entries runs parallel to the file's list, the distance from its start is the index
    // there. A pointer outside the array gives nullptr.
    if (!r || entries.empty() || r < entries.data() || r >= entries.data() + entries.size()) return nullptr;
    return &file.Entries()[static_cast<size_t>(r - entries.data())];
}

// With a negative language the lowest rank wins, and the first entry wins a tie. Languages 0x0409,
// 0 and 0x0411 in that order rank 3, 1 and 0, so the third is taken.
HRSRC VelResourceModule::Find(const ResName& type, const ResName& name, int language) const
{
    const auto& src = file.Entries();
    int best = -1, bestRank = 100;
    for (size_t i = 0; i < src.size(); ++i) {
        const ResFileEntry& e = src[i];
        if (e.type != type || e.name != name) continue;
        int rank;
        if (language >= 0) {
            if (e.language != language) continue;
            rank = 0;
        } else if (e.language == kPreferredLanguage) {
            rank = 0;
        } else if (e.language == 0) {
            rank = 1;
        } else if ((e.language & 0x3FF) == (kPreferredLanguage & 0x3FF)) {
            // The low 10 bits are the primary language: 0x0411 gives 0x11, and so does 0x0811.
            rank = 2;
        } else {
            rank = 3;
        }
        if (rank < bestRank) {
            bestRank = rank;
            best = static_cast<int>(i);
        }
    }
    return best < 0 ? nullptr : &entries[static_cast<size_t>(best)];
}

VelResourceModule* VelResourceModule::FromHandle(HMODULE module)
{
    // The lock is released at the end of this block, before ProgramModule takes it again. An
    // unknown handle falls through to the program's own module, as null does.
    if (module) {
        std::lock_guard<std::mutex> lock(g_modulesLock);
        for (auto& m : g_loaded)
            if (reinterpret_cast<HMODULE>(m.get()) == module) return m.get();
    }
    return ProgramModule();
}

HMODULE GetProgramResourceModule() { return nullptr; }

HMODULE LoadResourceModule(LPCTSTR path)
{
    std::string host;
    if (!vel_res::HostPath(path, host)) {
        return nullptr; // the conversion set the last error
    }
    std::vector<BYTE> res;
    DWORD err = vel_res::ReadSection(host, res);
    if (err) {
        vel_res::SetError(err);
        return nullptr;
    }
    std::unique_ptr<VelResourceModule> m(new VelResourceModule);
    // An empty payload fails here too, since Parse refuses zero bytes.
    if (!m->Load(res.data(), res.size())) {
        vel_res::SetError(1812 /* ERROR_RESOURCE_DATA_NOT_FOUND */);
        return nullptr;
    }
    HMODULE h = reinterpret_cast<HMODULE>(m.get());
    std::lock_guard<std::mutex> lock(g_modulesLock);
    g_loaded.push_back(std::move(m));
    return h;
}

// Frees the module with its entries and data, so HRSRC values and data pointers obtained from it
// end here.
BOOL FreeResourceModule(HMODULE module)
{
    std::lock_guard<std::mutex> lock(g_modulesLock);
    for (auto it = g_loaded.begin(); it != g_loaded.end(); ++it)
        if (reinterpret_cast<HMODULE>(it->get()) == module) {
            g_loaded.erase(it);
            return TRUE;
        }
    vel_res::SetError(6 /* ERROR_INVALID_HANDLE */);
    return FALSE;
}

void SetProgramResourcesForTest(const void* resBytes, size_t size)
{
    std::lock_guard<std::mutex> lock(g_modulesLock);
    // Dropping the module makes the next lookup load again, from the copied bytes or, after a null
    // resBytes, from the program's own section.
    g_program.reset();
    g_programOverridden = resBytes != nullptr;
    g_programOverride.clear();
    if (resBytes) {
        const BYTE* p = static_cast<const BYTE*>(resBytes);
        g_programOverride.assign(p, p + size);
    }
}

const std::vector<VelResourceEntry>* GetResourceEntries(HMODULE module)
{
    return &VelResourceModule::FromHandle(module)->entries;
}

// ---------------------------------------------------------------------------
// Lookups

HRSRC FindResourceEx(HMODULE module, LPCTSTR type, LPCTSTR name, WORD language)
{
    ResName t, n;
    if (!type || !name || !ResName::FromArgument(type, t) || !ResName::FromArgument(name, n)) {
        vel_res::SetError(1813 /* ERROR_RESOURCE_TYPE_NOT_FOUND */);
        return nullptr;
    }
    // Requires a match in exactly this language; 0 asks for neutral entries and not for the
    // preferred order.
    HRSRC r = VelResourceModule::FromHandle(module)->Find(t, n, language);
    if (!r) vel_res::SetError(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */);
    return r;
}

HRSRC FindResource(HMODULE module, LPCTSTR name, LPCTSTR type)
{
    ResName t, n;
    if (!type || !name || !ResName::FromArgument(type, t) || !ResName::FromArgument(name, n)) {
        vel_res::SetError(1813 /* ERROR_RESOURCE_TYPE_NOT_FOUND */);
        return nullptr;
    }
    HRSRC r = VelResourceModule::FromHandle(module)->Find(t, n, -1);
    if (!r) vel_res::SetError(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */);
    return r;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    if (!resource) {
        vel_res::SetError(6);
        return nullptr;
    }
    // The handle is the address of the data itself, which is why LockResource returns its argument
    // and FreeResource has nothing to free.
    return const_cast<BYTE*>(resource->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) { return resource ? resource->size : 0; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

// ---------------------------------------------------------------------------
// Strings

bool LoadStringText(HINSTANCE module, UINT id, std::string& text)
{
    text.clear();
    if (id > 0xFFFF) return false;
    VelResourceModule* m = VelResourceModule::FromHandle(module);
    // Strings are stored in blocks of 16 under type 6, numbered from 1. Id 100 is in block (100 >>
    // 4) + 1 = 7, at place 100 & 15 = 4.
    HRSRC r = m->Find(ResName::Id(6), ResName::Id(static_cast<WORD>((id >> 4) + 1)), -1);
    if (!r) return false;
    const BYTE* p = r->data;
    size_t size = r->size, pos = 0;
    // A block has no index, just length-prefixed strings in a row, so the ones in front must be
    // stepped over. An unused id has length 0.
    for (UINT i = 0; i <= (id & 15); ++i) {
        if (size - pos < 2) return false;
        WORD len = Rd16(p + pos);
        pos += 2;
        if (static_cast<size_t>(len) * 2 > size - pos) return false;
        if (i == (id & 15)) {
            if (len == 0) return false;
            // A zero unit inside the string ends it, as for every reader of
            // zero-terminated text (the export writes a title over the saver's
            // placeholder this way).
            std::u16string s;
            s.reserve(len);
            for (WORD k = 0; k < len; ++k) {
                char16_t c = static_cast<char16_t>(Rd16(p + pos + 2 * k));
                if (c == 0) break;
                s.push_back(c);
            }
            if (!Utf16ToCp932(s, text)) {
                // Keep what converts: unrepresentable characters become '?'.
                text.clear();
                // Converting unit by unit confines the loss to the characters that have no
                // counterpart.
                for (char16_t c : s) {
                    std::string one;
                    text += Utf16ToCp932(std::u16string(1, c), one) ? one : std::string("?");
                }
            }
            return true;
        }
        pos += static_cast<size_t>(len) * 2;
    }
    return false;
}

int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax <= 0) return 0;
    std::string text;
    if (!LoadStringText(module, id, text)) {
        buffer[0] = '\0';
        vel_res::SetError(1814);
        return 0;
    }
    size_t n = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
    // Never keep the lead byte of a double-byte character without its trail.
    size_t cut = 0;
    // Steps over whole characters from the start, because a trail byte can look like a lead byte.
    // For the bytes 41 82 A0 and bufferMax 3, n is 2; the step over 82 A0 would reach 3, so cut
    // stays 1.
    while (cut < n) {
        BYTE c = static_cast<BYTE>(text[cut]);
        size_t step = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (cut + step > n) break;
        cut += step;
    }
    std::memcpy(buffer, text.data(), cut);
    buffer[cut] = '\0';
    return static_cast<int>(cut);
}

// ---------------------------------------------------------------------------
// Menus

namespace {

// Reads a zero-terminated UTF-16 text and leaves pos behind its terminator. A text that reaches
// the end of the data without one fails.
bool ReadText(const BYTE* p, size_t size, size_t& pos, std::string& text)
{
    std::u16string s;
    for (;;) {
        if (size - pos < 2 || pos > size) return false;
        WORD c = Rd16(p + pos);
        pos += 2;
        if (c == 0) break;
        s.push_back(static_cast<char16_t>(c));
    }
    if (!Utf16ToCp932(s, text)) {
        text.clear();
        for (char16_t c : s) {
            std::string one;
            text += Utf16ToCp932(std::u16string(1, c), one) ? one : std::string("?");
        }
    }
    return true;
}

// Reads one level of the older menu form, up to the item marked MF_END, and recurses for popups.
// pos is shared by all levels, so after the recursion it stands behind the submenu.
bool ParseMenuItems(const BYTE* p, size_t size, size_t& pos, int depth, std::vector<MenuItemTemplate>& items)
{
    // The nesting comes from the data; the limit keeps deep popups from using up the stack.
    if (depth > 32) return false;
    for (;;) {
        if (size - pos < 2 || pos > size) return false;
        MenuItemTemplate item;
        WORD flags = Rd16(p + pos);
        pos += 2;
        bool last = (flags & MF_END) != 0;
        item.flags = flags & ~static_cast<UINT>(MF_END);
        // A popup has no id field: its text follows the flags directly.
        if (!(flags & MF_POPUP)) {
            if (size - pos < 2) return false;
            item.id = Rd16(p + pos);
            pos += 2;
        }
        if (!ReadText(p, size, pos, item.text)) return false;
        // A separator is stored as an item with id 0 and no text.
        if (!(flags & MF_POPUP) && item.id == 0 && item.text.empty()) item.flags |= MF_SEPARATOR;
        if (flags & MF_POPUP) {
            if (!ParseMenuItems(p, size, pos, depth + 1, item.items)) return false;
        }
        items.push_back(std::move(item));
        // Tested after the submenu was read, because a popup can itself be the last item of its
        // level.
        if (last) return true;
    }
}

// The extended form has 14 fixed bytes per item (type, state, id, info), and info carries the
// popup bit 0x01 and the last-item bit 0x80. Type and state bits are translated to the MF_ flags
// of the older form, so both parsers give the same kind of tree.
bool ParseMenuExItems(const BYTE* p, size_t size, size_t& pos, int depth, std::vector<MenuItemTemplate>& items)
{
    if (depth > 32) return false;
    for (;;) {
        if (pos > size || size - pos < 14) return false;
        DWORD type = Rd32(p + pos), state = Rd32(p + pos + 4), id = Rd32(p + pos + 8);
        WORD info = Rd16(p + pos + 12);
        pos += 14;
        MenuItemTemplate item;
        if (!ReadText(p, size, pos, item.text)) return false;
        // Padding is counted from the template's start: a first item at 8 with the text "Cut" ends
        // at 8 + 14 + 8 = 30, and the next begins at 32. pos may now lie past size, hence the pos
        // > size tests.
        pos = (pos + 3) & ~static_cast<size_t>(3);
        item.id = id;
        if (type & 0x0800) item.flags |= MF_SEPARATOR;
        if (type & 0x0020) item.flags |= MF_MENUBARBREAK;
        if (type & 0x0040) item.flags |= MF_MENUBREAK;
        if (type & 0x4000) item.flags |= MF_RIGHTJUSTIFY;
        if (state & 0x0003) item.flags |= MF_GRAYED;
        if (state & 0x0008) item.flags |= MF_CHECKED;
        if (state & 0x1000) item.flags |= MF_DEFAULT;
        if (info & 0x01) {
            item.flags |= MF_POPUP;
            if (pos > size || size - pos < 4) return false;
            pos += 4; // help id
            if (!ParseMenuExItems(p, size, pos, depth + 1, item.items)) return false;
        }
        items.push_back(std::move(item));
        if (info & 0x80) return true;
    }
}

} // namespace

bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& menu)
{
    menu = MenuTemplate();
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p || size < 4) return false;
    WORD version = Rd16(p), offset = Rd16(p + 2);
    size_t pos;
    bool ok;
    if (version == 0) {
        pos = 4 + static_cast<size_t>(offset);
        if (pos >= size) return offset == 0 && size == 4; // an empty menu
        ok = ParseMenuItems(p, size, pos, 0, menu.items);
    } else if (version == 1) {
        menu.extended = true;
        pos = 4 + static_cast<size_t>(offset);
        // The extended header has a 4-byte field of its own after the first four bytes, so offset
        // must cover at least that.
        if (offset < 4 || pos >= size) return false;
        ok = ParseMenuExItems(p, size, pos, 0, menu.items);
    } else {
        return false;
    }
    // A half-read tree is not handed out.
    if (!ok) menu = MenuTemplate();
    return ok;
}

bool LoadMenuTemplate(HINSTANCE module, LPCTSTR name, MenuTemplate& menu)
{
    HRSRC r = FindResource(module, name, RT_MENU);
    if (!r) return false;
    return ParseMenuTemplate(r->data, r->size, menu);
}

// ---------------------------------------------------------------------------
// Accelerators

bool ParseAcceleratorTable(const void* data, size_t size, std::vector<ACCEL>& table)
{
    table.clear();
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p) return false;
    // Records of 8 bytes: flags, key, command and 2 bytes that are not read. Bit 0x80 marks the
    // last one; data that ends without it gives false and an empty table.
    for (size_t pos = 0; size - pos >= 8 && pos < size; pos += 8) {
        WORD flags = Rd16(p + pos);
        ACCEL a;
        a.fVirt = static_cast<BYTE>(flags & 0x7F);
        a.key = Rd16(p + pos + 2);
        a.cmd = Rd16(p + pos + 4);
        table.push_back(a);
        if (flags & 0x80) return true;
    }
    table.clear();
    return false;
}

bool LoadAcceleratorTable(HINSTANCE module, LPCTSTR name, std::vector<ACCEL>& table)
{
    HRSRC r = FindResource(module, name, RT_ACCELERATOR);
    if (!r) return false;
    return ParseAcceleratorTable(r->data, r->size, table);
}

// ---------------------------------------------------------------------------
// Icons and cursors

bool ParseIconGroup(const void* data, size_t size, bool cursor, IconGroup& group)
{
    group = IconGroup();
    group.cursor = cursor;
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p || size < 6) return false;
    WORD type = Rd16(p + 2), count = Rd16(p + 4);
    if (type != (cursor ? 2 : 1)) return false;
    // count comes from the data, so the entries are measured against size before the loop reads
    // them.
    if (size - 6 < static_cast<size_t>(count) * 14) return false;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* e = p + 6 + 14 * i;
        IconGroupEntry g;
        if (cursor) {
            g.width = Rd16(e);
            // A cursor's stored height covers colour and mask together, so 64 means 32 rows.
            g.height = static_cast<WORD>(Rd16(e + 2) / 2);
        } else {
            // One byte cannot hold 256, so 0 stands for it.
            g.width = e[0] ? e[0] : 256;
            g.height = e[1] ? e[1] : 256;
            g.colorCount = e[2];
        }
        g.planes = Rd16(e + 4);
        g.bitCount = Rd16(e + 6);
        g.bytesInRes = Rd32(e + 8);
        g.id = Rd16(e + 12);
        group.entries.push_back(g);
    }
    return true;
}

bool LoadIconGroup(HINSTANCE module, LPCTSTR name, IconGroup& group)
{
    HRSRC r = FindResource(module, name, RT_GROUP_ICON);
    return r && ParseIconGroup(r->data, r->size, false, group);
}

bool LoadCursorGroup(HINSTANCE module, LPCTSTR name, IconGroup& group)
{
    HRSRC r = FindResource(module, name, RT_GROUP_CURSOR);
    return r && ParseIconGroup(r->data, r->size, true, group);
}

namespace {

// The lowest score wins, the first on a tie. A size difference weighs 64 per pixel, so depth
// decides between equal sizes: with 32x32 wanted, 32x32 scores -4 at 4 bits and -32 at 32 bits,
// while 48x48 at 32 bits scores 32 * 64 - 32 = 2016. Without a wanted size the largest area wins.
int BestEntry(const IconGroup& group, int cx, int cy)
{
    int best = -1;
    long bestScore = 0;
    for (size_t i = 0; i < group.entries.size(); ++i) {
        const IconGroupEntry& e = group.entries[i];
        long score;
        if (cx <= 0 && cy <= 0)
            score = -(static_cast<long>(e.width) * e.height) * 64 - e.bitCount;
        else
            score = (std::labs(static_cast<long>(e.width) - cx) + std::labs(static_cast<long>(e.height) - cy)) * 64 -
                    e.bitCount;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

} // namespace

int LookupIconIdFromDirectoryEx(const BYTE* groupData, BOOL icon, int cx, int cy, UINT flags)
{
    if (!groupData) return 0;
    // The group's size is not passed: read the count first, then the entries.
    WORD count = Rd16(groupData + 4);
    IconGroup group;
    // The size is worked out from the count, so the caller must pass a complete group. icon is
    // inverted because ParseIconGroup asks for cursor.
    if (!ParseIconGroup(groupData, 6 + static_cast<size_t>(count) * 14, !icon, group)) return 0;
    int best = BestEntry(group, cx, cy);
    return best < 0 ? 0 : group.entries[static_cast<size_t>(best)].id;
}

bool DecodeIconImage(const void* data, size_t size, bool cursor, IconImage& image)
{
    image = IconImage();
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p) return false;
    if (cursor) {
        if (size < 4) return false;
        image.hotSpot.x = Rd16(p);
        image.hotSpot.y = Rd16(p + 2);
        // A cursor image is an icon image behind 4 bytes of hot spot.
        p += 4;
        size -= 4;
    }
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(p, kPng, 8) == 0) {
        QImage img;
        if (!img.loadFromData(reinterpret_cast<const uchar*>(p), static_cast<int>(std::min<size_t>(size, 1u << 30)), "PNG"))
            return false;
        img = img.convertToFormat(QImage::Format_ARGB32);
        image.width = img.width();
        image.height = img.height();
        image.pixels.resize(static_cast<size_t>(image.width) * image.height);
        // Format_ARGB32 holds a pixel as 0xAARRGGBB in 32 bits, the layout that the bitmap branch
        // below also produces.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], img.constScanLine(y),
                        static_cast<size_t>(image.width) * 4);
        return true;
    }
    if (size < 40) return false;
    DWORD headerSize = Rd32(p);
    if (headerSize < 40 || headerSize > size) return false;
    int32_t width = static_cast<int32_t>(Rd32(p + 4));
    int32_t height2 = static_cast<int32_t>(Rd32(p + 8));
    WORD bpp = Rd16(p + 14);
    DWORD compression = Rd32(p + 16);
    DWORD clrUsed = Rd32(p + 32);
    // The limits bound the products below: at most 1024 * 4 bytes in a row and 1024 rows. The
    // stored height may reach 2048 because it counts colour and mask rows together.
    if (width <= 0 || width > 1024 || height2 <= 0 || height2 > 2048 || compression != 0) return false;
    int height = height2 / 2;
    if (height <= 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    // A colour count of 0 means the full palette, 16 entries for 4 bits.
    size_t colors = bpp <= 8 ? (clrUsed ? clrUsed : (1u << bpp)) : 0;
    if (colors > 256) return false;
    size_t pos = headerSize;
    if (size - pos < colors * 4) return false;
    const BYTE* palette = p + pos;
    pos += colors * 4;
    // Rows are padded to 4 bytes: 20 pixels at 4 bits are 80 bits, (80 + 31) / 32 = 3 units or 12
    // bytes, and the mask row takes 4.
    size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    if (size - pos < xorStride * height) return false;
    const BYTE* xorBits = p + pos;
    pos += xorStride * height;
    // Data without a complete mask is accepted, and its pixels count as not masked.
    const BYTE* andBits = (size - pos >= andStride * height) ? p + pos : nullptr;

    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom first, so output row 0 is stored row height - 1.
        const BYTE* row = xorBits + xorStride * static_cast<size_t>(height - 1 - y);
        const BYTE* mask = andBits ? andBits + andStride * static_cast<size_t>(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            DWORD argb = 0;
            BYTE a = 0xFF;
            if (bpp == 32) {
                const BYTE* q = row + 4 * x;
                a = q[3];
                if (a) anyAlpha = true;
                argb = (static_cast<DWORD>(q[2]) << 16) | (static_cast<DWORD>(q[1]) << 8) | q[0];
            } else if (bpp == 24) {
                const BYTE* q = row + 3 * x;
                argb = (static_cast<DWORD>(q[2]) << 16) | (static_cast<DWORD>(q[1]) << 8) | q[0];
            } else {
                size_t bit = static_cast<size_t>(x) * bpp;
                BYTE v = row[bit / 8];
                // The leftmost pixel is in the highest bits: at 4 bits, x = 1 starts at bit 4 and
                // is shifted by 8 - 4 - 4 = 0, which picks the low half of the byte.
                size_t index = (v >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index past a shortened palette leaves the pixel black instead of reading
                // beyond the colours.
                if (index < colors) {
                    const BYTE* c = palette + 4 * index;
                    argb = (static_cast<DWORD>(c[2]) << 16) | (static_cast<DWORD>(c[1]) << 8) | c[0];
                }
            }
            bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            image.pixels[static_cast<size_t>(y) * width + x] =
                (static_cast<DWORD>(bpp == 32 ? a : (transparent ? 0 : 0xFF)) << 24) | argb;
            // Masked pixels become 0 as a whole, so no colour remains under alpha 0.
            if (bpp != 32 && transparent) image.pixels[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    // A 32-bit image without any alpha uses its mask.
    if (bpp == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const BYTE* mask = andBits ? andBits + andStride * static_cast<size_t>(height - 1 - y) : nullptr;
            for (int x = 0; x < width; ++x) {
                DWORD& px = image.pixels[static_cast<size_t>(y) * width + x];
                bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
                px = transparent ? 0 : (px | 0xFF000000u);
            }
        }
    }
    return true;
}

namespace {

bool LoadGroupImage(HINSTANCE module, LPCTSTR groupName, bool cursor, int cx, int cy, IconImage& image)
{
    VelResourceModule* m = VelResourceModule::FromHandle(module);
    HRSRC g = FindResource(module, groupName, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!g) return false;
    IconGroup group;
    if (!ParseIconGroup(g->data, g->size, cursor, group)) return false;
    int best = BestEntry(group, cx, cy);
    if (best < 0) return false;
    // 1 and 3 are the types of single cursor and icon images; the group itself holds just their
    // ids.
    ResName type = ResName::Id(cursor ? 1 : 3);
    ResName id = ResName::Id(group.entries[static_cast<size_t>(best)].id);
    // The images of a group are those of its own language.
    HRSRC r = m->Find(type, id, g->language);
    // If the group's language has no such image, the preferred order decides.
    if (!r) r = m->Find(type, id, -1);
    return r && DecodeIconImage(r->data, r->size, cursor, image);
}

} // namespace

bool LoadIconImage(HINSTANCE module, LPCTSTR groupName, int cx, int cy, IconImage& image)
{
    return LoadGroupImage(module, groupName, false, cx, cy, image);
}

bool LoadCursorImage(HINSTANCE module, LPCTSTR groupName, IconImage& image)
{
    return LoadGroupImage(module, groupName, true, 0, 0, image);
}

// ---------------------------------------------------------------------------
// Tool bars

bool ParseToolBarTemplate(const void* data, size_t size, ToolBarTemplate& toolBar)
{
    toolBar = ToolBarTemplate();
    const BYTE* p = static_cast<const BYTE*>(data);
    // The two layouts are told apart by length: 5 ids take 12 + 5 * 4 = 32 bytes in the first and
    // 8 + 5 * 2 = 18 in the second. The stricter test, an exact length, runs first.
    if (!p || size < 8) return false;
    // The resource compiler's layout: width, height, count, DWORD ids,
    // filling the data exactly.
    if (size >= 12 && (size - 12) % 4 == 0 && Rd32(p + 8) == (size - 12) / 4) {
        toolBar.width = static_cast<int>(Rd32(p) & 0xFFFF);
        toolBar.height = static_cast<int>(Rd32(p + 4) & 0xFFFF);
        for (size_t i = 0; i < (size - 12) / 4; ++i) toolBar.items.push_back(Rd32(p + 12 + 4 * i));
        return true;
    }
    // The framework's: version 1, width, height, count, WORD ids.
    WORD count = Rd16(p + 6);
    if (Rd16(p) != 1 || size - 8 < 2 * static_cast<size_t>(count)) return false;
    toolBar.width = Rd16(p + 2);
    toolBar.height = Rd16(p + 4);
    for (WORD i = 0; i < count; ++i) toolBar.items.push_back(Rd16(p + 8 + 2 * i));
    return true;
}

bool LoadToolBarTemplate(HINSTANCE module, LPCTSTR name, ToolBarTemplate& toolBar)
{
    HRSRC r = FindResource(module, name, RT_TOOLBAR);
    return r && ParseToolBarTemplate(r->data, r->size, toolBar);
}

// ---------------------------------------------------------------------------
// Bitmaps

bool LoadBitmapBits(HINSTANCE module, LPCTSTR name, const BYTE*& packedDib, DWORD& size)
{
    packedDib = nullptr;
    size = 0;
    HRSRC r = FindResource(module, name, RT_BITMAP);
    if (!r) return false;
    // Points into the module's data: nothing is copied, and the caller must not free it.
    packedDib = r->data;
    size = r->size;
    return true;
}

// ---------------------------------------------------------------------------
// Errors and start-up

namespace vel_res {
void SetError(DWORD error) { ::SetLastError(error); }
} // namespace vel_res

namespace {

// The null module is the program itself. out keeps its value when the string is missing.
BOOL LoadProgramString(UINT id, CString& out)
{
    std::string text;
    if (!LoadStringText(nullptr, id, text)) return FALSE;
    out = CString(text.data(), static_cast<int>(text.size()));
    return TRUE;
}

} // namespace

// Called at start-up by every program that carries resources (the generated
// section object), so that CString::LoadString and the string-id message
// boxes read them.
void VelInstallResourceLoaders() { vel::SetStringLoader(&LoadProgramString); }
