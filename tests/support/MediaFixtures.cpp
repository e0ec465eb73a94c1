#include "support/MediaFixtures.h"

#include "platform/media/MediaTestHooks.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace veltest {

namespace {

std::vector<std::string>& Folders()
{
    static std::vector<std::string> folders;
    return folders;
}

void RemoveFolders()
{
    std::error_code ec;
    for (const auto& f : Folders())
        std::filesystem::remove_all(f, ec);
}

}  // namespace

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/veltest-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a temporary folder");
    if (Folders().empty())
        std::atexit(RemoveFolders);
    Folders().push_back(buf.data());
    return std::string(buf.data()) + "/";
}

const std::string& MediaFixtureDir()
{
    static const std::string dir = [] {
        std::string d = MakeTempFolder();
        // The source tree's root is two levels above the test data folder.
        std::filesystem::path root = std::filesystem::path(VEL_TEST_DATA_DIR).parent_path().parent_path();
        std::string cmd = "bash '" + (root / "tools" / "make-media-fixtures.sh").string() + "' '" + d + "'";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("the media fixtures were not made");
        return d;
    }();
    return dir;
}

std::string MediaFixture(const std::string& name)
{
    return MediaFixtureDir() + name;
}

std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

void UseAudioDriver(const char* driver, const std::string& diskFile)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!diskFile.empty()) {
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);
    }
    MediaTestResetAudio();
}

}  // namespace veltest
