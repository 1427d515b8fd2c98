/*
 * Checks the path bracket of a RasterDC: figures recorded between beginPath and endPath, read back
 * through getPath in logical coordinates, and consumed by fillPath, strokeAndFillPath and
 * pathToRegion. Tests draw into white images and compare pixels or whole images, so a path
 * operation is judged against the direct drawing call. readPath fetches the count with empty
 * buffers before reading, and peekPath wraps it in save, endPath and restore so an open bracket
 * can be inspected and then drawn into further. The last two tests check that save and restore
 * carry the path, including whether its last figure is closed.
 */
#include "DcTestSupport.h"

#include "platform/gdi/RasterDC.h"
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::gdi;
using namespace dctest;

namespace {

// Points and their type bytes as getPath returns them, index for index.
struct ReadBack {
    std::vector<QPoint> points;
    std::vector<unsigned char> types;
};

// Fetches the count with empty buffers first, then reads into buffers of exactly that size; a
// count of 0 or -1 gives empty vectors, so an empty path and a missing one read alike here.
ReadBack readPath(const DeviceContext& dc)
{
    ReadBack r;
    const int n = dc.getPath({}, {});
    if (n <= 0)
        return r;
    r.points.resize(n);
    r.types.resize(n);
    // The second call must report the same count, so buffers of the exact size are accepted.
    EXPECT_EQ(dc.getPath(r.points, r.types), n);
    return r;
}

// Two figures: a closed four-line shape, and a figure started at (30,40) followed by one
// three-point Bézier curve whose last point closes it.
const std::vector<QPoint> kPoints{{10, 10}, {90, 12}, {95, 80}, {20, 70}, {30, 40}, {40, 5}, {60, 95}, {70, 50}};
const std::vector<unsigned char> kTypes{pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo | pt::CloseFigure,
                                        pt::MoveTo, pt::BezierTo, pt::BezierTo, pt::BezierTo | pt::CloseFigure};

}

TEST(Path, PolyDrawInputReadsBackAsGivenUnderAnyMapping)
{
    // Rows run from identity through enlarging, halving, isotropic halving and a flipped uneven
    // mapping; the points must come back unchanged under all of them, so getPath reports logical
    // coordinates rather than rounded device ones.
    const struct {
        int mode;
        QSize window, viewport;
        QPoint windowOrg;
    } mappings[] = {
        {mm::Text, {1, 1}, {1, 1}, {0, 0}},
        {mm::Anisotropic, {1, 1}, {3, 3}, {0, 0}},
        {mm::Anisotropic, {2, 2}, {1, 1}, {5, -7}},   // half scale: device points fall between pixels
        {mm::Isotropic, {794, 1124}, {397, 562}, {0, 0}},
        {mm::Anisotropic, {100, -100}, {37, 53}, {3, 3}}, // flipped and uneven
    };
    for (const auto& m : mappings) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.setMapMode(m.mode);
        dc.setWindowOrg(m.windowOrg);
        dc.setWindowExt(m.window);
        dc.setViewportExt(m.viewport);
        EXPECT_TRUE(dc.beginPath());
        EXPECT_TRUE(dc.polyDraw(kPoints, kTypes));
        EXPECT_EQ(dc.getPath({}, {}), -1) << "the bracket is still open";
        EXPECT_TRUE(dc.endPath());
        EXPECT_EQ(inkCount(img), 0) << "nothing is painted inside the bracket";

        const ReadBack r = readPath(dc);
        // The streamed widths name the failing mapping row.
        EXPECT_EQ(r.points, kPoints) << m.window.width() << "/" << m.viewport.width();
        EXPECT_EQ(r.types, kTypes);
        // Reading keeps the path; a buffer too short is refused.
        std::vector<QPoint> shortPts(3);
        std::vector<unsigned char> shortTypes(3);
        EXPECT_EQ(dc.getPath(shortPts, shortTypes), -1);
        EXPECT_EQ(dc.getPath({}, {}), int(kPoints.size()));
    }
}

TEST(Path, ShapesBecomeClosedFiguresAndLinesJoinFromTheCurrentPosition)
{
    RasterDC dc(QSize(100, 100));
    dc.beginPath();
    dc.rectangle(10, 20, 30, 40);
    dc.moveTo({50, 50});
    dc.lineTo({60, 50});
    dc.lineTo({60, 60});
    dc.closeFigure();
    dc.lineTo({70, 70}); // a new figure from the current position
    const std::vector<QPoint> tri{{1, 1}, {5, 1}, {3, 4}};
    dc.polygon(tri);
    dc.ellipse(0, 0, 21, 11);
    dc.endPath();
    const ReadBack r = readPath(dc);
    // Rectangle 4, the moveTo figure 3, the figure begun by the lone lineTo 2, the triangle 3, and
    // the ellipse 13: a start and four curves of three points.
    ASSERT_EQ(r.points.size(), 4u + 3u + 2u + 3u + 13u);
    // The rectangle runs through its last pixels inside the box.
    EXPECT_EQ(std::vector<QPoint>(r.points.begin(), r.points.begin() + 4), (std::vector<QPoint>{{29, 20}, {10, 20}, {10, 39}, {29, 39}}));
    EXPECT_EQ(std::vector<unsigned char>(r.types.begin(), r.types.begin() + 4), (std::vector<unsigned char>{6, 2, 2, 3}));
    // Points 4 to 6 are the moveTo figure, closed on (60,60); the lineTo after closeFigure starts
    // its own figure there, so (60,60) appears again at index 7 before (70,70).
    EXPECT_EQ(std::vector<unsigned char>(r.types.begin() + 4, r.types.begin() + 9), (std::vector<unsigned char>{6, 2, 3, 6, 2}));
    EXPECT_EQ(r.points[7], QPoint(60, 60));
    EXPECT_EQ(r.points[8], QPoint(70, 70));
    EXPECT_EQ(std::vector<unsigned char>(r.types.begin() + 9, r.types.begin() + 12), (std::vector<unsigned char>{6, 2, 3}));
    // The ellipse: four curves from its right end, closed on the last point.
    EXPECT_EQ(r.types[12], 6);
    for (int i = 13; i < 24; ++i)
        EXPECT_EQ(r.types[i], 4);
    EXPECT_EQ(r.types[24], 5);
    // ellipse(0, 0, 21, 11) starts and ends at x 20, the last column inside the box, and y 5,
    // halfway down it.
    EXPECT_EQ(r.points[12], QPoint(20, 5));
    EXPECT_EQ(r.points[24], QPoint(20, 5));
}

TEST(Path, FillingAPathConsumesItAndMatchesTheDirectFill)
{
    // The star's lines cross, so Alternate leaves the centre unfilled while Winding fills it, and
    // running both modes checks that fillPath follows the fill mode.
    const std::vector<QPoint> star{{100, 10}, {160, 190}, {10, 70}, {190, 70}, {40, 190}};
    for (int mode : {fill::Alternate, fill::Winding}) {
        QImage direct = whiteImage();
        RasterDC d1(&direct);
        d1.setPolyFillMode(mode);
        // The direct fill draws no outline, so its pixels can match fillPath, which paints with
        // the brush only even though d2 keeps its default pen.
        d1.select(Pen::null());
        d1.select(Brush::solid(0xFF));
        d1.polygon(star);

        QImage viaPath = whiteImage();
        RasterDC d2(&viaPath);
        d2.setPolyFillMode(mode);
        d2.select(Brush::solid(0xFF));
        d2.beginPath();
        d2.polygon(star);
        EXPECT_FALSE(d2.fillPath()) << "needs a closed bracket";
        d2.endPath();
        EXPECT_TRUE(d2.fillPath());
        EXPECT_EQ(direct, viaPath) << "mode " << mode;
        // A successful fill uses up the path: reading gives -1, and a second fill or a stroke
        // fails.
        EXPECT_EQ(d2.getPath({}, {}), -1);
        EXPECT_FALSE(d2.fillPath());
        EXPECT_FALSE(d2.strokePath());
    }
}

TEST(Path, StrokeAndFillUseThePenBrushAndDrawMode)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    // A 1-pixel black pen and a red brush, so stroked pixels read 0 and filled ones 0xFF0000.
    dc.select(Pen::create(ps::Solid, 1, 0));
    dc.select(Brush::solid(0xFF0000));
    dc.beginPath();
    dc.moveTo({20, 20});
    dc.lineTo({120, 20});
    dc.lineTo({120, 120}); // left open: filling closes it, stroking does not
    dc.endPath();
    EXPECT_TRUE(dc.strokeAndFillPath());
    // (100,50) lies inside the triangle (20,20), (120,20), (120,120); (70,20) and (120,70) sit on
    // its two stroked sides.
    EXPECT_EQ(colourAt(img, 100, 50), 0xFF0000);
    EXPECT_EQ(colourAt(img, 70, 20), 0);
    EXPECT_EQ(colourAt(img, 120, 70), 0);
    EXPECT_EQ(colourAt(img, 62, 60), 0xFF0000); // filled up to the closing diagonal, which is not stroked
    // Just below the diagonal, outside the fill.
    EXPECT_EQ(colourAt(img, 60, 62), 0xFFFFFF);

    // abortPath drops everything; beginPath drops an earlier path.
    dc.beginPath();
    dc.rectangle(0, 0, 5, 5);
    dc.endPath();
    dc.beginPath();
    dc.endPath();
    // An ended bracket with nothing drawn reads as 0 points, not -1, and the earlier rectangle is
    // gone.
    EXPECT_EQ(dc.getPath({}, {}), 0);
    dc.beginPath();
    dc.rectangle(0, 0, 5, 5);
    EXPECT_TRUE(dc.abortPath());
    EXPECT_FALSE(dc.endPath());
    EXPECT_EQ(dc.getPath({}, {}), -1);
}

TEST(Path, PathToRegionGivesTheFilledPixels)
{
    RasterDC dc(QSize(100, 100));
    EXPECT_TRUE(dc.pathToRegion().isNull());
    // Mapping 1 to 2 doubles every coordinate, so the logical square (5,5)-(25,15) becomes device
    // box 10,10 to 50,30.
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({1, 1});
    dc.setViewportExt({2, 2});
    dc.beginPath();
    const std::vector<QPoint> square{{5, 5}, {25, 5}, {25, 15}, {5, 15}};
    dc.polygon(square);
    dc.endPath();
    const Region r = dc.pathToRegion();
    ASSERT_FALSE(r.isNull());
    // Regions are in device pixels.
    EXPECT_EQ(r.box(), (RegionBox{10, 10, 50, 30}));
    // pathToRegion consumes the path as fillPath does.
    EXPECT_EQ(dc.getPath({}, {}), -1);
}

namespace {

// The path as it stands, read without ending the bracket for good.
ReadBack peekPath(DeviceContext& dc)
{
    // endPath inside a saved level closes the bracket only for the read; restoring that level
    // brings the open bracket back, so drawing can continue after the peek.
    const int level = dc.save();
    dc.endPath();
    const ReadBack r = readPath(dc);
    dc.restore(level);
    return r;
}

}

TEST(Path, ARestoredStateHasThePathItWasSavedWith)
{
    using Step = std::function<void(DeviceContext&)>;
    const Step figure = [](DeviceContext& dc) {
        dc.moveTo({10, 10});
        dc.lineTo({90, 12});
        dc.lineTo({95, 80});
    };
    const Step more = [](DeviceContext& dc) {
        dc.lineTo({20, 70});
        dc.lineTo({30, 40});
    };
    const Step close = [](DeviceContext& dc) { dc.closeFigure(); };
    const Step box = [](DeviceContext& dc) { dc.rectangle(40, 40, 60, 70); };
    const Step restart = [](DeviceContext& dc) {
        dc.abortPath();
        dc.beginPath();
        dc.ellipse(5, 5, 50, 30);
    };
    // The brush belongs to the saved state too: if restore kept the hollow brush, the final
    // fillPath on a would paint nothing and the images would differ.
    const Step fill = [](DeviceContext& dc) {
        dc.select(Brush::hollow()); // the path goes, nothing is painted
        dc.endPath();
        dc.fillPath();
    };
    const Step save = [](DeviceContext& dc) { dc.save(); };
    const Step restoreLast = [](DeviceContext& dc) { dc.restore(-1); };
    struct Case {
        const char* name;
        std::vector<Step> before, detour, after;
    };
    // Each path is drawn once with a save, a detour and a restore to that
    // save in its middle, and once without them.
    const Case cases[] = {
        {"lines added after the save go", {figure}, {more}, {close}},
        {"a figure closed after the save is open again", {figure}, {close}, {more, close}},
        {"lines and a close after the save go", {figure}, {more, close, box}, {more}},
        {"a path dropped after the save comes back", {figure, more}, {restart}, {box}},
        {"a path filled after the save comes back", {figure}, {fill}, {more, close}},
        {"an empty path saved stays empty", {}, {figure, close}, {box}},
        {"levels saved within the detour go with it",
         {figure},
         {close, save, more, save, close, restoreLast, box, save},
         {more}},
        {"a level restored within the detour leaves the outer one whole",
         {figure},
         {close, save, more, close, restoreLast, more, save, restart, restoreLast},
         {close}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage withDetour = whiteImage(), without = whiteImage();
        RasterDC a(&withDetour), b(&without);
        for (RasterDC* dc : {&a, &b}) {
            // No pen, so the final images differ exactly where the filled areas of the two paths
            // do.
            dc->select(Pen::null());
            dc->select(Brush::solid(0xFF));
            dc->beginPath();
        }
        for (const Step& s : c.before) {
            s(a);
            s(b);
        }
        // The path at the save, compared with the path straight after the restore.
        const ReadBack saved = peekPath(a);
        const int level = a.save();
        for (const Step& s : c.detour)
            s(a);
        // Must succeed even when the detour saved and restored levels of its own.
        ASSERT_TRUE(a.restore(level));
        EXPECT_EQ(peekPath(a).points, saved.points);
        EXPECT_EQ(peekPath(a).types, saved.types);
        for (const Step& s : c.after) {
            s(a);
            s(b);
        }
        // After the same after steps, both paths must match point for point before their fills are
        // compared.
        const ReadBack ra = peekPath(a), rb = peekPath(b);
        EXPECT_EQ(ra.points, rb.points);
        EXPECT_EQ(ra.types, rb.types);
        a.endPath();
        b.endPath();
        EXPECT_TRUE(a.fillPath());
        EXPECT_TRUE(b.fillPath());
        EXPECT_EQ(withDetour, without);
    }
}

TEST(Path, EachSavedLevelKeepsItsOwnLastPoint)
{
    // Two levels saved at the same point of one path, the figure closed
    // between them, then lines added and the levels restored in turn.
    RasterDC dc(QSize(100, 100));
    dc.beginPath();
    dc.moveTo({10, 10});
    dc.lineTo({50, 10});
    dc.lineTo({50, 50});
    // Saved while the figure is open, the current point at (50,50).
    const int open = dc.save();
    dc.closeFigure();
    const int closed = dc.save();
    dc.lineTo({90, 90});
    dc.lineTo({10, 90});
    // Lines after closeFigure start a new figure at (50,50).
    EXPECT_EQ(peekPath(dc).types, (std::vector<unsigned char>{6, 2, 3, 6, 2, 2}));
    ASSERT_TRUE(dc.restore(closed));
    EXPECT_EQ(peekPath(dc).types, (std::vector<unsigned char>{6, 2, 3}));
    dc.lineTo({70, 20}); // starts a figure, as it did before the restore
    // (50,50) twice: the restored level still holds the close, so lineTo starts a new figure from
    // that point.
    EXPECT_EQ(peekPath(dc).points, (std::vector<QPoint>{{10, 10}, {50, 10}, {50, 50}, {50, 50}, {70, 20}}));
    ASSERT_TRUE(dc.restore(open));
    // Back at the earlier level the close is undone and the last point is a plain line again.
    EXPECT_EQ(peekPath(dc).types, (std::vector<unsigned char>{6, 2, 2}));
    dc.lineTo({70, 20}); // goes on with the open figure
    EXPECT_EQ(peekPath(dc).types, (std::vector<unsigned char>{6, 2, 2, 2}));
}
