// A small program of the tests that stands for an external editor: it
// writes the number of its arguments and then each argument, one a line,
// to the file named by the environment variable VEL_ARGUMENT_REPORT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* report = std::getenv("VEL_ARGUMENT_REPORT");
    if (report == nullptr)
        return 2;
    std::FILE* f = std::fopen(report, "w");
    if (f == nullptr)
        return 1;
    std::fprintf(f, "%d\n", argc);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
