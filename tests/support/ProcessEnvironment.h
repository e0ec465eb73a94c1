// The environment of the test's process, by name, to start another process
// with after a few changes.
#pragma once

#include <map>
#include <string>
#include <unistd.h>

extern char** environ;

inline std::map<std::string, std::string> ProcessEnvironment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string kv = *e;
        size_t eq = kv.find('=');
        if (eq != std::string::npos)
            env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return env;
}
