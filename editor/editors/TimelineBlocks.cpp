/*
 * Packs timeline keys and drags into fixed-size memory blocks for the clipboard and drag and drop,
 * and unpacks them again. The Make functions build the bytes in a vector and copy them into global
 * memory; the Read functions fetch a block into a local buffer and pass it to the matching Parse
 * function, which fills its output only after every check has passed. Key and row drags share one
 * layout and differ in their tag and number of leading words. Drag blocks carry the process id, so
 * only the process that made one accepts it.
 */
#include "editor/editors/TimelineBlocks.h"

#include "platform/kernel/Process.h"
#include "platform/window/Clipboard.h"

#include <cstring>
#include <vector>

const char kKeyClipFormatName[] = "RegisterClipboard Copy KeyID";
const char kKeyDragFormatName[] = "RegisterClipboard DragKeyID";
const char kRowDragFormatName[] = "RegisterClipboard DragObjProgramID";

namespace {

const char kKeyTag[4] = {'V', 'K', 'E', 'Y'};
const char kRowTag[4] = {'V', 'R', 'O', 'W'};

// Low byte first and byte by byte, so neither alignment nor the machine's byte order matters:
// 0x01020304 is stored as 04 03 02 01.
DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void WriteU32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// The caller receives ownership of the handle, or null when the allocation fails.
HGLOBAL NewBlock(const std::vector<BYTE>& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (h == nullptr)
        return nullptr;
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

bool AllZero(const BYTE* p, const BYTE* end)
{
    for (; p < end; ++p)
        if (*p != 0)
            return false;
    return true;
}

// Words at 0 and 4 (a and b, or the frame alone), then the process, the
// serial and the tag at the given offset.
HGLOBAL MakeDragBlock(const DWORD* pWords, int nWords, DWORD nSerial, const char* tag)
{
    std::vector<BYTE> bytes(kTimelineDragBlockSize, 0);
    for (int i = 0; i < nWords; ++i)
        WriteU32(&bytes[size_t(4 * i)], pWords[i]);
    // With one word the process id is at 4, the serial at 8 and the tag at 12; with two words they
    // are at 8, 12 and 16. The rest stays zero, which the parser insists on.
    BYTE* p = &bytes[size_t(4 * nWords)];
    WriteU32(p, GetCurrentProcessId());
    WriteU32(p + 4, nSerial);
    std::memcpy(p + 8, tag, 4);
    return NewBlock(bytes);
}

BOOL ParseDragBlock(const BYTE* pBytes, size_t nSize, int nWords, const char* tag, TimelineDrag& drag)
{
    // The exact size is checked first because all the reads below rely on it.
    if (pBytes == nullptr || nSize != kTimelineDragBlockSize)
        return FALSE;
    const BYTE* p = pBytes + 4 * nWords;
    if (ReadU32(p) != GetCurrentProcessId() || std::memcmp(p + 8, tag, 4) != 0 ||
        !AllZero(p + 12, pBytes + nSize))
        return FALSE;
    drag.a = ReadU32(pBytes);
    // A key drag has only the frame, so b is set to 0 instead of being left with an old value.
    drag.b = nWords > 1 ? ReadU32(pBytes + 4) : 0;
    drag.serial = ReadU32(p + 4);
    return TRUE;
}

template <typename Parse>
BOOL ReadBlock(HGLOBAL hBlock, size_t nSize, Parse parse)
{
    std::vector<BYTE> bytes(nSize);
    if (hBlock == nullptr || !vel::ReadGlobalBlock(hBlock, bytes.data(), bytes.size()))
        return FALSE;
    return parse(bytes.data(), bytes.size());
}

} // namespace

HGLOBAL MakeKeyClipBlock(DWORD nKind, const CString& line)
{
    // A line of exactly kKeyClipLineSize is refused too: the zeroed buffer must keep one byte as
    // the terminator that the parser looks for.
    if (DWORD(line.GetLength()) >= kKeyClipLineSize)
        return nullptr;
    std::vector<BYTE> bytes(kKeyClipBlockSize, 0);
    // The block's first word repeats its size, and the parser compares it as well as the size it
    // is given.
    WriteU32(&bytes[0], kKeyClipBlockSize);
    WriteU32(&bytes[4], nKind);
    std::memcpy(&bytes[kKeyClipLineOffset], LPCTSTR(line), size_t(line.GetLength()));
    return NewBlock(bytes);
}

BOOL ParseKeyClipBlock(const BYTE* pBytes, size_t nSize, CString& line)
{
    if (pBytes == nullptr || nSize != kKeyClipBlockSize || ReadU32(pBytes) != kKeyClipBlockSize)
        return FALSE;
    const char* text = reinterpret_cast<const char*>(pBytes + kKeyClipLineOffset);
    // The search is bounded, so text without a terminator is refused instead of being read past
    // the block.
    const void* end = std::memchr(text, 0, kKeyClipLineSize);
    if (end == nullptr)
        return FALSE;
    size_t length = size_t(static_cast<const char*>(end) - text);
    // One line: a break may only close it.
    size_t body = length;
    // For "abc\r\n" length is 5 and body 3, so it passes. "a\nb\n" is refused because a break
    // remains inside the body, and so is text that is empty or holds only breaks.
    while (body > 0 && (text[body - 1] == '\r' || text[body - 1] == '\n'))
        --body;
    if (body == 0 || std::memchr(text, '\r', body) != nullptr || std::memchr(text, '\n', body) != nullptr)
        return FALSE;
    // The closing break is kept: length is used here, not body.
    line = CString(text, int(length));
    return TRUE;
}

BOOL ReadKeyClipBlock(HGLOBAL hBlock, CString& line)
{
    return ReadBlock(hBlock, kKeyClipBlockSize,
                     [&](const BYTE* p, size_t n) { return ParseKeyClipBlock(p, n, line); });
}

// The word count and tag used here must match those in ParseKeyDragBlock, or the offsets no longer
// agree.
HGLOBAL MakeKeyDragBlock(DWORD nFrame, DWORD nSerial) { return MakeDragBlock(&nFrame, 1, nSerial, kKeyTag); }

HGLOBAL MakeRowDragBlock(DWORD nHotX, DWORD nHotY, DWORD nSerial)
{
    const DWORD words[2] = {nHotX, nHotY};
    return MakeDragBlock(words, 2, nSerial, kRowTag);
}

BOOL ParseKeyDragBlock(const BYTE* pBytes, size_t nSize, TimelineDrag& drag)
{
    return ParseDragBlock(pBytes, nSize, 1, kKeyTag, drag);
}

// The differing tag and offsets keep a key drag from being taken for a row drag.
BOOL ParseRowDragBlock(const BYTE* pBytes, size_t nSize, TimelineDrag& drag)
{
    return ParseDragBlock(pBytes, nSize, 2, kRowTag, drag);
}

BOOL ReadKeyDragBlock(HGLOBAL hBlock, TimelineDrag& drag)
{
    return ReadBlock(hBlock, kTimelineDragBlockSize,
                     [&](const BYTE* p, size_t n) { return ParseKeyDragBlock(p, n, drag); });
}

BOOL ReadRowDragBlock(HGLOBAL hBlock, TimelineDrag& drag)
{
    return ReadBlock(hBlock, kTimelineDragBlockSize,
                     [&](const BYTE* p, size_t n) { return ParseRowDragBlock(p, n, drag); });
}
