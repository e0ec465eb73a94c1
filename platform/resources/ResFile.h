// The compiled resource file layout (.res): a sequence of entries, each a
// header (sizes, type, name, language, flags) followed by its data, every
// header on a 4-byte boundary. Reads untrusted bytes and writes the layout
// back, so one program file's resources can be changed and stored again.
#pragma once

#include "platform/core/Types.h"

#include <string>
#include <vector>

// A type or name: a number (text empty) or an upper-cased UTF-16 text.
struct ResName {
    bool isId = true;
    WORD id = 0;
    std::u16string text;

    bool operator==(const ResName& o) const
    {
        return isId == o.isId && (isId ? id == o.id : text == o.text);
    }
    bool operator!=(const ResName& o) const { return !(*this == o); }
    // From a MAKEINTRESOURCE value, a "#123" text or a code-page-932 text;
    // false for a text that cannot be converted.
    static bool FromArgument(LPCTSTR arg, ResName& out);
    static ResName Id(WORD id)
    {
        ResName n;
        n.id = id;
        return n;
    }
};

struct ResFileEntry {
    ResName type;
    ResName name;
    WORD language = 0;
    WORD memoryFlags = 0x1030; // moveable, pure, discardable
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::vector<BYTE> data;
};

class ResFile {
public:
    // false for bytes that are not a resource file; error says why.
    bool Parse(const BYTE* bytes, size_t size, std::string* error = nullptr);
    // Entries in the order of a program's resource directory: by type, then
    // name, then language, names before numbers at each level (so a group
    // named "128" comes before the group numbered 128).
    std::vector<BYTE> Serialize() const;

    std::vector<ResFileEntry>& Entries() { return m_entries; }
    const std::vector<ResFileEntry>& Entries() const { return m_entries; }

    ResFileEntry* Find(const ResName& type, const ResName& name, WORD language);
    // Replaces (type, name, language) or appends it.
    void Put(ResFileEntry entry);
    bool Remove(const ResName& type, const ResName& name, WORD language);

private:
    std::vector<ResFileEntry> m_entries;
};

// UTF-16 <-> code page 932 (false when a character has no counterpart).
bool Utf16ToCp932(const std::u16string& in, std::string& out);
bool Cp932ToUtf16(const std::string& in, std::u16string& out);
