// Neighbourhood effects: kernels, in-place reading, the values border pixels
// carry over from the previous pixel, and Diffuse with a scripted random source.
#include "EngineFixture.h"

using namespace filtertest;

using NeighbourhoodFilters = FilterTest;

TEST_F(NeighbourhoodFilters, GreyPictures)
{
    struct Case {
        const char* name;
        int id;
        int p;
        int w, h;
        std::vector<int> in;
        std::vector<int> out;
    };
    const Case cases[] = {
        // (2, 2) becomes 0, and (3, 2) then sees that 0 instead of the white.
        {"blur reads its own output", 3, 0, 4, 3,
         {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"blur truncates", 3, 0, 3, 3,
         {10, 20, 30, 40, 0, 60, 70, 80, 91},
         {10, 20, 30, 40, 50, 60, 70, 80, 91}},
        // (3, 2) sees the 200 just written at (2, 2): (24 * 50 - 2 * 550) \ 8.
        {"sharpen reads its own output", 1, 0, 4, 3,
         {50, 50, 50, 50, 50, 100, 50, 50, 50, 50, 50, 50},
         {50, 50, 50, 50, 50, 200, 12, 50, 50, 50, 50, 50}},
        {"sharpen p 2", 1, 2, 3, 3,
         {50, 50, 50, 50, 100, 50, 50, 50, 50},
         {50, 50, 50, 50, 180, 50, 50, 50, 50}},
        {"sharpen clamps above", 1, 0, 3, 3,
         {50, 50, 50, 50, 200, 50, 50, 50, 50},
         {50, 50, 50, 50, 255, 50, 50, 50, 50}},
        {"sharpen clamps below", 1, 0, 3, 3,
         {100, 100, 100, 100, 0, 100, 100, 100, 100},
         {100, 100, 100, 100, 0, 100, 100, 100, 100}},
        // The division by p + 8 = 0 is skipped: the neighbour sum is written.
        {"sharpen p -8 keeps the sum", 1, -8, 3, 3,
         {10, 10, 10, 10, 200, 10, 10, 10, 10},
         {10, 10, 10, 10, 80, 10, 10, 10, 10}},
        // (p + 24) * 200 overflows 32 bits: the sum is written as well.
        {"sharpen overflow keeps the sum", 1, 21474836, 3, 3,
         {10, 10, 10, 10, 200, 10, 10, 10, 10},
         {10, 10, 10, 10, 80, 10, 10, 10, 10}},
        {"smooth", 5, 0, 3, 3,
         {255, 10, 255, 20, 100, 30, 255, 41, 255},
         {255, 10, 255, 20, 40, 30, 255, 41, 255}},
        // Border pixels use the result carried from the previous pixel in place
        // of their neighbour sum, and the interior reads them already changed,
        // so even a uniform picture changes throughout.
        {"edge enhance p 8", 6, 8, 3, 3,
         {10, 10, 10, 10, 10, 10, 10, 10, 10},
         {18, 16, 17, 17, 6, 18, 16, 17, 17}},
        {"edge enhance p 1 mid grey", 6, 1, 3, 3,
         {128, 128, 128, 128, 128, 128, 128, 128, 128},
         {255, 255, 255, 255, 0, 255, 255, 255, 255}},
        // Every division by p + 1 = 0 is skipped.
        {"edge enhance p -1", 6, -1, 3, 3,
         {10, 10, 10, 10, 10, 10, 10, 10, 10},
         {0, 0, 0, 0, 40, 40, 40, 40, 40}},
        {"contour", 7, 0, 3, 3,
         {10, 20, 30, 40, 50, 60, 70, 80, 90},
         {80, 80, 160, 160, 0, 255, 255, 255, 255}},
        {"relief uniform", 13, 0, 3, 3,
         {200, 200, 200, 200, 200, 200, 200, 200, 200},
         {150, 225, 255, 255, 150, 225, 255, 255, 255}},
        // At (2, 2): (141 - 240) \ 2 + 50 = -49 + 50, truncated toward zero.
        {"relief", 13, 0, 3, 3,
         {10, 20, 30, 40, 141, 60, 70, 80, 90},
         {55, 87, 108, 124, 1, 80, 125, 152, 171}},
        {"emboss", 8, 0x0A0A0A, 3, 3,
         {100, 0, 30, 40, 255, 60, 7, 80, 200},
         {145, 50, 50, 30, 65, 65, 65, 65, 65}},
        {"emboss stripes", 8, 0, 4, 2,
         {0, 255, 0, 255, 0, 255, 0, 255},
         {255, 255, 255, 255, 255, 255, 255, 255}},
        {"emboss clamps", 8, 0x646464, 2, 2,
         {255, 0, 0, 0},
         {255, 255, 255, 255}},
        {"engrave", 10, 0x0A0A0A, 3, 3,
         {100, 0, 30, 40, 255, 60, 7, 80, 200},
         {165, 70, 70, 50, 45, 45, 45, 45, 45}},
        {"emboss more", 9, 0xC8C8C8, 3, 3,
         {100, 0, 30, 40, 255, 60, 7, 80, 200},
         {100, 0, 30, 40, 57, 57, 7, 57, 57}},
        {"emboss more 2 x 2", 9, 0, 2, 2,
         {10, 20, 30, 40},
         {10, 20, 30, 0}},
        // Row 1 and (1, 2) black; (1, 3) gets the result of (3, 2), row 4 that of (3, 3).
        {"engrave more", 11, 0x050505, 4, 4,
         {0, 0, 50, 40, 0, 10, 60, 50, 0, 20, 70, 90, 0, 60, 80, 70},
         {0, 0, 0, 0, 0, 185, 155, 155, 155, 215, 125, 125, 125, 125, 125, 125}},
        {"emboss one row", 8, 0x323232, 3, 1, {10, 20, 30}, {0, 0, 0}},
        {"engrave one row", 10, 0x323232, 3, 1, {10, 20, 30}, {0, 0, 0}},
        {"engrave more one row", 11, 0x323232, 3, 1, {10, 20, 30}, {0, 0, 0}},
        {"emboss more one row", 9, 0x323232, 3, 1, {10, 20, 30}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        QImage pic = Grey(c.w, c.h, c.in);
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.name;
        EXPECT_EQ(Pixels(pic), GreyPx(c.out)) << c.name;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.name;
        EXPECT_EQ(progress, 100) << c.name;
    }
}

TEST_F(NeighbourhoodFilters, OffsetColourGoesToItsOwnChannel)
{
    // Contour on black: each pixel gets the offset minus the value carried from
    // the previous one, so offset and black alternate; blue takes the colour's blue.
    QImage pic = Grey(3, 3, std::vector<int>(9, 0));
    EXPECT_FALSE(Apply(7, pic, 0x00302010));
    std::vector<Px> expected;
    for (int i = 0; i < 9; ++i) expected.push_back(i % 2 == 0 ? Px{0x30, 0x20, 0x10} : Px{0, 0, 0});
    EXPECT_EQ(Pixels(pic), expected);
}

TEST_F(NeighbourhoodFilters, SinglePixel)
{
    struct Case {
        int id;
        int p;
        Px out;
    };
    const Px in{10, 100, 200};
    const Case cases[] = {
        {1, 0, in}, {3, 0, in}, {4, 6, in}, {5, 0, in}, {9, 0, in}, // nothing visited or moved
        {6, 2, {36, 255, 255}},   // (11 * V - 0) \ 3
        {7, 0, {80, 255, 255}},   // 8 * V - 0
        {8, 0, {0, 0, 0}},        // no lower right neighbour: the initial 0
        {10, 0, {0, 0, 0}},
        {11, 0, {0, 0, 0}},
        {13, 0, {55, 100, 150}},  // (V + 0) \ 2 + 50
    };
    for (const Case& c : cases) {
        QImage pic = Picture(1, 1, {in});
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.id;
        EXPECT_EQ(Pixels(pic), std::vector<Px>{c.out}) << c.id;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.id;
    }
}

TEST_F(NeighbourhoodFilters, UniformInteriorUnchanged)
{
    for (int id : {1, 3, 4, 5}) {
        QImage pic = Grey(5, 4, std::vector<int>(20, 77));
        EXPECT_FALSE(Apply(id, pic, id == 4 ? 12 : 2)) << id;
        EXPECT_EQ(Pixels(pic), GreyPx(std::vector<int>(20, 77))) << id;
    }
}

TEST_F(NeighbourhoodFilters, DiffuseWithScriptedRandomNumbers)
{
    struct Case {
        const char* name;
        int p;
        int w, h;
        std::vector<float> random; // r1 then r2 for each pixel
        std::vector<int> in;
        std::vector<int> out;
    };
    const Case cases[] = {
        // half = 1; an offset leading outside is dropped per direction; (1, 2)
        // copies (2, 1), which already holds the value it took from (3, 2).
        {"p 2", 2, 3, 2,
         {0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f, 0.5f, 0.75f, 0.1f},
         {10, 20, 30, 40, 50, 60},
         {40, 60, 30, 60, 60, 30}},
        // half = round(0.5) = 0, so 0.75 moves one pixel right and down.
        {"p 1 moves", 1, 2, 2, {0.75f}, {10, 20, 30, 40}, {40, 40, 40, 40}},
        {"p 1 halfway stays", 1, 2, 2, {0.5f}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"p 0", 0, 2, 2, {0.9f}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        // half = round(2.5) = 2: every pixel reaches two to its left.
        {"p 5", 5, 4, 1, {0.0f}, {10, 20, 30, 40}, {10, 20, 10, 20}},
    };
    for (const Case& c : cases) {
        ScriptedRandom random(c.random);
        FilterEngine::SetRandomSource(&random);
        QImage pic = Grey(c.w, c.h, c.in);
        EXPECT_FALSE(Apply(4, pic, c.p)) << c.name;
        EXPECT_EQ(Pixels(pic), GreyPx(c.out)) << c.name;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.name;
        FilterEngine::SetRandomSource(nullptr);
    }
}
