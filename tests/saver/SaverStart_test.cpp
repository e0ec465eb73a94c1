// The saver's start as a desktop starts it: a real process whose first
// argument is its own path as the host names it (any character, any
// length), with a temporary folder, a configuration folder and a disk that
// may fail it. Boxes are answered at once and their texts read from the
// process's standard error, except where a test plays on its own X server.
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CBKObjectData.h"
#include "support/MediaFixtures.h"
#include "support/ProcessEnvironment.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverDisplayTest.h"
#include "support/TempFolder.h"
#include "tools/saverfile/SaverFileBuilder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace recordfile;
namespace fs = std::filesystem;

namespace {

const uint32_t kEscape = 0xFF1B;

// A saver process started by fork and exec, its standard error kept in a
// file. Its folders (tmp, config, run, home) are its own.
class HostRun {
public:
    explicit HostRun(std::string program) : m_program(std::move(program))
    {
        for (const char* f : {"tmp", "config", "run", "home"})
            fs::create_directory(m_folder / f);
        fs::permissions(m_folder / "run", fs::perms::owner_all);
        m_env = ProcessEnvironment();
        m_env["TMPDIR"] = m_folder / "tmp";
        m_env["XDG_CONFIG_HOME"] = m_folder / "config";
        m_env["XDG_RUNTIME_DIR"] = m_folder / "run";
        m_env["HOME"] = m_folder / "home";
        m_env.erase("XDG_CACHE_HOME");
        m_env["QT_QPA_PLATFORM"] = "offscreen";
        m_env["VEL_TEST_MODAL_ANSWER"] = "2";   // IDCANCEL
    }
    ~HostRun() { Kill(); }
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    std::string Folder(const std::string& name) const { return m_folder / name; }
    std::string TempDir() const { return m_folder / ("tmp/velmoria-" + std::to_string(::geteuid()) + "/"); }
    void SetEnv(const std::string& name, const std::string& value) { m_env[name] = value; }
    void UnsetEnv(const std::string& name) { m_env.erase(name); }
    void UseDisplay(const std::string& display)
    {
        m_env["QT_QPA_PLATFORM"] = "xcb";
        m_env["DISPLAY"] = display;
        m_env.erase("XAUTHORITY");
        m_env.erase("VEL_TEST_MODAL_ANSWER");
    }
    // Files of the next start may grow to this many bytes (0: no limit);
    // a longer write fails as on a full disk.
    void LimitFileSize(rlim_t bytes) { m_limit = bytes; }

    bool Start(const std::vector<std::string>& args)
    {
        Kill();
        std::vector<std::string> argv = {m_program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env;
        for (const auto& kv : m_env)
            env.push_back(kv.first + "=" + kv.second);
        std::vector<char*> pArgv, pEnv;
        for (std::string& a : argv)
            pArgv.push_back(&a[0]);
        pArgv.push_back(nullptr);
        for (std::string& e : env)
            pEnv.push_back(&e[0]);
        pEnv.push_back(nullptr);
        const std::string err = ErrorPath();
        const rlim_t limit = m_limit;
        m_pid = ::fork();
        if (m_pid == 0) {
            if (limit != 0) {
                struct rlimit r = {limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &r);
                ::signal(SIGXFSZ, SIG_IGN);
            }
            int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                ::dup2(fd, 2);
            ::execve(pArgv[0], pArgv.data(), pEnv.data());
            ::_exit(127);
        }
        return m_pid > 0;
    }
    bool IsRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == 0)
            return true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return false;
    }
    pid_t Pid() const { return m_pid; }
    // The exit status, or -1 when it did not end in time (it is killed).
    int Wait(int ms = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (IsRunning()) {
            if (std::chrono::steady_clock::now() > end) {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_status;
    }
    int Run(const std::vector<std::string>& args) { return Start(args) ? Wait() : -1; }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    // Standard error of the last start.
    std::string Errors() const { return TempFolder::Read(ErrorPath()); }
    // The lines of the boxes shown.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        std::string all = Errors();
        for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            if (all.compare(start, 5, "[box ") == 0)
                boxes.push_back(all.substr(start, end - start));
        return boxes;
    }

private:
    std::string ErrorPath() const { return m_folder / "stderr.txt"; }

    std::string m_program;
    TempFolder m_folder;
    std::map<std::string, std::string> m_env;
    pid_t m_pid = -1;
    int m_status = -1;
    rlim_t m_limit = 0;
};

// A project of 20 frames on 640 x 480 with the given materials.
std::string Project(const std::vector<std::string>& materials)
{
    std::vector<std::string> rows = {Record({L(0), T(CBKObjectData::kReservedName), B(U32(0x00C04020)),
                                             T(CBKObjectData::kKindColour), T("")})};
    rows.insert(rows.end(), materials.begin(), materials.end());
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(20), T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))), T("20"), L(0),
                           T("作者"), T("情報"), T("")})}},
                 {CObjectTableSet::kTableName, rows},
                 {CWorldObjectTableSet::kTableName, {}}});
}

// A material whose content is no picture: it never loads, but its bytes
// travel in the data block.
std::string BlobMaterial(int id, const std::string& bytes)
{
    return Record({L(id), T("blob" + std::to_string(id)), B(bytes), T("bmp"), T("")});
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(gen() & 0xFF);
    return s;
}

class SaverStart : public SaverDisplayTest {
protected:
    // A saver file of the database at path (folders made as needed; it is
    // built under a plain name and moved there).
    std::string MakeSaver(const std::string& path, const std::string& database)
    {
        fs::create_directories(fs::path(path).parent_path());
        const std::string name = "project" + std::to_string(m_count++);
        std::string db = m_folder.Write(name + ".db", database);
        EXPECT_EQ(BuildSaverFile(VEL_SAVER_PROGRAM, db, m_folder / (name + ".scr")), "");
        fs::rename(m_folder / (name + ".scr"), path);
        return path;
    }
    // The process's viewable top-level window as wide as the screen, 0 when
    // none came while it ran.
    uint32_t FullScreenWindow(HostRun& run)
    {
        uint32_t found = 0;
        WaitFor([&] {
            for (uint32_t w : m_x->WindowsOfProcess(uint32_t(run.Pid()))) {
                XRect r;
                if (m_x->Parent(w) == m_x->Root() && m_x->IsViewable(w) && m_x->Geometry(w, r) &&
                    r.width == m_x->ScreenWidth())
                    found = w;
            }
            return found != 0 || !run.IsRunning();
        });
        return found;
    }

    TempFolder m_folder;
    int m_count = 0;
};

TEST_F(SaverStart, PlaysFromAPathTheSystemStringsCannotHoldOrThatHoldsAQuote)
{
    std::string longFolder = m_folder.Path();
    while (longFolder.size() < 300)
        longFolder += "a-rather-long-folder-name/";
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"accented folder", m_folder / "T\xC3\xA9l\xC3\xA9" "chargements/Play.scr"},
        {"emoji folder", m_folder / "\xF0\x9F\x8C\x99/Play.scr"},
        {"path of 300 bytes", longFolder + "Play.scr"},
        {"quote and blank", m_folder / "my \"best\" savers/Play.scr"},
    };
    const std::string project = Project({});
    for (const Case& c : cases) {
        HostRun run(MakeSaver(c.path, project));
        run.UseDisplay(m_server->Display());
        ASSERT_TRUE(run.Start({"/s"})) << c.what;
        EXPECT_NE(FullScreenWindow(run), 0u) << c.what << ": exit " << run.Wait(1000) << " " << run.Errors();
        // A key pressed before the window has the focus is lost: press
        // again until the saver ends.
        for (int i = 0; i < 30 && run.IsRunning(); ++i) {
            m_x->PressKey(kEscape);
            for (int j = 0; j < 100 && run.IsRunning(); ++j)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(run.Wait(), 0) << c.what;
    }
}

TEST_F(SaverStart, WithoutADisplayEveryModeSaysSoAndFails)
{
    HostRun run(MakeSaver(m_folder / "Play.scr", Project({})));
    run.SetEnv("QT_QPA_PLATFORM", "xcb");
    run.UnsetEnv("DISPLAY");
    for (std::vector<std::string> args : {std::vector<std::string>{"/s"}, {"/c"}, {"/p", "1234"}}) {
        EXPECT_NE(run.Run(args), 0) << args[0];
        EXPECT_NE(run.Errors().find(u8"X ディスプレイ"), std::string::npos) << args[0] << ": " << run.Errors();
    }
}

TEST_F(SaverStart, DataBlockWithoutAProjectSaysTheProgramIsBroken)
{
    // The first look at the tables makes something of the file; the next
    // start must not take that for a project either.
    struct Case {
        const char* what;
        std::string database;
        std::vector<const char*> modes;
    } cases[] = {
        {"empty", "", {"/s", "/c"}},
        {"random bytes", RandomBytes(5000, 7), {"/s", "/c"}},
    };
    for (const Case& c : cases) {
        std::string saver = MakeSaver(m_folder / (std::string(c.what) + "/Play.scr"), c.database);
        HostRun run(saver);
        for (const char* mode : c.modes) {
            EXPECT_NE(run.Run({mode}), 0) << c.what << " " << mode;
            std::vector<std::string> boxes = run.Boxes();
            ASSERT_EQ(boxes.size(), 1u) << c.what << " " << mode << "\n" << run.Errors();
            EXPECT_NE(boxes[0].find(saver), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find(u8"のプログラムは壊れています。"), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(SaverStart, SettingsThatCannotBeStoredAreSaidAndFail)
{
    HostRun run(MakeSaver(m_folder / "Play.scr", Project({})));
    // The configuration folder is a file: nothing can be stored under it.
    run.SetEnv("XDG_CONFIG_HOME", m_folder.Write("config-file", "not a folder"));
    run.SetEnv("VEL_TEST_MODAL_ANSWER", "1");   // OK
    EXPECT_NE(run.Run({"/c"}), 0);
    std::vector<std::string> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << run.Errors();
    EXPECT_NE(boxes[0].find(u8"設定を保存できませんでした。"), std::string::npos) << boxes[0];
}

TEST_F(SaverStart, AnUnusableTmpdirGoesToThePrivateRuntimeFolderAndNeverBesideTheProgram)
{
    const std::string saver = MakeSaver(m_folder / "prog/Play.scr", Project({}));
    auto besideTheProgram = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder / "prog"))
            if (e.path().filename() != "Play.scr")
                names.push_back(e.path().filename().string());
        return names;
    };
    HostRun run(saver);
    run.SetEnv("TMPDIR", m_folder.Write("tmp-file", "not a folder"));
    EXPECT_EQ(run.Run({"/c"}), 0) << run.Errors();
    bool cached = false;
    for (const auto& e : fs::directory_iterator(run.Folder("run/velmoria-" + std::to_string(::geteuid()))))
        cached = cached || e.path().extension() == ".ddh";
    EXPECT_TRUE(cached);
    EXPECT_EQ(besideTheProgram(), std::vector<std::string>());

    // With no private folder anywhere the start says so and ends.
    run.UnsetEnv("XDG_RUNTIME_DIR");
    run.SetEnv("HOME", m_folder / "tmp-file");
    EXPECT_NE(run.Run({"/c"}), 0);
    std::vector<std::string> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << run.Errors();
    EXPECT_NE(boxes[0].find(u8"一時ファイル用のフォルダを使用できません。"), std::string::npos) << boxes[0];
    EXPECT_EQ(besideTheProgram(), std::vector<std::string>());
}

TEST_F(SaverStart, AKillDuringExtractionNeverLeavesACacheThatIsAccepted)
{
    // Two projects of a few incompressible megabytes, so that unpacking
    // takes a while; the saver file is rewritten with the other one, within
    // the same second, after every kill.
    const std::string saverPath = m_folder / "Kill.scr";
    const std::string projects[2] = {Project({BlobMaterial(1, RandomBytes(3 << 20, 1))}),
                                     Project({BlobMaterial(1, RandomBytes(3 << 20, 2)), BlobMaterial(2, "x")})};
    MakeSaver(saverPath, projects[0]);
    HostRun run(saverPath);
    // The extraction runs while the payload's copy exists.
    auto seen = [&](const char* ext) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(run.TempDir(), ec))
            if (e.path().extension() == ext)
                return true;
        return false;
    };
    auto waitFor = [&](const char* ext, bool present) {
        while (seen(ext) != present && run.IsRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        return std::chrono::steady_clock::now();
    };
    ASSERT_TRUE(run.Start({"/c"}));
    const auto copying = waitFor(".dlh", true);
    const auto unpacked = waitFor(".dlh", false);
    ASSERT_EQ(run.Wait(), 0) << run.Errors();
    const unsigned window =
        unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(unpacked - copying).count()) + 2;

    // Kills at random moments of the extraction, for a few seconds.
    std::mt19937 gen(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int i = 1; std::chrono::steady_clock::now() < end; ++i) {
        MakeSaver(saverPath, projects[i % 2]);
        ASSERT_TRUE(run.Start({"/c"}));
        waitFor(".dlh", true);
        // The copy takes the first part, the unpacking the rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(window / 4 + gen() % window));
        run.Kill();
        MakeSaver(saverPath, projects[(i + 1) % 2]);
        EXPECT_EQ(run.Run({"/c"}), 0) << "run " << i << "\n" << run.Errors();
        EXPECT_EQ(run.Boxes(), std::vector<std::string>()) << "run " << i;
        // The cache it played holds the whole project (its blob at least).
        for (const auto& e : fs::directory_iterator(run.TempDir()))
            if (e.path().extension() == ".ddh") {
                EXPECT_GT(fs::file_size(e.path()), uintmax_t(3 << 20)) << "run " << i;
            }
    }
}

TEST_F(SaverStart, AFullDiskIsSaidOnceAndLeavesNothingHalfWritten)
{
    // The payload is 512 KiB of noise and 4 MiB of zeros: it packs to a
    // little over 512 KiB and unpacks to over 4 MiB. A movie goes to the
    // temporary folder when the scene loads, after a first run has made the
    // cache.
    const std::string movie = TempFolder::Read(veltest::MediaFixture("movie.avi"));
    struct Case {
        const char* what;
        std::string project;
        rlim_t limit;
        bool cachedFirst;
    } cases[] = {
        {"copying the payload", Project({BlobMaterial(1, RandomBytes(512 << 10, 3)), BlobMaterial(2, std::string(4 << 20, '\0'))}),
         256 << 10, false},
        {"unpacking", Project({BlobMaterial(1, RandomBytes(512 << 10, 3)), BlobMaterial(2, std::string(4 << 20, '\0'))}),
         2 << 20, false},
        {"copying a movie", Project({Record({L(1), T("movie"), B(movie), T("avi"), T("")})}),
         rlim_t(movie.size() / 2), true},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.project.size(), 0u);
        HostRun run(MakeSaver(m_folder / (std::string(c.what) + "/Play.scr"), c.project));
        if (c.cachedFirst) {
            ASSERT_EQ(run.Run({"/c"}), 0) << c.what << "\n" << run.Errors();
        }
        run.LimitFileSize(c.limit);
        EXPECT_NE(run.Run({"/s"}), 0) << c.what;
        std::vector<std::string> boxes = run.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what << "\n" << run.Errors();
        EXPECT_NE(boxes[0].find(u8"いっぱい"), std::string::npos) << c.what << ": " << boxes[0];
        for (const auto& e : fs::directory_iterator(run.TempDir())) {
            const std::string ext = e.path().extension().string();
            if (c.cachedFirst && (ext == ".ddh" || ext == ".dds"))
                continue;
            EXPECT_TRUE(ext == ".fil" || fs::is_directory(e.path())) << c.what << ": " << e.path();
        }
    }
}

} // namespace
