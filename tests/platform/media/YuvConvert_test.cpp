/*
 * Converts random YUV 4:2:0 planes to 32-bit pixels at several widths and compares each pixel with
 * the conversion formula worked out in floating point.
 */
#include "platform/media/YuvConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using velmedia::YuvPlanes;

namespace {

// Clamps before rounding: -12.4 gives 0 and 300 gives 255.
int Channel(double v)
{
    return static_cast<int>(std::lround(std::min(255.0, std::max(0.0, v))));
}

}  // namespace

TEST(YuvConvert, MatchesTheLimitedRangeFormulaAtEveryPixel)
{
    // Odd sizes and widths past one vector step check the chroma pairing and
    // the order of pixels within a step; the padding checks the pitches.
    for (int width : {1, 15, 16, 31, 32, 37, 64, 95}) {
        // Five rows need three chroma rows, the last serving one row. Width 37 gives pitches of
        // 44, 22 and 160 bytes.
        const int height = 5, yPitch = width + 7, cPitch = (width + 1) / 2 + 3, dstPitch = width * 4 + 12;
        // Seeding with the width makes a failure repeatable.
        std::mt19937 rng(width);
        std::vector<uint8_t> y(static_cast<size_t>(yPitch) * height), u(static_cast<size_t>(cPitch) * 3),
            v(static_cast<size_t>(cPitch) * 3);
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane)
                b = static_cast<uint8_t>(rng());
        // The fill value shows later which bytes were left untouched.
        std::vector<uint8_t> out(static_cast<size_t>(dstPitch) * height, 0xEE);
        YuvPlanes planes = {y.data(), u.data(), v.data(), yPitch, cPitch, cPitch};
        velmedia::Yuv420ToXrgb32(planes, width, height, out.data(), dstPitch);

        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                // Black is 16 and white 235: 1.164383 * 219 = 255.
                double Y = y[static_cast<size_t>(row * yPitch + x)] - 16.0;
                // Each chroma sample serves a block of two by two pixels, so columns 2 and 3 both
                // read sample 1.
                double U = u[static_cast<size_t>((row / 2) * cPitch + x / 2)] - 128.0;
                double V = v[static_cast<size_t>((row / 2) * cPitch + x / 2)] - 128.0;
                int r = Channel(1.164383 * Y + 1.596027 * V);
                int g = Channel(1.164383 * Y - 0.391762 * U - 0.812968 * V);
                int b = Channel(1.164383 * Y + 2.017232 * U);
                const uint8_t* p = &out[static_cast<size_t>(row * dstPitch + x * 4)];
                // Bytes run blue, green, red; a difference of 1 allows for rounding.
                ASSERT_NEAR(p[0], b, 1) << width << " " << x << "," << row;
                ASSERT_NEAR(p[1], g, 1) << width << " " << x << "," << row;
                ASSERT_NEAR(p[2], r, 1) << width << " " << x << "," << row;
                ASSERT_EQ(p[3], 0) << "the unused byte is zero";
            }
        // Nothing is written past a row's pixels.
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(out[static_cast<size_t>(row * dstPitch + width * 4)], 0xEE);
    }
}
