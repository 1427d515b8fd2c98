// The drawing harness's seeds are drawings the program writes: each opens
// with the real reader into shapes that have their points, pictures and
// styles, saves again as the same text, and together they hold every shape
// kind and fill style. Checked for the seeds in the corpus and for the ones
// the seed maker writes today.
#include "fuzz/Harnesses.h"

#include "canvas/DrawingFile.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "platform/rt/Cp1252.h"
#include "shapes/EllipseShape.h"
#include "shapes/FreeHandShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeWrapper.h"
#include "shapes/TextShape.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Seed = std::pair<QString, QByteArray>;

// The seeds checked in: the corpus files named "seed-*" (the rest are inputs
// the fuzzer kept and past findings).
std::vector<Seed> corpusSeeds()
{
    // Seeds come back in name order; a file that does not open is skipped without a failure, so
    // only the emptiness check in EachOpensWhole would notice a corpus where none opened.
    std::vector<Seed> out;
    const QDir dir(QStringLiteral(QUORVEL_FUZZ_CORPUS "/drawing"));
    for (const QString& name : dir.entryList({QStringLiteral("seed-*")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.emplace_back(name, f.readAll());
    }
    return out;
}

// Both lists are built once, on the first call, and shared by every test of both parameters; any
// parameter other than "Corpus" selects the seeds the maker writes now.
const std::vector<Seed>& seedsOf(const std::string& source)
{
    static const std::vector<Seed> corpus = corpusSeeds();
    static const std::vector<Seed> maker = fuzz::Seeds(QStringLiteral("drawing"));
    return source == "Corpus" ? corpus : maker;
}

// What the seeds hold, shape by shape, groups opened.
struct Census {
    // Each set gathers the distinct values met across all shapes counted, so the tests can compare
    // them with a full range or a minimum count.
    std::set<std::string> kinds;
    std::set<int> fillStyles, dashStyles, widths, colours, fillRules, gradients, blends;
    // Both flags turn true once any single shape is locked or carries a transform, and stay true.
    bool locked = false;
    bool transformed = false;
    // The scene itself is depth 0, so 2 means a group inside a group inside the scene.
    int deepestGroup = 0;
    std::vector<std::string> faults; // shapes without points or without their picture
};

// Exact comparison: an entry off by any rounding counts as a transform.
bool isIdentity(const Geometry::TransformMatrix& m)
{
    return m.M11 == 1 && m.M12 == 0 && m.M13 == 0 && m.M21 == 0 && m.M22 == 1 && m.M23 == 0 && m.M31 == 0 &&
           m.M32 == 0 && m.M33 == 1;
}

// The kind a shape read back stands for. Polylines, free polygons, curves and
// symbols all come back as general paths: their points tell them apart. The
// tools draw one figure; a glyph's outline has curves or several figures.
std::string kindOf(Shape& shape, const PathShape& path)
{
    bool curved = false;
    int figures = 0;
    // Points are numbered from 1. A point is curved when its type with the CloseFigure bit cleared
    // is BezierTo; only a bare MoveTo starts a figure.
    for (int i = 1; i <= path.NumPoints(); ++i) {
        curved = curved || (path.TypePoint(i) & ~TypePoint::CloseFigure) == TypePoint::BezierTo;
        figures += path.TypePoint(i) == TypePoint::MoveTo;
    }
    const int kind = shape.TypeDraw();
    if (dynamic_cast<PolylineShape*>(&shape) && kind == TypeDraw::PolyDraw) {
        // Order matters: a closed path that is curved or has two figures is a symbol before it can
        // be a curve, so "curve" is only ever an open one, and a closed straight single figure is
        // a free polygon.
        if (path.IsClosed && (curved || figures > 1)) return "symbol";
        if (curved) return "curve";
        return path.IsClosed ? "free polygon" : "polyline";
    }
    if (dynamic_cast<FreeHandShape*>(&shape)) {
        if (kind == TypeDraw::Scribble) return "free-hand line";
        if (kind == TypeDraw::ClosedScribble) return "brush stroke";
    }
    if (dynamic_cast<EllipseShape*>(&shape) && kind == TypeDraw::Ellipse) {
        float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
        for (int i = 1; i <= path.NumPoints(); ++i) {
            xmin = std::min(xmin, path.X(i));
            xmax = std::max(xmax, path.X(i));
            ymin = std::min(ymin, path.Y(i));
            ymax = std::max(ymax, path.Y(i));
        }
        // The point box must have exactly equal float width and height to count as a circle.
        return xmax - xmin == ymax - ymin ? "circle" : "ellipse";
    }
    if (dynamic_cast<RectangleShape*>(&shape)) {
        if (kind == TypeDraw::RectAngle) return "rectangle";
        if (kind == TypeDraw::Polygon) return "regular polygon";
        if (kind == TypeDraw::Picture) return shape.Picture().isNull() ? "picture without its image" : "picture";
    }
    if (dynamic_cast<TextShape*>(&shape) && kind == TypeDraw::Text && !shape.TextDraw().isEmpty()) return "text";
    // Any combination not matched above lands here, and count records it as a fault.
    return "unknown kind " + std::to_string(kind);
}

// Groups are opened and not counted as shapes themselves; each level down adds one to the depth.
void count(const ShapeGroup& group, int depth, Census& census)
{
    census.deepestGroup = std::max(census.deepestGroup, depth);
    for (const ShapeGroup::ShapePtr& shape : group.SceneObjects) {
        if (const auto* inner = dynamic_cast<const ShapeGroup*>(shape.get())) {
            count(*inner, depth + 1, census);
            continue;
        }
        const auto* wrapper = dynamic_cast<const ShapeWrapper*>(shape.get());
        const PathShape* path = wrapper ? wrapper->InnerPath() : nullptr;
        // A shape that is not a ShapeWrapper, or whose inner path has no points, is a fault named
        // by the first 80 characters of its saved text.
        if (!path || path->NumPoints() == 0) {
            census.faults.push_back("a shape without points: " + shape->Serialization().left(80).toStdString());
            continue;
        }
        const std::string kind = kindOf(*shape, *path);
        // rfind at position 0 tests whether the kind starts with "unknown".
        if (kind.rfind("unknown", 0) == 0 || kind == "picture without its image") census.faults.push_back(kind);
        census.kinds.insert(kind);
        census.fillStyles.insert(shape->FillStyle());
        census.dashStyles.insert(shape->DrawStyle());
        census.widths.insert(shape->DrawWidth());
        census.colours.insert(shape->ForeColor());
        census.fillRules.insert(shape->FillMode());
        // Gradient kinds are taken only from shapes filled with a gradient.
        if (shape->FillStyle() == FillStyle::GradientFill) census.gradients.insert(shape->Gradient());
        census.blends.insert(shape->Blend());
        census.locked = census.locked || shape->ObjLock();
        census.transformed = census.transformed || !isIdentity(path->Matrix());
    }
}

class DrawingSeeds : public ::testing::TestWithParam<std::string> {
protected:
    // fuzz::Prepare runs once before the first test of the suite.
    static void SetUpTestSuite() { fuzz::Prepare(); }
};

TEST_P(DrawingSeeds, EachOpensWhole)
{
    const auto& seeds = seedsOf(GetParam());
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name.toStdString());
        // The seed bytes are decoded as CP1252, and the same decoded text is what the saved result
        // must equal below.
        const QString text = platform::cp1252::decode(bytes);
        DrawingFile::Contents contents;
        ASSERT_TRUE(DrawingFile::Parse(text, contents));
        // All three must test true; they are dereferenced for Compose further down.
        ASSERT_TRUE(contents.Width && contents.Height && contents.BackColor);
        ShapeGroup scene;
        scene.SetSerialization(contents.SceneValue);
        // Every read error is reported on its own and the seed is still checked to the end.
        for (const platform::RuntimeError& e : scene.ReadErrors()) ADD_FAILURE() << "unreadable: " << e.description.toStdString();

        Census census;
        count(scene, 0, census);
        for (const std::string& fault : census.faults) ADD_FAILURE() << fault;
        EXPECT_GT(scene.SceneObjects.Count(), 0);
        // Nothing was left out or changed on the way in: saved again, it is the same file.
        EXPECT_EQ(DrawingFile::Compose(*contents.Width, *contents.Height, *contents.BackColor, scene.Serialization())
                      .toStdString(),
                  text.toStdString());
    }
}

TEST_P(DrawingSeeds, TogetherHoldEveryShapeKindAndStyle)
{
    Census census;
    for (const auto& [name, bytes] : seedsOf(GetParam())) {
        DrawingFile::Contents contents;
        // A seed that does not parse is skipped here; EachOpensWhole reports it.
        if (!DrawingFile::Parse(platform::cp1252::decode(bytes), contents)) continue;
        ShapeGroup scene;
        scene.SetSerialization(contents.SceneValue);
        count(scene, 0, census);
    }
    const std::set<std::string> kinds = {"polyline", "free polygon", "curve",  "free-hand line", "brush stroke",
                                         "rectangle", "ellipse",     "circle", "regular polygon", "text",
                                         "picture",  "symbol"};
    // The set must match exactly: a missing kind fails, and so does an extra one such as an
    // unknown kind.
    EXPECT_EQ(census.kinds, kinds);
    const std::set<int> everyFill = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(census.fillStyles, everyFill);
    const std::set<int> everyDash = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(census.dashStyles, everyDash);
    EXPECT_GE(census.widths.size(), 3u) << "pen widths";
    EXPECT_GE(census.colours.size(), 4u) << "pen colours";
    EXPECT_GE(census.gradients.size(), 2u) << "gradient kinds";
    EXPECT_TRUE(census.blends.count(0)) << "opaque";
    // With 0 required above, three distinct blends means at least two that are not opaque.
    EXPECT_GE(census.blends.size(), 3u) << "two blends or more";
    EXPECT_EQ(census.fillRules, (std::set<int>{FillMode::Alternate, FillMode::Winding}));
    EXPECT_TRUE(census.locked);
    EXPECT_TRUE(census.transformed);
    EXPECT_GE(census.deepestGroup, 2) << "a group inside a group";
}

// The parameter's text becomes the test's name suffix, Corpus or Maker.
INSTANTIATE_TEST_SUITE_P(Seeds, DrawingSeeds, ::testing::Values("Corpus", "Maker"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}
