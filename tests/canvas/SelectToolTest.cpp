// The select tool on the real canvas, driven with the mouse: picking,
// Shift, several shapes at once, the marks of the selection box under the
// pointer, the drag feedback, and what each drag does on release.
#include "CanvasFixture.h"

#include "canvas/CanvasCursors.h"

using namespace canvastest;

class SelectTool : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        canvas->SelectTool(1);
        host.events.clear();
    }
    // Picks the shape at a point with a plain left click.
    void pick(float x, float y)
    {
        click(x, y);
        host.events.clear();
    }
};

TEST_F(SelectTool, ALeftPressPicksOneShapeAndTakesItsStyle)
{
    const auto a = addRectangle(100, 100, 200, 160);
    a->SetDrawWidth(3);
    a->SetDrawStyle(2);
    a->SetFillStyle(0);
    a->SetFillColor(0x00FF00);
    a->SetForeColor(0x0000FF);
    canvas->Redraw();
    host.events.clear();
    move(100, 130);
    press(100, 130);
    EXPECT_EQ(canvas->Obj, a);
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(Document::Selection.Count(), 1);
    EXPECT_EQ(host.only("ColorSelected|EnableMenus"),
              QStringList({"ColorSelected 1 65280", "ColorSelected 2 255", "EnableMenusForSelection"}));
    EXPECT_EQ(canvas->DrawWidth(), 3);
    EXPECT_EQ(canvas->DrawStyle(), 2);
    EXPECT_EQ(canvas->FillStyle(), 0);
    EXPECT_FALSE(canvas->LockObject());
    // The box of the shape, for the status bar and the handles.
    EXPECT_EQ(canvas->XminBox, 100);
    EXPECT_EQ(canvas->YminBox, 100);
    EXPECT_EQ(canvas->XmaxBox, 200);
    EXPECT_EQ(canvas->YmaxBox, 160);
    release(100, 130);
    // Picking is no change of the drawing.
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
}

TEST_F(SelectTool, APressOnEmptyPageDeselectsEverything)
{
    const auto a = addRectangle(100, 100, 200, 160);
    pick(100, 130);
    const int painted = canvas->RedrawCount();
    click(400, 20);
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_EQ(canvas->XmaxBox, 0);
    EXPECT_EQ(host.only("EnableMenus"), QStringList{"EnableMenusForSelection"});
    EXPECT_EQ(canvas->RedrawCount(), painted + 1);

    // Again, with no current shape: no repaint, only the object menus.
    host.events.clear();
    click(400, 20);
    EXPECT_EQ(canvas->RedrawCount(), painted + 1);
    EXPECT_EQ(host.only("Enable"), QStringList({"EnableMenuBitMap 0", "EnableMenuText 0"}));
}

TEST_F(SelectTool, ShiftTogglesAndAPressWithSeveralSelectedMovesThemAll)
{
    const auto a = addRectangle(10, 10, 60, 40);
    const auto b = addRectangle(100, 10, 160, 40);
    const auto c = addRectangle(200, 10, 260, 40);
    pick(10, 25);
    for (const auto& shape : {b, c}) {
        move(float(boundOf(*shape).left()), 25);
        press(float(boundOf(*shape).left()), 25, Qt::LeftButton, Qt::ShiftModifier);
        release(float(boundOf(*shape).left()), 25, Qt::LeftButton, Qt::ShiftModifier);
    }
    EXPECT_EQ(Document::Selection.Count(), 3);

    // A press on any shape arms a move of the three; a drag moves them.
    host.events.clear();
    drag({{100, 25}, {120, 45}, {130, 55}});
    for (const auto& shape : {a, b, c}) EXPECT_EQ(boundOf(*shape).top(), 40);
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    EXPECT_EQ(Document::Selection.Count(), 3);

    // Shift on a selected shape takes it out and clears the box.
    move(230, 55);
    press(230, 55, Qt::LeftButton, Qt::ShiftModifier);
    release(230, 55, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(Document::Selection.Count(), 2);
    EXPECT_EQ(canvas->XmaxBox, 0);
}

TEST_F(SelectTool, MarksOfTheSelectionBoxArmTheirDragsAndPointers)
{
    addRectangle(100, 100, 200, 160);
    pick(100, 130);
    struct Case {
        float x, y;
        const char* what;
        int cursor; // ImageMouse element, or -pointer code for system pointers
    };
    const Case cases[] = {
        {150, 130, "centre", 19},  {144, 127, "centre corner", 19}, {157, 130, "not the centre", 0},
        {220, 130, "knob", 12},    {210, 130, "neither", 0},        {100, 100, "handle 1", -8},
        {150, 96, "handle 2", 13}, {197, 103, "handle 3", -6},      {205, 130, "handle 4", 14},
        {203, 163, "handle 5", -8}, {197, 157, "not handle 5", 0},  {150, 163, "handle 6", 13},
        {103, 157, "handle 7", -6}, {95, 130, "handle 8", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move(c.x, c.y);
        if (c.cursor < 0) {
            EXPECT_EQ(surface()->MousePointer(), -c.cursor);
        } else {
            EXPECT_EQ(surface()->MousePointer(), 99);
            EXPECT_EQ(surface()->MouseIconImage(), CanvasCursors::ImageMouse(c.cursor));
        }
    }
}

TEST_F(SelectTool, DragsMoveScaleSkewAndRotateOnRelease)
{
    const auto a = addRectangle(100, 100, 200, 160);
    pick(100, 130);

    // The centre mark moves.
    move(150, 130);
    drag({{150, 130}, {170, 125}, {180, 120}});
    EXPECT_EQ(boundOf(*a), QRectF(130, 90, 100, 60));
    EXPECT_TRUE(host.events.contains("MsgControl Move X:30.0 Y:-10.0"));
    EXPECT_EQ(canvas->XminBox, 130);

    // Handle 5 scales by 150 % both ways about the opposite corner.
    move(233, 153);
    drag({{233, 153}, {260, 170}, {283, 183}});
    EXPECT_TRUE(host.events.contains("MsgControl Scale X:150.0 Y:150.0"));
    EXPECT_EQ(boundOf(*a), QRectF(130, 90, 150, 90));

    // Handle 2 skews: the top edge follows the pointer, the bottom stays.
    pick(130, 130);
    host.events.clear();
    move(205, 86);
    drag({{205, 86}, {220, 80}, {230, 80}});
    EXPECT_TRUE(host.only("MsgControl Skew").contains(QStringLiteral("MsgControl Skew X:116.7 Y:100.0")));
    float x0 = 0, y0 = 0;
    a->StartBound(x0, y0);
    EXPECT_EQ(boundOf(*a).bottom(), 180);

    // The rotate knob: a click without moving turns nothing.
    pick(200, 180);
    const QRectF before = boundOf(*a);
    host.events.clear();
    const float knobX = canvas->XmaxBox + 20, midY = (canvas->YminBox + canvas->YmaxBox) / 2;
    move(knobX, midY);
    click(knobX, midY);
    EXPECT_EQ(boundOf(*a), before);
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    // Dragged down by a quarter turn it turns the shape by 90 degrees.
    const float cx = (canvas->XminBox + canvas->XmaxBox) / 2;
    move(knobX, midY);
    drag({{knobX, midY}, {cx + 10, midY + 60}, {cx, midY + 200}});
    EXPECT_NEAR(a->Angle(), 90, 0.5);
    EXPECT_EQ(host.only("SetDirty").size(), 1);
}

TEST_F(SelectTool, EachReleaseThatChangesTheDrawingPaintsThePageOnce)
{
    // On a large drawing every repaint of the page is felt: the change and
    // the end of the drag share one.
    struct Case {
        const char* what;
        QPointF mark; // on the box, its width and height 1, and beyond it
        QPointF beyond, by;
    };
    const Case cases[] = {
        {"move", {0.5, 0.5}, {0, 0}, {30, -20}},
        {"scale", {1, 1}, {3, 3}, {37, 27}},
        {"skew", {0.5, 0}, {0, -4}, {30, -6}},
        {"rotate", {1, 0.5}, {20, 0}, {-60, 120}},
    };
    const auto a = addRectangle(100, 100, 200, 160);
    pick(100, 130);
    for (const Case& c : cases) {
        ASSERT_EQ(canvas->Obj, a) << c.what;
        const QRectF box(QPointF(canvas->XminBox, canvas->YminBox), QPointF(canvas->XmaxBox, canvas->YmaxBox));
        const QRectF before = boundOf(*a);
        const QPointF from(box.left() + c.mark.x() * box.width() + c.beyond.x(),
                           box.top() + c.mark.y() * box.height() + c.beyond.y());
        const QPointF to = from + c.by;
        host.events.clear();
        move(float(from.x()), float(from.y()));
        press(float(from.x()), float(from.y()));
        move(float(from.x() + c.by.x() / 2), float(from.y() + c.by.y() / 2));
        move(float(to.x()), float(to.y()));
        const int painted = canvas->RedrawCount();
        release(float(to.x()), float(to.y()));
        EXPECT_NE(boundOf(*a), before) << c.what;
        EXPECT_EQ(canvas->RedrawCount(), painted + 1) << c.what;
        EXPECT_EQ(host.only("SetDirty").size(), 1) << c.what;
    }
}

TEST_F(SelectTool, ReleasesThatChangeNothing)
{
    const auto a = addRectangle(100, 100, 200, 160);
    pick(100, 130);
    // A drag that ends where it started.
    move(150, 130);
    drag({{150, 130}, {170, 140}, {150, 130}});
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    move(203, 163);
    drag({{203, 163}, {230, 170}, {203, 163}});
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());

    // A press inside the shape away from every mark moves nothing.
    drag({{120, 140}, {300, 180}});
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));

    // A locked shape arms nothing and never moves.
    a->SetObjLock(true);
    move(150, 130);
    EXPECT_EQ(surface()->MouseIconImage(), CanvasCursors::ImageMouse(0));
    drag({{150, 130}, {250, 150}});
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
}

TEST_F(SelectTool, AShiftDeselectDisarmsEveryDrag)
{
    const auto a = addRectangle(100, 100, 200, 160);
    pick(100, 130);
    // The pointer on the top middle handle arms a skew; Shift takes the
    // shape out, and the next drag must not skew anything.
    move(150, 97);
    press(150, 97, Qt::LeftButton, Qt::ShiftModifier);
    release(150, 97, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(a->Selected());
    host.events.clear();
    drag({{150, 97}, {175, 80}});
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("MsgControl Skew").isEmpty());
}

TEST_F(SelectTool, FeedbackIsDrawnInInvertModeAndLeavesNoTrace)
{
    addRectangle(100, 100, 200, 160);
    pick(100, 130);
    const QImage clean = surface()->image();
    move(150, 130);
    press(150, 130);
    move(170, 140);
    EXPECT_EQ(surface()->DrawMode(), 6);
    EXPECT_NE(surface()->image(), clean);
    EXPECT_TRUE(host.events.contains("MsgControl Move X:150.0 Y:130.0 DX:170.0 DY:140.0"));
    release(150, 130); // back where it started: nothing moves
    canvas->Redraw();
    EXPECT_EQ(surface()->image(), clean);
}
