// The readers of the timeline's blocks: the key line on the clipboard and
// the key and row drag blocks. The first byte chooses the reader (bit 0-1)
// and whether the block is taken as this process's own (bit 2: the process
// field is set to this process, so that the checks behind it are reached);
// the rest is the block, read directly and through global memory.
#include "editor/editors/TimelineBlocks.h"
#include "fuzz/driver/FuzzGlobalBlock.h"
#include "platform/kernel/Process.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void PutU32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    for (size_t i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = BYTE(v >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    const int reader = data[0] & 3;
    const bool own = (data[0] & 4) != 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    if (own)
        PutU32(bytes, reader == 2 ? 8 : 4, GetCurrentProcessId());
    HGLOBAL h = fuzz::GlobalBlock(bytes);
    switch (reader) {
    case 0:
    case 3: {
        CString line;
        if (ParseKeyClipBlock(bytes.data(), bytes.size(), line) && line.GetLength() >= int(kKeyClipLineSize))
            __builtin_trap();
        ReadKeyClipBlock(h, line);
        break;
    }
    case 1: {
        TimelineDrag drag;
        ParseKeyDragBlock(bytes.data(), bytes.size(), drag);
        ReadKeyDragBlock(h, drag);
        break;
    }
    default: {
        TimelineDrag drag;
        ParseRowDragBlock(bytes.data(), bytes.size(), drag);
        ReadRowDragBlock(h, drag);
        break;
    }
    }
    if (h)
        GlobalFree(h);
    return 0;
}
