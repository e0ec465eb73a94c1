/*
 * Implements a shell link object that saves itself as a desktop entry. CreateShellLinkObject makes
 * the object, the setters store their texts unchanged in code page 932, and Save converts them,
 * checks the destination and writes the file. Errors in the texts therefore show up in Save, not
 * in the setters. The COM start and stop calls keep a count per thread, which the link object does
 * not consult.
 */
#include "platform/shell/ShellLink.h"

#include "platform/core/Cp932.h"
#include "platform/core/Utf16.h"
#include "platform/kernel/CommandLine.h"
#include "platform/shell/DesktopEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

thread_local int t_comCount = 0;

// A lone surrogate names no file: the name is empty then.
std::string Utf8FromUtf16(LPCOLESTR text)
{
    bool lone = false;
    std::string out = vel::Utf16ToUtf8(text, &lone);
    return lone ? std::string() : out;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    // The length test must come first, or the pointer would start before the text. Case is
    // ignored, so ".LNK" matches ".lnk".
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// One object stands behind two interfaces that each derive from IUnknown. AddRef and Release are
// overridden once for both, so a reference taken through either interface counts toward the same
// total.
class CShellLink final : public vel::CRefCounted<IShellLinkA>, public IPersistFile {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // IUnknown is answered with the IShellLinkA pointer whichever interface is asked, because
        // COM callers compare IUnknown pointers to tell whether two interfaces belong to one
        // object.
        if (riid == IID_IUnknown || riid == IID_IShellLinkA)
            *ppv = static_cast<IShellLinkA*>(this);
        else if (riid == IID_IPersistFile)
            *ppv = static_cast<IPersistFile*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        vel::CRefCounted<IShellLinkA>::AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return vel::CRefCounted<IShellLinkA>::AddRef(); }
    ULONG Release() override { return vel::CRefCounted<IShellLinkA>::Release(); }

    HRESULT SetPath(LPCSTR pszFile) override { return Keep(m_target, pszFile); }
    HRESULT SetArguments(LPCSTR pszArgs) override { return Keep(m_arguments, pszArgs); }
    HRESULT SetDescription(LPCSTR pszName) override { return Keep(m_description, pszName); }
    HRESULT SetWorkingDirectory(LPCSTR pszDir) override { return Keep(m_workingDirectory, pszDir); }
    HRESULT SetIconLocation(LPCSTR pszIconPath, int iIcon) override
    {
        m_iconIndex = iIcon;
        return Keep(m_icon, pszIconPath);
    }
    HRESULT GetPath(LPSTR pszFile, int cch, void*, DWORD) override
    {
        if (!pszFile || cch <= 0)
            return E_INVALIDARG;
        std::strncpy(pszFile, m_target.c_str(), static_cast<size_t>(cch) - 1);
        // strncpy writes no terminator when the text fills the space, so it is set here. With cch
        // 4, "/usr" comes back as "/us".
        pszFile[cch - 1] = 0;
        return m_target.empty() ? S_FALSE : S_OK;
    }

    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override
    {
        std::string file = Utf8FromUtf16(pszFileName);
        if (file.empty() || file[0] != '/' || file.back() == '/')
            return STG_E_INVALIDNAME;
        // "/home/u/Game.lnk" becomes "/home/u/Game.desktop" and "/home/u/Game" gets the ending
        // added. A name that already ends in ".desktop" in any case is kept.
        if (EndsWith(file, ".lnk"))
            file = file.substr(0, file.size() - 4) + ".desktop";
        else if (!EndsWith(file, ".desktop"))
            file += ".desktop";
        std::string target, folder, icon;
        if (m_target.empty() || !vel::HostPathFromCp932(m_target.c_str(), target) ||
            !vel::HostPathFromCp932(m_workingDirectory.c_str(), folder) ||
            !vel::HostPathFromCp932(m_icon.c_str(), icon))
            return E_INVALIDARG;
        struct stat st;
        // For a file directly below the root the parent is an empty string, which stands for "/".
        const std::string parent = file.substr(0, file.find_last_of('/'));
        if (::stat(parent.empty() ? "/" : parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return STG_E_PATHNOTFOUND;

        vel::DesktopEntry entry;
        const size_t slash = file.find_last_of('/');
        // Each branch above leaves an eight-character ending, so it can be cut off by length: in
        // "/home/u/Game.desktop" the slash is at 7, and 20 - 7 - 1 - 8 = 4 characters remain,
        // "Game".
        entry.name = file.substr(slash + 1, file.size() - slash - 1 - std::strlen(".desktop"));
        std::string description;
        // A description that cannot be converted is left out and the link is still saved, as it is
        // only a comment. An argument that cannot be converted fails the save, since the program
        // would start with a different command line.
        if (!m_description.empty() && vel::Cp932ToUtf8(m_description, description))
            entry.comment = description;
        entry.exec.push_back(target);
        // The arguments are a command line of their own.
        for (const std::string& arg : vel::SplitCommandLine(m_arguments.c_str())) {
            std::string host;
            if (!vel::Cp932ToUtf8(arg, host))
                return E_INVALIDARG;
            entry.exec.push_back(host);
        }
        entry.workingDirectory = folder;
        // Desktops show picture files as icons; a program file is none.
        if (EndsWith(icon, ".png") || EndsWith(icon, ".svg") || EndsWith(icon, ".xpm"))
            entry.icon = icon;
        // Permissions are set after this step because WriteFileWhole puts a newly created file
        // with mode 0644 or less in place of the old one.
        if (!vel::WriteFileWhole(file, vel::DesktopEntryText(entry)))
            return errno == EACCES ? STG_E_ACCESSDENIED : E_FAIL;
        // Desktops start only launchers that may be executed.
        ::chmod(file.c_str(), 0755);
        if (fRemember)
            m_file = file;
        return S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override
    {
        if (ppszFileName)
            *ppszFileName = nullptr;
        return m_file.empty() ? S_FALSE : E_FAIL;
    }

private:
    static HRESULT Keep(std::string& slot, LPCSTR text)
    {
        // A null text is refused and the earlier value stays; an empty text clears it.
        if (!text)
            return E_INVALIDARG;
        slot = text;
        return S_OK;
    }

    // The first five hold code page 932 text as set by the caller, while m_file holds the UTF-8
    // path of the last save that asked to be remembered.
    std::string m_target, m_arguments, m_description, m_workingDirectory, m_icon, m_file;
    int m_iconIndex = 0;
};

} // namespace

HRESULT CoInitialize(LPVOID)
{
    // Calls answered with S_FALSE are counted too, so each CoInitialize needs its own
    // CoUninitialize.
    return t_comCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call is ignored; a negative count would make the next CoInitialize answer S_FALSE.
    if (t_comCount > 0)
        --t_comCount;
}

namespace vel {

HRESULT CreateShellLinkObject(REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    auto* link = new (std::nothrow) CShellLink;
    if (!link)
        return E_OUTOFMEMORY;
    // The caller's reference is taken before the creating one is released, so the object outlives
    // this function only if the query succeeded. For an unknown interface the query leaves *ppv
    // null.
    HRESULT hr = link->QueryInterface(riid, ppv);
    link->Release();
    return hr;
}

} // namespace vel

// The memory must come from malloc or its relatives; null is allowed and does nothing.
void CoTaskMemFree(LPVOID pv) { std::free(pv); }
