// Path splitting, comma-field trimming and system error texts. Paths
// separate at '/'; splits never cut a double-byte character.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// The extension with its dot ("" when there is none) into out, or null when
// it does not fit nOutSize bytes (out untouched).
char* GetPathExtension(char* out, UINT nOutSize, LPCTSTR lpszPath);
// The text after the last separator; null when there is no separator, when
// it is the first character, or when the name does not fit.
char* GetPathFileName(char* out, UINT nOutSize, LPCTSTR lpszPath);
// The text before the last separator, without it; null in the same cases.
char* GetPathFolder(char* out, UINT nOutSize, LPCTSTR lpszPath);

// The running program's full path (empty when it is longer than MAX_PATH),
// and its file name without folder and extension.
CString GetProgramPath();
CString GetProgramBaseName();

// Removes the first n comma-separated fields with their commas (at least
// one; up to the last comma when there are fewer). Returns 0.
int DropCommaFields(CString& s, int n);
// Keeps the text before the n-th comma (at least the first field; before
// the last comma when there are fewer).
void KeepCommaFields(CString& s, int n);

// The system's text for GetLastError() in a static buffer that the next call
// overwrites, or null when there is none.
const char* GetLastErrorText();
