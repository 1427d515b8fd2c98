// The regular-polygon tool driven with the mouse: the 13-point hexagon with
// its rounded edge midpoints, the Ctrl diagonal, the preview that leaves no
// trace, commits without a drag, and the record that reads back as a RectangleShape.
#include "ToolFixture.h"

using namespace shapetest;

namespace {

class RegularPolygonTool : public ToolFixture {};

}

TEST_F(RegularPolygonTool, DragCommitsTheThirteenPointHexagon)
{
    canvas.SelectTool(9);
    auto polygon = tool<RegularPolygonShape>();
    ASSERT_TRUE(polygon);
    drag({{100, 100}, {120, 110}, {130, 100}});
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(lastShape(), polygon);
    EXPECT_EQ(polygon->Canvas(), nullptr);
    EXPECT_EQ(surface->DrawMode(), 13);

    // Vertices, each followed by its edge's midpoint (122.5 and 77.5 round
    // to even), and the first vertex again.
    EXPECT_EQ(pointsText(*polygon), "130,100:6 122,113:2 115,126:2 100,126:2 85,126:2 78,113:2 70,100:2 78,87:2 "
                                    "85,74:2 100,74:2 115,74:2 122,87:2 130,100:3");
    const QString record = polygon->Serialization();
    EXPECT_TRUE(record.startsWith("Polygon (  IsBox(True) Polygon(" + presetStyleBlock(3) +
                                  "Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(13)\r\n"
                                  "    X(130) Y(100) P(6)\r\n"));
    EXPECT_TRUE(record.endsWith("\r\n    X(130) Y(100) P(3)))"));
}

TEST_F(RegularPolygonTool, CtrlPutsTheFirstVertexOnTheDiagonal)
{
    struct Case {
        const char* what;
        QPoint to;
        Qt::KeyboardModifiers keys;
        QPoint vertex;
    };
    const Case cases[] = {
        {"below right", {130, 140}, Qt::ControlModifier, {130, 130}},
        {"mouse above", {130, 60}, Qt::ControlModifier, {130, 130}},
        {"mouse left and above", {60, 70}, Qt::ControlModifier, {60, 140}},
        {"Ctrl and Alt follow the mouse", {130, 60}, Qt::ControlModifier | Qt::AltModifier, {130, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(9);
        drag({{100, 100}, c.to}, c.keys);
        ASSERT_EQ(shapeCount(), 1);
        int n = 0;
        OneBasedArray<float> x, y;
        OneBasedArray<unsigned char> t;
        lastShape()->ReadPoint(n, x, y, t);
        ASSERT_EQ(n, 13);
        EXPECT_EQ(QPoint(int(x(1)), int(y(1))), c.vertex);
        EXPECT_EQ(QPoint(int(x(13)), int(y(13))), c.vertex);
    }
}

TEST_F(RegularPolygonTool, PressAndReleaseWithoutMovingGivesAPointPolygon)
{
    canvas.SelectTool(9);
    click(77, 88);
    ASSERT_EQ(shapeCount(), 1);
    QString expected = "77,88:6";
    for (int i = 0; i < 11; ++i) expected += " 77,88:2";
    expected += " 77,88:3";
    EXPECT_EQ(pointsText(*lastShape()), expected);
}

TEST_F(RegularPolygonTool, FocusLostCommitsOnlyAfterTheDragMoved)
{
    // Right after choosing the tool, and after a press without movement:
    // nothing. The tool that had not begun stays armed.
    for (bool pressFirst : {false, true}) {
        SCOPED_TRACE(pressFirst);
        canvas.SelectTool(9);
        auto polygon = tool<RegularPolygonShape>();
        if (pressFirst) press(50, 50);
        takeFocusAway();
        EXPECT_EQ(shapeCount(), 0);
        EXPECT_EQ(polygon->Canvas(), pressFirst ? nullptr : surface);
        EXPECT_EQ(polygon->InnerPath(), nullptr);
        EXPECT_EQ(surface->DrawMode(), 13);
        if (pressFirst) release(50, 50);
        surface->setFocus(Qt::OtherFocusReason);
    }
    // During a drag: the polygon as it stands.
    canvas.SelectTool(9);
    press(100, 100);
    move(130, 100);
    takeFocusAway();
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(pointsText(*lastShape()).section(' ', 0, 2), "130,100:6 122,113:2 115,126:2");
}

TEST_F(RegularPolygonTool, PreviewLeavesNoTrace)
{
    canvas.SelectTool(9);
    surface->Line(0, 100, 400, 100, 0x0000FF);
    press(200, 150);
    const QImage pressed = surface->image();
    move(260, 150);
    const QImage first = surface->image();
    EXPECT_NE(first, pressed);
    move(150, 60);
    move(210, 230, Qt::ControlModifier);
    move(260, 150);
    EXPECT_EQ(surface->image(), first);
    move(200, 150);
    EXPECT_EQ(surface->image(), pressed);
}

TEST_F(RegularPolygonTool, ReadBackIsALineAroundTheHexagon)
{
    canvas.SelectTool(9);
    drag({{100, 100}, {130, 100}});
    const QString first = lastShape()->Serialization();

    ShapeGroup scene;
    scene.SetSerialization(first);
    ASSERT_EQ(scene.SceneObjects.Count(), 1);
    auto line = std::dynamic_pointer_cast<RectangleShape>(scene.SceneObjects.Item(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->TypeDraw(), 3);
    EXPECT_TRUE(line->IsBox);
    EXPECT_EQ(pointsText(*line), pointsText(*lastShape()));
    // Written back under the name it was read under.
    EXPECT_EQ(line->Serialization(), first);
}
