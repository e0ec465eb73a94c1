// The text and clock blob readers, then the surfaces set up from what they
// accept: rendered, written back, copied and compared.
#include "engine/media/CClockSurface.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CTextSurface.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Fonts small enough that a surface of a long text stays small.
bool Modest(const LOGFONT& lf)
{
    return std::llabs(static_cast<long long>(lf.lfHeight)) <= 64 && std::llabs(static_cast<long long>(lf.lfWidth)) <= 64;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CDisplayDevice* device = g_pDisplayDevice ? g_pDisplayDevice : (g_pDisplayDevice = new CDisplayDevice);
    (void)device;
    if (size > 0x10000)
        return 0;
    const DWORD n = static_cast<DWORD>(size);
    const INT autoKey = size > 0 ? data[size - 1] & 1 : 0;

    LOGFONT lf;
    COLORREF textColour = 0, keyColour = 0;
    CString text;
    if (CTextSurface::ParseBlob(data, n, &lf, &textColour, &keyColour, &text) && Modest(lf) &&
        text.GetLength() <= 256) {
        CTextSurface surface;
        surface.SetFromBlob(data, n, autoKey);
        CTextSurface copy;
        copy.Assign(&surface);
        surface.IsDifferent(&copy);
        surface.Render("\t\r\n", FALSE);
    }

    INT format = 0;
    if (CClockSurface::ParseBlob(data, n, &format, &lf, &textColour, &keyColour) && Modest(lf)) {
        CClockSurface clock;
        if (clock.SetFromBlob(data, n, autoKey) == 0 && clock.GetWidth() > 0) {
            CDrawSurface target(32, 16, 32);
            DRAWRECT rect{0, 0, LONG(clock.GetWidth()), LONG(clock.GetHeight())};
            clock.RenderNow(&target, &rect, &rect, TRUE, 0.5f, 0, 0);
        }
        CClockSurface copy;
        copy.Assign(&clock);
        clock.IsDifferent(&copy);
    }
    return 0;
}
