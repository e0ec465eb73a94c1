// Feeds arbitrary bytes as a program file to the appended-block reader, then
// unpacks what it extracted, as the saver does.
#include "engine/database/AppendedData.h"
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
        dir = std::filesystem::temp_directory_path() / ("vel-fuzz-appended-" + std::to_string(rd()));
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
    const std::string program = ScratchPath("program.scr"), payload = ScratchPath("payload.dlh"),
                      database = ScratchPath("database.ddh");
    {
        std::ofstream f(program, std::ios::binary | std::ios::trunc);
        if (size) f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (ExtractAppendedPayload(program.c_str(), payload.c_str()) == APPEND_OK)
        UnpackFile(payload.c_str(), database.c_str(), nullptr, 0, 100);
    std::remove(program.c_str());
    std::remove(payload.c_str());
    std::remove(database.c_str());
    return 0;
}
