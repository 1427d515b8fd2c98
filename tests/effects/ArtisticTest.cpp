// Mirrors and artistic effects: exact results on small pictures, the values
// that cannot be stored, borders, progress and cancel.
#include "RoutineFixture.h"

#include <climits>

using namespace routinetest;
using namespace FilterEngine::detail;

namespace {

const Px A(1, 2, 3), Bp(4, 5, 6), C(7, 8, 9), D(10, 11, 12);

// A 4 x 8 picture whose grey is 10 * row + column.
std::vector<Px> RowsAndColumns()
{
    std::vector<Px> out;
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 4; ++x) out.emplace_back(10 * y + x);
    return out;
}

TEST(Artistic, Mirrors)
{
    ExpectCases({
        {"LR even", MirrorLR, 0, 4, 1, {A, Bp, C, D}, {A, Bp, Bp, A}},
        {"RL even", MirrorRL, 0, 4, 1, {A, Bp, C, D}, {D, C, C, D}},
        {"LR odd", MirrorLR, 0, 3, 1, {A, Bp, C}, {A, Bp, A}},
        {"RL odd", MirrorRL, 0, 3, 1, {A, Bp, C}, {C, Bp, C}},
        {"TD even", MirrorTD, 0, 1, 4, {A, Bp, C, D}, {A, Bp, Bp, A}},
        {"DT even", MirrorDT, 0, 1, 4, {A, Bp, C, D}, {D, C, C, D}},
        {"TD odd", MirrorTD, 0, 1, 3, {A, Bp, C}, {A, Bp, A}},
        {"DT odd", MirrorDT, 0, 1, 3, {A, Bp, C}, {C, Bp, C}},
        // Each row (or column) is mirrored on its own.
        {"LR two rows", MirrorLR, 0, 2, 2, {A, Bp, C, D}, {A, A, C, C}},
        {"DT two columns", MirrorDT, 0, 2, 2, {A, Bp, C, D}, {C, D, C, D}},
        // One pixel wide or high: nothing to mirror.
        {"LR one wide", MirrorLR, 0, 1, 3, {A, Bp, C}, {A, Bp, C}},
        {"RL one wide", MirrorRL, 0, 1, 3, {A, Bp, C}, {A, Bp, C}},
        {"TD one high", MirrorTD, 0, 3, 1, {A, Bp, C}, {A, Bp, C}},
        {"DT one high", MirrorDT, 0, 3, 1, {A, Bp, C}, {A, Bp, C}},
    });
}

TEST(Artistic, ChannelMaps)
{
    ExpectCases({
        // 0 -> 0, 1 -> 254, 2..127 kept (their products exceed 255); above 127 v / (255 - v)
        // with halves to even (153 -> 1.5 -> 2, 253 -> 126.5 -> 126); 255 kept.
        {"art", Art, 0, 4, 1, {Px(0, 1, 100), Px(128, 152, 153), Px(200, 253, 254), Px(255, 2, 127)},
         {Px(0, 254, 100), Px(1, 1, 2), Px(4, 126, 254), Px(255, 2, 127)}},
        {"stranges 1", Stranges, 1, 1, 1, {Px(200, 100, 128)}, {Px(55, 100, 127)}},
        {"stranges 50", Stranges, 50, 1, 1, {Px(200, 100, 255)}, {Px(251, 2, 250)}},
        {"stranges halves", Stranges, 2, 1, 1, {Px(101, 103, 201)}, {Px(50, 52, 154)}},
        // A divisor of 0 fails for every value; a negative one gives values outside a channel.
        {"stranges 0", Stranges, 0, 1, 1, {Px(0, 100, 200)}, {Px(0, 100, 200)}},
        {"stranges -1", Stranges, -1, 1, 1, {Px(0, 100, 200)}, {Px(0, 100, 200)}},
        {"fog 50", Fog, 50, 2, 1, {Px(0, 100, 200), Px(255, 127, 128)}, {Px(50, 127, 150), Px(205, 127, 127)}},
        {"fog 0", Fog, 0, 1, 1, {Px(0, 100, 200)}, {Px(0, 100, 200)}},
        {"fog 128", Fog, 128, 1, 1, {Px(0, 255, 128)}, {Px(127)}},
        // A negative step moves away from 127 until the value leaves a channel.
        {"fog -10", Fog, -10, 1, 1, {Px(100, 250, 5)}, {Px(90, 250, 5)}},
        // A step that overflows leaves the value as it was.
        {"fog max", Fog, INT_MAX, 1, 1, {Px(0, 5, 200)}, {Px(127, 5, 127)}},
    });
}

TEST(Artistic, Snow)
{
    const Px X(33, 44, 55), Y(66, 77, 88);
    ExpectCases({
        // v + 2 (v - n) against the upper-left neighbour: 180, |-30| and 400 limited to 255;
        // the first row and column keep their values.
        {"gain 2", Snow, 2, 2, 2, {Px(60, 90, 100), X, Y, Px(100, 50, 200)}, {Px(60, 90, 100), X, Y, Px(180, 30, 255)}},
        {"uniform", Snow, 50, 3, 3, std::vector<Px>(9, Px(9, 99, 199)), std::vector<Px>(9, Px(9, 99, 199))},
        {"large gain", Snow, 1000, 2, 2, {0, 5, 77, 10}, {0, 5, 77, 255}},
        // The sum overflows: the channel keeps the sum of the previous pixel, (1, 2).
        {"overflow", Snow, 1 << 30, 2, 2, {0, 5, 77, 10}, {0, 5, 77, 77}},
        // (2^30 + 1) * (2 - 4) overflows though the sum 2 - 2^31 - 2 would fit: the product alone fails.
        {"product overflows", Snow, (1 << 30) + 1, 2, 2, {4, 5, 77, 2}, {4, 5, 77, 77}},
    });
}

TEST(Artistic, WaveShiftsColumns)
{
    // Column shifts with p = 5: sin 1 -> down 4, sin 2 -> down 5, sin 3 -> down 1,
    // sin 4 -> up 4. Rows that nothing reaches keep their values.
    const std::vector<Px> expected = {
        11, 12, 13, 54, //
        21, 22, 13, 64, //
        31, 32, 23, 74, //
        41, 42, 33, 84, //
        11, 52, 43, 54, //
        21, 12, 53, 64, //
        31, 22, 63, 74, //
        41, 32, 73, 84, //
    };
    ExpectCases({
        {"p 5", Wave, 5, 4, 8, RowsAndColumns(), expected},
        {"p 0", Wave, 0, 4, 8, RowsAndColumns(), RowsAndColumns()},
        // Every row is pushed far outside the picture.
        {"p max", Wave, INT_MAX, 4, 8, RowsAndColumns(), RowsAndColumns()},
    });
}

TEST(Artistic, ColourMixes)
{
    ExpectCases({
        // Sepia: grey 60 passes the first two tone steps, 181 the last two.
        {"sepia", Sepia, 0, 5, 1, {Px(0), Px(255), Px(100), Px(60), Px(180)},
         {Px(0), Px(237, 255, 255), Px(85, 100, 115), Px(46, 60, 76), Px(143, 181, 225)}},
        // Rect on a row: missing neighbours repeat the colour taken before them;
        // -45.5 goes to -46, whose borrow shows in green and blue.
        {"rect row", Rect, 0, 3, 1, {Px(0, 0, 100), Px(0, 0, 40), Px(0, 0, 42)}, {Px(0, 0, 60), Px(255, 255, 0), Px(0, 0, 2)}},
        {"rect column", Rect, 0, 1, 3, {Px(0, 0, 100), Px(0, 0, 40), Px(0, 0, 42)}, {Px(0, 0, 30), Px(255, 255, 0), Px(0)}},
        {"rect green", Rect, 0, 2, 1, {Px(0, 1, 0), Px(0)}, {Px(0, 1, 0), Px(255, 255, 0)}},
        {"rect uniform", Rect, 0, 2, 2, std::vector<Px>(4, Px(10, 20, 30)), std::vector<Px>(4, Px(0))},
        {"rect 1x1", Rect, 0, 1, 1, {Px(10, 20, 30)}, {Px(0)}},
        // Comic: 78, 54, 47 -> 60; with a negative mix 25, 41, 62 -> 43; white and black stay.
        // Yellow mixes 762, 1509 and 4403, limited only at the end (limited at once it would give 85).
        {"comic", Comic, 0, 5, 1, {Px(100), Px(200, 10, 50), Px(255), Px(0), Px(0, 255, 255)},
         {Px(60), Px(43), Px(255), Px(0), Px(255)}},
        // Ice: 150, 225, 412; with halves 15, 7.5 -> 8, 40.5 -> 40. Green: red 382.5 -> 382
        // takes part unlimited, so green is 190.5 -> 190.
        {"ice", Ice, 0, 5, 1, {Px(100), Px(50, 60, 120), Px(255), Px(0), Px(0, 255, 0)},
         {Px(255, 225, 150), Px(40, 8, 15), Px(255), Px(0), Px(255, 190, 255)}},
    });
}

TEST(Artistic, ProgressAfterRowsWithoutAFinalYield)
{
    ExpectProgress({
        {"mirror RL", MirrorRL, 0, 3, 3, {33, 66, 100}},
        // The vertical mirrors visit only the upper half of the rows.
        {"mirror DT", MirrorDT, 0, 2, 4, {25, 50}},
        {"mirror TD odd", MirrorTD, 0, 2, 5, {20, 40}},
        {"art", Art, 0, 2, 3, {33, 66, 100}},
        {"wave", Wave, 5, 1, 2, {50, 100}},
        {"ice", Ice, 0, 3, 4, {25, 50, 75, 100}},
    });
}

TEST(Artistic, CancelStopsAfterThePixelThatSawIt)
{
    ExpectCancelled(
        {
            {"stranges", Stranges, 3, 1, 5, false},
            {"fog", Fog, 30, 2, 9, false},
            {"sepia", Sepia, 0, 1, 5, false},
            {"rect", Rect, 0, 1, 5, false},
            {"comic", Comic, 0, 1, 5, false},
            {"ice", Ice, 0, 2, 9, false},
        },
        4, 3);
}

TEST(Artistic, MirrorCancelKeepsTheRestOfTheRow)
{
    RoutineFixture f(4, 2, {A, Bp, C, D, A, Bp, C, D});
    f.cancelAtYield = 1;
    f.Call(MirrorLR);
    EXPECT_EQ(f.Pixels(), (std::vector<Px>{A, Bp, Bp, A, A, Bp, C, A}));
    EXPECT_EQ(f.progress, 100);
    EXPECT_EQ(f.yields.size(), 1u);
}

}
