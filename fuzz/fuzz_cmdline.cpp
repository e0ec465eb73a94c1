// Splits arbitrary bytes as a command line (a child reads the one its host
// wrote), then checks that joining the arguments and splitting again gives
// the same arguments.
#include "platform/kernel/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = vel::SplitCommandLine(line.c_str());
    if (args.empty())
        std::abort();
    if (args[0].find('"') != std::string::npos)
        return 0;   // a program name cannot hold a quote
    std::string joined = vel::JoinCommandLine(args);
    if (vel::SplitCommandLine(joined.c_str()) != args)
        std::abort();
    return 0;
}
