// vel_make_saver_file <saver program> <project database> <output>
#include "tools/saverfile/SaverFileBuilder.h"

#include <cstdio>

// Returns 2 for a wrong argument count, 1 when the build gives back an error text, printed to
// stderr, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <saver program> <project database> <output>\n", argv[0]);
        return 2;
    }
    std::string error = BuildSaverFile(argv[1], argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
