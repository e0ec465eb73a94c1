// Command lines as one text, split into arguments by the rules of the
// original C run-time library, which every program of the platform applies
// to its own command line:
// - arguments are separated by blanks and tabs;
// - the program name (the first argument) ends at the first blank, or, when
//   it begins with a quote, runs to the next quote;
// - in the other arguments quotes group blanks and are dropped; 2n
//   backslashes before a quote give n backslashes and the quote groups,
//   2n+1 give n backslashes and a literal quote; other backslashes are
//   literal; "" inside quotes gives a literal quote and ends the quotes;
// - a double-byte character of code page 932 is never taken apart, so its
//   second byte is never a backslash (a first byte without a valid second
//   byte is a character of its own).
#pragma once

#include "platform/core/Types.h"

#include <string>
#include <vector>

// This process's command line (code page 932), made from its arguments so
// that splitting it gives those arguments back.
LPSTR GetCommandLineA();
inline LPSTR GetCommandLine() { return GetCommandLineA(); }

namespace vel {

std::vector<std::string> SplitCommandLine(LPCSTR commandLine);
// The inverse: a command line that splits into exactly these arguments
// (a program name cannot hold a quote).
std::string JoinCommandLine(const std::vector<std::string>& args);

// This process's arguments (the run-time library's __argc and __argv) as
// the process received them, in code page 932; the array ends in a null
// pointer and its texts may be changed in place.
int CommandLineArgCount();
char** CommandLineArgs();

} // namespace vel
