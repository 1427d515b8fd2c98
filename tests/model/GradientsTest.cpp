/*
 * Fills rectangles with each of the twelve gradient kinds on a raster device context and reads
 * pixels back. The tests check the colours at the corners and centre, that nothing outside the
 * rectangle changes, how the mode maps to a kind, and where the halves split. They also cover the
 * colour conversion for mesh vertices, the channel mean at the centre vertex, and the error raised
 * when the mode or the centre computation overflows.
 */
#include "model/Gradients.h"
#include "platform/Runtime.h"
#include "platform/gdi/RasterDC.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::gdi::RasterDC;

constexpr int kRed = 0x0000FF; // colours are 0x00BBGGRR
constexpr int kBlue = 0xFF0000;
constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kMean = 0x7F007F; // red and blue halved with the remainder dropped

// Repacks the image pixel into the same 0x00BBGGRR layout as the constants, so results compare
// directly.
int colourAt(const RasterDC& dc, int x, int y)
{
    const QRgb p = dc.ownImage().pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

// Channels within tol of each other.
::testing::AssertionResult near(int actual, int expected, int tol = 8)
{
    for (int shift : {0, 8, 16}) {
        // Compares each of the three bytes separately, so a small error in one channel cannot
        // spill into another.
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tol)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST(Gradients, EveryKindShowsItsColoursAtTheCornersAndTheCentre)
{
    // The rectangle (20, 10)-(420, 310); its centre is (220, 160).
    const int C1 = kRed, C2 = kBlue, K = kBlack, W = kWhite, M = kMean;
    const struct {
        int kind;
        int ul, ur, lr, ll, centre;
    } kinds[] = {
        {0, C1, C2, C2, C1, M}, {1, C1, C1, C2, C2, M}, {2, C1, K, C2, K, K},   {3, K, C1, K, C2, K},
        {4, C1, C1, C1, C1, C2}, {5, C1, C1, C1, C1, C2}, {6, C1, C2, C1, C2, C2}, {7, C2, C1, C2, C1, C2},
        {8, C2, C2, C2, C2, C1}, {9, C1, C2, C1, C2, K}, {10, C1, C2, C1, C2, W}, {11, K, C2, W, C1, M},
    };
    for (const auto& k : kinds) {
        // A fresh green surface for each kind, so a colour left from an earlier fill cannot pass.
        // Corners are sampled two or three pixels inside the edges, away from edge blending.
        RasterDC dc(QSize(440, 320), 0x00FF00);
        Gradients::FillGradient(dc, 20, 10, 420, 310, C1, C2, k.kind);
        EXPECT_TRUE(near(colourAt(dc, 22, 12), k.ul)) << "kind " << k.kind << " upper left";
        EXPECT_TRUE(near(colourAt(dc, 417, 12), k.ur)) << "kind " << k.kind << " upper right";
        EXPECT_TRUE(near(colourAt(dc, 417, 307), k.lr)) << "kind " << k.kind << " lower right";
        EXPECT_TRUE(near(colourAt(dc, 22, 307), k.ll)) << "kind " << k.kind << " lower left";
        EXPECT_TRUE(near(colourAt(dc, 220, 160), k.centre)) << "kind " << k.kind << " centre";
        // Nothing outside the rectangle.
        EXPECT_EQ(colourAt(dc, 19, 160), 0x00FF00) << k.kind;
        EXPECT_EQ(colourAt(dc, 420, 160), 0x00FF00) << k.kind;
        EXPECT_EQ(colourAt(dc, 220, 9), 0x00FF00) << k.kind;
        EXPECT_EQ(colourAt(dc, 220, 310), 0x00FF00) << k.kind;
    }
}

TEST(Gradients, TheKindIsTheModeWithoutSignModuloTwelve)
{
    const struct {
        int mode, kind;
    } cases[] = {{12, 0}, {-5, 5}, {23, 11}, {-24, 0}, {INT_MAX, 7}};
    for (const auto& c : cases) {
        RasterDC a(QSize(60, 40)), b(QSize(60, 40));
        Gradients::FillGradient(a, 5, 5, 55, 35, kRed, kBlue, c.mode);
        Gradients::FillGradient(b, 5, 5, 55, 35, kRed, kBlue, c.kind);
        EXPECT_EQ(a.ownImage(), b.ownImage()) << c.mode;
    }
}

TEST(Gradients, TheHalvesSplitAtTheCentreWithTheRemainderDropped)
{
    RasterDC h(QSize(101, 10));
    // Kind 4 goes from C1 at the edges to C2 at the centre column. Rows 0..100 split at 101 / 2 =
    // 50, so pixel 50 is already pure blue.
    Gradients::FillGradient(h, 0, 0, 101, 10, kRed, kBlue, 4);
    EXPECT_EQ(colourAt(h, 0, 5), kRed);
    EXPECT_EQ(colourAt(h, 50, 5), kBlue); // the second half starts at 101 / 2 = 50
    EXPECT_NE(colourAt(h, 49, 5), kBlue);
    EXPECT_TRUE(near(colourAt(h, 100, 5), kRed, 6));

    // Upwards from -7: the centre is -7 / 2 = -3 (towards zero), not -4.
    RasterDC v(QSize(10, 10));
    // The viewport origin moves logical y = 0 to row 10, so logical -7 falls on row 3 and the
    // centre -3 falls on row 7.
    v.setViewportOrg(QPoint(0, 10)); // logical y -7..0 on rows 3..10
    Gradients::FillGradient(v, 0, -7, 10, 0, kRed, kBlue, 5);
    EXPECT_EQ(colourAt(v, 5, 3), kRed);
    EXPECT_EQ(colourAt(v, 5, 7), kBlue);
    EXPECT_NE(colourAt(v, 5, 6), kBlue);
}

TEST(Gradients, VertexColoursAndTheGreyMean)
{
    platform::gdi::TriVertex v;
    v.a = 99;
    Gradients::ColorToVertex(v, 0x336699 | 0x7F000000); // red 153, green 102, blue 51; the top byte is unused
    // Each 8-bit channel is moved into the high byte of a 16-bit vertex channel, and alpha is
    // cleared to 0 even though it held 99.
    EXPECT_EQ(v.r, 153 * 256);
    EXPECT_EQ(v.g, 102 * 256);
    EXPECT_EQ(v.b, 51 * 256);
    EXPECT_EQ(v.a, 0);

    const struct {
        int c1, c2, r, g, b;
    } means[] = {{kWhite, kBlack, 127, 127, 127}, {kRed, kBlack, 127, 0, 0}, {0x030201, 0x000000, 0, 1, 1}};
    for (const auto& m : means) {
        // Kind 11 builds five vertices, with the centre vertex last. Each of its channels is the
        // mean of the two colours with the remainder dropped. For 0x030201 and black, red 1, green
        // 2 and blue 3 halve to 0, 1 and 1.
        const Gradients::GradientMesh mesh = Gradients::MakeGradientMesh(0, 0, 10, 10, m.c1, m.c2, 11);
        ASSERT_EQ(mesh.vertices.size(), 5u);
        const platform::gdi::TriVertex& centre = mesh.vertices[4];
        EXPECT_EQ(QPoint(centre.x, centre.y), QPoint(5, 5));
        EXPECT_EQ(centre.r, m.r * 256);
        EXPECT_EQ(centre.g, m.g * 256);
        EXPECT_EQ(centre.b, m.b * 256);
    }
}

TEST(Gradients, OverflowingModeOrCentreRaisesOverflow)
{
    RasterDC dc(QSize(10, 10));
    // Returns the caught error number, or 0 when the fill raises nothing. It hides the shared
    // errorOf helper within this test.
    auto errorOf = [&](int x1, int x2, int mode) {
        try {
            Gradients::FillGradient(dc, x1, 0, x2, 10, kRed, kBlue, mode);
        } catch (const platform::RuntimeError& e) {
            return e.number;
        }
        return 0;
    };
    // INT_MIN has no positive counterpart, so dropping its sign overflows. -2147483647 does not.
    EXPECT_EQ(errorOf(0, 10, INT_MIN), 6);
    // Kinds 8 and 4 need the rectangle's centre, and computing it from two INT_MAX coordinates
    // overflows. Kind 0 never computes it, so it raises nothing.
    EXPECT_EQ(errorOf(INT_MAX, INT_MAX, 8), 6);
    EXPECT_EQ(errorOf(INT_MAX, INT_MAX, 4), 6);
    EXPECT_EQ(errorOf(INT_MAX, INT_MAX, 0), 0); // the plain kinds need no centre
    EXPECT_EQ(errorOf(-5, 5, -2147483647), 0);
}

}
