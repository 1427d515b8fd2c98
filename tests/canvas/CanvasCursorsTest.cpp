// The canvas's pointer pictures: their size and crisp black-and-white look,
// a hotspot on the picture itself, one picture per use, and nothing for
// indexes outside the set.
#include "canvas/CanvasCursors.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

bool isClear(QRgb px) { return qAlpha(px) == 0; }
bool isBlack(QRgb px) { return px == qRgba(0, 0, 0, 255); }
bool isWhite(QRgb px) { return px == qRgba(255, 255, 255, 255); }

}

TEST(CanvasCursors, EveryPictureIsACrispBlackAndWhitePointer)
{
    for (int i = 0; i < CanvasCursors::Count; ++i) {
        SCOPED_TRACE(i);
        const QImage img = CanvasCursors::ImageMouse(i);
        ASSERT_EQ(img.size(), QSize(32, 32));
        EXPECT_EQ(img.format(), QImage::Format_ARGB32);

        int clear = 0, black = 0, white = 0, other = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                clear += isClear(px);
                black += isBlack(px);
                white += isWhite(px);
                other += !isClear(px) && !isBlack(px) && !isWhite(px);
            }
        // Black and white both, so it shows on white paper and on the grey
        // desk; no blended edge pixels, which turn grey on either.
        EXPECT_GT(clear, 0);
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
        EXPECT_EQ(other, 0);

        // The point the pointer acts on is on the picture, not in a gap.
        const QPoint hot = CanvasCursors::Hotspot(i);
        ASSERT_TRUE(img.rect().contains(hot)) << hot.x() << "," << hot.y();
        EXPECT_FALSE(isClear(img.pixel(hot)));

        // Drawn once: each call hands out the same pixels.
        EXPECT_EQ(CanvasCursors::ImageMouse(i).cacheKey(), img.cacheKey());
    }
}

TEST(CanvasCursors, EveryUseHasItsOwnPicture)
{
    for (int i = 0; i < CanvasCursors::Count; ++i)
        for (int j = i + 1; j < CanvasCursors::Count; ++j)
            EXPECT_NE(CanvasCursors::ImageMouse(i), CanvasCursors::ImageMouse(j)) << i << " and " << j;
}

TEST(CanvasCursors, IndexesOutsideTheSetGiveNothing)
{
    for (int i : {-1, CanvasCursors::Count, 99, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(CanvasCursors::ImageMouse(i).isNull()) << i;
        EXPECT_EQ(CanvasCursors::Hotspot(i), QPoint(0, 0)) << i;
    }
}
