// Makes a screen saver file from the saver program and a ready project
// database, as the export does with its own database: a copy of the
// program titled after the output, followed by the packed database in an
// appended data block. The project's media are referred to where they
// stand unless the database embeds them.
#pragma once

#include <string>

// Writes output (replaced when it exists). Returns an empty text on
// success, else what went wrong; the old output stays on failure and no
// temporary file is left behind.
std::string BuildSaverFile(const std::string& program, const std::string& database, const std::string& output);
