// What a saver run leaves in its temporary folder besides what the next run
// reuses (the database cache with its stamp, the cleanup list, an extracted
// child saver): copies of media and the like.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltest {

inline std::vector<std::string> LeftCopies(const std::string& dir)
{
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext != ".ddh" && ext != ".dds" && ext != ".scr" && name.rfind("Velmoriadef.fil", 0) != 0)
            left.push_back(name);
    }
    return left;
}

} // namespace veltest
