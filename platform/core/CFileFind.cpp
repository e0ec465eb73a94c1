/*
 * Takes a snapshot of one folder's matching entries and then steps a cursor through it. FindFile
 * splits its argument into folder and mask, reads the folder, filters and sorts the names, and
 * leaves the cursor before the first one; FindNextFile moves it, and the per-entry getters read
 * the entry under it. Before the first FindNextFile, and after Close, no entry is current and
 * those getters return empty, zero or FALSE. Later changes to the folder do not show until
 * FindFile runs again.
 */
#include "platform/core/CFileFind.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/FileHost.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

// Characters of a code-page-932 string: one or two bytes each.
std::vector<std::string> Chars(const std::string& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Splitting into characters makes '?' stand for a whole two-byte character and keeps a
        // trail byte in the range of 'A' to 'Z' from being case-folded. A lead byte at the very
        // end becomes a one-byte character.
        size_t n = (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool SameChar(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() == 1) {
        char x = a[0], y = b[0];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        return x == y;
    }
    return a == b;
}

// '*' any run of characters, '?' one character; ASCII case is ignored.
bool Matches(const std::vector<std::string>& mask, size_t m, const std::vector<std::string>& name, size_t n)
{
    while (m < mask.size()) {
        if (mask[m] == "*") {
            while (m < mask.size() && mask[m] == "*")
                ++m;
            if (m == mask.size())
                return true;
            // Try the rest of the mask on each tail of the name: with "a*b" and "axxb" the tails
            // "xxb" and "xb" fail and "b" matches.
            for (size_t k = n; k <= name.size(); ++k)
                if (Matches(mask, m, name, k))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        if (mask[m] != "?" && !SameChar(mask[m], name[n]))
            return false;
        ++m;
        ++n;
    }
    return n == name.size();
}

} // namespace

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    std::string pattern = (pstrName && *pstrName) ? pstrName : "*";
    // '/' is below 0x40, where trail bytes start, so a byte search cannot land inside a two-byte
    // character.
    size_t slash = pattern.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (mask == "*.*")
        mask = "*";   // every name, with or without a dot

    CString root;
    if (!vel::FullPathName(folder.empty() ? "." : folder.c_str(), root)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (root.IsEmpty() || root[root.GetLength() - 1] != '/')
        root += '/';
    std::string hostRoot;
    if (!vel::HostPathFromCp932(root, hostRoot))
        return FALSE;
    DIR* dir = ::opendir(hostRoot.c_str());
    if (dir == nullptr) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : vel::ErrorFromErrno(errno));
        return FALSE;
    }
    std::vector<std::string> maskChars = Chars(mask);
    while (struct dirent* e = ::readdir(dir)) {
        std::string name;
        if (!vel::Cp932FromHostPath(e->d_name, name))
            continue;   // no code-page-932 form: not reachable by the system
        if (!Matches(maskChars, 0, Chars(name), 0))
            continue;
        Entry entry{CString(name.c_str()), 0, 0, 0};
        struct stat st;
        // stat gets the host's own name, not the converted one, and follows symbolic links. If it
        // fails, as for a dangling link, the entry stays listed with size, time and attributes 0.
        if (::stat((hostRoot + e->d_name).c_str(), &st) == 0) {
            entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
            entry.mtime = static_cast<int64_t>(st.st_mtime);
            entry.attributes = vel::HostAttributes(st.st_mode);
        }
        m_entries.push_back(entry);
    }
    ::closedir(dir);
    if (m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Names equal but for case fall back to an exact comparison, so "A" and "a" get a fixed order
    // whatever order readdir returned.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        int c = a.name.CompareNoCase(b.name);
        return c != 0 ? c < 0 : a.name.Compare(b.name) < 0;
    });
    m_root = root;
    m_index = -1;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    // With two matches the first call returns TRUE and the second FALSE, though both reach an
    // entry. A third sets ERROR_NO_MORE_FILES and leaves the last entry current.
    if (m_entries.empty() || m_index + 1 >= static_cast<INT_PTR>(m_entries.size())) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++m_index;
    return m_index + 1 < static_cast<INT_PTR>(m_entries.size());
}

void CFileFind::Close()
{
    m_entries.clear();
    m_root.Empty();
    m_index = -1;
}

const CFileFind::Entry* CFileFind::Current() const
{
    if (m_index < 0 || m_index >= static_cast<INT_PTR>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<size_t>(m_index)];
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? m_root + e->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // "a.tar.gz" gives "a.tar", and a name that starts with its only dot gives an empty title.
    return dot < 0 ? name : name.Left(dot);
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->size : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    const Entry* e = Current();
    if (!e)
        return FALSE;
    refTime = CTime(e->mtime);
    return TRUE;
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* e = Current();
    return e && (e->attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    const Entry* e = Current();
    return e && IsDirectory() && (e->name == "." || e->name == "..") ? TRUE : FALSE;
}

BOOL CFileFind::IsReadOnly() const
{
    const Entry* e = Current();
    return e && (e->attributes & FILE_ATTRIBUTE_READONLY) ? TRUE : FALSE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    const Entry* e = Current();
    if (!e)
        return FALSE;
    // An entry with no attribute bits counts as FILE_ATTRIBUTE_NORMAL; otherwise no mask could
    // select it.
    DWORD attributes = e->attributes == 0 ? FILE_ATTRIBUTE_NORMAL : e->attributes;
    return (attributes & dwMask) ? TRUE : FALSE;
}
