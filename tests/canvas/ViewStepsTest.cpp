// Scrolling, wheel zoom and zoom on the real canvas: after every view step
// the surface must be, pixel for pixel, what a whole repaint of the same
// view gives in a canvas of its own, whether the step moved the last paint's
// pixels and painted only what came into view, or painted everything; shapes
// left undrawn because they lie out of view still hit-test where they are.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "canvas/DrawingFile.h"
#include "model/PathShape.h"
#include "platform/gdi/Picture.h"

#include <QImage>
#include <QScrollBar>
#include <cmath>
#include <functional>
#include <vector>

using namespace canvastest;

namespace {

// The drawing of the tests: shapes across the page, over its edges and out
// on the desk, that show every kind of drawing a view step must reproduce.
// Child numbers (1-based) of the shapes the tests pick.
constexpr int kWideFrame = 1, kTextShape = 5, kBlended = 6, kCurve = 8, kFarShape = 9;

QString drawingRecord()
{
    QStringList records;
    // A wide frame over most of the page, its pen 10 units.
    PathShape frame = path(TypeDraw::RectAngle, box(20, 20, 480, 180));
    frame.SetFillStyle(FillStyle::Solid);
    frame.SetFillColor(0xC0E0F0);
    frame.SetForeColor(0x204080);
    frame.SetDrawWidth(10);
    records << classRecord(frame);
    // A hatched ellipse over the right edge of the page.
    PathShape ellipse = path(TypeDraw::Ellipse, oval(400, 40, 590, 160));
    ellipse.SetFillStyle(FillStyle::DiagonalCross);
    ellipse.SetFillColor(0x0000C0);
    ellipse.SetDrawWidth(3);
    records << classRecord(ellipse);
    // A zigzag of sharp turns with a wide dashed pen across the whole desk.
    std::vector<Pt> zigzag;
    for (int i = 0; i <= 12; ++i) zigzag.push_back({-90 + i * 55, i % 2 ? 280 : -80, i ? 2 : 6});
    PathShape zig = path(TypeDraw::PolyDraw, zigzag);
    zig.SetDrawWidth(7);
    zig.SetDrawStyle(DrawStyle::Dash);
    zig.SetForeColor(0x008000);
    records << classRecord(zig);
    // A gradient under the page's bottom edge.
    PathShape gradient = path(TypeDraw::PolyDraw, {{150, 120, 6}, {320, 140, 2}, {280, 260, 2}, {140, 240, 3}});
    gradient.SetFillStyle(FillStyle::GradientFill);
    gradient.SetFillColor(0x00FFFF);
    gradient.SetFillColor2(0xFF0000);
    gradient.SetGradient(3);
    records << classRecord(gradient);
    // A text outline in colours of its own, which it leaves on the surface.
    records << classRecord(textOutline());
    // A blended shape with a wide pen, half over the frame.
    PathShape blended = path(TypeDraw::RectAngle, box(200, 60, 360, 150));
    blended.SetFillStyle(FillStyle::Solid);
    blended.SetFillColor(0x00A000);
    blended.SetDrawWidth(6);
    blended.SetBlend(128);
    records << classRecord(blended);
    // A picture.
    QImage img(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, qRgb(x * 16, y * 20, (x ^ y) * 16));
    PathShape picture = path(TypeDraw::Picture, box(300, 160, 380, 220));
    picture.SetPicture(platform::gdi::Picture::fromImage(img));
    records << classRecord(picture);
    // A curve with a wide pen out on the desk, in point editing.
    PathShape curve = path(TypeDraw::PolyDraw, {{-70, 210, 6}, {-20, 300, 4}, {60, 150, 4}, {110, 280, 4}});
    curve.SetDrawWidth(4);
    curve.SetForeColor(0x804000);
    records << classRecord(curve);
    // A shape far down on the desk, seen only after scrolling.
    PathShape far = path(TypeDraw::RectAngle, box(520, 230, 590, 290));
    far.SetFillStyle(FillStyle::Solid);
    far.SetFillColor(0x3060FF);
    records << classRecord(far);
    // Small shapes everywhere, some blended, in every fill style.
    for (int i = 0; i < 60; ++i) {
        const int x = -95 + (i * 67) % 680, y = -95 + (i * 41) % 380;
        PathShape s = path(i % 3 == 0 ? TypeDraw::Ellipse : TypeDraw::RectAngle,
                         i % 3 == 0 ? oval(x, y, x + 18, y + 12) : box(x, y, x + 14 + i % 9, y + 10 + i % 7));
        s.SetFillStyle(short(i % 8));
        s.SetFillColor((0x123456 * (i + 1)) & 0xFFFFFF);
        s.SetDrawWidth(short(1 + i % 3));
        s.SetDrawStyle(short(i % 5));
        if (i % 7 == 0) s.SetBlend(90);
        records << classRecord(s);
    }
    return records.join(QStringLiteral("\r\n  "));
}

} // namespace

class ViewSteps : public ReferenceCanvasFixture {
protected:

    void SetUp() override
    {
        ReferenceCanvasFixture::SetUp();
        if (HasFatalFailure()) return;

        Document::TheScene->SetSerialization(drawingRecord());
        Document::SelectObject(child(kBlended));
        child(kCurve)->SetEditPoint(true);
        canvas->SetDrawRuler(true);
        reference->SetDrawRuler(true);
        canvas->SetScaleFull();
    }

    void TearDown() override
    {
        ReferenceCanvasFixture::TearDown();
    }

    static Document::ShapePtr child(int i) { return Document::TheScene->SceneObjects.Item(i); }

    // The reference canvas repainted whole at the first canvas's view, with
    // a copy of the drawing read from its record text, so that no shape
    // brings anything kept from an earlier drawing either.
    QImage wholeRepaint()
    {
        return wholeRepaintOf(*reference);
    }

    // The first canvas's surface against a whole repaint of its view.
    ::testing::AssertionResult showsWholeRepaint()
    {
        const QImage want = wholeRepaint();
        return sameSurface(surface()->image(), want);
    }

    void barStep(QScrollBar* bar, QAbstractSlider::SliderAction action) { bar->triggerAction(action); }
    void zoom(float factor)
    {
        canvas->SetScaleFull(false);
        canvas->SetScaleFactor(factor);
    }
    void pan(float dx, float dy)
    {
        canvas->SelectTool(18);
        const float x = float(Document::ViewXmin + Document::ViewXmax) / 2;
        const float y = float(Document::ViewYmin + Document::ViewYmax) / 2;
        drag({{x, y}, {x + dx / 2, y + dy / 2}, {x + dx, y + dy}});
    }
};

TEST_F(ViewSteps, EveryStepShowsWhatAWholeRepaintOfItsViewShows)
{
    QScrollBar* v = canvas->VScrollBar();
    QScrollBar* h = canvas->HScrollBar();
    using A = QAbstractSlider;
    struct Case {
        const char* name;
        std::function<void()> step;
        // Whether the step moves the view by whole pixels and nothing else,
        // so that the last paint is moved instead of painted again.
        bool moves;
    };
    const Case cases[] = {
        {"the whole page as it stands", [&] { canvas->SetScaleFull(); }, true},
        {"zoom to 200 %", [&] { zoom(2); }, false},
        {"arrow step down", [&] { barStep(v, A::SliderSingleStepAdd); }, true},
        {"arrow step down again", [&] { barStep(v, A::SliderSingleStepAdd); }, true},
        {"arrow step up", [&] { barStep(v, A::SliderSingleStepSub); }, true},
        {"arrow step right", [&] { barStep(h, A::SliderSingleStepAdd); }, true},
        {"arrow step left", [&] { barStep(h, A::SliderSingleStepSub); }, true},
        {"page step right", [&] { barStep(h, A::SliderPageStepAdd); }, true},
        {"page step down", [&] { barStep(v, A::SliderPageStepAdd); }, true},
        {"page step left, stopped by the extents", [&] { barStep(h, A::SliderPageStepSub); }, true},
        {"page step up", [&] { barStep(v, A::SliderPageStepSub); }, true},
        {"the same view painted again", [&] { canvas->Redraw(); }, true},
        {"wheel notch in, 200 % to 250 %", [&] { wheel(+1, 250, 100); }, false},
        {"arrow step down at 250 %", [&] { barStep(v, A::SliderSingleStepAdd); }, true},
        {"arrow step right at 250 %", [&] { barStep(h, A::SliderSingleStepAdd); }, true},
        {"wheel notch out to 200 %", [&] { wheel(-1, 250, 100); }, false},
        {"wheel notch out to 150 %", [&] { wheel(-1, 250, 100); }, false},
        // 700 pixels show 467 units: a step moves the page by a fraction
        // of a pixel, and everything is painted again.
        {"arrow step down at 150 %", [&] { barStep(v, A::SliderSingleStepAdd); }, false},
        {"arrow step right at 150 %", [&] { barStep(h, A::SliderSingleStepAdd); }, false},
        // 400 % shows 176 x 100 units (the window's edges round apart): 700
        // pixels over 176 units, and no step is a whole number of pixels.
        {"zoom to 400 %", [&] { zoom(4); }, false},
        {"arrow step down at 400 %", [&] { barStep(v, A::SliderSingleStepAdd); }, false},
        {"page step right at 400 %", [&] { barStep(h, A::SliderPageStepAdd); }, false},
        {"back to the whole page", [&] { canvas->SetScaleFull(); }, false},
        {"zoom to 400 % again", [&] { zoom(4); }, false},
        {"page step down at 400 %", [&] { barStep(v, A::SliderPageStepAdd); }, false},
        {"the whole page again", [&] { canvas->SetScaleFull(); }, false},
        {"zoom to 200 % again", [&] { zoom(2); }, false},
        // Taking the hand gives up the selection: the first drag paints
        // everything, the next one moves the pixels.
        {"pan drag both ways at once", [&] { pan(-30, 25); }, false},
        {"pan drag back", [&] { pan(30, -25); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int painted = canvas->RedrawCount(), moved = canvas->MovedRedrawCount();
        c.step();
        EXPECT_EQ(canvas->RedrawCount(), painted + 1);
        EXPECT_EQ(canvas->MovedRedrawCount(), moved + (c.moves ? 1 : 0));
        EXPECT_TRUE(showsWholeRepaint());
    }
}

TEST_F(ViewSteps, ShapesChangedWithoutARepaintAreShownChangedAfterTheNextStep)
{
    QScrollBar* v = canvas->VScrollBar();
    QScrollBar* h = canvas->HScrollBar();
    using A = QAbstractSlider;
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> step;
    };
    const Case cases[] = {
        // Out of view, then scrolled into the strip that comes into view.
        {"a far shape recoloured", [] { child(kFarShape)->SetFillColor(0x00FF00); },
         [&] { barStep(h, A::SliderPageStepAdd); }},
        // In view, where the moved pixels would show them as they were.
        {"a shape moved",
         [] {
             Geometry::TransformMatrix m;
             Geometry::SetIdentity(m);
             m.M13 = 15;
             child(kTextShape)->AddTransformation(m);
         },
         [&] { barStep(v, A::SliderSingleStepSub); }},
        {"a pen made thinner", [] { child(kWideFrame)->SetDrawWidth(2); },
         [&] { barStep(h, A::SliderSingleStepSub); }},
        {"the selection given up", [] { Document::DeselectAll(); }, [&] { barStep(v, A::SliderSingleStepSub); }},
        {"a shape brought to the front",
         [] {
             Document::ShapeCollection top;
             top.Add(child(kWideFrame));
             Document::TheScene->MoveToFront(top);
         },
         [&] { barStep(h, A::SliderSingleStepAdd); }},
        {"the page recoloured",
         [&] {
             canvas->SetBackColor(0xE0FFFF);
             reference->SetBackColor(0xE0FFFF);
         },
         [&] { barStep(v, A::SliderSingleStepSub); }},
        {"a shape removed",
         [] {
             Document::ShapeCollection gone;
             gone.Add(child(2));
             Document::TheScene->RemoveObjects(gone);
         },
         [&] { barStep(h, A::SliderSingleStepAdd); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From 200 %, scrolled down to the far shape's rows.
        zoom(2);
        barStep(v, A::SliderPageStepAdd);
        c.change();
        // The step after the change paints everything.
        const int moved = canvas->MovedRedrawCount();
        c.step();
        EXPECT_EQ(canvas->MovedRedrawCount(), moved);
        EXPECT_TRUE(showsWholeRepaint());
        // The step after that moves the pixels again.
        barStep(v, A::SliderSingleStepSub);
        EXPECT_EQ(canvas->MovedRedrawCount(), moved + 1);
        EXPECT_TRUE(showsWholeRepaint());
    }
}

TEST_F(ViewSteps, ShapesOutOfViewStillHitTestWhereTheyAre)
{
    // The far shape is moved while the view shows the other end of the
    // desk: it is not drawn, yet its hit-test region follows it.
    const Document::ShapePtr far = child(kFarShape);
    canvas->SetScaleFull(false);
    canvas->SetScaleFactor(4);
    barStep(canvas->HScrollBar(), QAbstractSlider::SliderToMinimum);
    barStep(canvas->VScrollBar(), QAbstractSlider::SliderToMinimum);
    ASSERT_LT(Document::ViewXmax, 300);
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    m.M13 = -170; // from 520..590 x 230..290 onto the frame at 350..420 x 60..120
    m.M23 = -170;
    far->AddTransformation(m);
    canvas->Redraw();
    EXPECT_EQ(Document::TheScene->FindObjectAt(385, 90), far);
    EXPECT_NE(Document::TheScene->FindObjectAt(555, 260), far);

    // Back in view a click picks it, above the frame it now covers.
    canvas->SetScaleFull();
    canvas->SelectTool(1);
    Document::DeselectAll();
    click(385, 90);
    EXPECT_EQ(canvas->Obj, far);
    // Where it was, it is not picked.
    Document::DeselectAll();
    click(555, 260);
    EXPECT_NE(canvas->Obj, far);
}
