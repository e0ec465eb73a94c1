// The saver program playing a screen saver file as a person sees it: a real
// process on an X server of the test's own, its frames read back from the
// screen's pixels and its input sent through XTest as a mouse and keyboard
// would. The project is small: a blue ground and a red square that moves
// fourteen pixels to the right at each frame.
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/KeyLine.h"
#include "engine/media/CBKObjectData.h"
#include "support/LeftCopies.h"
#include "support/PictureBuilders.h"
#include "support/SaverDisplayTest.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverRun.h"
#include "support/TempFolder.h"
#include "tools/saverfile/SaverFileBuilder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace recordfile;
using veltest::LeftCopies;

namespace {

// A size that every display offers, so that the picture keeps it.
constexpr int kWidth = 640, kHeight = 480, kFrames = 40;
// The square's centre at frame f is (kStartX + kStepX * f, kSquareY) on the
// project's picture.
constexpr int kStartX = 40, kStepX = 14, kSquareY = 200, kSquare = 16;
constexpr uint32_t kGround = 0x2040C0;

const uint32_t kEscape = 0xFF1B, kReturn = 0xFF0D, kF4 = 0xFFC1, kAlt = 0xFFE9, kLetterA = 0x61;
const DWORD kBrokenProgram = 249;  // -7 as the process's exit status

std::string RedSquareBmp()
{
    picture::BmpSpec bmp;
    bmp.width = kSquare;
    bmp.height = kSquare;
    for (int i = 0; i < kSquare * kSquare; ++i) {
        bmp.pixels.push_back(0);
        bmp.pixels.push_back(0);
        bmp.pixels.push_back(255);
    }
    picture::Bytes b = picture::MakeBmp(bmp);
    return std::string(b.begin(), b.end());
}

CString SquareKey(int frame)
{
    CKeyTokens t;
    // The key of frame 0 only heads the script: the square shows from the
    // key of frame 1 on.
    t.ShowHide = frame == 0 ? ",hide" : ",show";
    // Key positions count from the picture's centre.
    t.Move.Format(",move(%.3f,%.3f)", double(kStartX + kStepX * frame - kWidth / 2), double(kSquareY - kHeight / 2));
    t.Mftion.Format(",mftion(%.3f,%.3f)", 1.0, 1.0);
    return FormatKeyLine(keyLineImage, frame, t);
}

std::string JpegPicture() { return TempFolder::Read(VEL_TEST_DATA_DIR "/display/blue8x8.jpg"); }

// The project database: 40 frames at 20 a second on 640 x 480 x 16. With
// a copy, a JPEG picture joins the materials: the saver keeps a temporary
// copy of it while it plays.
std::string ProjectBytes(int forcedExitKey, bool withCopy = false)
{
    const uint32_t colour = ((kGround & 0xFF) << 16) | (kGround & 0xFF00) | (kGround >> 16);
    std::string packed = forcedExitKey ? std::string(CEnvironmentSet::MakePackedSettings("", forcedExitKey)) : "";
    std::string script = std::string(SquareKey(0)) + std::string(SquareKey(1)) + std::string(SquareKey(kFrames));
    std::vector<std::string> materials = {
        Record({L(0), T(CBKObjectData::kReservedName), B(U32(colour)), T(CBKObjectData::kKindColour), T("")}),
        Record({L(1), T("赤"), B(RedSquareBmp()), T("bmp"), T("GraphicMoveType0,")})};
    if (withCopy)
        materials.push_back(Record({L(2), T("青"), B(JpegPicture()), T("bmp"), T("GraphicMoveType0,")}));
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(kFrames), T(std::string(CEnvironmentSet::FormatScreenMode(kWidth, kHeight, 16))),
                           T("20"), L(0), T("作者"), T("情報"), T(packed)})}},
                 {CObjectTableSet::kTableName, materials},
                 {CWorldObjectTableSet::kTableName,
                  {Record({L(0), T("ev0"), T("赤"), T(CWorldObjectTableSet::kPositionText), T(script), B("")})}}});
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

bool IsRed(uint32_t p) { return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }

// What one look at the screen shows of the project: where its picture lies
// and the frame that the square's place there stands for.
struct Seen {
    bool picture = false;  // the ground was found
    bool square = false;   // and the square on it
    XRect place;           // the picture's rectangle in the grabbed area
    int frame = 0;
    double offX = 0, offY = 0;  // distance of the square from where that frame puts it, in project pixels
};

Seen Look(const std::vector<uint32_t>& px, int width, int height)
{
    Seen s;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Near(px[size_t(y) * size_t(width) + size_t(x)], kGround, 16)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return s;
    s.picture = true;
    s.place = {left, top, right - left + 1, bottom - top + 1};
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (IsRed(px[size_t(y) * size_t(width) + size_t(x)])) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    if (n == 0)
        return s;
    s.square = true;
    const double cx = (sx / double(n) - left) * kWidth / s.place.width;
    const double cy = (sy / double(n) - top) * kHeight / s.place.height;
    s.frame = int(std::lround((cx - kStartX) / kStepX));
    s.offX = std::abs(cx - (kStartX + kStepX * s.frame));
    s.offY = std::abs(cy - kSquareY);
    return s;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class SaverPlay : public SaverDisplayTest {
protected:
    void SetUp() override
    {
        SaverDisplayTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_x->HasXTest());
        m_saver = MakeSaver("Play.scr", 0);
    }

    // A saver file of the project in the test's folder.
    std::string MakeSaver(const std::string& name, int forcedExitKey, bool withCopy = false)
    {
        std::string db = m_folder.Write(name + ".db", ProjectBytes(forcedExitKey, withCopy));
        std::string saver = m_folder / name;
        std::string error = BuildSaverFile(VEL_SAVER_PROGRAM, db, saver);
        EXPECT_EQ(error, "");
        return saver;
    }
    // A run of the saver on the test's X server; the profile's exit-key
    // option is set when asked.
    std::unique_ptr<SaverRun> NewRun(int stopKeyCheck = -1, const std::string& saver = std::string())
    {
        auto run = std::make_unique<SaverRun>(saver.empty() ? m_saver : saver);
        run->UseDisplay();
        run->SetEnv("DISPLAY", m_server->Display());
        run->UnsetEnv("XAUTHORITY");
        if (stopKeyCheck >= 0)
            run->WriteProfileInt("Play", "Play-Config\\Play", "StopKeyCheck", stopKeyCheck);
        return run;
    }

    Seen LookAtScreen() { return Look(m_x->GrabScreen(), m_x->ScreenWidth(), m_x->ScreenHeight()); }
    Seen LookAt(uint32_t window)
    {
        XRect r;
        if (!m_x->Geometry(window, r))
            return Seen();
        return Look(m_x->Grab(window, {0, 0, r.width, r.height}), r.width, r.height);
    }
    // Starts full-screen play and waits for its first frame on the screen.
    std::unique_ptr<SaverRun> StartFullScreen(int stopKeyCheck = -1, const std::string& saver = std::string())
    {
        auto run = NewRun(stopKeyCheck, saver);
        EXPECT_TRUE(run->Start({"/s"}));
        EXPECT_TRUE(WaitFor([&] { return LookAtScreen().square || !run->IsRunning(); })) << "no frame shown";
        return run;
    }
    // The saver still plays a moment later.
    bool GoesOn(SaverRun& run)
    {
        Pause(600);
        return run.IsRunning() && LookAtScreen().square;
    }
    // The process's viewable top-level window of that title, 0 when none
    // came.
    uint32_t WindowTitled(SaverRun& run, const std::string& title)
    {
        uint32_t found = 0;
        WaitFor([&] {
            for (uint32_t w : m_x->WindowsOfProcess(run.Pid()))
                if (m_x->Parent(w) == m_x->Root() && m_x->Title(w) == title) {
                    found = w;
                    return true;
                }
            return !run.IsRunning();
        });
        return found;
    }

    TempFolder m_folder;
    std::string m_saver;
};

TEST_F(SaverPlay, FullScreenShowsTheFramesInTurnAndWrapsAfterTheLast)
{
    auto run = StartFullScreen();
    ASSERT_TRUE(run->IsRunning());

    // Three seconds of looks: the two-second scene once through and more.
    std::vector<int> frames;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    Seen first = LookAtScreen();
    while (std::chrono::steady_clock::now() < end) {
        Seen s = LookAtScreen();
        ASSERT_TRUE(s.square) << "after " << frames.size() << " looks";
        EXPECT_LT(s.offX, 1.5) << "frame " << s.frame;
        EXPECT_LT(s.offY, 1.5) << "frame " << s.frame;
        EXPECT_GE(s.frame, 1);
        EXPECT_LE(s.frame, kFrames);
        EXPECT_EQ(s.place.x, first.place.x);
        EXPECT_EQ(s.place.width, first.place.width);
        if (frames.empty() || frames.back() != s.frame)
            frames.push_back(s.frame);
        Pause(40);
    }
    // The picture is centred on the screen.
    EXPECT_NEAR(first.place.x + first.place.width / 2.0, m_x->ScreenWidth() / 2.0, 1.0);
    EXPECT_NEAR(first.place.y + first.place.height / 2.0, m_x->ScreenHeight() / 2.0, 1.0);

    EXPECT_GE(frames.size(), 6u) << "the frames change";
    int wraps = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] < frames[i - 1]) {
            ++wraps;
            EXPECT_GT(frames[i - 1] - frames[i], kFrames / 2) << "only the end goes back, to the start";
        }
    }
    EXPECT_GE(wraps, 1);
    EXPECT_LE(wraps, 2);
    EXPECT_TRUE(run->IsRunning());
    m_x->PressKey(kEscape);
    EXPECT_EQ(run->Wait(20000), 0u);
}

TEST_F(SaverPlay, MouseEndsAfterTheTwoMovesOfGraceAndKeysAndButtonsEnd)
{
    struct Case {
        const char* what;
        std::function<void(XServer&)> input;
    } cases[] = {
        {"a key", [](XServer& x) { x.PressKey(kLetterA); }},
        {"Alt+F4", [](XServer& x) { x.PressKey(kF4, true); }},
        {"a button", [](XServer& x) { x.Click(1); }},
    };
    for (const Case& c : cases) {
        auto run = StartFullScreen();
        ASSERT_TRUE(run->IsRunning()) << c.what;
        c.input(*m_x);
        EXPECT_EQ(run->Wait(20000), 0u) << c.what;
    }

    // The first two moves only record where the pointer is; the third,
    // one pixel away from the second, ends.
    auto run = StartFullScreen();
    ASSERT_TRUE(run->IsRunning());
    m_x->MovePointer(100, 100);
    EXPECT_TRUE(GoesOn(*run)) << "first move";
    m_x->MovePointer(300, 200);
    EXPECT_TRUE(GoesOn(*run)) << "second move";
    m_x->MovePointer(301, 200);
    EXPECT_EQ(run->Wait(20000), 0u);
}

TEST_F(SaverPlay, UnderTheExitKeyRuleOnlyEscOrAltF4End)
{
    struct Case {
        const char* what;
        int profile;
        int forced;
        uint32_t key;
        bool alt;
    } cases[] = {
        {"Esc, the user's rule", 1, 0, kEscape, false},
        {"Alt+F4, the user's rule", 1, 0, kF4, true},
        {"Esc, the project's rule over the user's choice", 0, 1, kEscape, false},
    };
    for (const Case& c : cases) {
        if (c.forced)
            std::filesystem::create_directories(m_folder / "Forced");
        std::string saver = c.forced ? MakeSaver("Forced/Play.scr", c.forced) : m_saver;
        auto run = StartFullScreen(c.profile, saver);
        ASSERT_TRUE(run->IsRunning()) << c.what;
        std::vector<std::pair<const char*, std::function<void()>>> inputs = {
            {"moves", [&] { for (int i = 0; i < 4; ++i) m_x->MovePointer(50 + 40 * i, 60 + 30 * i); }},
            {"buttons", [&] { m_x->Click(1); m_x->Click(3); }},
            {"a", [&] { m_x->PressKey(kLetterA); }},
            {"return", [&] { m_x->PressKey(kReturn); }},
            {"alt", [&] { m_x->PressKey(kAlt); }},
            {"f4", [&] { m_x->PressKey(kF4); }},
        };
        for (auto& in : inputs) {
            in.second();
            ASSERT_TRUE(GoesOn(*run)) << c.what << ": " << in.first << " does nothing; exit " << run->Wait(1000);
        }
        m_x->PressKey(c.key, c.alt);
        EXPECT_EQ(run->Wait(20000), 0u) << c.what;
    }
}

TEST_F(SaverPlay, LosingTheActivationEndsUnderEitherRule)
{
    for (int rule : {0, 1}) {
        auto run = StartFullScreen(rule);
        ASSERT_TRUE(run->IsRunning()) << rule;
        // The saver takes the keyboard itself (the test's server has no
        // window manager to give it), then another program's window takes
        // it.
        uint32_t saver = 0;
        for (uint32_t w : m_x->WindowsOfProcess(run->Pid())) {
            XRect r;
            if (m_x->Parent(w) == m_x->Root() && m_x->Geometry(w, r) && r.width == m_x->ScreenWidth())
                saver = w;
        }
        ASSERT_NE(saver, 0u) << rule;
        EXPECT_TRUE(WaitFor([&] { return m_x->FocusedWindow() == saver; })) << rule;
        EXPECT_TRUE(GoesOn(*run)) << rule << ": gaining the activation does not end it";
        uint32_t other = m_x->CreateWindow({10, 10, 50, 50}, 0x00FF00);
        m_x->Focus(other);
        EXPECT_EQ(run->Wait(20000), 0u) << rule;
        m_x->DestroyWindow(other);
    }
}

TEST_F(SaverPlay, PreviewDrawsInsideTheHostWindowAndEndsWithIt)
{
    const XRect host = {100, 80, 400, 300};
    uint32_t hostWindow = m_x->CreateWindow(host, 0x000000);
    auto run = NewRun();
    ASSERT_TRUE(run->Start({"/p", std::to_string(hostWindow)}));

    ASSERT_TRUE(WaitFor([&] { return LookAt(hostWindow).square || !run->IsRunning(); }));
    ASSERT_TRUE(run->IsRunning());
    // The preview stretches the picture over the whole host.
    Seen s = LookAt(hostWindow);
    EXPECT_LE(s.place.x, 1);
    EXPECT_LE(s.place.y, 1);
    EXPECT_GE(s.place.width, host.width - 2);
    EXPECT_GE(s.place.height, host.height - 2);
    EXPECT_LT(s.offY, 1.5);
    // Nothing is drawn outside it.
    std::vector<uint32_t> screen = m_x->GrabScreen();
    for (int y = 0; y < m_x->ScreenHeight(); y += 7)
        for (int x = 0; x < m_x->ScreenWidth(); x += 7) {
            bool inside = x >= host.x && x < host.x + host.width && y >= host.y && y < host.y + host.height;
            if (!inside) {
                ASSERT_FALSE(Near(screen[size_t(y) * size_t(m_x->ScreenWidth()) + size_t(x)], kGround, 16))
                    << x << "," << y;
            }
        }
    // The frames move on in there.
    const int frame = s.frame;
    EXPECT_TRUE(WaitFor([&] { Seen now = LookAt(hostWindow); return now.square && now.frame != frame; }, 5000));
    // The saver's window is a child of the host's.
    bool child = false;
    for (uint32_t w : m_x->Children(hostWindow))
        child = child || m_x->IsViewable(w);
    EXPECT_TRUE(child);

    m_x->DestroyWindow(hostWindow);
    EXPECT_EQ(run->Wait(20000), 0u);
}

TEST_F(SaverPlay, SettingsShowThePreviewAndOkStoresTheExitKeyOption)
{
    auto run = NewRun();
    ASSERT_TRUE(run->Start({"/c"}));
    // Its caption is the program's name.
    uint32_t dialog = WindowTitled(*run, "Play");
    ASSERT_NE(dialog, 0u);
    // Its preview plays the scene inside the dialog, stretched to the
    // preview's place.
    ASSERT_TRUE(WaitFor([&] { return LookAt(dialog).square; }, 20000));
    Seen s = LookAt(dialog);
    XRect d;
    ASSERT_TRUE(m_x->Geometry(dialog, d));
    EXPECT_GT(s.place.width, d.width / 2);
    EXPECT_LT(s.place.width, d.width);
    EXPECT_GT(s.place.y, d.height / 3) << "below the facts";
    const int frame = s.frame;
    EXPECT_TRUE(WaitFor([&] { Seen now = LookAt(dialog); return now.square && now.frame != frame; }, 5000));

    // Closing it any way but OK stores nothing.
    m_x->RequestClose(dialog);
    EXPECT_EQ(run->Wait(20000), 0u);
    EXPECT_EQ(run->ProfileInt("Play", "Play-Config\\Play", "StopKeyCheck", -1), -1);

    // OK (Return presses it) writes the option.
    ASSERT_TRUE(run->Start({"/c"}));
    dialog = WindowTitled(*run, "Play");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(WaitFor([&] { return LookAt(dialog).square; }, 20000));
    XRect r;
    ASSERT_TRUE(m_x->Geometry(dialog, r));
    m_x->MovePointer(r.x + r.width / 2, r.y + 10);
    m_x->Focus(dialog);
    m_x->PressKey(kReturn);
    EXPECT_EQ(run->Wait(20000), 0u);
    EXPECT_EQ(run->ProfileInt("Play", "Play-Config\\Play", "StopKeyCheck", -1), 0);
}

TEST_F(SaverPlay, DamagedFileEndsWithTheMessageAndMinusSeven)
{
    std::string bytes = TempFolder::Read(m_saver);
    bytes[bytes.size() - 1] = 'X';
    std::string broken = m_folder.Write("Broken.scr", bytes);
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
    for (const char* mode : {"/s", "/c"}) {
        auto run = NewRun(-1, broken);
        ASSERT_TRUE(run->Start({mode}));
        // The message box, captioned with the program's name, waits for
        // the person.
        uint32_t box = WindowTitled(*run, "Broken");
        ASSERT_NE(box, 0u) << mode;
        Pause(300);
        EXPECT_TRUE(run->IsRunning()) << mode;
        m_x->Focus(box);
        m_x->PressKey(kReturn);
        EXPECT_EQ(run->Wait(20000), kBrokenProgram) << mode;
    }
}

TEST_F(SaverPlay, CacheIsReusedWhileItsTimeMatchesAndRebuiltWhenNot)
{
    namespace fs = std::filesystem;
    SaverRun run(m_saver);  // no display needed: the settings dialog is cancelled at once
    ASSERT_EQ(run.Run({"/c"}), 0u);
    std::vector<fs::path> caches;
    for (const auto& e : fs::directory_iterator(run.TempDir()))
        if (e.path().extension() == ".ddh")
            caches.push_back(e.path());
    ASSERT_EQ(caches.size(), 1u);
    const fs::path cache = caches[0];
    // The cache carries the program's time (compared here to the second).
    auto seconds = [](fs::file_time_type t) { return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()); };
    const auto stamp = fs::last_write_time(m_saver);
    EXPECT_EQ(seconds(fs::last_write_time(cache)), seconds(stamp));
    const std::string good = TempFolder::Read(m_saver);

    // A damaged block under the same time is never read.
    std::string damaged = good;
    damaged[damaged.size() - 1] = 'X';
    m_folder.Write("Play.scr", damaged);
    fs::last_write_time(m_saver, stamp);
    EXPECT_EQ(run.Run({"/c"}), 0u);

    // A spoilt cache whose time differs from the program's is rebuilt.
    m_folder.Write("Play.scr", good);
    fs::last_write_time(m_saver, stamp + std::chrono::seconds(1));
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "spoilt";
    fs::last_write_time(cache, stamp);
    EXPECT_EQ(run.Run({"/c"}), 0u);
    EXPECT_EQ(seconds(fs::last_write_time(cache)), seconds(stamp) + std::chrono::seconds(1));
    EXPECT_NE(TempFolder::Read(cache.string()), "spoilt");
    EXPECT_EQ(TempFolder::Read(cache.string()).substr(0, 4), U32(0x11117777));
}

} // namespace


namespace {

// A session's SIGTERM or SIGHUP and a terminal's SIGINT end every mode as a
// close does: status 0, and the temporary copies of the run are deleted.
TEST_F(SaverPlay, TerminationSignalsEndLikeACloseAndLeaveNoCopies)
{
    std::filesystem::create_directories(m_folder / "Copies");
    const std::string saver = MakeSaver("Copies/Play.scr", 0, true);
    struct Case {
        const char* mode;
        int signal;
    } cases[] = {{"/s", SIGTERM}, {"/s", SIGINT}, {"/s", SIGHUP}, {"/p", SIGTERM}, {"/c", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal));
        auto run = NewRun(-1, saver);
        uint32_t host = 0;
        if (std::string(c.mode) == "/p") {
            host = m_x->CreateWindow({100, 80, 400, 300}, 0x000000);
            ASSERT_TRUE(run->Start({"/p", std::to_string(host)}));
            ASSERT_TRUE(WaitFor([&] { return LookAt(host).square || !run->IsRunning(); }));
        } else if (std::string(c.mode) == "/c") {
            ASSERT_TRUE(run->Start({"/c"}));
            uint32_t dialog = WindowTitled(*run, "Play");
            ASSERT_NE(dialog, 0u);
            ASSERT_TRUE(WaitFor([&] { return LookAt(dialog).square || !run->IsRunning(); }));
        } else {
            ASSERT_TRUE(run->Start({"/s"}));
            ASSERT_TRUE(WaitFor([&] { return LookAtScreen().square || !run->IsRunning(); }));
        }
        ASSERT_TRUE(run->IsRunning());
        ASSERT_FALSE(LeftCopies(run->TempDir()).empty()) << "the picture's copy while it plays";

        ::kill(pid_t(run->Pid()), c.signal);
        EXPECT_EQ(run->Wait(20000), 0u);
        EXPECT_EQ(LeftCopies(run->TempDir()), std::vector<std::string>());
        if (host != 0)
            m_x->DestroyWindow(host);
    }
}

// The preview covers its host window whatever size the host takes later.
TEST_F(SaverPlay, PreviewFollowsTheHostWindowsSize)
{
    uint32_t host = m_x->CreateWindow({100, 80, 400, 300}, 0x000000);
    auto run = NewRun();
    ASSERT_TRUE(run->Start({"/p", std::to_string(host)}));
    ASSERT_TRUE(WaitFor([&] { return LookAt(host).square || !run->IsRunning(); }));
    auto previewSize = [&] {
        XRect r;
        for (uint32_t w : m_x->Children(host))
            if (m_x->IsViewable(w) && m_x->Geometry(w, r))
                return std::make_pair(r.width, r.height);
        return std::make_pair(0, 0);
    };
    for (auto size : {std::make_pair(600, 420), std::make_pair(200, 150)}) {
        m_x->Resize(host, size.first, size.second);
        EXPECT_TRUE(WaitFor([&] { return previewSize() == size; }, 10000))
            << size.first << "x" << size.second << ": " << previewSize().first << "x" << previewSize().second;
        // The picture is stretched over the whole of it.
        EXPECT_TRUE(WaitFor(
            [&] {
                Seen s = LookAt(host);
                return s.square && s.place.x <= 1 && s.place.width >= size.first - 2 &&
                       s.place.height >= size.second - 2;
            },
            10000))
            << size.first << "x" << size.second;
    }
    EXPECT_TRUE(run->IsRunning());
    m_x->DestroyWindow(host);
    EXPECT_EQ(run->Wait(20000), 0u);
}

// A saver cut off from outside: its X connection cut as xkill does, or its
// window destroyed by another client. Either way the process ends without a
// crash and deletes its temporary copies; a cut connection ends with the
// host library's status 1, a destroyed window as a close does.
TEST_F(SaverPlay, SaverCutOffFromOutsideEndsCleanly)
{
    std::filesystem::create_directories(m_folder / "Copies");
    const std::string saver = MakeSaver("Copies/Play.scr", 0, true);
    struct Case {
        const char* mode;
        bool cutConnection;
    } cases[] = {{"/c", true}, {"/c", false}, {"/s", true}, {"/s", false}, {"/p", true}, {"/p", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.cutConnection ? " connection cut" : " window destroyed"));
        const std::string mode = c.mode;
        auto run = NewRun(-1, saver);
        uint32_t host = 0, window = 0;
        if (mode == "/c") {
            ASSERT_TRUE(run->Start({"/c"}));
            window = WindowTitled(*run, "Play");
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(WaitFor([&] { return LookAt(window).square || !run->IsRunning(); }));
        } else if (mode == "/p") {
            host = m_x->CreateWindow({100, 80, 400, 300}, 0x000000);
            ASSERT_TRUE(run->Start({"/p", std::to_string(host)}));
            ASSERT_TRUE(WaitFor([&] { return LookAt(host).square || !run->IsRunning(); }));
            for (uint32_t w : m_x->Children(host))
                if (m_x->IsViewable(w))
                    window = w;
        } else {
            ASSERT_TRUE(run->Start({"/s"}));
            ASSERT_TRUE(WaitFor([&] { return LookAtScreen().square || !run->IsRunning(); }));
            for (uint32_t w : m_x->WindowsOfProcess(run->Pid()))
                if (m_x->Parent(w) == m_x->Root())
                    window = w;
        }
        ASSERT_NE(window, 0u);
        ASSERT_FALSE(LeftCopies(run->TempDir()).empty());
        if (c.cutConnection)
            m_x->KillClient(window);
        else
            m_x->DestroyWindow(window);
        EXPECT_EQ(run->Wait(20000), c.cutConnection ? 1u : 0u);
        EXPECT_EQ(LeftCopies(run->TempDir()), std::vector<std::string>());
        if (mode == "/c") {
            EXPECT_EQ(run->ProfileInt("Play", "Play-Config\\Play", "StopKeyCheck", -1), -1) << "nothing is stored";
        }
        if (host != 0)
            m_x->DestroyWindow(host);
    }
}

} // namespace
