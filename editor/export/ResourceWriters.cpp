#include "editor/export/ResourceWriters.h"

#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/IconFile.h"
#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceSection.h"
#include "platform/resources/ResourceUpdate.h"
#include "resources/saver/SaverVersion.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const WORD kNeutral = 0;

void PutLe16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v & 0xFF));
    out.push_back(BYTE(v >> 8));
}

void PutLe32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE((v >> (8 * i)) & 0xFF));
}

// The whole of a regular file of at most nLimit bytes.
bool ReadRegularFile(LPCTSTR lpszPath, ULONGLONG nLimit, std::vector<BYTE>& out)
{
    if (!vel::IsRegularFile(lpszPath))
        return false;
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        ULONGLONG length = file.GetLength();
        if (length > nLimit)
            return false;
        out.resize(size_t(length));
        if (length > 0 && file.Read(out.data(), UINT(length)) != UINT(length))
            return false;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Code page 932 to UTF-16 with the terminating zero unit.
bool WidenWithZero(const std::string& text, std::u16string& out)
{
    // Plain ASCII is the same in both code pages; only other texts need the
    // converter, whose set-up costs more than the whole search.
    if (std::all_of(text.begin(), text.end(), [](char c) { return BYTE(c) < 0x80; }))
        out.assign(text.begin(), text.end());
    else if (!Cp932ToUtf16(text, out))
        return false;
    out.push_back(u'\0');
    return true;
}

// At most nMax bytes of the text, never cutting a double-byte character.
std::string CutBytes(const char* text, size_t nMax)
{
    size_t i = 0;
    const size_t length = std::strlen(text);
    while (i < length) {
        const BYTE c = BYTE(text[i]);
        const size_t step = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + step > nMax || i + step > length)
            break;
        i += step;
    }
    return std::string(text, i);
}

} // namespace

int WriteIconResources(LPCTSTR lpszProgram, LPCTSTR lpszIconFile)
{
    if (lpszProgram == nullptr || lpszIconFile == nullptr || *lpszIconFile == '\0')
        return RESWRITE_FILEERROR;

    // The new resources must fit the program's section: an icon file larger
    // than the whole section can never do, so it is not even read.
    std::string host;
    std::vector<BYTE> section;
    vel_res::SectionLocation where;
    if (!vel_res::HostPath(lpszProgram, host) || vel_res::ReadSection(host, section, &where) != ERROR_SUCCESS)
        return RESWRITE_BEGIN;
    std::vector<BYTE> icon;
    if (!ReadRegularFile(lpszIconFile, where.capacity, icon))
        return RESWRITE_FILEERROR;
    IconFileDirectory directory;
    if (ReadIconFileDirectory(icon.data(), icon.size(), directory) != IconFileResult::Ok ||
        directory.entries.empty() || directory.entries.size() > 0xFFFF)
        return RESWRITE_FILEERROR;

    std::vector<BYTE> group;
    PutLe16(group, directory.reserved);
    PutLe16(group, directory.type);
    PutLe16(group, WORD(directory.entries.size()));
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const IconFileEntry& e = directory.entries[i];
        group.push_back(e.width);
        group.push_back(e.height);
        group.push_back(e.colorCount);
        group.push_back(e.reserved);
        PutLe16(group, e.planes);
        PutLe16(group, e.bitCount);
        PutLe32(group, e.bytesInRes);
        PutLe16(group, WORD(i + 1));
    }

    HANDLE update = BeginUpdateResource(lpszProgram, FALSE);
    if (update == nullptr)
        return RESWRITE_BEGIN;
    if (!UpdateResource(update, RT_GROUP_ICON, "128", kNeutral, group.data(), DWORD(group.size()))) {
        EndUpdateResource(update, TRUE);
        return RESWRITE_RESOURCE;
    }
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const IconFileEntry& e = directory.entries[i];
        if (!UpdateResource(update, RT_ICON, MAKEINTRESOURCE(WORD(i + 1)), kNeutral, &icon[e.imageOffset],
                            e.bytesInRes)) {
            EndUpdateResource(update, TRUE);
            return RESWRITE_RESOURCE;
        }
    }
    if (!EndUpdateResource(update, FALSE))
        return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? RESWRITE_FILEERROR : RESWRITE_COMMIT;
    return RESWRITE_OK;
}

int WritePlaceholderText(LPCTSTR lpszProgram, LPCTSTR lpszText)
{
    return ReplaceWideTextInFile(lpszProgram, lpszText, SAVER_TITLE_PLACEHOLDER);
}

int ReplaceWideTextInFile(LPCTSTR lpszPath, LPCTSTR lpszText, LPCTSTR lpszPlaceholder)
{
    std::u16string text, placeholder;
    if (!WidenWithZero(CutBytes(lpszText ? lpszText : "", 255), text) ||
        !WidenWithZero(lpszPlaceholder ? lpszPlaceholder : "", placeholder))
        return REPLACE_CONVERSION;

    // The slot: the placeholder's units and its zero unit, little-endian.
    const size_t slotUnits = placeholder.size();
    std::vector<BYTE> slot, fill;
    for (char16_t u : placeholder) {
        slot.push_back(BYTE(u & 0xFF));
        slot.push_back(BYTE(u >> 8));
    }
    const size_t textUnits = std::min(text.size() - 1, slotUnits - 1);
    for (size_t i = 0; i < textUnits; ++i) {
        fill.push_back(BYTE(text[i] & 0xFF));
        fill.push_back(BYTE(text[i] >> 8));
    }
    fill.push_back(0);
    fill.push_back(0);

    CFile file;
    if (!file.Open(lpszPath, CFile::modeReadWrite | CFile::shareDenyWrite))
        return REPLACE_FILEERROR;
    try {
        const ULONGLONG length = file.GetLength();
        std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size_t(length) + 1]);
        if (!bytes)
            return REPLACE_NOMEMORY;
        size_t got = 0;
        while (got < length) {
            UINT n = file.Read(bytes.get() + got, UINT(std::min<ULONGLONG>(length - got, 0x40000000)));
            if (n == 0)
                return REPLACE_FILEERROR;
            got += n;
        }
        // Every occurrence. A slot ends in a zero unit and the placeholder
        // holds none, so occurrences never overlap and their order does not
        // matter; only the slots that change are written back, which leaves
        // the same file as writing it whole.
        // The search runs on the placeholder's first byte, which programs
        // hold far more rarely than the zero bytes its end is made of.
        const std::string_view hay(reinterpret_cast<const char*>(bytes.get()), size_t(length));
        const std::string_view needle(reinterpret_cast<const char*>(slot.data()), slot.size());
        for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + needle.size())) {
            file.Seek(LONGLONG(at), CFile::begin);
            file.Write(fill.data(), UINT(fill.size()));
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return REPLACE_FILEERROR;
    }
    return REPLACE_OK;
}
