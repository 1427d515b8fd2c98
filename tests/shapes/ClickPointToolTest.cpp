// The click-per-point tool driven with the mouse: polylines, free polygons
// and curves committed as general paths, the ends without a shape, the
// rubber band, and the records of the three kinds.
#include "ToolFixture.h"

#include <functional>
#include <vector>

using namespace shapetest;

namespace {

class ClickPointTool : public ToolFixture {
protected:
    void clicks(const std::vector<QPoint>& points)
    {
        // Left-clicks each point in order.
        for (const QPoint& p : points) click(p.x(), p.y());
    }
};

}

TEST_F(ClickPointTool, PolylineCommitsAsAGeneralPath)
{
    // Key 3 makes the tool object a PolylineShape. Left clicks only gather points, and the right
    // click commits them.
    canvas.SelectTool(3);
    auto polyline = tool<PolylineShape>();
    ASSERT_TRUE(polyline);
    clicks({{10, 10}, {60, 10}, {60, 60}});
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_TRUE(polyline->DrawingStarted());
    click(200, 200, Qt::RightButton);

    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(lastShape(), polyline);
    // Once committed, the same object sits in the scene, detached from the canvas and no longer
    // drawing, with kind 9 whatever key chose it.
    EXPECT_EQ(polyline->Canvas(), nullptr);
    EXPECT_FALSE(polyline->DrawingStarted());
    EXPECT_EQ(polyline->m_TypeDraw, 9);
    EXPECT_EQ(polyline->TypeDraw(), 9);
    EXPECT_FALSE(polyline->InnerPath()->IsClosed);
    EXPECT_EQ(surface->DrawMode(), 13);
    // The record nests PolyDraw twice and holds the preset style block for kind 9, an identity
    // transformation and one line per clicked point in click order.
    EXPECT_EQ(polyline->Serialization(),
              "PolyDraw(PolyDraw(" + presetStyleBlock(9) +
                  "Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(False) NumPoints(3)\r\n"
                  "    X(10) Y(10) P(6)\r\n"
                  "    X(60) Y(10) P(2)\r\n"
                  "    X(60) Y(60) P(2)))");
}

TEST_F(ClickPointTool, KindsAndTheirPoints)
{
    struct Case {
        const char* what;
        short key;
        std::vector<QPoint> clicks;
        bool closed;
        const char* points;
    };
    // Traced: key 4 appends a copy of the first point. For key 7, each click pair becomes a
    // straight segment with controls at a quarter and three quarters: 20 to 120 gives 20 + 25 = 45
    // and 20 + 75 = 95.
    const Case cases[] = {
        {"free polygon closes on a copy of its first point", 4, {{10, 10}, {60, 10}, {60, 60}}, true,
         "10,10:6 60,10:2 60,60:2 10,10:3"},
        {"curve: straight Bezier segments", 7, {{20, 20}, {120, 20}, {120, 120}}, false,
         "20,20:6 45,20:4 95,20:4 120,20:4 120,45:4 120,95:4 120,120:4"},
        // Quarter points 22.5 and 27.5 round to even.
        {"curve control points are whole", 7, {{20, 20}, {30, 20}}, false, "20,20:6 22,20:4 28,20:4 30,20:4"},
        {"two clicks are enough for a polyline", 3, {{5, 5}, {5, 5}}, false, "5,5:6 5,5:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case, so shapeCount and lastShape see only this case's shape.
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(c.key);
        clicks(c.clicks);
        click(300, 250, Qt::RightButton);
        ASSERT_EQ(shapeCount(), 1);
        const auto shape = std::dynamic_pointer_cast<PolylineShape>(lastShape());
        ASSERT_TRUE(shape);
        EXPECT_EQ(pointsText(*shape), QString::fromLatin1(c.points));
        EXPECT_EQ(shape->InnerPath()->IsClosed, c.closed);
        EXPECT_EQ(shape->TypeDraw(), 9);
        EXPECT_TRUE(shape->Serialization().startsWith("PolyDraw(PolyDraw("));
    }
}

TEST_F(ClickPointTool, EndsWithoutAShape)
{
    struct Case {
        const char* what;
        short key;
        std::function<void()> act;
    };
    // Each case ends the drawing with no shape: too few points, a right click first, a middle
    // click, Right arrow with no points, or lost focus.
    const Case cases[] = {
        {"one click, then a right click", 3,
         [this] {
             click(50, 50);
             click(90, 90, Qt::RightButton);
         }},
        {"a right click first", 4, [this] { click(50, 50, Qt::RightButton); }},
        {"a middle click on a curve's first point", 7,
         [this] {
             click(50, 50);
             click(50, 90, Qt::MiddleButton);
         }},
        {"Right arrow before any point", 3, [this] { keyUp(Qt::Key_Right); }},
        {"focus lost after one click", 3,
         [this] {
             click(50, 50);
             takeFocusAway();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.redraws = 0;
        // Focus is given back each time so the key and focus cases have something to act on.
        surface->setFocus(Qt::OtherFocusReason);
        canvas.SelectTool(c.key);
        // Taken before act() so the checks address the object that just ended.
        auto polygon = tool<PolylineShape>();
        c.act();
        EXPECT_EQ(shapeCount(), 0);
        EXPECT_EQ(polygon->Canvas(), nullptr);
        EXPECT_EQ(polygon->InnerPath(), nullptr);
        EXPECT_EQ(Document::ToolObject, polygon); // inert until another tool is chosen
        // Ending without a shape causes exactly one redraw.
        EXPECT_EQ(canvas.redraws, 1);
        // Deaf from now on.
        clicks({{10, 10}, {20, 20}});
        click(30, 30, Qt::RightButton);
        EXPECT_EQ(shapeCount(), 0);
    }
}

TEST_F(ClickPointTool, FocusLostCommitsThePointsSoFar)
{
    canvas.SelectTool(4);
    // Key 4 with two points: losing focus commits them, and the close adds a copy of the first
    // point.
    clicks({{10, 10}, {60, 10}});
    // Keys that step the picked point or do nothing leave the points alone.
    keyUp(Qt::Key_Delete);
    keyUp(Qt::Key_Right);
    keyUp(Qt::Key_Down);
    keyUp(Qt::Key_Down);
    takeFocusAway();
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(pointsText(*lastShape()), "10,10:6 60,10:2 10,10:3");
}

TEST_F(ClickPointTool, PolyPointsMovesAPointBeforeTheCommit)
{
    canvas.SelectTool(3);
    auto polyline = tool<PolylineShape>();
    clicks({{10, 10}, {60, 10}});
    short i = 2;
    float x = 70.5f, y = 33.5f;
    // The index is 1-based, so 2 moves the second point. Values round half to even, so 70.5 gives
    // 70 and 33.5 gives 34.
    polyline->PolyPoints(i, x, y);
    short outside = 3;
    polyline->PolyPoints(outside, x, y); // beyond the points: nothing
    // The committing right click adds no point of its own.
    click(0, 0, Qt::RightButton);
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(pointsText(*polyline), "10,10:6 70,34:2");
}

TEST_F(ClickPointTool, RubberBandLeavesNoTrace)
{
    canvas.SelectTool(3);
    // A magenta line at y = 40 lies in the band's path, so the inverted band must restore the
    // pixels over it.
    surface->Line(0, 40, 400, 40, 0xFF00FF);
    click(50, 50);
    const QImage clicked = surface->image();
    // The band goes on and off in invert mode, yet between events the
    // surface is in copy mode, so that a repaint meanwhile paints the page
    // as it is.
    EXPECT_EQ(surface->DrawMode(), 13);
    EXPECT_EQ(surface->DrawStyle(), 0);
    move(150, 20);
    EXPECT_NE(surface->image(), clicked);
    move(300, 280);
    move(50, 50);
    // Moving back onto the clicked point shrinks the band to nothing and the surface matches the
    // image taken at the click.
    EXPECT_EQ(surface->image(), clicked);

    // A second click leaves the segment itself on the surface, solid.
    move(150, 50);
    press(150, 50);
    release(150, 50);
    const QImage segment = surface->image();
    // Only x 55..144 is checked, away from both ends of the segment.
    for (int x = 55; x < 145; ++x) ASSERT_EQ(segment.pixel(x, 50), qRgb(0, 0, 0)) << x;
    move(200, 120);
    move(150, 50);
    EXPECT_EQ(surface->image(), segment);
}

TEST_F(ClickPointTool, RecordsByKind)
{
    // A shape of kind 12 writes an empty record.
    PolylineShape never;
    never.m_TypeDraw = 12;
    EXPECT_EQ(never.Serialization(), QString());

    // A polyline written by an older program: read with kind 0, written the same way.
    const QString polyline = QStringLiteral(
        "Polyline( IsClosed(True)Polyline( DrawWidth(3) TypeDraw(0)\r\n"
        "    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(False) NumPoints(2)\r\n"
        "    X(1) Y(2) P(6)\r\n"
        "    X(3) Y(4) P(2)))");
    ShapeGroup scene;
    scene.SetSerialization(polyline);
    ASSERT_EQ(scene.SceneObjects.Count(), 1);
    auto read = std::dynamic_pointer_cast<PolylineShape>(scene.SceneObjects.Item(1));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_TypeDraw, 0);
    EXPECT_TRUE(read->IsClosed);
    EXPECT_EQ(read->DrawWidth(), 3);
    const QString written = read->Serialization();
    // Writing replaces the read TypeDraw(0) with DrawStyle(0) after DrawWidth, yet reading that
    // output back and writing it again reproduces it exactly.
    EXPECT_TRUE(written.startsWith("Polyline( IsClosed(True)Polyline( DrawWidth(3) DrawStyle(0)"));
    scene.SetSerialization(written);
    EXPECT_EQ(scene.SceneObjects.Item(1)->Serialization(), written);

    // "PolyDraw" and "Curve" make a general path of the wrapper.
    for (const char* name : {"PolyDraw", "Curve"}) {
        PolylineShape p;
        p.SetSerialization(QStringLiteral("IsBox(1) %1( NumPoints(2) X(0) Y(0) P(6) X(5) Y(5) P(2))").arg(name));
        // Both names read as kind 9, take IsBox from the wrapper, and are rewritten as PolyDraw.
        EXPECT_EQ(p.m_TypeDraw, 9) << name;
        EXPECT_EQ(p.TypeDraw(), 9) << name;
        EXPECT_TRUE(p.IsBox) << name;
        EXPECT_EQ(pointsText(p), "0,0:6 5,5:2") << name;
        EXPECT_TRUE(p.Serialization().startsWith("PolyDraw(PolyDraw(")) << name;
    }
}
