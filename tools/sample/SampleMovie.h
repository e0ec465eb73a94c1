// The sample project's movie, encoded here so that the project depends on
// nothing but this tool.
#pragma once

#include <string>

// Size, rate and length of the movie.
constexpr int kSampleMovieWidth = 160;
constexpr int kSampleMovieHeight = 120;
constexpr int kSampleMovieFps = 10;
constexpr int kSampleMovieFrames = 30;

// The colour (0xRRGGBB) of pixel (x, y) in frame n: a dark blue ground, a
// bright bar that sweeps from left to right over the movie's length and a
// square in the lower half whose red level counts the frames.
unsigned SampleMoviePixel(int n, int x, int y);

// Writes the movie as an AVI file of MPEG-4 part 2 video, without sound.
// The bytes depend only on the frames: the encoder and the container run in
// their bit-exact modes on one thread. Returns an empty text on success, else
// what went wrong (the file is then removed).
std::string WriteSampleMovie(const std::string& path);
