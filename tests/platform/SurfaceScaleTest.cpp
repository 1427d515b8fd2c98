// The drawing surface's scale (unit modes, user scale, conversions, pixel
// rounding), its pointer codes and when it raises Paint.
#include "platform/Runtime.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Surface.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number;
    }
    return 0;
}

}

TEST(SurfaceScale, ConversionsBetweenUnits)
{
    Surface s;
    s.resize(200, 100);
    struct Case {
        double value;
        short from, to;
        double expected;
    };
    const Case cases[] = {
        {15, 1, 3, 1},          {1, 3, 1, 15},          {3000, 1, 3, 200},   // twips <-> pixels, 15 per pixel
        {96, 3, 5, 1},          {1, 5, 1, 1440},        {1, 5, 3, 96},       // inches
        {1, 5, 6, 25.4},        {10, 6, 7, 1},          {254, 6, 3, 960},    // millimetres, centimetres
        {2540, 8, 3, 96},       {1, 3, 8, 2540.0 / 96}, {100, 8, 6, 1},      // HIMETRIC
        {72, 2, 5, 1},          {20, 1, 2, 1},                               // points
        {120, 1, 4, 1},                                                      // characters across
        {-30, 1, 3, -2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(s.ScaleX(c.value, c.from, c.to), c.expected, 1e-9) << c.value << " " << c.from << "->" << c.to;
    // Characters are twice as tall as wide; other units are square.
    EXPECT_NEAR(s.ScaleY(240, 1, 4), 1, 1e-9);
    EXPECT_NEAR(s.ScaleY(15, 1, 3), 1, 1e-9);
    // Defaults: from HIMETRIC to the surface's own mode (twips).
    EXPECT_NEAR(s.ScaleX(2540), 1440, 1e-9);

    // Mode 0 is the surface's current scale: here 1000 units over 200 pixels.
    s.Scale(0, 0, 1000, -50);
    EXPECT_NEAR(s.ScaleX(1, 3, 0), 5, 1e-9);
    EXPECT_NEAR(s.ScaleX(5, 0, 3), 1, 1e-9);
    EXPECT_NEAR(s.ScaleY(2, 3, 0), -1, 1e-9);
    EXPECT_NEAR(s.ScaleX(1, 3), 5, 1e-9); // to its own (user) mode

    EXPECT_EQ(errorNumber([&] { s.ScaleX(1, 9, 3); }), 5);
    EXPECT_EQ(errorNumber([&] { s.ScaleY(1, 3, -2); }), 5);
}

TEST(SurfaceScale, ModesAndUserScale)
{
    Surface s;
    s.resize(200, 100);
    // Twips by default, following the size.
    EXPECT_EQ(s.ScaleMode(), 1);
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 3000);
    EXPECT_FLOAT_EQ(s.ScaleHeight(), 1500);
    s.SetScaleMode(3);
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 200);
    s.resize(300, 100);
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 300);
    s.SetScaleMode(6);
    EXPECT_NEAR(s.ScaleHeight(), 100 * 25.4 / 96, 1e-4);

    // Setting any of the four makes a user scale that keeps the others.
    s.SetScaleMode(3);
    s.SetScaleLeft(-10);
    EXPECT_EQ(s.ScaleMode(), 0);
    EXPECT_FLOAT_EQ(s.ScaleLeft(), -10);
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 300);
    // A user scale stays when the size changes (the drawing stretches).
    s.resize(600, 100);
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 300);
    EXPECT_EQ(s.pixelX(-10 + 150), 300);
    // A unit mode resets the origin.
    s.SetScaleMode(1);
    EXPECT_FLOAT_EQ(s.ScaleLeft(), 0);
    s.Scale(10, 20, 30, 60);
    EXPECT_EQ(s.ScaleMode(), 0);
    EXPECT_FLOAT_EQ(s.ScaleTop(), 20);
    EXPECT_FLOAT_EQ(s.ScaleHeight(), 40);
    s.Scale();
    EXPECT_EQ(s.ScaleMode(), 1);

    EXPECT_EQ(errorNumber([&] { s.SetScaleMode(9); }), 380);
    EXPECT_EQ(errorNumber([&] { s.SetScaleWidth(0); }), 380);
    EXPECT_EQ(errorNumber([&] { s.SetScaleHeight(0); }), 380);
    EXPECT_EQ(s.ScaleMode(), 1); // a refused value changes nothing
}

TEST(SurfaceScale, PositionsToPixelsRoundHalvesToEven)
{
    Surface s;
    s.resize(200, 100);
    // 2 units per pixel across from 100; 0.5 units per pixel down, flipped.
    s.Scale(100, 50, 500, 0);
    const std::pair<double, int> across[] = {
        {100, 0}, {101, 0}, {103, 2}, {105, 2}, {107, 4}, {99, 0}, {97, -2}, {500, 200}, {1e30, 1000000000},
    };
    for (auto [x, px] : across)
        EXPECT_EQ(s.pixelX(x), px) << x;
    EXPECT_EQ(s.pixelY(50), 0);
    EXPECT_EQ(s.pixelY(49.75), 0); // 0.5 -> 0
    EXPECT_EQ(s.pixelY(49.25), 2); // 1.5 -> 2
    EXPECT_EQ(s.pixelY(0), 100);
    // And back, as mouse positions are reported.
    EXPECT_DOUBLE_EQ(s.scaleXOfPixel(3), 106);
    EXPECT_DOUBLE_EQ(s.scaleYOfPixel(10), 45);

    s.SetScaleMode(1);
    EXPECT_EQ(s.pixelX(22.5), 2); // 1.5 -> 2
    EXPECT_EQ(s.pixelX(37.5), 2); // 2.5 -> 2
    EXPECT_EQ(s.pixelY(-15), -1);
}

TEST(SurfaceScale, PointerCodes)
{
    Surface s;
    const std::pair<short, Qt::CursorShape> cases[] = {
        {2, Qt::CrossCursor}, {6, Qt::SizeBDiagCursor}, {8, Qt::SizeFDiagCursor}, {11, Qt::WaitCursor},
        {15, Qt::SizeAllCursor}, {1, Qt::ArrowCursor}, {7, Qt::SizeVerCursor}, {9, Qt::SizeHorCursor},
    };
    for (auto [code, shape] : cases) {
        s.SetMousePointer(code);
        EXPECT_EQ(s.MousePointer(), code);
        EXPECT_EQ(s.cursor().shape(), shape) << code;
    }
    s.SetMousePointer(0);
    EXPECT_EQ(s.MousePointer(), 0);
    EXPECT_EQ(s.cursor().shape(), Qt::ArrowCursor);

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    s.SetMouseIcon(gdi::Picture::fromImage(icon), QPoint(3, 4));
    s.SetMousePointer(99);
    EXPECT_EQ(s.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(s.cursor().hotSpot(), QPoint(3, 4));

    EXPECT_EQ(errorNumber([&] { s.SetMousePointer(16); }), 380);
    EXPECT_EQ(s.MousePointer(), 99);
}

TEST(SurfaceScale, MouseIconImageKeepsTransparency)
{
    Surface s;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(5, 6, qRgb(0, 0, 0));
    s.SetMouseIcon(icon, QPoint(5, 6));
    s.SetMousePointer(99);
    EXPECT_EQ(s.MouseIconImage(), icon);
    EXPECT_EQ(s.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(s.cursor().hotSpot(), QPoint(5, 6));
    const QImage shown = s.cursor().pixmap().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(5, 6)), 255);
    EXPECT_FALSE(s.MouseIcon().isNull());

    // The picture overload still gives the solid square it always gave.
    s.SetMouseIcon(gdi::Picture::fromImage(icon), QPoint(1, 1));
    EXPECT_EQ(qAlpha(s.MouseIconImage().pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(s.cursor().pixmap().toImage().pixel(0, 0)), 255);

    // A null icon falls back to the arrow rather than an empty pointer.
    s.SetMouseIcon(QImage(), QPoint(0, 0));
    EXPECT_TRUE(s.MouseIconImage().isNull());
    EXPECT_EQ(s.cursor().shape(), Qt::ArrowCursor);
}

TEST(SurfaceScale, PaintOnlyWithoutAutoRedraw)
{
    Surface s;
    s.resize(40, 30);
    int paints = 0;
    QObject::connect(&s, &Surface::Paint, &s, [&] { ++paints; });
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    QCoreApplication::processEvents();
    EXPECT_GE(paints, 1);

    // The image starts over from the background before the handlers draw.
    paints = 0;
    s.SetScaleMode(3);
    s.SetBackColor(0xFFFFFF);
    s.PSet(3, 3, 0x0000FF);
    int seen = -2;
    QObject::connect(&s, &Surface::Paint, &s, [&] { seen = s.Point(3, 3); });
    s.Refresh();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(seen, 0xFFFFFF);

    // A persistent surface keeps its image and never asks for a repaint.
    s.SetAutoRedraw(true);
    paints = 0;
    s.Refresh();
    s.resize(60, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0);
}

TEST(SurfaceScale, BorderTakesTwoPixelsEachSide)
{
    Surface s;
    s.resize(50, 40);
    s.SetScaleMode(3);
    s.SetBorderStyle(1);
    EXPECT_EQ(s.image().size(), QSize(46, 36));
    EXPECT_FLOAT_EQ(s.ScaleWidth(), 46);
    float x = -1, y = -1;
    QObject::connect(&s, &Surface::MouseDown, &s, [&](short, short, float X, float Y) {
        x = X;
        y = Y;
    });
    QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(2, 12));
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 10);
    EXPECT_THROW(s.SetBorderStyle(2), RuntimeError);
}
