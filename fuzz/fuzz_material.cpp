// Feeds arbitrary bytes to the material's blob readers, and builds a
// material from them as a row of the materials table would: the first byte
// picks the kind text (every kind the loader knows, and one it does not),
// the next two give the length n of the other-data text (little-endian),
// the last n bytes are that text and the bytes between are the blob. The media loaders then read the blob in each of its
// forms (packed, path, package, RIFF, raw, text, clock, CONG).
#include "engine/database/CObjectData.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDisplayDevice.h"

#include "fuzz/driver/FuzzEngine.h"
#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseEngineDisplay();
    if (size < 3 || size > 0x100000)
        return 0;
    static const char* const kinds[] = {"bmp", "jpg", "wav", "avi", "mpg", "strings", "watch", "連続画像",
                                        "none of ours"};
    const char* kind = kinds[data[0] % 9];
    size_t nOther = size_t(data[1]) | size_t(data[2]) << 8;
    data += 3;
    size -= 3;
    if (nOther > size)
        nOther = size;

    const size_t nBlob = size - nOther;
    const BYTE* p = nBlob ? data : nullptr;
    DWORD n = DWORD(nBlob);
    CString path;
    CObjectData::IsPathBlob(p, n, &path);
    CByteArray unpacked;
    if (CObjectData::UnpackBlob(p, n, unpacked)) {
        const BYTE* q = unpacked.GetData();
        DWORD m = DWORD(unpacked.GetSize());
        DWORD off = 0, len = 0;
        CObjectData::FindRiffData(q, m, off, len);
    }
    DWORD off = 0, len = 0;
    if (CObjectData::IsPackageBlob(p, n) && CObjectData::FindPackageData(p, n, off, len) && len > 0) {
        volatile BYTE last = data[off + len - 1];
        (void)last;
    }
    if (CObjectData::FindRiffData(p, n, off, len) && len > 0) {
        volatile BYTE last = data[off + len - 1];
        (void)last;
    }

    std::string other(reinterpret_cast<const char*>(data) + nBlob, nOther);
    other = other.substr(0, other.find('\0'));
    INT a = 0, b = 0;
    CObjectData::ParseContinueValues(other.c_str(), a, b);

    CByteArray blob;
    blob.SetSize(INT_PTR(nBlob));
    if (nBlob)
        std::memcpy(blob.GetData(), data, nBlob);
    CObjectData material(nullptr, 3, "m", blob, kind, other.c_str());
    material.GetMediaWidth();
    // Built again over the live material, as a reload does.
    material.CreateFromRecord(nullptr, 4, "n", blob, kind, other.c_str());
    return 0;
}
