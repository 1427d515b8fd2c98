// Metafile output of a path: what the records hold for each kind of path,
// and what the metafile shows when our player draws it back.
#include "DrawFixture.h"
#include "platform/WmfTestSupport.h"

#include "platform/Runtime.h"
#include "platform/gdi/RasterDC.h"
#include "platform/sys/AppPaths.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/Records.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace drawtest;
using namespace wmftest;
namespace gdi = platform::gdi;
namespace fn = platform::wmf::fn;

namespace {

constexpr int kBlue = 0xFF0000;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00C000;

class PathMetafileTest : public DocumentFixture {
protected:
    // The path written into a 200 x 200 metafile.
    QByteArray written(zrvDraw& p)
    {
        platform::wmf::MetafileDC mf;
        mf.setWindowExt(QSize(200, 200));
        p.DrawInMetafile(mf);
        return mf.data();
    }

    QImage playedBack(const QByteArray& bytes)
    {
        gdi::RasterDC dc(QSize(200, 200));
        EXPECT_TRUE(platform::wmf::play(bytes, dc, QRect(0, 0, 200, 200)));
        return dc.ownImage();
    }

    static int count(const std::vector<WmfRecord>& records, std::uint16_t function)
    {
        return int(std::count_if(records.begin(), records.end(), [&](const WmfRecord& r) { return r.function == function; }));
    }
};

// An ellipse as the ellipse tool leaves it: four Bezier quarters, closed.
std::shared_ptr<zrvDraw> ellipsePath(int cx, int cy, int r)
{
    const int k = int(r * 0.5523);
    return path(TypeDraw::Ellipse, {{cx + r, cy, 6},
                                    {cx + r, cy + k, 4}, {cx + k, cy + r, 4}, {cx, cy + r, 4},
                                    {cx - k, cy + r, 4}, {cx - r, cy + k, 4}, {cx - r, cy, 4},
                                    {cx - r, cy - k, 4}, {cx - k, cy - r, 4}, {cx, cy - r, 4},
                                    {cx + k, cy - r, 4}, {cx + r, cy - k, 4}, {cx + r, cy, 5}});
}

}

TEST_F(PathMetafileTest, ClosedGeneralPathKeepsItsClosingEdge)
{
    auto p = path(TypeDraw::PolyDraw, {{20, 20, 6}, {180, 20, 2}, {180, 180, 2}, {20, 180, 3}});
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kBlue);
    p->SetForeColor(kRed);
    p->SetDrawWidth(1);
    const QByteArray bytes = written(*p);
    const auto records = wmfRecords(bytes);
    EXPECT_EQ(count(records, fn::Polygon) + count(records, fn::PolyPolygon), 1) << "one fill";
    // The closing edge is in the fill, and in both outlines (the one before the fill and the one after).
    for (const auto& r : records) {
        if (r.function == fn::Polyline) {
            const int n = r.word(0);
            EXPECT_EQ(QPoint(r.word(1 + 2 * (n - 1)), r.word(2 + 2 * (n - 1))), QPoint(20, 20)) << "back at the start";
        }
    }
    EXPECT_EQ(count(records, fn::Polyline) + count(records, fn::LineTo) > 0, true);
    const QImage img = playedBack(bytes);
    EXPECT_EQ(colourAt(img, 20, 100), kRed);
    EXPECT_EQ(colourAt(img, 100, 20), kRed);
    EXPECT_EQ(colourAt(img, 100, 100), kBlue);
    EXPECT_EQ(colourAt(img, 22, 100), kBlue);
    EXPECT_TRUE(p->hRegion().isNull()) << "a metafile has no region of the outline";
}

TEST_F(PathMetafileTest, ClosedRectangleIsOneFilledOutlinedPolygon)
{
    auto p = box(40, 40, 140, 100);
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kGreen);
    p->SetForeColor(kRed);
    p->SetDrawWidth(3);
    p->SetBlend(77);
    const auto records = wmfRecords(written(*p));
    EXPECT_EQ(count(records, fn::Polygon), 1);
    EXPECT_EQ(count(records, fn::Polyline) + count(records, fn::PolyPolygon), 0);
    // The pen selected for the polygon is the outline's, not a null one.
    int penStyle = -1;
    for (const auto& r : records) {
        if (r.function == fn::CreatePenIndirect)
            penStyle = r.word(0) & gdi::ps::StyleMask;
        if (r.function == fn::Polygon)
            break;
    }
    EXPECT_EQ(penStyle, gdi::ps::Solid);

    // On a context with pixels the blended pass shows the background through.
    constexpr int back = 0x3C78C8;
    gdi::RasterDC raster(QSize(200, 200), back);
    p->DrawInMetafile(raster);
    const float a = 77 / 255.0f;
    int expected = 0;
    for (int shift : {0, 8, 16}) {
        const float t = float((kGreen >> shift) & 0xFF), s = float((back >> shift) & 0xFF);
        expected |= int(platform::rt::roundHalfEven((1 - a) * t + a * s)) << shift;
    }
    EXPECT_EQ(colourAt(raster.ownImage(), 90, 70), expected);
    EXPECT_EQ(colourAt(raster.ownImage(), 20, 20), back);
}

TEST_F(PathMetafileTest, TextPathIsReplayedAlongItsCurves)
{
    // One curve from (20,150) over control points at y = 20 back to (180,150),
    // closed by the base line: the curve's top is at y = 52.5.
    auto p = path(TypeDraw::Text, {{20, 150, 6}, {60, 20, 4}, {140, 20, 4}, {180, 150, 5}});
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Transparent);
    p->SetForeColor(0);
    p->SetDrawWidth(1);
    const QByteArray bytes = written(*p);
    for (const auto& r : wmfRecords(bytes)) {
        if (r.function == fn::Polygon || r.function == fn::Polyline) {
            EXPECT_GT(r.word(0), 4) << "more points than the control polygon";
        }
    }
    const QImage img = playedBack(bytes);
    EXPECT_NEAR(inkBox(img, QRect(100, 0, 1, 200)).top(), 52.5, 1);
    EXPECT_EQ(colourAt(img, 60, 21), kWhite) << "control points are not on the outline";
    EXPECT_EQ(colourAt(img, 100, 150), kBlack) << "the closing base line";
    EXPECT_EQ(colourAt(img, 100, 100), kWhite) << "transparent fill";
}

TEST_F(PathMetafileTest, OpenFreeHandLineIsOnePolylineThroughEveryPoint)
{
    auto p = path(TypeDraw::Scribble, {{10, 10, 6}, {50, 80, 4}, {90, 10, 4}, {130, 80, 4}, {170, 10, 2}});
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kBlue);
    const auto records = wmfRecords(written(*p));
    ASSERT_EQ(count(records, fn::Polyline), 1);
    EXPECT_EQ(count(records, fn::Polygon) + count(records, fn::PolyPolygon) + count(records, fn::Rectangle), 0);
    const auto line = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::Polyline; });
    ASSERT_EQ(line->word(0), 5);
    const int expected[][2] = {{10, 10}, {50, 80}, {90, 10}, {130, 80}, {170, 10}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QPoint(line->word(1 + 2 * i), line->word(2 + 2 * i)), QPoint(expected[i][0], expected[i][1]));
}

TEST_F(PathMetafileTest, CurvedOutlinesFillAsOneFigure)
{
    // Each curve is replayed from the point before it; moving there again
    // inside the path would cut the ellipse into four lenses round an empty middle.
    auto p = ellipsePath(100, 100, 80);
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kGreen);
    p->SetForeColor(kRed);
    p->SetDrawWidth(2);
    const QImage img = playedBack(written(*p));
    EXPECT_EQ(colourAt(img, 100, 100), kGreen);
    EXPECT_EQ(colourAt(img, 100, 30), kGreen);
    EXPECT_EQ(colourAt(img, 15, 15), kWhite);
    EXPECT_EQ(colourAt(img, 180, 100), kRed);
}

TEST_F(PathMetafileTest, WireframeWritesThinOutlinesWithoutFills)
{
    ModZorvan::Wireframe = true;
    auto p = box(40, 40, 140, 100);
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kGreen);
    p->SetDrawWidth(9);
    const QImage img = playedBack(written(*p));
    EXPECT_EQ(colourAt(img, 90, 70), kWhite);
    EXPECT_EQ(inkBox(img, QRect(0, 70, 200, 1)), QRect(40, 70, 101, 1)) << "one unit wide";
}

TEST_F(PathMetafileTest, FillStylesBecomeBrushRecords)
{
    const QString folder = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
    QDir().mkpath(folder);
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(tile.save(folder + QStringLiteral("/tile.bmp"), "BMP"));

    struct Case {
        const char* name;
        short fillStyle;
        QString pattern;
        int l, t, r, b;
        std::uint16_t record;
        int style; // brush style word of the record
    };
    const Case cases[] = {
        {"solid", FillStyle::Solid, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 0},
        {"transparent", FillStyle::Transparent, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 1},
        {"hatch", FillStyle::Cross, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 2},
        {"pattern file", FillStyle::PatternBitmap, QStringLiteral("tile.bmp"), 10, 10, 50, 30, fn::DibCreatePatternBrush, 5},
        {"pattern outside its folder", FillStyle::PatternBitmap, QStringLiteral("../tile.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1},
        {"gradient", FillStyle::GradientFill, {}, 10, 10, 50, 30, fn::DibCreatePatternBrush, 5},
        {"gradient too large for a bitmap", FillStyle::GradientFill, {}, 10000, 10000, 10100, 10100, fn::CreateBrushIndirect, 0},
        {"picture file", FillStyle::PictureFill, folder + QStringLiteral("/tile.bmp"), 10, 10, 50, 30, fn::DibCreatePatternBrush, 5},
        {"missing picture", FillStyle::PictureFill, folder + QStringLiteral("/none.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = box(c.l, c.t, c.r, c.b);
        p->IsClosed = true;
        p->SetFillStyle(c.fillStyle);
        p->SetFillColor(kBlue);
        p->SetFillColor2(kRed);
        p->SetPattern(c.pattern);
        const auto records = wmfRecords(written(*p));
        const auto brush = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) {
            return r.function == fn::CreateBrushIndirect || r.function == fn::DibCreatePatternBrush;
        });
        ASSERT_NE(brush, records.end());
        EXPECT_EQ(brush->function, c.record);
        EXPECT_EQ(brush->word(0), c.style);
        if (c.fillStyle == FillStyle::GradientFill && c.record == fn::DibCreatePatternBrush) {
            // The bitmap reaches from the world origin to the box's far corner.
            EXPECT_EQ(getU32(brush->params, 4 + 4), std::uint32_t(c.r));
            EXPECT_EQ(getU32(brush->params, 4 + 8), std::uint32_t(c.b));
        }
    }
}
