// The free-hand line and brush-stroke tool driven with the mouse: capture,
// smoothing into Bezier chains, the brush band, half-unit rounding, strokes
// too short to keep, the loss of focus, and the records.
#include "ToolFixture.h"

#include <vector>

using namespace shapetest;

namespace {

class FreeHandTool : public ToolFixture {
protected:
    // Press at the first point, move through the others, release at the last.
    void stroke(const std::vector<QPoint>& points)
    {
        press(points.front().x(), points.front().y());
        for (std::size_t i = 1; i < points.size(); ++i) move(points[i].x(), points[i].y());
        release(points.back().x(), points.back().y());
    }
    // n points along a zigzag, each distinct from the one before.
    static std::vector<QPoint> zigzag(int n)
    {
        std::vector<QPoint> points;
        for (int i = 0; i < n; ++i) points.emplace_back(20 + 10 * i, i % 2 ? 60 : 40);
        return points;
    }
};

}

TEST_F(FreeHandTool, NineCapturedPointsBecomeOneBezierSegment)
{
    canvas.SelectTool(5);
    auto scribble = tool<FreeHandShape>();
    ASSERT_TRUE(scribble);
    std::vector<QPoint> points = zigzag(9);
    // A move that reports the last position again captures nothing.
    points.insert(points.begin() + 4, points[3]);
    stroke(points);

    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(lastShape(), scribble);
    EXPECT_EQ(scribble->Canvas(), nullptr);
    EXPECT_EQ(scribble->Serialization(),
              "Scribble(  IsBox(False) Scribble(" + presetStyleBlock(1) +
                  "Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(False) NumPoints(4)\r\n"
                  "    X(20) Y(40) P(6)\r\n"
                  "    X(40) Y(40) P(4)\r\n"
                  "    X(60) Y(40) P(4)\r\n"
                  "    X(80) Y(40) P(4)))");
}

TEST_F(FreeHandTool, SmoothingKeepsEveryOtherPoint)
{
    struct Case {
        int captured;
        const char* points;
    };
    const Case cases[] = {
        // 1, 3, 5, 7, 9: five kept, the last dropped again.
        {11, "20,40:6 40,40:4 60,40:4 80,40:4"},
        // 1 ... 11: six kept, the last repeated.
        {13, "20,40:6 40,40:4 60,40:4 80,40:4 100,40:4 120,40:4 120,40:4"},
        {10, "20,40:6 40,40:4 60,40:4 80,40:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captured);
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(5);
        stroke(zigzag(c.captured));
        ASSERT_EQ(shapeCount(), 1);
        EXPECT_EQ(pointsText(*lastShape()), QString::fromLatin1(c.points));
    }
}

TEST_F(FreeHandTool, StrokesTooShortForAVisiblePathAddNothing)
{
    // 1 or 2 points (a click, a twitch); 3 to 6 smooth into a single point.
    for (int captured : {1, 2, 3, 6}) {
        SCOPED_TRACE(captured);
        canvas.redraws = 0;
        canvas.SelectTool(5);
        auto scribble = tool<FreeHandShape>();
        stroke(zigzag(captured));
        EXPECT_EQ(shapeCount(), 0);
        EXPECT_EQ(scribble->Canvas(), nullptr);
        EXPECT_EQ(Document::ToolObject, scribble);
        // The canvas repaints, so the captured line does not stay drawn.
        EXPECT_EQ(canvas.redraws, 1);
    }
}

TEST_F(FreeHandTool, BrushStrokeIsTheOutlineOfABand)
{
    struct Case {
        const char* what;
        std::vector<QPoint> captured;
        const char* points;
    };
    const Case cases[] = {
        // Outline L1 L2 L3 L4 R4 R3 R2 R1 L1; kept L1 L3 R4 R2, then L1 closes it.
        {"straight down: 10 wide", {{100, 100}, {100, 110}, {100, 120}, {100, 130}},
         "95,100:6 95,120:4 105,130:4 105,110:4 95,100:3"},
        {"straight right: no width", {{100, 100}, {110, 100}, {120, 100}, {130, 100}},
         "95,100:6 115,100:4 135,100:4 115,100:4 95,100:3"},
        {"a click", {{100, 100}}, "95,100:6 95,100:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(6);
        stroke(c.captured);
        ASSERT_EQ(shapeCount(), 1);
        const auto brush = std::dynamic_pointer_cast<FreeHandShape>(lastShape());
        ASSERT_TRUE(brush);
        EXPECT_EQ(pointsText(*brush), QString::fromLatin1(c.points));
        EXPECT_EQ(brush->TypeDraw(), 13);
        EXPECT_FALSE(brush->IsClosed);
        // The canvas's pen, fill and a half-transparent blend.
        EXPECT_EQ(brush->FillStyle(), 0);
        EXPECT_EQ(brush->FillMode(), 2);
        EXPECT_EQ(brush->Blend(), 127);
        EXPECT_EQ(brush->ForeColor(), surface->ForeColor());
    }
}

TEST_F(FreeHandTool, HalfUnitsRoundToEven)
{
    canvas.SelectTool(6);
    emit surface->MouseDown(1, 0, 10.5f, 20.5f);
    emit surface->MouseUp(1, 0, 10.5f, 20.5f);
    ASSERT_EQ(shapeCount(), 1);
    // 5.5 and 20.5 round to even.
    EXPECT_EQ(pointsText(*lastShape()), "6,20:6 6,20:3");

    canvas.SelectTool(5);
    emit surface->MouseDown(1, 0, 0.5f, 1.5f);
    for (float x : {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f}) emit surface->MouseMove(1, 0, x, x);
    emit surface->MouseUp(1, 0, 8.5f, 8.5f);
    ASSERT_EQ(shapeCount(), 2);
    EXPECT_EQ(pointsText(*lastShape()), "0,2:6 2,2:4 4,4:4 6,6:4");
}

TEST_F(FreeHandTool, CaptureShowsTheCentreLine)
{
    canvas.SelectTool(5);
    press(50, 80);
    move(150, 80);
    const QImage shown = surface->image();
    for (int x = 52; x < 148; ++x) ASSERT_EQ(shown.pixel(x, 80), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(shapeCount(), 0);
}

TEST_F(FreeHandTool, FocusLossFinishesOrDropsTheStroke)
{
    // No stroke yet: nothing to add, and the tool stays armed for one.
    canvas.SelectTool(5);
    auto idle = tool<FreeHandShape>();
    takeFocusAway();
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(idle->Canvas(), surface);
    EXPECT_EQ(idle->InnerPath(), nullptr);

    // The button still down: the stroke ends as a release would end it.
    surface->setFocus(Qt::OtherFocusReason);
    canvas.SelectTool(6);
    press(100, 100);
    move(100, 110);
    move(100, 120);
    move(100, 130);
    takeFocusAway();
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(pointsText(*lastShape()), "95,100:6 95,120:4 105,130:4 105,110:4 95,100:3");
    release(100, 130);
    EXPECT_EQ(shapeCount(), 1);
}

TEST_F(FreeHandTool, RecordsReadBackAsTheSamePath)
{
    canvas.SelectTool(6);
    stroke({{100, 100}, {100, 110}, {100, 120}, {100, 130}});
    canvas.SelectTool(5);
    stroke(zigzag(9));
    ASSERT_EQ(shapeCount(), 2);

    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const auto drawn = Document::TheScene->SceneObjects.Item(i);
        const QString record = drawn->Serialization();
        EXPECT_TRUE(record.startsWith("Scribble(  IsBox(False) Scribble("));
        ShapeGroup scene;
        scene.SetSerialization(record);
        ASSERT_EQ(scene.SceneObjects.Count(), 1);
        const auto back = std::dynamic_pointer_cast<FreeHandShape>(scene.SceneObjects.Item(1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->TypeDraw(), drawn->TypeDraw());
        EXPECT_EQ(pointsText(*back), pointsText(*drawn));
        EXPECT_EQ(back->Serialization(), record);
    }
}

TEST_F(FreeHandTool, PointEditStageNeverAddsAPathWithUnsetTypes)
{
    canvas.SelectTool(5);
    auto scribble = tool<FreeHandShape>();
    press(10, 10);
    move(20, 20);
    move(30, 10);
    move(40, 20);
    // Into the point-edit stage in the middle of a capture: the points have
    // no types yet.
    scribble->DrawPoint();
    EXPECT_TRUE(scribble->DrawingEdit());
    EXPECT_EQ(surface->MousePointer(), 2);
    press(31, 11); // picks point 3
    move(35, 15);
    release(35, 15);
    EXPECT_EQ(scribble->OwnPoints()(3), QPoint(35, 15));
    keyUp(Qt::Key_Delete);
    EXPECT_EQ(scribble->OwnPointCount(), 3);
    press(200, 200); // away from every point: done
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(scribble->Canvas(), nullptr);
}
