// The desktop registration: the document type's MIME package and desktop
// entry in the test's own XDG data folder (an Exec= line that gives the
// program path back by the Desktop Entry rules), the shell folders behind
// the registry, and shortcuts saved as desktop entries.
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/ShellFileTypes.h"
#include "platform/shell/ShellFolders.h"
#include "platform/shell/ShellLink.h"
#include "support/EnvVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The Exec= value read back: the string escapes of the value, then the
// arguments with their quoting, as a desktop does.
std::vector<std::string> ParseExec(const std::string& value)
{
    // Three passes, in the reverse order of writing. A single backslash in a quoted program path
    // stands as four in the file: this pass turns four into two, and the quoting pass turns two
    // into one.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        char c = value[++i];
        // Letters other than s, n, t and r stand for themselves, which also makes a doubled
        // backslash a single one.
        unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    std::vector<std::string> args;
    std::string arg;
    // inArg is kept apart from the text in arg, so that an empty pair of quotes still counts as an
    // argument.
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        char c = unescaped[i];
        if (quoted) {
            // The backslash escapes only inside quotes; outside them it is added like other
            // characters.
            if (c == '\\' && i + 1 < unescaped.size()) {
                arg += unescaped[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                arg += c;
            }
            continue;
        }
        // Several spaces in a row give no empty arguments, since inArg is false after the first.
        if (c == ' ') {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == '"')
            quoted = true;
        else
            arg += c;
    }
    // The last argument has no space after it to push it.
    if (inArg)
        args.push_back(arg);
    // The percent pass comes last and joins only doubled signs: "100%%" becomes "100%", while a
    // field code such as "%f" stays as written.
    for (std::string& a : args) {
        std::string plain;
        for (size_t i = 0; i < a.size(); ++i) {
            plain += a[i];
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%')
                ++i;
        }
        a = plain;
    }
    return args;
}

// Cuts each line at its first '=', so a value may hold further ones. Lines without '=', such as
// group headers, are dropped, a repeated key keeps its last value, and a file that cannot be
// opened gives an empty map.
std::map<std::string, std::string> ReadEntry(const std::string& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of the read.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}


// m_folder must stay the first member: the three variables build their values from it, and members
// are initialised in the order of declaration. With them, the home, data and config paths all lie
// inside the temporary folder.
class Desktop : public ::testing::Test {
protected:
    TempFolder m_folder;
    EnvVariable m_home{"HOME", m_folder / "home"};
    EnvVariable m_data{"XDG_DATA_HOME", m_folder / "data"};
    EnvVariable m_config{"XDG_CONFIG_HOME", m_folder / "config"};
};

TEST_F(Desktop, TheDocumentTypeIsRegisteredAndExecGivesTheProgramBack)
{
    // Tools that only note that they ran.
    const std::string bin = m_folder / "bin";
    ASSERT_TRUE(vel::MakeFolders(bin));
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        std::ofstream(bin + "/" + tool) << "#!/bin/sh\necho \"$1\" >> \"" << bin << "/" << tool << ".ran\"\n";
        ::chmod((bin + "/" + tool).c_str(), 0755);
    }
    EnvVariable path("PATH", bin);

    // From a plain path to one with spaces, one with both kinds of quotes, and one with the
    // characters that the shell, the quoting or the field codes treat specially.
    const char* programs[] = {
        "/opt/velmoria/Velmoria",
        "/opt/my apps/Velmoria Ver2.1",
        "/opt/a \"quoted\" 'folder'/Velmoria",
        "/opt/odd $HOME `x` \\ 100% #;&|*?()<>~/Velmoria",
    };
    // Counts the registrations; each has another program path, so each must change the desktop
    // entry.
    int round = 0;
    for (const char* program : programs) {
        vel::ShellFileType type;
        type.programPath = program;
        type.extension = ".vlm";
        type.typeId = "Velmoria";
        type.typeName = "Velmoria ファイル";
        type.appName = "Velmoria";
        ASSERT_TRUE(vel::RegisterShellFileType(type)) << program;
        auto entry = ReadEntry(m_folder / "data/applications/velmoria.desktop");
        // The path has to come back as one argument, with "%f" as a separate second one.
        EXPECT_EQ(ParseExec(entry["Exec"]), (std::vector<std::string>{program, "%f"})) << entry["Exec"];
        EXPECT_EQ(entry["MimeType"], "application/x-velmoria;");
        EXPECT_EQ(entry["Type"], "Application");
        ++round;
    }
    // The package does not depend on the program path, so four rounds leave one package and, as
    // checked below, a single run of its tool with the MIME folder as argument.
    const std::string package = ReadFile(m_folder / "data/mime/packages/velmoria.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-velmoria\">"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.vlm\"/>"), std::string::npos);
    EXPECT_NE(package.find(u8"<comment>Velmoria ファイル</comment>"), std::string::npos) << package;
    // The caches were refreshed once for the package and at each new entry.
    EXPECT_EQ(ReadFile(bin + "/update-mime-database.ran"), m_folder / "data/mime\n");
    std::string entries = ReadFile(bin + "/update-desktop-database.ran");
    EXPECT_EQ(static_cast<int>(std::count(entries.begin(), entries.end(), '\n')), round);

    // The next start writes the same and runs nothing; without the tools
    // the registration still succeeds.
    vel::ShellFileType again;
    // The same path as in the last round, so the entry on disk already matches and the log of runs
    // must stay as it was.
    again.programPath = programs[3];
    again.extension = ".vlm";
    again.typeId = "Velmoria";
    again.typeName = "Velmoria ファイル";
    again.appName = "Velmoria";
    ASSERT_TRUE(vel::RegisterShellFileType(again));
    EXPECT_EQ(ReadFile(bin + "/update-desktop-database.ran"), entries);
    EnvVariable nothing("PATH", m_folder / "empty");
    again.programPath = programs[0];
    EXPECT_TRUE(vel::RegisterShellFileType(again));

    // A document string of the framework names the same type.
    EXPECT_EQ(vel::ShellMimeType("Velmoria"), "application/x-velmoria");
    // An extension without its leading dot is refused.
    again.extension = "vlm";
    EXPECT_FALSE(vel::RegisterShellFileType(again));
}

TEST_F(Desktop, TheShellFoldersComeFromTheXdgFolders)
{
    vel_registry_test::SetFolder((m_folder / "registry").c_str());
    // An ofstream creates the file but not the folder that holds it.
    ASSERT_TRUE(vel::MakeFolders(m_folder / "config"));
    // The file is the host's (UTF-8).
    std::ofstream(m_folder / "config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << u8"XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    char value[MAX_PATH];
    DWORD size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Programs", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(value), m_folder / "data/applications");
    // "ä" has no code-page-932 form: that folder cannot be named.
    size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // Opening the stream again empties the file, so the earlier line is gone. The key is opened
    // anew after the change, this time in lower case, because key names ignore case.
    std::ofstream(m_folder / "config/user-dirs.dirs") << u8"XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\explorer\\shell folders",
                           0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The size goes in as the room in the buffer and comes out as the length of the data, so it is
    // set again before each query.
    size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    // $HOME in the file is replaced by the value of HOME, here the "home" folder of the fixture.
    EXPECT_EQ(std::string(value), m_folder / "home/デスクトップ");
    RegCloseKey(key);

    char path[MAX_PATH];
    // The test has not made this folder, so the call fails while the last argument forbids
    // creating it; with TRUE the next call creates it and gives its path.
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
    EXPECT_EQ(std::string(path), m_folder / "home/デスクトップ");
    vel_registry_test::SetFolder(nullptr);
}

// The first start's shortcut, made as the editor makes it.
HRESULT MakeShortcut(const char* target, const std::u16string& link, const char* arguments, const char* folder)
{
    // Balanced by CoUninitialize at the end, which comes after both interface pointers are
    // released.
    CoInitialize(nullptr);
    IShellLink* psl = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                  reinterpret_cast<void**>(&psl));
    // The result comes from creating the object, asking for IPersistFile and saving; the results
    // of the setters are not looked at.
    if (SUCCEEDED(hr)) {
        IPersistFile* ppf = nullptr;
        psl->SetArguments(arguments);
        psl->SetDescription("");
        psl->SetWorkingDirectory(folder);
        psl->SetIconLocation(target, 0);
        psl->SetPath(target);
        // This adds a second reference to the link object, so ppf and psl are each released once.
        hr = psl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&ppf));
        if (SUCCEEDED(hr)) {
            hr = ppf->Save(link.c_str(), TRUE);
            ppf->Release();
        }
        psl->Release();
    }
    CoUninitialize();
    return hr;
}

// Widens byte by byte, which is right only for ASCII; the paths of the links must therefore hold
// nothing else.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The link is asked for as ".lnk" but must appear as ".desktop" under the same base name, which
// also becomes its Name. The target's space and the quoted "a b.vlm" must each stay within one
// argument.
TEST_F(Desktop, AShortcutIsADesktopEntryInTheFolder)
{
    // Saving does not make the folder, as the last check of this test shows, so it has to exist
    // first.
    const std::string desktop = m_folder / "home/Desktop";
    ASSERT_TRUE(vel::MakeFolders(desktop));
    const std::string target = m_folder / "my apps/Velmoria";
    ASSERT_EQ(MakeShortcut(target.c_str(), Utf16(desktop + "/Velmoria Ver2.1.lnk"), "/open \"a b.vlm\"",
                           m_folder.Path().c_str()),
              S_OK);
    const std::string file = desktop + "/Velmoria Ver2.1.desktop";
    auto entry = ReadEntry(file);
    EXPECT_EQ(entry["Name"], "Velmoria Ver2.1");
    EXPECT_EQ(ParseExec(entry["Exec"]), (std::vector<std::string>{target, "/open", "a b.vlm"}));
    EXPECT_EQ(entry["Path"], m_folder.Path());
    EXPECT_EQ(entry.count("Icon"), 0u);  // a program file is no icon picture
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The entry must carry the owner's execute bit.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // A folder that is not there fails.
    EXPECT_EQ(MakeShortcut(target.c_str(), Utf16(m_folder / "missing/x.lnk"), "", ""), STG_E_PATHNOTFOUND);
}

} // namespace
