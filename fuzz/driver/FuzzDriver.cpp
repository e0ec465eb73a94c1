// Runs every file named on the command line (folders are walked) through the
// harness once. Used to replay kept corpora and as AFL++'s one-file driver.
#include "fuzz/driver/FuzzCleanup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {
namespace {
std::vector<void (*)()>& Cleanups()
{
    static std::vector<void (*)()> list;
    return list;
}
} // namespace

void AtCleanup(void (*fn)()) { Cleanups().push_back(fn); }

void RunCleanups()
{
    auto& list = Cleanups();
    while (!list.empty()) {
        void (*fn)() = list.back();
        list.pop_back();
        fn();
    }
}
} // namespace fuzz

namespace {
int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    int failures = 0, runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) { failures += RunFile(f); ++runs; }
        } else {
            failures += RunFile(arg);
            ++runs;
        }
    }
    std::printf("%d inputs run\n", runs);
    fuzz::RunCleanups();
#if defined(__SANITIZE_ADDRESS__)
    // The replays end normally, so that the leak check runs.
    return failures ? 1 : 0;
#else
    // A campaign runs one input per process: the exit handlers of the
    // libraries a harness links (the windowing, codec and audio libraries
    // among them) would cost more than the input itself.
    std::fflush(nullptr);
    _exit(failures ? 1 : 0);
#endif
}
