// The background row reader: the first byte chooses the kind text, the rest
// is the row's data; the background is then drawn at a few frames.
#include "engine/database/ProjectGlobals.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        ChooseTempDir();
        g_pDisplayDevice = new CDisplayDevice;
        g_nProjectWidth = 8;
        g_nProjectHeight = 6;
        g_nProjectBits = 32;
        return true;
    }();
    (void)ready;
    if (size == 0 || size > 0x100000)
        return 0;
    LPCTSTR kinds[] = {CBKObjectData::kKindColour, CBKObjectData::kKindPicture, CBKObjectData::kKindMovie,
                       CBKObjectData::kKindSaver, "bmp"};
    LPCTSTR kind = kinds[data[0] % 5];
    CByteArray block;
    block.SetSize(INT_PTR(size - 1));
    if (size > 1)
        std::memcpy(block.GetData(), data + 1, size - 1);
    CBKObjectData bk(kind, block);
    CDrawSurface target(8, 6, 32);
    for (LONG frame : {1, 2, 7})
        bk.Draw(frame, &target, -1, 2, 0.75);
    return 0;
}
