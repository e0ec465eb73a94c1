// Helpers of the clip tests: a cleanup list in the test's temporary folder
// and a look at what that folder holds.
#pragma once

#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veltest {

// The cleanup list's own file name in g_TempDir.
inline std::string TempListName()
{
    return "Velmoriadef.fil";
}

// Names of the files in g_TempDir, the cleanup list left out.
inline std::vector<std::string> TempDirFiles()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(g_TempDir.GetString()), ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(TempListName(), 0) != 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The paths the cleanup list holds.
inline std::vector<std::string> ListedTempFiles()
{
    std::ifstream in(std::string(g_TempDir.GetString()) + TempListName(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline bool IsListed(const std::string& path)
{
    std::vector<std::string> l = ListedTempFiles();
    return std::find(l.begin(), l.end(), path) != l.end();
}

inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens a cleanup list in g_TempDir for the test's lifetime.
struct ScopedTempList {
    ScopedTempList() { g_pTempFileList = new CTempFileList; }
    ~ScopedTempList()
    {
        delete g_pTempFileList;
        g_pTempFileList = nullptr;
    }
};

}  // namespace veltest
