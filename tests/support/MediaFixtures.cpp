#include "support/MediaFixtures.h"

#include "platform/media/MediaTestHooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>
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

// The files are made once and kept in the temporary folder under a name of
// the user and the generator's text, so that the test processes share them;
// a changed generator makes them anew.
const std::string& MediaFixtureDir()
{
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        // The source tree's root is two levels above the test data folder.
        fs::path root = fs::path(VEL_TEST_DATA_DIR).parent_path().parent_path();
        fs::path script = root / "tools" / "make-media-fixtures.sh";
        std::ifstream in(script, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty())
            throw std::runtime_error("the media fixture generator is missing");
        char key[64];
        std::snprintf(key, sizeof(key), "velmoria-media-%u-%zx", static_cast<unsigned>(getuid()),
                      std::hash<std::string>()(text));
        const char* base = std::getenv("TMPDIR");
        fs::path final = fs::path(base && *base ? base : "/tmp") / key;
        auto ready = [&] {
            std::error_code ec;
            return fs::is_directory(fs::symlink_status(final, ec)) && fs::exists(final / ".complete", ec);
        };
        if (!ready()) {
            std::string tmp = MakeTempFolder();
            std::string cmd = "bash '" + script.string() + "' '" + tmp + "'";
            if (std::system(cmd.c_str()) != 0)
                throw std::runtime_error("the media fixtures were not made");
            std::ofstream(tmp + ".complete").flush();
            std::error_code ec;
            fs::rename(fs::path(tmp).parent_path(), final, ec);  // tmp ends in a slash
            if (ec && !ready())
                return tmp;  // another process raced us and failed: use our own
        }
        return final.string() + "/";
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
