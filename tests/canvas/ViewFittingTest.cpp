// The view arithmetic: page extents, fitting a window to the limits, the
// control's shape and the extents, zoom factors and scroll-bar settings.
#include "canvas/ViewFitting.h"

#include <gtest/gtest.h>

using canvas::ScrollBarSettings;
using canvas::ViewFitting;
using canvas::ViewWindow;

TEST(ViewFitting, ExtentsAroundThePage)
{
    struct Case {
        int w, h;
        ViewWindow ext;
        int maxW, maxH;
    };
    const Case cases[] = {
        {794, 1124, {-794, 1588, -225, 1349}, 7940, 11240},  // portrait
        {1123, 794, {-225, 1348, -397, 1191}, 11230, 7940},  // landscape
        {500, 500, {-100, 600, -250, 750}, 5000, 5000},      // a square counts as landscape
        {1587, 2245, {-1587, 3174, -449, 2694}, 15870, 22450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ViewFitting f;
        f.ComputePageExtents(c.w, c.h);
        EXPECT_EQ(f.Whole(), c.ext);
        EXPECT_EQ(f.MaxWindowWidth, c.maxW);
        EXPECT_EQ(f.MaxWindowHeight, c.maxH);
        EXPECT_EQ(f.MinWindowWidth, 1);
        EXPECT_EQ(f.MinWindowHeight, 1);
    }
}

TEST(ViewFitting, FitsTheShapeLimitsAndExtents)
{
    ViewFitting f;
    f.ComputePageExtents(500, 200); // extents -100..600 x -100..300
    f.WindowAspect = 0.5f;
    struct Case {
        const char* what;
        ViewWindow in, out;
    };
    const Case cases[] = {
        {"already right", {0, 200, 0, 100}, {0, 200, 0, 100}},
        {"too high: widened", {0, 100, 0, 100}, {-50, 150, 0, 100}},
        {"too wide: heightened", {0, 200, 0, 20}, {0, 200, -40, 60}},
        {"pushed back in from the left", {-300, -100, 0, 100}, {-100, 100, 0, 100}},
        {"pushed back in from the bottom", {0, 200, 400, 500}, {0, 200, 200, 300}},
        // One unit high centred on a half would round to nothing.
        {"empty becomes the smallest window", {10, 10, 10, 10}, {9, 11, 10, 11}},
        {"larger than the extents both ways stays", {-500, 1000, -400, 350}, {-500, 1000, -400, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewWindow v = c.in;
        f.Fit(v);
        EXPECT_EQ(v, c.out);
    }
    // Wider than the largest window: limited; then higher than the largest
    // window through the control's shape, so centred on the extents that way.
    ViewWindow huge{-1000000, 1000000, 0, 100};
    f.Fit(huge);
    EXPECT_EQ(huge.Width(), 5000);
    EXPECT_EQ(huge.Height(), 2500);
    EXPECT_EQ((huge.Xmin + huge.Xmax) / 2, 0);
    EXPECT_EQ((huge.Ymin + huge.Ymax) / 2, 100);

    // Halves go to the even neighbour: a window 3 wide about 0.5 spans -2 to 2.
    ViewFitting g;
    g.ComputePageExtents(500, 200);
    g.WindowAspect = 2.0f / 3.0f;
    ViewWindow odd{-1, 2, -1, 1};
    g.Fit(odd);
    EXPECT_EQ(odd, (ViewWindow{-2, 2, -1, 1}));
}

TEST(ViewFitting, UnusableInputsStillGiveAWindow)
{
    ViewFitting f;
    f.ComputePageExtents(0, 0);
    for (float aspect : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        f.WindowAspect = aspect;
        ViewWindow v{5, 5, 5, 5};
        f.Fit(v);
        EXPECT_GT(v.Width(), 0);
        EXPECT_GT(v.Height(), 0);
        EXPECT_GT(f.ZoomFactorOf(v), -1);
    }
    ViewWindow v{0, 100, 0, 100};
    EXPECT_EQ(f.Zoomed(v, 0), v);
    EXPECT_EQ(f.Zoomed(v, -2), v);
    EXPECT_EQ(f.Zoomed(v, std::numeric_limits<float>::quiet_NaN()), v);
}

TEST(ViewFitting, ZoomsAboutTheCentreNeverBelowTwentyUnits)
{
    ViewFitting f;
    f.WindowAspect = 0.5f;
    EXPECT_EQ(f.Zoomed({0, 1200, 0, 600}, 2), (ViewWindow{300, 900, 150, 450}));
    EXPECT_EQ(f.Zoomed({0, 1200, 0, 600}, 100), (ViewWindow{580, 620, 290, 310}));
    EXPECT_EQ(f.Zoomed({0, 100, 0, 50}, 0.5f), (ViewWindow{-50, 150, -25, 75}));
}

TEST(ViewFitting, ZoomFactorAndScrollBars)
{
    ViewFitting f;
    f.ComputePageExtents(794, 1124); // -794..1588 x -225..1349
    f.WindowAspect = 1574.0f / 2382.0f;
    ViewWindow whole = f.Whole();
    f.Fit(whole);
    EXPECT_FLOAT_EQ(f.ZoomFactorOf(whole), 1);
    ScrollBarSettings h, v;
    f.ScrollBars(whole, h, v);
    EXPECT_FALSE(h.Visible);
    EXPECT_FALSE(v.Visible);
    EXPECT_EQ(f.ScrollScale, 10);

    ViewWindow part{0, 600, 0, 397};
    f.Fit(part);
    // 601 x 396 after fitting: 1574 / 396 to three decimals.
    EXPECT_EQ(part.Height(), 396);
    EXPECT_FLOAT_EQ(f.ZoomFactorOf(part), 3.975f);
    f.ScrollBars(part, h, v);
    ASSERT_TRUE(h.Visible);
    ASSERT_TRUE(v.Visible);
    EXPECT_EQ(h.Min, -7940);
    EXPECT_EQ(h.Max, 10 * (1588 - part.Width()));
    EXPECT_EQ(h.Value, 10 * part.Xmin);
    EXPECT_EQ(h.SmallChange, part.Width());
    EXPECT_EQ(h.LargeChange, 9 * part.Width());
    EXPECT_EQ(v.Min, 10 * (-225 + part.Height()));
    EXPECT_EQ(v.Max, 13490);
    EXPECT_EQ(v.Value, 10 * part.Ymax);
    // The bar value gives the edge back.
    EXPECT_EQ(f.ScrolledVertically(part, v.Value), part);
    EXPECT_EQ(f.ScrolledHorizontally(part, h.Value), part);
    EXPECT_EQ(f.ScrolledVertically(part, 5000).Ymax, 500);
    EXPECT_EQ(f.ScrolledVertically(part, 5000).Height(), part.Height());

    // A tall page scrolls one step per unit, with values beyond 16 bits.
    f.ComputePageExtents(20000, 30000);
    f.WindowAspect = 0.5f;
    ViewWindow w{0, 1000, 0, 500};
    f.Fit(w);
    f.ScrollBars(w, h, v);
    EXPECT_EQ(f.ScrollScale, 1);
    EXPECT_EQ(v.Max, 36000);
    EXPECT_EQ(h.Max, 40000 - 1000);
    EXPECT_EQ(v.LargeChange, v.SmallChange);
}
