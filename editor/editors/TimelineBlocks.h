// The blocks of the timeline's clipboard and drags.
//
// "RegisterClipboard Copy KeyID" (one key line on the clipboard), 520 bytes:
//   0  u32 block size, always 520
//   4  u32 material kind of the placement it was copied from
//   8  512 bytes: the key line (code page 932), NUL-terminated, rest zero
// "RegisterClipboard DragKeyID" (a key being dragged), 1024 bytes:
//   0  u32 frame of the key
//   4  u32 process that made the block
//   8  u32 serial number of the drag
//   12 the 4 bytes "VKEY", rest zero
// "RegisterClipboard DragObjProgramID" (placement rows being dragged), 1024
// bytes:
//   0  u32 horizontal hot spot of the drag picture
//   4  u32 vertical hot spot
//   8  u32 process that made the block
//   12 u32 serial number of the drag
//   16 the 4 bytes "VROW", rest zero
// The drag blocks name a drag of this process only: the drag picture and
// the rows stay with the view that started it, which the serial number
// names. Every reader refuses a block of another size, another process, a
// tag it does not know or stray bytes.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"
#include "platform/kernel/GlobalMemory.h"

#include <cstddef>

enum : DWORD {
    kKeyClipBlockSize = 520,
    kKeyClipLineOffset = 8,
    kKeyClipLineSize = 512,
    kTimelineDragBlockSize = 1024,
};

extern const char kKeyClipFormatName[];
extern const char kKeyDragFormatName[];
extern const char kRowDragFormatName[];

// The key line's block; null for a line of 512 bytes or more, or without
// memory.
HGLOBAL MakeKeyClipBlock(DWORD nKind, const CString& line);
// The line of a whole 520-byte block whose first word is 520, whose line
// ends within its 512 bytes and is one key line (a line break only at its
// end). FALSE for anything else.
BOOL ParseKeyClipBlock(const BYTE* pBytes, size_t nSize, CString& line);
BOOL ReadKeyClipBlock(HGLOBAL hBlock, CString& line);

struct TimelineDrag {
    DWORD a = 0, b = 0;   // key drag: the frame; row drag: the hot spot
    DWORD serial = 0;
};
HGLOBAL MakeKeyDragBlock(DWORD nFrame, DWORD nSerial);
HGLOBAL MakeRowDragBlock(DWORD nHotX, DWORD nHotY, DWORD nSerial);
BOOL ParseKeyDragBlock(const BYTE* pBytes, size_t nSize, TimelineDrag& drag);
BOOL ParseRowDragBlock(const BYTE* pBytes, size_t nSize, TimelineDrag& drag);
BOOL ReadKeyDragBlock(HGLOBAL hBlock, TimelineDrag& drag);
BOOL ReadRowDragBlock(HGLOBAL hBlock, TimelineDrag& drag);
