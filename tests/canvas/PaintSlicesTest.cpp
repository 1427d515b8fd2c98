// A long paint goes on between the user's steps: it pauses when its slice of
// time is up and goes on from the event loop; any input first gives it up,
// the input finds the last whole page, and the page follows. However it got
// there, a paint that ends shows exactly what a paint straight through shows.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "canvas/PaintSlices.h"
#include "model/PathShape.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

using namespace canvastest;

namespace {

// A drawing that takes a while to paint: boxes shaded by triangles across
// the page, blended boxes, hatched ellipses with wide dashed outlines, and
// thin lines, overlapping each other, some of each on every part of the page.
QStringList slowShapes(int rounds)
{
    QStringList out;
    for (int i = 0; i < rounds; ++i) {
        const int x = (i * 37) % 400, y = (i * 23) % 150;
        PathShape g = path(TypeDraw::RectAngle, box(x, y, x + 120, y + 60));
        g.SetFillStyle(FillStyle::GradientFill);
        g.SetGradient(3 + i % 5);
        g.SetFillColor(0x0000FF + 0x100 * (i % 200));
        g.SetFillColor2(0xFF0000);
        out << classRecord(g);
        PathShape blended = path(TypeDraw::RectAngle, box(x + 30, y + 10, x + 200, y + 90));
        blended.SetFillStyle(FillStyle::Solid);
        blended.SetFillColor(0x00A000 + i);
        blended.SetBlend(short(60 + i % 120));
        out << classRecord(blended);
        PathShape e = path(TypeDraw::Ellipse, oval(x + 50, y + 20, x + 150, y + 110));
        e.SetFillStyle(FillStyle::Cross);
        e.SetFillColor(0x00A0A0);
        e.SetDrawWidth(short(3 + i % 4));
        e.SetDrawStyle(DrawStyle::DashDot);
        out << classRecord(e);
        PathShape line = path(TypeDraw::PolyDraw, {{x, y + 100, 6}, {x + 100, y, 2}, {x + 60, y + 80, 2}});
        line.SetForeColor(0x0000C0 + i);
        out << classRecord(line);
    }
    return out;
}

class PaintSlicesTest : public CanvasFixture {
protected:
    PathShape::PrepareSettings prepareBefore;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        prepareBefore = PathShape::Prepare();
        // The covered pixels are made on threads before a full paint, as on
        // a large drawing: those pause with the paint too.
        PathShape::Prepare().minPaths = 0;
        PathShape::Prepare().threads = 3;
    }

    void TearDown() override
    {
        canvas::PaintSlices::SetSliceMilliseconds(0);
        PathShape::Prepare() = prepareBefore;
        CanvasFixture::TearDown();
    }

    bool open(const QStringList& records)
    {
        const QString name = path(QStringLiteral("drawing.qrvl"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(("Page (W(500)  H(200) C(16777215))\r\nScene(\r\n  " + records.join(QStringLiteral("\r\n  ")) +
                 QStringLiteral("\r\n  )\r\n"))
                    .toLatin1());
        f.close();
        return canvas->OpenDraw(name, QStringLiteral("drawing"));
    }

    // Lets the event loop run until the paint under way has ended; false
    // when it has not ended within a minute.
    bool paintEnds()
    {
        QElapsedTimer clock;
        clock.start();
        while (canvas->Painting()) {
            if (clock.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // What the paint left for the event loop (a paint owed) runs too.
        QCoreApplication::processEvents();
        return !canvas->Painting();
    }

    // The page painted again straight through, nothing taken from before.
    QImage paintedStraight()
    {
        canvas::PaintSlices::SetSliceMilliseconds(0);
        canvas->RedrawWhole();
        return surface()->image().copy();
    }
};

} // namespace

TEST_F(PaintSlicesTest, APaintInSlicesShowsWhatAPaintStraightThroughShows)
{
    ASSERT_TRUE(open(slowShapes(12)));
    struct View {
        const char* name;
        float zoom; // the view divided by this about its centre; 1 = the whole page
    };
    for (const View v : {View{"fit", 1}, View{"200 %", 2}, View{"3,200 %", 32}}) {
        canvas->SetScaleFull(false);
        if (v.zoom != 1) canvas->SetScaleFactor(v.zoom);
        canvas::PaintSlices::SetSliceMilliseconds(1);
        canvas->RedrawWhole();
        EXPECT_TRUE(canvas->Painting()) << v.name << ": the paint pauses";
        ASSERT_TRUE(paintEnds()) << v.name;
        const QImage sliced = surface()->image().copy();
        EXPECT_TRUE(sameSurface(sliced, paintedStraight())) << v.name;
    }
}

TEST_F(PaintSlicesTest, AKeyDuringAPaintFindsTheLastWholePageAndTheWholePageFollows)
{
    ASSERT_TRUE(open(slowShapes(12)));
    const QImage before = surface()->image().copy();
    // The shape on top, selected; Delete takes it away.
    const Document::ShapePtr top = Document::TheScene->SceneObjects.Item(shapeCount());
    Document::Selection.Add(top);
    top->SetSelected(true);
    canvas->Obj = top;

    canvas::PaintSlices::SetSliceMilliseconds(1);
    canvas->RedrawWhole();
    ASSERT_TRUE(canvas->Painting());
    bool paintingWhenHandled = true;
    QImage pageWhenHandled;
    QObject::connect(canvas, &DrawControl::SetDirty, &host, [&] {
        paintingWhenHandled = canvas->Painting();
        pageWhenHandled = surface()->image().copy();
    });
    const int count = shapeCount();
    QTest::keyClick(surface(), Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), count - 1);
    EXPECT_FALSE(paintingWhenHandled) << "the key is handled after the paint was given up";
    // The page as the open painted it, before the selection: the whole page
    // there was, with nothing of the paint given up on it.
    EXPECT_TRUE(sameSurface(pageWhenHandled, before));
    ASSERT_TRUE(paintEnds());
    const QImage after = surface()->image().copy();
    EXPECT_TRUE(sameSurface(after, paintedStraight()));
}

TEST_F(PaintSlicesTest, TheWheelDuringAPaintZoomsAndTheZoomedPageFollows)
{
    ASSERT_TRUE(open(slowShapes(12)));
    const float zoomBefore = Document::ZoomFactor;
    canvas::PaintSlices::SetSliceMilliseconds(1);
    canvas->RedrawWhole();
    ASSERT_TRUE(canvas->Painting());
    wheel(+1, 250, 100);
    EXPECT_NE(Document::ZoomFactor, zoomBefore);
    ASSERT_TRUE(paintEnds());
    const QImage zoomed = surface()->image().copy();
    EXPECT_TRUE(sameSurface(zoomed, paintedStraight()));
}

TEST_F(PaintSlicesTest, PointerMovesDuringAPaintWaitForItsEndAndOnlyTheLastCounts)
{
    ASSERT_TRUE(open(slowShapes(12)));
    canvas::PaintSlices::SetSliceMilliseconds(1);
    canvas->RedrawWhole();
    ASSERT_TRUE(canvas->Painting());
    host.events.clear();
    move(100, 50);
    move(120, 60);
    move(140, 70);
    EXPECT_TRUE(host.only(QStringLiteral("MouseMove")).isEmpty()) << "moves wait while the page is painted";
    ASSERT_TRUE(paintEnds());
    EXPECT_EQ(host.only(QStringLiteral("MouseMove")), QStringList{QStringLiteral("MouseMove 0 0 140 70")});
}

TEST_F(PaintSlicesTest, APaintIsGivenUpWhenTheCanvasGoes)
{
    ASSERT_TRUE(open(slowShapes(12)));
    canvas::PaintSlices::SetSliceMilliseconds(1);
    canvas->RedrawWhole();
    ASSERT_TRUE(canvas->Painting());
    // The window closing with the paint paused, then the canvas going.
    window.close();
    delete canvas;
    canvas = nullptr;
    QCoreApplication::processEvents();
    SUCCEED();
}

namespace {

// The page after input that gave a paint up: nothing but the event loop
// brings it whole.
class PaintSlicesAfterInput : public PaintSlicesTest {
protected:
    // Lets the event loop run until no paint goes on and none is owed
    // (the paint owed starts from the loop); false after a minute.
    bool pageSettles()
    {
        QElapsedTimer clock;
        clock.start();
        int calm = 0;
        while (calm < 2) {
            if (clock.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            calm = canvas->Painting() ? 0 : calm + 1;
        }
        return true;
    }
};

} // namespace

// A key that changes nothing gives up the first paint of a drawing just
// opened; the page, which no paint has finished, is then painted whole with
// no more asked of it.
TEST_F(PaintSlicesAfterInput, APaintGivenUpForInputIsFinishedByItself)
{
    canvas::PaintSlices::SetSliceMilliseconds(1);
    ASSERT_TRUE(open(slowShapes(12)));
    ASSERT_TRUE(canvas->Painting());
    QTest::keyClick(surface(), Qt::Key_Shift);
    ASSERT_FALSE(canvas->Painting()) << "the key gives the paint up";
    ASSERT_TRUE(pageSettles());
    const QImage settled = surface()->image().copy();
    EXPECT_TRUE(sameSurface(settled, paintedStraight()));
}

// A move with a button held is a drag: the paint under way is given up for
// it and the drag shows at once, not kept back until the paint ends as a
// hover is. The press on the box's centre mark comes while the page the
// wheel has zoomed is painted, and starts that long paint again.
TEST_F(PaintSlicesAfterInput, ADragDuringAPaintGivesThePaintUp)
{
    ASSERT_TRUE(open(slowShapes(12)));
    canvas->SelectTool(1);
    const Document::ShapePtr box = addRectangle(200, 60, 300, 140);
    canvas->Redraw();
    click(200, 100);
    ASSERT_EQ(canvas->Obj, box);
    canvas::PaintSlices::SetSliceMilliseconds(1);
    wheel(+1, 250, 100);
    ASSERT_TRUE(canvas->Painting());
    move(250, 100);
    press(250, 100);
    ASSERT_TRUE(canvas->Painting()) << "the press repaints the zoomed page";
    host.events.clear();
    move(270, 110);
    EXPECT_FALSE(canvas->Painting());
    EXPECT_EQ(host.only(QStringLiteral("MouseMove")).size(), 1);
    EXPECT_EQ(host.only(QStringLiteral("MsgControl Move X:")).size(), 1) << host.events.join(" | ").toStdString();
    release(270, 110);
    EXPECT_EQ(boundOf(*box), QRectF(220, 70, 100, 80));
    EXPECT_TRUE(pageSettles());
}
