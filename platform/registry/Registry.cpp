/*
 * Implements the registry calls over one lazily made RegistryStore per hive. A call takes g_lock,
 * turns its handle into a hive and a path with Resolve, then walks that path from the hive's root,
 * through ReadKey for reading or ChangeKey for changing. Handles hold paths and not pointers into
 * the tree, so they outlive a reload of the store, and a deleted key is noticed on the next use.
 * The helpers in the unnamed namespace take no lock themselves and expect g_lock to be held.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryStore.h"
#include "platform/shell/ShellFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using vel_registry::Fold;
using vel_registry::RegKey;
using vel_registry::RegValue;
using vel_registry::RegistryStore;

namespace {

// Returned by RegDeleteKey when the path names no sub-key.
constexpr LONG ERROR_BAD_PATHNAME_ = 161;

// The values index both kHiveFiles and g_stores, so a new hive needs its file name at the same
// position, before kHiveCount.
enum Hive { kClassesRoot, kCurrentUser, kLocalMachine, kHiveCount };
const char* const kHiveFiles[kHiveCount] = {"HKEY_CLASSES_ROOT.reg", "HKEY_CURRENT_USER.reg",
                                            "HKEY_LOCAL_MACHINE.reg"};

// What a handle stands for. If a key is deleted and created again under the same path, an old
// handle reaches the new key.
struct OpenKey {
    Hive hive;
    std::vector<std::string> path; // parts below the hive root
};

// Guards all the state below. It must be recursive, because RegSetValue and RegQueryValue hold it
// while they call other functions that lock it again.
std::recursive_mutex g_lock;
std::string g_folderOverride;
// Kept apart from the text so that an empty override still counts as one.
bool g_folderOverridden = false;
std::unique_ptr<RegistryStore> g_stores[kHiveCount];
std::map<uintptr_t, OpenKey> g_handles;
// Only goes up, even when SetFolder clears the handles, so a stale handle isn't mistaken for a
// newer one.
uintptr_t g_nextHandle = 0x1000;

// Tries the override as it stands, then XDG_CONFIG_HOME, HOME and the password entry. Relative
// paths in the two variables are passed over, since they would make the store depend on the
// working directory.
std::string StoreFolder()
{
    if (g_folderOverridden) return g_folderOverride;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmoria";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/velmoria";
}

RegistryStore& Store(Hive h)
{
    // The folder is worked out only when a hive is first used; later changes to the environment
    // have no effect until SetFolder drops the stores.
    if (!g_stores[h]) g_stores[h].reset(new RegistryStore(StoreFolder() + "/" + kHiveFiles[h]));
    return *g_stores[h];
}

bool SplitPath(LPCTSTR subKey, std::vector<std::string>& parts)
{
    return vel_registry::SplitKeyPath(subKey, parts);
}

// Resolves a handle (predefined or opened) to its hive and path.
LONG Resolve(HKEY key, OpenKey& out)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    // The three predefined handles need no entry in g_handles and resolve to an empty path, the
    // hive's root.
    if (v == 0x80000000u) {
        out = OpenKey{kClassesRoot, {}};
        return ERROR_SUCCESS;
    }
    if (v == 0x80000001u) {
        out = OpenKey{kCurrentUser, {}};
        return ERROR_SUCCESS;
    }
    if (v == 0x80000002u) {
        out = OpenKey{kLocalMachine, {}};
        return ERROR_SUCCESS;
    }
    auto it = g_handles.find(v);
    if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

// Gives null as soon as a part is missing, and root itself for an empty path.
const RegKey* Walk(const RegKey* root, const std::vector<std::string>& path)
{
    const RegKey* k = root;
    for (const std::string& part : path) {
        if (!k) return nullptr;
        k = k->Sub(part);
    }
    return k;
}

RegKey* Walk(RegKey* root, const std::vector<std::string>& path)
{
    // The cast is sound because this overload was given a root that may be changed.
    return const_cast<RegKey*>(Walk(static_cast<const RegKey*>(root), path));
}

HKEY NewHandle(const OpenKey& k)
{
    uintptr_t v = g_nextHandle;
    g_nextHandle += 4;
    g_handles[v] = k;
    return reinterpret_cast<HKEY>(v);
}

// The key of an open handle, for reading; ERROR_KEY_DELETED when it is gone.
LONG ReadKey(HKEY key, const RegKey*& out, OpenKey* where = nullptr)
{
    OpenKey k;
    LONG r = Resolve(key, k);
    if (r != ERROR_SUCCESS) return r;
    const RegKey* root = nullptr;
    r = Store(k.hive).Read(root);
    if (r != ERROR_SUCCESS) return r;
    out = Walk(root, k.path);
    if (where) *where = k;
    return out ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs change on the key of an open handle under the store's lock.
LONG ChangeKey(HKEY key, const std::function<LONG(RegKey& k, bool& changed)>& change)
{
    OpenKey k;
    LONG r = Resolve(key, k);
    if (r != ERROR_SUCCESS) return r;
    // The path is walked from the root that Change passes in, not from an earlier Read, so the
    // change lands in the tree the store is working on. change must set changed when it alters
    // something.
    return Store(k.hive).Change([&](RegKey& root, bool& changed) {
        RegKey* target = Walk(&root, k.path);
        // The cast gives each return the type LONG, as the lambda's deduced return type requires;
        // the other lambdas here do the same.
        if (!target) return static_cast<LONG>(ERROR_KEY_DELETED);
        return change(*target, changed);
    });
}

// The shell folders' key answers the user's XDG folders: opening it
// refreshes its values first.
void RefreshIfShellFolders(const OpenKey& base, const std::vector<std::string>& parts)
{
    if (base.hive != kCurrentUser)
        return;
    std::vector<std::string> wanted;
    if (!vel_registry::SplitKeyPath(vel::kShellFoldersKey, wanted))
        return;
    // Handle path and sub-key path are joined before comparing, so the key is recognised whether
    // it is opened in one go or through a handle to a parent.
    std::vector<std::string> path = base.path;
    path.insert(path.end(), parts.begin(), parts.end());
    if (path.size() != wanted.size())
        return;
    for (size_t i = 0; i < path.size(); ++i)
        if (Fold(path[i]) != Fold(wanted[i]))
            return;
    // Runs with g_lock held, so any registry call it makes on this thread relies on the recursive
    // mutex.
    vel::RefreshShellFolderValues();
}

bool SameData(const RegValue& v, DWORD type, const std::vector<BYTE>& data)
{
    return v.type == type && v.data == data;
}

} // namespace

LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM, void*, PHKEY result,
                    LPDWORD disposition)
{
    // From here on a failed call leaves the caller with a null handle.
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    OpenKey base;
    LONG r = Resolve(key, base);
    if (r != ERROR_SUCCESS) return r;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    // Must come before the Read below, so that root is fetched after the refresh. Queries on a
    // handle that is already open don't refresh.
    RefreshIfShellFolders(base, parts);
    OpenKey target = base;
    target.path.insert(target.path.end(), parts.begin(), parts.end());

    const RegKey* root = nullptr;
    r = Store(base.hive).Read(root);
    if (r != ERROR_SUCCESS) return r;
    // Tells a handle whose own key is gone from a sub-key that is merely missing.
    if (!Walk(root, base.path)) return ERROR_KEY_DELETED;
    bool created = false;
    // An existing key is only read and needs no Change.
    if (!Walk(root, target.path)) {
        r = Store(base.hive).Change([&](RegKey& top, bool& changed) {
            RegKey* k = Walk(&top, base.path);
            // Looked up again, since the key may have gone between Read and Change.
            if (!k) return static_cast<LONG>(ERROR_KEY_DELETED);
            for (const std::string& part : parts) {
                // The map is keyed by the folded name while name keeps the spelling first used. If
                // only Software exists, Software\Maker\App adds two keys here; a later
                // software\MAKER finds the first of them.
                std::unique_ptr<RegKey>& slot = k->subKeys[Fold(part)];
                if (!slot) {
                    slot.reset(new RegKey);
                    slot->name = part;
                    changed = created = true;
                }
                k = slot.get();
            }
            return static_cast<LONG>(ERROR_SUCCESS);
        });
        if (r != ERROR_SUCCESS) return r;
    }
    // If another process made the keys before Change ran, created is still false and the key is
    // reported as existing.
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(target);
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY key, LPCTSTR subKey, PHKEY result)
{
    return RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    OpenKey base;
    LONG r = Resolve(key, base);
    if (r != ERROR_SUCCESS) return r;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    RefreshIfShellFolders(base, parts);
    const RegKey* root = nullptr;
    r = Store(base.hive).Read(root);
    if (r != ERROR_SUCCESS) return r;
    if (!Walk(root, base.path)) return ERROR_KEY_DELETED;
    OpenKey target = base;
    target.path.insert(target.path.end(), parts.begin(), parts.end());
    // Unlike RegCreateKeyEx, a missing sub-key is an error here and nothing is made.
    if (!Walk(root, target.path)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(target);
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY key, LPCTSTR subKey, PHKEY result)
{
    return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    // Predefined handles are never stored, so closing them succeeds and does nothing; they stay
    // usable.
    if (v >= 0x80000000u && v <= 0x80000002u) return ERROR_SUCCESS;
    return g_handles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes;
    if (data) bytes.assign(data, data + size);
    // "abc" passed with size 3 is stored as four bytes, and empty text as a single zero.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != 0)) bytes.push_back(0);
    std::string n = name ? name : "";
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return ChangeKey(key, [&](RegKey& k, bool& changed) {
        RegValue* v = k.Value(n);
        // Writing what is already there leaves changed false.
        if (v && SameData(*v, type, bytes)) return static_cast<LONG>(ERROR_SUCCESS);
        if (!v) {
            k.values.push_back(RegValue());
            // The pointer is taken after push_back, which may move the vector's elements.
            v = &k.values.back();
            v->name = n;
        }
        v->type = type;
        v->data = bytes;
        changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    const RegKey* k = nullptr;
    LONG r = ReadKey(key, k);
    if (r != ERROR_SUCCESS) return r;
    // Value is called through a non-const key, but it only looks the name up: a missing value
    // gives null and adds nothing.
    const RegValue* v = const_cast<RegKey*>(k)->Value(name ? name : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    // Set before the size check, so the type is known even when the buffer is too small.
    if (type) *type = v->type;
    DWORD need = static_cast<DWORD>(v->data.size());
    if (data) {
        if (*size < need) {
            *size = need;
            return ERROR_MORE_DATA;
        }
        if (need) std::memcpy(data, v->data.data(), need);
    }
    if (size) *size = need;
    return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY key, LPCTSTR subKey, DWORD type, LPCTSTR data, DWORD)
{
    if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
    HKEY sub = nullptr;
    // Held over create, set and close, so no other thread can come between the steps. The length
    // comes from the text itself, not from the last parameter.
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    LONG r = RegCreateKey(key, subKey, &sub);
    if (r != ERROR_SUCCESS) return r;
    r = RegSetValueEx(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                      static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(sub);
    return r;
}

LONG RegQueryValue(HKEY key, LPCTSTR subKey, LPTSTR data, LONG* size)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    HKEY sub = nullptr;
    LONG r = RegOpenKey(key, subKey, &sub);
    if (r != ERROR_SUCCESS) return r;
    // A negative size counts as 0.
    DWORD type = 0, bytes = size ? static_cast<DWORD>(std::max<LONG>(*size, 0)) : 0;
    // Without a buffer the size is left out here and fetched by the second query below.
    r = RegQueryValueEx(sub, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data), data ? &bytes : nullptr);
    // The sub-key was opened above, so this can only mean that its default value is missing.
    if (r == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as an empty text.
        r = ERROR_SUCCESS;
        bytes = 1;
        if (data) {
            if (!size || *size < 1) r = ERROR_MORE_DATA;
            else data[0] = '\0';
        }
    } else if (r == ERROR_SUCCESS && !data) {
        RegQueryValueEx(sub, nullptr, nullptr, nullptr, nullptr, &bytes);
    }
    // On ERROR_MORE_DATA this is the size needed, terminating zero included.
    if (size) *size = static_cast<LONG>(bytes);
    RegCloseKey(sub);
    return r;
}

LONG RegDeleteValue(HKEY key, LPCTSTR name)
{
    std::string n = name ? name : "";
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return ChangeKey(key, [&](RegKey& k, bool& changed) {
        std::string folded = Fold(n);
        for (auto it = k.values.begin(); it != k.values.end(); ++it)
            if (Fold(it->name) == folded) {
                // The iterator is invalid after erase, so the loop must be left at once.
                k.values.erase(it);
                changed = true;
                return static_cast<LONG>(ERROR_SUCCESS);
            }
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

LONG RegDeleteKey(HKEY key, LPCTSTR subKey)
{
    std::vector<std::string> parts;
    if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    // An empty path would mean the key of the handle itself, which can't be removed from here
    // without its parent.
    if (parts.empty()) return ERROR_BAD_PATHNAME_;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return ChangeKey(key, [&](RegKey& k, bool& changed) {
        RegKey* parent = &k;
        // Stops at the parent of the last part, because a key is removed from its parent's map.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = parent->Sub(parts[i]);
            if (!parent) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        }
        auto it = parent->subKeys.find(Fold(parts.back()));
        if (it == parent->subKeys.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        if (!it->second->subKeys.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
        // Frees the key with its values. Handles still open on it stay in g_handles and give
        // ERROR_KEY_DELETED until closed.
        parent->subKeys.erase(it);
        changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

// An index is only a position in subKeys at this moment, so creating or deleting keys between
// calls shifts it. Code that deletes while enumerating should keep asking for index 0, as
// DeleteTree does.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD, LPTSTR, LPDWORD, FILETIME* lastWrite)
{
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    const RegKey* k = nullptr;
    LONG r = ReadKey(key, k);
    if (r != ERROR_SUCCESS) return r;
    if (index >= k->subKeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k->subKeys.begin();
    std::advance(it, index);
    const std::string& n = it->second->name;
    // nameSize comes in as the buffer size with room for the zero and goes out as the length
    // without it: "Main" needs 5 and returns 4.
    if (*nameSize <= n.size()) return ERROR_MORE_DATA;
    std::memcpy(name, n.c_str(), n.size() + 1);
    *nameSize = static_cast<DWORD>(n.size());
    // No write times are kept, so the caller gets zero.
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPTSTR name, DWORD nameSize)
{
    // RegEnumKeyEx writes the length back, which this call has no way to return.
    DWORD size = nameSize;
    return RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize)
{
    if (!name || !nameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    const RegKey* k = nullptr;
    LONG r = ReadKey(key, k);
    if (r != ERROR_SUCCESS) return r;
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    // Values are listed in the order they were added, as RegSetValueEx appends new ones.
    const RegValue& v = k->values[index];
    if (*nameSize <= v.name.size()) return ERROR_MORE_DATA;
    std::memcpy(name, v.name.c_str(), v.name.size() + 1);
    *nameSize = static_cast<DWORD>(v.name.size());
    if (type) *type = v.type;
    DWORD need = static_cast<DWORD>(v.data.size());
    if (data) {
        if (*dataSize < need) {
            *dataSize = need;
            // Name, nameSize and type are already filled in here. Before trying again the caller
            // must set nameSize back to the buffer size, or the name no longer fits.
            return ERROR_MORE_DATA;
        }
        if (need) std::memcpy(data, v.data.data(), need);
    }
    if (dataSize) *dataSize = need;
    return ERROR_SUCCESS;
}

namespace vel_registry_test {

void SetFolder(const char* folder)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_folderOverridden = folder != nullptr;
    g_folderOverride = folder ? folder : "";
    // Dropping the stores makes Store build new ones in the new folder; the handles go too, as
    // their paths belonged to the old stores.
    for (auto& s : g_stores) s.reset();
    g_handles.clear();
}

void CrashAfterTempWrite(bool enable)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // The switch belongs to the RegistryStore class and not to one hive.
    RegistryStore::CrashAfterTempWrite(enable);
}

std::string StoreFile(HKEY hive)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    OpenKey k;
    // An opened key works as well as a predefined one and gives its hive's file; an unknown handle
    // gives an empty string.
    if (Resolve(hive, k) != ERROR_SUCCESS) return std::string();
    return Store(k.hive).File();
}

} // namespace vel_registry_test
