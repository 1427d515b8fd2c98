// The ellipse tool driven with the mouse: the 14-point Bezier outline and its
// record, the Ctrl circle, reversed and flat boxes, the inverted preview, and
// what the ellipse keeps in itself rather than in its path.
#include "ToolFixture.h"

#include "platform/Runtime.h"

using namespace shapetest;

namespace {

class EllipseTool : public ToolFixture {};

}

TEST_F(EllipseTool, DragCommitsTheFourteenPointOutline)
{
    // Key 10 makes the tool object an EllipseShape. Press, moves and release commit it, after
    // which the tool object is cleared.
    canvas.SelectTool(10);
    auto ellipse = tool<EllipseShape>();
    ASSERT_TRUE(ellipse);
    // The box runs from (20, 30) to (120, 90), with centre (70, 60), and the outline starts mid
    // right at (120, 60). 70 + 27.61 rounds to 98 and 60 - 16.57 rounds to 43. Thirteen outline
    // points plus a closing copy make fourteen.
    drag({{20, 30}, {70, 50}, {120, 90}});
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(lastShape(), ellipse);
    EXPECT_EQ(ellipse->Canvas(), nullptr);
    EXPECT_EQ(Document::ToolObject, nullptr);
    EXPECT_EQ(surface->DrawMode(), 13);

    // Offsets 27.61 and 16.57 from the sides' middles, rounded. The font and
    // text members are empty in an ellipse, so its path keeps its own.
    const QString expected = QStringLiteral(
        "Ellipse(  IsBox(False) Ellipse( DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(16777215) FillColor2(0)"
        " FillMode(1) Pattern() Gradient(0) FillStyle(1) TextDraw() TypeDraw(5) CurrentX(0) CurrentY(0) TypeFill(0)"
        " Shade(False) ObjLock(False) Blend(0) Bold(False) Charset(0) Italic(False) Name(Arial) Size(20)"
        " Strikethrough(False) Underline(False) Weight(400) Angle(0)\r\n"
        "    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(14)\r\n"
        "    X(120) Y(60) P(6)\r\n"
        "    X(120) Y(43) P(4)\r\n"
        "    X(98) Y(30) P(4)\r\n"
        "    X(70) Y(30) P(4)\r\n"
        "    X(42) Y(30) P(4)\r\n"
        "    X(20) Y(43) P(4)\r\n"
        "    X(20) Y(60) P(4)\r\n"
        "    X(20) Y(77) P(4)\r\n"
        "    X(42) Y(90) P(4)\r\n"
        "    X(70) Y(90) P(4)\r\n"
        "    X(98) Y(90) P(4)\r\n"
        "    X(120) Y(77) P(4)\r\n"
        "    X(120) Y(60) P(4)\r\n"
        "    X(120) Y(60) P(3)))");
    EXPECT_EQ(ellipse->Serialization(), expected);
}

TEST_F(EllipseTool, BoxRules)
{
    struct Case {
        const char* what;
        QPoint from, to;
        Qt::KeyboardModifiers keys;
        const char* points;
    };
    // Traced: the Ctrl circle takes its side from the 60 width and runs down to y = 160 though the
    // mouse is at 40, while Ctrl with Shift goes up to 40. With zero width all fourteen points
    // fall on x = 50 around the centre y = 85.
    const Case cases[] = {
        {"click without moving", {55, 66}, {55, 66}, {},
         "55,66:6 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 55,66:4 "
         "55,66:3"},
        // Negative width and height: the arcs run the other way round.
        {"up and to the left", {120, 90}, {20, 30}, {},
         "20,60:6 20,77:4 42,90:4 70,90:4 98,90:4 120,77:4 120,60:4 120,43:4 98,30:4 70,30:4 42,30:4 20,43:4 20,60:4 "
         "20,60:3"},
        // Ctrl alone: a circle toward larger y, wherever the mouse is vertically.
        {"Ctrl circle", {100, 100}, {160, 40}, Qt::ControlModifier,
         "160,130:6 160,113:4 147,100:4 130,100:4 113,100:4 100,113:4 100,130:4 100,147:4 113,160:4 130,160:4 "
         "147,160:4 160,147:4 160,130:4 160,130:3"},
        {"Ctrl and Shift follow the mouse", {100, 100}, {160, 40}, Qt::ControlModifier | Qt::ShiftModifier,
         "160,70:6 160,87:4 147,100:4 130,100:4 113,100:4 100,87:4 100,70:4 100,53:4 113,40:4 130,40:4 147,40:4 "
         "160,53:4 160,70:4 160,70:3"},
        {"no width", {50, 50}, {50, 120}, {},
         "50,85:6 50,66:4 50,50:4 50,50:4 50,50:4 50,66:4 50,85:4 50,104:4 50,120:4 50,120:4 50,120:4 50,104:4 "
         "50,85:4 50,85:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(10);
        drag({c.from, c.to}, c.keys);
        ASSERT_EQ(shapeCount(), 1);
        EXPECT_EQ(pointsText(*lastShape()), QString::fromLatin1(c.points));
    }
}

TEST_F(EllipseTool, PreviewLeavesNoTrace)
{
    canvas.SelectTool(10);
    // A green line at x = 150 crosses the preview, so the inverted drawing must be undone exactly
    // over it.
    surface->Line(150, 0, 150, 300, 0x00FF00);
    press(100, 100);
    const QImage pressed = surface->image();
    move(200, 160);
    const QImage dragged = surface->image();
    // The ellipse shows inside the box, not only its outline.
    int inside = 0;
    // A two-pixel margin inside the box keeps the outline out of the count, so only the interior
    // preview is counted.
    for (int y = 102; y < 158; ++y)
        for (int x = 102; x < 198; ++x) inside += dragged.pixel(x, y) != pressed.pixel(x, y);
    EXPECT_GT(inside, 0);

    move(40, 250);
    move(180, 20, Qt::ControlModifier);
    move(100, 100);
    // After moves elsewhere, including one with Ctrl, returning to the press point restores the
    // image taken at the press.
    EXPECT_EQ(surface->image(), pressed);
}

TEST_F(EllipseTool, HearsNoFocusOrKeys)
{
    canvas.SelectTool(10);
    press(20, 20);
    move(60, 60);
    takeFocusAway();
    keyUp(Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 0);
    move(80, 70);
    release(80, 70);
    ASSERT_EQ(shapeCount(), 1);
    // The release commits the box from (20, 20) to (80, 70), so the first point is mid right: x
    // 80, y (20 + 70) / 2 = 45.
    EXPECT_EQ(pointsText(*lastShape()).section(' ', 0, 0), "80,45:6");
}

TEST_F(EllipseTool, ReadBackGivesTheSameShape)
{
    canvas.SelectTool(10);
    drag({{20, 30}, {120, 90}});
    const auto drawn = std::dynamic_pointer_cast<EllipseShape>(lastShape());
    ASSERT_TRUE(drawn);
    // Kept in the object, carried by no record.
    drawn->SetShade(true);
    drawn->SetTypeFill(3);
    EXPECT_TRUE(drawn->Shade());
    EXPECT_EQ(drawn->InnerPath()->Shade(), false);
    const QString record = drawn->Serialization();
    EXPECT_FALSE(record.contains("Shade(True)"));

    ShapeGroup scene;
    scene.SetSerialization(record);
    ASSERT_EQ(scene.SceneObjects.Count(), 1);
    auto back = std::dynamic_pointer_cast<EllipseShape>(scene.SceneObjects.Item(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(pointsText(*back), pointsText(*drawn));
    EXPECT_EQ(back->InnerPath()->Matrix(), drawn->InnerPath()->Matrix());
    EXPECT_FALSE(back->IsBox);
    EXPECT_FALSE(back->Shade());
    EXPECT_EQ(back->TypeFill(), 0);
    EXPECT_EQ(back->FillColor(), kWhite);
    EXPECT_EQ(back->Serialization(), record);
}

TEST_F(EllipseTool, FontAndTextMembersAreEmpty)
{
    EllipseShape e;
    // IsBox comes from the wrapper and ForeColor reaches the ellipse. The font name goes only to
    // the inner path, while the ellipse reports an empty name and text and a size of 0.
    e.SetSerialization(QStringLiteral("IsBox(True) Ellipse( Name(Courier) Size(40) TextDraw(hi) ForeColor(255) NumPoints(1) X(1) Y(2) P(6))"));
    EXPECT_TRUE(e.IsBox);
    EXPECT_EQ(e.ForeColor(), 255);
    EXPECT_EQ(e.InnerPath()->Name(), "Courier");
    EXPECT_EQ(e.Name(), QString());
    EXPECT_EQ(e.Size(), 0);
    EXPECT_EQ(e.TextDraw(), QString());
    // SetName does not reach the path, but SetForeColor does.
    e.SetName(QStringLiteral("Times"));
    e.SetForeColor(7);
    EXPECT_EQ(e.InnerPath()->Name(), "Courier");
    EXPECT_EQ(e.InnerPath()->ForeColor(), 7);
}

TEST(EllipsePoints, BoxAndTurn)
{
    auto text = [](const std::vector<QPoint>& pts) {
        QStringList s;
        for (const QPoint& p : pts) s << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        return s.join(' ');
    };
    // A count of 12 gives 13 points from the mid right point round to it again, and a count of 3
    // gives 4.
    EXPECT_EQ(text(EllipseShape::EllipsePoints(0, 0, 100, 60, 0, 12)),
              "100,30 100,13 78,0 50,0 22,0 0,13 0,30 0,47 22,60 50,60 78,60 100,47 100,30");
    // A turn of 90 degrees about the corner, the other way from the y axis.
    EXPECT_EQ(text(EllipseShape::EllipsePoints(10, 10, 100, 0, 90, 3)), "10,-90 10,-90 10,-68 10,-40");
    // A count of 13 throws RuntimeError.
    EXPECT_THROW(EllipseShape::EllipsePoints(0, 0, 1, 1, 0, 13), platform::RuntimeError);
}
