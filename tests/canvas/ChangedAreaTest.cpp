// When a step changes a few shapes and leaves the view, the canvas paints
// again only where those shapes were and are, over the page it kept. The
// surface must then hold exactly what a whole repaint of the same state
// gives: the marks on top, blended shapes over what lies under them, wide
// mitred pens, shapes partly out of view, the rulers.
#include "CanvasFixture.h"

#include "model/PathShape.h"
#include "model/UndoHistory.h"

#include <QScrollBar>
#include <functional>

using namespace canvastest;

namespace {

// A closed shape through the given page points, as a rectangle record holds
// any outline.
Document::ShapePtr addOutline(std::initializer_list<QPoint> points)
{
    auto s = std::make_shared<RectangleShape>();
    s->m_TypeDraw = 4;
    QString items;
    int i = 0;
    const int n = int(points.size());
    for (const QPoint& p : points) {
        const int type = i == 0 ? 6 : (i == n - 1 ? 3 : 2);
        items += QStringLiteral("X(%1) Y(%2) P(%3) ").arg(p.x()).arg(p.y()).arg(type);
        ++i;
    }
    s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(1) TypeDraw(4) "
                                       "IsClosed(True) NumPoints(%1) %2)")
                            .arg(n)
                            .arg(items));
    s->MakeTransformation();
    Document::TheScene->SceneObjects.Add(s);
    return s;
}

// The pixels where two pictures differ, and the first of them.
struct Difference {
    int count = 0;
    QPoint first;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) return {-1, {}};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && d.count++ == 0) d.first = QPoint(x, y);
    return d;
}

class ChangedArea : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Shapes under and around the ones that move: a hatched one, a
        // solid one past the page's edge, a gradient.
        auto a = addRectangle(20, 20, 230, 150);
        a->SetFillStyle(FillStyle::Cross);
        a->SetFillColor(0x2060C0);
        auto b = addRectangle(-60, 120, 130, 260);
        b->SetFillStyle(FillStyle::Solid);
        b->SetFillColor(0x40C040);
        auto c = addRectangle(280, -40, 560, 90);
        c->SetFillStyle(FillStyle::GradientFill);
        c->SetFillColor(0xC02020);
        c->SetFillColor2(0x20C0C0);
        if (!Document::UndoList) Document::UndoList = Document::NewUndoList();
        canvas->SelectTool(1);
        canvas->Redraw();
        Document::SaveUndoState();
        host.events.clear();
    }

    void pick(float x, float y)
    {
        click(x, y);
        host.events.clear();
    }

    // Picks the drawing's item i by the first point of its outline (Shift
    // adds it to the selection).
    void pickItem(int i, Qt::KeyboardModifiers m = {})
    {
        int n = 0;
        OneBasedArray<float> xs, ys;
        OneBasedArray<unsigned char> types;
        Document::TheScene->SceneObjects.Item(i)->ReadTrPoint(n, xs, ys, types);
        ASSERT_GT(n, 0);
        move(xs(1), ys(1), m);
        press(xs(1), ys(1), Qt::LeftButton, m);
        release(xs(1), ys(1), Qt::LeftButton, m);
        host.events.clear();
    }

    QRectF box() const
    {
        return QRectF(QPointF(canvas->XminBox, canvas->YminBox), QPointF(canvas->XmaxBox, canvas->YmaxBox));
    }

    void dragBy(QPointF from, QPointF by)
    {
        move(float(from.x()), float(from.y()));
        drag({from, from + by / 2, from + by});
    }

    // As the main window takes a step back or forth in the history.
    void restore(int index)
    {
        canvas->ForgetInteraction();
        Document::UndoIndex = index;
        Document::TheScene->RestoreSnapshot(*Document::UndoList, index);
        Document::ChangedSinceSnapshot = false;
        canvas->Redraw();
    }

    // Runs a step that must paint only the changed places, and holds the
    // surface it left against a whole repaint of the same state. The page
    // before the step must differ from that repaint, so that a page left
    // as it was, or a place left unpainted, cannot pass.
    void expectAsWholeRepaint(const char* what, const std::function<void()>& step)
    {
        const QImage before = surface()->image().copy();
        // A paint that finds nothing changed takes the kept page whole, and
        // one that finds only the selection changed its drawing.
        const auto kept = [this] {
            return canvas->AreaRedrawCount() + canvas->MovedRedrawCount() + canvas->MarksRedrawCount();
        };
        const int areas = canvas->AreaRedrawCount(), taken = kept(), paints = canvas->RedrawCount();
        step();
        EXPECT_GT(canvas->AreaRedrawCount(), areas) << what;
        EXPECT_EQ(kept() - taken, canvas->RedrawCount() - paints) << what << ": the whole page painted";
        const QImage stepped = surface()->image().copy();
        canvas->RedrawWhole();
        const QImage whole = surface()->image().copy();
        const Difference d = compare(stepped, whole);
        EXPECT_EQ(d.count, 0) << what << ": first at " << d.first.x() << "," << d.first.y();
        EXPECT_GT(compare(before, whole).count, 0) << what << ": the step changed nothing to check";
    }
};

} // namespace

TEST_F(ChangedArea, EachStepOfAFewShapesShowsAsAWholeRepaint)
{
    const auto moved = addRectangle(100, 60, 200, 120);
    moved->SetFillStyle(FillStyle::Solid);
    moved->SetFillColor(0x3030E0);
    moved->SetDrawWidth(3);
    const auto blended = addRectangle(380, 120, 460, 180);
    blended->SetFillStyle(FillStyle::Solid);
    blended->SetFillColor(0xE0A000);
    blended->SetBlend(128);
    // A sharp spike with a wide pen: its miter reaches far past its points.
    const auto spike = addOutline({{300, 150}, {420, 160}, {300, 170}});
    spike->SetDrawWidth(12);
    spike->SetForeColor(0x800080);
    canvas->Redraw();
    Document::SaveUndoState();
    const int stepsBefore = Document::UndoIndex;

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"move release",
         [&] {
             pickItem(4);
             dragBy(box().center(), {37, 23});
         }},
        {"scale release", [&] { dragBy(box().bottomRight() + QPointF(3, 3), {31, 17}); }},
        {"rotate release",
         [&] {
             const QPointF knob(canvas->XmaxBox + 20, box().center().y());
             dragBy(knob, {-40, 70});
         }},
        {"undo", [&] { restore(Document::UndoIndex - 1); }},
        {"redo", [&] { restore(Document::UndoIndex + 1); }},
        {"a blended shape moved over others",
         [&] {
             pickItem(5);
             dragBy(box().center(), {-170, -50});
         }},
        {"a wide mitred pen moved",
         [&] {
             pickItem(6);
             dragBy(box().center(), {-90, -100});
         }},
        {"a shape moved partly out of view",
         [&] {
             pickItem(4);
             dragBy(box().center(), {420, 150});
         }},
        {"two shapes moved together",
         [&] {
             pickItem(5);
             pickItem(6, Qt::ShiftModifier);
             ASSERT_EQ(Document::Selection.Count(), 2);
             dragBy(box().center(), {25, -40});
         }},
    };
    for (const Step& s : steps) {
        // A pick is a step of its own: the marks come and go by their places.
        SCOPED_TRACE(s.what);
        expectAsWholeRepaint(s.what, s.run);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(Document::UndoIndex, stepsBefore);
}

TEST_F(ChangedArea, ChangesBeyondAFewShapesPaintTheWholePage)
{
    const auto shape = addRectangle(100, 60, 200, 120);
    canvas->Redraw();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"a shape added", [&] { addRectangle(300, 100, 340, 140); }},
        {"a shape removed", [&] { Document::TheScene->SceneObjects.Remove(Document::TheScene->SceneObjects.Count()); }},
        {"the page colour", [&] { canvas->SetBackColor(0xE0F0FF); }},
        {"wireframe", [&] { Document::Wireframe = true; }},
        {"a shape in point editing", [&] {
             shape->SetEditPoint(true);
             shape->SetFillColor(0x00FF00);
         }},
    };
    for (const Case& c : cases) {
        const int areas = canvas->AreaRedrawCount();
        c.run();
        canvas->Redraw();
        EXPECT_EQ(canvas->AreaRedrawCount(), areas) << c.what;
        const QImage stepped = surface()->image().copy();
        canvas->RedrawWhole();
        EXPECT_EQ(compare(stepped, surface()->image()).count, 0) << c.what;
    }
    Document::Wireframe = false;
}

TEST_F(ChangedArea, AStepAfterThePageMovedByWholePixelsShowsAsAWholeRepaint)
{
    // The paint after the move draws only the strips that came into view;
    // the places it notes of every shape are where a later step repaints.
    canvas->SetScaleFull(false);
    canvas->SetScaleFactor(2);
    const int moved = canvas->MovedRedrawCount();
    canvas->VScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    canvas->HScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(canvas->MovedRedrawCount(), moved + 2);
    // Unselected shapes moved and recoloured: their places before are only
    // what the paints noted.
    expectAsWholeRepaint("a shape moved", [&] {
        Geometry::TransformMatrix m;
        Geometry::Translate(m, 35, 25);
        const auto shape = Document::TheScene->SceneObjects.Item(1);
        shape->AddTransformation(m);
        shape->MakeTransformation();
        canvas->Redraw();
    });
    expectAsWholeRepaint("another recoloured", [&] {
        Document::TheScene->SceneObjects.Item(3)->SetFillColor(0x208020);
        canvas->Redraw();
    });
}
