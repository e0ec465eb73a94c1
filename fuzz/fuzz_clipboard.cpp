// The readers of clipboard data: a block as it arrives from the host's
// clipboard (the payload with its writer's tag), then the block handed to
// the program through the process-local clipboard and read back with the
// size checks of the key block (520 bytes) and of a ranged reader.
#include "fuzz/driver/FuzzGlobalBlock.h"
#include "platform/window/Clipboard.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void ReadBack(HGLOBAL h)
{
    BYTE key[520];
    if (vel::ReadGlobalBlock(h, key, sizeof key)) {
        uint32_t first;
        std::memcpy(&first, key, 4);
        (void)first;
    }
    std::vector<BYTE> ranged;
    vel::ReadGlobalBlock(h, 8, 1024, ranged);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000)
        return 0;
    static const UINT format = [] {
        vel::SetProcessLocalClipboard(true);
        return RegisterClipboardFormat("RegisterClipboard Copy KeyID");
    }();
    vel::ClipboardPayload payload;
    if (!vel::ParseClipboardPayload(data, size, payload))
        return 0;
    HGLOBAL h = fuzz::GlobalBlock(payload.data);
    ReadBack(h);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        if (!SetClipboardData(format, h))
            GlobalFree(h);
        CloseClipboard();
    } else {
        GlobalFree(h);
    }
    if (OpenClipboard(nullptr)) {
        ReadBack(GetClipboardData(format));
        CloseClipboard();
    }
    return 0;
}
