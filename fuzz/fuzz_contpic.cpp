// The continuous-picture blob reader: arbitrary bytes read as a blob, every
// frame decoded, drawn and copied.
#include "engine/database/CMemBlock.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDisplayDevice.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        ChooseTempDir();
        g_pDisplayDevice = new CDisplayDevice;
        return true;
    }();
    (void)ready;
    if (size > 0x100000)
        return 0;
    CContinuousPicture cp;
    if (cp.ReadBlob(nullptr, data, static_cast<DWORD>(size), 1, 1, 100) != 0)
        return 0;
    CDrawSurface target(8, 8, 32);
    // The bottom (-5) lies above the top (1) and the left edge is negative, so drawing meets an
    // inverted, partly outside rectangle.
    const DRAWRECT dest = {-2, 1, 9, -5};
    // Runs from one below the first index to one past the last, so with three frames it asks for
    // -1 to 3 and covers both out-of-range sides.
    for (INT i = -1; i <= INT(cp.GetSize()); ++i) {
        const DRAWRECT src = {0, 0, LONG(cp.GetFrameWidth(i)), LONG(cp.GetFrameHeight(i))};
        cp.Draw(&target, &dest, &src, i & 1, 0.5f, i, 0, 0);
    }
    CContinuousPicture copy;
    copy.Copy(&cp);
    CMemBlock block;
    copy.WriteBlob(&block);
    return 0;
}
