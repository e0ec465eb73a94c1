// Shell links as the programs make them: COM for the call, a shell link
// object (IShellLinkA) filled with the target, arguments, description,
// working folder and icon, saved through its IPersistFile. A link is saved
// as a desktop entry: a link file name ending in ".lnk" becomes the same
// name ending in ".desktop", which is what file managers and desktops show.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Unknown.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#ifndef CLSCTX_INPROC_SERVER
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#endif
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1)
#endif
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define STG_E_PATHNOTFOUND ((HRESULT)0x80030003L)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005L)
#define STG_E_INVALIDNAME ((HRESULT)0x800300FCL)

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
#define IID_IShellLink IID_IShellLinkA

// Texts are code page 932.
struct IShellLinkA : IUnknown {
    virtual HRESULT SetPath(LPCSTR pszFile) = 0;
    virtual HRESULT SetArguments(LPCSTR pszArgs) = 0;
    virtual HRESULT SetDescription(LPCSTR pszName) = 0;
    virtual HRESULT SetWorkingDirectory(LPCSTR pszDir) = 0;
    virtual HRESULT SetIconLocation(LPCSTR pszIconPath, int iIcon) = 0;
    virtual HRESULT GetPath(LPSTR pszFile, int cch, void* pfd, DWORD fFlags) = 0;
};
typedef IShellLinkA IShellLink;

struct IPersistFile : IUnknown {
    // pszFileName: the link file (UTF-16); the folder must exist. Another
    // file of the same name is replaced.
    virtual HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT GetCurFile(LPOLESTR* ppszFileName) = 0;
};

// COM for this thread: S_OK the first time, S_FALSE when it is on already
// (the objects of the layer need nothing more).
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
// CoCreateInstance (platform/imaging/DXTransform.h) makes the shell link
// for CLSID_ShellLink with IID_IShellLinkA or IID_IPersistFile.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
void CoTaskMemFree(LPVOID pv);

namespace vel {
// The shell link object behind CoCreateInstance.
HRESULT CreateShellLinkObject(REFIID riid, LPVOID* ppv);
} // namespace vel
