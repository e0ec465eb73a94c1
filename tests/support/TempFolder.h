// A fresh folder under the system's temporary folder for one test, removed
// with everything in it at the end. Path() ends in '/'.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        for (;;) {
            auto candidate = std::filesystem::temp_directory_path() /
                ("veltest-" + std::to_string(rd()) + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                m_path = candidate.string() + "/";
                break;
            }
        }
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Read-only files left by a test must not stop the removal.
        for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path (ASCII, so it is the same in code page 932).
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

    // Writes bytes to a file of this folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_path + name, std::ios::binary) << bytes;
        return m_path + name;
    }
    static std::string Read(const std::string& path)
    {
        // In one read: tests compare whole programs of tens of megabytes.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in)
            return std::string();
        const std::streamoff size = in.tellg();
        if (size <= 0)
            return std::string(std::istreambuf_iterator<char>(in.seekg(0)), std::istreambuf_iterator<char>());
        std::string bytes(size_t(size), '\0');
        in.seekg(0).read(&bytes[0], size);
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }

private:
    std::string m_path;
};
