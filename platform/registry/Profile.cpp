// The framework's application profile over the store.
#include "platform/registry/Registry.h"

#include <cstring>
#include <string>

namespace {

// Null or empty parts are left out with their separator: "Maker" and "App" give
// Software\Maker\App, and "App" alone gives Software\App.
std::string AppKeyPath(LPCTSTR registryKey, LPCTSTR profileName)
{
    std::string path = "Software";
    if (registryKey && *registryKey) path += std::string("\\") + registryKey;
    if (profileName && *profileName) path += std::string("\\") + profileName;
    return path;
}

std::string SectionPath(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section)
{
    return AppKeyPath(registryKey, profileName) + "\\" + (section ? section : "");
}

// Opens (create: creates) the section's key; null when it is missing.
HKEY OpenSection(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, bool create)
{
    // Without this check a null section would become an empty last part of the path. Callers rely
    // on the null result and don't test section themselves.
    if (!section) return nullptr;
    HKEY key = nullptr;
    std::string path = SectionPath(registryKey, profileName, section);
    // Only the writers pass create, so reading a missing section leaves no empty key behind. A key
    // returned here must be closed by the caller with RegCloseKey.
    LONG r = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_WRITE | KEY_READ, nullptr, &key, nullptr)
                    : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}

// Asks for the size first, then for the bytes. On failure data may hold zero bytes of the first
// size, so callers must go by the result.
bool QueryBytes(HKEY key, LPCTSTR entry, DWORD& type, std::vector<BYTE>& data)
{
    DWORD size = 0;
    if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    data.assign(size, 0);
    // An empty value skips the second call. If the value grew between the calls, the buffer is too
    // small and the query fails; if it shrank, the resize below trims the rest.
    if (size && RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    data.resize(size);
    return true;
}

// Deletes a key with everything below it.
LONG DeleteTree(HKEY parent, const std::string& name)
{
    HKEY key = nullptr;
    LONG r = RegOpenKeyEx(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (r != ERROR_SUCCESS) return r;
    char sub[256];
    // Index 0 is right each time, because a successful DeleteTree removes that sub-key and the
    // next one moves up. The children must go first, since RegDeleteKey refuses a key that still
    // has sub-keys.
    while (RegEnumKey(key, 0, sub, sizeof sub) == ERROR_SUCCESS) {
        r = DeleteTree(key, sub);
        if (r != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    // ERROR_FILE_NOT_FOUND means a child was already gone, which doesn't stop the delete of this
    // key.
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return r;
    return RegDeleteKey(parent, name.c_str());
}

} // namespace

namespace vel_profile {

UINT GetInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    HKEY key = OpenSection(registryKey, profileName, section, false);
    if (!key) return static_cast<UINT>(defaultValue);
    DWORD type = 0;
    std::vector<BYTE> data;
    UINT value = static_cast<UINT>(defaultValue);
    // A value of another type or size counts as missing. The four bytes are copied in the
    // machine's own order, as WriteInt stores them.
    if (entry && QueryBytes(key, entry, type, data) && type == REG_DWORD && data.size() == 4)
        std::memcpy(&value, data.data(), 4);
    RegCloseKey(key);
    return value;
}

bool GetString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue,
               std::string& text)
{
    // Set first, so each failing path below leaves the default in text.
    text = defaultValue ? defaultValue : "";
    HKEY key = OpenSection(registryKey, profileName, section, false);
    if (!key) return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    bool found = entry && QueryBytes(key, entry, type, data) && (type == REG_SZ || type == REG_EXPAND_SZ);
    if (found) {
        // The text ends at the first zero byte, or at the end of the data if there is none.
        // REG_EXPAND_SZ text is returned without expanding it.
        size_t n = 0;
        while (n < data.size() && data[n] != 0) ++n;
        text.assign(reinterpret_cast<const char*>(data.data()), n);
    }
    RegCloseKey(key);
    return found;
}

bool GetBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, std::vector<BYTE>& data)
{
    data.clear();
    HKEY key = OpenSection(registryKey, profileName, section, false);
    if (!key) return false;
    DWORD type = 0;
    bool found = entry && QueryBytes(key, entry, type, data) && type == REG_BINARY;
    // QueryBytes fills data before the type is checked, so bytes of another type are dropped here.
    // An empty binary value still returns true, which tells it from a missing one.
    if (!found) data.clear();
    RegCloseKey(key);
    return found;
}

bool WriteInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int value)
{
    // RegSetValueEx takes a null name as the key's default value, so a null entry has to be
    // stopped here.
    if (!entry) return false;
    HKEY key = OpenSection(registryKey, profileName, section, true);
    if (!key) return false;
    DWORD v = static_cast<DWORD>(value);
    LONG r = RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

bool WriteString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section) return false;
    if (!entry) {
        // The whole section goes.
        HKEY app = nullptr;
        std::string appPath = AppKeyPath(registryKey, profileName);
        // No application key means no section to delete, which counts as done.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, appPath.c_str(), 0, KEY_ALL_ACCESS, &app) != ERROR_SUCCESS) return true;
        LONG r = DeleteTree(app, section);
        RegCloseKey(app);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    if (!value) {
        // Opened without create, so deleting an entry from a missing section doesn't make that
        // section.
        HKEY key = OpenSection(registryKey, profileName, section, false);
        if (!key) return true;
        LONG r = RegDeleteValue(key, entry);
        RegCloseKey(key);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = OpenSection(registryKey, profileName, section, true);
    if (!key) return false;
    // The length includes the terminating zero.
    LONG r = RegSetValueEx(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

bool WriteBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, const BYTE* data,
                 UINT size)
{
    // Null data with size 0 is allowed and stores an empty value.
    if (!entry || (!data && size)) return false;
    HKEY key = OpenSection(registryKey, profileName, section, true);
    if (!key) return false;
    LONG r = RegSetValueEx(key, entry, 0, REG_BINARY, data, size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

} // namespace vel_profile
