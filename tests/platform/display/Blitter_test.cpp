#include "platform/display/BlitRows.h"
#include "platform/display/Blitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A buffer of w x h pixels with a padded pitch, filled with a fixed
// pseudo-random pattern in which about one pixel in four is the key.
struct Pixels {
    Pixels(int w, int h, int bits, unsigned seed, DWORD key) : pitch(LONG((w * (bits / 8) + 7) & ~3)), bits(bits)
    {
        data.assign(size_t(pitch) * size_t(h), 0);
        buf = BlitBuffer{data.data(), pitch, w, h, bits};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                DWORD v = (seed >> 8) & 3 ? seed ^ (seed >> 16) : key;
                Set(x, y, v);
            }
    }
    Pixels(const Pixels& o) : pitch(o.pitch), bits(o.bits), data(o.data), buf(o.buf) { buf.bits = data.data(); }
    Pixels& operator=(const Pixels&) = delete;
    DWORD Get(int x, int y) const
    {
        DWORD v = 0;
        std::memcpy(&v, data.data() + LONG(y) * pitch + x * (bits / 8), size_t(bits / 8));
        return v;
    }
    void Set(int x, int y, DWORD v) { std::memcpy(data.data() + LONG(y) * pitch + x * (bits / 8), &v, size_t(bits / 8)); }
    LONG pitch;
    int bits;
    std::vector<BYTE> data;
    BlitBuffer buf;
};

// A whole-factor reduction picks source pixel s0 + floor((2j + 1) k / 2) in
// each row, keyed or not, in every format.
TEST(BlitterTest, WholeFactorReductionPicksPixelCentres)
{
    struct Case {
        int bits, factor;
        bool key;
        int left; // the source rectangle's left edge
    };
    const Case cases[] = {{16, 2, false, 0}, {32, 2, false, 3}, {16, 2, true, 1}, {32, 2, true, 0},
                          {32, 3, false, 2}, {16, 4, true, 5},  {24, 2, true, 1}, {32, 3, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, factor " << c.factor << (c.key ? ", keyed" : ""));
        const int dw = 37, dh = 3, key = 0x1234;
        Pixels src(c.left + dw * c.factor + 2, dh * c.factor, c.bits, 7, key);
        Pixels dst(dw + 2, dh, c.bits, 99, 0);
        const Pixels before = dst;
        BlitCopy(dst.buf, BlitRect{1, 0, 1 + dw, dh}, src.buf,
                 BlitRect{c.left, 0, c.left + dw * c.factor, dh * c.factor}, false, false, c.key, key, key);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dst.buf.width; ++x) {
                DWORD want = before.Get(x, y);
                if (x >= 1 && x <= dw) {
                    DWORD v = src.Get(c.left + ((2 * (x - 1) + 1) * c.factor) / 2, (2 * y + 1) * c.factor / 2);
                    if (!c.key || v != DWORD(key))
                        want = v;
                }
                ASSERT_EQ(dst.Get(x, y), want) << "at " << x << ", " << y;
            }
    }
}

// Any scale, up or down, mirrored or not, keyed or not, picks source column
// s0 + floor((2j + 1) sw / (2 dw)) of row s0 + floor((2i + 1) sh / (2 dh)),
// and every format picks the same pixels (24 bits take the general rows).
TEST(BlitterTest, ScaledCopyPicksPixelCentresAtAnyScale)
{
    struct Case {
        int sw, sh, dw, dh;
        bool mirrorX, mirrorY, key;
    };
    const Case cases[] = {
        {10, 7, 37, 9, false, false, false}, // up
        {37, 9, 10, 7, false, false, false}, // down, no whole factor
        {64, 5, 45, 5, false, false, true},  // keyed
        {5, 3, 40, 7, true, false, false},   // mirrored, up
        {41, 6, 29, 6, true, true, true},    // mirrored both ways, keyed
        {3, 2, 3, 4, true, false, true},     // mirrored at the same width, keyed
        {301, 2, 172, 3, false, false, false},
    };
    for (const Case& c : cases)
        for (int bits : {16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << ", " << bits
                                            << " bits" << (c.mirrorX ? ", mirrored" : "")
                                            << (c.mirrorY ? ", flipped" : "") << (c.key ? ", keyed" : ""));
            const int key = 0x1234, left = 2, top = 1;
            Pixels src(left + c.sw + 3, top + c.sh + 1, bits, 3, key);
            Pixels dst(c.dw + 3, c.dh + 2, bits, 77, 0);
            const Pixels before = dst;
            BlitCopy(dst.buf, BlitRect{1, 1, 1 + c.dw, 1 + c.dh}, src.buf,
                     BlitRect{left, top, left + c.sw, top + c.sh}, c.mirrorX, c.mirrorY, c.key, key, key);
            for (int y = 0; y < dst.buf.height; ++y)
                for (int x = 0; x < dst.buf.width; ++x) {
                    DWORD want = before.Get(x, y);
                    if (x >= 1 && x <= c.dw && y >= 1 && y <= c.dh) {
                        const int i = c.mirrorX ? c.dw - x : x - 1, j = c.mirrorY ? c.dh - y : y - 1;
                        const DWORD v = src.Get(left + int((2LL * i + 1) * c.sw / (2LL * c.dw)),
                                                top + int((2LL * j + 1) * c.sh / (2LL * c.dh)));
                        if (!c.key || v != DWORD(key))
                            want = v;
                    }
                    ASSERT_EQ(dst.Get(x, y), want) << "at " << x << ", " << y;
                }
        }
}

// Fills change the rectangle only, in every format, whether the value is
// one byte repeated or not; only the format's own bytes of the value count.
TEST(BlitterTest, FillWritesTheRectangleOnly)
{
    for (int bits : {16, 24, 32})
        for (DWORD value : {0x00000000u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0x00123456u, 0xAB0000ABu, 0x12343434u}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, 0x" << std::hex << value);
            Pixels p(9, 5, bits, 21, 0);
            const Pixels before = p;
            BlitFill(p.buf, BlitRect{2, 1, 8, 4}, value);
            const DWORD mask = bits == 32 ? 0xFFFFFFFFu : bits == 24 ? 0xFFFFFFu : 0xFFFFu;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x) {
                    const bool inside = x >= 2 && x < 8 && y >= 1 && y < 4;
                    ASSERT_EQ(p.Get(x, y), inside ? value & mask : before.Get(x, y)) << "at " << x << ", " << y;
                }
            // The padding at the end of each row stays as it was.
            for (int y = 0; y < 5; ++y)
                for (LONG b = 9 * (bits / 8); b < p.pitch; ++b)
                    ASSERT_EQ(p.data[size_t(y * p.pitch + b)], before.data[size_t(y * p.pitch + b)]);
        }
}

// A keyed blend gives what a keyed copy of the background over the
// foreground, then a plain blend, gives: the foreground under the key.
TEST(BlitterTest, KeyedBlendMatchesKeyedCopyThenBlend)
{
    struct Case {
        int bits;
        float a;
        DWORD low, high;
        bool inPlace;
    };
    const Case cases[] = {{32, 0.5f, 0x1234, 0x1234, true},  {32, 0.3f, 0x1234, 0x1234, false},
                          {32, 0.0f, 0x1000, 0x2000, true},  {32, 1.0f, 0x1234, 0x1234, true},
                          {16, 0.5f, 0x1234, 0x1234, true},  {16, 0.7f, 0x1000, 0x1300, false},
                          {24, 0.5f, 0x1234, 0x1234, true},  {24, 0.2f, 0x1234, 0x1234, false}};
    for (const Case& c : cases)
    for (int w : {3, 37}) { // past a whole number of vector steps, and only the rest
        SCOPED_TRACE(testing::Message() << c.bits << " bits, a " << c.a << (c.inPlace ? ", in place" : "") << ", "
                                        << w << " wide");
        const int h = 3;
        Pixels fg(w + 3, h + 1, c.bits, 5, c.low), bg(w + 1, h, c.bits, 11, c.low);
        for (int y = 0; y < h; y += 2)
            bg.Set(w, y, c.low); // a keyed last pixel

        // The reference: the background keyed over a copy of the foreground,
        // blended with the foreground.
        Pixels operand(w, h, c.bits, 0, 0);
        BlitCopy(operand.buf, BlitRect{0, 0, w, h}, fg.buf, BlitRect{2, 1, 2 + w, 1 + h}, false, false, false, 0, 0);
        BlitCopy(operand.buf, BlitRect{0, 0, w, h}, bg.buf, BlitRect{1, 0, 1 + w, h}, false, false, true, c.low,
                 c.high);
        Pixels want = fg;
        BlitBlend(want.buf, 2, 1, fg.buf, 2, 1, operand.buf, 0, 0, w, h, c.a);

        Pixels out = fg;
        if (c.inPlace) {
            BlitBlend(out.buf, 2, 1, out.buf, 2, 1, bg.buf, 1, 0, w, h, c.a, true, c.low, c.high);
        } else {
            Pixels other = fg;
            BlitBlend(out.buf, 2, 1, other.buf, 2, 1, bg.buf, 1, 0, w, h, c.a, true, c.low, c.high);
        }
        EXPECT_EQ(out.data, want.data);
    }
}

// The vector rows run in their 256-bit form where the processor has it and
// in their 128-bit one otherwise; each test walks both.
struct RowForms {
    RowForms() : was(BlitWideRows()) {}
    ~RowForms() { BlitSetWideRows(was); }
    bool was;
};

// A keyed copy of 16 and 32-bit rows, built from groups that are all key,
// hold no key, or mix both (on either side of a group edge), at widths that
// end inside a group and exactly on one, and a source and destination not
// aligned to a group: every pixel is the source's outside the key and the
// old destination's under it, and nothing outside the rectangle changes.
TEST(BlitterTest, KeyedCopySkipsKeyGroupsAndStoresPlainOnes)
{
    RowForms forms;
    struct Key {
        DWORD low, high;
    };
    const Key keys[] = {{0x1234, 0x1234}, {0x1000, 0x10FF}, {0, 0}};
    for (bool wide : {true, false})
    for (int bits : {16, 32})
    for (const Key& k : keys)
    for (int w : {1, 5, 8, 15, 16, 17, 31, 32, 33, 50}) {
        BlitSetWideRows(wide);
        SCOPED_TRACE(testing::Message() << (wide ? "wide, " : "narrow, ") << bits << " bits, key " << k.low << ".."
                                        << k.high << ", " << w << " wide");
        const int h = 3;
        Pixels src(w + 3, h, bits, 3, k.low), dst(w + 4, h + 2, bits, 77, 0);
        const DWORD plain = k.high + 1, other = k.low == 0 ? 0x4321 : k.low - 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Runs of 16 pixels: all key, no key, then a mix, shifted on
                // each row so that runs straddle the groups differently.
                const int run = ((x + 5 * y) / 16) % 3;
                const bool keyed = run == 0 || (run == 2 && (x + y) % 3 == 0);
                src.Set(2 + x, y, keyed ? k.low + DWORD(x) % (k.high - k.low + 1) : ((x & 1) ? plain : other));
            }
        const Pixels before = dst;
        BlitCopy(dst.buf, BlitRect{3, 1, 3 + w, 1 + h}, src.buf, BlitRect{2, 0, 2 + w, h}, false, false, true, k.low,
                 k.high);
        for (int y = 0; y < dst.buf.height; ++y)
            for (int x = 0; x < dst.buf.width; ++x) {
                DWORD want = before.Get(x, y);
                if (x >= 3 && x < 3 + w && y >= 1 && y < 1 + h) {
                    const DWORD v = src.Get(x - 1, y - 1);
                    if (v - k.low > k.high - k.low)
                        want = v;
                }
                ASSERT_EQ(dst.Get(x, y), want) << "at " << x << ", " << y;
            }
    }
}

// The 32-bit blend, keyed and not, in place and into a third buffer, gives
// (f * w + b * (256 - w) + 128) >> 8 in every byte (the unused top one too)
// at every width around the vector steps.
TEST(BlitterTest, Blend32GivesTheRoundedByteBlendInBothRowForms)
{
    RowForms forms;
    for (bool wide : {true, false})
    for (bool keyed : {false, true})
    for (bool inPlace : {false, true})
    for (float a : {0.0f, 0.3f, 0.5f, 1.0f})
    for (int w : {1, 3, 4, 7, 8, 9, 12, 17, 40}) {
        BlitSetWideRows(wide);
        SCOPED_TRACE(testing::Message() << (wide ? "wide" : "narrow") << (keyed ? ", keyed" : "")
                                        << (inPlace ? ", in place" : "") << ", a " << a << ", " << w << " wide");
        const DWORD key = 0x00ABCDEF;
        Pixels fg(w + 2, 2, 32, 5, 0), bg(w + 1, 2, 32, 9, key), out(w + 2, 2, 32, 13, 0);
        Pixels& o = inPlace ? fg : out;
        const Pixels f0 = fg, o0 = o;
        BlitBlend(o.buf, 1, 1, fg.buf, 1, 1, bg.buf, 0, 0, w, 1, a, keyed, key, key);
        const uint32_t wf = uint32_t(a * 256.0f + 0.5f);
        for (int x = 0; x < o.buf.width; ++x) {
            DWORD want = o0.Get(x, 1);
            if (x >= 1 && x < 1 + w) {
                const DWORD f = f0.Get(x, 1), b = bg.Get(x - 1, 0);
                want = 0;
                for (int s = 0; s < 32; s += 8)
                    want |= ((((f >> s) & 0xFF) * wf + ((b >> s) & 0xFF) * (256 - wf) + 128) >> 8) << s;
                if (keyed && b == key)
                    want = f;
            }
            ASSERT_EQ(o.Get(x, 1), want) << "at " << x;
        }
    }
}

// Enlarging by a whole factor (the rows that repeat each pixel k times) and
// the opaque stretch of the full-screen window pick the pixel centres of
// any other scale: column s0 + floor((2j + 1) sw / (2 dw)), the same for
// rows; the stretch converts 16 and 24 bits, sets the top byte, and
// touches nothing outside its rectangle. Made band by band (uneven bands,
// a band of one row among them) it gives the same pixels.
TEST(BlitterTest, EnlargingAndOpaqueStretchPickPixelCentres)
{
    RowForms forms;
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{13, 3, 26, 7}, {20, 2, 40, 4}, {9, 2, 27, 3}, {7, 3, 28, 3},
                          {64, 6, 128, 13}, {10, 5, 23, 11}, {40, 9, 13, 4}, {12, 4, 12, 9}};
    for (bool wide : {true, false})
    for (const Case& c : cases)
    for (int bits : {16, 24, 32})
    for (int mode : {0, 1, 2}) {
        const bool stretch = mode != 0;
        if (!stretch && bits != 32)
            continue;
        BlitSetWideRows(wide);
        SCOPED_TRACE(testing::Message() << (wide ? "wide, " : "narrow, ") << c.sw << "x" << c.sh << " to " << c.dw
                                        << "x" << c.dh << ", " << bits << " bits"
                                        << (mode == 1 ? ", stretch" : mode == 2 ? ", stretch in bands" : ""));
        const int left = 3, top = 1;
        Pixels src(left + c.sw + 2, top + c.sh + 1, bits, 3, 0x1234);
        Pixels dst(c.dw + 3, c.dh + 2, 32, 77, 0);
        const Pixels before = dst;
        const BlitRect dr{1, 1, 1 + c.dw, 1 + c.dh}, sr{left, top, left + c.sw, top + c.sh};
        if (mode == 1) {
            BlitStretchOpaque(dst.buf, dr, src.buf, sr);
        } else if (mode == 2) {
            const int cuts[] = {0, c.dh / 3, c.dh / 3 + 1, c.dh - 1, c.dh};
            for (int b = 0; b + 1 < 5; ++b)
                BlitStretchOpaqueRows(dst.buf, dr, src.buf, sr, cuts[b], cuts[b + 1]);
        } else
            BlitCopy(dst.buf, dr, src.buf, sr, false, false, false, 0, 0);
        for (int y = 0; y < dst.buf.height; ++y)
            for (int x = 0; x < dst.buf.width; ++x) {
                DWORD want = before.Get(x, y);
                if (x >= 1 && x <= c.dw && y >= 1 && y <= c.dh) {
                    const DWORD v = src.Get(left + int((2LL * (x - 1) + 1) * c.sw / (2LL * c.dw)),
                                            top + int((2LL * (y - 1) + 1) * c.sh / (2LL * c.dh)));
                    want = stretch ? BlitPixelToRgb(bits, v) | 0xFF000000u : v;
                }
                ASSERT_EQ(dst.Get(x, y), want) << "at " << x << ", " << y;
            }
    }
}

} // namespace
