// The freedesktop way of telling the desktop about a program: the user's
// XDG folders, desktop entries (.desktop files) with an Exec= line escaped
// by the Desktop Entry rules, and files written whole or not at all. Paths
// here are the host's (UTF-8).
#pragma once

#include <string>
#include <vector>

namespace vel {

// $XDG_DATA_HOME (else ~/.local/share), $XDG_CONFIG_HOME (else ~/.config)
// and the desktop folder of user-dirs.dirs (else ~/Desktop); no trailing '/'.
std::string XdgDataHome();
std::string XdgConfigHome();
std::string XdgDesktopFolder();

// One argument of an Exec= line: quoted when it holds a blank or another
// reserved character, with '"', '`', '$' and '\' escaped inside the quotes
// and '%' doubled.
std::string QuoteExecArgument(const std::string& argument);
// A value of a desktop entry with the string escapes (\\, \n, \t, \r) so
// that it stays on its line.
std::string EscapeDesktopValue(const std::string& value);

struct DesktopEntry {
    std::string name;
    std::string comment;
    std::vector<std::string> exec;  // the program and its arguments
    std::string execFieldCode;      // for example "%f", added unquoted
    std::string workingDirectory;
    std::string icon;
    std::string mimeType;           // "type;" list, or empty
};
// The text of the entry ([Desktop Entry] group, Type=Application).
std::string DesktopEntryText(const DesktopEntry& entry);

// Writes the file through a temporary file and a rename; unchanged content
// is left alone (changed false). False when it could not be written.
bool WriteFileWhole(const std::string& path, const std::string& content, bool* changed = nullptr);
// Makes the folder and its missing parents (mode 0755).
bool MakeFolders(const std::string& path);

// Runs a desktop tool found on PATH with one argument and waits for it;
// false when it is not installed or failed. Never needed for correctness.
bool RunDesktopTool(const char* tool, const std::string& argument);

} // namespace vel
