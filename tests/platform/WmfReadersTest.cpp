// Other programs read our metafiles, and we read theirs the way they do:
// checked with converters from the system's packages (libwmf's wmf2svg,
// libemf2svg's emf2svg-conv).
#include "WmfTestSupport.h"
#include "support/ExternalTools.h"

#include "platform/gdi/RasterDC.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/Records.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::gdi;
using namespace platform::wmf;
using namespace wmftest;
using testsupport::installed;

namespace {

// The converter's SVG text, or nothing when it failed, with why in error.
std::optional<QString> convert(const QString& program, const QStringList& args, const QString& out, QString& error)
{
    // When the run fails, the function returns no text and error holds whatever testsupport::run
    // wrote into it.
    if (!testsupport::run(program, args, &error))
        return std::nullopt;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        error = program + QStringLiteral(" wrote no ") + out;
        return std::nullopt;
    }
    // The text is lowercased so that hex written as #FF0000 still matches the lowercase spellings
    // firstUse builds, and colour names match in any case.
    return QString::fromUtf8(f.readAll()).toLower();
}

// Where a colour first shows in the SVG text, in any of the usual spellings; -1 when absent.
qsizetype firstUse(const QString& svg, int r, int g, int b)
{
    // For red (255, 0, 0) these are "#ff0000", "rgb(255,0,0)" and "rgb(255, 0, 0)"; arg with base
    // 16 and width 2 gives lowercase hex padded with a zero.
    QStringList spellings = {
        QStringLiteral("#%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0')),
        QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b),
        QStringLiteral("rgb(%1, %2, %3)").arg(r).arg(g).arg(b),
    };
    // Converters write the basic colours by their names ("fill:red").
    static const struct {
        int r, g, b;
        const char* name;
    } named[] = {{255, 0, 0, "red"}, {0, 0, 255, "blue"}, {0, 255, 0, "lime"}, {0, 0, 0, "black"}, {255, 255, 255, "white"}};
    // Names are added only when all three channels match exactly; for red that gives ":red;",
    // ":red\"", ": red;" and "=\"red\"", so "darkred" is not counted as red.
    for (const auto& n : named) {
        if (n.r != r || n.g != g || n.b != b) continue;
        for (const char* form : {":%1;", ":%1\"", ": %1;", "=\"%1\""})
            spellings << QString::fromLatin1(form).arg(QLatin1String(n.name));
    }
    // The result is the smallest index over all the spellings, so it marks the colour's first
    // appearance however the converter wrote it.
    qsizetype best = -1;
    for (const QString& s : spellings) {
        const qsizetype at = svg.indexOf(s);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

}

TEST(MetafileReaders, LibwmfReadsOurFiles)
{
    QString program;
    ASSERT_TRUE(installed("wmf2svg", "libwmf-bin", program));
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("ours.wmf")), out = dir.filePath(QStringLiteral("ours.svg"));
    MetafileDC mf(in);
    // With an anisotropic map and a 400 x 200 window, the square from 10 to 190 and the polygon
    // from 210 to 390 sit side by side.
    mf.setMapMode(mm::Anisotropic);
    mf.setWindowExt(QSize(400, 200));
    // The null pen keeps outline colours out of the SVG, so the two fills are the colours to look
    // for.
    mf.select(Pen::null());
    // Colours are 0x00BBGGRR, so a low byte of 0xFF is red and 0xFF0000 below is blue.
    mf.select(Brush::solid(0x0000FF)); // red, left
    mf.rectangle(10, 10, 190, 190);
    mf.select(Brush::solid(0xFF0000)); // blue, right
    const QPoint right[] = {{210, 10}, {390, 10}, {390, 190}, {210, 190}};
    mf.polygon(right);
    // close finishes the file on disk, and the converter reads it only after that.
    ASSERT_TRUE(mf.close());

    QString error;
    const auto svg = convert(program, {QStringLiteral("-o"), out, in}, out, error);
    ASSERT_TRUE(svg) << "the converter rejects our file: " << error.toStdString();
    // The order in which the colours first appear in the SVG is taken as the drawing order, since
    // the red rectangle is recorded before the blue polygon.
    const qsizetype red = firstUse(*svg, 255, 0, 0), blue = firstUse(*svg, 0, 0, 255);
    EXPECT_GE(red, 0);
    EXPECT_GE(blue, 0);
    EXPECT_LT(red, blue) << "drawn in the order recorded";
}

TEST(MetafileReaders, Emf2svgAgreesOnAHandBuiltPicture)
{
    QString program;
    ASSERT_TRUE(installed("emf2svg-conv", "emf2svg", program));
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("hand.emf")), out = dir.filePath(QStringLiteral("hand.svg"));
    // The brush record gives slot 1, style 0, colour 0x00FF00 (green) and hatch 0; 0x80000008 is
    // the stock object the other tests select for no pen; the ellipse spans 10 to 90 on both axes.
    const QByteArray bytes = EmfBuilder(2646, 2646, 2)
                                 .record(emr::CreateBrushIndirect, {1, 0, 0x00FF00, 0})
                                 .record(emr::SelectObject, {1})
                                 .record(emr::SelectObject, {0x80000008})
                                 .record(emr::Ellipse, {10, 10, 90, 90})
                                 .bytes();
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QString error;
    const auto svg = convert(program, {QStringLiteral("-i"), in, QStringLiteral("-o"), out}, out, error);
    ASSERT_TRUE(svg) << error.toStdString();
    // SVG names green "lime", and firstUse looks for that spelling too.
    EXPECT_GE(firstUse(*svg, 0, 255, 0), 0);
    // Our player fills the same ellipse in the same colour.
    RasterDC dc(QSize(100, 100));
    // The same bytes go through our player into a 100 x 100 target, where one logical unit is one
    // pixel.
    ASSERT_TRUE(play(bytes, dc, QRect(0, 0, 100, 100)));
    EXPECT_EQ(dc.getPixel(QPoint(50, 50)), 0x00FF00);
    // (12, 12) is inside the ellipse's bounding box but about 54 pixels from the centre (50, 50),
    // beyond the radius of 40, so it must stay white.
    EXPECT_EQ(dc.getPixel(QPoint(12, 12)), 0xFFFFFF);
}
