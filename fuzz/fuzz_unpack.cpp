// Feeds arbitrary bytes to the unpacker as a packed file.
#include "engine/database/PackFile.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz::Path("in.bin"), out = fuzz::Path("out.bin");
    fuzz::WriteFile(in, data, size);
    UnpackFile(in.c_str(), out.c_str(), nullptr, 0, 100);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
