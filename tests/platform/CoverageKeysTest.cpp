// Kept runs against the inputs the other coverage suite leaves alone: the
// point types at the same points, the window extent, and one cache handed a
// fill and then an outline. Each must paint what runs made afresh paint.
#include "DcTestSupport.h"

#include "platform/gdi/Coverage.h"
#include "platform/gdi/RasterDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::gdi;
using namespace dctest;

// A CoverageCache filled by one draw is handed a second draw after something it came from changes.
// The second draw must paint exactly what a draw with no cache paints.
TEST(CoverageKeys, ChangedTypesExtentOrKindPaintAsFreshRuns)
{
    const std::vector<QPoint> points = {{10, 10}, {90, 20}, {60, 40}, {70, 90}, {20, 70}};
    using Types = std::vector<unsigned char>;
    const Types lines = {pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo, pt::LineTo | pt::CloseFigure};
    const Types curve = {pt::MoveTo, pt::BezierTo, pt::BezierTo, pt::BezierTo, pt::LineTo | pt::CloseFigure};
    enum Kind { Fill, Outline };
    struct Case {
        const char* what;
        Kind first, second;
        std::function<void(RasterDC&, Types&, QImage&)> change;
        // Surfaces start 120 pixels square unless a case starts smaller; the two growth cases
        // start at 60.
        int startSize = 120;
    };
    const std::vector<Case> cases = {
        {"lines become a curve (fill)", Fill, Fill, [&](RasterDC&, Types& t, QImage&) { t = curve; }},
        {"lines become a curve (outline)", Outline, Outline, [&](RasterDC&, Types& t, QImage&) { t = curve; }},
        {"window extent (fill)", Fill, Fill, [](RasterDC& dc, Types&, QImage&) { dc.setWindowExt({3, 2}); }},
        {"window extent (outline)", Outline, Outline, [](RasterDC& dc, Types&, QImage&) { dc.setWindowExt({2, 3}); }},
        {"a fill's runs asked for an outline", Fill, Outline, [](RasterDC&, Types&, QImage&) {}},
        {"an outline's runs asked for a fill", Outline, Fill, [](RasterDC&, Types&, QImage&) {}},
        // Runs made on a small surface stop at its edge.
        {"surface grows (fill)", Fill, Fill, [](RasterDC&, Types&, QImage& img) { img = whiteImage(120); }, 60},
        {"surface grows (outline)", Outline, Outline, [](RasterDC&, Types&, QImage& img) { img = whiteImage(120); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = whiteImage(c.startSize);
        RasterDC dc(&img);
        dc.setMapMode(mm::Anisotropic);
        dc.setWindowExt({2, 2});
        dc.setViewportExt({3, 3});
        dc.select(Brush::hatch(hs::Cross, 0xFF0000));
        // An empty dash table gives a solid pen, three units wide with miter joins.
        dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinMiter, 3, 0x0000FF, {}));
        Types types = lines;
        auto draw = [&](Kind k, CoverageCache* cache) {
            // The current position is reset before each draw, so cached and fresh draws start from
            // the same place.
            dc.moveTo({0, 0});
            return k == Fill ? dc.fillPolyDraw(points, types, cache) : dc.strokePolyDraw(points, types, cache);
        };
        CoverageCache cache;
        ASSERT_TRUE(draw(c.first, &cache));
        const QImage before = img;

        // A change may replace the image, so the context is pointed at it again after the image is
        // cleared.
        c.change(dc, types, img);
        img.fill(0xFFFFFFFFu);
        dc.setTarget(&img);
        draw(c.second, &cache);
        QImage fresh = img;
        dc.setTarget(&fresh);
        // A null cache makes the runs afresh, which gives the reference picture.
        draw(c.second, nullptr);
        // The change must alter the picture; otherwise the equality check below could not show
        // that the cache was remade.
        EXPECT_TRUE(fresh.size() != before.size() || fresh != before) << "the change shows";
        EXPECT_EQ(img, fresh);
    }
}
