// Builds the editor's first-start project and the media it refers to:
//   MakeSample <output.vlm> <media folder>
// The media folder receives three pictures, a numbered picture sequence
// (seq/00.bmp ...), a short sound and a three-second movie (film.avi), all
// drawn, synthesised or encoded here; the project holds them as path
// materials together with a text and a clock, a picture background and
// placements keyed with linear and spline motion, opacity, scaling, the
// blinds effect and a looping movie. The output depends on nothing but this
// tool and the two paths.
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CTableSet.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/KeyLine.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CClockSurface.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/GdiText.h"
#include "tools/sample/SampleMovie.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Writes the sample in two stages: first the media files, each built in a byte buffer, then one
// database whose rows point at them. The Put helpers give the BMP, the WAV and the packed blobs
// one byte order. Material rows go in before the placements, which carry the same names, and the
// settings row comes last. Key scripts are text, assembled from token structures by the key
// functions and joined into one string per placement. A failure in either stage ends the run with
// exit code 1.
typedef std::vector<uint8_t> Bytes;

// Puts the low byte first whatever the machine's own order is, so 0x1234 becomes 34 12. Bits above
// the sixteenth are dropped by the casts.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Sends the low half before the high half, which keeps the whole value little-endian: 54 becomes
// 36 00 00 00 in hex.
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A file that cannot be opened needs no test of its own: the write on the failed stream does
// nothing and the stream still converts to false. Binary mode keeps bytes equal to a newline from
// being translated on Windows.
bool WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
}

// A 24-bit bottom-up BMP; pixel(x, y) gives 0xRRGGBB for the top-down row y.
template <class F> Bytes MakeBmp(int w, int h, F pixel)
{
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets a
    // stride of 16, so one pad byte follows each row. The widths used below (640, 64, 48 and 40)
    // need no padding.
    const uint32_t stride = uint32_t((w * 3 + 3) & ~3);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    // The 54 is the 14-byte file header plus the 40-byte info header; with no palette at 24 bits,
    // the pixels follow at once. A 640 x 480 picture gives 54 + 1920 * 480 = 921654.
    Put32(b, 54 + stride * uint32_t(h));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, stride * uint32_t(h));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // Rows are stored from the bottom up, so the loop runs backwards while pixel() still sees
    // top-down coordinates. The shifts store blue, green, red, the order BMP expects.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        for (uint32_t pad = uint32_t(w) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

// Half a second of a falling tone, 8-bit mono at 11025 Hz.
Bytes MakeWav()
{
    // The integer division gives 5512 samples. At one byte each this is also the size of the data
    // chunk, and being even it needs no RIFF pad byte.
    const uint32_t rate = 11025, n = rate / 2;
    Bytes b;
    for (char c : std::string("RIFF"))
        b.push_back(uint8_t(c));
    // Counts everything after this field: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
    // chunk's header and the samples, here 36 + 5512 = 5548.
    Put32(b, 36 + n);
    for (char c : std::string("WAVEfmt "))
        b.push_back(uint8_t(c));
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, rate);
    Put32(b, rate);
    Put16(b, 1);
    Put16(b, 8);
    for (char c : std::string("data"))
        b.push_back(uint8_t(c));
    Put32(b, n);
    double phase = 0;
    for (uint32_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        // The phase is summed sample by sample because the pitch changes from 880 Hz towards 440
        // Hz. Multiplying the current pitch by the elapsed time instead would sweep too far down.
        phase += 2 * M_PI * (880.0 - 440.0 * t) / rate;
        double env = 1.0 - t;
        // 8-bit WAV samples are unsigned with silence at 128. An amplitude of at most 100 keeps
        // them within 28 to 228, so the cast cannot wrap, and the envelope fades to near silence
        // to avoid a click at the end.
        b.push_back(uint8_t(128 + std::lround(100 * env * std::sin(phase))));
    }
    return b;
}

// A negative height asks GDI for a character height rather than a cell height. The braces zero the
// remaining fields, which matters because TextBlob copies the structure byte for byte into the
// stored data.
LOGFONT SampleFont(LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = 700;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    return lf;
}

// The text blob: LOGFONT, text colour, key colour, length, text and a 0.
void TextBlob(CByteArray& out, const char* text, COLORREF colour, COLORREF key)
{
    LOGFONT lf = SampleFont(-36);
    Bytes b(sizeof(LOGFONT));
    std::memcpy(b.data(), &lf, sizeof(LOGFONT));
    Put32(b, colour);
    Put32(b, key);
    // The stored length leaves out the closing 0 that is appended after the text: "Velmoria" is
    // stored as length 8 followed by 9 bytes.
    Put32(b, uint32_t(std::strlen(text)));
    b.insert(b.end(), text, text + std::strlen(text));
    b.push_back(0);
    out.SetSize(INT_PTR(b.size()));
    std::memcpy(out.GetData(), b.data(), b.size());
}

// The settings row, written without asking a display for its modes.
class CSampleSettings : public CTableSet {
public:
    CString GetDefaultSQL() override { return CEnvironmentSet::kTableName; }
    void Open(const CString& path)
    {
        // The two arrays are matched by position: entry i gives the type and the member for column
        // i. A new column needs an entry in both at the same place, and both counts of 8 raised.
        static const UINT types[] = {fieldLong, fieldLong, fieldText, fieldText, fieldLong, fieldText, fieldText,
                                     fieldText};
        void* const fields[] = {&m_lID,         &m_lFrameCount, &m_strPixelFormat, &m_strSpeed,
                                &m_lFrameByFrame, &m_strAuthor, &m_strAppInfo,     &m_strPackedSettings};
        m_nFields = 8;
        BindFields(path, GetDefaultSQL(), 8, types, fields);
    }
    LONG m_lID = 0;
    LONG m_lFrameCount = 0;
    CString m_strPixelFormat;
    CString m_strSpeed;
    LONG m_lFrameByFrame = 0;
    CString m_strAuthor;
    CString m_strAppInfo;
    CString m_strPackedSettings;
};

// Positions below are given from the top-left corner of the 640 x 480
// picture; the world's origin, where key positions count from, is its centre.
const double kOriginX = 320, kOriginY = 240;

// Turns a picture position into a world position by subtracting the centre: (320, 60) becomes
// move(0.000,-180.000). The opacity token is left out at exactly 1.0, and the effect token unless
// both its type and time are non-zero. A negative time such as -500 is therefore still written.
CString Key(INT layout, INT frame, const char* show, double x, double y, double sx, double sy, double opacity,
            INT effectType, INT effectTime)
{
    CKeyTokens t;
    t.ShowHide = show;
    t.Move.Format(",move(%.3f,%.3f)", x - kOriginX, y - kOriginY);
    t.Mftion.Format(",mftion(%.3f,%.3f)", sx, sy);
    if (opacity != 1.0)
        t.Opacity.Format(",%s(%f)", "opacity", opacity);
    if (effectType != 0 && effectTime != 0)
        t.Effect.Format(",Effect1(EType%d,ETime%d)", effectType, effectTime);
    return FormatKeyLine(layout, frame, t);
}

CString SoundKey(INT frame, const char* play)
{
    CKeyTokens t;
    t.Play = play;
    t.Volume = ",volume(100)";
    t.Balance = ",balance(0)";
    return FormatKeyLine(keyLineSound, frame, t);
}

// Combines the picture tokens of Key with the sound tokens of SoundKey, at a fixed scale of 1. An
// empty loop string leaves the Loop token empty.
CString MovieKey(INT frame, const char* loop, const char* play, const char* show, double x, double y)
{
    CKeyTokens t;
    t.Loop = loop;
    t.Play = play;
    t.ShowHide = show;
    t.Move.Format(",move(%.3f,%.3f)", x - kOriginX, y - kOriginY);
    t.Mftion.Format(",mftion(%.3f,%.3f)", 1.0, 1.0);
    t.Volume = ",volume(100)";
    t.Balance = ",balance(0)";
    return FormatKeyLine(keyLineMovie, frame, t);
}

// Joins the lines with nothing between them, so any line ending has to come from FormatKeyLine.
// The lines are passed in rising frame order throughout main.
CString Script(std::initializer_list<CString> lines)
{
    CString s;
    for (const CString& line : lines)
        s += line;
    return s;
}

// The size includes the path's closing 0. Mind the order of the last two arguments: this function
// takes kind before other, while AddRecord takes other before kind.
bool AddPath(CObjectTableSet& t, const char* name, const std::string& path, const char* kind, const char* other)
{
    return t.AddRecord(name, reinterpret_cast<const BYTE*>(path.c_str()), DWORD(path.size() + 1), other, kind) != FALSE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeSample <output.vlm> <media folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    // Made absolute because the media paths are stored in the project, where a relative one would
    // depend on the folder the reader runs in.
    const fs::path out = fs::absolute(argv[1]);
    const fs::path media = fs::absolute(argv[2]);
    std::error_code ec;
    // Creates the media folder along with seq. The error code is not examined here; a folder that
    // is missing afterwards shows up when the first picture fails to write.
    fs::create_directories(media / "seq", ec);
    fs::remove(out, ec);

    const std::string sky = (media / "sky.bmp").string();
    const std::string ball = (media / "ball.bmp").string();
    const std::string star = (media / "star.bmp").string();
    const std::string chime = (media / "chime.wav").string();
    const std::string film = (media / "film.avi").string();
    bool ok = WriteFile(sky, MakeBmp(640, 480, [](int, int y) {
                  // Blue runs from 96 at the top to 255 at row 479 and green from 16 to 80, so
                  // both stay within one byte.
                  uint32_t b = uint32_t(96 + y * 159 / 479), g = uint32_t(16 + y * 64 / 479);
                  return (g << 8) | b | 0x100000u;
              }));
    ok = ok && WriteFile(ball, MakeBmp(64, 64, [](int x, int y) {
             int dx = x - 32, dy = y - 32;
             // Pixels outside the radius are pure black, which the material's option text below
             // makes transparent.
             if (dx * dx + dy * dy > 30 * 30)
                 return 0u;
             // Brightest at 10 pixels up and left of the centre. Inside the disc the two distances
             // add up to at most 62, so shade stays at 131 or more and the unsigned value cannot
             // wrap.
             uint32_t shade = uint32_t(255 - (std::abs(dx + 10) + std::abs(dy + 10)) * 2);
             return (shade << 16) | ((shade / 2) << 8) | 0x20u;
         }));
    ok = ok && WriteFile(star, MakeBmp(48, 48, [](int x, int y) {
             int dx = std::abs(x - 24), dy = std::abs(y - 24);
             // The product bound pinches the shape into four points: along an axis it reaches 21
             // pixels, but on the diagonal only 4, since 5 * 5 is already over 24.
             return (dx * dy < 24 && dx + dy < 22) ? 0xFFF080u : 0u;
         }));
    for (int i = 0; ok && i < 8; ++i) {
        // The leading 0 gives two-digit names, 00 to 07, only while i stays below 10.
        std::string p = (media / "seq" / ("0" + std::to_string(i) + ".bmp")).string();
        ok = WriteFile(p, MakeBmp(40, 40, [i](int x, int y) {
            // The radius grows from 4 to 18, so the largest disc still fits the 40-pixel picture.
            int r = 4 + i * 2, dx = x - 20, dy = y - 20;
            return (dx * dx + dy * dy <= r * r) ? 0x40C0FFu : 0u;
        }));
    }
    ok = ok && WriteFile(chime, MakeWav());
    if (!ok) {
        std::fprintf(stderr, "MakeSample: cannot write the media into %s\n", media.c_str());
        return 1;
    }
    // An empty string means success; otherwise it holds the reason.
    const std::string movieError = WriteSampleMovie(film);
    if (!movieError.empty()) {
        std::fprintf(stderr, "MakeSample: cannot write %s: %s\n", film.c_str(), movieError.c_str());
        return 1;
    }

    const CString db(out.c_str());
    try {
        CObjectTableSet objects;
        objects.m_strDatabase = db;
        objects.Open();
        ok = AddPath(objects, "夜空", sky, "bmp", "GraphicMoveType0,");
        // The only material given GraphicMoveType1.
        ok = ok && AddPath(objects, "ボール", ball, "bmp", "黒を透明とする,GraphicMoveType1,");
        ok = ok && AddPath(objects, "星", star, "bmp", "黒を透明とする,GraphicMoveType0,");
        // One row stands for the whole sequence: its path is a wildcard pattern instead of a
        // single file.
        ok = ok && AddPath(objects, "泡", (media / "seq" / "*.bmp").string(), "連続画像", "黒を透明とする,ContinueGraphics(0,100),");
        ok = ok && AddPath(objects, "チャイム", chime, "wav", "");
        ok = ok && AddPath(objects, "映像", film, "avi", "GraphicMoveType0,");
        CByteArray text;
        TextBlob(text, "Velmoria", RGB(255, 255, 255), RGB(0, 0, 0));
        ok = ok && objects.AddRecord("タイトル", text.GetData(), DWORD(text.GetSize()), "黒を透明とする,GraphicMoveType0,", "strings");
        CByteArray clock;
        LOGFONT lf = SampleFont(-24);
        BuildClockBlob(clock, 0, &lf, RGB(255, 255, 0), RGB(0, 0, 0));
        ok = ok && objects.AddRecord("時計", clock.GetData(), DWORD(clock.GetSize()), "黒を透明とする,GraphicMoveType0,", "watch");
        if (!ok) {
            std::fprintf(stderr, "MakeSample: a material row could not be written\n");
            return 1;
        }
        // The background row keeps its reserved name: path form, fitted,
        // over black.
        Bytes bk;
        // The blob is a 0 for the path form, the path with its closing 0, the placement byte and a
        // 32-bit colour of 0 for black.
        bk.push_back(0);
        bk.insert(bk.end(), sky.begin(), sky.end());
        bk.push_back(0);
        bk.push_back(CBKObjectData::placeFit);
        Put32(bk, 0);
        objects.AddNew();
        objects.m_lID = objects.GetRecordCount();
        objects.m_strName = CBKObjectData::kReservedName;
        objects.m_Object.SetSize(INT_PTR(bk.size()));
        std::memcpy(objects.m_Object.GetData(), bk.data(), bk.size());
        objects.m_strKind = CBKObjectData::kKindPicture;
        objects.m_strOtherData = "";
        objects.Update();
        objects.Close();

        CWorkspaceSet workspace;
        workspace.m_strDatabase = db;
        workspace.Open();
        workspace.Close();

        // Inserted at the front, so the last one inserted is drawn first.
        CWorldObjectTableSet world(db);
        world.Open();
        CByteArray none;
        const char* pos = "";
        CString s;
        // Hidden and stopped at first; from frame 20 on it plays and starts
        // again each time it reaches its end.
        s = Script({MovieKey(0, "", ",stop", ",hide", 500, 330),
                    MovieKey(20, ",loop", ",play", ",show", 500, 330)});
        // Each placement repeats the name of its material row exactly, so renaming a material
        // means changing both places.
        world.InsertFront("", "映像", pos, s, none);
        s = Script({Key(keyLineImage, 0, ",hide", 320, 240, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 1, ",show", 320, 240, 1, 1, 1, 0, 0)});
        world.InsertFront("", "時計", pos, s, none);
        // The keys at frames 0 and 150 pass zeros for the effect and so carry no effect token;
        // those at 10 and 160 do.
        s = Script({Key(keyLineImage, 0, ",hide", 320, 60, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 10, ",show", 320, 60, 1, 1, 1, 1, 1000),
                    Key(keyLineImage, 150, ",show", 320, 60, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 160, ",show", 320, 60, 1, 1, 1, 2, -500)});
        world.InsertFront("", "タイトル", pos, s, none);
        s = Script({Key(keyLineImage, 0, ",hide", 80, 400, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 1, ",show", 80, 400, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 100, ",show", 560, 400, 1, 1, 1, 0, 0)});
        world.InsertFront("", "泡", pos, s, none);
        // From frame 1 to 100 the star moves from (100, 100) to (540, 380) while its scale goes
        // from 0.5 to 2 and its opacity from 0.25 to 1. The last key has no opacity token because
        // the value is 1.
        s = Script({Key(keyLineImage, 0, ",hide", 100, 100, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 1, ",show", 100, 100, 0.5, 0.5, 0.25, 0, 0),
                    Key(keyLineImage, 100, ",show", 540, 380, 2, 2, 1, 0, 0)});
        world.InsertFront("", "星", pos, s, none);
        // Four shown keys, 60 frames apart or nearly so, at the left, top, right and bottom of a
        // diamond around the picture's centre.
        s = Script({Key(keyLineImage, 0, ",hide", 60, 240, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 1, ",show", 60, 240, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 60, ",show", 320, 60, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 120, ",show", 580, 240, 1, 1, 1, 0, 0),
                    Key(keyLineImage, 180, ",show", 320, 420, 1, 1, 1, 0, 0)});
        world.InsertFront("", "ボール", pos, s, none);
        s = Script({SoundKey(0, ",stop"),
                    SoundKey(1, ",play")});
        world.InsertFront("", "チャイム", pos, s, none);
        world.Close();

        CSampleSettings settings;
        settings.Open(db);
        // Reuses a row that already exists rather than adding a second one.
        if (settings.GetRecordCount() == 0)
            settings.AddNew();
        else
            settings.Edit();
        settings.m_lID = 0;
        // The keys above all lie below this count; the highest is at frame 180.
        settings.m_lFrameCount = 200;
        // The 640 x 480 here has to agree with kOriginX and kOriginY, which are half of it, and
        // with the size of the sky picture.
        settings.m_strPixelFormat = "横640, 縦480, 色ビット16";
        settings.m_strSpeed = "20";
        settings.m_lFrameByFrame = 0;
        settings.m_strAuthor = "Velmoria";
        settings.m_strAppInfo = "Velmoria のサンプル プロジェクト";
        settings.m_strPackedSettings = "\n&&ICONPath&&\n&&ExitKeyCheck&&0";
        settings.Update();
        settings.Close();
    } catch (CException* e) {
        std::fprintf(stderr, "MakeSample: the project could not be written\n");
        e->Delete();
        return 1;
    }
    return 0;
}
