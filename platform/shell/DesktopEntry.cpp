/*
 * Finds the user's XDG folders, builds the text of desktop entries, writes files by replacing
 * them, and runs helper tools. A caller takes a folder from the Xdg functions, may create it with
 * MakeFolders, and hands the text from DesktopEntryText to WriteFileWhole. Nothing is remembered
 * between calls: the environment and user-dirs.dirs are read again each time. The folder lookups
 * fall back to defaults, while the functions that touch files or processes report failure as
 * false.
 */
#include "platform/shell/DesktopEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vel {

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // getpwuid gives null when the user id has no account entry, so both the record and its folder
    // are checked before /tmp is used.
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

std::string FromEnvironment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // Relative values are invalid by the base directory rules.
    return value && value[0] == '/' ? std::string(value) : fallback;
}

std::string TrimSlash(std::string path)
{
    // The size check keeps the root: "/home/u//" becomes "/home/u", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string XdgDataHome() { return TrimSlash(FromEnvironment("XDG_DATA_HOME", Home() + "/.local/share")); }
std::string XdgConfigHome() { return TrimSlash(FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config")); }

std::string XdgDesktopFolder()
{
    // XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path, in user-dirs.dirs.
    std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
    std::string line;
    // Lines that do not fit are passed over and the first usable one wins. With HOME=/home/u,
    // XDG_DESKTOP_DIR="$HOME/Work/" gives "/home/u/Work". A missing file ends the loop at once and
    // leads to the default below.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        std::string value = line.substr(at + key.size());
        // The length check comes first so that a single quote character is not taken for both the
        // opening and the closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                out += value[++i];
            else
                out += value[i];
        }
        if (out.compare(0, 5, "$HOME") == 0)
            out = Home() + out.substr(5);
        if (!out.empty() && out[0] == '/')
            return TrimSlash(out);
    }
    return Home() + "/Desktop";
}

// Percent signs are doubled first, then the doubled text is tested and quoted: 50% off becomes
// "50%% off" with the quotes. An empty argument becomes a pair of quotes, since without them it
// would vanish from the command line.
std::string QuoteExecArgument(const std::string& argument)
{
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    std::string doubled;
    for (char c : argument) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    if (!doubled.empty() && doubled.find_first_of(reserved) == std::string::npos)
        return doubled;
    std::string quoted = "\"";
    for (char c : doubled) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string EscapeDesktopValue(const std::string& value)
{
    std::string out;
    // Blanks after the first character stay as they are, so " a b" becomes "\sa b".
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // A leading blank would be dropped.
            out += i == 0 ? "\\s" : " ";
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::string DesktopEntryText(const DesktopEntry& entry)
{
    std::string exec;
    for (const std::string& arg : entry.exec) {
        if (!exec.empty())
            exec += ' ';
        exec += QuoteExecArgument(arg);
    }
    // The field code must bypass QuoteExecArgument, which would turn %f into %%f, a literal
    // percent sign and an f instead of the opened file.
    if (!entry.execFieldCode.empty())
        exec += (exec.empty() ? "" : " ") + entry.execFieldCode;
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeDesktopValue(entry.name) + "\n";
    if (!entry.comment.empty())
        text += "Comment=" + EscapeDesktopValue(entry.comment) + "\n";
    // Exec is escaped twice, first per argument and then as a value. The argument a$b is quoted as
    // "a\$b" and stored as "a\\$b"; a reader undoes the value escapes first and the quoting
    // second.
    text += "Exec=" + EscapeDesktopValue(exec) + "\n";
    if (!entry.workingDirectory.empty())
        text += "Path=" + EscapeDesktopValue(entry.workingDirectory) + "\n";
    if (!entry.icon.empty())
        text += "Icon=" + EscapeDesktopValue(entry.icon) + "\n";
    if (!entry.mimeType.empty())
        text += "MimeType=" + EscapeDesktopValue(entry.mimeType) + "\n";
    text += "Terminal=false\n";
    return text;
}

// Works from the top down by calling itself for the parent first: for /a/b/c with only /a present,
// it makes /a/b and then /a/b/c. An existing path succeeds only if it is a folder.
bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the folder between the stat
    // above and this call.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteFileWhole(const std::string& path, const std::string& content, bool* changed)
{
    if (changed)
        *changed = false;
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::ostringstream text;
            text << old.rdbuf();
            if (text.str() == content)
                return true;
        }
    }
    // The temporary file lies next to the target because rename cannot cross file systems. The
    // process id keeps two running programs from writing to the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // simply repeated.
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the final name does not come to point at content
    // still waiting to be written. Readers see either the old file or the new one.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (changed)
        *changed = true;
    return true;
}

bool RunDesktopTool(const char* tool, const std::string& argument)
{
    const char* path = std::getenv("PATH");
    std::string found;
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty and relative PATH entries would depend on the current folder, so they are skipped.
        if (dir.empty() || dir[0] != '/')
            continue;
        std::string candidate = dir + "/" + tool;
        if (::access(candidate.c_str(), X_OK) == 0) {
            found = candidate;
            break;
        }
    }
    if (found.empty())
        return false;
    std::string arg = argument;
    // The argument goes straight into argv without a shell, so it needs no quoting. The list must
    // end with a null pointer.
    char* argv[] = {const_cast<char*>(found.c_str()), &arg[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's chatter is not the program's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, found.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait; it is repeated so that the child is reaped and its status
    // is known.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal has no exit code and counts as failed, as does any exit code other
    // than 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vel
