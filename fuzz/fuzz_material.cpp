// Feeds arbitrary bytes to the material's blob readers, and builds a
// material of a kind that loads no medium with the bytes as its blob and,
// from the first 0xFF byte on, as its other-data text.
#include "engine/database/CObjectData.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const BYTE* p = size ? data : nullptr;
    DWORD n = DWORD(size);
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

    const void* split = size ? std::memchr(data, 0xFF, size) : nullptr;
    size_t nBlob = split ? size_t(static_cast<const uint8_t*>(split) - data) : size;
    std::string other = split ? std::string(reinterpret_cast<const char*>(data) + nBlob + 1, size - nBlob - 1)
                              : std::string();
    other = other.substr(0, other.find('\0'));
    INT a = 0, b = 0;
    CObjectData::ParseContinueValues(other.c_str(), a, b);

    CByteArray blob;
    blob.SetSize(INT_PTR(nBlob));
    if (nBlob)
        std::memcpy(blob.GetData(), data, nBlob);
    CObjectData material(nullptr, 3, "m", blob, "none of ours", other.c_str());
    material.CreateFromRecord(nullptr, 4, "n", blob, "zzz", other.c_str());
    return 0;
}
