// The profile store: registry-shaped keys and values kept in one file per
// hive in the user's configuration folder ($XDG_CONFIG_HOME/velmoria, else
// ~/.config/velmoria). Every change is written at once and atomically (a
// temporary file, fsync, rename), under a lock that other processes respect,
// so a crash leaves the old or the new store and two programs never lose each
// other's changes. Names are code-page-932 bytes compared without regard to
// ASCII case; a key path separates its parts with '\'.
#pragma once

#include "platform/core/Types.h"

#include <string>
#include <vector>

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_OUTOFMEMORY
#define ERROR_OUTOFMEMORY 14L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010L
#endif
#ifndef ERROR_CANTOPEN
#define ERROR_CANTOPEN 1011L
#endif
#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// subKey may be null or empty (the key itself). Keys are created with every
// missing parent. class, options, security and sam are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options, REGSAM sam,
                    void* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCTSTR subKey, PHKEY result);
LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegOpenKey(HKEY key, LPCTSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);
// name null or empty: the key's default value. REG_SZ data should include its
// terminating zero; one is added when it is missing.
LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// data null: only *type and *size. A buffer too small gives ERROR_MORE_DATA
// with *size set to the size needed.
LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// The default value of subKey as REG_SZ.
LONG RegSetValue(HKEY key, LPCTSTR subKey, DWORD type, LPCTSTR data, DWORD size);
LONG RegQueryValue(HKEY key, LPCTSTR subKey, LPTSTR data, LONG* size);
LONG RegDeleteValue(HKEY key, LPCTSTR name);
// Refused with ERROR_ACCESS_DENIED while the key has sub-keys.
LONG RegDeleteKey(HKEY key, LPCTSTR subKey);
LONG RegEnumKey(HKEY key, DWORD index, LPTSTR name, DWORD nameSize);
LONG RegEnumKeyEx(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved, LPTSTR keyClass,
                  LPDWORD classSize, FILETIME* lastWrite);
LONG RegEnumValue(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataSize);

// The application profile of the framework: values live under
// HKEY_CURRENT_USER\Software\<registryKey>\<profileName>\<section>.
namespace vel_profile {
UINT GetInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int defaultValue);
// false when the value is missing (text is then the default).
bool GetString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry,
               LPCTSTR defaultValue, std::string& text);
bool GetBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry,
               std::vector<BYTE>& data);
bool WriteInt(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, int value);
// entry null: deletes the whole section; value null: deletes the entry.
bool WriteString(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry, LPCTSTR value);
bool WriteBinary(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section, LPCTSTR entry,
                 const BYTE* data, UINT size);
} // namespace vel_profile

// Test hooks.
namespace vel_registry_test {
// Keep the stores in folder (nullptr: back to the user's configuration
// folder). Open handles and cached stores are dropped.
void SetFolder(const char* folder);
// The next store write stops right after its temporary file is written and
// synced, as a crash would (the call reports ERROR_CANTWRITE, the cached
// store is dropped so the next call reads the file again).
void CrashAfterTempWrite(bool enable);
// The file of a hive's store (for tests that look at it).
std::string StoreFile(HKEY hive);
} // namespace vel_registry_test
