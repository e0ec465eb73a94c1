// Whole files as byte vectors, for tests that build and check binary files.
#pragma once

#include "support/TempFolder.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path)
{
    std::string s = TempFolder::Read(path);
    return Bytes(s.begin(), s.end());
}
