// A path drawn once keeps its pen, brushes, region and covered pixels for the
// next redraw; after any change of the shape or of the view it must draw
// exactly what a path that never drew before draws.
#include "DrawFixture.h"

#include "model/Geometry.h"
#include "platform/sys/AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace drawtest;

namespace {

class RedrawCacheTest : public SurfaceFixture {
protected:
    static std::shared_ptr<PathShape> shape() { return crossingGradientOutline(); }

    QImage drawn(PathShape& p)
    {
        pic.Cls();
        p.Draw(&pic, true);
        return pic.image().copy();
    }

    static QString writeTile(const QString& name, QRgb a, QRgb b)
    {
        const QString folder = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), "Pattern");
        QDir().mkpath(folder);
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? a : b);
        tile.save(folder + "/" + name, "BMP");
        return folder + "/" + name;
    }
};

} // namespace

TEST_F(RedrawCacheTest, EveryChangeOfTheShapeOrTheViewDrawsAsAFreshPathDoes)
{
    QTemporaryDir dir;
    const QString tileA = writeTile("cache-a.bmp", qRgb(200, 30, 30), qRgb(255, 255, 255));
    const QString tileB = writeTile("cache-b.bmp", qRgb(30, 30, 200), qRgb(0, 0, 0));
    QImage pictureA(12, 9, QImage::Format_RGB32), pictureB(12, 9, QImage::Format_RGB32);
    pictureA.fill(qRgb(10, 140, 60));
    pictureB.fill(qRgb(140, 10, 160));
    ASSERT_TRUE(pictureA.save(dir.filePath("a.png")));
    ASSERT_TRUE(pictureB.save(dir.filePath("b.png")));

    using Step = std::function<void(PathShape&)>;
    const auto none = [](PathShape&) {};
    struct Case {
        const char* what;
        Step setup, change;
    };
    const std::vector<Case> cases = {
        {"point", none, [](PathShape& p) { p.SetX(3, 90); p.MakeTransformation(); }},
        {"matrix", none, [](PathShape& p) {
             Geometry::TransformMatrix m;
             Geometry::SetIdentity(m);
             Geometry::Translate(m, 17, -9);
             p.AddTransformation(m);
             p.MakeTransformation();
         }},
        {"fill rule", none, [](PathShape& p) { p.SetFillMode(FillMode::Winding); }},
        {"pen width", none, [](PathShape& p) { p.SetDrawWidth(6); }},
        {"dash style", none, [](PathShape& p) { p.SetDrawStyle(3); }},
        {"pen colour", none, [](PathShape& p) { p.SetForeColor(0x00A0A0); }},
        {"gradient colour", none, [](PathShape& p) { p.m_FillColor2 = 0x000000; }},
        {"gradient kind", none, [](PathShape& p) { p.SetGradient(9); }},
        {"fill style", none, [](PathShape& p) { p.SetFillStyle(6); }},
        {"blend", none, [](PathShape& p) { p.SetBlend(100); }},
        {"pattern bitmap", [](PathShape& p) { p.SetFillStyle(8); p.SetPattern("cache-a.bmp"); },
         [](PathShape& p) { p.SetPattern("cache-b.bmp"); }},
        {"picture fill", [&](PathShape& p) { p.SetFillStyle(10); p.SetPattern(dir.filePath("a.png")); },
         [&](PathShape& p) { p.SetPattern(dir.filePath("b.png")); }},
        {"zoom", none, [](PathShape&) { Document::ViewXmax = kWidth * 2 / 3; Document::ViewYmax = kHeight * 2 / 3; }},
        {"scroll", none, [](PathShape&) { Document::ViewXmin += 11; Document::ViewXmax += 11; Document::ViewYmin -= 5; Document::ViewYmax -= 5; }},
        {"surface size", none, [this](PathShape&) { pic.resize(kWidth - 90, kHeight - 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pic.resize(kWidth, kHeight);
        Document::ViewXmin = Document::ViewYmin = 0;
        Document::ViewXmax = kWidth;
        Document::ViewYmax = kHeight;
        auto kept = shape();
        c.setup(*kept);
        // The world mapping as the canvas sets it, through the group.
        Document::TheScene->SceneObjects.Clear();
        Document::TheScene->SceneObjects.Add(kept);
        pic.Cls();
        Document::TheScene->Draw(&pic, true);
        const QImage before = pic.image().copy();
        pic.Cls();
        Document::TheScene->Draw(&pic, true);
        ASSERT_EQ(pic.image(), before) << "a redraw of an unchanged shape";

        c.change(*kept);
        pic.Cls();
        Document::TheScene->Draw(&pic, true);
        const QImage after = pic.image().copy();
        EXPECT_NE(after, before) << "the change shows";

        // A copy starts with nothing kept.
        auto fresh = std::make_shared<PathShape>(*kept);
        Document::TheScene->SceneObjects.Clear();
        Document::TheScene->SceneObjects.Add(fresh);
        pic.Cls();
        Document::TheScene->Draw(&pic, true);
        EXPECT_EQ(pic.image(), after);
        EXPECT_EQ(kept->hRegion(), fresh->hRegion());
    }
    QFile::remove(tileA);
    QFile::remove(tileB);
}

TEST_F(RedrawCacheTest, AnotherSurfaceInBetweenLeavesTheKeptDrawingRight)
{
    auto p = shape();
    const QImage first = drawn(*p);
    platform::Surface other;
    other.resize(150, 90);
    other.SetAutoRedraw(true);
    other.SetBackColor(kWhite);
    other.Scale(0, 0, 150, 90);
    for (int i = 0; i < 3; ++i) {
        other.Cls();
        p->Draw(&other, true);
        EXPECT_EQ(drawn(*p), first) << i;
    }
    // A third context in turn, and one that took a gone one's address.
    for (int i = 0; i < 3; ++i) {
        platform::Surface third;
        third.resize(60 + 20 * i, 50);
        third.SetAutoRedraw(true);
        p->Draw(&third, true);
        p->Draw(&other, true);
        EXPECT_EQ(drawn(*p), first) << i;
    }
}

TEST_F(RedrawCacheTest, PartsKeptOnlyForSomeDrawingsComeAndGoWithThem)
{
    // A kept part is made by the first drawing that needs it (a gradient, the
    // runs of a wide or dashed outline) and let go or left unused by one that
    // does not (another fill, a one-pixel straight outline, walked as it is
    // painted); at every step the path draws as a fresh copy of it does.
    using Step = std::function<void(PathShape&)>;
    struct Case {
        const char* what;
        Step change;
    };
    const std::vector<Case> steps = {
        {"solid fill", [](PathShape& p) { p.SetFillStyle(FillStyle::Solid); }},
        {"gradient again", [](PathShape& p) { p.SetFillStyle(FillStyle::GradientFill); }},
        {"hatch", [](PathShape& p) { p.SetFillStyle(short(FillStyle::FirstHatch + 2)); }},
        {"gradient of other colours", [](PathShape& p) { p.SetFillStyle(FillStyle::GradientFill); p.SetFillColor2(0x101010); }},
        {"one-pixel straight solid outline", [](PathShape& p) {
             for (int i = 5; i <= 7; ++i) p.SetTypePoint(i, TypePoint::LineTo);
             p.SetDrawWidth(1);
             p.SetDrawStyle(DrawStyle::Solid);
         }},
        {"wide outline again", [](PathShape& p) { p.SetDrawWidth(5); }},
        {"no fill", [](PathShape& p) { p.SetFillStyle(1); }},
        {"gradient once more", [](PathShape& p) { p.SetFillStyle(FillStyle::GradientFill); }},
    };
    auto kept = shape();
    drawn(*kept);
    QImage previous = drawn(*kept);
    for (const Case& c : steps) {
        SCOPED_TRACE(c.what);
        c.change(*kept);
        const QImage now = drawn(*kept);
        EXPECT_NE(now, previous) << "the change shows";
        EXPECT_EQ(drawn(*kept), now) << "a redraw of the unchanged path";
        PathShape fresh(*kept);
        EXPECT_EQ(drawn(fresh), now);
        previous = now;
    }
}

TEST_F(RedrawCacheTest, TheGradientPicturesKeptHaveATotalAndEachDrawsRightPastIt)
{
    // Each path keeps a picture of its gradient's box for its next drawing:
    // 300 gradients over the whole surface would keep 88 MB (of the kinds
    // shaded by rectangles, the quickest to make). Past the total a
    // gradient is made for its drawing alone and draws as a fresh path does;
    // the paths gone, what they kept is no longer counted.
    const std::int64_t before = PathShape::KeptGradientBytes();
    // Gradient i over the whole surface.
    const auto gradient = [](int i) {
        const short kinds[] = {0, 1, 4, 5};
        auto p = box(0, 0, kWidth, kHeight);
        p->SetFillStyle(FillStyle::GradientFill);
        p->SetFillColor(0x2080F0);
        p->SetFillColor2(0x000100 * i);
        p->SetGradient(kinds[i % 4]);
        p->MakeTransformation();
        return p;
    };
    std::vector<std::shared_ptr<PathShape>> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back(gradient(i));
        drawn(*paths.back());
    }
    const std::int64_t kept = PathShape::KeptGradientBytes() - before;
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, std::int64_t(64) << 20);
    for (int i : {0, 150, 299}) {
        const QImage again = drawn(*paths[std::size_t(i)]);
        EXPECT_EQ(again, drawn(*gradient(i))) << i;
    }
    paths.clear();
    EXPECT_EQ(PathShape::KeptGradientBytes(), before);
}
