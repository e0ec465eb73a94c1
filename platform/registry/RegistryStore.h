// The stored tree of one hive: keys with sub-keys and typed values, kept in
// a text file that is read again when another process changed it and written
// whole, atomically, under an exclusive lock, after every change.
#pragma once

#include "platform/core/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel_registry {

struct RegValue {
    std::string name; // as first written
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegKey {
    std::string name; // as first written
    std::map<std::string, std::unique_ptr<RegKey>> subKeys; // by folded name
    std::vector<RegValue> values;                            // in order of creation

    RegKey* Sub(const std::string& name) const;
    RegValue* Value(const std::string& name);
};

constexpr size_t kMaxKeyNameLength = 255;

// Splits a key path at the '\' that are not trail bytes of double-byte
// characters, dropping empty parts; false for a part longer than 255 bytes.
bool SplitKeyPath(const char* path, std::vector<std::string>& parts);

// ASCII upper case of code-page-932 text; trail bytes are left alone.
std::string Fold(const std::string& name);

class RegistryStore {
public:
    explicit RegistryStore(std::string file) : m_file(std::move(file)) {}

    const std::string& File() const { return m_file; }

    // The current tree for reading (reloaded when the file changed).
    // Returns a Win32 error; root is null on error.
    LONG Read(const RegKey*& root);
    // Runs change on the current tree under the store's lock and, when it
    // returns ERROR_SUCCESS and says that something changed, writes the file.
    LONG Change(const std::function<LONG(RegKey& root, bool& changed)>& change);

    // Test hook: the next write stops after the temporary file is synced.
    static void CrashAfterTempWrite(bool enable);

private:
    LONG Refresh();
    LONG Save(const RegKey& root);

    std::string m_file;
    std::unique_ptr<RegKey> m_root;
    bool m_loaded = false;
    bool m_unreadable = false; // the file could not be parsed: set aside before the next write
    long long m_stamp[4] = {0, 0, 0, 0}; // device, inode, size, modification time of what m_root holds
};

// Serialised form (for the file and for tests of it).
std::string Serialise(const RegKey& root);
bool Parse(const std::string& text, RegKey& root);

} // namespace vel_registry
