// Black-and-white dithering: exact results on small pictures, the thresholds,
// the carried and spread errors, progress, cancel and the failing divisor.
#include "RoutineFixture.h"

#include <algorithm>

using namespace routinetest;
using namespace FilterEngine::detail;

namespace {

constexpr int B = 0;
constexpr int Wh = 255;

TEST(Dither, ExactResults)
{
    ExpectCases({
        // Ordered dither: level 9 (grey 128) is black where the threshold is 10 or more;
        // the matrix's columns run down the picture.
        {"ordered grey 128", BWOrderedDither, 0, 4, 4, std::vector<Px>(16, Px(128)),
         {Wh, B, Wh, B, Wh, Wh, B, Wh, Wh, B, Wh, B, B, Wh, B, Wh}},
        {"ordered one row", BWOrderedDither, 0, 4, 1, std::vector<Px>(4, Px(128)), {Wh, B, Wh, B}},
        {"ordered one column", BWOrderedDither, 0, 1, 4, std::vector<Px>(4, Px(128)), {Wh, Wh, Wh, B}},
        // Level 1 is never below a threshold of 1, which repeats every 4 pixels.
        {"ordered black", BWOrderedDither, 0, 5, 5, std::vector<Px>(25, Px(0)),
         {Wh, B, B, B, Wh, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, Wh, B, B, B, Wh}},
        {"ordered white", BWOrderedDither, 0, 2, 2, std::vector<Px>(4, Px(255)), std::vector<Px>(4, Px(Wh))},
        // The level comes from the channel sum: red 47 alone is level 1, red 255 alone level 6.
        {"ordered channel sum", BWOrderedDither, 0, 2, 1, {Px(0, 0, 47), Px(0, 0, 255)}, {Wh, B}},

        // Enhanced diffusion: mean 49; the centre is sharpened to 35 and, with the
        // carried 12, stays below the mean (unsharpened it would be white).
        {"enhanced 3x3", BWEnhancedDiffusion, 0, 3, 3, {10, 20, 30, 40, 47, 60, 70, 80, 90},
         {B, B, B, B, B, Wh, B, Wh, B}},
        {"enhanced black", BWEnhancedDiffusion, 0, 3, 2, std::vector<Px>(6, Px(0)), std::vector<Px>(6, Px(Wh))},
        {"enhanced 1x1", BWEnhancedDiffusion, 0, 1, 1, {Px(3, 90, 200)}, {Wh}},

        // Floyd-Steinberg with p = 15: the carried error is used as e * 10 \ 15.
        {"floyd one row", BWFloydSteinberg, 15, 3, 1, {100, 100, 130}, {B, Wh, B}},
        // With p = 10 the buffered sums are used as they are. Mean 100: (2,1) receives
        // exactly 7 and (1,2) exactly 5 - 29 (truncated, not floored), landing on the mean.
        {"floyd terms", BWFloydSteinberg, 10, 2, 2, {16, 93, 124, 168}, {B, Wh, Wh, B}},
        {"floyd black", BWFloydSteinberg, 15, 2, 2, std::vector<Px>(4, Px(0)), std::vector<Px>(4, Px(Wh))},
        // An error of -1 spreads nothing.
        {"floyd grey 254", BWFloydSteinberg, 15, 3, 3, std::vector<Px>(9, Px(254)), std::vector<Px>(9, Px(Wh))},
        {"floyd 1x1", BWFloydSteinberg, 15, 1, 1, {Px(37)}, {Wh}},
        // Burkes, p = 10, mean 100: (2,1), (3,1), (1,2) and (2,2) each land on the mean
        // only with every term in its place and truncated on its own.
        {"burkes terms", BWBurke, 10, 3, 2, {32, 92, 134, 120, 191, 34}, {B, Wh, Wh, Wh, Wh, B}},
        // One row: only the terms along the row are spread.
        {"burkes one row", BWBurke, 15, 4, 1, {100, 120, 120, 120}, {B, Wh, B, Wh}},
        // Stucki, p = 10, mean 100: (2,3) lands on the mean only with the terms two rows down.
        {"stucki terms", BWStucki, 10, 3, 3, {42, 92, 125, 113, 168, 100, 60, 159, 45},
         {B, Wh, Wh, Wh, Wh, B, B, Wh, B}},
        {"stucki one row", BWStucki, 15, 4, 1, {100, 120, 120, 120}, {B, Wh, B, Wh}},
    });
}

TEST(Dither, UniformGreyHalfBlackUnderFloydSteinberg)
{
    auto f = RoutineFixture::Uniform(8, 8, Px(128));
    f.Call(BWFloydSteinberg, 15);
    const auto pixels = f.Pixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Px(B)), 32);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Px(Wh)), 32);
    EXPECT_EQ(f.At(1, 1), Px(Wh)); // the mean is the picture's own grey
}

// The mean of a picture lighter in total than a 32-bit sum holds.
TEST(Dither, LargeLightPictureDoesNotOverflowTheMean)
{
    const int w = 8421505; // 255 * w > 2147483647
    auto f = RoutineFixture::Uniform(w, 1, Px(255));
    EXPECT_NO_THROW(f.Call(BWEnhancedDiffusion));
    EXPECT_EQ(f.At(1, 1), Px(Wh));
    EXPECT_EQ(f.At(w, 1), Px(Wh));
    EXPECT_EQ(f.progress, 100);
}

TEST(Dither, ZeroDivisorFailsBeforeWritingAnything)
{
    for (Routine routine : {BWFloydSteinberg, BWBurke, BWStucki}) {
        RoutineFixture f(3, 2, Varied(3, 2));
        EXPECT_THROW(f.Call(routine, 0), FilterFailure);
        EXPECT_EQ(f.Pixels(), f.SourcePixels());
        EXPECT_EQ(f.progress, 10);
    }
}

TEST(Dither, ProgressAfterPassesAndRows)
{
    ExpectProgress({
        {"enhanced", BWEnhancedDiffusion, 0, 2, 3, {5, 36, 68, 100, 100}},
        {"ordered", BWOrderedDither, 0, 2, 3, {33, 66, 100, 100}},
        {"floyd", BWFloydSteinberg, 15, 2, 3, {2, 10, 40, 70, 100, 100}},
        {"burkes", BWBurke, 15, 2, 3, {3, 10, 40, 70, 100, 100}},
        {"stucki", BWStucki, 15, 2, 3, {3, 10, 40, 70, 100, 100}},
    });
}

TEST(Dither, CancelStopsAfterThePixelThatSawIt)
{
    ExpectCancelled(
        {
            {"ordered after row 1", BWOrderedDither, 0, 1, 5, true},
            {"enhanced after the mean", BWEnhancedDiffusion, 0, 1, 1, true},
            {"enhanced after row 1", BWEnhancedDiffusion, 0, 2, 5, true},
            // Seen in the first pass: nothing is changed.
            {"floyd in the first pass", BWFloydSteinberg, 15, 1, 0, true},
            {"floyd after the mean", BWFloydSteinberg, 15, 2, 1, true},
            {"burkes after row 1", BWBurke, 15, 3, 5, true},
            {"stucki after row 2", BWStucki, 15, 4, 9, true},
        },
        4, 3);
}

}
