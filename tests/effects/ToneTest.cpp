// Aqua, morphology and tone curves: exact results on small pictures, borders,
// progress, cancel and the runs that fail as a whole.
#include "RoutineFixture.h"

#include <climits>

using namespace routinetest;
using namespace FilterEngine::detail;

namespace {

std::vector<Px> Grid5(const int (&blue)[25], const int (&green)[25], const int (&red)[25])
{
    std::vector<Px> out;
    for (int i = 0; i < 25; ++i) out.emplace_back(blue[i], green[i], red[i]);
    return out;
}

TEST(Tone, AquaPicksTheCalmestWindowPerChannel)
{
    // Blue: the upper-left window is the calmest (mean 9 \ 9 = 1).
    const int blue[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 90, 90, 0, 0, 90, 90, 90, 0, 0, 90, 90, 90};
    // Green: upper-right (mean 10) and lower-left (mean 26) tie at deviation 16; the first wins.
    const int green[25] = {200, 200, 9, 9, 9, 200, 200, 9, 9, 9, 27, 27, 18, 9, 9, 27, 27, 27, 200, 200, 27, 27, 27, 200, 200};
    // Red: only the lower-right window is calm (mean 696 \ 9 = 77).
    const int red[25] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 80, 77, 77, 255, 0, 77, 77, 77, 0, 255, 77, 77, 77};
    const auto in = Grid5(blue, green, red);
    auto out = in;
    out[12] = Px(1, 10, 77);
    ExpectCases({{"aqua 5x5", Aqua, 0, 5, 5, in, out}});
}

TEST(Tone, ExactResults)
{
    const Px a(10, 200, 30), b(20, 100, 60);
    ExpectCases({
        // Too small for Aqua's two-pixel margin, or uniform: unchanged.
        {"aqua 4x4", Aqua, 0, 4, 4, Varied(4, 4), Varied(4, 4)},
        {"aqua 1x1", Aqua, 0, 1, 1, {Px(1, 2, 3)}, {Px(1, 2, 3)}},
        {"aqua uniform", Aqua, 0, 5, 5, std::vector<Px>(25, Px(9, 99, 199)), std::vector<Px>(25, Px(9, 99, 199))},

        // A white pixel grows into a 3 x 3 square, cut off at a corner.
        {"dilate centre", Dilate, 0, 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, std::vector<Px>(9, Px(255))},
        {"dilate corner", Dilate, 0, 3, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {255, 255, 0, 255, 255, 0, 0, 0, 0}},
        {"dilate per channel", Dilate, 0, 2, 1, {a, b}, {Px(20, 200, 60), Px(20, 200, 60)}},
        {"dilate 1x1", Dilate, 0, 1, 1, {a}, {a}},

        // Erode never touches the outermost rows and columns.
        {"erode centre", Erode, 0, 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, std::vector<Px>(9, Px(0))},
        {"erode border", Erode, 0, 3, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"erode minimum", Erode, 0, 3, 3, {9, 8, 7, 6, 50, 4, 3, 2, 1}, {9, 8, 7, 6, 1, 4, 3, 2, 1}},
        {"erode 1x1", Erode, 0, 1, 1, {a}, {a}},

        // Own value minus the smallest around it; a uniform area turns black.
        {"contour row", ConnectedContour, 0, 3, 1, {10, 50, 30}, {0, 40, 0}},
        {"contour square", ConnectedContour, 0, 2, 2, {100, 40, 70, 90}, {60, 0, 30, 50}},
        {"contour uniform", ConnectedContour, 0, 2, 2, std::vector<Px>(4, Px(1, 2, 3)), std::vector<Px>(4, Px(0))},

        // Each channel stretched on its own and rounded: 38.25, 12.75, 42.5 (to 42), 127.5 (to 128).
        {"stretch", ContrastStretch, 0, 4, 1, {Px(0, 10, 100), Px(128, 13, 101), Px(255, 30, 106), Px(1, 11, 103)},
         {Px(0, 0, 0), Px(128, 38, 42), Px(255, 255, 255), Px(1, 13, 128)}},

        // Saturation: grey 70; -100 gives the grey, 50 moves half as far again.
        {"saturation -100", Saturation, -100, 1, 1, {Px(30, 60, 120)}, {Px(70)}},
        {"saturation 50", Saturation, 50, 1, 1, {Px(30, 60, 120)}, {Px(10, 55, 145)}},
        {"saturation clamps", Saturation, 100, 1, 1, {Px(10, 60, 230)}, {Px(0, 20, 255)}},
        {"saturation grey", Saturation, 50, 1, 1, {Px(77)}, {Px(77)}},
        // The factor 0.15 as a single: 101 + 1.50000006 and 81 - 1.50000006 round
        // away from the halves a double factor would give (102 and 80).
        {"saturation single factor", Saturation, 15, 1, 1, {Px(101, 91, 81)}, {Px(103, 91, 79)}},

        {"gamma 100", GammaCorrection, 100, 3, 1, Varied(3, 1), Varied(3, 1)},
        {"gamma 50", GammaCorrection, 50, 2, 1, {Px(0, 128, 200), Px(255)}, {Px(0, 64, 157), Px(255)}},
        {"gamma 200", GammaCorrection, 200, 1, 1, {Px(64, 255, 1)}, {Px(128, 255, 16)}},
        // A negative gamma is fine where every channel stays in range.
        {"gamma negative on white", GammaCorrection, -100, 1, 1, {Px(255)}, {Px(255)}},

        // Missing right or lower neighbours count as no difference.
        {"neon", Neon, 0, 2, 2, {10, 13, 14, 10}, {10, 6, 8, 0}},
        {"neon clamps", Neon, 0, 2, 1, {0, 255}, {255, 0}},
        {"neon 1x1", Neon, 0, 1, 1, {Px(1, 2, 3)}, {Px(0)}},
    });
}

TEST(Tone, Grid3dArms)
{
    const Px A(21, 40, 60), Bn(30, 50, 70), C(100, 110, 120), D(200, 210, 220), E(5, 6, 7);
    const auto less20 = [](Px p) { return Px(p.b - 20, p.g - 20, p.r - 20); };
    ExpectCases({
        {"p 0", Grid3d, 0, 3, 3, Varied(3, 3), Varied(3, 3)},
        // Later arms stand: a horizontal gap takes the node to its right, a vertical one the node below.
        {"p 1 on 3x3", Grid3d, 1, 3, 3, {A, E, Bn, E, E, E, C, E, D},
         {A, less20(Bn), Bn, less20(C), E, less20(D), C, less20(D), D}},
        // Beyond the last node the arm keeps that node's colour; the picture's edge clips arms.
        {"p 2 row", Grid3d, 2, 5, 1, {A, E, E, Bn, E}, {A, less20(Bn), less20(Bn), Bn, less20(Bn)}},
        {"p 2 column", Grid3d, 2, 1, 5, {A, E, E, Bn, E}, {A, less20(Bn), less20(Bn), Bn, less20(Bn)}},
        // Blue 10 darkens below 0: that channel keeps what the node before wrote.
        {"channel below 20", Grid3d, 1, 3, 1, {Px(30, 40, 50), E, Px(10, 100, 200)}, {Px(30, 40, 50), Px(10, 80, 180), Px(10, 100, 200)}},
        // Arms far longer than the picture, and a spacing whose step overflows.
        {"p long", Grid3d, 1000000, 3, 2, {A, E, E, E, E, E}, {A, less20(A), less20(A), less20(A), E, E}},
        {"p max", Grid3d, INT_MAX, 3, 2, {A, E, E, E, E, E}, {A, less20(A), less20(A), less20(A), E, E}},
        {"p negative", Grid3d, -1, 3, 3, Varied(3, 3), Varied(3, 3)},
    });
}

TEST(Tone, AddNoiseDrawsThreeNumbersPerPixel)
{
    struct NoiseCase {
        const char* name;
        int p;
        std::vector<float> draws;
        Px in;
        Px out;
    };
    const std::vector<NoiseCase> cases = {
        // 100 + r * 101 - 50, drawn for blue, green, red in turn; 100.5 goes to 100.
        {"p 50", 50, {0.0f, 0.5f, 0.25f}, Px(100), Px(50, 100, 75)},
        {"p 50 clamps", 50, {0.99609375f, 0.0f, 0.5f}, Px(250, 10, 0), Px(255, 0, 0)},
        // p = 0 never lowers: 7.5 goes to 8, 6.5 to 6, 255 stays.
        {"p 0", 0, {0.5f, 0.5f, 0.75f}, Px(7, 6, 255), Px(8, 6, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineFixture f(1, 1, {c.in});
        f.random.values = c.draws;
        f.Call(AddNoise, c.p);
        EXPECT_EQ(f.At(1, 1), c.out);
        EXPECT_EQ(f.random.draws, 3);
    }
    RoutineFixture f(3, 2, Varied(3, 2));
    f.Call(AddNoise, 5);
    EXPECT_EQ(f.random.draws, 18);
    EXPECT_TRUE(f.UntouchedBytesKept());
}

TEST(Tone, FailingRunsThrowBeforeTheirFirstWrite)
{
    struct FailCase {
        const char* name;
        Routine routine;
        int p;
        int w;
        int h;
        std::vector<Px> in;
        int progress; // the last value written before the failure
    };
    const std::vector<FailCase> cases = {
        {"stretch without red", ContrastStretch, 0, 2, 1, {Px(0, 10, 0), Px(255, 20, 0)}, 10},
        {"stretch uniform", ContrastStretch, 0, 2, 2, std::vector<Px>(4, Px(128)), 10},
        {"stretch 1x1", ContrastStretch, 0, 1, 1, {Px(1, 2, 3)}, 10},
        {"gamma 0", GammaCorrection, 0, 2, 1, {Px(1), Px(2)}, -1},
        // A negative gamma lifts a mid grey above 255.
        {"gamma negative", GammaCorrection, -100, 1, 1, {Px(128)}, -1},
        // 2p + 1 overflows a 32-bit integer.
        {"noise amplitude", AddNoise, 1073741824, 1, 1, {Px(1)}, -1},
        // The saturated value no longer fits a 32-bit integer.
        {"saturation factor", Saturation, 2000000000, 1, 1, {Px(255, 0, 0)}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineFixture f(c.w, c.h, c.in);
        EXPECT_THROW(f.Call(c.routine, c.p), FilterFailure);
        EXPECT_EQ(f.Pixels(), c.in);
        EXPECT_EQ(f.progress, c.progress);
    }
}

TEST(Tone, ProgressAfterRowsPixelsAndNodes)
{
    ExpectProgress({
        {"aqua rows 3 to 4", Aqua, 0, 5, 6, {50, 66, 100}},
        {"aqua too small", Aqua, 0, 4, 4, {100}},
        {"dilate", Dilate, 0, 2, 3, {33, 66, 100, 100}},
        {"erode inner row", Erode, 0, 3, 3, {66, 100}},
        {"contour", ConnectedContour, 0, 2, 3, {33, 66, 100, 100}},
        {"stretch", ContrastStretch, 0, 2, 3, {3, 6, 10, 10, 40, 70, 100, 100}},
        {"noise", AddNoise, 5, 2, 3, {33, 66, 100, 100}},
        {"saturation", Saturation, 20, 2, 3, {33, 66, 100, 100}},
        {"gamma", GammaCorrection, 50, 2, 3, {33, 66, 100, 100}},
        // Neon after every pixel, 3d Grid after every node; neither yields at the end.
        {"neon", Neon, 0, 2, 2, {50, 50, 100, 100}},
        {"grid", Grid3d, 1, 3, 3, {33, 33, 100, 100}},
    });
}

TEST(Tone, CancelStopsAfterThePixelThatSawIt)
{
    ExpectCancelled(
        {
            {"dilate after row 1", Dilate, 0, 1, 5, true},
            {"contour after row 2", ConnectedContour, 0, 2, 9, true},
            {"stretch in the first pass", ContrastStretch, 0, 1, 0, true},
            {"stretch after the first pass", ContrastStretch, 0, 4, 1, true},
            {"noise after row 1", AddNoise, 20, 1, 5, true},
            {"saturation after row 1", Saturation, 50, 1, 5, true},
            {"gamma after row 1", GammaCorrection, 40, 1, 5, true},
            {"neon after pixel 1", Neon, 0, 1, 2, false},
            {"neon after pixel 6", Neon, 0, 6, 7, false},
        },
        4, 3);
    // Erode starts at row 2, column 2: (2, 3) is the pixel after its first yield.
    ExpectCancelled({{"erode after row 2", Erode, 0, 1, 10, true}}, 4, 4);
}

TEST(Tone, AquaCancelStopsAfterOneChannel)
{
    const auto in = Varied(6, 6, 3);
    RoutineFixture full(6, 6, in);
    full.Call(Aqua);
    RoutineFixture cut(6, 6, in);
    cut.cancelAtYield = 1; // after row 3
    cut.Call(Aqua);
    EXPECT_EQ(cut.At(3, 3), full.At(3, 3));
    EXPECT_EQ(cut.At(4, 3), full.At(4, 3));
    const Px src = in[3 * 6 + 2];
    EXPECT_EQ(cut.At(3, 4), Px(full.At(3, 4).b, src.g, src.r));
    EXPECT_NE(full.At(3, 4), Px(full.At(3, 4).b, src.g, src.r));
    EXPECT_EQ(cut.At(4, 4), in[3 * 6 + 3]);
    EXPECT_EQ(cut.progress, 100);
    EXPECT_EQ(cut.yields, (std::vector<int>{50, 100}));
}

TEST(Tone, Grid3dCancelStopsAfterTheNodeThatSawIt)
{
    // Cancelled during the yield after node (1, 1): node (3, 1) still draws, then the poll stops the run.
    const Px A(21, 40, 60), E(5, 6, 7);
    RoutineFixture f(3, 3, {A, E, Px(90), E, E, E, Px(90), E, Px(90)});
    f.cancelAtYield = 1;
    f.Call(Grid3d, 1);
    EXPECT_EQ(f.Pixels(), (std::vector<Px>{A, Px(70), Px(90), Px(1, 20, 40), E, Px(70), Px(90), E, Px(90)}));
    EXPECT_EQ(f.progress, 100);
    EXPECT_EQ(f.yields.size(), 1u);
}

}
