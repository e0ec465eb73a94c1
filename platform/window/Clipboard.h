// The clipboard. Registered formats (RegisterClipboardFormat: the same name
// gives the same number in every process of the session) travel on the
// host's clipboard as MIME types of our own, "application/x-velmoria-" and
// the name made safe, each block tagged with the process that wrote it.
// Data read from the clipboard comes from outside: its readers take it
// through ReadGlobalBlock, which checks the block's size.
#pragma once

#include "platform/kernel/GlobalMemory.h"
#include "platform/window/WinUser.h"

#include <string>
#include <vector>

typedef WORD CLIPFORMAT;

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15

// 0xC000 to 0xFFFF; names are matched without regard to the case of ASCII
// letters. 0 for an empty name, one longer than 255 bytes, or a full table.
UINT RegisterClipboardFormat(LPCTSTR lpszFormat);
inline UINT RegisterClipboardFormatA(LPCTSTR lpszFormat) { return RegisterClipboardFormat(lpszFormat); }
// The name of a registered format, cut to cchMaxCount - 1 bytes; its length,
// 0 for a format that is not registered.
int GetClipboardFormatName(UINT format, LPTSTR lpszFormatName, int cchMaxCount);

// One window of the process has the clipboard open at a time.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// While open: the clipboard's data goes, and this process owns it.
BOOL EmptyClipboard();
// While open, after EmptyClipboard: the block becomes the clipboard's (the
// caller no longer frees it); the formats set reach the host's clipboard
// when it closes. Only registered formats; null when refused.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// While open: the clipboard's block of this format, which stays the
// clipboard's (valid until the clipboard is emptied or opened again); null
// when there is none.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);

namespace vel {

// The bytes of a block that came from outside (the clipboard, a drag):
// true only when the block holds exactly size bytes, which are copied to
// dest. A short or overlong block is refused and dest is left alone.
bool ReadGlobalBlock(HGLOBAL hMem, void* dest, size_t size);
// The same for a block of minSize to maxSize bytes, copied into out.
bool ReadGlobalBlock(HGLOBAL hMem, size_t minSize, size_t maxSize, std::vector<BYTE>& out);

// The MIME type that carries a registered format's name.
std::string ClipboardMimeType(const char* formatName);

// A block as it travels on the host's clipboard: a header with the writing
// process (its id and start time) and the data's length, then the data.
struct ClipboardPayload {
    DWORD processId = 0;
    unsigned long long processStart = 0;
    std::vector<BYTE> data;
};
std::vector<BYTE> MakeClipboardPayload(const BYTE* data, size_t size);
// False for anything that is not one whole payload.
bool ParseClipboardPayload(const BYTE* bytes, size_t size, ClipboardPayload& out);
// Whether the clipboard's block of this format was written by this process.
bool IsClipboardDataOurs(UINT format);

// Tests: with local set, the clipboard is this process's own and the host's
// clipboard is neither read nor written (tests run side by side on one X
// server). Everything on it goes when the mode changes.
void SetProcessLocalClipboard(bool local);

} // namespace vel
