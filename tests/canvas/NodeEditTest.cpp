// Node editing through the real canvas: entering the mode, the overlay's
// marks, picking and dragging nodes with the mouse, rectangles and regular
// polygons, the drop's change notice, the node menu (answered by a chooser)
// and its commands, and the shapes that are never node-edited.
#include "CanvasFixture.h"

#include "model/Geometry.h"
#include "platform/ui/PopupMenu.h"

#include <cmath>
#include <vector>

using namespace canvastest;

namespace {

struct Pt {
    int type;
    int x;
    int y;
};

QString pointItems(std::initializer_list<Pt> points)
{
    QString s = QStringLiteral("NumPoints(%1)").arg(points.size());
    for (const Pt& p : points) s += QStringLiteral(" X(%1) Y(%2) P(%3)").arg(p.x).arg(p.y).arg(p.type);
    return s;
}

// A shape as a drawing file holds it.
Document::ShapePtr addShape(const QString& name, const QString& inner)
{
    Document::ShapePtr s = ShapeFactory::CreateShape(name);
    s->SetSerialization(inner);
    s->MakeTransformation();
    Document::TheScene->SceneObjects.Add(s);
    return s;
}

const QString kStyle = QStringLiteral("DrawWidth(1) ForeColor(0) FillStyle(1) ");

// kind 0 polyline, 1 free-hand line, 9 general path, 13 brush stroke.
Document::ShapePtr addPath(int kind, std::initializer_list<Pt> points)
{
    const QString style = kStyle + QStringLiteral("TypeDraw(%1) ").arg(kind) + pointItems(points);
    switch (kind) {
    case 1:
    case 13: return addShape(QStringLiteral("Scribble"), QStringLiteral("IsBox(False) Scribble( ") + style + u')');
    case 0: return addShape(QStringLiteral("Polyline"), QStringLiteral("IsClosed(False) Polyline( ") + style + u')');
    default: return addShape(QStringLiteral("PolyDraw"), QStringLiteral("IsClosed(False) PolyDraw( ") + style + u')');
    }
}

Document::ShapePtr addBox(const QString& name = QStringLiteral("RectAngle"), int kind = 4)
{
    return addShape(name, QStringLiteral("IsBox(True) %1( %2TypeDraw(%3) IsClosed(True) ")
                              .arg(name, kStyle)
                              .arg(kind) +
                              pointItems({{6, 10, 10}, {2, 60, 10}, {2, 60, 40}, {2, 10, 40}, {3, 10, 10}}) + u')');
}

// A shape's own points: "6(10,10) 2(60,10) ...".
QString pointsOf(const Document::ShapePtr& s, bool transformed = false)
{
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    if (transformed)
        s->ReadTrPoint(n, x, y, t);
    else
        s->ReadPoint(n, x, y, t);
    QStringList parts;
    for (int i = 1; i <= n; ++i) parts << QStringLiteral("%1(%2,%3)").arg(t(i)).arg(double(x(i))).arg(double(y(i)));
    return parts.join(u' ');
}

QPoint pointOf(const Document::ShapePtr& s, int i)
{
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    s->ReadPoint(n, x, y, t);
    return QPoint(int(x(i)), int(y(i)));
}

constexpr QRgb kGreen = 0x00FF00;
constexpr QRgb kRed = 0xFF0000;

} // namespace

class NodeEdit : public CanvasFixture {
protected:
    // Every node menu shown, and the code the user picks from the next one.
    std::vector<QList<platform::PopupMenu::Item>> menus;
    int choice = 0;
    platform::PopupMenu::Chooser previous;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        previous = platform::PopupMenu::installChooser([this](const QList<platform::PopupMenu::Item>& items) {
            menus.push_back(items);
            return choice;
        });
    }
    void TearDown() override
    {
        platform::PopupMenu::installChooser(previous);
        CanvasFixture::TearDown();
    }

    // Takes the shape into point editing as the edit-points tool does.
    void edit(const Document::ShapePtr& s)
    {
        Document::SelectObject(s);
        canvas->Obj = s;
        canvas->SelectTool(2);
        ASSERT_EQ(canvas->DrawingMode, 2);
        host.events.clear();
    }

    // A right click on the node at (x, y), the pointer resting there first.
    void rightClick(float x, float y)
    {
        move(x, y);
        press(x, y, Qt::RightButton);
        release(x, y, Qt::RightButton);
    }

    // A move with the left button held that no press of this hand began.
    void leftHeldMove(float x, float y)
    {
        const QPoint p = pixel(x, y);
        QMouseEvent e(QEvent::MouseMove, QPointF(p), surface()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
    }

    // The greyed state of the last menu's items, "-" for separators.
    QStringList lastMenu() const
    {
        QStringList out;
        if (menus.empty()) return out;
        for (const auto& item : menus.back()) {
            if (item.separator)
                out << QStringLiteral("-");
            else
                out << (item.grayed ? QStringLiteral("(%1)") : QStringLiteral("%1")).arg(item.text);
        }
        return out;
    }
};

TEST_F(NodeEdit, EnteringMarksThePickableNodes)
{
    // A rectangle: four corner marks, the closing point is no node of its own.
    const auto rect = addBox();
    edit(rect);
    EXPECT_EQ(canvas->NodeCount(), 5);
    for (QPoint corner : {QPoint(10, 10), QPoint(60, 10), QPoint(60, 40), QPoint(10, 40)})
        EXPECT_EQ(at(corner.x() + 3, corner.y() + 3), kGreen) << corner.x() << "," << corner.y();
    EXPECT_NE(at(35, 13), kGreen);

    // A regular polygon: only its first vertex and first edge midpoint.
    canvas->SelectTool(9);
    drag({{300, 100}, {300, 40}});
    const auto polygon = Document::TheScene->SceneObjects.Item(2);
    ASSERT_EQ(polygon->TypeDraw(), 3);
    edit(polygon);
    EXPECT_EQ(canvas->NodeCount(), 13);
    const QPoint v1 = pointOf(polygon, 1), m1 = pointOf(polygon, 2), v2 = pointOf(polygon, 3);
    EXPECT_EQ(at(v1.x() + 3, v1.y() + 3), kGreen);
    EXPECT_EQ(at(m1.x() + 3, m1.y() + 3), kGreen);
    EXPECT_NE(at(v2.x() + 3, v2.y() + 3), kGreen);
}

TEST_F(NodeEdit, EllipsesPicturesAndLockedShapesAreNeverTaken)
{
    canvas->SelectTool(10);
    drag({{300, 60}, {360, 120}});
    const auto ellipse = Document::TheScene->SceneObjects.Item(1);
    ASSERT_EQ(ellipse->TypeDraw(), 5);
    const QString box = pointItems({{6, 400, 60}, {2, 460, 60}, {2, 460, 120}, {2, 400, 120}, {3, 400, 60}});
    const auto picture =
        addShape(QStringLiteral("Picture"), QStringLiteral("IsBox(True) Picture( TypeDraw(10) ") + box + u')');
    ASSERT_EQ(picture->TypeDraw(), 10);
    const auto locked = addPath(9, {{6, 200, 150}, {2, 260, 150}, {2, 260, 190}});
    locked->SetObjLock(true);
    const auto path = addPath(9, {{6, 20, 20}, {2, 80, 20}, {2, 80, 80}});
    canvas->Redraw();

    // The edit-points tool refuses them as the current shape ...
    for (const auto& s : {ellipse, picture, locked}) {
        canvas->SelectTool(1);
        canvas->Obj = s;
        const int undo = Document::UndoList->Count();
        canvas->SelectTool(2);
        EXPECT_EQ(canvas->DrawingMode, 1) << s->TypeDraw();
        EXPECT_FALSE(s->EditPoint());
        EXPECT_EQ(Document::UndoList->Count(), undo);
    }

    // ... and a press in the mode does not take them either: the shape in
    // editing stays.
    edit(path);
    for (QPointF p : {QPointF(330, 90), QPointF(430, 90), QPointF(230, 150)}) {
        const auto s = Document::FindObjectAt(float(p.x()), float(p.y()));
        ASSERT_TRUE(s && s != path) << p.x();
        press(float(p.x()), float(p.y()));
        release(float(p.x()), float(p.y()));
        EXPECT_EQ(canvas->Obj, path);
        EXPECT_FALSE(s->EditPoint());
        EXPECT_TRUE(path->EditPoint());
        EXPECT_EQ(canvas->NodeCount(), 3);
    }
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
}

TEST_F(NodeEdit, DraggingANodeWritesItBackAsOneUndoStep)
{
    const auto path = addPath(0, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}, {2, 300, 120}});
    Geometry::TransformMatrix m;
    Geometry::Translate(m, 10, 5);
    path->AddTransformation(m);
    path->MakeTransformation();
    edit(path);
    const int undo = Document::UndoList->Count();

    // The node jumps to the pointer at the press and follows it.
    drag({{212, 57}, {230, 30}, {250, 20}});
    EXPECT_EQ(pointsOf(path), "6(110,55) 2(250,20) 2(210,125) 2(310,125)");
    EXPECT_EQ(pointsOf(path, true), pointsOf(path)); // the matrix is the identity
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    EXPECT_EQ(Document::UndoList->Count(), undo + 1);
    EXPECT_TRUE(host.events.contains("MsgControl "));
    EXPECT_EQ(surface()->ToolTipText(), "");
    EXPECT_EQ(canvas->CurrentNode(), 0);
    EXPECT_EQ(surface()->DrawMode(), 13);
    // The dropped node is drawn red, a mark 12 units across.
    EXPECT_EQ(at(255, 25), kRed);
    EXPECT_EQ(at(245, 15), kRed);
    EXPECT_NE(at(257, 20), kRed);
}

TEST_F(NodeEdit, TheDragOverlayIsErasedAsItMoves)
{
    const auto path = addPath(0, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}});
    edit(path);
    move(200, 50);
    press(200, 50);
    EXPECT_EQ(surface()->DrawMode(), 6);
    const QImage atPress = surface()->image();
    move(260, 90);
    EXPECT_NE(surface()->image(), atPress);
    move(200, 50);
    EXPECT_EQ(surface()->image(), atPress);
    release(200, 50);
}

TEST_F(NodeEdit, OnlyTheLeftButtonDragsAndEveryPressEndsAStaleDrag)
{
    const auto path = addPath(0, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}});
    edit(path);
    const QString before = pointsOf(path);

    // A right press picks the node (drawn red) but starts no drag.
    rightClick(201, 51);
    EXPECT_EQ(canvas->CurrentNode(), 2);
    EXPECT_EQ(surface()->ToolTipText(), "Select Point: 2");
    EXPECT_EQ(at(205, 55), kRed);
    EXPECT_TRUE(menus.empty()); // a polyline has no node menu
    leftHeldMove(250, 20);
    release(250, 20);
    EXPECT_EQ(pointsOf(path), before);

    // A drag whose release came with Shift held is ended by the next press,
    // also by one that picks a node without dragging it.
    move(200, 120);
    press(200, 120);
    release(230, 140, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(surface()->DrawMode(), 6);
    rightClick(200, 50);
    EXPECT_EQ(canvas->CurrentNode(), 2);
    EXPECT_EQ(surface()->DrawMode(), 13);
    leftHeldMove(250, 20);
    release(250, 20);
    EXPECT_EQ(pointsOf(path), before);
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
}

TEST_F(NodeEdit, RectangleCornersStayAxisAligned)
{
    const auto rect = addBox();
    edit(rect);
    drag({{10, 10}, {5, 8}, {0, 5}});
    EXPECT_EQ(pointsOf(rect), "6(0,5) 2(60,5) 2(60,40) 2(0,40) 3(0,5)");
    drag({{60, 40}, {90, 60}});
    EXPECT_EQ(pointsOf(rect), "6(0,5) 2(90,5) 2(90,60) 2(0,60) 3(0,5)");
}

TEST_F(NodeEdit, RegularPolygonRebuiltAboutItsCentre)
{
    canvas->SelectTool(9);
    drag({{200, 100}, {200, 50}});
    const auto polygon = Document::TheScene->SceneObjects.Item(1);
    edit(polygon);
    const auto ring = [&](int first) {
        std::vector<QPoint> out;
        for (int i = first; i <= 12; i += 2) out.push_back(pointOf(polygon, i));
        return out;
    };
    const auto radiiAbout = [](const std::vector<QPoint>& points, float cx, float cy) {
        std::vector<double> out;
        for (QPoint p : points) out.push_back(std::hypot(p.x() - cx, p.y() - cy));
        return out;
    };
    const std::vector<QPoint> midpoints = ring(2);

    // Dragging the first vertex turns and grows every vertex about the centre.
    drag({{200, 50}, {215, 40}, {230, 30}});
    const std::vector<QPoint> vertices = ring(1);
    EXPECT_EQ(vertices.front(), QPoint(230, 30));
    for (double r : radiiAbout(vertices, 200, 100)) EXPECT_NEAR(r, std::hypot(30.0, 70.0), 2.0);
    EXPECT_EQ(ring(2), midpoints);
    EXPECT_EQ(pointOf(polygon, 13), pointOf(polygon, 1));
    EXPECT_EQ(canvas->NodeCount(), 13);

    // Dragging the first midpoint inwards makes a star; the vertices stay.
    const QPoint m1 = pointOf(polygon, 2);
    drag({{float(m1.x()), float(m1.y())}, {205, 80}});
    EXPECT_EQ(pointOf(polygon, 2), QPoint(205, 80));
    const std::vector<QPoint> star = ring(2);
    for (double r : radiiAbout(star, 200, 100)) EXPECT_NEAR(r, std::hypot(5.0, 20.0), 2.0);
    EXPECT_EQ(ring(1), vertices);
    EXPECT_EQ(host.only("SetDirty").size(), 2);
}

TEST_F(NodeEdit, PressesChooseTheShapeInEditing)
{
    const auto a = addPath(9, {{6, 100, 50}, {2, 200, 50}});
    const auto b = addPath(9, {{6, 300, 50}, {2, 400, 50}, {2, 400, 150}});
    Geometry::TransformMatrix m;
    Geometry::Translate(m, 0, 20);
    b->AddTransformation(m);
    b->MakeTransformation();
    // Current, though never selected: point editing takes it into the selection.
    canvas->Obj = a;
    canvas->SelectTool(2);
    EXPECT_TRUE(Document::Selection.Contains(a));

    // A press on another shape takes it, its transformation baked in at once.
    press(350, 70);
    release(350, 70);
    EXPECT_EQ(canvas->Obj, b);
    EXPECT_TRUE(b->EditPoint());
    EXPECT_FALSE(a->EditPoint());
    EXPECT_EQ(pointsOf(b), "6(300,70) 2(400,70) 2(400,170)");
    EXPECT_EQ(canvas->NodeCount(), 3);
    EXPECT_TRUE(host.only("SetDirty").isEmpty());

    // A press on empty paper ends point editing.
    press(250, 150);
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_FALSE(b->EditPoint());
    EXPECT_EQ(surface()->ToolTipText(), "");
    release(250, 150);
}

TEST_F(NodeEdit, NodeMenuItemsAndGreying)
{
    const auto path = addPath(9, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}});
    edit(path);
    rightClick(100, 50);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(lastMenu(), QStringList({"Add node(s)", "(Delete node(s)\t(Del))", "-", "(To Line)", "To Curve", "-",
                                       "Auto Close", "(Auto Open)", "-", "Break node", "(Break Apart)"}));
    const std::vector<int> ids = {1, 2, 0, 4, 5, 0, 7, 8, 0, 10, 11};
    for (int i = 0; i < int(ids.size()); ++i) EXPECT_EQ(menus.back()[i].id, ids[size_t(i)]);

    // On the last point the commands work on the segment that ends there.
    rightClick(200, 120);
    EXPECT_EQ(lastMenu(), QStringList({"Add node(s)", "Delete node(s)\t(Del)", "-", "(To Line)", "To Curve", "-",
                                       "Auto Close", "(Auto Open)", "-", "Break node", "(Break Apart)"}));
    EXPECT_EQ(canvas->CurrentNode(), 2);

    // Free-hand lines and brush strokes have the menu; rectangles do not.
    for (int kind : {1, 13}) {
        const auto s = addPath(kind, {{6, 300, 150}, {2, 320, 160}, {2, 340, 150}});
        edit(s);
        rightClick(320, 160);
        EXPECT_EQ(menus.size(), kind == 1 ? 3u : 4u) << kind;
        Document::TheScene->SceneObjects.Remove(Document::TheScene->SceneObjects.Count());
    }
    edit(addBox());
    rightClick(10, 10);
    EXPECT_EQ(menus.size(), 4u);
}

TEST_F(NodeEdit, CommandsFromTheMenuMarkTheDrawingWithoutAnUndoStep)
{
    const struct {
        const char* name;
        std::initializer_list<Pt> points;
        QPoint click;
        int command;
        const char* after;
    } cases[] = {
        {"add a node", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}}, {100, 50}, 1,
         "6(100,50) 2(150,50) 2(200,50) 2(200,120)"},
        {"delete a node", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}, {2, 300, 120}}, {200, 50}, 2,
         "6(100,50) 2(200,120) 2(300,120)"},
        {"delete the last point", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}}, {200, 120}, 2, "6(100,50) 2(200,50)"},
        {"to curve", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}}, {100, 50}, 5,
         "6(100,50) 4(125,50) 4(175,50) 4(200,50) 2(200,120)"},
        {"to line", {{6, 100, 50}, {4, 125, 20}, {4, 175, 20}, {4, 200, 50}, {2, 200, 120}}, {100, 50}, 4,
         "6(100,50) 2(200,50) 2(200,120)"},
        {"auto close", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}}, {200, 50}, 7,
         "6(100,50) 2(200,50) 2(200,120) 2(100,50) 3(100,50)"},
        {"auto open", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}, {3, 100, 50}}, {200, 50}, 8,
         "6(100,50) 2(200,50) 2(200,120)"},
        {"break a node", {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}, {2, 300, 120}}, {200, 50}, 10,
         "6(100,50) 2(200,50) 6(200,50) 2(200,120) 2(300,120)"},
    };
    for (const auto& c : cases) {
        canvas->NewDraw(false);
        const auto path = addPath(9, c.points);
        edit(path);
        Document::IsDirty = false;
        const int modified = host.modified;
        const int undo = Document::UndoList->Count();
        choice = c.command;
        rightClick(float(c.click.x()), float(c.click.y()));
        EXPECT_EQ(pointsOf(path), c.after) << c.name;
        EXPECT_EQ(pointsOf(path, true), c.after) << c.name;
        EXPECT_TRUE(Document::IsDirty) << c.name;
        EXPECT_EQ(host.modified, modified + 1) << c.name;
        EXPECT_TRUE(host.only("SetDirty").isEmpty()) << c.name;
        EXPECT_EQ(Document::UndoList->Count(), undo) << c.name;
        EXPECT_LE(canvas->CurrentNode(), canvas->NodeCount()) << c.name;
    }
}

TEST_F(NodeEdit, DismissedOrGreyedChoicesChangeNothing)
{
    const auto path = addPath(9, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}});
    edit(path);
    const QString before = pointsOf(path);
    Document::IsDirty = false;
    const int modified = host.modified;
    for (int code : {0, 2 /* greyed on node 1 */, 3 /* a separator */, 11, 99}) {
        choice = code;
        rightClick(100, 50);
        EXPECT_EQ(pointsOf(path), before) << code;
        EXPECT_FALSE(Document::IsDirty) << code;
    }
    EXPECT_EQ(menus.size(), 5u);
    EXPECT_EQ(host.modified, modified);
}

// The shape whose node is held goes (Delete while the button is down): the
// release ends the drag all the same. Nothing after it draws or moves the
// nodes of the shape gone: not a press on a shape the tool refuses, nor a
// move with the button held that no press began.
TEST_F(NodeEdit, ADragWhoseShapeGoesEndsAtTheRelease)
{
    const auto locked = addPath(9, {{6, 300, 150}, {2, 360, 150}, {2, 360, 190}});
    locked->SetObjLock(true);
    const auto path = addPath(0, {{6, 100, 50}, {2, 200, 50}, {2, 200, 120}});
    canvas->Redraw();
    edit(path);
    move(200, 50);
    press(200, 50);
    move(240, 80);
    QTest::keyClick(surface(), Qt::Key_Delete);
    ASSERT_FALSE(Document::TheScene->SceneObjects.Contains(path));
    release(250, 90);
    EXPECT_EQ(surface()->DrawMode(), 13);
    const QImage released = surface()->image().copy();
    // The page the Delete painted under the drag's inverting marks is the
    // page a plain paint gives: white paper, not the desk inverted.
    canvas->Redraw();
    EXPECT_TRUE(sameSurface(released, surface()->image()));

    move(330, 150);
    press(330, 150);
    release(330, 150);
    leftHeldMove(260, 100);
    release(260, 100);
    EXPECT_TRUE(sameSurface(surface()->image(), released));
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(host.only("SetDirty").size(), 1) << "the Delete, and nothing after it";
}
