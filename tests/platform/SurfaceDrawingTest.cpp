// The drawing surface's own drawing methods on its persistent image, checked
// by pixels away from anti-aliasing-free edges: rubber bands in invert mode,
// boxes, circles and their aspect, points, text, pictures, clearing and the
// settings its device context carries.
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;

// A hidden 200 x 100 surface in pixels on white.
struct Fixture {
    Surface s;
    Fixture()
    {
        s.resize(200, 100);
        s.SetScaleMode(3);
        s.SetBackColor(kWhite);
    }
    int px(int x, int y) const
    {
        const QRgb c = s.image().pixel(x, y);
        return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
    }
    int inked(const QRect& r, int background = kWhite) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += px(x, y) != background;
        return n;
    }
};

// Something under the rubber band: stripes of several colours.
void paintBackground(Surface& s)
{
    for (int x = 0; x < 200; x += 10)
        s.Line(x, 0, x + 4, 99, 0x3070B0 + x, Surface::LineBox::BF);
}

}

TEST(SurfaceDrawing, InvertedRubberBandsRestoreTheImage)
{
    Fixture f;
    Surface& s = f.s;
    paintBackground(s);
    // A user scale as the canvas sets it (world units, not pixels).
    s.Scale(-100, -50, 300, 150);
    const QImage before = s.image().copy();

    struct Band {
        const char* name;
        short style, width;
        std::function<void()> draw;
    };
    const Band bands[] = {
        {"box dotted", 2, 1, [&] { s.Line(-40, -30, 210, 95, -1, Surface::LineBox::B); }},
        {"box solid wide", 0, 3, [&] { s.Line(10, 10, 150, 120, -1, Surface::LineBox::B); }},
        {"line dotted", 2, 1, [&] { s.Line(-90, 140, 280, -40); }},
        {"ellipse dotted", 2, 1, [&] { s.Circle(100, 50, 120, -1, {}, {}, 0.4); }},
        {"point", 0, 1, [&] { s.PSet(17, 23); }},
    };
    s.SetDrawMode(6);
    for (const Band& band : bands) {
        s.SetDrawStyle(band.style);
        s.SetDrawWidth(band.width);
        band.draw();
        const QImage once = s.image().copy();
        int changed = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb a = before.pixel(x, y), b = once.pixel(x, y);
                if (a != b) {
                    ++changed;
                    // Invert turns every colour bit over.
                    EXPECT_EQ(qRgb(255 - qRed(a), 255 - qGreen(a), 255 - qBlue(a)), b) << band.name;
                }
            }
        EXPECT_GT(changed, 0) << band.name;
        band.draw();
        EXPECT_EQ(s.image(), before) << band.name;
    }
}

TEST(SurfaceDrawing, BoxesAndLines)
{
    Fixture f;
    Surface& s = f.s;
    s.SetForeColor(kBlack);

    // The outline goes through both corners, whichever way they are given.
    s.Line(60, 40, 20, 10, kRed, Surface::LineBox::B);
    EXPECT_EQ(f.px(20, 10), kRed);
    EXPECT_EQ(f.px(60, 40), kRed);
    EXPECT_EQ(f.px(60, 25), kRed);
    EXPECT_EQ(f.px(40, 25), kWhite); // transparent fill by default
    EXPECT_EQ(f.px(61, 41), kWhite);
    EXPECT_FLOAT_EQ(s.CurrentX(), 20);
    EXPECT_FLOAT_EQ(s.CurrentY(), 10);

    // Inside per FillStyle and FillColor; BF fills in the line's colour.
    s.SetFillStyle(0);
    s.SetFillColor(kGreen);
    s.Line(100, 10, 140, 40, kRed, Surface::LineBox::B);
    EXPECT_EQ(f.px(120, 25), kGreen);
    EXPECT_EQ(f.px(100, 25), kRed);
    s.Line(150, 10, 190, 40, kRed, Surface::LineBox::BF);
    EXPECT_EQ(f.px(170, 25), kRed);
    EXPECT_EQ(f.px(190, 40), kRed);

    // A plain line leaves its end pixel out; LineTo and LineStep go on from CurrentX/Y.
    s.Cls();
    s.Line(10, 60, 30, 60);
    EXPECT_EQ(f.px(10, 60), kBlack);
    EXPECT_EQ(f.px(29, 60), kBlack);
    EXPECT_EQ(f.px(30, 60), kWhite);
    s.LineTo(30, 80);
    EXPECT_EQ(f.px(30, 70), kBlack);
    s.LineStep(20, 0, kRed);
    EXPECT_EQ(f.px(40, 80), kRed);
    EXPECT_FLOAT_EQ(s.CurrentX(), 50);
    EXPECT_FLOAT_EQ(s.CurrentY(), 80);

    // A system colour is a colour of its own, not a request for ForeColor;
    // only -1 and colours no table knows fall back to it.
    constexpr int kButtonFace = int(0x8000000F);
    constexpr int kButtonFaceRgb = 0xC8D0D4;
    s.Line(100, 60, 140, 90, kButtonFace, Surface::LineBox::BF);
    EXPECT_EQ(f.px(120, 75), kButtonFaceRgb);
    s.PSet(150, 60, kButtonFace);
    EXPECT_EQ(f.px(150, 60), kButtonFaceRgb);
    s.Line(160, 60, 190, 60, int(0x80000040));
    EXPECT_EQ(f.px(170, 60), kBlack);
}

TEST(SurfaceDrawing, CircleAspect)
{
    Fixture f;
    Surface& s = f.s;
    s.SetForeColor(kBlack);
    // 2 units per pixel both ways: radius 60 units = 30 pixels.
    s.Scale(0, 0, 400, 200);
    struct Case {
        double aspect;
        int rx, ry; // pixels
    };
    for (const Case& c : {Case{1.0, 30, 30}, Case{0.5, 30, 15}, Case{2.0, 15, 30}, Case{0.25, 30, 8}}) {
        s.Cls();
        s.Circle(200, 100, 60, -1, {}, {}, c.aspect); // centre pixel (100, 50)
        const QRect all(0, 0, 200, 100);
        EXPECT_GT(f.inked(all), 0);
        // The extreme inked pixels are the half axes.
        int left = 200, right = -1, top = 100, bottom = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (f.px(x, y) != kWhite) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_NEAR(right - left, 2 * c.rx, 1) << c.aspect;
        EXPECT_NEAR(bottom - top, 2 * c.ry, 1) << c.aspect;
        EXPECT_NEAR((left + right) / 2.0, 100, 1) << c.aspect;
        EXPECT_NEAR((top + bottom) / 2.0, 50, 1) << c.aspect;
        EXPECT_EQ(f.px(100, 50), kWhite) << c.aspect; // outline only
        EXPECT_FLOAT_EQ(s.CurrentX(), 200);
    }
    // Filled per FillStyle.
    s.Cls();
    s.SetFillStyle(0);
    s.SetFillColor(kRed);
    s.Circle(200, 100, 40);
    EXPECT_EQ(f.px(100, 50), kRed);
    // An arc is only part of the outline; a negative angle makes a filled pie.
    s.Cls();
    s.Circle(200, 100, 60, kBlack, 0.0, 3.14159265 / 2);
    EXPECT_GT(f.inked(QRect(100, 15, 40, 36)), 0); // upper right quarter
    EXPECT_EQ(f.inked(QRect(60, 51, 80, 40)), 0);  // nothing below the centre
    s.Cls();
    s.Circle(200, 100, 60, kBlack, -0.0001, -3.14159265 / 2);
    EXPECT_EQ(f.px(110, 40), kRed);
    EXPECT_EQ(f.px(90, 60), kWhite);
    EXPECT_THROW(s.Circle(0, 0, 10, -1, 7.0, 1.0), RuntimeError);
}

TEST(SurfaceDrawing, PointsAndPSet)
{
    Fixture f;
    Surface& s = f.s;
    s.Scale(1000, 0, 1400, 100); // 2 units per pixel across
    s.PSet(1020, 30, kRed);
    EXPECT_EQ(f.px(10, 30), kRed);
    EXPECT_EQ(f.inked(QRect(0, 0, 200, 100)), 1);
    EXPECT_EQ(s.Point(1020, 30), kRed);
    EXPECT_EQ(s.Point(1021, 30), kRed); // 10.5 -> 10
    EXPECT_EQ(s.Point(1022, 30), kWhite);
    EXPECT_EQ(s.Point(999, 30), kWhite); // -0.5 -> 0
    EXPECT_EQ(s.Point(997, 30), -1);
    EXPECT_EQ(s.Point(1400, 30), -1);
    EXPECT_EQ(s.Point(1100, 100), -1);
    EXPECT_FLOAT_EQ(s.CurrentX(), 1020);

    // The draw mode applies; a wide pen sets a round dot.
    s.SetDrawMode(7); // xor
    s.PSet(1020, 30, 0x00FFFF);
    EXPECT_EQ(s.Point(1020, 30), 0x00FF00);
    s.SetDrawMode(13);
    s.SetDrawWidth(5);
    s.PSet(1100, 50, kGreen);
    EXPECT_EQ(f.px(50, 50), kGreen);
    EXPECT_EQ(f.px(52, 50), kGreen);
    EXPECT_EQ(f.px(50, 48), kGreen);
    EXPECT_EQ(f.px(54, 50), kWhite);
}

TEST(SurfaceDrawing, ClsBackColourPictureAndResize)
{
    Fixture f;
    Surface& s = f.s;
    s.Line(0, 0, 199, 99, kRed, Surface::LineBox::BF);
    s.SetCurrentX(12);
    s.SetCurrentY(34);
    s.Cls();
    EXPECT_EQ(f.inked(QRect(0, 0, 200, 100)), 0);
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_EQ(s.CurrentY(), 0);

    // Setting the background clears to it; system colours resolve.
    s.Line(0, 0, 10, 10, kRed, Surface::LineBox::BF);
    s.SetBackColor(int(0x8000000F)); // button face
    EXPECT_EQ(f.px(5, 5), 0xC8D0D4);
    EXPECT_EQ(s.BackColor(), int(0x8000000F));
    EXPECT_THROW(s.SetBackColor(int(0x80000040)), RuntimeError);

    // A resize keeps the top-left content and fills the rest.
    s.SetBackColor(kWhite);
    s.Line(150, 50, 199, 99, kRed, Surface::LineBox::BF);
    s.resize(180, 120);
    EXPECT_EQ(s.image().size(), QSize(180, 120));
    EXPECT_EQ(f.px(170, 90), kRed);
    EXPECT_EQ(f.px(170, 110), kWhite);
    EXPECT_EQ(f.px(100, 110), kWhite);

    // The picture is the background Cls draws over the colour; Image is a copy.
    QImage pic(4, 3, QImage::Format_RGB32);
    pic.fill(qRgb(0, 0, 255));
    s.SetPicture(gdi::Picture::fromImage(pic));
    EXPECT_EQ(f.px(3, 2), 0xFF0000);
    EXPECT_EQ(f.px(4, 2), kWhite);
    EXPECT_EQ(f.px(170, 90), kWhite);
    s.PSet(1, 1, kRed);
    const gdi::Picture image = s.Image();
    s.Cls();
    EXPECT_EQ(f.px(1, 1), 0xFF0000);
    EXPECT_EQ(image.image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixelSize(), QSize(180, 120));
}

TEST(SurfaceDrawing, ContextCarriesTheSettingsAndItsMapping)
{
    Fixture f;
    Surface& s = f.s;
    gdi::DeviceContext& dc = s.hDC();
    s.SetForeColor(kRed);
    s.SetDrawWidth(3);
    s.SetDrawStyle(2);
    EXPECT_EQ(dc.pen(), gdi::Pen::create(2, 3, kRed));
    s.SetFillStyle(4);
    s.SetFillColor(kGreen);
    EXPECT_EQ(dc.brush(), gdi::Brush::hatch(2, kGreen));
    s.SetFillStyle(1);
    EXPECT_TRUE(dc.brush().isHollow());
    s.SetDrawMode(6);
    EXPECT_EQ(dc.rop2(), 6);
    EXPECT_EQ(dc.bkMode(), gdi::bk::Transparent);
    s.SetFontTransparent(false);
    EXPECT_EQ(dc.bkMode(), gdi::bk::Opaque);
    s.SetDrawMode(13);

    // What code selected into the context itself survives the toolkit methods.
    dc.select(gdi::Pen::create(0, 1, 0x123456));
    s.Line(10, 10, 20, 20, kBlack, Surface::LineBox::BF);
    s.Circle(50, 50, 5);
    EXPECT_EQ(dc.pen(), gdi::Pen::create(0, 1, 0x123456));

    // A world mapping in force moves the toolkit methods too: scale x2 from (100, 50).
    s.Cls();
    s.Scale(0, 0, 400, 200); // 2 units per pixel
    dc.setMapMode(gdi::mm::Anisotropic);
    dc.setWindowOrg(QPoint(0, 0));
    dc.setWindowExt(QSize(100, 100));
    dc.setViewportExt(QSize(200, 200));
    dc.setViewportOrg(QPoint(100, 50));
    s.PSet(20, 10, kRed); // pixel (10, 5) -> device (120, 60)
    EXPECT_EQ(f.px(120, 60), kRed);
    EXPECT_EQ(s.Point(20, 10), kRed);
    s.Line(0, 0, 20, 20, kGreen, Surface::LineBox::BF); // pixels 0..10 -> device 100..122
    EXPECT_EQ(f.px(111, 61), kGreen);
    EXPECT_EQ(f.px(92, 61), kWhite); // the 3-pixel pen is 6 device pixels wide here
    EXPECT_EQ(f.px(130, 61), kWhite);
    EXPECT_EQ(f.px(5, 5), kWhite);
    dc.setMapMode(gdi::mm::Text);
    dc.setViewportOrg(QPoint(0, 0));
    s.PSet(20, 10, kBlack);
    EXPECT_EQ(f.px(10, 5), kBlack);
}

TEST(SurfaceDrawing, PrintAndTextSizes)
{
    Fixture f;
    Surface& s = f.s;
    s.SetForeColor(kBlack);
    s.Font().SetName(QStringLiteral("Arial"));
    s.Font().SetSize(12);
    const float w = s.TextWidth(QStringLiteral("Pix"));
    const float h = s.TextHeight(QStringLiteral("Pix"));
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
    EXPECT_NEAR(s.TextWidth(QStringLiteral("PixPix")), 2 * w, 1);
    EXPECT_FLOAT_EQ(s.TextHeight(QStringLiteral("a\r\nb")), 2 * h);
    EXPECT_FLOAT_EQ(s.TextWidth(QStringLiteral("Pix\r\nP")), w);

    s.SetCurrentX(20);
    s.SetCurrentY(30);
    s.Print(QStringLiteral("Pix"), false);
    EXPECT_FLOAT_EQ(s.CurrentX(), 20 + w);
    EXPECT_FLOAT_EQ(s.CurrentY(), 30);
    EXPECT_GT(f.inked(QRect(20, 30, int(w), int(h))), 10);
    EXPECT_EQ(f.inked(QRect(0, 0, 200, 30)), 0);  // nothing above the cell
    EXPECT_EQ(f.inked(QRect(0, 0, 20, 100)), 0);  // nor left of it
    s.Print(QStringLiteral("x"));
    EXPECT_FLOAT_EQ(s.CurrentX(), 0);
    EXPECT_FLOAT_EQ(s.CurrentY(), 30 + h);

    // Inside a path bracket the text becomes the path's outline and paints nothing.
    s.Cls();
    gdi::DeviceContext& dc = s.hDC();
    s.SetCurrentX(40);
    s.SetCurrentY(20);
    ASSERT_TRUE(dc.beginPath());
    s.Print(QStringLiteral("Pix"));
    ASSERT_TRUE(dc.endPath());
    EXPECT_EQ(f.inked(QRect(0, 0, 200, 100)), 0);
    const int count = dc.getPath({}, {});
    ASSERT_GT(count, 0);
    std::vector<QPoint> points(count);
    std::vector<unsigned char> types(count);
    ASSERT_EQ(dc.getPath(points, types), count);
    const int minX = std::min_element(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); })->x();
    const int minY = std::min_element(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); })->y();
    EXPECT_NEAR(minX, 40, 3);
    EXPECT_GE(minY, 20);
    EXPECT_LT(minY, 20 + int(h));
    dc.abortPath();

    // In twips the sizes come in twips.
    s.SetScaleMode(1);
    EXPECT_FLOAT_EQ(s.TextWidth(QStringLiteral("Pix")), 15 * w);

    // An opaque font fills its cell with the background colour.
    s.SetScaleMode(3);
    s.SetBackColor(kRed);
    s.SetFontTransparent(false);
    s.Line(0, 0, 199, 99, kGreen, Surface::LineBox::BF);
    s.SetCurrentX(50);
    s.SetCurrentY(50);
    s.Print(QStringLiteral("  "));
    EXPECT_EQ(f.px(52, 52), kRed);
}

TEST(SurfaceDrawing, PaintPictureScalesAndMirrors)
{
    Fixture f;
    Surface& s = f.s;
    // 2 x 2: red, green / blue, black.
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(0, 0, 0));
    const gdi::Picture pic = gdi::Picture::fromImage(img);

    s.PaintPicture(pic, 10, 10); // own size
    EXPECT_EQ(f.px(10, 10), kRed);
    EXPECT_EQ(f.px(11, 11), kBlack);
    EXPECT_EQ(f.px(12, 10), kWhite);

    s.PaintPicture(pic, 20, 20, 8.0f, 4.0f); // scaled 4 x 2
    EXPECT_EQ(f.px(23, 21), kRed);
    EXPECT_EQ(f.px(24, 21), kGreen);
    EXPECT_EQ(f.px(27, 23), kBlack);
    EXPECT_EQ(f.px(28, 23), kWhite);

    s.PaintPicture(pic, 40, 40, -2.0f, 2.0f); // mirrored left-right, ending at x = 40
    EXPECT_EQ(f.px(38, 40), kGreen);
    EXPECT_EQ(f.px(39, 40), kRed);

    s.PaintPicture(pic, 50, 50, 2.0f, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f); // the green pixel only
    EXPECT_EQ(f.px(51, 51), kGreen);

    s.PaintPicture(pic, 10, 10, {}, {}, {}, {}, {}, {}, 0x660046); // xor: red on red is black
    EXPECT_EQ(f.px(10, 10), kBlack);

    EXPECT_THROW(s.PaintPicture(gdi::Picture(), 0, 0), RuntimeError);
}

TEST(SurfaceDrawing, EmptySurfaceDrawsNothing)
{
    // A surface not yet laid out has no pixels; every method is a no-op there.
    Surface s;
    s.resize(0, 0);
    s.SetScaleMode(3);
    s.SetBackColor(kWhite);
    s.SetFillStyle(0);
    s.Line(0, 0, 10, 10, kRed, Surface::LineBox::BF);
    s.Line(0, 0, 10, 10);
    s.Circle(5, 5, 3);
    s.Circle(5, 5, 3, -1, -1.0, 2.0);
    s.PSet(0, 0);
    s.SetDrawWidth(4);
    s.PSet(0, 0);
    s.Print(QStringLiteral("text"));
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    s.PaintPicture(gdi::Picture::fromImage(img), 0, 0);
    EXPECT_EQ(s.Point(0, 0), -1);
    EXPECT_TRUE(s.image().isNull());
    s.Scale(0, 0, 100, 100); // a user scale over no pixels
    EXPECT_EQ(s.pixelX(50), 0);
    EXPECT_FLOAT_EQ(float(s.ScaleX(1, 3, 0)), 1.0f);
}
