/*
 * Writes a shell link through COM. CreateShortcut fills in the link object and saves it through
 * its persist interface, for which ToWide turns the CP932 path into UTF-16 by way of UTF-8.
 */
#include "editor/shell/ShortcutWriter.h"

#include "platform/core/Cp932.h"
#include "platform/shell/ShellLink.h"

#include <string>

namespace {

// The link's path as the persist interface takes it (UTF-16, at most
// MAX_PATH characters with the terminator).
void ToWide(LPCTSTR lpszPath, WCHAR (&out)[MAX_PATH])
{
    std::string utf8;
    vel::Cp932ToUtf8(lpszPath ? lpszPath : "", utf8);
    size_t n = 0;
    // Leaves room for a surrogate pair and the terminator: at n = 257 a pair fills 257 and 258,
    // and the terminator takes 259. A longer path is cut off.
    for (size_t i = 0; i < utf8.size() && n + 2 < MAX_PATH;) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned int cp = c;
        // The lead byte tells how many bytes follow. E3 81 82 gives extra = 2, the mask 0x0F
        // leaves 3, and two shifts by six bits make 0x3042.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[n++] = static_cast<WCHAR>(0xD800 + (cp >> 10));
            out[n++] = static_cast<WCHAR>(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = static_cast<WCHAR>(cp);
        }
    }
    out[n] = 0;
}

} // namespace

HRESULT CreateShortcut(LPCTSTR lpszTarget, LPCTSTR lpszLinkPath, LPCTSTR lpszArguments, LPCTSTR lpszDescription,
                       LPCTSTR lpszWorkingDir, LPCTSTR lpszIconPath, int nIconIndex)
{
    ::CoInitialize(nullptr);
    IShellLink* pLink = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                    reinterpret_cast<void**>(&pLink));
    if (SUCCEEDED(hr)) {
        // A setter that fails does not stop the ones after it, and the save is still tried.
        HRESULT step = pLink->SetArguments(lpszArguments);
        if (FAILED(step))
            hr = step;
        if (FAILED(step = pLink->SetDescription(lpszDescription)))
            hr = step;
        if (FAILED(step = pLink->SetWorkingDirectory(lpszWorkingDir)))
            hr = step;
        if (FAILED(step = pLink->SetIconLocation(lpszIconPath, nIconIndex)))
            hr = step;
        if (FAILED(step = pLink->SetPath(lpszTarget)))
            hr = step;
        IPersistFile* pFile = nullptr;
        step = pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile));
        if (SUCCEEDED(step)) {
            WCHAR wide[MAX_PATH] = {};
            ToWide(lpszLinkPath, wide);
            step = pFile->Save(wide, TRUE);
            pFile->Release();
        }
        hr = step;
        // Both interfaces must be released before CoUninitialize.
        pLink->Release();
    }
    ::CoUninitialize();
    return hr;
}
