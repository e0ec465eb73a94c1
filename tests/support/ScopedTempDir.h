// Points g_TempDir at a fresh folder for one test and puts the old value
// back afterwards.
#pragma once

#include "engine/database/TempFiles.h"
#include "support/TempFolder.h"

class ScopedTempDir {
public:
    ScopedTempDir() : m_old(g_TempDir) { g_TempDir = m_folder.Path().c_str(); }
    ~ScopedTempDir() { g_TempDir = m_old; }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const TempFolder& Folder() const { return m_folder; }
    const std::string& Path() const { return m_folder.Path(); }
    std::string operator/(const std::string& name) const { return m_folder / name; }

private:
    TempFolder m_folder;
    CString m_old;
};
