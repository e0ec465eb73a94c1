// The common file dialog: the framework's "Text|*.a;*.b|...||" filters, the
// chosen path (or paths) in code page 932, and a test hook for its answers.
#pragma once

#include "platform/framework/CWnd.h"

#include <functional>
#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCTSTR lpstrFilter;     // NUL-separated pairs, ending with two NULs
    DWORD nFilterIndex;      // 1-based
    LPTSTR lpstrFile;
    DWORD nMaxFile;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD Flags;
    LPCTSTR lpstrDefExt;
};

typedef struct VelPosition* POSITION;

class CFileDialog : public CWnd {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    OPENFILENAME m_ofn;

    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // The framework's filter as a host file dialog's filter list
    // ("Text (*.a *.b);;All (*)"); "*.*" becomes "*".
    static std::string TranslateFilter(LPCTSTR lpszFilter);

private:
    BOOL m_bOpenFileDialog;
    std::string m_filterPairs;   // the NUL-separated form m_ofn points at
    std::string m_defExt;
    std::vector<CString> m_chosen;
    char m_fileBuffer[MAX_PATH * 16];
    CWnd* m_pParentWnd;
};

namespace vel {
// What a file dialog asked for, and the scripted answer (tests).
struct FileDialogRequest {
    bool open;
    bool multiple;
    std::string title;          // code page 932
    std::string initialPath;    // folder and file name, code page 932
    std::string hostFilter;     // as given to the host dialog
    int filterIndex;            // 1-based
};
struct FileDialogAnswer {
    bool ok = false;
    std::vector<std::string> paths;  // code page 932
};
typedef std::function<FileDialogAnswer(const FileDialogRequest&)> FileDialogHook;
// Installs a hook (empty: the real dialog) and returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);
} // namespace vel
