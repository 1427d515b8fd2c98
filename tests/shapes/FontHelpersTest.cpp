// The font-name list and the rotated, centred text: placement checked against
// the same text written directly at the expected reference point, on a real
// surface and through its device context's path bracket.
#include "shapes/FontHelpers.h"

#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QComboBox>
#include <QVector>
#include <gtest/gtest.h>

#include <cmath>

using platform::Surface;
namespace gdi = platform::gdi;

namespace {

// Outline holds a captured path, its points and point types, and compares member by member.
struct Outline {
    QVector<QPoint> points;
    QVector<unsigned char> types;
    bool operator==(const Outline&) const = default;
};

// The first getPath call passes empty buffers to learn the point count; the second fills buffers
// of that size. A count of zero or below leaves both vectors empty.
Outline readPath(gdi::DeviceContext& dc)
{
    Outline o;
    const int n = dc.getPath({}, {});
    if (n > 0) {
        o.points.resize(n);
        o.types.resize(n);
        dc.getPath(o.points, o.types);
    }
    return o;
}

// Builds an Arial font description at normal weight 400. The tests pass escapement 0 for
// horizontal text and 900 for the right-angle case.
gdi::LogFont arialFont(int height, int escapement)
{
    gdi::LogFont lf;
    lf.height = height;
    lf.escapement = escapement;
    lf.weight = 400;
    lf.faceName = QStringLiteral("Arial");
    return lf;
}

struct Placed {
    float width = 0, height = 0;
    Outline outline;
};

// DrawRotatedText inside a path bracket, as the Make Curve command uses it.
Placed traceRotated(Surface& s, float x, float y, const QString& text, int height, int escapement)
{
    Placed r;
    gdi::DeviceContext& dc = s.hDC();
    // Because DrawRotatedText runs inside beginPath/endPath, its glyphs are recorded as a path
    // rather than painted, so they can be read back and compared.
    dc.beginPath();
    FontHelpers::DrawRotatedText(s, x, y, text, height, 0, escapement, 400, 0, 0, 0, 0, 7, 128, 0, 4,
                              QStringLiteral("Arial"), r.width, r.height);
    dc.endPath();
    r.outline = readPath(dc);
    return r;
}

// The same text written plainly at a reference point, in the same font.
Outline traceAt(Surface& s, QPoint at, const QString& text, int height, int escapement)
{
    gdi::DeviceContext& dc = s.hDC();
    // traceAt selects exactly the same font that DrawRotatedText is asked for, so the two outlines
    // can only match if the placement matches.
    gdi::SelectGuard<gdi::LogFont> font(dc, arialFont(height, escapement));
    dc.beginPath();
    dc.textOut(at, text);
    dc.endPath();
    return readPath(dc);
}

// The white background is what the pixel scan further down treats as unpainted.
struct RotatedText : ::testing::Test {
    Surface s;
    void SetUp() override
    {
        s.resize(300, 300);
        s.SetScaleMode(3);
        s.SetBackColor(0xFFFFFF);
    }
    gdi::TextMetrics metricsOf(int height)
    {
        gdi::DeviceContext& dc = s.hDC();
        gdi::SelectGuard<gdi::LogFont> font(dc, arialFont(height, 0));
        return dc.textMetrics();
    }
    int textWidthOf(const QString& text, int height)
    {
        gdi::DeviceContext& dc = s.hDC();
        gdi::SelectGuard<gdi::LogFont> font(dc, arialFont(height, 0));
        return dc.textExtent(text).width();
    }
};

}

TEST(FontList, HoldsExactlyTheInstalledFamiliesAfterClearingTheBox)
{
    QComboBox box;
    box.addItem(QStringLiteral("not a font"));
    box.addItem(QStringLiteral("Arial"));
    // FillFontList is called on a box that already holds two entries; the checks show those
    // entries are cleared first.
    FontHelpers::FillFontList(&box);

    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed.append(box.itemText(i));
    EXPECT_EQ(listed, platform::text::families());
    EXPECT_FALSE(listed.contains(QStringLiteral("not a font")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Liberation Sans")));
    EXPECT_EQ(listed.removeDuplicates(), 0);
}

TEST(FontList, SortedBoxKeepsItsOrderAndTheCallbackCutsAtNul)
{
    QComboBox box;
    // With "Sorted" set, entries land in case-insensitive order whatever order they arrive in:
    // alpha, Beta, Mid, Zeta.
    box.setProperty("Sorted", true);
    gdi::LogFont lf;
    const char* faces[] = {"Zeta", "alpha", "Mid"};
    for (const char* face : faces) {
        lf.faceName = QString::fromLatin1(face);
        EXPECT_EQ(FontHelpers::FontFamilyCallback(lf, gdi::TextMetrics{}, 4, &box), 1);
    }
    lf.faceName = QStringLiteral("Beta") + QChar(0) + QStringLiteral("junk");
    // The face name is cut at the embedded NUL and listed as "Beta". The callback returns 1 each
    // time, which keeps the enumeration going.
    EXPECT_EQ(FontHelpers::FontFamilyCallback(lf, gdi::TextMetrics{}, 4, &box), 1);
    // No box: the entry is skipped and the enumeration goes on.
    EXPECT_EQ(FontHelpers::FontFamilyCallback(lf, gdi::TextMetrics{}, 4, nullptr), 1);

    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed.append(box.itemText(i));
    EXPECT_EQ(listed, (QStringList{"alpha", "Beta", "Mid", "Zeta"}));
}

TEST_F(RotatedText, IsCentredOnThePointAtBothRightAngles)
{
    const QString text = QStringLiteral("Hello");
    const gdi::TextMetrics tm = metricsOf(-24);
    const int W = textWidthOf(text, -24);
    const int IL = tm.internalLeading;
    // h is the cell height minus internal leading, which is the height DrawRotatedText reports.
    const int h = tm.height - IL;
    ASSERT_GT(W, 0);
    ASSERT_GT(h, 0);

    struct Case {
        int escapement;
        QPoint expected; // the cell's top-left, rounded half to even
    };
    auto half = [](double v) { return int(platform::rt::roundHalfEven(v)); };
    // For example, if W=60, h=20 and IL=4, escapement 0 expects a top-left of (150-30, 150-10-4) =
    // (120, 136). Escapement 900 expects (136, 180): the cell is turned so that its top-left sits
    // left of the point and W/2 below it.
    const Case cases[] = {
        {0, QPoint(half(150 - W / 2.0), half(150 - h / 2.0 - IL))},
        {900, QPoint(half(150 - h / 2.0 - IL), half(150 + W / 2.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapement);
        const Placed placed = traceRotated(s, 150, 150, text, -24, c.escapement);
        // The reported width and height equal the plain measurements exactly.
        EXPECT_EQ(placed.width, float(W));
        EXPECT_EQ(placed.height, float(h));
        ASSERT_FALSE(placed.outline.points.isEmpty());
        EXPECT_EQ(placed.outline, traceAt(s, c.expected, text, -24, c.escapement));
    }
}

TEST_F(RotatedText, MeasuresInItsOwnFontAndGivesTheSurfaceFontBack)
{
    // The surface's own font is much smaller than the one asked for.
    s.Font().SetName(QStringLiteral("Arial"));
    s.Font().SetSize(8);
    gdi::DeviceContext& dc = s.hDC();
    // The surface's own size-8 font is recorded here so that, after drawing with a 40-high font,
    // the check below can show it was put back.
    const gdi::LogFont before = dc.font();

    float w = 0, h = 0;
    FontHelpers::DrawRotatedText(s, 150, 150, QStringLiteral("Wide text"), -40, 0, 0, 700, -1, 0, 0, 0, 7, 128, 0, 4,
                              QStringLiteral("Arial"), w, h);
    EXPECT_EQ(dc.font(), before);

    gdi::LogFont lf = arialFont(-40, 0);
    lf.weight = 700;
    lf.italic = true;
    gdi::SelectGuard<gdi::LogFont> font(dc, lf);
    EXPECT_EQ(w, float(dc.textExtent(QStringLiteral("Wide text")).width()));
    // The height reported excludes internal leading, just as in the centring test.
    EXPECT_EQ(h, float(dc.textMetrics().height - dc.textMetrics().internalLeading));
}

TEST_F(RotatedText, PaintsAroundThePointAndReportsInScaleUnits)
{
    const QString text = QStringLiteral("Centre");
    float w = 0, h = 0;
    FontHelpers::DrawRotatedText(s, 150, 150, text, -30, 0, 0, 400, 0, 0, 0, 0, 7, 128, 0, 4, QStringLiteral("Arial"),
                              w, h);
    // left starts past the last column and right before the first, so `right >= 0` means at least
    // one non-white pixel was found.
    int left = 300, right = -1;
    const QImage& img = s.image();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "nothing painted outside a path bracket";
    // Without a path bracket the text is painted, and its painted columns centre on x=150 to
    // within 3 pixels.
    EXPECT_NEAR((left + right) / 2.0, 150.0, 3.0);

    // Twice as many pixels as units: the sizes come back in units, the width whole.
    s.Scale(0, 0, 150, 150);
    FontHelpers::DrawRotatedText(s, 75, 75, text, -30, 0, 0, 400, 0, 0, 0, 0, 7, 128, 0, 4, QStringLiteral("Arial"),
                              w, h);
    const int pxWidth = textWidthOf(text, -30);
    // The width is halved into units and rounded half to even, so a pixel width of 81 gives 40.5
    // and reports 40. The height below stays fractional.
    EXPECT_EQ(w, float(platform::rt::roundHalfEven(pxWidth / 2.0)));
    const gdi::TextMetrics tm = metricsOf(-30);
    EXPECT_FLOAT_EQ(h, (tm.height - tm.internalLeading) / 2.0f);
}

TEST_F(RotatedText, EmptyTextAndPositionsBeyondRange)
{
    float w = -1, h = -1;
    // Empty text reports a width of 0 and leaves no path.
    const Placed empty = traceRotated(s, 10, 10, QString(), -20, 0);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_TRUE(empty.outline.points.isEmpty());

    try {
        // An x of 1e30 is out of range for the drawing position, and the call raises a
        // RuntimeError numbered Overflow.
        FontHelpers::DrawRotatedText(s, 1e30f, 0, QStringLiteral("x"), -20, 0, 0, 400, 0, 0, 0, 0, 7, 128, 0, 4,
                                  QStringLiteral("Arial"), w, h);
        FAIL() << "expected an overflow";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, platform::err::Overflow);
    }
}
