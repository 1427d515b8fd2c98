/*
 * Tests BackBuffer by building small RasterDC surfaces of known colours, taking snapshots of them,
 * and reading pixels back. The behaviours covered are creation, snapshots, laying a snapshot back
 * with Draw at a weight, the per-channel mix, resizing and cloning. A buffer must exist, through
 * Create or CreateSnapshot, before SnapShot, Draw or ReSize can succeed. Colours given to RasterDC
 * and brushes are in 0x00BBGGRR order, but px reads back 0xRRGGBB, so red is written as 0x0000FF
 * and read as 0xFF0000.
 */
#include "services/BackBuffer.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/RasterDC.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

namespace gdi = platform::gdi;
using gdi::RasterDC;

QRgb px(const gdi::DeviceContext& dc, int x, int y)
{
    // Masks off the alpha byte so that a pixel compares directly with the 0xRRGGBB constants
    // below.
    return dc.surface()->pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kRed = 0xFF0000; // pixels read back are 0xRRGGBB
constexpr QRgb kBlue = 0x0000FF;

// A surface with a left red and a right blue half (colours given as 0x00BBGGRR).
RasterDC halves(QSize size)
{
    // The background 0x0000FF is red. The fill from column width/2 onward turns the right half
    // blue, so a 40-wide surface is red in columns 0..19 and blue in columns 20..39.
    RasterDC dc(size, 0x0000FF);
    dc.fillRect(size.width() / 2, 0, size.width(), size.height(), gdi::Brush::solid(0xFF0000));
    return dc;
}

TEST(BackBuffer, CreateRefusesEmptySidesAndDropsTheOldBuffer)
{
    BackBuffer b;
    EXPECT_EQ(b.hDC(), nullptr);
    ASSERT_TRUE(b.Create(5, 7));
    ASSERT_NE(b.hDC(), nullptr);
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(5, 7));
    EXPECT_EQ(b.hDC()->surface()->size(), QSize(5, 7));
    EXPECT_EQ(px(*b.hDC(), 2, 2), 0u); // fresh pixels are black

    for (QSize bad : {QSize(0, 10), QSize(10, 0), QSize(-1, 3)}) {
        // A valid buffer is made again before each bad size, so the checks below prove that a
        // refused Create drops an existing buffer, not merely that none was ever made.
        ASSERT_TRUE(b.Create(5, 7));
        EXPECT_FALSE(b.Create(bad.width(), bad.height()));
        EXPECT_EQ(b.hDC(), nullptr);
        EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(0, 0));
    }
}

TEST(BackBuffer, SnapshotAndCopyBackAreExact)
{
    RasterDC src = halves(QSize(40, 20));
    BackBuffer b;
    EXPECT_FALSE(b.SnapShot(src, 0, 0)); // no buffer yet
    // Takes columns 10..29 and rows 5..14 of the 40x20 halves. Buffer column 0 comes from source
    // column 10 (red) and buffer column 19 from source column 29 (blue).
    ASSERT_TRUE(b.CreateSnapshot(src, 10, 5, 20, 10));
    EXPECT_EQ(px(*b.hDC(), 0, 0), kRed);
    EXPECT_EQ(px(*b.hDC(), 19, 9), kBlue);

    RasterDC dst(QSize(30, 30), 0x00FF00);
    ASSERT_TRUE(b.Draw(dst, 3, 4, 255));
    // At weight 255 the block drawn at (3,4) equals the source rectangle pixel for pixel. Columns
    // 2 and 23 lie just outside columns 3..22 and keep the green.
    EXPECT_EQ(dst.ownImage().copy(3, 4, 20, 10), src.ownImage().copy(10, 5, 20, 10));
    EXPECT_EQ(px(dst, 2, 4), 0x00FF00u);
    EXPECT_EQ(px(dst, 23, 4), 0x00FF00u);

    BackBuffer empty;
    EXPECT_FALSE(empty.Draw(dst, 0, 0, 255));
    EXPECT_FALSE(empty.Draw(dst, 0, 0, 100));
}

TEST(BackBuffer, TheDisplayCannotBlendSoTheOwnMixIsAlwaysUsed)
{
    BackBuffer b;
    EXPECT_TRUE(b.UseInternalBlend());
    b.SetUseInternalBlend(false);
    // SetUseInternalBlend(false) has no effect; the flag reads true before and after.
    EXPECT_TRUE(b.UseInternalBlend());
}

TEST(BackBuffer, BlendLaysTheCaptureOverTheNewShapeWithItsWeight)
{
    // White background captured, a red shape drawn, then the capture laid back:
    // red stays 255 and green and blue come out as exactly the blend.
    for (int blend = 0; blend <= 255; ++blend) {
        RasterDC surface(QSize(20, 20), 0xFFFFFF);
        BackBuffer b;
        ASSERT_TRUE(b.CreateSnapshot(surface, 5, 5, 10, 10));
        surface.fillRect(0, 0, 20, 20, gdi::Brush::solid(0x0000FF));
        // Both the white capture and the red shape have red 255, so red stays 255. Green and blue
        // mix 255 at the given weight with 0, which gives the weight itself: blend 77 gives
        // qRgb(255, 77, 77).
        ASSERT_TRUE(b.Draw(surface, 5, 5, static_cast<unsigned char>(blend)));
        EXPECT_EQ(surface.ownImage().pixel(9, 9), qRgb(255, blend, blend)) << blend;
        EXPECT_EQ(px(surface, 4, 9), 0xFF0000u) << blend; // outside the rectangle: the shape alone
        EXPECT_EQ(px(surface, 15, 9), 0xFF0000u) << blend;
    }
}

TEST(BackBuffer, MixRoundsInSinglePrecisionHalvesToEven)
{
    const struct {
        int target, buffer, blend, out;
    } cases[] = {
        {0, 255, 128, 128}, {255, 0, 128, 127}, {100, 200, 51, 120}, {1, 0, 128, 0},
        {0, 1, 128, 1},     {10, 10, 77, 10},   {0, 255, 1, 1},      {255, 0, 254, 1},
    };
    // The result is buffer·blend/255 + target·(255−blend)/255, rounded. For example, buffer 200,
    // target 100, weight 51 gives 40 + 80 = 120. Target 1, buffer 0, weight 128 gives 127/255 ≈
    // 0.498, which rounds to 0.
    for (const auto& c : cases) {
        // Multiplying by 0x010101 makes a grey with three equal channels, so reading red alone
        // checks the mix.
        RasterDC back(QSize(4, 4), c.buffer * 0x010101);
        RasterDC surface(QSize(4, 4), c.target * 0x010101);
        BackBuffer b;
        ASSERT_TRUE(b.CreateSnapshot(back, 0, 0, 4, 4));
        ASSERT_TRUE(b.Draw(surface, 0, 0, static_cast<unsigned char>(c.blend)));
        EXPECT_EQ(qRed(surface.ownImage().pixel(1, 1)), c.out) << c.target << " " << c.buffer << " " << c.blend;
        EXPECT_EQ(qAlpha(surface.ownImage().pixel(1, 1)), 255);
    }
}

TEST(BackBuffer, BlendOnlyTouchesTheBufferRectangleEvenPartlyOffTheSurface)
{
    RasterDC surface(QSize(20, 20), 0x000000);
    BackBuffer b;
    RasterDC white(QSize(8, 8), 0xFFFFFF);
    ASSERT_TRUE(b.CreateSnapshot(white, 0, 0, 8, 8));
    // Only columns and rows 16..19 of the 8x8 buffer land on the 20x20 surface. White at weight
    // 128 over black gives 255·128/255 = 128, which is 0x80.
    b.Draw(surface, 16, 16, 128);
    EXPECT_EQ(px(surface, 17, 17), 0x808080u);
    EXPECT_EQ(px(surface, 15, 17), 0u);
    EXPECT_EQ(px(surface, 10, 10), 0u);
}

TEST(BackBuffer, SizeLetsResizeOnlyForNewNonNegativeValues)
{
    RasterDC src = halves(QSize(10, 10));
    BackBuffer b;
    ASSERT_TRUE(b.CreateSnapshot(src, 0, 0, 10, 10));
    gdi::MemoryDC* dc = b.hDC();

    b.SetWidth(10);
    b.SetHeight(-4);
    b.SetWidth(0); // fails inside ReSize, changes nothing
    EXPECT_EQ(b.hDC(), dc);
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(10, 10));

    // Widening to 16 carries columns 0..9 unchanged. Columns 0..4 are red and 5..9 blue; the new
    // columns 10..15 are black.
    b.SetWidth(16); // keeps the top-left, black beyond
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(16, 10));
    EXPECT_EQ(px(*b.hDC(), 2, 5), kRed);
    EXPECT_EQ(px(*b.hDC(), 7, 5), kBlue);
    EXPECT_EQ(px(*b.hDC(), 13, 5), 0u);

    b.SetHeight(4); // smaller: the top rows stay
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(16, 4));
    EXPECT_EQ(px(*b.hDC(), 7, 3), kBlue);
}

TEST(BackBuffer, ReSizeStretchesWithHalftoneOrCarriesTheTopLeft)
{
    RasterDC src = halves(QSize(10, 10));
    BackBuffer b;
    ASSERT_TRUE(b.CreateSnapshot(src, 0, 0, 10, 10));
    // Stretching by 4 across and 2 down maps source columns 5..9 to columns 20..39. Column 5
    // therefore reads red and column 35 blue, and row 19 shows that the bottom rows are filled
    // too.
    ASSERT_TRUE(b.ReSize(40, 20, true));
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(40, 20));
    EXPECT_EQ(px(*b.hDC(), 5, 10), kRed);
    EXPECT_EQ(px(*b.hDC(), 35, 10), kBlue);
    EXPECT_EQ(px(*b.hDC(), 35, 19), kBlue);

    // Halftone averages when shrinking: a 2 x 2 checker of black and white becomes grey.
    RasterDC checker(QSize(2, 2), 0);
    checker.setPixel(QPoint(0, 0), 0xFFFFFF);
    checker.setPixel(QPoint(1, 1), 0xFFFFFF);
    BackBuffer c;
    ASSERT_TRUE(c.CreateSnapshot(checker, 0, 0, 2, 2));
    ASSERT_TRUE(c.ReSize(1, 1, true));
    const QRgb grey = c.hDC()->surface()->pixel(0, 0);
    EXPECT_NEAR(qRed(grey), 128, 2);

    BackBuffer empty;
    EXPECT_FALSE(empty.ReSize(4, 4));
    EXPECT_EQ(empty.hDC(), nullptr);
    EXPECT_FALSE(b.ReSize(0, 4, true));
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(40, 20)); // a failed re-size leaves it as it was
}

TEST(BackBuffer, CloneIsAnIndependentCopy)
{
    RasterDC src = halves(QSize(6, 6));
    BackBuffer b;
    EXPECT_EQ(b.Clone(), nullptr);
    ASSERT_TRUE(b.CreateSnapshot(src, 0, 0, 6, 6));
    const std::unique_ptr<BackBuffer> c = b.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c->hDC()->surface(), *b.hDC()->surface());
    // Writing into the clone leaves the original's pixel at (1,1) red, so the two do not share a
    // surface.
    c->hDC()->setPixel(QPoint(1, 1), 0x00FF00);
    EXPECT_EQ(px(*b.hDC(), 1, 1), kRed);
}

}
