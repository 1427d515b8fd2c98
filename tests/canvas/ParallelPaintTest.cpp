// The covered pixels of the shapes made on several threads before a paint:
// the canvas painted that way must be, pixel for pixel, the canvas painted
// on one thread alone, for every fill and pen, blended shapes, text,
// pictures and selection marks, at every zoom and scroll position, and after
// one shape changes while the others keep what they made.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "canvas/DrawingFile.h"
#include "model/PathShape.h"
#include "platform/gdi/Picture.h"
#include "platform/sys/AppPaths.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <functional>
#include <limits>
#include <vector>

using namespace canvastest;

namespace {

constexpr int kPatternShape = 9, kGradientShape = 10, kSelected = 3, kEditing = 4;

// Every fill kind and pen the shapes draw with, blended shapes, a text
// outline, a picture, and a group of its own, across the page and the desk.
QString drawingRecord(const QString& pictureFile)
{
    QStringList records;
    PathShape frame = path(TypeDraw::RectAngle, box(20, 20, 480, 180));
    frame.SetFillStyle(FillStyle::Solid);
    frame.SetFillColor(0xC0E0F0);
    frame.SetDrawWidth(12);
    frame.SetForeColor(0x204080);
    records << classRecord(frame);
    // A wide dashed zigzag of sharp turns across the whole desk.
    std::vector<Pt> zigzag;
    for (int i = 0; i <= 12; ++i) zigzag.push_back({-90 + i * 55, i % 2 ? 280 : -80, i ? 2 : 6});
    PathShape zig = path(TypeDraw::PolyDraw, zigzag);
    zig.SetDrawWidth(7);
    zig.SetDrawStyle(DrawStyle::DashDot);
    zig.SetForeColor(0x008000);
    records << classRecord(zig);
    // Selected, blended, with a wide pen.
    PathShape blended = path(TypeDraw::RectAngle, box(200, 60, 360, 150));
    blended.SetFillStyle(FillStyle::Solid);
    blended.SetFillColor(0x00A000);
    blended.SetDrawWidth(6);
    blended.SetBlend(128);
    records << classRecord(blended);
    // In point editing: a curve with a wide pen.
    PathShape curve = path(TypeDraw::PolyDraw, {{-70, 210, 6}, {-20, 300, 4}, {60, 150, 4}, {110, 280, 4}});
    curve.SetDrawWidth(4);
    curve.SetForeColor(0x804000);
    records << classRecord(curve);
    // A text outline in colours of its own, which it leaves on the surface.
    records << classRecord(textOutline());
    // A picture shape.
    QImage img(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, qRgb(x * 16, y * 20, (x ^ y) * 16));
    PathShape picture = path(TypeDraw::Picture, box(300, 160, 380, 220));
    picture.SetPicture(platform::gdi::Picture::fromImage(img));
    records << classRecord(picture);
    // A picture fill and a winding star that crosses itself.
    PathShape tiled = path(TypeDraw::Ellipse, oval(120, 130, 230, 250));
    tiled.SetFillStyle(FillStyle::PictureFill);
    tiled.SetPattern(pictureFile);
    tiled.SetDrawWidth(2);
    records << classRecord(tiled);
    PathShape star = path(TypeDraw::PolyDraw, {{400, 100, 6}, {440, 190, 2}, {360, 130, 2}, {450, 130, 2}, {370, 190, 3}});
    star.SetFillStyle(FillStyle::Cross);
    star.SetFillMode(FillMode::Winding);
    star.SetFillColor(0x0060C0);
    star.SetDrawWidth(3);
    records << classRecord(star);
    PathShape pattern = path(TypeDraw::RectAngle, box(30, 30, 110, 90));
    pattern.SetFillStyle(FillStyle::PatternBitmap);
    pattern.SetPattern(QStringLiteral("tiles.bmp"));
    pattern.SetDrawWidth(5);
    pattern.SetDrawStyle(DrawStyle::Dot);
    records << classRecord(pattern);
    PathShape gradient = path(TypeDraw::PolyDraw, {{150, 120, 6}, {320, 140, 2}, {280, 260, 2}, {140, 240, 3}});
    gradient.SetFillStyle(FillStyle::GradientFill);
    gradient.SetFillColor(0x00FFFF);
    gradient.SetFillColor2(0xFF0000);
    gradient.SetGradient(3);
    records << classRecord(gradient);
    // Small shapes everywhere in every fill, gradient kind, dash style and
    // width, every seventh blended; open ones among them.
    QStringList grouped;
    for (int i = 0; i < 96; ++i) {
        const int x = -95 + (i * 67) % 680, y = -95 + (i * 41) % 380;
        const int kind = i % 4;
        PathShape s = kind == 0   ? path(TypeDraw::Ellipse, oval(x, y, x + 22, y + 16))
                      : kind == 1 ? path(TypeDraw::RectAngle, box(x, y, x + 14 + i % 9, y + 10 + i % 7))
                      : kind == 2 ? path(TypeDraw::PolyDraw, {{x, y, 6}, {x + 20, y + 4, 2}, {x + 8, y + 18, 2}, {x, y, 3}})
                                  : path(TypeDraw::Scribble, {{x, y, 6}, {x + 9, y + 12, 2}, {x + 18, y + 2, 2}, {x + 26, y + 15, 2}});
        s.SetFillStyle(short(i % 11));
        s.SetPattern(i % 11 == 8 ? QStringLiteral("tiles.bmp") : i % 11 == 10 ? pictureFile : QString());
        s.SetFillColor((0x123456 * (i + 1)) & 0xFFFFFF);
        s.SetFillColor2(0x40FF80);
        s.SetGradient(short(i % 12));
        s.SetDrawWidth(short(1 + i % 5));
        s.SetDrawStyle(short(i % 6));
        if (i % 7 == 0) s.SetBlend(90);
        (i % 5 == 0 ? grouped : records) << classRecord(s);
    }
    records << QStringLiteral("Scene(\r\n  ") + grouped.join(QStringLiteral("\r\n  ")) + QStringLiteral("\r\n  )");
    return records.join(QStringLiteral("\r\n  "));
}

class ParallelPaint : public ReferenceCanvasFixture {
protected:
    PathShape::PrepareSettings before;

    void SetUp() override
    {
        ReferenceCanvasFixture::SetUp();
        if (HasFatalFailure()) return;
        before = PathShape::Prepare();

        // The fill files: an 8 x 8 pattern and a picture to tile.
        const QString patterns = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
        ASSERT_TRUE(QDir().mkpath(patterns));
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? qRgb(200, 40, 40) : qRgb(255, 255, 255));
        ASSERT_TRUE(tile.save(QDir(patterns).filePath(QStringLiteral("tiles.bmp")), "BMP"));
        QImage fill(10, 7, QImage::Format_RGB32);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) fill.setPixel(x, y, qRgb(30 + x * 20, 200 - y * 25, (x * y) % 256));
        const QString pictureFile = dir.filePath(QStringLiteral("fill.png"));
        ASSERT_TRUE(fill.save(pictureFile));

        forceParallel();
        Document::TheScene->SetSerialization(drawingRecord(pictureFile));
        Document::SelectObject(child(kSelected));
        Document::SelectObject(child(kPatternShape));
        child(kEditing)->SetEditPoint(true);
        canvas->SetDrawRuler(true);
        reference->SetDrawRuler(true);
        canvas->SetScaleFull();
    }

    void TearDown() override
    {
        PathShape::Prepare() = before;
        ReferenceCanvasFixture::TearDown();
    }

    // Every paint prepares on four threads, however few the shapes.
    static void forceParallel()
    {
        PathShape::Prepare().minPaths = 0;
        PathShape::Prepare().threads = 4;
    }
    static void forceSerial() { PathShape::Prepare().minPaths = std::numeric_limits<std::size_t>::max(); }

    static Document::ShapePtr child(int i) { return Document::TheScene->SceneObjects.Item(i); }

    // The reference canvas painted on one thread at the first canvas's view,
    // with a copy of the drawing read from its record text, which brings
    // nothing kept from an earlier paint.
    QImage serialPaint()
    {
        forceSerial();
        QImage painted = wholeRepaintOf(*reference);
        forceParallel();
        return painted;
    }

    ::testing::AssertionResult showsSerialPaint()
    {
        const QImage want = serialPaint();
        return sameSurface(surface()->image(), want);
    }

    void zoom(float factor)
    {
        canvas->SetScaleFull(false);
        canvas->SetScaleFactor(factor);
    }
};

} // namespace

TEST_F(ParallelPaint, EveryViewShowsWhatAPaintOnOneThreadShows)
{
    QScrollBar* v = canvas->VScrollBar();
    QScrollBar* h = canvas->HScrollBar();
    using A = QAbstractSlider;
    struct Case {
        const char* name;
        std::function<void()> step;
        // Whether the whole view is painted, so that every shape in it is
        // prepared; the other steps paint only the strips that came into view.
        bool whole;
    };
    const Case cases[] = {
        {"the whole page", [&] { canvas->RedrawWhole(); }, true},
        {"zoom to 200 %", [&] { zoom(2); }, true},
        {"arrow step down", [&] { v->triggerAction(A::SliderSingleStepAdd); }, false},
        {"page step right", [&] { h->triggerAction(A::SliderPageStepAdd); }, false},
        {"page step down", [&] { v->triggerAction(A::SliderPageStepAdd); }, false},
        {"wheel notch in", [&] { wheel(+1, 250, 100); }, true},
        {"wheel notch out to 150 %", [&] { wheel(-1, 250, 100); wheel(-1, 250, 100); }, true},
        {"arrow step down at 150 %, not a whole pixel", [&] { v->triggerAction(A::SliderSingleStepAdd); }, true},
        {"zoom to 400 %", [&] { zoom(4); }, true},
        {"page step right at 400 %", [&] { h->triggerAction(A::SliderPageStepAdd); }, true},
        {"the whole page again", [&] { canvas->SetScaleFull(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        if (c.whole) {
            EXPECT_GT(PathShape::Prepare().lastMade, 0u);
        }
        EXPECT_TRUE(showsSerialPaint());
    }
}

TEST_F(ParallelPaint, OneShapeChangedWhileTheOthersStayKept)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a fill recoloured", [] { child(kSelected)->SetFillColor(0x3030F0); }},
        {"a pen widened and dashed",
         [] {
             child(1)->SetDrawWidth(9);
             child(1)->SetDrawStyle(DrawStyle::Dash);
         }},
        {"a shape moved",
         [] {
             Geometry::TransformMatrix m;
             Geometry::SetIdentity(m);
             m.M13 = 23;
             m.M23 = -7;
             child(kGradientShape)->AddTransformation(m);
         }},
        {"a fill rule changed", [] { child(8)->SetFillMode(FillMode::Alternate); }},
        {"the selection given up", [] { Document::DeselectAll(); }},
    };
    zoom(2);
    ASSERT_TRUE(showsSerialPaint());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        canvas->Redraw();
        EXPECT_TRUE(showsSerialPaint());
    }
}

TEST_F(ParallelPaint, SmallDrawingsArePaintedOnOneThread)
{
    PathShape::Prepare() = before;
    Document::TheScene->SetSerialization(classRecord(canvastest::path(TypeDraw::RectAngle, box(20, 20, 80, 60))));
    canvas->RedrawWhole();
    EXPECT_EQ(PathShape::Prepare().lastMade, 0u);
}
