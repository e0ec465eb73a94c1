// A movable global memory block holding the bytes, as clipboard and drag
// data arrive in one; the caller frees it.
#pragma once

#include "platform/kernel/GlobalMemory.h"

#include <cstring>
#include <vector>

namespace fuzz {

inline HGLOBAL GlobalBlock(const std::vector<BYTE>& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (h && !bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

} // namespace fuzz
