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
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace drawtest;
using namespace wmftest;
namespace gdi = platform::gdi;
namespace fn = platform::wmf::fn;

namespace {

// Colours are compared in the packed form colourAt returns, with red in the lowest byte, so kBlue
// sets only the top byte and kRed only the bottom one.
constexpr int kBlue = 0xFF0000;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00C000;

// Paths are written into a 200 x 200 metafile window and played onto a 200 x 200 raster, so one
// world unit lands on one pixel and record coordinates match pixel coordinates.
class PathMetafileTest : public DocumentFixture {
protected:
    // The path written into a 200 x 200 metafile.
    QByteArray written(PathShape& p)
    {
        // Each call uses a new metafile, so records of earlier paths never mix into the result.
        platform::wmf::MetafileDC mf;
        mf.setWindowExt(QSize(200, 200));
        p.DrawInMetafile(mf);
        return mf.data();
    }

    QImage playedBack(const QByteArray& bytes)
    {
        gdi::RasterDC dc(QSize(200, 200));
        // EXPECT rather than ASSERT: a failed play still returns the image, and the colour checks
        // then fail on it.
        EXPECT_TRUE(platform::wmf::play(bytes, dc, QRect(0, 0, 200, 200)));
        return dc.ownImage();
    }

    static int count(const std::vector<WmfRecord>& records, std::uint16_t function)
    {
        return int(std::count_if(records.begin(), records.end(), [&](const WmfRecord& r) { return r.function == function; }));
    }
};

// An ellipse as the ellipse tool leaves it: four Bezier quarters, closed
// by a line back to the start.
std::shared_ptr<PathShape> ellipsePath(int cx, int cy, int r)
{
    // k is the usual control-point distance for a cubic Bezier quarter that approximates a
    // circular arc. For r = 80 it is int(44.18) = 44.
    const int k = int(r * 0.5523);
    return path(TypeDraw::Ellipse, {{cx + r, cy, 6},
                                    {cx + r, cy + k, 4}, {cx + k, cy + r, 4}, {cx, cy + r, 4},
                                    {cx - k, cy + r, 4}, {cx - r, cy + k, 4}, {cx - r, cy, 4},
                                    {cx - r, cy - k, 4}, {cx - k, cy - r, 4}, {cx, cy - r, 4},
                                    {cx + k, cy - r, 4}, {cx + r, cy - k, 4}, {cx + r, cy, 4},
                                    {cx + r, cy, 3}});
}

}

// A move, two lines and a last point of type 3 give the closed square 20..180, like the line that
// closes the ellipse builder's path.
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
    // The fill is written once, as one record of either kind.
    EXPECT_EQ(count(records, fn::Polygon) + count(records, fn::PolyPolygon), 1) << "one fill";
    // The closing edge is in the fill, and in both outlines (the one before the fill and the one after).
    for (const auto& r : records) {
        if (r.function == fn::Polyline) {
            // A Polyline record holds its point count, then x, y pairs. The last pair is at words
            // 2n-1 and 2n, and it must be the start (20,20).
            const int n = r.word(0);
            EXPECT_EQ(QPoint(r.word(1 + 2 * (n - 1)), r.word(2 + 2 * (n - 1))), QPoint(20, 20)) << "back at the start";
        }
    }
    // There must be at least one outline record, whichever way it is written.
    EXPECT_EQ(count(records, fn::Polyline) + count(records, fn::LineTo) > 0, true);
    const QImage img = playedBack(bytes);
    // The left and top edges carry the red pen. Two pixels in from a one-unit pen, (22,100) is
    // already fill.
    EXPECT_EQ(colourAt(img, 20, 100), kRed);
    EXPECT_EQ(colourAt(img, 100, 20), kRed);
    EXPECT_EQ(colourAt(img, 100, 100), kBlue);
    EXPECT_EQ(colourAt(img, 22, 100), kBlue);
    // Drawing into a metafile leaves the shape's hit region null.
    EXPECT_TRUE(p->hRegion().isNull()) << "a metafile has no region of the outline";
}

// With a width-3 pen and a blend of 77, the box must still be one Polygon carrying both fill and
// outline, with no separate outline records.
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
    // The style kept is that of the last pen created before the first Polygon, which is the pen in
    // force when it is drawn. StyleMask keeps only the style bits.
    for (const auto& r : records) {
        if (r.function == fn::CreatePenIndirect)
            penStyle = r.word(0) & gdi::ps::StyleMask;
        if (r.function == fn::Polygon)
            break;
    }
    EXPECT_EQ(penStyle, gdi::ps::Solid);

    // On a context with pixels the blended pass shows the background through.
    constexpr int back = 0x3C78C8;
    // A RasterDC goes where the metafile context went, so DrawInMetafile paints pixels here and
    // the blend can act on the background.
    gdi::RasterDC raster(QSize(200, 200), back);
    p->DrawInMetafile(raster);
    // The blend weights the background by a = 77/255, about 0.302. In the middle byte, kGreen is
    // 192 and back is 120, so 0.698*192 + 0.302*120 gives 170; the low byte gives 60 and the top
    // byte 18.
    const float a = 77 / 255.0f;
    int expected = 0;
    for (int shift : {0, 8, 16}) {
        const float t = float((kGreen >> shift) & 0xFF), s = float((back >> shift) & 0xFF);
        expected |= int(platform::rt::roundHalfEven((1 - a) * t + a * s)) << shift;
    }
    // (90,70) lies inside the box, while (20,20) is outside it and keeps the background.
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
    // Curves are flattened into many points. A record with four or fewer points would only be the
    // control polygon.
    for (const auto& r : wmfRecords(bytes)) {
        if (r.function == fn::Polygon || r.function == fn::Polyline) {
            EXPECT_GT(r.word(0), 4) << "more points than the control polygon";
        }
    }
    const QImage img = playedBack(bytes);
    // At t = 0.5 the curve reaches y = (150 + 3*20 + 3*20 + 150) / 8 = 52.5, at x = 100. The
    // tolerance of one pixel allows for flattening.
    EXPECT_NEAR(inkBox(img, QRect(100, 0, 1, 200)).top(), 52.5, 1);
    // (60,21) sits beside the control point (60,20), far above where the curve passes.
    EXPECT_EQ(colourAt(img, 60, 21), kWhite) << "control points are not on the outline";
    EXPECT_EQ(colourAt(img, 100, 150), kBlack) << "the closing base line";
    EXPECT_EQ(colourAt(img, 100, 100), kWhite) << "transparent fill";
}

// A scribble is written as an open line even with a solid fill set: one polyline through all five
// points in order, and no fill record.
TEST_F(PathMetafileTest, OpenFreeHandLineIsOnePolylineThroughEveryPoint)
{
    auto p = path(TypeDraw::Scribble, {{10, 10, 6}, {50, 80, 4}, {90, 10, 4}, {130, 80, 4}, {170, 10, 2}});
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kBlue);
    const auto records = wmfRecords(written(*p));
    ASSERT_EQ(count(records, fn::Polyline), 1);
    EXPECT_EQ(count(records, fn::Polygon) + count(records, fn::PolyPolygon) + count(records, fn::Rectangle), 0);
    const auto line = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::Polyline; });
    // Word 0 is the point count, so points i are at words 1+2i and 2+2i.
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
    // The centre and a point near the top edge (the ellipse spans y 20..180) are green. The corner
    // (15,15) lies outside, and (180,100) is the start point on the red outline.
    EXPECT_EQ(colourAt(img, 100, 100), kGreen);
    EXPECT_EQ(colourAt(img, 100, 30), kGreen);
    EXPECT_EQ(colourAt(img, 15, 15), kWhite);
    EXPECT_EQ(colourAt(img, 180, 100), kRed);
}

TEST_F(PathMetafileTest, WireframeWritesThinOutlinesWithoutFills)
{
    // Wireframe is a Document-wide switch.
    Document::Wireframe = true;
    auto p = box(40, 40, 140, 100);
    p->IsClosed = true;
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(kGreen);
    p->SetDrawWidth(9);
    const QImage img = playedBack(written(*p));
    EXPECT_EQ(colourAt(img, 90, 70), kWhite);
    // The width-9 pen is drawn one unit wide and the fill is dropped, so row 70 inks only x = 40
    // and x = 140, an ink box 101 pixels wide.
    EXPECT_EQ(inkBox(img, QRect(0, 70, 200, 1)), QRect(40, 70, 101, 1)) << "one unit wide";
}

TEST_F(PathMetafileTest, FillStylesBecomeBrushRecords)
{
    // An 8 x 8 tile is saved in the program folder's Pattern subfolder, so a pattern fill named by
    // a bare file name can find it.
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
        // The function of the first brush-creating record the fill writes.
        std::uint16_t record;
        int style;    // brush style word of the record
        int pictures; // bitmap records of the fill
        int lines;    // hatch lines of the fill (more than none)
    };
    // Solid writes style word 0 and every other case writes the transparent case's word, with the
    // fill drawn separately as StretchDib pictures or LineTo hatch lines. A pattern named through
    // ../ or a missing picture adds neither, and a 5000 x 5000 gradient writes the solid case's
    // word and no picture.
    const Case cases[] = {
        {"solid", FillStyle::Solid, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 0, 0, 0},
        {"transparent", FillStyle::Transparent, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 0, 0},
        // Hatches are their lines; the pattern, gradient and picture fills a
        // box is one band: one picture of its own size.
        {"hatch", FillStyle::Cross, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 0, 1},
        {"pattern file", FillStyle::PatternBitmap, QStringLiteral("tile.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 1, 0},
        {"pattern outside its folder", FillStyle::PatternBitmap, QStringLiteral("../tile.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 0, 0},
        {"gradient", FillStyle::GradientFill, {}, 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 1, 0},
        {"gradient too large for a picture", FillStyle::GradientFill, {}, 0, 0, 5000, 5000, fn::CreateBrushIndirect, 0, 0, 0},
        {"picture file", FillStyle::PictureFill, folder + QStringLiteral("/tile.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 1, 0},
        {"missing picture", FillStyle::PictureFill, folder + QStringLiteral("/none.bmp"), 10, 10, 50, 30, fn::CreateBrushIndirect, 1, 0, 0},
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
        // The first brush record of either kind decides. DibCreatePatternBrush is searched for
        // too, so a fill written as a pattern brush fails the record check instead of being
        // missed.
        const auto brush = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) {
            return r.function == fn::CreateBrushIndirect || r.function == fn::DibCreatePatternBrush;
        });
        ASSERT_NE(brush, records.end());
        EXPECT_EQ(brush->function, c.record);
        EXPECT_EQ(brush->word(0), c.style);
        EXPECT_EQ(count(records, fn::StretchDib), c.pictures);
        // Lines beyond the box's own outline (the outline is four lines of a polyline).
        EXPECT_EQ(count(records, fn::LineTo) > 0, c.lines > 0);
        for (const auto& r : records) {
            if (r.function != fn::StretchDib) continue;
            // Destination x, y, width, height: the box at its world place.
            EXPECT_EQ(QRect(r.word(10), r.word(9), r.word(8), r.word(7)), QRect(QPoint(c.l, c.t), QPoint(c.r - 1, c.b - 1)));
        }
    }
}

// ---------------------------------------------------------------------------
// The file shows what the page shows: the same path drawn on a surface whose
// pixels are world units, and written and played back at the page's size,
// at twice that size and at another place.

namespace {

// A path is first drawn on the fixture's surface. Its metafile, with a window covering the whole
// kWidth x kHeight surface from (0,0), is then played onto a raster at a chosen size and place and
// compared with that drawing pixel by pixel.
class MetafileAsOnThePageTest : public SurfaceFixture {
protected:
    QByteArray written(PathShape& p)
    {
        platform::wmf::MetafileDC mf;
        mf.setWindowOrg(QPoint(0, 0));
        mf.setWindowExt(QSize(kWidth, kHeight));
        p.DrawInMetafile(mf);
        return mf.data();
    }

    // The file played over `target` on a white image of `size`.
    static QImage played(const QByteArray& bytes, QSize size, QRect target)
    {
        gdi::RasterDC dc(size);
        EXPECT_TRUE(platform::wmf::play(bytes, dc, target));
        return dc.ownImage();
    }

    // Each of the three bytes may differ by at most the tolerance. With the default 8, 0x0000FF
    // and 0x0008F7 differ by 8 in two bytes and still count as near.
    static bool near(int a, int b, int tolerance = 8)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }

    // Page pixels whose colour the file shows elsewhere, at `scale` and
    // moved by `offset`, left out where the page's outline lies within a
    // pixel (edges may fall a pixel apart).
    int differences(const QImage& played, int scale, QPoint offset, int outline = kBlack) const
    {
        // The one-pixel border is skipped, and so is any pixel whose 3 x 3 neighbourhood on the
        // page holds the outline colour. Page pixel (x,y) is compared with played offset +
        // scale*(x,y): at scale 2, page (10,7) is read at (20,14).
        int n = 0;
        for (int y = 1; y < kHeight - 1; ++y) {
            for (int x = 1; x < kWidth - 1; ++x) {
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx) edge = at(x + dx, y + dy) == outline;
                if (edge) continue;
                const QPoint q = offset + QPoint(x * scale, y * scale);
                if (!near(colourAt(played, q.x(), q.y()), at(x, y))) ++n;
            }
        }
        return n;
    }

    // The count of non-white page pixels, which sets the tolerances of the comparisons.
    int inked() const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += at(x, y) != kWhite;
        return n;
    }
};

// The runs of ink along row y of an image: (first x, length).
std::vector<std::pair<int, int>> inkRuns(const QImage& img, int y, int x0, int x1, int scale = 1)
{
    std::vector<std::pair<int, int>> out;
    // The image is sampled at (x*scale, y*scale), and any gap starts a new run. Ink at x = 3, 4, 5
    // and 9 gives {(3,3), (9,1)}.
    for (int x = x0; x < x1; ++x) {
        const bool ink = colourAt(img, x * scale, y * scale) != kWhite;
        if (ink && (out.empty() || out.back().first + out.back().second != x)) out.push_back({x, 0});
        if (ink) ++out.back().second;
    }
    return out;
}

} // namespace

TEST_F(MetafileAsOnThePageTest, TiledAndGradientFillsLookAsOnThePageAtAnySizeAndPlace)
{
    QTemporaryDir dir;
    QImage tile(7, 5, QImage::Format_RGB32);
    // Each tile pixel gets its own colour, so a shifted or stretched tile changes the compared
    // pixels.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) tile.setPixel(x, y, qRgb(30 + 30 * x, 220 - 40 * y, (x * y * 37) % 255));
    ASSERT_TRUE(tile.save(dir.filePath("tile.png")));
    const QString patterns = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
    QDir().mkpath(patterns);
    ASSERT_TRUE(tile.copy(0, 0, 8, 8).scaled(8, 8).save(patterns + QStringLiteral("/tile.bmp"), "BMP"));

    struct Case {
        const char* name;
        std::shared_ptr<PathShape> shape;
        short fillStyle;
        short gradient;
    };
    const Case cases[] = {
        {"gradient in an ellipse", ellipsePath(160, 120, 90), FillStyle::GradientFill, 0},
        {"radial gradient in a box", box(30, 40, 290, 200), FillStyle::GradientFill, 6},
        {"picture in a triangle", path(TypeDraw::PolyDraw, {{20, 220, 6}, {160, 15, 2}, {300, 220, 2}, {20, 220, 3}}),
         FillStyle::PictureFill, 0},
        {"picture in an ellipse", ellipsePath(150, 110, 80), FillStyle::PictureFill, 0},
        {"pattern in a triangle", path(TypeDraw::PolyDraw, {{20, 220, 6}, {160, 15, 2}, {300, 220, 2}, {20, 220, 3}}),
         FillStyle::PatternBitmap, 0},
        {"cross hatch in an ellipse", ellipsePath(160, 120, 90), FillStyle::Cross, 0},
        {"diagonal hatch in a triangle", path(TypeDraw::PolyDraw, {{20, 220, 6}, {160, 15, 2}, {300, 220, 2}, {20, 220, 3}}),
         FillStyle::DiagonalCross, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pic.Cls();
        PathShape& p = *c.shape;
        p.SetFillStyle(c.fillStyle);
        p.SetFillColor(0x0000FF);
        p.SetFillColor2(0xFF8000);
        p.SetGradient(c.gradient);
        // Only the pattern fill takes the bare name resolved in the Pattern folder. The others
        // take the temporary PNG's full path.
        p.SetPattern(c.fillStyle == FillStyle::PatternBitmap ? QStringLiteral("tile.bmp") : dir.filePath("tile.png"));
        p.SetForeColor(kBlack);
        p.SetDrawWidth(1);
        p.Draw(&pic, true);
        const int ink = inked();
        // With more than 1000 inked pixels, the allowances ink/200 and ink/100 are at least 5 and
        // 10 pixels.
        ASSERT_GT(ink, 1000);
        const QByteArray bytes = written(p);

        const QImage same = played(bytes, QSize(kWidth, kHeight), QRect(0, 0, kWidth, kHeight));
        EXPECT_LE(differences(same, 1, {}), ink / 200) << "at the page's size";
        const QImage twice = played(bytes, QSize(2 * kWidth, 2 * kHeight), QRect(0, 0, 2 * kWidth, 2 * kHeight));
        // At twice the size more pixels fall on resampled edges, hence twice the allowance.
        EXPECT_LE(differences(twice, 2, {}), ink / 100) << "at twice the size";
        // The file is played at (60,40) of a larger image, so differences shifts its sampling by
        // the same offset.
        const QImage moved = played(bytes, QSize(kWidth + 60, kHeight + 40), QRect(60, 40, kWidth, kHeight));
        EXPECT_LE(differences(moved, 1, {60, 40}), ink / 200) << "at another place";
    }
}

TEST_F(MetafileAsOnThePageTest, FillsGoOnClosedPathsOnlyAsOnThePage)
{
    // Text outlines close every figure; a path is closed when its last point
    // closes with a line, so a text whose last glyph ends in a curve is not
    // filled, on the page or in the file.
    struct Case {
        const char* name;
        std::shared_ptr<PathShape> shape;
        bool filled;
    };
    const Case cases[] = {
        {"text ending in a line", path(TypeDraw::Text, {{40, 40, 6}, {140, 40, 2}, {140, 140, 2}, {40, 140, 3},
                                                        {200, 140, 6}, {240, 40, 4}, {280, 40, 4}, {300, 140, 5},
                                                        {160, 200, 6}, {300, 200, 2}, {300, 230, 2}, {160, 230, 3}}),
         true},
        {"text ending in a curve", path(TypeDraw::Text, {{40, 40, 6}, {140, 40, 2}, {140, 140, 2}, {40, 140, 3},
                                                         {200, 140, 6}, {240, 40, 4}, {280, 40, 4}, {300, 140, 5}}),
         false},
        {"open general path", path(TypeDraw::PolyDraw, {{40, 40, 6}, {140, 40, 2}, {140, 140, 2}, {40, 140, 2}}), false},
        {"closed general path", path(TypeDraw::PolyDraw, {{40, 40, 6}, {140, 40, 2}, {140, 140, 2}, {40, 140, 3}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pic.Cls();
        // Every case is marked closed, and (90,90) lies inside the first figure's square 40..140
        // in each of them.
        c.shape->IsClosed = true; // as the text tool leaves it; the last point decides
        c.shape->SetFillStyle(FillStyle::Solid);
        c.shape->SetFillColor(0x0000FF);
        c.shape->Draw(&pic, true);
        const QImage file = played(written(*c.shape), QSize(kWidth, kHeight), QRect(0, 0, kWidth, kHeight));
        EXPECT_EQ(at(90, 90), c.filled ? 0x0000FF : kWhite) << "on the page";
        EXPECT_EQ(colourAt(file, 90, 90), at(90, 90)) << "in the file";
        // Away from outline neighbourhoods, the file must match the page exactly.
        EXPECT_EQ(differences(file, 1, {}), 0);
    }
}

TEST_F(MetafileAsOnThePageTest, WideDashedOutlinesKeepTheirDashes)
{
    // Each dash style is checked at widths 1, 4 and 9 on an open path whose first segment runs
    // along row 60 from x 10 to 310.
    for (short style : {DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot, DrawStyle::DashDotDot}) {
        for (short width : {1, 4, 9}) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", width " << width);
            pic.Cls();
            auto p = path(TypeDraw::Polyline, {{10, 60, 6}, {310, 60, 2}, {310, 200, 2}});
            p->SetDrawStyle(style);
            p->SetDrawWidth(width);
            p->SetForeColor(kBlack);
            p->Draw(&pic, true);
            const QByteArray bytes = written(*p);
            for (const auto& r : wmfRecords(bytes)) {
                if (r.function == fn::CreatePenIndirect) {
                    // Every pen in the file is solid, so the dashes the player shows come from the
                    // written geometry, not from a pen style.
                    EXPECT_EQ(r.word(0) & gdi::ps::StyleMask, gdi::ps::Solid);
                }
            }
            const auto page = inkRuns(image(), 60, 0, kWidth);
            // At least three runs along row 60 shows the page drew it dashed.
            ASSERT_GE(page.size(), 3u) << "dashed on the page";
            for (int scale : {1, 2}) {
                const QImage file = played(bytes, QSize(kWidth * scale, kHeight * scale), QRect(0, 0, kWidth * scale, kHeight * scale));
                // At scale 2 every second pixel is sampled, so runs are compared in page units.
                // Starts may differ by 1 pixel and lengths by 2.
                const auto runs = inkRuns(file, 60, 0, kWidth, scale);
                ASSERT_EQ(runs.size(), page.size()) << "as many dashes at scale " << scale;
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    EXPECT_NEAR(runs[i].first, page[i].first, 1) << "dash " << i;
                    EXPECT_NEAR(runs[i].second, page[i].second, 2) << "dash " << i;
                }
            }
        }
    }
}

TEST_F(MetafileAsOnThePageTest, OutlineRunsStartAtTheirFirstPointWithoutEmptySegments)
{
    // Repeated points, two figures, a curve: every outline is a polyline of
    // its own from its figure's first point, and no step stays in place.
    auto p = path(TypeDraw::PolyDraw, {{20, 20, 6}, {20, 20, 2}, {120, 20, 2}, {120, 20, 2}, {120, 90, 2}, {20, 90, 3},
                                       {160, 40, 6}, {200, 10, 4}, {260, 10, 4}, {300, 40, 4}, {300, 40, 2}, {300, 120, 2}});
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(0x00FF00);
    p->SetDrawWidth(2);
    const QByteArray bytes = written(*p);
    std::vector<QPoint> starts;
    for (const auto& r : wmfRecords(bytes)) {
        // No MoveTo or LineTo at all: every outline is a whole Polyline record.
        EXPECT_NE(r.function, fn::LineTo);
        EXPECT_NE(r.function, fn::MoveTo);
        if (r.function != fn::Polyline) continue;
        const int n = r.word(0);
        ASSERT_GE(n, 2);
        starts.emplace_back(r.word(1), r.word(2));
        for (int i = 1; i < n; ++i)
            EXPECT_NE(QPoint(r.word(1 + 2 * i), r.word(2 + 2 * i)), QPoint(r.word(2 * i - 1), r.word(2 * i))) << "point " << i;
    }
    // The second figure ends in a plain line, yet it is still outlined from its own first point.
    EXPECT_EQ(starts, (std::vector<QPoint>{{20, 20}, {160, 40}})) << "each outline once, after the fill";
    p->Draw(&pic, true);
    // The page is drawn only after writing. Zero differences means the fill and both outlines
    // match the page.
    EXPECT_EQ(differences(played(bytes, QSize(kWidth, kHeight), QRect(0, 0, kWidth, kHeight)), 1, {}), 0);
}

TEST_F(MetafileAsOnThePageTest, PictureShapeShowsItsPictureWithoutOutline)
{
    QImage img(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, x < 10 ? qRgb(0, 160, 0) : qRgb(200, 40, 90));
    auto p = box(40, 40, 240, 180, TypeDraw::Picture);
    p->SetPicture(platform::gdi::Picture::fromImage(img));
    p->SetForeColor(0x0000FF);
    p->SetFillStyle(FillStyle::Solid);
    p->SetFillColor(0xFF0000);
    p->Draw(&pic, true);
    const QImage file = played(written(*p), QSize(kWidth, kHeight), QRect(0, 0, kWidth, kHeight));
    // The picture's left half is qRgb(0,160,0), read back as 0x00A000, and (60,100) lies in the
    // left half of the 40..240 box.
    EXPECT_EQ(colourAt(file, 60, 100), 0x00A000);
    // (41,41) is a corner pixel, where an outline in the fore colour would show.
    EXPECT_EQ(colourAt(file, 41, 41), 0x00A000) << "no outline over the picture";
    // The allowance 2*(200+140) = 680 is one pixel per unit of the box's perimeter.
    EXPECT_LE(differences(file, 1, {}), 2 * (200 + 140)) << "edges aside";

    Document::Wireframe = true;
    // In wireframe, the picture shape writes nothing that inks, so the ink box over the whole
    // image is empty.
    EXPECT_EQ(inkBox(played(written(*p), QSize(kWidth, kHeight), QRect(0, 0, kWidth, kHeight)), QRect(0, 0, kWidth, kHeight)), QRect())
        << "nothing of it in the wireframe view, as on the page";
}

TEST_F(PathMetafileTest, APictureShapeTooLargeForAPictureOfItsSizeIsInTheFileCoarser)
{
    // 5000 x 4000 units: more pixels than a fill picture is made with.
    QImage img(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, x < 10 ? qRgb(0, 160, 0) : qRgb(200, 40, 90));
    auto p = box(0, 0, 5000, 4000, TypeDraw::Picture);
    p->SetPicture(platform::gdi::Picture::fromImage(img));
    platform::wmf::MetafileDC mf;
    mf.setWindowOrg(QPoint(0, 0));
    // The window matches the 5000 x 4000 box, so the file spans exactly the shape.
    mf.setWindowExt(QSize(5000, 4000));
    p->DrawInMetafile(mf);
    const QByteArray bytes = mf.data();
    // Stretched over the shape's box, the picture's halves where they belong.
    const auto records = wmfRecords(bytes);
    QRect covered;
    for (const auto& r : records)
        if (r.function == fn::StretchDib) covered |= QRect(r.word(10), r.word(9), r.word(8), r.word(7));
    EXPECT_EQ(covered, QRect(0, 0, 5000, 4000));
    // At 250 x 200 one pixel spans 20 units. x = 60 is unit 1200, in the left half, and x = 190 is
    // unit 3800, in the right half.
    gdi::RasterDC dc(QSize(250, 200));
    ASSERT_TRUE(platform::wmf::play(bytes, dc, QRect(0, 0, 250, 200)));
    const QImage shown = dc.ownImage();
    EXPECT_EQ(colourAt(shown, 60, 100), 0x00A000);
    // 0x5A28C8 is qRgb(200,40,90) with red in the low byte.
    EXPECT_EQ(colourAt(shown, 190, 100), 0x5A28C8);
}
