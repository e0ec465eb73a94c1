// The GIF decoder: counting, then every image into one output buffer.
#include "engine/media/GifCodec.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    int count = 0;
    DWORD n = static_cast<DWORD>(size);
    DecodeGifFrame(data, n, nullptr, 0, kGifCountLimit, &count, reinterpret_cast<BITMAPINFO*>(&info));
    if (count <= 0 || info.h.biWidth <= 0 || info.h.biHeight <= 0)
        return 0;
    // The product is formed in 64 bits, so large dimensions cannot wrap around and slip under the
    // 4 MiB limit below.
    unsigned long long bytes = static_cast<unsigned long long>(GifStride(info.h.biWidth)) * info.h.biHeight;
    if (bytes > (4u << 20))
        return 0;
    std::vector<BYTE> buffer(static_cast<size_t>(bytes));
    if (DecodeGifFrame(data, n, buffer.data(), static_cast<DWORD>(bytes), 0, &count,
                       reinterpret_cast<BITMAPINFO*>(&info)) != 0)
        return 0;
    // Image 0 is already in the buffer, so this starts at 1. The call takes no GIF bytes and
    // therefore depends on the DecodeGifFrame call before it; 63 further images at most are
    // decoded.
    for (int i = 1; i < count && i < 64; ++i) {
        if (DecodeGifNextFrame(buffer.data(), static_cast<DWORD>(bytes), i, &count, info.colors) != 0)
            break;
    }
    return 0;
}
