/*
 * Checks the world-to-device mapping helpers on raster contexts and surfaces. MakeMapping copies
 * the origin and size of two rectangles, plus a mode, into a MappingState. SetWorldMapping fits a
 * world rectangle into a client size at the smaller of the two scale ratios, anchored top-left,
 * and returns the state it replaced. RestoreMapping puts such a state back, so nested calls are
 * undone in reverse order.
 */
#include "model/WorldMapping.h"
#include "platform/gdi/RasterDC.h"
#include "platform/ui/Surface.h"

#include <gtest/gtest.h>

namespace {

using namespace Document;
using platform::gdi::RasterDC;

// Reads a context's whole mapping so that tests can compare it as one value.
MappingState current(const platform::gdi::DeviceContext& dc)
{
    return CurrentMapping(dc);
}

TEST(WorldMapping, RectangleHelpers)
{
    // Fields run left, top, right, bottom: the width is 110 - 10 = 100 and the height is 70 - 20 =
    // 50.
    const Rect r{10, 20, 110, 70};
    EXPECT_EQ(RectWidth(r), 100);
    EXPECT_EQ(RectHeight(r), 50);
    EXPECT_EQ(RectSize(r), QSize(100, 50));
    EXPECT_EQ(RectOrigin(r), QPoint(10, 20));
}

TEST(WorldMapping, MakeMappingTakesOriginsAndSizesOfBothRectangles)
{
    // The first rectangle gives origin (1, 2) and size 400 x 300, and the second gives origin
    // (-50, 10) and size 1000 x 750; a true flag gives mode 7.
    const MappingState m = MakeMapping(Rect{1, 2, 401, 302}, Rect{-50, 10, 950, 760}, true);
    EXPECT_EQ(m, (MappingState{1, 2, 400, 300, -50, 10, 1000, 750, 7}));
    EXPECT_EQ(MakeMapping(Rect{}, Rect{}, false).MapMode, 8);
}

TEST(WorldMapping, ThePageLandsOnTheWholeClientArea)
{
    // A 794 x 1124 page viewed whole in a 397 x 562 client area.
    RasterDC dc(QSize(397, 562));
    // Both ratios are exactly one half, so world (400, 600) lands at device (200, 300).
    SetWorldMapping(dc, QSize(397, 562), Rect{0, 0, 794, 1124});
    EXPECT_EQ(dc.mapMode(), 7);
    EXPECT_EQ(dc.toDevice(QPoint(794, 1124)), QPoint(397, 562));
    EXPECT_EQ(dc.toDevice(QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(dc.toDevice(QPoint(400, 600)), QPoint(200, 300));

    // Drawing in world units lands on the same pixels.
    dc.fillRect(400, 600, 420, 640, platform::gdi::Brush::solid(0));
    const QImage& img = dc.ownImage();
    EXPECT_EQ(img.pixel(205, 310) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(195, 310) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(205, 325) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(WorldMapping, AnotherAspectShrinksToTheSmallerRatioAnchoredTopLeft)
{
    const struct {
        QSize client;
        Rect world;
        QPoint worldCorner, deviceCorner;
    } cases[] = {
        // Wider world: a 200-pixel-wide square client shows it 100 pixels high.
        {QSize(200, 200), Rect{0, 0, 1000, 500}, QPoint(1000, 500), QPoint(200, 100)},
        // Taller world: the width shrinks, the left edge stays.
        {QSize(200, 200), Rect{0, 0, 500, 1000}, QPoint(500, 1000), QPoint(100, 200)},
        // A world window that starts away from 0 still lands top-left.
        {QSize(300, 100), Rect{100, 50, 400, 350}, QPoint(100, 50), QPoint(0, 0)},
        {QSize(300, 100), Rect{100, 50, 400, 350}, QPoint(400, 350), QPoint(100, 100)},
    };
    for (const auto& c : cases) {
        RasterDC dc(c.client);
        SetWorldMapping(dc, c.client, c.world);
        EXPECT_EQ(dc.toDevice(c.worldCorner), c.deviceCorner) << c.world.Right << "x" << c.world.Bottom;
        EXPECT_EQ(dc.viewportOrg(), QPoint(0, 0));
    }
}

TEST(WorldMapping, RestoringTheReturnedStateLeavesTheContextAsItWas)
{
    RasterDC plain(QSize(50, 50));
    const MappingState before = current(plain);
    RestoreMapping(plain, SetWorldMapping(plain, QSize(50, 50), Rect{0, 0, 794, 1124}));
    EXPECT_EQ(current(plain), before);

    // A context that already carries a mapping of its own, nested twice.
    RasterDC dc(QSize(50, 50));
    ApplyMapping(dc, MappingState{3, 4, 120, -90, -7, 8, 60, 45, 8});
    const MappingState own = current(dc);
    const MappingState outer = SetWorldMapping(dc, QSize(50, 50), Rect{0, 0, 100, 300});
    const MappingState afterOuter = current(dc);
    const MappingState inner = SetWorldMapping(dc, QSize(50, 50), Rect{10, 10, 20, 20});
    // States are restored in the reverse order of the calls that returned them.
    RestoreMapping(dc, inner);
    EXPECT_EQ(current(dc), afterOuter);
    RestoreMapping(dc, outer);
    EXPECT_EQ(current(dc), own);
    EXPECT_EQ(outer, own);
}

TEST(WorldMapping, ASurfaceDrawsItsWorldWindowAndGetsItsOwnMappingBack)
{
    platform::Surface pic;
    pic.resize(397, 562);
    pic.SetBackColor(0xFFFFFF);
    platform::gdi::DeviceContext& dc = pic.hDC();
    const MappingState before = current(dc);

    const MappingState kept = SetWorldMapping(pic, Rect{0, 0, 794, 1124});
    EXPECT_EQ(dc.toDevice(QPoint(794, 1124)), QPoint(397, 562));
    // World 700..794 x 1000..1124 halves to device 350..397 x 500..562, so (355, 505) is inside it
    // and (345, 495) is outside.
    dc.fillRect(700, 1000, 794, 1124, platform::gdi::Brush::solid(0));
    RestoreMapping(pic, kept);
    EXPECT_EQ(current(pic.hDC()), before);

    EXPECT_EQ(pic.image().pixel(396, 561) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.image().pixel(355, 505) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.image().pixel(345, 495) & 0xFFFFFF, 0xFFFFFFu);
}

}
