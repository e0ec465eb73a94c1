/*
 * Turns the binary dialog resources of a module into plain structures. ParseDialogTemplate tells
 * the classic layout from the extended one by its first two words, then reads header, optional
 * font and controls in file order through a bounds-checked cursor, TemplateReader. ParseDialogInit
 * walks a separate list of records, each addressed to a control by id. The two Load functions find
 * a resource and pass its bytes to the matching parser.
 */
#include "platform/resources/DialogTemplate.h"

#include "platform/resources/ResFile.h"

#include <cstring>

namespace {

// Cursor over little-endian template bytes. A read that fails returns false and leaves a message,
// so callers can chain reads with || and stop at the first failure.
struct TemplateReader {
    const BYTE* p;
    size_t size;
    size_t pos = 0;
    const char* error = nullptr;

    bool Fail(const char* why)
    {
        // The first message is kept, so a caller further out cannot replace the original cause.
        if (!error) error = why;
        return false;
    }
    // pos may lie past size after AlignDword; testing that first keeps the unsigned subtraction
    // from wrapping to a huge number.
    bool Has(size_t n) const { return pos <= size && size - pos >= n; }
    bool U16(WORD& v)
    {
        if (!Has(2)) return Fail("template truncated");
        v = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool S16(SHORT& v)
    {
        WORD w;
        if (!U16(w)) return false;
        v = static_cast<SHORT>(w);
        return true;
    }
    bool U32(DWORD& v)
    {
        WORD lo, hi;
        if (!U16(lo) || !U16(hi)) return false;
        v = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool U8(BYTE& v)
    {
        if (!Has(1)) return Fail("template truncated");
        v = p[pos++];
        return true;
    }
    bool Text(std::string& out)
    {
        std::u16string s;
        for (;;) {
            WORD c;
            if (!U16(c)) return Fail("text without its end");
            if (c == 0) break;
            s.push_back(static_cast<char16_t>(c));
        }
        // When the text does not convert as a whole, it is converted one UTF-16 unit at a time,
        // and only the units that fail become "?".
        if (!Utf16ToCp932(s, out)) {
            out.clear();
            for (char16_t c : s) {
                std::string one;
                out += Utf16ToCp932(std::u16string(1, c), one) ? one : std::string("?");
            }
        }
        return true;
    }
    // The first word decides the form: 0 means absent, 0xFFFF means that a number follows, and
    // anything else is already the first character of a text. That is why the word is only peeked
    // at and stays unread for Text. The bytes FF FF 80 00 give id 0x0080, the button class.
    bool NameOrId(DialogNameOrId& out)
    {
        out = DialogNameOrId();
        if (!Has(2)) return Fail("template truncated");
        WORD first = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        if (first == 0) {
            pos += 2;
            return true;
        }
        if (first == 0xFFFF) {
            pos += 2;
            out.isId = true;
            return U16(out.id);
        }
        return Text(out.name);
    }
    // Rounds up to a multiple of four counted from the start of the template: 18 becomes 20 and 20
    // stays. The result can lie past the end, which the next read reports.
    void AlignDword() { pos = (pos + 3) & ~static_cast<size_t>(3); }
};

} // namespace

// Names are compared by length and then with ASCII letters upper-cased, so "SYSLISTVIEW32" gives
// "SysListView32". A name not in the list is returned as stored, and an atom without a case gives
// an empty string.
std::string DialogControlTemplate::ClassName() const
{
    if (!windowClass.isId) {
        // The resource compiler may store a class name upper-cased; the
        // common control classes get their usual spelling back.
        static const char* const kKnown[] = {"SysListView32",  "msctls_trackbar32", "msctls_progress32",
                                             "msctls_updown32", "SysTreeView32",     "SysTabControl32",
                                             "SysAnimate32",    "msctls_hotkey32",   "RichEdit20A",
                                             "Button",          "Edit",              "Static",
                                             "ListBox",         "ScrollBar",         "ComboBox"};
        for (const char* known : kKnown) {
            if (std::strlen(known) != windowClass.name.size()) continue;
            bool same = true;
            for (size_t i = 0; same && i < windowClass.name.size(); ++i) {
                char a = windowClass.name[i], b = known[i];
                if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
                if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
                same = a == b;
            }
            if (same) return known;
        }
        return windowClass.name;
    }
    switch (windowClass.id) {
    case DLGCLASS_BUTTON: return "Button";
    case DLGCLASS_EDIT: return "Edit";
    case DLGCLASS_STATIC: return "Static";
    case DLGCLASS_LISTBOX: return "ListBox";
    case DLGCLASS_SCROLLBAR: return "ScrollBar";
    case DLGCLASS_COMBOBOX: return "ComboBox";
    default: return std::string();
    }
}

// With duplicate ids the first control in template order wins. The pointer refers into controls
// and lasts only while that vector is unchanged.
const DialogControlTemplate* DialogTemplate::FindControl(DWORD id) const
{
    for (const DialogControlTemplate& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& dialog, std::string* error)
{
    dialog = DialogTemplate();
    // Null data counts as size 0, so it is refused by the length check below.
    TemplateReader r{static_cast<const BYTE*>(data), data ? size : 0};
    auto fail = [&]() {
        if (error) *error = r.error ? r.error : "bad template";
        return false;
    };
    // 18 bytes is the fixed part of a classic header: style and extended style (8), control count
    // (2), position and size (8). It also covers the four bytes examined next.
    if (r.size < 18) {
        r.Fail("template too short");
        return fail();
    }
    WORD count = 0;
    WORD ver = static_cast<WORD>(r.p[0] | (r.p[1] << 8));
    WORD sig = static_cast<WORD>(r.p[2] | (r.p[3] << 8));
    // An extended template begins with the bytes 01 00 FF FF. In a classic one the same four bytes
    // are the style, so pos stays at 0 and they are read again.
    dialog.extended = ver == 1 && sig == 0xFFFF;
    if (dialog.extended) {
        r.pos = 4;
        if (!r.U32(dialog.helpId) || !r.U32(dialog.exStyle) || !r.U32(dialog.style)) return fail();
    } else {
        if (!r.U32(dialog.style) || !r.U32(dialog.exStyle)) return fail();
    }
    // The control count comes before the position, but it is used only after the variable-length
    // header fields have been read.
    if (!r.U16(count) || !r.S16(dialog.x) || !r.S16(dialog.y) || !r.S16(dialog.cx) || !r.S16(dialog.cy)) return fail();
    if (!r.NameOrId(dialog.menu) || !r.NameOrId(dialog.windowClass) || !r.Text(dialog.caption)) return fail();
    if (dialog.style & DS_SETFONT) {
        dialog.hasFont = true;
        if (!r.U16(dialog.pointSize)) return fail();
        if (dialog.extended) {
            if (!r.U16(dialog.weight) || !r.U8(dialog.italic) || !r.U8(dialog.charSet)) return fail();
        }
        if (!r.Text(dialog.faceName)) return fail();
    }
    // Each control takes at least 18 bytes (24 extended): a count beyond what
    // the data can hold is refused before anything is reserved.
    if (static_cast<size_t>(count) * (dialog.extended ? 24 : 18) > r.size) {
        r.Fail("more controls than the template holds");
        return fail();
    }
    dialog.controls.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary, while the texts and creation data before it
        // can end on any even or odd offset.
        r.AlignDword();
        DialogControlTemplate c;
        if (dialog.extended) {
            if (!r.U32(c.helpId) || !r.U32(c.exStyle) || !r.U32(c.style)) return fail();
        } else {
            if (!r.U32(c.style) || !r.U32(c.exStyle)) return fail();
        }
        if (!r.S16(c.x) || !r.S16(c.y) || !r.S16(c.cx) || !r.S16(c.cy)) return fail();
        if (dialog.extended) {
            if (!r.U32(c.id)) return fail();
        } else {
            // The classic layout stores a 16-bit id, which is widened without sign extension:
            // 0xFFFF becomes 65535.
            WORD id;
            if (!r.U16(id)) return fail();
            c.id = id;
        }
        if (!r.NameOrId(c.windowClass) || !r.NameOrId(c.text)) return fail();
        WORD extra;
        if (!r.U16(extra)) return fail();
        if (extra) {
            // Checked before the copy, since the length comes from the data and can be up to
            // 65535.
            if (!r.Has(extra)) {
                r.Fail("creation data beyond the end");
                return fail();
            }
            c.creationData.assign(r.p + r.pos, r.p + r.pos + extra);
            r.pos += extra;
        }
        dialog.controls.push_back(std::move(c));
    }
    return true;
}

// False covers both a missing resource and one that does not parse; the parser's message is not
// passed on.
bool LoadDialogTemplate(HINSTANCE module, LPCTSTR name, DialogTemplate& dialog)
{
    HRSRC r = FindResource(module, name, RT_DIALOG);
    if (!r) {
        dialog = DialogTemplate();
        return false;
    }
    return ParseDialogTemplate(r->data, r->size, dialog);
}

// A record is a control id (2 bytes), a message (2), a length (4) and that many bytes of data; an
// id of 0 ends the list. A record cut short clears the entries read so far, so a caller does not
// get part of a damaged list.
bool ParseDialogInit(const void* data, size_t size, std::vector<DialogInitEntry>& entries)
{
    entries.clear();
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p) return false;
    size_t pos = 0;
    for (;;) {
        // pos does not exceed size here, because each advance is checked first. Zero bytes in
        // total count as a valid empty list, while a single stray byte with no record before it is
        // refused.
        if (size - pos < 2) {
            // Data that ends without its closing zero keeps what was read.
            return !entries.empty() || size == pos;
        }
        WORD id = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        if (id == 0) return true;
        if (size - pos < 6) {
            entries.clear();
            return false;
        }
        DialogInitEntry e;
        e.controlId = id;
        e.message = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        DWORD len = static_cast<DWORD>(p[pos + 2]) | (static_cast<DWORD>(p[pos + 3]) << 8) |
                    (static_cast<DWORD>(p[pos + 4]) << 16) | (static_cast<DWORD>(p[pos + 5]) << 24);
        pos += 6;
        if (len > size - pos) {
            entries.clear();
            return false;
        }
        const char* s = reinterpret_cast<const char*>(p + pos);
        // The text stops at its first zero byte, but pos moves by the full length: "abc" with its
        // zero has length 4, gives three characters and advances by four.
        e.data.assign(s, strnlen(s, len));
        pos += len;
        entries.push_back(std::move(e));
    }
}

bool LoadDialogInit(HINSTANCE module, LPCTSTR name, std::vector<DialogInitEntry>& entries)
{
    entries.clear();
    HRSRC r = FindResource(module, name, RT_DLGINIT);
    // The resource may be filed under the numeric type or under the type name, so the name is
    // tried when the number finds nothing.
    if (!r) r = FindResource(module, name, "DLGINIT");
    if (!r) return false;
    return ParseDialogInit(r->data, r->size, entries);
}
