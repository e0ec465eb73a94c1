// The profile store: registry calls, the framework's profile functions,
// atomic writes and sharing between processes.
#include "platform/registry/Registry.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives each test a store in its own temporary folder, away from the user's real one.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { vel_registry_test::SetFolder(m_folder.Path().c_str()); }
    void TearDown() override
    {
        // Both settings outlive the fixture, so they are reset here; a hook left on would make the
        // next test's writes fail.
        vel_registry_test::CrashAfterTempWrite(false);
        vel_registry_test::SetFolder(nullptr);
    }
    // As a new process would: nothing cached.
    void Restart() { vel_registry_test::SetFolder(m_folder.Path().c_str()); }

    // Opens the key or creates it with its missing parents. A failure is recorded but does not
    // stop the test, and the handle is then null.
    HKEY Create(HKEY root, const char* path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 &disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // Asks for the size first and then for the data. A failed query returns the single byte 0xEE,
    // which keeps a missing value apart from an existing empty one.
    std::vector<BYTE> Query(HKEY key, const char* name, DWORD& type)
    {
        DWORD size = 0;
        type = 0;
        if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {BYTE(0xEE)};
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        return data;
    }

    // Built before SetUp and destroyed after TearDown, so the folder exists for as long as the
    // store points at it.
    TempFolder m_folder;
};

// Copies the string's full length, embedded and trailing zeros included.
std::vector<BYTE> B(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

} // namespace

TEST_F(Registry, EveryValueTypeSurvivesARestart)
{
    // Texts whose length comes from sizeof, or is one more than their letters, carry their
    // terminating zero. "NoZero" is written as 3 bytes and must come back as 4.
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        std::vector<BYTE> stored; // what a query gives back
    } cases[] = {
        {"Client Project", REG_SZ, B(std::string("/home/u/表示.vlm", sizeof("/home/u/表示.vlm"))),
         B(std::string("/home/u/表示.vlm", sizeof("/home/u/表示.vlm")))},
        {"NoZero", REG_SZ, B("abc"), B(std::string("abc", 4))}, // the terminating zero is added
        {"", REG_SZ, B(std::string("default", 8)), B(std::string("default", 8))},
        {"Play Flag", REG_DWORD, {3, 0, 0, 0}, {3, 0, 0, 0}},
        {"Negative", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Blob", REG_BINARY, {0, 1, 0x0A, 0x0D, 0x25, 0xFF, 0}, {0, 1, 0x0A, 0x0D, 0x25, 0xFF, 0}},
        {"Empty", REG_BINARY, {}, {}},
        {"名前 ソ", REG_SZ, B(std::string("x", 2)), B(std::string("x", 2))},
    };
    // A key name whose double-byte character ends in 0x5C is one part.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Velmoria\\表\\Config");
    ASSERT_NE(key, nullptr);
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    RegCloseKey(key);

    Restart();
    // The path is spelled in another case than at creation, so this also checks that key names are
    // matched without regard to case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\velmoria\\表\\config", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type;
        EXPECT_EQ(Query(key, c.name, type), c.stored) << c.name;
        // Query has set the type; a failed one would not give the type and the data expected here.
        EXPECT_EQ(type, c.type) << c.name;
    }
    char sub[64];
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Velmoria", &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegEnumKey(parent, 0, sub, sizeof sub), ERROR_SUCCESS);
    // The name comes back as one whole part, not split inside the character.
    EXPECT_STREQ(sub, "表");
    // There is a single sub-key, so index 1 is past the end.
    EXPECT_EQ(RegEnumKey(parent, 1, sub, sizeof sub), ERROR_NO_MORE_ITEMS);
    RegCloseKey(parent);
    RegCloseKey(key);
}

TEST_F(Registry, ResultsOfTheCalls)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\A\\B");
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again,
                             &disposition),
              ERROR_SUCCESS);
    // Creating a key that exists opens it, and the disposition tells the two outcomes apart.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // Closes the second handle; the first stays usable and is used below.
    RegCloseKey(again);

    const BYTE text[] = "hello";
    ASSERT_EQ(RegSetValueEx(key, "v", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    BYTE small[3];
    // Goes in as the buffer's capacity and comes back as the size needed: 3 in, 6 out for "hello"
    // with its zero.
    DWORD size = sizeof small, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueEx(key, "missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, as its capacity is unknown.
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);
    // Null data is refused when the length is not zero.
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValue(key, "missing"), ERROR_FILE_NOT_FOUND);
    // Stored as "v" and deleted as "V": value names ignore case too.
    EXPECT_EQ(RegDeleteValue(key, "V"), ERROR_SUCCESS);

    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle null.
    EXPECT_EQ(missing, nullptr);

    // A key with sub-keys is not deleted; one without is, and its open
    // handle then reports the deletion.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A"), ERROR_ACCESS_DENIED);
    // Deletes the key while the handle from the start of the test is still open on it.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_SZ, text, sizeof text), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, &type, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A\\B"), ERROR_FILE_NOT_FOUND);
    // The handle of a deleted key must still be closed, and that succeeds once. After it the
    // handle itself is invalid, so the error changes from the deleted key to the invalid handle.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_SZ, text, sizeof text), ERROR_INVALID_HANDLE);

    // Values enumerate in the order of creation.
    key = Create(HKEY_CURRENT_USER, "Software\\Order");
    DWORD one = 1;
    for (const char* n : {"zeta", "alpha", "mid"})
        RegSetValueEx(key, n, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    char name[16];
    // In and out like the data size: the call replaces the capacity with the name's length, so it
    // is set again before the next call.
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumValue(key, 1, name, &nameSize, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    // In creation order index 1 is "alpha"; sorted by name it would be "mid".
    EXPECT_STREQ(name, "alpha");
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 3, name, &nameSize, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(Registry, HivesAreSeparateStores)
{
    // The uninstall entry and the file-type key of the editor.
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmoria\\");
    // The path above ends in a backslash and the one opened later does not; both must name the
    // same key.
    const char name[] = "Velmoria Ver2.1";
    ASSERT_EQ(RegSetValueEx(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Creates the sub-key and sets its unnamed value. The length of 0 is ignored, since the text
    // is zero-terminated.
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".vlm", REG_SZ, "Velmoria.Document", 0), ERROR_SUCCESS);

    Restart();
    char value[64];
    LONG size = sizeof value;
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".vlm", value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "Velmoria.Document");
    // Counts the terminating zero: 17 letters and 1.
    EXPECT_EQ(size, static_cast<LONG>(sizeof("Velmoria.Document")));
    // The extension was stored under the classes root, so the user's hive must not show it.
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, ".vlm", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\velmoria", &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Each hive has a file of its own, which a write to one leaves separate from the others.
    EXPECT_NE(vel_registry_test::StoreFile(HKEY_LOCAL_MACHINE), vel_registry_test::StoreFile(HKEY_CURRENT_USER));
    EXPECT_TRUE(std::filesystem::exists(vel_registry_test::StoreFile(HKEY_LOCAL_MACHINE)));
    EXPECT_TRUE(std::filesystem::exists(vel_registry_test::StoreFile(HKEY_CLASSES_ROOT)));
}

TEST_F(Registry, ProfileFunctions)
{
    using namespace vel_profile;
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "Play Flag", 3), 3u);
    std::string text;
    // Returns false for a missing entry but still fills the text with the default.
    EXPECT_FALSE(GetString("Velmoria", "Velmoria", "Config", "Client Project", "none", text));
    EXPECT_EQ(text, "none");

    // Stored as a 32-bit value and read back unsigned, so the check below casts it to int to get
    // -1 again.
    ASSERT_TRUE(WriteInt("Velmoria", "Velmoria", "Config", "SaverFurstStartUp", -1));
    ASSERT_TRUE(WriteString("Velmoria", "Velmoria", "Config", "Client Project", "/p/作品.vlm"));
    // Zeros inside the data must not end it: all 4 bytes are expected back.
    const BYTE blob[] = {1, 0, 2, 0};
    ASSERT_TRUE(WriteBinary("Velmoria", "Velmoria", "Config", "Blob", blob, sizeof blob));
    // The saver's nested section.
    ASSERT_TRUE(WriteInt("Vudare Dozav Uzevir .", "Sky", "Sky-Config\\Sky", "StopKeyCheck", 1));

    Restart();
    EXPECT_EQ(static_cast<int>(GetInt("Velmoria", "Velmoria", "Config", "SaverFurstStartUp", 0)), -1);
    EXPECT_TRUE(GetString("Velmoria", "Velmoria", "Config", "Client Project", "", text));
    EXPECT_EQ(text, "/p/作品.vlm");
    std::vector<BYTE> data;
    EXPECT_TRUE(GetBinary("Velmoria", "Velmoria", "Config", "Blob", data));
    EXPECT_EQ(data, std::vector<BYTE>(blob, blob + sizeof blob));
    // A value of another type reads as missing.
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "Client Project", 7), 7u);
    EXPECT_FALSE(GetBinary("Velmoria", "Velmoria", "Config", "SaverFurstStartUp", data));
    HKEY key = nullptr;
    // Company, application and section become nested keys under Software, and a backslash in the
    // section name adds a further level.
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Vudare Dozav Uzevir .\\Sky\\Sky-Config\\Sky", &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(GetInt("Vudare Dozav Uzevir .", "Sky", "Sky-Config\\Sky", "StopKeyCheck", 0), 1u);

    // A null value deletes the entry, a null entry the whole section.
    ASSERT_TRUE(WriteString("Velmoria", "Velmoria", "Config", "Client Project", nullptr));
    EXPECT_FALSE(GetString("Velmoria", "Velmoria", "Config", "Client Project", "", text));
    // Names the outer section, so the nested Sky section goes with it, although RegDeleteKey
    // refuses a key that has sub-keys.
    ASSERT_TRUE(WriteString("Vudare Dozav Uzevir .", "Sky", "Sky-Config", nullptr, nullptr));
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Vudare Dozav Uzevir .\\Sky\\Sky-Config", &key),
              ERROR_FILE_NOT_FOUND);
    // The application's key above the section remains.
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Vudare Dozav Uzevir .\\Sky", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, CrashMidWriteLeavesTheOldStore)
{
    using namespace vel_profile;
    ASSERT_TRUE(WriteInt("Velmoria", "Velmoria", "Config", "g_ViewDialogID", 1));
    std::string file = vel_registry_test::StoreFile(HKEY_CURRENT_USER);
    // The exact bytes on disk, to show that the failed write changes none of them.
    std::string before = TempFolder::Read(file);

    vel_registry_test::CrashAfterTempWrite(true);
    // With the hook on, the write stops after the temporary file is written and reports failure.
    EXPECT_FALSE(WriteInt("Velmoria", "Velmoria", "Config", "g_ViewDialogID", 2));
    EXPECT_EQ(TempFolder::Read(file), before);
    EXPECT_TRUE(std::filesystem::exists(file + ".tmp")); // the new store, never renamed

    Restart();
    // The restart drops what is cached, so this 1 comes from the file and not from memory.
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "g_ViewDialogID", 0), 1u);
    // The next write replaces the store and the left-over file.
    ASSERT_TRUE(WriteInt("Velmoria", "Velmoria", "Config", "g_ViewDialogID", 3));
    // A completed write renames the temporary file over the store, so none is left.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    Restart();
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "g_ViewDialogID", 0), 3u);
}

TEST_F(Registry, TwoProcessesKeepEachOthersChanges)
{
    using namespace vel_profile;
    ASSERT_TRUE(WriteInt("Velmoria", "Velmoria", "Config", "Parent", 1)); // cached here
    // The child starts with a copy of this process's cached store, in which "Parent" is already
    // set.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = WriteInt("Velmoria", "Velmoria", "Config", "Child", 2);
        // Leaves without running destructors or exit handlers, so the child neither cleans up the
        // shared temporary folder nor reports test results.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting here makes sure that the child's write is finished before the store is read again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This process sees the other's value and does not write over it.
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "Child", 0), 2u);
    // Writing the store from the old cache would drop "Child"; the two reads after the restart
    // show that both values reached the file.
    ASSERT_TRUE(WriteInt("Velmoria", "Velmoria", "Config", "Parent", 5));
    Restart();
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "Child", 0), 2u);
    EXPECT_EQ(GetInt("Velmoria", "Velmoria", "Config", "Parent", 0), 5u);
}

TEST_F(Registry, UnreadableStoreIsSetAsideNotOverwritten)
{
    std::string file = vel_registry_test::StoreFile(HKEY_CURRENT_USER);
    // The file name is taken off the full path because the write is relative to the temporary
    // folder.
    m_folder.Write(std::filesystem::path(file).filename().string(), "garbage that is no store\n");
    Restart();
    // An unreadable store acts as an empty one, so the default comes back.
    EXPECT_EQ(vel_profile::GetInt("Velmoria", "Velmoria", "Config", "X", 4), 4u);
    // The write must succeed in a new store while the old bytes are kept under another name.
    ASSERT_TRUE(vel_profile::WriteInt("Velmoria", "Velmoria", "Config", "X", 9));
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Path()))
        if (e.path().filename().string().find(".unreadable-") != std::string::npos &&
            TempFolder::Read(e.path().string()) == "garbage that is no store\n")
            ++kept;
    // Exactly one copy with its content intact: reading and writing must not set the file aside
    // twice.
    EXPECT_EQ(kept, 1);
    Restart();
    EXPECT_EQ(vel_profile::GetInt("Velmoria", "Velmoria", "Config", "X", 0), 9u);
}

TEST_F(Registry, StoreLivesInTheUsersConfigFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned. Afterwards old only
    // tells whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", (m_folder.Path() + "cfg").c_str(), 1);
    // Without a test folder the store's place is worked out from the environment.
    vel_registry_test::SetFolder(nullptr);
    EXPECT_EQ(vel_registry_test::StoreFile(HKEY_CURRENT_USER), m_folder.Path() + "cfg/velmoria/HKEY_CURRENT_USER.reg");
    // The test does not create the cfg folder, so the write has to make the folders as well.
    ASSERT_TRUE(vel_profile::WriteInt("Velmoria", "Velmoria", "Config", "X", 1));
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() + "cfg/velmoria/HKEY_CURRENT_USER.reg"));
    // A variable that was not set is removed again, not left as an empty string.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
