// Behaviours that come in symmetric sets, every member of each set on the
// real canvas: the four corner handles that scale and the four middle
// handles that skew (which edge stays, which way the other one goes), the
// three mirror directions, the four arrow keys, the four scroll-bar steps
// of each bar, the pan in each direction and the zoom rectangle dragged
// along either diagonal either way.
#include "CanvasFixture.h"

#include <QScrollBar>

using namespace canvastest;

namespace {

// The transformed corners of a rectangle shape, in the order it was drawn:
// top left, top right, bottom right, bottom left.
QList<QPoint> cornersOf(Shape& s)
{
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    s.ReadTrPoint(n, x, y, t);
    QList<QPoint> out;
    for (int i = 1; i <= std::min(n, 4); ++i) out << QPoint(qRound(x(i)), qRound(y(i)));
    return out;
}

} // namespace

class SymmetricHandles : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        canvas->SelectTool(1);
    }
    // The rectangle (100, 100)-(200, 160), picked with a click: its box is
    // the current selection box, 100 wide and 60 high.
    Document::ShapePtr pickedRectangle()
    {
        const auto a = addRectangle(100, 100, 200, 160);
        click(100, 130);
        host.events.clear();
        return a;
    }
};

// Each corner handle scales about the opposite corner: dragged outward by
// 20 across and 30 down or up, the box grows by 20 % across and by 50 %
// in height on the handle's side only.
TEST_F(SymmetricHandles, EachCornerHandleScalesAboutTheOppositeCorner)
{
    struct Case {
        const char* handle;
        QPointF press, release;
        QRectF box;
    };
    const Case cases[] = {
        {"top left", {100, 100}, {80, 70}, QRectF(QPointF(80, 70), QPointF(200, 160))},
        {"top right", {200, 100}, {220, 70}, QRectF(QPointF(100, 70), QPointF(220, 160))},
        {"bottom right", {200, 160}, {220, 190}, QRectF(QPointF(100, 100), QPointF(220, 190))},
        {"bottom left", {100, 160}, {80, 190}, QRectF(QPointF(80, 100), QPointF(200, 190))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        modeltest::clearDocumentState();
        canvas->NewDraw(false);
        const auto a = pickedRectangle();
        move(float(c.press.x()), float(c.press.y()));
        drag({c.press, (c.press + c.release) / 2, c.release});
        EXPECT_EQ(boundOf(*a), c.box);
        EXPECT_TRUE(host.events.contains("MsgControl Scale X:120.0 Y:150.0"));
        EXPECT_EQ(host.only("SetDirty").size(), 1);
        // The new box is the selection box for the next drag.
        EXPECT_EQ(QRectF(QPointF(canvas->XminBox, canvas->YminBox), QPointF(canvas->XmaxBox, canvas->YmaxBox)), c.box);
    }
}

// Each middle handle skews about the opposite edge: that edge stays where it
// is and the dragged edge follows the pointer's direction, by the drag times
// the other extent over this one.
TEST_F(SymmetricHandles, EachMiddleHandleSkewsTheDraggedEdgeAndKeepsTheOpposite)
{
    struct Case {
        const char* handle;
        QPointF press, release;
        const char* status;
        QList<QPoint> corners; // top left, top right, bottom right, bottom left
    };
    // Across: 20 units of drag move the edge 20 * 60 / 100 = 12; down: 12
    // units of drag move it 12 * 100 / 60 = 20.
    const Case cases[] = {
        {"top, to the right", {150, 100}, {170, 100}, "MsgControl Skew X:120.0 Y:100.0",
         {{112, 100}, {212, 100}, {200, 160}, {100, 160}}},
        {"top, to the left", {150, 100}, {130, 100}, "MsgControl Skew X:80.0 Y:100.0",
         {{88, 100}, {188, 100}, {200, 160}, {100, 160}}},
        {"bottom, to the right", {150, 160}, {170, 160}, "MsgControl Skew X:80.0 Y:100.0",
         {{100, 100}, {200, 100}, {212, 160}, {112, 160}}},
        {"right, down", {200, 130}, {200, 142}, "MsgControl Skew X:100.0 Y:80.0",
         {{100, 100}, {200, 120}, {200, 180}, {100, 160}}},
        {"right, up", {200, 130}, {200, 118}, "MsgControl Skew X:100.0 Y:120.0",
         {{100, 100}, {200, 80}, {200, 140}, {100, 160}}},
        {"left, down", {100, 130}, {100, 142}, "MsgControl Skew X:100.0 Y:120.0",
         {{100, 120}, {200, 100}, {200, 160}, {100, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        modeltest::clearDocumentState();
        canvas->NewDraw(false);
        const auto a = pickedRectangle();
        move(float(c.press.x()), float(c.press.y()));
        drag({c.press, (c.press + c.release) / 2, c.release});
        EXPECT_TRUE(host.events.contains(QString::fromLatin1(c.status))) << host.events.join('|').toStdString();
        EXPECT_EQ(cornersOf(*a), c.corners);
        EXPECT_EQ(host.only("SetDirty").size(), 1);
    }
}

// The rotate knob turns the shapes the way it is dragged about the box's
// centre (150, 130): down a quarter turn clockwise, up a quarter turn the
// other way, which the angle counts as 270 degrees clockwise.
TEST_F(SymmetricHandles, TheRotateKnobTurnsTheWayItIsDragged)
{
    struct Case {
        const char* way;
        QPointF release;
        float angle;
        QList<QPoint> corners;
    };
    const Case cases[] = {
        {"down", {150, 330}, 90, {{180, 80}, {180, 180}, {120, 180}, {120, 80}}},
        {"up", {150, -70}, 270, {{120, 180}, {120, 80}, {180, 80}, {180, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        modeltest::clearDocumentState();
        canvas->NewDraw(false);
        const auto a = pickedRectangle();
        const QPointF knob(220, 130);
        move(float(knob.x()), float(knob.y()));
        drag({knob, (knob + c.release) / 2, c.release});
        EXPECT_NEAR(a->Angle(), c.angle, 0.5);
        EXPECT_EQ(cornersOf(*a), c.corners);
        EXPECT_EQ(host.only("SetDirty").size(), 1);
    }
}

// f1 alone turns the shapes upside down, f2 alone mirrors them left to
// right, both reflect them about the diagonal through the current shape's
// centre; the same mirror again restores them.
TEST_F(SymmetricHandles, EachMirrorDirectionReflectsAboutTheCurrentShapesCentre)
{
    struct Case {
        short upsideDown, leftToRight;
        QList<QPoint> corners;
    };
    // The rectangle (0, 0)-(100, 50) about its centre (50, 25), beside a
    // second selected shape that follows the same line.
    const Case cases[] = {
        {1, 0, {{0, 50}, {100, 50}, {100, 0}, {0, 0}}},
        {0, 1, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}},
        {1, 1, {{25, -25}, {25, 75}, {75, 75}, {75, -25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.upsideDown).arg(c.leftToRight).toStdString());
        modeltest::clearDocumentState();
        canvas->NewDraw(false);
        const auto a = addRectangle(0, 0, 100, 50);
        const auto b = addRectangle(200, 0, 210, 10);
        Document::SelectObject(a);
        Document::SelectObject(b);
        canvas->Obj = a;
        host.events.clear();
        short f1 = c.upsideDown, f2 = c.leftToRight;
        canvas->MirrorSelection(f1, f2);
        EXPECT_EQ(cornersOf(*a), c.corners);
        EXPECT_EQ(host.only("SetDirty").size(), 1);
        // The other shape is reflected about the same line, not its own centre.
        const QList<QPoint> other = cornersOf(*b);
        ASSERT_EQ(other.size(), 4);
        const QPoint otherFirst = c.upsideDown && c.leftToRight ? QPoint(25, 175)
                                  : c.upsideDown                ? QPoint(200, 50)
                                                                : QPoint(-100, 0);
        EXPECT_EQ(other.first(), otherFirst);
        canvas->MirrorSelection(f1, f2);
        EXPECT_EQ(cornersOf(*a), (QList<QPoint>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    }
}

TEST_F(SymmetricHandles, EachArrowKeyMovesTheSelectionOneUnitItsWay)
{
    struct Case {
        Qt::Key key;
        const char* name;
        QPointF topLeft;
    };
    const Case cases[] = {
        {Qt::Key_Left, "left", {9, 10}},
        {Qt::Key_Up, "up", {10, 9}},
        {Qt::Key_Right, "right", {11, 10}},
        {Qt::Key_Down, "down", {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modeltest::clearDocumentState();
        canvas->NewDraw(false);
        const auto a = addRectangle(10, 10, 60, 40);
        const auto b = addRectangle(100, 100, 150, 150);
        Document::SelectObject(a);
        Document::SelectObject(b);
        canvas->Obj = a;
        host.events.clear();
        QTest::keyClick(surface(), c.key);
        EXPECT_EQ(boundOf(*a), QRectF(c.topLeft, QSizeF(50, 30)));
        EXPECT_EQ(boundOf(*b).topLeft(), QPointF(100, 100) + (c.topLeft - QPointF(10, 10)));
        EXPECT_EQ(host.only("SetDirty").size(), 1);
    }
}

// An arrow click moves the view a tenth of the window, a trough click nine
// tenths (held within the page extents -100..600 x -100..300), on either bar
// and either way.
TEST_F(SymmetricHandles, EachScrollBarStepMovesTheViewItsWay)
{
    struct Case {
        const char* what;
        bool vertical;
        QAbstractSlider::SliderAction action;
        int xmin, ymin; // the view's top left after the step
    };
    // Zoomed to 2 the 350 x 200 window stands at (75, 0).
    const Case cases[] = {
        {"down a line", true, QAbstractSlider::SliderSingleStepAdd, 75, 20},
        {"up a line", true, QAbstractSlider::SliderSingleStepSub, 75, -20},
        {"down a page", true, QAbstractSlider::SliderPageStepAdd, 75, 100},
        {"up a page", true, QAbstractSlider::SliderPageStepSub, 75, -100},
        {"right a line", false, QAbstractSlider::SliderSingleStepAdd, 110, 0},
        {"left a line", false, QAbstractSlider::SliderSingleStepSub, 40, 0},
        {"right a page", false, QAbstractSlider::SliderPageStepAdd, 250, 0},
        {"left a page", false, QAbstractSlider::SliderPageStepSub, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->SetScaleFull();
        canvas->SetScaleFactor(2);
        ASSERT_EQ(Document::ViewXmin, 75);
        ASSERT_EQ(Document::ViewYmin, 0);
        QScrollBar* bar = c.vertical ? canvas->VScrollBar() : canvas->HScrollBar();
        ASSERT_FALSE(bar->isHidden());
        bar->triggerAction(c.action);
        EXPECT_EQ(Document::ViewXmin, c.xmin);
        EXPECT_EQ(Document::ViewYmin, c.ymin);
        // The window keeps its size.
        EXPECT_EQ(Document::ViewXmax - Document::ViewXmin, 350);
        EXPECT_EQ(Document::ViewYmax - Document::ViewYmin, 200);
    }
}

// The pan moves the view against the drag, whichever way it goes.
TEST_F(SymmetricHandles, ThePanMovesTheViewAgainstTheDragInEachDirection)
{
    const QPointF drags[] = {{30, 20}, {-30, -20}, {30, -20}, {-30, 20}, {0, 25}, {-25, 0}};
    for (const QPointF& d : drags) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(d.x()).arg(d.y()).toStdString());
        canvas->SetScaleFull();
        canvas->SetScaleFactor(2);
        const int left = Document::ViewXmin, top = Document::ViewYmin;
        canvas->SelectTool(18);
        drag({{200, 100}, QPointF(200, 100) + d / 2, QPointF(200, 100) + d});
        EXPECT_EQ(Document::ViewXmin, left - int(d.x()));
        EXPECT_EQ(Document::ViewYmin, top - int(d.y()));
        EXPECT_EQ(canvas->DrawingMode, 1);
    }
}

// The zoom rectangle gives the same view from whichever corner it is drawn.
TEST_F(SymmetricHandles, TheZoomRectangleDrawnFromAnyCornerGivesTheSameView)
{
    const QLineF diagonals[] = {
        {300, 150, 100, 50}, {100, 50, 300, 150}, {300, 50, 100, 150}, {100, 150, 300, 50},
    };
    for (const QLineF& d : diagonals) {
        SCOPED_TRACE(QStringLiteral("%1,%2 to %3,%4").arg(d.x1()).arg(d.y1()).arg(d.x2()).arg(d.y2()).toStdString());
        canvas->SetScaleFull();
        canvas->SelectTool(19);
        drag({d.p1(), d.center(), d.p2()});
        EXPECT_EQ(Document::ViewXmin, 100);
        EXPECT_EQ(Document::ViewXmax, 300);
        EXPECT_EQ(Document::ViewYmin, 43);
        EXPECT_EQ(Document::ViewYmax, 157);
        EXPECT_EQ(canvas->DrawingMode, 1);
    }
}
