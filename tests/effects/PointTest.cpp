// Point colour and tone effects, their failures and the row-wise cancel of
// B&W Nearest Color.
#include "EngineFixture.h"

#include "platform/dlg/Prompter.h"

#include <climits>

using namespace filtertest;

using PointFilters = FilterTest;

// Each case names an effect by id and parameter and gives the exact pixels it must leave. Apply
// must return false, which the cancel test below shows is its answer for a run that was not
// cancelled. The fourth byte of every pixel must stay as it was, and progress must end at 100.
TEST_F(PointFilters, Colours)
{
    struct Case {
        const char* name;
        int id;
        int p;
        int w, h;
        std::vector<Px> in;
        std::vector<Px> out;
    };
    const Case cases[] = {
        {"negative", 2, 0, 2, 1, {{0, 100, 255}, {1, 2, 3}}, {{255, 155, 0}, {254, 253, 252}}},
        {"grey scale", 12, 0, 4, 1,
         {{10, 20, 31}, {255, 255, 255}, {0, 0, 2}, {1, 1, 1}},
         {{20, 20, 20}, {255, 255, 255}, {0, 0, 0}, {1, 1, 1}}},
        // The factor is held in single precision: 1.1f * 15 lies above 16.5,
        // 0.9f * 15 below 13.5.
        {"brighter 10", 14, 10, 1, 1, {{200, 240, 15}}, {{220, 255, 17}}},
        {"darker 10", 14, -10, 1, 1, {{200, 15, 0}}, {{180, 13, 0}}},
        {"brighter 100", 14, 100, 1, 1, {{127, 128, 0}}, {{254, 255, 0}}},
        {"brighter 0", 14, 0, 1, 1, {{1, 128, 255}}, {{1, 128, 255}}},
        {"darker 100", 14, -100, 1, 1, {{1, 128, 255}}, {{0, 0, 0}}},
        {"darker 150", 14, -150, 1, 1, {{1, 128, 255}}, {{0, 0, 0}}},
        {"swap 1 BRG", 16, 1, 1, 1, {{1, 2, 3}}, {{2, 3, 1}}},
        {"swap 2 GBR", 16, 2, 1, 1, {{1, 2, 3}}, {{3, 1, 2}}},
        {"swap 3 RBG", 16, 3, 1, 1, {{1, 2, 3}}, {{2, 1, 3}}},
        {"swap 4 BGR", 16, 4, 1, 1, {{1, 2, 3}}, {{3, 2, 1}}},
        {"swap 5 GRB", 16, 5, 1, 1, {{1, 2, 3}}, {{1, 3, 2}}},
        {"swap 0", 16, 0, 1, 1, {{1, 2, 3}}, {{1, 2, 3}}},
        {"swap 6", 16, 6, 1, 1, {{1, 2, 3}}, {{1, 2, 3}}},
        {"contrast 0", 17, 0, 3, 1,
         {{100, 100, 180}, {0, 0, 0}, {54, 54, 54}},
         {{100, 100, 180}, {0, 0, 0}, {54, 54, 54}}},
        // Mean grey (0 + 120) \ 2 = 60.
        {"contrast -100", 17, -100, 2, 1,
         {{0, 0, 0}, {90, 120, 150}},
         {{60, 60, 60}, {60, 60, 60}}},
        // Mean 60, entries 2i - 60: red 300 hands 45 \ 2 = 22 to blue and green.
        {"contrast excess above", 17, 100, 3, 1,
         {{100, 100, 180}, {0, 0, 0}, {54, 54, 54}},
         {{162, 162, 255}, {0, 0, 0}, {48, 48, 48}}},
        // Blue -40 takes 20 from green and red.
        {"contrast excess below", 17, 100, 2, 1,
         {{10, 100, 100}, {50, 50, 50}},
         {{0, 120, 120}, {40, 40, 40}}},
        // (250, 300, 100): green pushes blue out again, four passes in all.
        {"contrast repeats", 17, 100, 3, 1,
         {{155, 180, 80}, {0, 0, 0}, {42, 42, 42}},
         {{255, 255, 137}, {0, 0, 0}, {24, 24, 24}}},
        // Mean 127, entries 254 - i.
        {"contrast inverts", 17, -200, 2, 1,
         {{0, 0, 0}, {255, 255, 255}},
         {{254, 254, 254}, {0, 0, 0}}},
        {"nearest black", 18, 0, 2, 1, {{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {255, 255, 255}}},
        {"nearest white", 18, 0xFFFFFF, 4, 1,
         {{254, 254, 254}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
         {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
        // Thresholds red 0x20, green 0x40, blue 0x80.
        {"nearest per channel", 18, 0x00804020, 4, 1,
         {{127, 63, 31}, {128, 0, 0}, {0, 64, 0}, {0, 0, 32}},
         {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
    };
    // Every case starts from a fresh picture, so one case's output never feeds the next.
    for (const Case& c : cases) {
        QImage pic = Picture(c.w, c.h, c.in);
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.name;
        EXPECT_EQ(Pixels(pic), c.out) << c.name;
        // Checks the fourth byte, which the effect must neither read nor write.
        EXPECT_TRUE(FourthBytesKept(pic)) << c.name;
        EXPECT_EQ(progress, 100) << c.name;
    }
}

// Effect 15 averages square blocks of n pixels. The centre value 51 makes the sums uneven, so the
// dropped fraction shows.
TEST_F(PointFilters, Pixelize)
{
    struct Case {
        int n;
        std::vector<int> out;
    };
    const std::vector<int> in = {10, 20, 30, 40, 51, 60, 70, 80, 90};
    const Case cases[] = {
        // Blocks cut off by the edges average only the pixels inside.
        {2, {30, 30, 45, 30, 30, 45, 75, 75, 90}},
        {1, in},
        {100, std::vector<int>(9, 50)}, // 451 \ 9
    };
    for (const Case& c : cases) {
        QImage pic = Grey(3, 3, in);
        EXPECT_FALSE(Apply(15, pic, c.n)) << c.n;
        EXPECT_EQ(Pixels(pic), GreyPx(c.out)) << c.n;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.n;
    }
}

// On a one-pixel picture the picture mean equals that pixel's grey, which is what makes the
// contrast result predictable. Pixelize with n = 2 must cope with a block larger than the picture.
TEST_F(PointFilters, SinglePixel)
{
    struct Case {
        int id;
        int p;
        Px out;
    };
    const Px in{10, 100, 200};
    const Case cases[] = {
        {2, 0, {245, 155, 55}},
        {12, 0, {103, 103, 103}},
        {14, 10, {11, 110, 220}},
        {15, 2, in},
        {16, 1, {100, 200, 10}},
        // Mean 103, f = 1.5: entries -36.5, 98.5 and 248.5 go to the even
        // -36, 98 and 248; blue's -36 then takes 18 from green and red.
        {17, 50, {0, 80, 230}},
        {18, 0x808080, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        QImage pic = Picture(1, 1, {in});
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.id;
        EXPECT_EQ(Pixels(pic), std::vector<Px>{c.out}) << c.id;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.id;
    }
}

// A rejected parameter or an arithmetic overflow must raise exactly one "Filter Error" box, leave
// every pixel as it came in and report no progress beyond what was written before the failure.
TEST_F(PointFilters, FailuresLeaveThePictureUnchanged)
{
    struct Case {
        const char* name;
        int id;
        int p;
        std::vector<Px> in; // one column
        int progress;       // last value the routine wrote, -1 for none
    };
    const Case cases[] = {
        {"pixelize 0", 15, 0, {{1, 2, 3}, {4, 5, 6}}, -1},
        {"pixelize negative", 15, -2, {{1, 2, 3}, {4, 5, 6}}, -1},
        {"brighter factor overflows", 14, INT_MAX, {{1, 2, 3}, {4, 5, 6}}, -1},
        {"brighter curve overflows", 14, 1000000000, {{1, 2, 3}, {4, 5, 6}}, -1},
        {"contrast factor overflows", 17, INT_MAX, {{1, 2, 3}, {4, 5, 6}}, -1},
        // Mean 85; the second row's blue hands on more than green can hold.
        {"contrast overflows in row 2", 17, 1200000000, {{0, 0, 0}, {255, 255, 0}}, 52},
    };
    for (const Case& c : cases) {
        QImage pic = Picture(1, static_cast<int>(c.in.size()), c.in);
        // Reset so that a routine that fails before its first report leaves -1 behind.
        progress = -1;
        // The error box gets its OK answer in advance, so the run does not wait on it.
        prompter.answer(platform::mb::OK);
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.name;
        EXPECT_EQ(prompter.requests.size(), 1) << c.name;
        // Guards takeFirst, which must not run on an empty list; the size check above already
        // reports that failure.
        if (!prompter.requests.isEmpty()) {
            EXPECT_EQ(prompter.requests.takeFirst().text, QStringLiteral("Filter Error")) << c.name;
        }
        EXPECT_EQ(Pixels(pic), c.in) << c.name;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.name;
        EXPECT_EQ(progress, c.progress) << c.name;
    }
}

// 2 x 3 picture. The 0x808080 thresholds turn every value here black, so a processed pixel is
// visible, except pixel 0, which is already black.
TEST_F(PointFilters, NearestColorCancelsAtTheEndOfARow)
{
    const std::vector<Px> in = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    QImage pic = Picture(2, 3, in);
    // The cancel flag is set at the first yield, when progress is 33.
    onYield = [] { FilterEngine::FilterCancel = true; };
    EXPECT_TRUE(Apply(18, pic, 0x808080));
    // After the cancel the routine yields once more at 100 on its way out.
    EXPECT_EQ(yields, (std::vector<int>{33, 100}));
    // The second row still finishes after the cancel and only the third row keeps its source
    // values, so cancel takes effect at the end of a row, one row after the yield that set it.
    const std::vector<Px> out = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 4, 4}, {5, 5, 5}};
    EXPECT_EQ(Pixels(pic), out);
}
