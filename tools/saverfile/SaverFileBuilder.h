// Makes a screen saver file from the saver program and a project database:
// a copy of the program followed by the packed database in an appended data
// block. The file plays as an exported saver would; the project's media are
// referred to where they stand.
#pragma once

#include <string>

// Writes output (replaced when it exists). Returns an empty text on
// success, else what went wrong; no output is left behind on failure.
std::string BuildSaverFile(const std::string& program, const std::string& database, const std::string& output);
