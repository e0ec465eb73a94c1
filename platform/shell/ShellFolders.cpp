/*
 * Translates CSIDL folder numbers into the user's XDG folders and offers them in two ways.
 * SHGetSpecialFolderPathA answers one folder for a caller, and RefreshShellFolderValues writes
 * four of them as registry values. Both go through HostFolder for the host path and then convert
 * it to code page 932, so a folder gets the same name either way.
 */
#include "platform/shell/ShellFolders.h"

#include "platform/core/Cp932.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopEntry.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace vel {

const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

bool HostFolder(int csidl, std::string& host)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: host = XdgDesktopFolder(); return true;
    case CSIDL_PROGRAMS: host = XdgDataHome() + "/applications"; return true;
    case CSIDL_APPDATA: host = XdgConfigHome(); return true;
    // The parent of the desktop folder serves here: "/home/u/Desktop" gives "/home/u". A desktop
    // directly below the root leaves an empty string and counts as not found.
    case CSIDL_PERSONAL: {
        std::string desktop = XdgDesktopFolder();
        host = desktop.substr(0, desktop.find_last_of('/'));
        return !host.empty();
    }
    }
    return false;
}

// Opening the shell folders key triggers a refresh, and the refresh itself opens that key. This
// flag ends the recursion, separately for each thread.
thread_local bool t_refreshing = false;

} // namespace

void RefreshShellFolderValues()
{
    if (t_refreshing)
        return;
    t_refreshing = true;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kShellFoldersKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const struct {
            const char* name;
            int csidl;
        } folders[] = {{"Desktop", CSIDL_DESKTOPDIRECTORY}, {"Programs", CSIDL_PROGRAMS}, {"AppData", CSIDL_APPDATA},
                       {"Personal", CSIDL_PERSONAL}};
        for (const auto& f : folders) {
            // The stored size includes the terminating zero. A value that can no longer be given
            // is deleted, so no outdated path stays behind.
            std::string host, path;
            // A folder that code page 932 cannot name is left out.
            if (HostFolder(f.csidl, host) && Cp932FromHostPath(host, path))
                RegSetValueEx(key, f.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              static_cast<DWORD>(path.size() + 1));
            else
                RegDeleteValue(key, f.name);
        }
        RegCloseKey(key);
    }
    t_refreshing = false;
}

} // namespace vel

BOOL SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate)
{
    if (!pszPath)
        return FALSE;
    // From here on a failure leaves the caller with an empty string.
    pszPath[0] = 0;
    std::string host, path;
    if (!vel::HostFolder(csidl, host) || !vel::Cp932FromHostPath(host, path) || path.size() >= MAX_PATH)
        return FALSE;
    struct stat st;
    // The disk is checked with the host path; the code page 932 form is only for the caller.
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (!fCreate || !vel::MakeFolders(host))
            return FALSE;
    }
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}
