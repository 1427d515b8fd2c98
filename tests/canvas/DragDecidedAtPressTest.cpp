// The select tool decides a drag at the press: a drag that starts off every
// mark of the selection box and passes over one (or ends on one) must not
// turn into the scale, skew, rotation or move that the mark stands for,
// while a press on a mark still starts that mark's drag.
#include "CanvasFixture.h"

#include "canvas/CanvasCursors.h"

using namespace canvastest;

namespace {

// The box (100, 100)-(200, 160): centre (150, 130). A point inside the zone
// of each mark of the selection box.
struct Mark {
    const char* name;
    float x, y;
};
const Mark kMarks[] = {
    {"centre mark", 150, 130},
    {"rotate knob", 220, 130},
    {"handle 1 top-left", 100, 100},
    {"handle 2 top", 150, 97},
    {"handle 3 top-right", 200, 100},
    {"handle 4 right", 203, 130},
    {"handle 5 bottom-right", 203, 163},
    {"handle 6 bottom", 150, 163},
    {"handle 7 bottom-left", 100, 160},
    {"handle 8 left", 97, 130},
};

} // namespace

class DragDecidedAtPress : public CanvasFixture {
protected:
    Document::ShapePtr a, b;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        canvas->SelectTool(1);
    }

    // A fresh drawing: the rectangle a picked alone (its box is the one
    // above), and a second rectangle b away from every mark of that box.
    void freshDrawing()
    {
        canvas->DeselectAll();
        canvas->Obj = nullptr;
        Document::TheScene->SceneObjects.Clear();
        a = addRectangle(100, 100, 200, 160);
        b = addRectangle(300, 20, 360, 60);
        canvas->Redraw();
        click(100, 130);
        ASSERT_EQ(canvas->Obj, a);
        ASSERT_EQ(canvas->XmaxBox, 200);
        host.events.clear();
    }

    // Pressed at `from`, dragged over the mark and released on it.
    void dragOnto(QPointF from, const Mark& m)
    {
        move(float(from.x()), float(from.y()));
        press(float(from.x()), float(from.y()));
        move(float(from.x() + m.x) / 2, float(from.y() + m.y) / 2);
        move(m.x, m.y);
        release(m.x, m.y);
    }

    // Status texts of a transformation: the feedback of a drag and the release.
    QStringList transformTexts() const { return host.only("MsgControl (Move|Scale|Skew|Rotate)"); }
};

TEST_F(DragDecidedAtPress, ADragFromOffTheMarksOntoAMarkDoesOnlyWhatThePressStarted)
{
    struct Press {
        const char* what;
        QPointF at;
        bool both;  // b is selected too, so the press arms a move of the two
        bool moves; // the shapes move by the drag; otherwise nothing changes
        int selectedAfter;
    };
    // A press on a lone shape away from its marks starts no drag (it picks
    // the shape; the centre mark moves it); with several shapes selected a
    // press on a shape starts a move of them all.
    const Press presses[] = {
        {"press on the body", {120, 140}, false, false, 1},
        {"press on the top edge", {125, 100}, false, false, 1},
        {"press on empty page", {400, 190}, false, false, 0},
        {"press on the body with two selected", {120, 140}, true, true, 2},
    };
    for (const Press& p : presses) {
        for (const Mark& m : kMarks) {
            SCOPED_TRACE(std::string(p.what) + ", released on the " + m.name);
            freshDrawing();
            if (p.both) {
                move(300, 40);
                press(300, 40, Qt::LeftButton, Qt::ShiftModifier);
                release(300, 40, Qt::LeftButton, Qt::ShiftModifier);
                ASSERT_EQ(Document::Selection.Count(), 2);
                host.events.clear();
            }
            const QRectF boxA = boundOf(*a), boxB = boundOf(*b);
            dragOnto(p.at, m);

            EXPECT_EQ(Document::Selection.Count(), p.selectedAfter);
            EXPECT_EQ(a->Angle(), 0);
            if (p.moves) {
                const QPointF by = QPointF(m.x, m.y) - p.at;
                EXPECT_EQ(boundOf(*a), boxA.translated(by));
                EXPECT_EQ(boundOf(*b), boxB.translated(by));
                EXPECT_EQ(host.only("SetDirty").size(), 1);
                EXPECT_TRUE(transformTexts().filter(QRegularExpression("Scale|Skew|Rotate")).isEmpty());
            } else {
                EXPECT_EQ(boundOf(*a), boxA);
                EXPECT_EQ(boundOf(*b), boxB);
                EXPECT_TRUE(host.only("SetDirty").isEmpty());
                EXPECT_TRUE(transformTexts().isEmpty()) << transformTexts().join(" | ").toStdString();
            }
        }
    }
}

TEST_F(DragDecidedAtPress, APressOnAMarkKeepsItsDragWhereverThePointerGoes)
{
    struct Case {
        const char* what;
        QPointF press, over, release;
        const char* status; // the release's status text
        QRectF after;       // a's box afterwards
    };
    const Case cases[] = {
        // Handle 5 scales about the opposite corner by 150 % both ways,
        // though the pointer crossed the rotate knob.
        {"handle 5 over the knob", {203, 163}, {220, 130}, {253, 193}, "MsgControl Scale X:150.0 Y:150.0",
         QRectF(100, 100, 150, 90)},
        // Handle 2 skews by 125 %, though the pointer crossed handle 3 and
        // the top-left handle's zone on its way back: the top edge slides
        // right by a quarter of the height, the bottom edge stays.
        {"handle 2 over handles 3 and 1", {150, 97}, {200, 100}, {175, 80}, "MsgControl Skew X:125.0 Y:100.0",
         QRectF(100, 100, 115, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDrawing();
        move(float(c.press.x()), float(c.press.y()));
        press(float(c.press.x()), float(c.press.y()));
        move(float(c.over.x()), float(c.over.y()));
        move(100, 100);
        move(float(c.release.x()), float(c.release.y()));
        release(float(c.release.x()), float(c.release.y()));
        EXPECT_TRUE(host.events.contains(c.status)) << host.only("MsgControl").join(" | ").toStdString();
        EXPECT_EQ(host.only("SetDirty").size(), 1);
        EXPECT_EQ(boundOf(*a), c.after);
    }
}

// Where the pointer rested before the press does not decide the drag: the
// press point does, whether or not a move came before the press.
TEST_F(DragDecidedAtPress, ThePressPointDecidesNotWhereThePointerLastRested)
{
    // Resting on handle 4 armed its skew; the press comes on the body with
    // no move between (a tap), and the drag ends on handle 4: no skew.
    freshDrawing();
    move(203, 130);
    press(120, 140);
    move(160, 135);
    move(203, 130);
    release(203, 130);
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(transformTexts().isEmpty()) << transformTexts().join(" | ").toStdString();

    // A release clears every armed drag. The click that picked the shape
    // was on handle 8's spot; a second press there, with no move between,
    // starts handle 8's skew all the same.
    freshDrawing();
    press(100, 130);
    move(100, 145);
    move(100, 160);
    release(100, 160);
    EXPECT_TRUE(host.events.contains("MsgControl Skew X:100.0 Y:150.0")) << host.only("MsgControl").join(" | ").toStdString();
    EXPECT_EQ(host.only("SetDirty").size(), 1);
}

// A wheel step reaches the canvas as a move without buttons at the pointer;
// in the middle of a drag it must not arm the mark under the pointer, while
// with no button held it points at the mark as any move does.
TEST_F(DragDecidedAtPress, AWheelStepArmsAMarkOnlyWhileNoButtonIsHeld)
{
    freshDrawing();
    move(120, 140);
    press(120, 140);
    move(160, 150);
    wheel(-1, 203, 130); // over handle 4, as the page lay before the zoom
    ASSERT_EQ(Document::ZoomFactor, 0.5f);
    move(160, 150);
    release(160, 150);
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(transformTexts().isEmpty()) << transformTexts().join(" | ").toStdString();

    // No button held: the step over the right middle handle shows its pointer.
    freshDrawing();
    move(120, 140);
    wheel(1, 203, 130);
    ASSERT_EQ(Document::ZoomFactor, 1.0f);
    EXPECT_EQ(surface()->MousePointer(), 99);
    EXPECT_EQ(surface()->MouseIconImage(), CanvasCursors::ImageMouse(14));
}

// No drag outlives the shape it was armed for: after a click on a mark, or
// with the pointer resting on one, Delete or Cut takes the shape away, and
// the very next press, on another shape, picks that shape.
TEST_F(DragDecidedAtPress, NoDragOutlivesTheShapeItWasArmedFor)
{
    enum After { Delete, Cut };
    for (After after : {Delete, Cut}) {
        for (bool rests : {false, true}) {
            for (const Mark& m : kMarks) {
                SCOPED_TRACE(std::string(m.name) + (rests ? " rested on" : " clicked") +
                             (after == Delete ? ", then Delete" : ", then Cut"));
                freshDrawing();
                move(m.x, m.y);
                if (!rests) {
                    press(m.x, m.y);
                    release(m.x, m.y);
                }
                ASSERT_EQ(canvas->Obj, a);
                if (after == Delete)
                    QTest::keyClick(surface(), Qt::Key_Delete);
                else
                    canvas->CutObject();
                ASSERT_FALSE(Document::TheScene->SceneObjects.Contains(a));

                click(300, 40);
                EXPECT_EQ(canvas->Obj, b);
                EXPECT_TRUE(b->Selected());
            }
        }
    }
}

// A press and its release leave no drag armed, whether the pointer moved or
// not: a drag on the centre mark that comes back to where it started moves
// nothing and leaves no outline behind, and the next click picks another
// shape.
TEST_F(DragDecidedAtPress, APressAndItsReleaseLeaveNoDragArmed)
{
    freshDrawing();
    move(150, 130);
    press(150, 130);
    const QImage pressed = surface()->image().copy();
    move(180, 150);
    move(150, 130);
    release(150, 130);
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(sameSurface(surface()->image(), pressed));
    click(300, 40);
    EXPECT_EQ(canvas->Obj, b);
}

// A move drag released where it started, whatever way the pointer went
// before, moves nothing, leaves no outline on the page and no drag armed: a
// move with the left button held that no press on the canvas began, and its
// release, move nothing either.
TEST_F(DragDecidedAtPress, AMoveDragReleasedWhereItStartedLeavesNoOutlineAndNothingArmed)
{
    freshDrawing();
    move(150, 130);
    press(150, 130);
    const QImage pressed = surface()->image().copy();
    move(180, 150);
    release(150, 130);
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(sameSurface(surface()->image(), pressed));

    host.events.clear();
    const QPoint p = pixel(190, 160);
    QMouseEvent held(QEvent::MouseMove, QPointF(p), surface()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface(), &held);
    release(190, 160);
    EXPECT_EQ(boundOf(*a), QRectF(100, 100, 100, 60));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(transformTexts().isEmpty()) << transformTexts().join(" | ").toStdString();
}
