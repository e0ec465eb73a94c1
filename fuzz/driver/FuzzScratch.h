// A scratch folder of one fuzzing run for the files a harness writes its
// input to, removed when the run ends.
#pragma once

#include "fuzz/driver/FuzzCleanup.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fuzz {

struct ScratchFolder {
    ScratchFolder()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("vel-fuzz-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        path = dir.string() + "/";
        AtCleanup([] { Instance().Remove(); });
    }
    ~ScratchFolder() { Remove(); }
    void Remove()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
        dir.clear();
    }
    static ScratchFolder& Instance()
    {
        static ScratchFolder folder;
        return folder;
    }
    std::filesystem::path dir;
    std::string path; // ends in '/'
};

// The folder, ending in '/'.
inline const std::string& Folder() { return ScratchFolder::Instance().path; }

inline std::string Path(const char* name) { return Folder() + name; }

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (size)
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzz
