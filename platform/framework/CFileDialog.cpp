/*
 * Runs an open or save dialog and keeps the chosen paths. The constructor fills m_ofn, whose
 * pointers lead into the object's own strings and buffer. DoModal reads title, folder, filter and
 * flags from there, asks the installed hook or else a QFileDialog, and fills m_chosen. The name
 * getters cut their part from the first chosen path, or from the file buffer while nothing is
 * chosen; GetStartPosition and GetNextPathName walk the whole list. Paths are held in code page
 * 932 and converted only where they pass to or from Qt.
 */
#include "platform/framework/CFileDialog.h"

#include "platform/core/Cp932.h"
#include "platform/core/MessageBox.h"
#include "platform/window/WindowInternal.h"

#include <QFileDialog>
#include <QStringList>

#include <cstring>

namespace {
vel::FileDialogHook g_hook;

// Cuts at each '|' but copies two-byte characters whole, because their second byte can be 0x7C,
// the code of '|'. Empty parts in the middle stay, so names and patterns keep their pairing.
std::vector<std::string> SplitBars(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < filter.size(); ++i) {
        BYTE b = static_cast<BYTE>(filter[i]);
        // A lead byte that ends the string has no partner and is copied as a single byte.
        if (IsDBCSLeadByte(b) && i + 1 < filter.size()) {
            current += filter[i];
            current += filter[++i];
        } else if (filter[i] == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += filter[i];
        }
    }
    if (!current.empty())
        parts.push_back(current);
    // "a|b||" leaves an empty last part.
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();
    return parts;
}

// Turns "*.a; *.b" into "*.a *.b". Semicolon and space lie below 0x40, where no second byte of
// code page 932 falls, so this search needs no lead-byte check.
std::string HostPatterns(const std::string& patterns)
{
    std::string out;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        std::string one = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!one.empty() && one.front() == ' ')
            one.erase(one.begin());
        while (!one.empty() && one.back() == ' ')
            one.pop_back();
        if (one == "*.*")
            one = "*";
        // Empty pieces, as after a closing ';', add neither a pattern nor a space.
        if (!one.empty()) {
            if (!out.empty())
                out += ' ';
            out += one;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}
} // namespace

vel::FileDialogHook vel::SetFileDialogHook(FileDialogHook hook)
{
    FileDialogHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

std::string CFileDialog::TranslateFilter(LPCTSTR lpszFilter)
{
    std::vector<std::string> parts = SplitBars(lpszFilter ? lpszFilter : "");
    std::string out;
    // Takes parts two at a time; a last name without patterns is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += ";;";
        // The host reads the patterns from the last parentheses.
        out += parts[i] + " (" + HostPatterns(parts[i + 1]) + ")";
    }
    return out;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd)
{
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_fileBuffer, 0, sizeof m_fileBuffer);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer;
    m_ofn.nMaxFile = sizeof m_fileBuffer;
    // Copies at most one byte less than the buffer holds, so the zero set above still ends a long
    // name.
    if (lpszFileName)
        std::strncpy(m_fileBuffer, lpszFileName, sizeof m_fileBuffer - 1);
    if (lpszDefExt) {
        // m_ofn gets a pointer to this copy, which does not depend on how long the caller's string
        // lives.
        m_defExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_defExt.c_str();
    }
    if (lpszFilter) {
        // "Text|*.a||" becomes Text, NUL, *.a, NUL, and the NUL added after the loop ends the
        // list.
        for (const std::string& part : SplitBars(lpszFilter)) {
            m_filterPairs += part;
            m_filterPairs += '\0';
        }
        m_filterPairs += '\0';
        m_ofn.lpstrFilter = m_filterPairs.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_chosen.clear();
    // The filter pairs back to the framework's form.
    std::string bars;
    // Steps from string to string until an empty one, the second of the two closing NULs. Starting
    // from m_ofn means a filter set there after construction counts too.
    if (m_ofn.lpstrFilter)
        for (const char* p = m_ofn.lpstrFilter; *p; p += std::strlen(p) + 1)
            bars += std::string(p) + "|";
    vel::FileDialogRequest request;
    request.open = m_bOpenFileDialog != 0;
    request.multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    std::string initial = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    // The initial folder goes only before a name that is not absolute: "/home/u" and "a.txt" give
    // "/home/u/a.txt".
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir && (initial.empty() || initial[0] != '/')) {
        std::string dir = m_ofn.lpstrInitialDir;
        if (dir.back() != '/')
            dir += '/';
        initial = dir + initial;
    }
    request.initialPath = initial;
    request.hostFilter = TranslateFilter(bars.c_str());
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1);

    vel::FileDialogAnswer answer;
    // The hook comes before any window work, so it can answer without a running application. With
    // neither, the answer stays not ok and the result is IDCANCEL.
    if (g_hook) {
        answer = g_hook(request);
    } else if (vel::win::HaveApplication()) {
        QWidget* parent = nullptr;
        if (CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd())
            if (vel::win::Window* w = vel::win::Find(owner->m_hWnd))
                parent = w->widget;
        // The split keeps the order of the pairs, so the 1-based filterIndex less one picks the
        // matching entry.
        QStringList filters = vel::win::ToQ(request.hostFilter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        QFileDialog dialog(parent, vel::win::ToQ(request.title));
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
        std::string hostInitial;
        // A name that cannot be converted is just not preselected; the dialog still opens.
        if (!initial.empty() && vel::HostPathFromCp932(initial.c_str(), hostInitial))
            dialog.selectFile(QString::fromUtf8(hostInitial.c_str()));
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.open ? (request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                                        : QFileDialog::AnyFile);
        // QFileDialog asks before overwriting unless told otherwise, so a missing flag has to
        // switch that off.
        if (!request.open && !(m_ofn.Flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!m_defExt.empty())
            dialog.setDefaultSuffix(QString::fromLatin1(m_defExt.c_str()));
        if (dialog.exec() == QDialog::Accepted) {
            answer.ok = true;
            for (const QString& file : dialog.selectedFiles()) {
                std::string cp932;
                // One name that code page 932 cannot write refuses the whole selection, not just
                // that file.
                if (!vel::Cp932FromHostPath(file.toUtf8().toStdString(), cp932)) {
                    AfxMessageBox("ファイル名に使用できない文字が含まれています。", MB_ICONEXCLAMATION);
                    answer.ok = false;
                    break;
                }
                answer.paths.push_back(cp932);
            }
        }
    }
    if (!answer.ok || answer.paths.empty())
        return IDCANCEL;
    // Works on a copy of each path, since the extension may be appended. The dot is looked for
    // after the last slash only: with "txt", "/d.x/name" becomes "/d.x/name.txt". Answers from the
    // hook pass through here as well.
    for (std::string path : answer.paths) {
        // The default extension is added to a name without one.
        size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!m_defExt.empty() && name.find('.') == std::string::npos)
            path += "." + m_defExt;
        m_chosen.push_back(CString(path.c_str()));
    }
    // The buffer gets the first path only; the others of a multiple selection are reached through
    // GetNextPathName.
    std::strncpy(m_fileBuffer, m_chosen.front(), sizeof m_fileBuffer - 1);
    return IDOK;
}

// Before DoModal, or after a cancel, this gives what the buffer holds, such as the name passed to
// the constructor.
CString CFileDialog::GetPathName() const { return m_chosen.empty() ? CString(m_fileBuffer) : m_chosen.front(); }

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Uses the last dot: "a.tar.gz" gives "gz" here and "a.tar" from GetFileTitle.
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash);
}

// A position is the index plus one, cast to a pointer, so that the first entry differs from the
// null that means the end.
POSITION CFileDialog::GetStartPosition() const
{
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

// With two paths, position 1 returns entry 0 and moves to 2; position 2 returns entry 1 and sets
// null. The caller loops until pos is null.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(pos)) - 1;
    CString path = index < m_chosen.size() ? m_chosen[index] : CString();
    pos = index + 1 < m_chosen.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(index + 2)) : nullptr;
    return path;
}
