// Program files from outside (a screen saver the user picked): the section
// lookup through the ELF headers and the resources found there.
#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceSection.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::Path("program");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::vector<BYTE> res;
    vel_res::SectionLocation where;
    if (vel_res::ReadSection(path, res, &where) == 0) {
        if (where.offset > size || where.capacity > size - where.offset) std::abort();
        ResFile file;
        file.Parse(res.data(), res.size());
    }
    return 0;
}
