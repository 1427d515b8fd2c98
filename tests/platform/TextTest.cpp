/*
 * Tests text drawing on RasterDC. It covers glyph outlines captured as paths, alignment,
 * escapement, opaque and update-position modes, the direct 32-bit path against the general one,
 * font height rules, the symbol character set and the paint budget. The helper arial builds a
 * weight-400 LogFont, traceText captures a path's points and types, and boxOf and expectNear
 * compare bounding boxes. whiteImage, inkCount, inkBox and colourAt come from the shared DC test
 * support.
 */
#include "DcTestSupport.h"

#include "platform/gdi/RasterDC.h"

#include <QFile>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include <vector>

using namespace platform::gdi;
using namespace dctest;

namespace {

// Height and escapement go straight into the LogFont. A negative height asks for that many em
// pixels, and escapement 900 turns the text to run upward, as the escapement test checks.
LogFont arial(int height, int escapement = 0)
{
    LogFont lf;
    lf.height = height;
    lf.escapement = escapement;
    lf.weight = 400;
    lf.faceName = QStringLiteral("Arial");
    return lf;
}

struct Outline {
    std::vector<QPoint> points;
    std::vector<unsigned char> types;
};

// Records textOut into a path instead of painting it. The first getPath call, with empty vectors,
// returns only the point count, and the second fills the vectors sized to that count. A count of 0
// or less leaves the outline empty.
Outline traceText(DeviceContext& dc, QPoint at, const QString& text)
{
    dc.beginPath();
    dc.textOut(at, text);
    dc.endPath();
    Outline o;
    const int n = dc.getPath({}, {});
    if (n > 0) {
        o.points.resize(n);
        o.types.resize(n);
        dc.getPath(o.points, o.types);
    }
    return o;
}

// Adds a 1x1 box for each point, so every point lies inside the result. An empty list gives a null
// QRect.
QRect boxOf(const std::vector<QPoint>& pts)
{
    QRect box;
    for (const QPoint& p : pts)
        box = box.united(QRect(p, QSize(1, 1)));
    return box;
}

// Compares each edge separately, so a box off by up to the tolerance on any side still passes.
void expectNear(const QRect& a, const QRect& b, int tolerance, const char* what)
{
    EXPECT_NEAR(a.left(), b.left(), tolerance) << what;
    EXPECT_NEAR(a.top(), b.top(), tolerance) << what;
    EXPECT_NEAR(a.right(), b.right(), tolerance) << what;
    EXPECT_NEAR(a.bottom(), b.bottom(), tolerance) << what;
}

}

TEST(Text, OutlinesAreValidClosedFiguresWhereTheTextIsDrawn)
{
    for (const QString& text : {QStringLiteral("Hello"), QStringLiteral("a8%"), QStringLiteral("O")}) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.select(arial(-40));
        dc.setBkMode(bk::Transparent);
        const QPoint at(30, 60);
        const Outline o = traceText(dc, at, text);
        ASSERT_GT(o.points.size(), 8u) << text.toStdString();
        EXPECT_TRUE(DeviceContext::validPolyDraw(o.types));
        // Building a path paints nothing, so the image is still entirely white.
        EXPECT_EQ(inkCount(img), 0);

        // Every figure starts with a move and ends on its start, flagged closed.
        std::size_t start = 0;
        // The loop runs to one past the end so the last figure is checked too. A figure ends just
        // before the next MoveTo, or at the end of the list.
        for (std::size_t i = 1; i <= o.types.size(); ++i) {
            if (i == o.types.size() || o.types[i] == pt::MoveTo) {
                EXPECT_EQ(o.types[start], pt::MoveTo);
                EXPECT_TRUE(o.types[i - 1] & pt::CloseFigure) << text.toStdString() << " figure at " << start;
                EXPECT_EQ(o.points[i - 1], o.points[start]);
                start = i;
            }
        }

        // The outline sits on the glyphs that textOut paints: filled, it covers
        // the same box within a pixel.
        dc.select(Pen::null());
        dc.select(Brush::solid(0));
        dc.setPolyFillMode(fill::Winding);
        EXPECT_TRUE(dc.fillPath());
        const QRect filled = inkBox(img);
        // Wiping to white before textOut keeps the filled outline out of the painted box.
        img.fill(0xFFFFFFFFu);
        dc.textOut(at, text);
        const QRect painted = inkBox(img);
        expectNear(filled, painted, 1, "filled outline");
        EXPECT_TRUE(boxOf(o.points).adjusted(-1, -1, 1, 1).contains(painted)) << text.toStdString();
        // With the default alignment the reference point is the top left of the cell. No ink lies
        // above it, and the first glyph starts within four pixels of it.
        EXPECT_GE(painted.top(), at.y());
        EXPECT_NEAR(painted.left(), at.x(), 4);
    }
}

TEST(Text, ReFilledReadBackCoversTheSamePixels)
{
    QImage first = whiteImage();
    RasterDC d1(&first);
    d1.select(arial(-48));
    d1.select(Pen::null());
    d1.select(Brush::solid(0));
    d1.setPolyFillMode(fill::Winding);
    d1.beginPath();
    d1.textOut({20, 40}, QStringLiteral("Rog&"));
    d1.endPath();
    const int n = d1.getPath({}, {});
    ASSERT_GT(n, 0);
    std::vector<QPoint> pts(n);
    std::vector<unsigned char> types(n);
    d1.getPath(pts, types);
    // Filling the original path and replaying the read-back points with polyDraw into a fresh
    // context must give identical pixels.
    EXPECT_TRUE(d1.fillPath());

    QImage second = whiteImage();
    RasterDC d2(&second);
    d2.select(Pen::null());
    d2.select(Brush::solid(0));
    d2.setPolyFillMode(fill::Winding);
    d2.beginPath();
    EXPECT_TRUE(d2.polyDraw(pts, types));
    d2.endPath();
    EXPECT_TRUE(d2.fillPath());
    // More than 300 ink pixels rules out two empty images comparing equal.
    EXPECT_GT(inkCount(first), 300);
    EXPECT_EQ(first, second);
}

TEST(Text, AlignmentPlacesTheReferencePoint)
{
    QImage probe = whiteImage();
    RasterDC measure(&probe);
    measure.select(arial(-30));
    const TextMetrics tm = measure.textMetrics();
    const QSize extent = measure.textExtent(QStringLiteral("HHH"));
    // The extent's height is the full cell height from the metrics.
    EXPECT_EQ(extent.height(), tm.height);
    ASSERT_GT(extent.width(), 30);

    auto drawnBox = [&](int align) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.select(arial(-30));
        dc.setBkMode(bk::Transparent);
        dc.setTextAlign(align);
        dc.textOut({100, 100}, QStringLiteral("HHH"));
        return inkBox(img);
    };
    const QRect topLeft = drawnBox(ta::Left | ta::Top);
    const QRect baseline = drawnBox(ta::Left | ta::Baseline);
    const QRect bottom = drawnBox(ta::Left | ta::Bottom);
    const QRect right = drawnBox(ta::Right | ta::Top);
    const QRect centre = drawnBox(ta::Center | ta::Top);
    // "H" stands on the baseline.
    EXPECT_EQ(topLeft.bottom() + 1, 100 + tm.ascent);
    EXPECT_EQ(baseline.bottom() + 1, 100);
    EXPECT_EQ(bottom.bottom() + 1, 100 - tm.descent);
    EXPECT_EQ(baseline.translated(0, tm.ascent), topLeft);
    EXPECT_EQ(right.translated(extent.width(), 0), topLeft);
    EXPECT_EQ(centre.translated(extent.width() / 2, 0), topLeft);
}

TEST(Text, EscapementTurnsTheTextCounterClockwise)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(arial(-30, 900));
    dc.setBkMode(bk::Transparent);
    const QSize extent = dc.textExtent(QStringLiteral("HHHH"));
    dc.textOut({60, 180}, QStringLiteral("HHHH"));
    const QRect box = inkBox(img);
    // Running upward from the reference point, the cell top to its left.
    EXPECT_GT(box.height(), box.width());
    // With escapement 900 the ink rises from about y 180 over the extent's width and lies between
    // x 60 and 60 plus the cell height.
    EXPECT_NEAR(box.bottom(), 180, 4);
    EXPECT_NEAR(box.top(), 180 - extent.width(), 4);
    EXPECT_GE(box.left(), 60);
    EXPECT_LE(box.right(), 60 + extent.height());

    // Outlines turn the same way.
    QImage none = whiteImage();
    RasterDC traced(&none);
    traced.select(arial(-30, 900));
    const Outline o = traceText(traced, {60, 180}, QStringLiteral("HHHH"));
    expectNear(boxOf(o.points), box, 1, "turned outline");
}

TEST(Text, OpaqueModeFillsTheCellAndUpdateModeMovesThePosition)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(arial(-20));
    dc.setBkColor(0x00FF00);
    dc.setTextColor(0x0000FF);
    const QSize extent = dc.textExtent(QStringLiteral("ab"));
    dc.textOut({10, 10}, QStringLiteral("ab")); // opaque is the default
    // Opaque mode fills the whole extent with the background colour, so the ink box is exactly the
    // text cell at the reference point.
    EXPECT_EQ(inkBox(img), QRect(QPoint(10, 10), extent));
    int red = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            red += colourAt(img, x, y) == 0x0000FF;
    // At least 20 pixels must be in the text colour over the filled cell.
    EXPECT_GT(red, 20);

    dc.setBkMode(bk::Transparent);
    // With UpdateCP, textOut draws at the current position and advances it by the extent width, so
    // two calls place the strings end to end.
    dc.setTextAlign(ta::UpdateCP);
    dc.moveTo({10, 100});
    dc.textOut({0, 0}, QStringLiteral("ab")); // the point is ignored
    EXPECT_EQ(dc.currentPosition(), QPoint(10 + extent.width(), 100));
    dc.textOut({0, 0}, QStringLiteral("ab"));
    EXPECT_EQ(dc.currentPosition(), QPoint(10 + 2 * extent.width(), 100));
    // The copy starts at y 90, so only the update-mode lines near y 100 count.
    const QRect second = inkBox(img.copy(0, 90, kSize, 50));
    EXPECT_GE(second.left(), 10);
    EXPECT_GT(second.right(), 10 + extent.width());

    // The draw mode does not touch text.
    QImage inv = whiteImage();
    RasterDC di(&inv);
    di.select(arial(-20));
    di.setBkMode(bk::Transparent);
    // Drawing the same text twice under an inverting mode would cancel out. Instead ink remains,
    // and every pixel is plain black or white.
    di.setRop2(r2::Not);
    di.textOut({10, 10}, QStringLiteral("ab"));
    di.textOut({10, 10}, QStringLiteral("ab"));
    EXPECT_GT(inkCount(inv), 20);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_TRUE(colourAt(inv, x, y) == 0 || colourAt(inv, x, y) == 0xFFFFFF);
}

TEST(Text, AThirtyTwoBitPictureTakesTheSamePixelsAsAnyOther)
{
    // Text is written straight into a 32-bit picture's rows; a 24-bit one
    // goes the general way and must come out the same: opaque and
    // transparent, turned, and reaching past the picture's edges.
    for (int opaque = 0; opaque < 2; ++opaque) {
        for (int escapement : {0, 450}) {
            QImage direct = whiteImage();
            // The RGB888 picture takes the general path. It is converted to RGB32 before the
            // comparison, so any pixel that differs between the two paths fails the test.
            QImage general(direct.size(), QImage::Format_RGB888);
            general.fill(Qt::white);
            for (QImage* img : {&direct, &general}) {
                RasterDC dc(img);
                dc.select(arial(-24, escapement));
                dc.setBkColor(0x00C000);
                dc.setTextColor(0x2000E0);
                dc.setBkMode(opaque ? bk::Opaque : bk::Transparent);
                // The text starts at x -8, and the second string sits near the bottom-right
                // corner, so both are clipped at the picture's edges.
                dc.textOut({-8, 20}, QStringLiteral("Quorvel Wg"));
                dc.textOut({kSize - 40, kSize - 10}, QStringLiteral("edge"));
            }
            EXPECT_GT(inkCount(direct), 50);
            EXPECT_EQ(direct, general.convertToFormat(QImage::Format_RGB32)) << opaque << " " << escapement;
        }
    }
}

TEST(Text, FontHeightsFollowTheSignAndTheMapping)
{
    struct Case {
        int height;
        double scale;
        int em;
    } cases[] = {
        {-20, 1, 20},
        {0, 1, 12},
        {-20, 2, 40},
        {-20, 0.5, 10},
        {-1, 0.01, 1}, // never below one pixel
    };
    // emPixels scales the absolute height by the mapping and never goes below 1: height -1 at
    // scale 0.01 would be 0.01 pixels but gives 1. Height 0 at scale 1 gives 12.
    for (const Case& c : cases)
        EXPECT_EQ(arial(c.height).emPixels(c.scale), c.em) << c.height << " at " << c.scale;

    // A positive height is the cell: ascent + descent come to it.
    RasterDC dc(QSize(10, 10));
    dc.select(arial(40));
    TextMetrics tm = dc.textMetrics();
    EXPECT_NEAR(tm.height, 40, 1);
    // A positive height makes the cell 40, so internal leading is the cell minus the device font's
    // pixel size. A negative height fixes the em at 40, and the cell grows instead.
    EXPECT_NEAR(tm.internalLeading, 40 - dc.deviceFont().pixelSize(), 1);
    dc.select(arial(-40));
    tm = dc.textMetrics();
    EXPECT_EQ(dc.deviceFont().pixelSize(), 40);
    EXPECT_EQ(tm.internalLeading, tm.height - 40);
    EXPECT_EQ(tm.weight, 400);

    // Under a x2 mapping the glyphs double on the device, the metrics stay logical.
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({1, 1});
    dc.setViewportExt({2, 2});
    EXPECT_EQ(dc.deviceFont().pixelSize(), 80);
    EXPECT_NEAR(dc.textMetrics().height, tm.height, 1);
    RasterDC plain(QSize(1, 1));
    plain.select(arial(-40));
    EXPECT_NEAR(dc.textExtent(QStringLiteral("Wide")).width(), plain.textExtent(QStringLiteral("Wide")).width(), 1);

    LogFont bold = arial(-20);
    bold.weight = 700;
    bold.italic = true;
    const QFont f = bold.toQFont();
    // Weight 700 maps to QFont::Bold. The built QFont turns off antialiasing and prefers no
    // hinting.
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
    EXPECT_EQ(f.hintingPreference(), QFont::PreferNoHinting);
}

TEST(Text, SymbolCharsetDrawsTheSymbolGlyphs)
{
    const QString file = QStringLiteral("/usr/share/wine/fonts/symbol.ttf");
    if (!QFile::exists(file))
        GTEST_SKIP() << file.toStdString() << " is missing: install Debian's fonts-wine (bash scripts/setup.sh test does)";
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0);
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);

    auto draw = [&](int charSet) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        LogFont lf = arial(-40);
        lf.faceName = family;
        lf.charSet = charSet;
        dc.select(lf);
        dc.setBkMode(bk::Transparent);
        // Under the Symbol charset, glyphText moves each character into the U+F000 block: 'a'
        // (0x61) becomes U+F061 and 'p' (0x70) becomes U+F070. Any other charset leaves the text
        // unchanged.
        EXPECT_EQ(dc.glyphText(QStringLiteral("ap")), charSet == charset::Symbol ? QString(QChar(0xF061)) + QChar(0xF070) : QStringLiteral("ap"));
        dc.textOut({20, 20}, QStringLiteral("ap"));
        return img;
    };
    const QImage symbol = draw(charset::Symbol);
    EXPECT_GT(inkCount(symbol), 50);

    // The same bytes in a text face give other glyphs.
    QImage latin = whiteImage();
    RasterDC dc(&latin);
    dc.select(arial(-40));
    dc.setBkMode(bk::Transparent);
    dc.textOut({20, 20}, QStringLiteral("ap"));
    EXPECT_NE(symbol, latin);
    // Removing the font keeps it out of later tests in the same process.
    QFontDatabase::removeApplicationFont(id);
}

TEST(Text, TextPaysForItsGlyphsAsWellAsItsBox)
{
    // Laying out glyphs costs far more than painting their pixels: eight
    // small letters, whose boxes come to well under the whole picture
    // painted three times, do not all fit a budget of that, and once it is
    // spent nothing more is drawn.
    QImage img = whiteImage(100);
    RasterDC dc(&img);
    dc.select(arial(-10));
    dc.setBkMode(bk::Transparent);
    // The budget is three times the 100 by 100 picture's pixel count, which is 30000.
    dc.setPaintBudget(3 * 100 * 100);
    EXPECT_TRUE(dc.textOut({10, 10}, QStringLiteral("H")));
    EXPECT_GT(inkCount(img), 0);
    int drawn = 1;
    for (int i = 1; i < 8; ++i)
        drawn += dc.textOut({10 + 10 * i, 10 + 10 * i}, QStringLiteral("H")) ? 1 : 0;
    EXPECT_LT(drawn, 8);
    // Once the budget is spent it reads 0. After that, textOut returns false and paints nothing,
    // even on a freshly whitened image.
    EXPECT_EQ(dc.paintBudget(), 0);
    img.fill(0xFFFFFFFFu);
    EXPECT_FALSE(dc.textOut({10, 10}, QStringLiteral("H")));
    EXPECT_EQ(inkCount(img), 0);
}
