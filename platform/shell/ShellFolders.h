// The shell folders of the user from the XDG folders: "Desktop" is the
// desktop folder of user-dirs.dirs, "Programs" the applications folder of
// the data home (the menus). The registry answers them as the values of the
// key "Shell Folders" of the explorer below HKEY_CURRENT_USER (kShellFoldersKey),
// refreshed whenever that key is opened.
#pragma once

#include "platform/core/Types.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A

// The folder (code page 932, no trailing '/') into pszPath (MAX_PATH bytes);
// fCreate makes it when it is missing. FALSE for an unknown folder, one
// that code page 932 cannot name, or one that is missing.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
inline BOOL SHGetSpecialFolderPath(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate)
{
    return SHGetSpecialFolderPathA(hwnd, pszPath, csidl, fCreate);
}

namespace vel {
// The registry key of the shell folders, below HKEY_CURRENT_USER.
extern const char* const kShellFoldersKey;
// Writes the current folders into that key (the registry calls it).
void RefreshShellFolderValues();
} // namespace vel
