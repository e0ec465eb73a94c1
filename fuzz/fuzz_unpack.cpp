// Feeds arbitrary bytes to the unpacker as a packed file.
#include "engine/database/PackFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {
// One scratch folder per run, removed at exit.
struct Scratch {
    Scratch()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("vel-fuzz-unpack-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

std::string ScratchPath(const char* name)
{
    static Scratch scratch;
    return (scratch.dir / name).string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = ScratchPath("in.bin"), out = ScratchPath("out.bin");
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        if (size) f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UnpackFile(in.c_str(), out.c_str(), nullptr, 0, 100);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
