// The picture reader of the DIB bitmaps: BMP files, packed DIBs, GIF files
// and JPEG files (through a drawable surface), loaded opaque and with black
// as transparent, then drawn.
#include "engine/database/TempFiles.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDisplayDevice.h"

#include "platform/gdi/SurfaceDC.h"

#include "fuzz/driver/FuzzEngine.h"
#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A JPEG is decoded through a drawable surface, which needs the display
    // and a temporary folder for its copy.
    fuzz::UseEngineDisplay();
    if (size > 0x100000)
        return 0;
    std::vector<DWORD> pixels(16 * 16, 0);
    CDC target;
    target.Attach(vel::CreateSurfaceDC(pixels.data(), 16, 16, 16 * 4, 32, 0, 0, 0));
    for (BOOL transparent : {FALSE, TRUE}) {
        CDIBitmap bm;
        if (bm.LoadMemory(nullptr, data, static_cast<DWORD>(size), transparent) != 0)
            continue;
        bm.DrawAt(&target, POINT{-1, -1}, transparent);
        RECT dst = {2, 2, 9, 5}, src = {0, 0, bm.GetWidth(), bm.GetHeight()};
        bm.Draw(&target, &dst, &src, transparent, 1, 0);
    }
    return 0;
}
