#include "engine/media/CContinuousPicture.h"

#include "engine/database/CMemBlock.h"
#include "support/DisplayFixture.h"
#include "support/PictureBuilders.h"
#include "support/SurfacePng.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Picture numbers count every digit of the path, so the sequences are made
// in a folder whose path holds none.
class PlainFolder {
public:
    PlainFolder()
    {
        std::random_device rd;
        for (;;) {
            // The random part is made of letters alone, because a digit in it would count towards
            // the number of each picture below it.
            std::string name = "velcontpic-";
            for (int i = 0; i < 12; ++i)
                name += char('a' + rd() % 26);
            fs::path candidate = fs::temp_directory_path() / name;
            std::error_code ec;
            // create_directory returns true for a folder it has just made, so a name already in
            // use leads to another random name instead of a shared folder.
            if (fs::create_directory(candidate, ec)) {
                m_path = candidate.string() + "/";
                break;
            }
        }
    }
    ~PlainFolder()
    {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do. It removes symbolic links themselves and not their targets, so the looping link
        // of one test is harmless here.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string Put(const std::string& relative, const Bytes& bytes) const
    {
        fs::path p = m_path + relative;
        // Lets a relative name such as a/deep/p4.bmp be written without making its folders first.
        fs::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
        return p.string();
    }

private:
    // Ends in a slash, so a file name or a pattern such as *.bmp can be appended directly.
    std::string m_path;
};

// A 24-bit BMP of one colour (0xRRGGBB).
Bytes SolidBmp(int width, int height, DWORD rgb)
{
    // Splits the number into its bytes: 0x112233 gives red 0x11, green 0x22 and blue 0x33.
    return picture::SolidBmp24(width, height, {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
}

Bytes NoiseBmp(int width, int height)
{
    picture::BmpSpec layout;
    layout.width = width;
    layout.height = height;
    // BMP rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes and takes 12, a
    // width of 1400 needs 4200 and takes exactly that.
    layout.pixels.resize(size_t((width * 3 + 3) & ~3) * size_t(height));
    // A fixed seed gives the same bytes on every run, so how badly the picture compresses does not
    // vary.
    std::mt19937 gen(7);
    for (auto& b : layout.pixels)
        b = uint8_t(gen());
    return picture::MakeBmp(layout);
}

Bytes SolidPng(int width, int height, DWORD rgb)
{
    return EncodePng(std::vector<DWORD>(size_t(width * height), rgb), width, height);
}

// 1 x 1, one red pixel.
const Bytes kRedGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                       0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                       0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Stands in front of a zlib-packed entry. The unpacked length follows in bytes 6 to 9 and the
// stream starts at byte 10; the tests below that damage entries rely on these offsets.
const Bytes kPackedMarker = {0x88, 0xB3, 0x8F, 0x6B, 'C', 'O'};

void Put32(Bytes& b, uint32_t v) { picture::Put32(b, v); }

// Reads the low byte first, so 3 0 0 0 gives 3. Going byte by byte needs no alignment, and entries
// can start at odd addresses after a file of odd length.
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// A blob of the given entries, with the count they make unless given.
Bytes MakeBlob(const std::vector<Bytes>& entries, int64_t count = -1)
{
    Bytes b = {'C', 'O', 'N', 'G'};
    // A negative count means the true number of entries. Passing another number makes a blob whose
    // header disagrees with its content.
    Put32(b, uint32_t(count < 0 ? int64_t(entries.size()) : count));
    for (const Bytes& e : entries) {
        Put32(b, uint32_t(e.size()));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

Bytes PackedEntry(const Bytes& file)
{
    // compressBound is the largest size the output can reach, so compress2 cannot run out of room.
    // It takes n as the capacity and sets it to the bytes written, hence the resize afterwards.
    uLongf n = compressBound(uLong(file.size()));
    Bytes z(n);
    EXPECT_EQ(compress2(z.data(), &n, file.data(), uLong(file.size()), 4), Z_OK);
    z.resize(n);
    Bytes e = kPackedMarker;
    Put32(e, uint32_t(file.size()));
    e.insert(e.end(), z.begin(), z.end());
    return e;
}

// Adds helpers that reduce a loaded set to plain lists and numbers, so that a whole sequence can
// be compared in one expectation.
class ContinuousPictureTest : public DisplayFixture {
protected:
    // Width and colour of each frame; pictures in these tests are told
    // apart by their widths.
    static std::vector<DWORD> Widths(CContinuousPicture& cp)
    {
        // A frame that does not decode counts as 0, a width no test expects. Asking for each frame
        // also makes a set read from a blob decode its pending entries.
        std::vector<DWORD> out;
        for (INT i = 0; i < INT(cp.GetSize()); ++i)
            out.push_back(cp.DecodeFrame(i) ? cp.DecodeFrame(i)->GetWidth() : 0);
        return out;
    }
    // The mask drops the unused high byte. A missing surface gives 0xDEAD, which no test expects,
    // so it cannot be mistaken for a black frame.
    static DWORD Colour(CDrawSurface* s) { return s ? GetPixel(*s, 0, 0) & 0xFFFFFF : 0xDEAD; }

    // The source paths relative to the folder.
    static std::vector<std::string> Names(const CContinuousPicture& cp, const std::string& root)
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < cp.m_Names.GetSize(); ++i) {
            // rfind with position 0 is a starts-with test. A name outside the root stays whole and
            // so fails the comparison visibly.
            std::string n = static_cast<LPCTSTR>(cp.m_Names[i]);
            out.push_back(n.rfind(root, 0) == 0 ? n.substr(root.size()) : n);
        }
        return out;
    }
};

TEST_F(ContinuousPictureTest, FolderLoadOrdersByTheDigitsOfThePath)
{
    // For the five-digit case, shot123456 counts as 23456 and so falls between z23455 and y23457.
    // By its full number it would come last.
    struct Case {
        const char* title;
        std::vector<std::string> files;   // created in this order
        BYTE subFolders;
        std::vector<std::string> expected;
    } cases[] = {
        {"numbers, not text", {"a1.bmp", "a10.bmp", "a2.bmp"}, 0, {"a1.bmp", "a2.bmp", "a10.bmp"}},
        {"no digit is -1", {"frame100.bmp", "frame20.bmp", "frame3.bmp", "cover.bmp"}, 0,
         {"cover.bmp", "frame3.bmp", "frame20.bmp", "frame100.bmp"}},
        {"last five digits", {"y23457.bmp", "shot123456.bmp", "z23455.bmp"}, 0,
         {"z23455.bmp", "shot123456.bmp", "y23457.bmp"}},
        // x7 in anim2 is 27: after 25 and 26, although 7 alone is smaller.
        {"folder digits count", {"anim2/x7.bmp", "d26.bmp", "c25.bmp"}, 1, {"c25.bmp", "d26.bmp", "anim2/x7.bmp"}},
        {"sub-folders merge by number", {"b/p3.bmp", "a/p2.bmp", "p1.bmp", "a/deep/p4.bmp"}, 1,
         {"p1.bmp", "a/p2.bmp", "b/p3.bmp", "a/deep/p4.bmp"}},
        {"pictures only in sub-folders", {"inner/q2.bmp", "inner/q1.bmp"}, 1, {"inner/q1.bmp", "inner/q2.bmp"}},
        // Equal numbers: the listing is in name order, case ignored, and the
        // exchange leaves it alone.
        {"listing in name order", {"c.BMP", "B.bmp", "a.bmp"}, 0, {"a.bmp", "B.bmp", "c.BMP"}},
    };
    for (const Case& c : cases) {
        PlainFolder dir;
        // Widths follow the order of creation: a1, a10 and a2 get 1, 2 and 3, so the sorted order
        // a1, a2, a10 must show widths 1, 3, 2.
        int width = 1;
        for (const std::string& f : c.files)
            dir.Put(f, SolidBmp(width++, 1, 0x112233));
        CContinuousPicture cp;
        // The scan takes this setting from the object and not from an argument, so it must be set
        // before LoadFolder.
        cp.m_SubFolders = c.subFolders;
        // The arguments 1, 0 and 250 are the black-transparent setting, the key position flag and
        // the interval, as the checks below show.
        EXPECT_EQ(cp.LoadFolder(nullptr, (dir.Path() + "*.bmp").c_str(), 1, 0, 250, 32), 0) << c.title;
        EXPECT_EQ(Names(cp, dir.Path()), c.expected) << c.title;
        ASSERT_EQ(cp.GetSize(), INT_PTR(c.expected.size())) << c.title;
        // Frames travel with their names.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Looks up the position at which the file was created; one more than that is its
            // width. A sort that moved names without their frames would fail here.
            size_t made = size_t(std::find(c.files.begin(), c.files.end(), c.expected[i]) - c.files.begin());
            EXPECT_EQ(cp.GetFrameWidth(INT(i)), DWORD(made + 1)) << c.title << " " << i;
        }
        EXPECT_EQ(std::string(cp.m_Source), dir.Path() + "*.bmp");
        EXPECT_EQ(cp.m_BlackTransparent, 1);
        EXPECT_EQ(cp.m_KeyPositionFlag, 0);
        EXPECT_EQ(cp.m_Interval, 250);
        // Pending entries belong to sets read from a blob; a folder load leaves none.
        EXPECT_EQ(cp.m_pEntries, nullptr);
        // Both lists are global and shared between sets, so a load has to leave them empty.
        EXPECT_EQ(g_ContinuousFolderList.GetSize(), 0);
        EXPECT_EQ(g_ContinuousFileList.GetSize(), 0);
    }
}

TEST_F(ContinuousPictureTest, FolderLoadTakesLoadablePicturesThatMatch)
{
    PlainFolder dir;
    dir.Put("p1.bmp", SolidBmp(1, 1, 0xFF0000));
    dir.Put("p2.PNG", SolidPng(2, 1, 0x00FF00));
    dir.Put("p3.gif", kRedGif);
    dir.Put("p4.bmp", {'B', 'M', 1, 2, 3});   // not a picture: left out
    dir.Put("p5.txt", SolidBmp(5, 1, 0));     // not a picture type
    dir.Put("q6.bmp", SolidBmp(6, 1, 0));     // does not match the pattern
    // A folder whose name fits both the pattern and the picture type must still not be taken as a
    // picture.
    fs::create_directory(dir.Path() + "p7.bmp");

    CContinuousPicture cp;
    // The capital P matches the lower-case files, so the pattern ignores case just as the .PNG
    // extension does.
    ASSERT_EQ(cp.LoadFolder(nullptr, (dir.Path() + "P*").c_str(), 0, 1, 100, 32), 0);
    EXPECT_EQ(Names(cp, dir.Path()), (std::vector<std::string>{"p1.bmp", "p2.PNG", "p3.gif"}));
    EXPECT_EQ(Colour(cp.GetFrame(0)), 0xFF0000u);
    EXPECT_EQ(Colour(cp.GetFrame(1)), 0x00FF00u);
    EXPECT_EQ(Colour(cp.GetFrame(2)), 0xFF0000u);

    // Nothing loadable: status 5, whether nothing matches, the folder is
    // missing or the pictures only lie in sub-folders that are not scanned.
    PlainFolder nested;
    nested.Put("sub/p1.bmp", SolidBmp(1, 1, 0));
    // In turn: no name matches, the folder does not exist, the one match cannot be decoded, and
    // the match lies in a sub-folder while m_SubFolders is left unset.
    for (const std::string& source :
         {dir.Path() + "*.jpg", dir.Path() + "missing/*.bmp", dir.Path() + "p4.bmp", nested.Path() + "*.bmp"}) {
        CContinuousPicture none;
        EXPECT_EQ(none.LoadFolder(nullptr, source.c_str(), 0, 1, 100, 32), CContinuousPicture::kNoPicture) << source;
        EXPECT_EQ(none.GetSize(), 0);
        EXPECT_EQ(none.GetFrame(0), nullptr);
    }
}

TEST_F(ContinuousPictureTest, SubFolderScanDoesNotFollowALoop)
{
    PlainFolder dir, outside;
    dir.Put("p1.bmp", SolidBmp(1, 1, 0));
    dir.Put("sub/p2.bmp", SolidBmp(2, 1, 0));
    outside.Put("p3.bmp", SolidBmp(3, 1, 0));
    // The link leads back to the starting folder. If it were followed, p1.bmp would turn up again
    // as sub/back/p1.bmp.
    fs::create_directory_symlink(dir.Path(), dir.Path() + "sub/back");   // a loop
    // Shows that links as such are not refused: p3.bmp is expected under the path through the
    // link.
    fs::create_directory_symlink(outside.Path(), dir.Path() + "sub/zlink");   // not a loop

    CContinuousPicture cp;
    cp.m_SubFolders = 1;
    ASSERT_EQ(cp.LoadFolder(nullptr, (dir.Path() + "*.bmp").c_str(), 0, 1, 100, 32), 0);
    EXPECT_EQ(Names(cp, dir.Path()), (std::vector<std::string>{"p1.bmp", "sub/p2.bmp", "sub/zlink/p3.bmp"}));
}

TEST_F(ContinuousPictureTest, BlobRoundTripOfEveryEntryForm)
{
    PlainFolder dir;
    // The BMP is stored packed while the PNG and the GIF are stored as they are, so this set
    // covers both ways of writing an entry.
    const Bytes bmp = SolidBmp(3, 2, 0x0000FF), png = SolidPng(2, 2, 0x00FF00);
    dir.Put("f1.bmp", bmp);
    dir.Put("f2.png", png);
    dir.Put("f3.gif", kRedGif);
    CContinuousPicture source;
    ASSERT_EQ(source.LoadFolder(nullptr, (dir.Path() + "*.*").c_str(), 0, 1, 100, 32), 0);

    CMemBlock block;
    BYTE* blob = source.WriteBlob(&block);
    ASSERT_NE(blob, nullptr);
    // The result points into the block's own memory, so the block must stay alive and unchanged
    // while blob is in use.
    ASSERT_EQ(blob, block.GetData());
    const BYTE* end = blob + block.GetSize();
    ASSERT_EQ(std::memcmp(blob, "CONG", 4), 0);
    EXPECT_EQ(Get32(blob + 4), 3u);

    // BMP: marker, file length, zlib stream of the file.
    const BYTE* p = blob + 8;
    // Seen from p, the length takes 4 bytes, the marker starts at 4, the unpacked length at 10 and
    // the stream at 14. The stream is therefore length - 10 bytes long.
    DWORD length = Get32(p);
    ASSERT_LE(p + 4 + length, end);
    // Guards the later length - 10, which is unsigned and would wrap to a huge size for a shorter
    // entry.
    ASSERT_GE(length, 10u);
    EXPECT_TRUE(std::equal(kPackedMarker.begin(), kPackedMarker.end(), p + 4));
    ASSERT_EQ(Get32(p + 10), DWORD(bmp.size()));
    Bytes unpacked(bmp.size());
    uLongf n = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(unpacked.data(), &n, p + 14, length - 10), Z_OK);
    EXPECT_EQ(unpacked, bmp);
    // Other types: the file as it is.
    p += 4 + length;
    ASSERT_EQ(Get32(p), DWORD(png.size()));
    EXPECT_TRUE(std::equal(png.begin(), png.end(), p + 4));
    p += 4 + png.size();
    ASSERT_EQ(Get32(p), DWORD(kRedGif.size()));
    EXPECT_EQ(p + 4 + kRedGif.size(), end);   // the block ends after the last entry

    CContinuousPicture loaded;
    ASSERT_EQ(loaded.ReadBlob(nullptr, blob, block.GetSize(), 1, 0, 40), 0);
    EXPECT_EQ(Widths(loaded), (std::vector<DWORD>{3, 2, 1}));
    EXPECT_EQ(Colour(loaded.GetFrame(0)), 0x0000FFu);
    EXPECT_EQ(Colour(loaded.GetFrame(1)), 0x00FF00u);
    EXPECT_EQ(Colour(loaded.GetFrame(2)), 0xFF0000u);
    // A blob carries no paths, so there are no names to restore.
    EXPECT_EQ(loaded.m_Names.GetSize(), 0);
    EXPECT_EQ(loaded.m_BlackTransparent, 1);
    EXPECT_EQ(loaded.m_KeyPositionFlag, 0);
    EXPECT_EQ(loaded.m_Interval, 40);
    // Every entry was decoded and freed.
    ASSERT_NE(loaded.m_pEntries, nullptr);
    // Holds because the calls above have already asked for all three frames; before that the
    // entries would still be pending.
    for (INT_PTR i = 0; i < loaded.m_pEntries->GetSize(); ++i)
        EXPECT_EQ(loaded.m_pEntries->GetAt(i), nullptr);

    CContinuousPicture empty;
    // The block still holds the earlier blob, so the size of 0 shows that writing an empty set
    // empties it.
    EXPECT_EQ(empty.WriteBlob(&block), nullptr);
    EXPECT_EQ(block.GetSize(), 0u);
}

// A picture that barely compresses needs more than its length plus 1024
// bytes of zlib output; it must still be written, not left empty.
TEST_F(ContinuousPictureTest, IncompressiblePictureIsWrittenWhole)
{
    PlainFolder dir;
    // What zlib adds to data it cannot shrink grows with the size. The picture has to be this
    // large, 4,200,000 bytes of pixels, for that to exceed 1024.
    const Bytes noise = NoiseBmp(1400, 1000);
    {
        uLongf small = uLongf(noise.size() + 1024);
        Bytes out(small);
        // Checks the premise of the test: with just 1024 spare bytes compression must fail,
        // otherwise the picture would prove nothing.
        ASSERT_NE(compress2(out.data(), &small, noise.data(), uLong(noise.size()), 4), Z_OK)
            << "the picture must be too hard to compress for the old buffer";
    }
    dir.Put("n1.bmp", SolidBmp(1, 1, 0xFF0000));
    dir.Put("n2.bmp", noise);
    dir.Put("n3.bmp", SolidBmp(3, 1, 0x00FF00));
    CContinuousPicture source;
    ASSERT_EQ(source.LoadFolder(nullptr, (dir.Path() + "*.bmp").c_str(), 0, 1, 100, 32), 0);
    CMemBlock block;
    ASSERT_NE(source.WriteBlob(&block), nullptr);

    CContinuousPicture loaded;
    ASSERT_EQ(loaded.ReadBlob(nullptr, block.GetData(), block.GetSize(), 0, 1, 100), 0);
    // An entry left empty would read back with width 1 instead of 1400. The third picture shows
    // that the reader still finds what follows the large entry.
    EXPECT_EQ(Widths(loaded), (std::vector<DWORD>{1, 1400, 3}));
    EXPECT_EQ(Colour(loaded.GetFrame(2)), 0x00FF00u);
}

// A source file gone by export time gives an empty entry; it reads back as
// a black frame in its own place.
TEST_F(ContinuousPictureTest, UnreadableSourceKeepsItsPlace)
{
    PlainFolder dir;
    dir.Put("m1.bmp", SolidBmp(1, 1, 0xFF0000));
    const std::string gone = dir.Put("m2.png", SolidPng(2, 1, 0x00FF00));
    dir.Put("m3.bmp", SolidBmp(3, 1, 0x0000FF));
    CContinuousPicture source;
    ASSERT_EQ(source.LoadFolder(nullptr, (dir.Path() + "*").c_str(), 0, 1, 100, 32), 0);
    // Removed after the load, so the frame exists in memory but WriteBlob no longer finds its
    // file.
    fs::remove(gone);

    CMemBlock block;
    BYTE* blob = source.WriteBlob(&block);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(Get32(blob + 4), 3u);
    CContinuousPicture loaded;
    ASSERT_EQ(loaded.ReadBlob(nullptr, blob, block.GetSize(), 0, 1, 100), 0);
    // The middle width is 1 and not the original 2, while the third picture stays third.
    EXPECT_EQ(Widths(loaded), (std::vector<DWORD>{1, 1, 3}));
    EXPECT_EQ(Colour(loaded.GetFrame(1)), 0u);
    EXPECT_EQ(Colour(loaded.GetFrame(2)), 0x0000FFu);

    // A set rebuilt from a blob has no files to write: empty entries.
    CMemBlock again;
    BYTE* rewritten = loaded.WriteBlob(&again);
    ASSERT_NE(rewritten, nullptr);
    // Three entries of length 0 make 20 bytes: the tag, the count and three lengths of 4 bytes
    // each.
    EXPECT_EQ(Bytes(rewritten, rewritten + again.GetSize()), MakeBlob({{}, {}, {}}));
}

// Damaged blobs: the reader stays inside the blob; what does not decode is
// a 1 x 1 black frame (width 1, colour 0 below).
TEST_F(ContinuousPictureTest, DamagedBlobsStayInsideTheirBytes)
{
    const Bytes red = SolidBmp(2, 1, 0xFF0000), green = SolidBmp(3, 1, 0x00FF00);
    Bytes corruptZlib = PackedEntry(red);
    // Bytes 10 and 11 are the zlib header, which stays intact. The damage hits the compressed data
    // behind it.
    corruptZlib[12] ^= 0xFF;
    corruptZlib[13] ^= 0xFF;
    Bytes lengthClaimsMore = PackedEntry(red);
    // Bytes 6 to 9 hold the unpacked length, low byte first, so it now claims 0x7FFFFFFF bytes.
    lengthClaimsMore[6] = 0xFF;
    lengthClaimsMore[7] = 0xFF;
    lengthClaimsMore[8] = 0xFF;
    lengthClaimsMore[9] = 0x7F;
    Bytes truncated = MakeBlob({PackedEntry(red), PackedEntry(green)});
    // Cuts the tail off the second entry while its length field still gives the full size.
    truncated.resize(truncated.size() - 3);

    struct Case {
        const char* title;
        Bytes blob;
        // Width 1 stands for the black replacement frame, which is why the good pictures are 2 and
        // 3 wide. A count beyond the data adds no frames, but an entry whose data is cut short
        // still gets one.
        std::vector<DWORD> widths;
    } cases[] = {
        {"no entry", MakeBlob({}), {}},
        {"count beyond the blob", MakeBlob({PackedEntry(red), green}, 0x7FFFFFFF), {2, 3}},
        {"count below the entries", MakeBlob({PackedEntry(red), green}, 1), {2}},
        {"last entry runs past the end", truncated, {2, 1}},
        {"empty entry holds its place", MakeBlob({red, {}, green}), {2, 1, 3}},
        {"marker without its length", MakeBlob({Bytes(kPackedMarker.begin(), kPackedMarker.end()), green}), {1, 3}},
        {"marker and a short length", MakeBlob({{0x88, 0xB3, 0x8F, 0x6B, 'C', 'O', 1, 0}, green}), {1, 3}},
        {"unpacked length far too large", MakeBlob({lengthClaimsMore, green}), {1, 3}},
        {"corrupt zlib stream", MakeBlob({corruptZlib, green}), {1, 3}},
        {"corrupt picture", MakeBlob({{'B', 'M', 0, 0, 9}, Bytes(40, 0x5A), green}), {1, 1, 3}},
        {"only a header", {'C', 'O', 'N', 'G', 5, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        // An exact copy on the heap, so that a read past it is caught.
        std::vector<BYTE> exact(c.blob.begin(), c.blob.end());
        CContinuousPicture cp;
        // Damage behind the header is not an error of the read itself: the status is 0 and the bad
        // entries become black frames.
        ASSERT_EQ(cp.ReadBlob(nullptr, exact.data(), DWORD(exact.size()), 0, 1, 100), 0) << c.title;
        EXPECT_EQ(Widths(cp), c.widths) << c.title;
        for (INT i = 0; i < INT(c.widths.size()); ++i) {
            if (c.widths[size_t(i)] == 1) {
                EXPECT_EQ(Colour(cp.GetFrame(i)), 0u) << c.title << " " << i;
            }
        }
    }

    // Nothing at all, a tag that is cut short, a right tag with 7 of the 8 header bytes, and a
    // full header with the wrong tag.
    const Bytes wrong[] = {{}, {'C', 'O', 'N'}, {'C', 'O', 'N', 'G', 1, 0, 0}, {'G', 'N', 'O', 'C', 0, 0, 0, 0}};
    for (const Bytes& w : wrong) {
        CContinuousPicture cp;
        EXPECT_EQ(cp.ReadBlob(nullptr, w.data(), DWORD(w.size()), 0, 1, 100), CContinuousPicture::kBadMagic);
        EXPECT_EQ(cp.GetSize(), 0);
    }
}

TEST_F(ContinuousPictureTest, DrawRendersTheChosenFrame)
{
    CContinuousPicture cp;
    // These BMP files go in unpacked and without the marker, a form the reader must also accept.
    const Bytes blob = MakeBlob({SolidBmp(2, 2, 0xFF0000), SolidBmp(2, 2, 0x0000FF), SolidBmp(2, 2, 0x000000)});
    ASSERT_EQ(cp.ReadBlob(nullptr, blob.data(), DWORD(blob.size()), 0, 1, 100), 0);

    CDrawSurface target(4, 2, 32);
    // Covers the left half of the 4 x 2 target, so the pixel at (2, 0) lies outside and must keep
    // its fill.
    const DRAWRECT dest = {0, 0, 2, 2}, src = {0, 0, 2, 2};
    struct {
        INT index;
        DWORD colour;
        INT current;
    } cases[] = {{1, 0x0000FF, 1}, {0, 0xFF0000, 0}, {3, 0xFF0000, 0}, {-1, 0xFF0000, 0}};
    // Indexes 3 and -1 lie outside the three frames. Frame 0 is drawn for them, and the index
    // remembered is 0, not the one passed.
    for (auto& c : cases) {
        FillRaw(target, 0x123456);
        // A value no case expects, so the check below proves that Draw set it.
        cp.m_CurrentIndex = 9;
        cp.Draw(&target, &dest, &src, FALSE, 1.0f, c.index, 0, 0);
        EXPECT_EQ(GetPixel(target, 1, 1) & 0xFFFFFF, c.colour) << c.index;
        EXPECT_EQ(GetPixel(target, 2, 0) & 0xFFFFFF, 0x123456u) << c.index;
        EXPECT_EQ(cp.m_CurrentIndex, c.current) << c.index;
    }
    // Key colour 0: the black frame leaves the target as it is.
    FillRaw(target, 0x123456);
    cp.Draw(&target, &dest, &src, TRUE, 1.0f, 2, 0, 0);
    EXPECT_EQ(GetPixel(target, 0, 0) & 0xFFFFFF, 0x123456u);

    EXPECT_EQ(cp.GetFrame(-1), cp.GetFrame(0));
    EXPECT_EQ(cp.GetFrame(3), cp.GetFrame(0));
    // Unlike GetFrame, DecodeFrame does not fall back to frame 0 when the index is out of range.
    EXPECT_EQ(cp.DecodeFrame(3), nullptr);

    CContinuousPicture none;
    FillRaw(target, 0x123456);
    none.Draw(&target, &dest, &src, FALSE, 1.0f, 0, 0, 0);
    EXPECT_EQ(GetPixel(target, 0, 0) & 0xFFFFFF, 0x123456u);
    // With no frames the size is still 1 x 1 for whatever index is given here, so a caller does
    // not get 0.
    EXPECT_EQ(none.GetFrameWidth(0), 1u);
    EXPECT_EQ(none.GetFrameHeight(5), 1u);
}

TEST_F(ContinuousPictureTest, SettingsCopyAndComparison)
{
    CContinuousPicture a;
    // The tag is picked out of a longer settings text whose other parts are passed over: 0 is the
    // key position flag and 125 the interval.
    a.ParseSettings("GraphicMoveType0,ContinueGraphics(0,125),黒を透明とする,");
    EXPECT_EQ(a.m_KeyPositionFlag, 0);
    EXPECT_EQ(a.m_Interval, 125);
    a.ParseSettings("GraphicMoveType1,");   // no tag: unchanged
    a.ParseSettings("ContinueGraphics(1");  // no second value: the interval stays
    EXPECT_EQ(a.m_KeyPositionFlag, 1);
    EXPECT_EQ(a.m_Interval, 125);
    CString text;
    // The trailing comma ends the item, in the same form as the items of the text parsed above.
    EXPECT_EQ(std::string(a.FormatSettings(text)), "ContinueGraphics(1,125),");

    PlainFolder dir;
    dir.Put("k1.bmp", SolidBmp(1, 1, 0xFF0000));
    dir.Put("k2.bmp", SolidBmp(2, 1, 0x00FF00));
    a.m_SubFolders = 1;
    // The load's own arguments replace the parsed settings, so the flag is 0 and the interval 300
    // from here on.
    ASSERT_EQ(a.LoadFolder(nullptr, (dir.Path() + "*.bmp").c_str(), 1, 0, 300, 32), 0);
    a.m_CurrentIndex = 1;

    CContinuousPicture b;
    b.Copy(&a);
    EXPECT_EQ(b.IsDifferent(&a), 0);
    EXPECT_EQ(Widths(b), (std::vector<DWORD>{1, 2}));
    // The copy owns separate surfaces; sharing them would tie its frames to the lifetime of the
    // source.
    EXPECT_NE(b.GetFrame(0), a.GetFrame(0));
    EXPECT_EQ(Colour(b.GetFrame(1)), 0x00FF00u);
    EXPECT_EQ(Names(b, dir.Path()), (std::vector<std::string>{"k1.bmp", "k2.bmp"}));
    EXPECT_EQ(b.m_CurrentIndex, 1);
    EXPECT_EQ(b.m_SubFolders, 1);

    // Each setting alone makes a difference.
    struct {
        const char* what;
        void (*change)(CContinuousPicture&);
    } changes[] = {
        {"source", [](CContinuousPicture& c) { c.m_Source += "x"; }},
        {"source case", [](CContinuousPicture& c) { c.m_Source.MakeUpper(); }},
        {"key positions", [](CContinuousPicture& c) { c.m_KeyPositionFlag ^= 1; }},
        {"interval", [](CContinuousPicture& c) { c.m_Interval += 1; }},
        {"black", [](CContinuousPicture& c) { c.m_BlackTransparent ^= 1; }},
        {"sub-folders", [](CContinuousPicture& c) { c.m_SubFolders ^= 1; }},
    };
    // Every round starts from a fresh copy, so exactly one setting differs. The upper-case source
    // counts as different, which makes the path comparison sensitive to case.
    for (auto& c : changes) {
        CContinuousPicture edited;
        edited.Copy(&a);
        c.change(edited);
        EXPECT_EQ(edited.IsDifferent(&a), 1) << c.what;
        // The comparison must give the same answer from either side.
        EXPECT_EQ(a.IsDifferent(&edited), 1) << c.what;
    }
    // A copy of a blob-loaded set decodes it; copying itself changes nothing.
    CMemBlock block;
    ASSERT_NE(a.WriteBlob(&block), nullptr);
    CContinuousPicture fromBlob, copied;
    ASSERT_EQ(fromBlob.ReadBlob(nullptr, block.GetData(), block.GetSize(), 0, 1, 100), 0);
    // No frame of fromBlob has been asked for yet, so Copy has to deal with entries that are still
    // pending.
    copied.Copy(&fromBlob);
    EXPECT_EQ(Widths(copied), (std::vector<DWORD>{1, 2}));
    // A copy that cleared its target first would lose the frames here.
    copied.Copy(&copied);
    EXPECT_EQ(Widths(copied), (std::vector<DWORD>{1, 2}));

    // Clear: no frames, no names, default settings.
    b.Clear();
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(b.m_Names.GetSize(), 0);
    EXPECT_EQ(std::string(b.m_Source), "");
    // The copy held 0, 300, 1, 1 and 1 for this and the next four settings, none of them a
    // default, so each check shows a real reset.
    EXPECT_EQ(b.m_KeyPositionFlag, 1);
    EXPECT_EQ(b.m_Interval, 1000);
    EXPECT_EQ(b.m_BlackTransparent, 0);
    EXPECT_EQ(b.m_CurrentIndex, 0);
    EXPECT_EQ(b.m_SubFolders, 0);
}

// Reloading a set replaces its frames and names together, so that the
// export writes the files that are shown.
TEST_F(ContinuousPictureTest, ReloadReplacesFramesAndNames)
{
    PlainFolder one, two;
    one.Put("r1.bmp", SolidBmp(1, 1, 0));
    one.Put("r2.bmp", SolidBmp(2, 1, 0));
    two.Put("s3.png", SolidPng(3, 1, 0));
    CContinuousPicture cp;
    ASSERT_EQ(cp.LoadFolder(nullptr, (one.Path() + "*.bmp").c_str(), 0, 1, 100, 32), 0);
    // This reload clears first, whereas the ReadBlob below is called on a filled set and must
    // replace its content by itself.
    cp.Clear();
    ASSERT_EQ(cp.LoadFolder(nullptr, (two.Path() + "*.png").c_str(), 0, 1, 100, 32), 0);
    EXPECT_EQ(Widths(cp), (std::vector<DWORD>{3}));
    EXPECT_EQ(Names(cp, two.Path()), (std::vector<std::string>{"s3.png"}));

    const Bytes blob = MakeBlob({SolidBmp(4, 1, 0)});
    ASSERT_EQ(cp.ReadBlob(nullptr, blob.data(), DWORD(blob.size()), 0, 1, 100), 0);
    EXPECT_EQ(Widths(cp), (std::vector<DWORD>{4}));
    // Names left from the folder load would make a later export write s3.png in place of the
    // picture now shown.
    EXPECT_EQ(cp.m_Names.GetSize(), 0);
}

} // namespace
