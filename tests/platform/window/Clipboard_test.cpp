/*
 * Checks the clipboard in three settings: plain functions for format names, MIME types and
 * payloads; blocks put and read within one process; and a block passed between two processes. The
 * tests inside one process use a fixture that switches the clipboard to process-local. For the
 * last setting the parent starts two helpers on a private X server, both through the
 * ClipboardChild.Role test, with their part given as arguments. The writer must have put its block
 * down, which it reports by creating a file, before the reader starts, and it has to stay alive
 * until the reader is done. The reader reports its result as an exit code.
 */
#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "platform/window/Clipboard.h"
#include "support/PrivateXServer.h"
#include "support/SelfProcess.h"
#include "support/WindowTest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies the bytes into a new movable global block. An empty vector still gets a block but no
// copy, and a failed allocation returns null. The caller passes the handle on to the clipboard or
// to a data source.
HGLOBAL Block(const std::vector<BYTE>& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (h && !bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// A block like the key line's: its size in the first word, then text.
std::vector<BYTE> KeyBlock(size_t size)
{
    // The size fills bytes 0 to 3, bytes 4 to 7 stay zero and the twelve characters of text take
    // bytes 8 to 19, so size must be at least 20.
    std::vector<BYTE> bytes(size, 0);
    uint32_t n = static_cast<uint32_t>(size);
    std::memcpy(bytes.data(), &n, 4);
    std::memcpy(bytes.data() + 8, "key(10,show)", 12);
    return bytes;
}

// Replaces the whole content of the clipboard with one format. It returns false when the clipboard
// is already open, and closes it again even if setting the data fails.
bool Put(UINT format, const std::vector<BYTE>& bytes)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    bool ok = SetClipboardData(format, Block(bytes)) != nullptr;
    CloseClipboard();
    return ok;
}

// Keeps these tests off the desktop's clipboard. TearDown undoes SetUp in reverse order, and the
// flush comes while the process-local clipboard is still switched on.
class ClipboardTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        vel::SetProcessLocalClipboard(true);
    }
    void TearDown() override
    {
        COleDataSource::FlushClipboard();
        vel::SetProcessLocalClipboard(false);
        WindowTest::TearDown();
    }
};

TEST(ClipboardFormats, ANameHasOneNumberWhateverItsCase)
{
    UINT copy = RegisterClipboardFormat("RegisterClipboard Copy KeyID");
    EXPECT_GE(copy, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("registerclipboard copy keyid"), copy);
    UINT drag = RegisterClipboardFormat("RegisterClipboard DragKeyID");
    EXPECT_NE(drag, copy);
    char name[64];
    // The 28 characters are counted without the terminating zero, and the spelling of the first
    // registration is kept although a lower-case one followed.
    EXPECT_EQ(GetClipboardFormatName(copy, name, sizeof name), 28);
    EXPECT_STREQ(name, "RegisterClipboard Copy KeyID");
    // Room for 9 leaves 8 characters and the terminating zero.
    EXPECT_EQ(GetClipboardFormatName(copy, name, 9), 8) << "cut to the buffer";
    EXPECT_STREQ(name, "Register");
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    // A name of 256 characters is too long and, like the empty one, gets 0 as its number.
    EXPECT_EQ(RegisterClipboardFormat(std::string(256, 'x').c_str()), 0u);
    // A predefined format such as CF_TEXT has no registered name to give.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

TEST(ClipboardFormats, MimeTypesKeepNamesApartAndSafe)
{
    // Letters become lower case, while digits, '.' and '-' pass through; other bytes become '_'
    // and two hex digits. The underscore is escaped too (_5f), or it could be confused with an
    // escape. The Japanese name is taken by its code-page-932 bytes 91 66 8d de, where 66 is the
    // letter f and so stays a plain "f".
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"CVelmoria Object", "application/x-velmoria-cvelmoria_20object"},
        {"cvelmoria object", "application/x-velmoria-cvelmoria_20object"},
        {"CVelmoria_Object", "application/x-velmoria-cvelmoria_5fobject"},
        {"a/b;c=d", "application/x-velmoria-a_2fb_3bc_3dd"},
        {"素材", "application/x-velmoria-_91f_8d_de"},
        {"v1.2-x", "application/x-velmoria-v1.2-x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vel::ClipboardMimeType(c.name), c.type) << c.name;
}

TEST(ClipboardPayload, OnlyAWholePayloadIsRead)
{
    std::vector<BYTE> data = {1, 2, 3, 4, 5};
    std::vector<BYTE> good = vel::MakeClipboardPayload(data.data(), data.size());
    vel::ClipboardPayload out;
    ASSERT_TRUE(vel::ParseClipboardPayload(good.data(), good.size(), out));
    EXPECT_EQ(out.data, data);
    // The payload carries the id of the process that made it.
    EXPECT_EQ(out.processId, static_cast<DWORD>(::getpid()));

    // Each copy differs from the good payload in one point: a byte missing at the end, a byte too
    // many, one bit changed in byte 0, or byte 24 set to 0xFF.
    std::vector<BYTE> shorter(good.begin(), good.end() - 1), longer = good, badMagic = good, badLength = good;
    longer.push_back(0);
    badMagic[0] ^= 1;
    badLength[24] = 0xFF;
    for (const std::vector<BYTE>* bad : {&shorter, &longer, &badMagic, &badLength})
        EXPECT_FALSE(vel::ParseClipboardPayload(bad->data(), bad->size(), out));
    EXPECT_FALSE(vel::ParseClipboardPayload(good.data(), 31, out)) << "a header cut short";
}

TEST_F(ClipboardTest, ABlockRoundTripsAndItsReaderChecksItsSize)
{
    UINT format = RegisterClipboardFormat("RegisterClipboard Copy KeyID");
    EXPECT_EQ(SetClipboardData(format, Block(KeyBlock(520))), nullptr) << "not open";
    ASSERT_TRUE(Put(format, KeyBlock(520)));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("RegisterClipboard DragKeyID")));
    // The block was put there by this process; the reader helper further down checks the opposite
    // case.
    EXPECT_TRUE(vel::IsClipboardDataOurs(format));

    EXPECT_EQ(GetClipboardData(format), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    // A second open is refused even to the process that already holds the clipboard.
    EXPECT_FALSE(OpenClipboard(nullptr)) << "open already";
    HGLOBAL h = GetClipboardData(format);
    BYTE key[520];
    ASSERT_TRUE(vel::ReadGlobalBlock(h, key, sizeof key));
    EXPECT_EQ(std::memcmp(key + 8, "key(10,show)", 12), 0);
    CloseClipboard();

    // A reader of 520-byte blocks refuses one byte less or more.
    for (size_t size : {519u, 521u, 0u}) {
        SCOPED_TRACE(size);
        // Size 0 takes an empty vector, because KeyBlock writes its first 20 bytes whatever the
        // size.
        ASSERT_TRUE(Put(format, size ? KeyBlock(size) : std::vector<BYTE>()));
        ASSERT_TRUE(OpenClipboard(nullptr));
        // A known filling, so that a refused read which had already copied something would show in
        // key[0].
        std::memset(key, 0x55, sizeof key);
        EXPECT_FALSE(vel::ReadGlobalBlock(GetClipboardData(format), key, sizeof key));
        EXPECT_EQ(key[0], 0x55) << "nothing is copied";
        CloseClipboard();
    }
    std::vector<BYTE> ranged;
    // This overload takes a smallest and a largest size; a null handle is refused even when the
    // smallest is 0.
    EXPECT_FALSE(vel::ReadGlobalBlock(nullptr, 0, 10, ranged));

    // Emptied and closed: nothing is there any more.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

TEST_F(ClipboardTest, ADataSourceOnTheClipboardIsReadThroughADataObject)
{
    UINT format = RegisterClipboardFormat("RegisterClipboard Copy KeyID");
    // The test never deletes the two sources, since the clipboard holds them once they are set.
    auto* source = new COleDataSource;
    source->CacheGlobalData(static_cast<CLIPFORMAT>(format), Block(KeyBlock(520)));
    source->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), source);
    auto* next = new COleDataSource;   // the clipboard lets go of the first
    next->CacheGlobalData(static_cast<CLIPFORMAT>(format), Block(KeyBlock(520)));
    next->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), next);
    // After the flush the data must still be readable, which the data object below checks.
    COleDataSource::FlushClipboard();

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(static_cast<CLIPFORMAT>(format)));
    // This handle belongs to the caller and is freed at the end, unlike one from GetClipboardData,
    // which stays with the clipboard.
    HGLOBAL h = data.GetGlobalData(static_cast<CLIPFORMAT>(format));
    std::vector<BYTE> bytes;
    EXPECT_TRUE(vel::ReadGlobalBlock(h, 520, 520, bytes));
    EXPECT_EQ(bytes, KeyBlock(520));
    GlobalFree(h);
}

// The helper processes of the test below, on an X server of that test's own.
[[noreturn]] void ActOut(const std::vector<std::string>& a)
{
    // Arguments are the role, the format name, the text, and then the ready file for the writer or
    // the expected format number for the reader. Codes 10 to 12 tell of start-up or writer
    // trouble, the smaller ones of the reader's checks.
    if (!vel::EnsureApplication())
        ExitProcess(10);
    UINT format = RegisterClipboardFormat(a.at(1).c_str());
    std::vector<BYTE> expected(a.at(2).begin(), a.at(2).end());
    if (a.at(0) == "write") {   // write NAME TEXT READYFILE: holds the clipboard until it is ended
        if (!Put(format, expected))
            ExitProcess(11);
        // Created only after the block is on the clipboard, because the parent takes the file's
        // existence as the signal to go on.
        FILE* f = std::fopen(a.at(3).c_str(), "w");
        if (f)
            std::fclose(f);
        // On X the owner of the clipboard must itself answer requests for the data, so the writer
        // keeps handling events. After 3000 rounds of 10 ms, at least 30 seconds, it ends by
        // itself if nobody has ended it.
        for (int i = 0; i < 3000; ++i) {
            vel::ProcessPendingEvents();
            Sleep(10);
        }
        ExitProcess(12);
    }
    // read NAME TEXT NUMBER
    if (std::to_string(format) != a.at(3))
        ExitProcess(4);
    bool available = false;
    // Up to 500 tries with 20 ms between them, about 10 seconds, with events handled in between so
    // that news of the other process's data can arrive.
    for (int i = 0; i < 500 && !available; ++i) {
        available = IsClipboardFormatAvailable(format);
        if (!available) {
            vel::ProcessPendingEvents();
            Sleep(20);
        }
    }
    if (!available)
        ExitProcess(1);
    if (vel::IsClipboardDataOurs(format))
        ExitProcess(3);
    std::vector<BYTE> bytes;
    if (!OpenClipboard(nullptr))
        ExitProcess(5);
    // The bytes are copied out before the clipboard is closed, as the handle is the clipboard's.
    // Smallest and largest size are equal, so only a block of exactly the expected length is read.
    bool read = vel::ReadGlobalBlock(GetClipboardData(format), expected.size(), expected.size(), bytes);
    CloseClipboard();
    ExitProcess(read && bytes == expected ? 0 : 2);
}

TEST(ClipboardChild, Role)
{
    // StartClipboardChild sets this variable; in an ordinary run of all tests this one is skipped.
    if (std::getenv("VEL_CLIPBOARD_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    ActOut(RoleArguments());
}

bool StartClipboardChild(const std::string& display, const std::vector<std::string>& role, PROCESS_INFORMATION* pi)
{
    const char* was = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer hold the old value after setenv. The
    // pointer itself then serves only to tell an unset DISPLAY from an empty one.
    std::string saved = was ? was : "";
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("VEL_CLIPBOARD_CHILD", "1", 1);
    // The helper takes over the environment as it is at this moment, so both variables are set
    // before the start and put back right after it.
    bool ok = StartRole("ClipboardChild.Role", role, pi);
    ::unsetenv("VEL_CLIPBOARD_CHILD");
    if (was)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    return ok;
}

TEST(ClipboardAcrossProcesses, ARegisteredFormatTravelsByName)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "xcb") != 0)
        GTEST_SKIP() << "needs the X clipboard";
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no X server of its own";
    // (A fixed name: registered formats stay for the whole session.)
    std::string name = "Velmoria Test Block";
    // The parent's number goes to the reader, which registers the same name itself and must get
    // the same number.
    UINT format = RegisterClipboardFormat(name.c_str());
    ASSERT_NE(format, 0u);
    std::string ready = "/tmp/vel-clipboard-ready-" + std::to_string(::getpid());
    // A file left from an earlier run with the same process id would end the wait below at once.
    std::remove(ready.c_str());
    PROCESS_INFORMATION writer = {}, reader = {};
    ASSERT_TRUE(StartClipboardChild(server.Display(), {"write", name, "ブロックの中身 1234", ready}, &writer));
    bool written = WaitUntil([&] {
        FILE* f = std::fopen(ready.c_str(), "r");
        if (f)
            std::fclose(f);
        return f != nullptr;
    });
    ASSERT_TRUE(written) << "the writer did not put its block on the clipboard";
    ASSERT_TRUE(StartClipboardChild(server.Display(), {"read", name, "ブロックの中身 1234", std::to_string(format)}, &reader));
    // The reader is waited for first, with 60 seconds well above its own 10 seconds of trying.
    // Ending the writer sooner would take the block away from it.
    DWORD code = FinishSelf(reader, 60000);
    TerminateProcess(writer.hProcess, 0);
    FinishSelf(writer);
    std::remove(ready.c_str());
    EXPECT_EQ(code, 0u) << "1 not there, 2 other bytes, 3 taken for its own, 4 another number";
}

} // namespace
