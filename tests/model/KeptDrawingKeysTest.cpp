// What a path keeps from its last drawing (pen, fill brushes, covered pixels,
// hit region) against each thing it was made from, changed alone: the kept
// path must draw and hit exactly as a copy that never drew does. Every case
// first checks that the change shows, so that a stale drawing could not pass
// for a fresh one.
#include "DrawFixture.h"

#include "model/Geometry.h"
#include "platform/gdi/Region.h"
#include "platform/sys/AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace drawtest;

namespace {

class KeptDrawingKeysTest : public SurfaceFixture {
protected:
    static std::shared_ptr<PathShape> shape() { return crossingGradientOutline(); }

    // An open line of four points through the same place.
    static void makeOpen(PathShape& p)
    {
        p.SetNumPoints(4);
        const int xy[4][2] = {{40, 40}, {200, 60}, {60, 160}, {250, 200}};
        for (int i = 0; i < 4; ++i) {
            p.SetX(i + 1, float(xy[i][0]));
            p.SetY(i + 1, float(xy[i][1]));
            p.SetTypePoint(i + 1, i ? TypePoint::LineTo : TypePoint::MoveTo);
        }
        p.MakeTransformation();
    }

    // Resizes the surface and sets the document's view window to cover exactly the same w by h
    // range.
    void view(int w, int h)
    {
        pic.resize(w, h);
        Document::ViewXmin = Document::ViewYmin = 0;
        Document::ViewXmax = w;
        Document::ViewYmax = h;
    }

    // Makes p the scene's only object, clears the surface and draws through the scene. It returns
    // a detached copy because pic is reused by the next draw.
    QImage drawnThroughScene(const std::shared_ptr<PathShape>& p)
    {
        Document::TheScene->SceneObjects.Clear();
        Document::TheScene->SceneObjects.Add(p);
        pic.Cls();
        Document::TheScene->Draw(&pic, true);
        return pic.image().copy();
    }

    static QString patternFolder()
    {
        return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), "Pattern");
    }

    // Writes an 8x8 two-colour BMP, making its folder first because it may not exist yet. A failed
    // save ends only this helper, not the test.
    static void writeTile(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? qRgb(200, 30, 30) : qRgb(20, 20, 240));
        ASSERT_TRUE(tile.save(file, "BMP"));
    }
};

} // namespace

TEST_F(KeptDrawingKeysTest, EachKeyChangedAloneDrawsAndHitsAsAFreshPath)
{
    // The temporary folder holds the picture file and is removed when the test ends.
    QTemporaryDir dir;
    const QString lateTile = patternFolder() + "/kept-keys-late.bmp";
    const QString latePicture = dir.filePath("late.png");
    // Removes any tile left from an earlier run, so the "turns up" case really starts without the
    // file.
    QFile::remove(lateTile);

    using Step = std::function<void(PathShape&)>;
    const auto none = [](PathShape&) {};
    struct Case {
        const char* what;
        Step setup, change;
    };
    const std::vector<Case> cases = {
        {"first gradient colour", none, [](PathShape& p) { p.SetFillColor(0x101010); }},
        {"solid fill colour", [](PathShape& p) { p.SetFillStyle(FillStyle::Solid); },
         [](PathShape& p) { p.SetFillColor(0x00C0C0); }},
        {"hatch colour", [](PathShape& p) { p.SetFillStyle(FillStyle::Cross); },
         [](PathShape& p) { p.SetFillColor(0xC000C0); }},
        {"gradient to hatch", none, [](PathShape& p) { p.SetFillStyle(FillStyle::DiagonalCross); }},
        {"pen colour of a thin solid outline", [](PathShape& p) { p.SetDrawWidth(1); p.SetDrawStyle(DrawStyle::Solid); },
         [](PathShape& p) { p.SetForeColor(0x00B000); }},
        {"dash style of a thin outline", [](PathShape& p) { p.SetDrawWidth(1); },
         [](PathShape& p) { p.SetDrawStyle(DrawStyle::DashDotDot); }},
        {"dash style outside the table", none, [](PathShape& p) { p.SetDrawStyle(42); }},
        {"invisible outline", none, [](PathShape& p) { p.SetDrawStyle(DrawStyle::Invisible); }},
        {"point types only", none, [](PathShape& p) {
             // Only the point types change, not the coordinates. MakeTransformation must run again
             // after the points are edited.
             for (int i = 2; i <= 4; ++i) p.SetTypePoint(i, TypePoint::BezierTo);
             p.MakeTransformation();
         }},
        {"one point fewer on an open line", [](PathShape& p) { makeOpen(p); },
         [](PathShape& p) { p.SetNumPoints(3); p.MakeTransformation(); }},
        {"open line down to two points", [](PathShape& p) { makeOpen(p); },
         [](PathShape& p) { p.SetNumPoints(2); p.MakeTransformation(); }},
        {"turned", none, [](PathShape& p) {
             Geometry::TransformMatrix m;
             Geometry::SetIdentity(m);
             // Turns the path about (130, 110) by about a quarter turn.
             Geometry::RotateAbout(m, 1.5708f, 130, 110);
             p.AddTransformation(m);
             p.MakeTransformation();
         }},
        {"blend weight", [](PathShape& p) { p.SetBlend(60); }, [](PathShape& p) { p.SetBlend(200); }},
        {"blend off", [](PathShape& p) { p.SetBlend(60); }, [](PathShape& p) { p.SetBlend(0); }},
        {"wireframe view", none, [](PathShape&) { Document::Wireframe = true; }},
        {"wireframe view off", [](PathShape&) { Document::Wireframe = true; },
         [](PathShape&) { Document::Wireframe = false; }},
        {"surface grows under the same scale", [this](PathShape&) { view(200, 150); },
         [this](PathShape&) { view(kWidth, kHeight); }},
        {"scrolled past the surface's edge", none, [](PathShape&) {
             // Shifts the view window by (90, 70) without changing its size, so part of the path
             // falls outside the surface.
             Document::ViewXmin += 90; Document::ViewXmax += 90; Document::ViewYmin += 70; Document::ViewYmax += 70;
         }},
        {"zoomed in on a corner", none, [](PathShape&) {
             // Shrinks the view window to 80 by 60 units over part of the drawing, which enlarges
             // what is drawn.
             Document::ViewXmin = 150; Document::ViewYmin = 100; Document::ViewXmax = 230; Document::ViewYmax = 160;
         }},
        {"pattern file that turns up", [](PathShape& p) { p.SetFillStyle(FillStyle::PatternBitmap); p.SetPattern("kept-keys-late.bmp"); },
         [&](PathShape&) { writeTile(lateTile); }},
        {"picture file that turns up", [&](PathShape& p) { p.SetFillStyle(FillStyle::PictureFill); p.SetPattern(latePicture); },
         [&](PathShape&) { writeTile(latePicture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wireframe mode and the view window are shared document state that earlier cases change,
        // so both are reset for each case.
        Document::Wireframe = false;
        view(kWidth, kHeight);
        auto kept = shape();
        c.setup(*kept);
        const QImage before = drawnThroughScene(kept);
        // A second draw with nothing changed must match the first. Otherwise the later comparisons
        // would mean nothing.
        ASSERT_EQ(drawnThroughScene(kept), before) << "a redraw of an unchanged shape";
        const platform::Region regionBefore = kept->hRegion();

        c.change(*kept);
        const QImage after = drawnThroughScene(kept);
        // The change counts as visible if either the pixels or the hit region moved. A case whose
        // change shows in neither would prove nothing about stale kept values.
        EXPECT_TRUE(after != before || !(kept->hRegion() == regionBefore)) << "the change shows";

        // Copy-constructed from the changed path, this shape has never drawn. Its pixels and
        // region are the reference the kept path must equal.
        auto fresh = std::make_shared<PathShape>(*kept);
        EXPECT_EQ(drawnThroughScene(fresh), after);
        EXPECT_TRUE(kept->hRegion() == fresh->hRegion());
        // Checks hit tests on a grid of points 10 pixels apart, in addition to comparing the
        // regions.
        for (int y = 5; y < kHeight; y += 10)
            for (int x = 5; x < kWidth; x += 10)
                ASSERT_EQ(kept->hRegion().contains(x, y), fresh->hRegion().contains(x, y)) << x << "," << y;
        // Deletes both late files after every case, so the next case again starts without them.
        QFile::remove(lateTile);
        QFile::remove(latePicture);
    }
}

// The hit region is the path's, whoever set another one in between.
TEST_F(KeptDrawingKeysTest, ARegionPutInPlaceOfTheKeptOneIsMadeAgain)
{
    auto kept = shape();
    drawnThroughScene(kept);
    const platform::Region own = kept->hRegion();
    // After a draw, the path's own region makes a point on its outline hit it.
    ASSERT_EQ(Document::TheScene->FindObjectAt(100, 60), kept);
    // Puts a 10x10 rectangle in place of the path's region. Hit testing follows it at once, as (5,
    // 5) shows.
    kept->SethRegion(platform::gdi::Region::rect(0, 0, 10, 10));
    ASSERT_EQ(Document::TheScene->FindObjectAt(5, 5), kept);
    drawnThroughScene(kept);
    // Drawing again brings back the path's own region, so (100, 60) hits again and (5, 5) no
    // longer does.
    EXPECT_TRUE(kept->hRegion() == own);
    EXPECT_EQ(Document::TheScene->FindObjectAt(100, 60), kept);
    EXPECT_EQ(Document::TheScene->FindObjectAt(5, 5), nullptr);
}
