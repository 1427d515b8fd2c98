// The rectangle and picture tool driven with the mouse: the committed outline
// and its record text, the Ctrl square, rounding, the corner-edit stage, the
// picture commit and the rubber band that leaves no trace.
#include "ToolFixture.h"

#include "platform/testing/ScriptedPrompter.h"

#include <QTemporaryDir>

using namespace shapetest;

namespace {

// Adds nothing to ToolFixture; it only gives these tests their own suite name and the fixture's
// canvas, surface and mouse helpers.
class RectangleTool : public ToolFixture {};

}

TEST_F(RectangleTool, DragThenClickAwayCommitsTheBoxAsItsRecord)
{
    // Selecting tool 8 makes a RectangleShape the document's tool object, already bound to the
    // surface before any press.
    canvas.SelectTool(8);
    auto rect = tool<RectangleShape>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->Canvas(), surface);

    drag({{10, 20}, {40, 35}, {60, 50}});
    // Released: the corner-edit stage, nothing added yet.
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_TRUE(rect->DrawingEdit());
    // After release the surface is back to draw mode 13 and style 0; RubberBandLeavesNoTrace shows
    // 6 and 2 while the button is held.
    EXPECT_EQ(surface->DrawMode(), 13);
    EXPECT_EQ(surface->DrawStyle(), 0);

    // A click away from every corner ends the corner-edit stage, adds the box and detaches it from
    // the canvas.
    click(200, 200);
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(lastShape(), rect);
    EXPECT_EQ(rect->Canvas(), nullptr);
    EXPECT_EQ(Document::ToolObject, nullptr);
    EXPECT_EQ(Document::UndoList->Count(), 2);
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_EQ(canvas.redraws, 1);

    // The middle mouse position 40,35 leaves no trace: the outline runs from the press point 10,20
    // through 60,20, 60,50 and 10,50 and back to 10,20, five points in all.
    const QString expected = QStringLiteral(
        "RectAngle(  IsBox(True) RectAngle( DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(16777215) FillColor2(0)"
        " FillMode(1) Pattern() Gradient(0) FillStyle(1) TextDraw() TypeDraw(4) CurrentX(0) CurrentY(0) TypeFill(0)"
        " Shade(False) ObjLock(False) Blend(0) Bold(False) Charset(0) Italic(False) Name() Size(0)"
        " Strikethrough(False) Underline(False) Weight(0) Angle(0)\r\n"
        "    Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(5)\r\n"
        "    X(10) Y(20) P(6)\r\n"
        "    X(60) Y(20) P(2)\r\n"
        "    X(60) Y(50) P(2)\r\n"
        "    X(10) Y(50) P(2)\r\n"
        "    X(10) Y(20) P(3)))");
    EXPECT_EQ(rect->Serialization(), expected);

    // The tool no longer listens: another drag adds nothing.
    drag({{100, 100}, {150, 150}});
    // The tool object is now null, so neither this drag nor the click reaches a shape.
    click(250, 250);
    EXPECT_EQ(shapeCount(), 1);
}

TEST_F(RectangleTool, DragPointRules)
{
    // points is the expected pointsText output: space-separated x,y:type entries in point order.
    struct Case {
        const char* what;
        QPoint from, to;
        Qt::KeyboardModifiers keys;
        const char* points;
    };
    // With Ctrl the side comes from the x distance: from 100,100 to 60,20 dx is -40, so x goes to
    // 60 and y to 100+40=140.
    const Case cases[] = {
        {"plain drag", {10, 20}, {60, 50}, {}, "10,20:6 60,20:2 60,50:2 10,50:2 10,20:3"},
        // No normalisation: point 1 is always the anchor.
        {"up and to the left", {100, 90}, {40, 30}, {}, "100,90:6 40,90:2 40,30:2 100,30:2 100,90:3"},
        // Ctrl alone: a square toward larger y, even with the mouse above the anchor.
        {"Ctrl below", {100, 100}, {130, 160}, Qt::ControlModifier, "100,100:6 130,100:2 130,130:2 100,130:2 100,100:3"},
        {"Ctrl above", {100, 100}, {60, 20}, Qt::ControlModifier, "100,100:6 60,100:2 60,140:2 100,140:2 100,100:3"},
        {"Ctrl and Shift follow the mouse", {100, 100}, {60, 20}, Qt::ControlModifier | Qt::ShiftModifier,
         "100,100:6 60,100:2 60,20:2 100,20:2 100,100:3"},
        {"no movement", {70, 80}, {70, 80}, {}, "70,80:6 70,80:2 70,80:2 70,80:2 70,80:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case, so shapeCount and lastShape see only this case's box.
        Document::TheScene = std::make_shared<ShapeGroup>();
        canvas.SelectTool(8);
        drag({c.from, c.to}, c.keys);
        // Losing focus commits the box from its corner-edit stage; focus then goes back to the
        // surface for the next case.
        takeFocusAway();
        surface->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(shapeCount(), 1);
        EXPECT_EQ(pointsText(*lastShape()), QString::fromLatin1(c.points));
    }
}

TEST_F(RectangleTool, HalfUnitsRoundToEven)
{
    canvas.SelectTool(8);
    // Positions a pixel grid cannot give.
    emit surface->MouseDown(1, 0, 10.5f, 20.5f);
    emit surface->MouseMove(1, 0, 30.5f, 41.5f);
    emit surface->MouseUp(1, 0, 30.5f, 41.5f);
    emit surface->LostFocus();
    ASSERT_EQ(shapeCount(), 1);
    // Halves round to even: 10.5 to 10, 20.5 to 20, 30.5 to 30 and 41.5 to 42.
    EXPECT_EQ(pointsText(*lastShape()), "10,20:6 30,20:2 30,42:2 10,42:2 10,20:3");
}

TEST_F(RectangleTool, CornerEditKeepsTheBoxAxisAligned)
{
    canvas.SelectTool(8);
    auto rect = tool<RectangleShape>();
    drag({{10, 20}, {60, 50}});

    // Exactly 2 units off the opposite corner in x and y picks it; drag it.
    press(62, 52);
    move(80, 70);
    // The corner follows to the release position 90,75, not the last move, and the stage stays
    // open.
    release(90, 75);
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_TRUE(rect->DrawingEdit());

    // The anchor corner is point 1, never point 5.
    press(11, 21);
    release(5, 15);
    EXPECT_EQ(shapeCount(), 0);

    // 2.5 units away from every corner: the box is done.
    emit surface->MouseDown(1, 0, 87.5f, 77.5f);
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(pointsText(*rect), "5,15:6 90,15:2 90,75:2 5,75:2 5,15:3");
}

TEST_F(RectangleTool, RubberBandLeavesNoTrace)
{
    canvas.SelectTool(8);
    // A red line under the band, so the check covers pixels that are not the background.
    surface->Line(0, 150, 400, 150, 0xFF0000); // something under the band
    press(50, 50);
    const QImage pressed = surface->image();
    EXPECT_EQ(surface->DrawMode(), 6);
    EXPECT_EQ(surface->DrawStyle(), 2);

    move(150, 200);
    const QImage dragged = surface->image();
    EXPECT_NE(dragged, pressed);
    // The dotted band: inverted pixels along the box's top edge, not all of them.
    int inverted = 0;
    // Pixels 52 to 147 on the top edge, 96 in all, keeping 2 pixels clear of each corner.
    for (int x = 52; x < 148; ++x) inverted += dragged.pixel(x, 50) != pressed.pixel(x, 50);
    EXPECT_GT(inverted, 20);
    EXPECT_LT(inverted, 96);

    // Each move must erase the previous band, so returning to the press point gives back the
    // pressed image exactly.
    move(300, 120);
    move(20, 280);
    move(50, 50);
    EXPECT_EQ(surface->image(), pressed);
}

TEST_F(RectangleTool, FocusLostBeforeAnyBoxAddsNothing)
{
    canvas.SelectTool(8);
    auto rect = tool<RectangleShape>();
    press(50, 50);
    move(90, 90);
    // Focus lost before release drops the outline and detaches the tool, but it stays the
    // document's tool object.
    takeFocusAway();
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(rect->Canvas(), nullptr);
    EXPECT_EQ(rect->InnerPath(), nullptr);
    EXPECT_EQ(surface->DrawMode(), 13);
    // The canvas repainted, so the band is gone.
    EXPECT_EQ(canvas.redraws, 1);
    EXPECT_EQ(Document::ToolObject, rect);
}

TEST_F(RectangleTool, PictureCommitsOnReleaseWithItsImage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.png");
    QImage photo(7, 5, QImage::Format_RGB32);
    photo.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(photo.save(file));

    // The pattern is set before selecting tool 15; selecting clears the canvas pattern while the
    // shape keeps the file.
    canvas.SetPattern(file);
    canvas.SelectTool(15);
    EXPECT_EQ(canvas.Pattern(), QString());
    // A picture commits on release, with no corner-edit stage.
    drag({{30, 40}, {130, 90}});
    ASSERT_EQ(shapeCount(), 1);
    const auto shape = lastShape();
    EXPECT_EQ(shape->TypeDraw(), 10);
    EXPECT_EQ(shape->Pattern(), file);
    EXPECT_EQ(shape->Picture().pixelSize(), QSize(7, 5));
    EXPECT_EQ(shape->Picture().image().pixel(3, 2), qRgb(10, 200, 30));
    const QString record = shape->Serialization();
    EXPECT_TRUE(record.startsWith("Picture(  IsBox(True) Picture( DrawWidth(1) DrawStyle(5) ForeColor(0) FillColor(0)"));
    EXPECT_TRUE(record.contains("\r\n Image (\r\n"));
    // The record ends by closing the style block, the path and the wrapper.
    EXPECT_TRUE(record.endsWith(" )))")); // block, path, wrapper
}

TEST_F(RectangleTool, PictureThatCannotBeLoadedIsReportedAndNotAdded)
{
    // The prompter answers OK to the single load error so the test runs without a real dialog.
    platform::testing::ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    canvas.SetPattern(QStringLiteral("/nonexistent/missing.png"));
    canvas.SelectTool(15);
    auto picture = tool<RectangleShape>();
    drag({{30, 40}, {130, 90}});
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(picture->Canvas(), nullptr);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, "Error loading picture /nonexistent/missing.png");
}

TEST_F(RectangleTool, ReadBackIsWrittenUnderItsOwnName)
{
    canvas.SelectTool(8);
    drag({{10, 20}, {60, 50}});
    takeFocusAway();
    const QString first = lastShape()->Serialization();
    ASSERT_TRUE(first.startsWith("RectAngle(  IsBox(True) RectAngle("));

    ShapeGroup scene;
    scene.SetSerialization(first);
    ASSERT_EQ(scene.SceneObjects.Count(), 1);
    // Read back as a RectangleShape whose stored and reported kind are both 4.
    auto line = std::dynamic_pointer_cast<RectangleShape>(scene.SceneObjects.Item(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_TypeDraw, 4);
    EXPECT_EQ(line->TypeDraw(), 4);
    EXPECT_EQ(line->Serialization(), first);

    // A picture record stays a picture record.
    const QString picture = "Picture(" + first.mid(QStringLiteral("RectAngle(").size());
    scene.SetSerialization(picture);
    EXPECT_EQ(scene.SceneObjects.Item(1)->Serialization(), picture);
}

TEST_F(RectangleTool, KindsWithoutARecordNameWriteNothing)
{
    RectangleShape line;
    // One object is reused; only its kind changes between rounds.
    for (int kind : {1, 5, 9, 12}) {
        line.m_TypeDraw = kind;
        EXPECT_EQ(line.Serialization(), QString()) << kind;
    }
}
