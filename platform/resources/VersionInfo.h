// Version information of a program file: the VS_VERSIONINFO block of its
// embedded resources, read the way GetFileVersionInfo/VerQueryValue do.
// Values are given as code-page-932 texts.
#pragma once

#include "platform/resources/Resources.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;        // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// Size of the buffer GetFileVersionInfo needs; 0 (GetLastError set) when the
// file has no version block. *handle is set to 0.
DWORD GetFileVersionInfoSize(LPCTSTR path, LPDWORD handle);
BOOL GetFileVersionInfo(LPCTSTR path, DWORD handle, DWORD size, LPVOID data);
// subBlock: "\\" (VS_FIXEDFILEINFO), "\\VarFileInfo\\Translation" (language
// and code page pairs) or "\\StringFileInfo\\041104b0\\FileDescription"
// (a zero-terminated code-page-932 text; *length counts its bytes with the
// zero). Names compare without regard to ASCII case.
BOOL VerQueryValue(LPCVOID block, LPCTSTR subBlock, LPVOID* buffer, UINT* length);
