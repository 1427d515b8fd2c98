// A step that changes only which shapes are selected repaints only the
// marks: the drawing comes from the last paint as it was before its marks,
// and the marks of now go on it. The surface must then be, pixel for pixel,
// what a whole repaint of the same state gives in a canvas of its own, and a
// step that changed the drawing too must not be taken for one.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "model/PathShape.h"
#include "platform/dlg/Prompter.h"

#include <QImage>
#include <functional>

using namespace canvastest;
namespace mb = platform::mb;

namespace {

// Child numbers (1-based) of the shapes the tests pick, and a page point
// inside each that no shape above it covers.
constexpr int kFrame = 1, kEllipse = 2, kBlended = 4, kLocked = 5, kTransparent = 6, kText = 7;
struct Spot {
    float x, y;
};
const Spot kOn[] = {{}, {30, 100}, {520, 100}, {200, 200}, {230, 80}, {450, 40}, {270, 130}, {80, 115}};

QString drawingRecord()
{
    QStringList records;
    // A wide solid frame under everything.
    PathShape frame = path(TypeDraw::RectAngle, box(20, 20, 480, 180));
    frame.SetFillStyle(FillStyle::Solid);
    frame.SetFillColor(0xC0E0F0);
    frame.SetForeColor(0x204080);
    frame.SetDrawWidth(6);
    records << classRecord(frame);
    // A hatched ellipse over the right edge of the page.
    PathShape ellipse = path(TypeDraw::Ellipse, oval(400, 40, 590, 160));
    ellipse.SetFillStyle(FillStyle::DiagonalCross);
    ellipse.SetFillColor(0x0000C0);
    ellipse.SetDrawWidth(3);
    records << classRecord(ellipse);
    // A gradient over the page's bottom edge.
    PathShape gradient = path(TypeDraw::PolyDraw, {{150, 150, 6}, {320, 140, 2}, {280, 260, 2}, {140, 240, 3}});
    gradient.SetFillStyle(FillStyle::GradientFill);
    gradient.SetFillColor(0x00FFFF);
    gradient.SetFillColor2(0xFF0000);
    gradient.SetGradient(3);
    records << classRecord(gradient);
    // A blended shape with a wide pen, over the frame: marks over blended pixels.
    PathShape blended = path(TypeDraw::RectAngle, box(200, 60, 360, 150));
    blended.SetFillStyle(FillStyle::Solid);
    blended.SetFillColor(0x00A000);
    blended.SetDrawWidth(6);
    blended.SetBlend(128);
    records << classRecord(blended);
    // A locked shape: padlocks for marks.
    PathShape locked = path(TypeDraw::RectAngle, box(430, 20, 470, 60));
    locked.SetFillStyle(FillStyle::Solid);
    locked.SetFillColor(0x808000);
    locked.SetObjLock(true);
    records << classRecord(locked);
    // A transparent rectangle, hit inside only by the region its drawing left.
    PathShape transparent = path(TypeDraw::RectAngle, box(240, 100, 300, 170));
    transparent.SetFillStyle(FillStyle::Transparent);
    transparent.SetForeColor(0x006060);
    records << classRecord(transparent);
    // A text outline on top, in colours of its own that it leaves on the
    // surface: the marks take their pen from them.
    records << classRecord(textOutline());
    return records.join(QStringLiteral("\r\n  "));
}

} // namespace

class SelectionMarks : public ReferenceCanvasFixture {
protected:

    void SetUp() override
    {
        ReferenceCanvasFixture::SetUp();
        if (HasFatalFailure()) return;

        Document::TheScene->SetSerialization(drawingRecord());
        canvas->SetDrawRuler(true);
        reference->SetDrawRuler(true);
        canvas->SelectTool(1);
        canvas->SetScaleFull();
        host.events.clear();
    }

    void TearDown() override
    {
        ReferenceCanvasFixture::TearDown();
    }

    static Document::ShapePtr child(int i) { return Document::TheScene->SceneObjects.Item(i); }

    void clickOn(int i, Qt::KeyboardModifiers m = {})
    {
        const Spot s = kOn[i];
        move(s.x, s.y, m);
        press(s.x, s.y, Qt::LeftButton, m);
        release(s.x, s.y, Qt::LeftButton, m);
    }

    ::testing::AssertionResult showsWholeRepaint() { return sameSurface(surface()->image(), wholeRepaintOf(*reference)); }

    struct Step {
        const char* what;
        std::function<void()> run;
        bool marksOnly; // the step changes only the selection
        int selected;   // shapes selected after it
    };

    // Each step paints the page once, only the marks when only the
    // selection changed, and leaves what a whole repaint gives.
    void runSteps(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const QImage before = surface()->image().copy();
            const int paints = canvas->RedrawCount(), marks = canvas->MarksRedrawCount();
            s.run();
            EXPECT_EQ(Document::Selection.Count(), s.selected);
            EXPECT_EQ(canvas->RedrawCount() - paints, 1);
            EXPECT_EQ(canvas->MarksRedrawCount() - marks, s.marksOnly ? 1 : 0);
            EXPECT_FALSE(sameSurface(surface()->image(), before)) << "the step changed nothing to check";
            EXPECT_TRUE(showsWholeRepaint());
        }
    }
};

TEST_F(SelectionMarks, EachSelectionStepShowsAsAWholeRepaint)
{
    for (int i : {kFrame, kEllipse, kBlended, kLocked, kTransparent, kText})
        ASSERT_EQ(Document::FindObjectAt(kOn[i].x, kOn[i].y), child(i)) << i;
    const std::vector<Step> steps = {
        {"a click on a shape with nothing selected", [&] { clickOn(kBlended); }, true, 1},
        {"a click on another shape", [&] { clickOn(kEllipse); }, true, 1},
        {"a shift-click adding a shape", [&] { clickOn(kFrame, Qt::ShiftModifier); }, true, 2},
        {"a shift-click adding the text on top", [&] { clickOn(kText, Qt::ShiftModifier); }, true, 3},
        {"a shift-click removing a shape", [&] { clickOn(kEllipse, Qt::ShiftModifier); }, true, 2},
        {"a click on empty canvas", [&] { click(-60, 250); }, true, 0},
        {"a click on a locked shape", [&] { clickOn(kLocked); }, true, 1},
        {"Select All", [&] { canvas->SelectAllObject(); }, true, 7},
        {"Edit menu deselect", [&] { canvas->UnSelectAllObject(); }, true, 0},
        {"a click on the text on top", [&] { clickOn(kText); }, true, 1},
        {"a click on a shape that the move below starts from", [&] { clickOn(kBlended); }, true, 1},
    };
    runSteps(steps);

    // A press on the centre mark starts a move: the move paints as it does,
    // only its changed places.
    const QRectF was = boundOf(*child(kBlended));
    const float cx = (canvas->XminBox + canvas->XmaxBox) / 2, cy = (canvas->YminBox + canvas->YmaxBox) / 2;
    const int marks = canvas->MarksRedrawCount(), areas = canvas->AreaRedrawCount();
    drag({{cx, cy}, {cx + 20, cy + 10}, {cx + 40, cy + 25}});
    EXPECT_EQ(boundOf(*child(kBlended)), was.translated(40, 25));
    EXPECT_EQ(canvas->MarksRedrawCount(), marks);
    EXPECT_GT(canvas->AreaRedrawCount(), areas);
    EXPECT_TRUE(showsWholeRepaint());
    // And the click after the move, on another shape, repaints the marks only.
    runSteps({{"a click after the move", [&] { clickOn(kFrame); }, true, 1}});
}

TEST_F(SelectionMarks, AShapeReplacedByAnEqualOneIsPaintedAgain)
{
    // The same record read into a new shape, put in the old one's place
    // without a paint: the kept page's marks were drawn for the old one, so
    // a click on it paints the page again, not only the marks.
    runSteps({{"a click on a shape", [&] { clickOn(kBlended); }, true, 1}});
    ShapeGroup read;
    read.SetSerialization(child(kEllipse)->Serialization());
    ASSERT_EQ(read.SceneObjects.Count(), 1);
    const Document::ShapePtr copy = read.SceneObjects.Item(1);
    ASSERT_EQ(copy->Serialization(), child(kEllipse)->Serialization());
    Document::TheScene->SceneObjects.Remove(kEllipse);
    Document::TheScene->SceneObjects.AddBefore(copy, kEllipse);
    ASSERT_EQ(child(kEllipse), copy);
    runSteps({{"a click on the shape put in its place", [&] { clickOn(kEllipse); }, false, 1}});
}

TEST_F(SelectionMarks, AClickAfterAChangeLeftUnpaintedPaintsTheChange)
{
    clickOn(kBlended);
    // Style lets push the value to the selected shapes without a repaint.
    canvas->SetFillColor(0x3050F0);
    canvas->SetDrawWidth(2);
    runSteps({{"a click on another shape", [&] { clickOn(kEllipse); }, false, 1}});
    EXPECT_EQ(child(kBlended)->FillColor(), 0x3050F0);
}

TEST_F(SelectionMarks, AClickAfterTheShapesWereReplacedDrawsThemAnew)
{
    // The same drawing in new shapes, the selection gone: their look is
    // the old one's but for the marks, and nothing has drawn them, so no
    // region stands for their hit tests.
    clickOn(kBlended);
    runSteps({{"the drawing replaced",
               [&] {
                   canvas->DeselectAll();
                   canvas->Obj = nullptr;
                   Document::TheScene->SceneObjects.Clear();
                   Document::TheScene->SetSerialization(drawingRecord());
                   canvas->Redraw();
               },
               false, 0}});
    // Inside the transparent rectangle only its region hits it.
    clickOn(kTransparent);
    EXPECT_EQ(canvas->Obj, child(kTransparent));
}

TEST_F(SelectionMarks, AClickAfterAMetafileExportDrawsTheShapesAnew)
{
    clickOn(kBlended);
    // The metafile drawing leaves each shape without a region.
    prompter->answer(mb::OK);
    ASSERT_TRUE(canvas->FileExport(path(QStringLiteral("page.wmf"))));
    runSteps({{"a click on another shape", [&] { clickOn(kEllipse); }, false, 1}});
    clickOn(kTransparent);
    EXPECT_EQ(canvas->Obj, child(kTransparent));
}
