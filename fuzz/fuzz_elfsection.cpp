// Program files from outside (a screen saver the user picked): the section
// lookup through the ELF headers and the resources found there.
#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceSection.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string TempPath()
{
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/vel-fuzz-elf-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path = name;
        std::atexit([] { unlink(path.c_str()); });
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = TempPath();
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
