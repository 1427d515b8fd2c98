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
