/*
 * Checks how a device context maps logical to device coordinates and how it keeps and hands back
 * its state. apply sets the mode, then the window origin and extent, then the viewport origin and
 * extent, and collects each value it replaced, so calling it again with those values returns the
 * context to its starting mapping. The cases cover isotropic shrinking, half-up rounding in both
 * directions, the fixed metric modes, refused extents and modes, nested save and restore, and
 * select together with SelectGuard.
 */
#include "DcTestSupport.h"

#include "platform/gdi/RasterDC.h"

#include <gtest/gtest.h>

using namespace platform::gdi;

namespace {

// Applies a mapping the way the world-to-surface routine does: mode, window
// origin, window extent, viewport origin, viewport extent; returns what each replaced.
struct Replaced {
    int mode;
    QPoint wo;
    QSize we;
    QPoint vo;
    QSize ve;
};

// The mode goes first because a fixed mode refuses new extents. The viewport extent goes last, and
// it is the value the isotropic cases read back shrunk.
Replaced apply(DeviceContext& dc, int mode, QPoint wo, QSize we, QPoint vo, QSize ve)
{
    Replaced r;
    r.mode = dc.setMapMode(mode);
    r.wo = dc.setWindowOrg(wo);
    r.we = dc.setWindowExt(we);
    r.vo = dc.setViewportOrg(vo);
    r.ve = dc.setViewportExt(ve);
    return r;
}

}

TEST(DcMapping, IsotropicViewOfAPageFillsTheClientArea)
{
    // The page is exactly twice the client area on both axes, so nothing is shrunk and both scales
    // are 0.5.
    RasterDC dc(QSize(397, 562));
    const Replaced before = apply(dc, mm::Isotropic, {0, 0}, {794, 1124}, {0, 0}, {397, 562});
    EXPECT_EQ(dc.toDevice({794, 1124}), QPoint(397, 562));
    EXPECT_EQ(dc.toDevice({0, 0}), QPoint(0, 0));
    EXPECT_EQ(dc.toDevice({397, 562}), QPoint(199, 281)); // 198.5 and 281 rounded with floor(x + 0.5)

    // Giving the replaced values back restores the plain pixel mapping.
    apply(dc, before.mode, before.wo, before.we, before.vo, before.ve);
    // The first apply had replaced Text mode, zero origins and unit extents, so giving those back
    // maps each point to itself.
    EXPECT_EQ(dc.mapMode(), mm::Text);
    EXPECT_EQ(dc.windowExt(), QSize(1, 1));
    EXPECT_EQ(dc.viewportExt(), QSize(1, 1));
    EXPECT_EQ(dc.toDevice({794, 1124}), QPoint(794, 1124));
}

TEST(DcMapping, IsotropicShrinksTheLargerRatioAnchoredTopLeft)
{
    struct Case {
        QSize world;
        QPoint viewportOrg;
        QSize client;
        QSize viewport; // after the adjustment
        QPoint farCorner; // where the world's far corner lands
    };
    // 1000 x 500 into 400 x 400 gives scales of 0.4 and 0.8; the smaller wins, so the height
    // becomes 500 x 0.4 = 200. In 3 x 7 into 1 x 1000, 7 / 3 = 2.33 becomes 2. For 100000 x 1, the
    // height would be 1 / 100000 = 0, but it stays 1.
    const Case cases[] = {
        {{1000, 500}, {0, 0}, {400, 400}, {400, 200}, {400, 200}},  // wide world: height shrinks
        {{500, 1000}, {0, 0}, {400, 400}, {200, 400}, {200, 400}},  // tall world: width shrinks
        {{500, 1000}, {10, 20}, {400, 400}, {200, 400}, {210, 420}}, // the viewport origin stays
        {{100, -100}, {0, 0}, {50, 80}, {50, 50}, {50, 50}},        // a flipped axis keeps its sign
        {{3, 7}, {0, 0}, {1, 1000}, {1, 2}, {1, 2}},                 // 2.33 rounds to 2
        {{100000, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 1}},               // never below one unit
    };
    for (const Case& c : cases) {
        RasterDC dc(QSize(8, 8));
        apply(dc, mm::Isotropic, {0, 0}, c.world, c.viewportOrg, c.client);
        EXPECT_EQ(dc.viewportExt(), c.viewport) << c.world.width() << "x" << c.world.height();
        EXPECT_EQ(dc.toDevice({c.world.width(), c.world.height()}), c.farCorner) << c.world.width() << "x" << c.world.height();
        EXPECT_EQ(dc.viewportOrg(), c.viewportOrg);
    }
}

TEST(DcMapping, PointsRoundHalvesUpAndMapBack)
{
    RasterDC dc(QSize(8, 8));
    apply(dc, mm::Anisotropic, {10, 20}, {2, 4}, {100, 100}, {1, 3});
    // x: (l - 10) / 2 + 100; y: (l - 20) * 3 / 4 + 100.
    const struct {
        QPoint logical, device;
    } cases[] = {
        {{10, 20}, {100, 100}},
        {{11, 21}, {101, 101}}, // 100.5 -> 101, 100.75 -> 101
        {{9, 19}, {100, 99}},   // 99.5 -> 100, 99.25 -> 99
        {{7, 18}, {99, 99}},    // 98.5 -> 99, 98.5 -> 99
        {{-1000000000, 20}, {-499999905, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dc.toDevice(c.logical), c.device) << c.logical.x() << "," << c.logical.y();
    // Mapping back: x = (104 - 100) x 2 + 10 = 18, and y = (106 - 100) x 4 / 3 + 20 = 28.
    EXPECT_EQ(dc.toLogical({104, 106}), QPoint(18, 28));
    EXPECT_DOUBLE_EQ(dc.scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(dc.scaleY(), 0.75);
}

TEST(DcMapping, FixedModesIgnoreExtentsAndZeroExtentsAreRefused)
{
    RasterDC dc(QSize(8, 8));
    EXPECT_EQ(dc.setMapMode(mm::LoMetric), mm::Text);
    // Units are tenths of a millimetre, so 254 of them make the inch, and -254 lands at +96.
    EXPECT_EQ(dc.toDevice({254, -254}), QPoint(96, 96)); // 25.4 mm at 96 per inch, y up
    // The fixed mode refuses the new extent; the call returns its own 254 x 254 and keeps it.
    EXPECT_EQ(dc.setWindowExt({5, 5}), QSize(254, 254));
    EXPECT_EQ(dc.windowExt(), QSize(254, 254));
    dc.setMapMode(mm::Twips);
    EXPECT_EQ(dc.toDevice({1440, 1440}), QPoint(96, -96));

    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({10, 10});
    // A zero in either coordinate is refused; the call returns the current extent and changes
    // nothing.
    EXPECT_EQ(dc.setWindowExt({0, 5}), QSize(10, 10));
    EXPECT_EQ(dc.setViewportExt({5, 0}), dc.viewportExt());
    EXPECT_EQ(dc.windowExt(), QSize(10, 10));
    EXPECT_EQ(dc.setMapMode(0), 0);
    EXPECT_EQ(dc.setMapMode(9), 0);
    EXPECT_EQ(dc.mapMode(), mm::Anisotropic);
}

TEST(DcMapping, SaveAndRestoreTheWholeState)
{
    RasterDC dc(QSize(8, 8));
    EXPECT_EQ(dc.rop2(), r2::CopyPen);
    EXPECT_EQ(dc.bkMode(), bk::Opaque);
    EXPECT_EQ(dc.bkColor(), 0xFFFFFF);
    EXPECT_EQ(dc.polyFillMode(), fill::Alternate);
    EXPECT_FLOAT_EQ(dc.miterLimit(), 10.0f);

    const int level = dc.save();
    EXPECT_EQ(level, 1);
    dc.select(Pen::create(ps::Dot, 1, 0xFF));
    dc.setRop2(r2::Not);
    apply(dc, mm::Anisotropic, {5, 5}, {2, 2}, {0, 0}, {3, 3});
    dc.moveTo({7, 7});
    EXPECT_EQ(dc.save(), 2);
    dc.setBkMode(bk::Transparent);

    // Level 1 holds the state from before the pen, ROP, mapping and move were set, so all of them
    // come back to their defaults.
    EXPECT_TRUE(dc.restore(1)); // drops level 2 as well
    EXPECT_EQ(dc.pen(), Pen());
    EXPECT_EQ(dc.rop2(), r2::CopyPen);
    EXPECT_EQ(dc.bkMode(), bk::Opaque);
    EXPECT_EQ(dc.mapMode(), mm::Text);
    EXPECT_EQ(dc.currentPosition(), QPoint(0, 0));
    // With level 1 gone nothing is saved, so both -1 and 3 are refused.
    EXPECT_FALSE(dc.restore(-1));
    EXPECT_FALSE(dc.restore(3));
}

TEST(DcMapping, SelectReturnsThePreviousObjectAndTheGuardPutsItBack)
{
    RasterDC dc(QSize(8, 8));
    const Pen red = Pen::create(ps::Solid, 2, 0xFF);
    {
        SelectGuard guard(dc, red);
        EXPECT_EQ(guard.previous(), Pen());
        EXPECT_EQ(dc.pen(), red);
        // The guard tracks only the pen, so the brush selected here stays selected after the scope
        // ends.
        EXPECT_EQ(dc.select(Brush::hatch(hs::Cross, 0xFF00)), Brush());
    }
    EXPECT_EQ(dc.pen(), Pen());
    EXPECT_EQ(dc.brush(), Brush::hatch(hs::Cross, 0xFF00));
}
