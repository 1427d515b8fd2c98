// The recorder gathers lines drawn call after call into whole polylines and
// cuts picture fills into bands of equal rows. Whatever ends a gathered run
// (a pen, a draw mode, a background, a mapping, another primitive) must end
// it, and a picture cut into pieces must land pixel for pixel where the
// screen puts it: played back, the file shows what drawing directly shows.
#include "DcTestSupport.h"
#include "WmfTestSupport.h"
#include "support/ExternalTools.h"

#include "platform/gdi/RasterDC.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/Records.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace platform::gdi;
using platform::wmf::MetafileDC;
namespace fn = platform::wmf::fn;
using namespace dctest;
using namespace wmftest;

namespace {

using Scene = std::function<void(DeviceContext&)>;

// One logical unit a pixel, as the player lays a 200 x 200 window on a
// 200 x 200 surface.
QImage drawnDirectly(const Scene& scene)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt(QSize(kSize, kSize));
    dc.setViewportExt(QSize(kSize, kSize));
    scene(dc);
    return img;
}

QByteArray recorded(const Scene& scene)
{
    MetafileDC mf;
    mf.setMapMode(mm::Anisotropic);
    mf.setWindowExt(QSize(kSize, kSize));
    scene(mf);
    return mf.data();
}

QImage played(const QByteArray& bytes)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    EXPECT_TRUE(platform::wmf::play(bytes, dc, QRect(0, 0, kSize, kSize)));
    return img;
}

std::string firstDifference(const QImage& a, const QImage& b)
{
    const auto diff = changed(a, b);
    if (diff.empty()) return "none";
    return std::to_string(diff.size()) + " pixels, first at " + std::to_string(diff.front().x()) + ","
        + std::to_string(diff.front().y());
}

int count(const std::vector<WmfRecord>& records, std::uint16_t function)
{
    int n = 0;
    for (const WmfRecord& r : records) n += r.function == function;
    return n;
}

} // namespace

TEST(MetafileRecorderRuns, EveryStateChangeEndsAGatheredRunOfLines)
{
    // Lines that cross a coloured band, so that a draw mode shows.
    auto begin = [](DeviceContext& dc, const Pen& pen) {
        dc.fillRect(0, 80, 200, 120, Brush::solid(0x30C0F0));
        dc.select(pen);
        dc.moveTo(QPoint(10, 20));
        dc.lineTo(QPoint(60, 150));
        dc.lineTo(QPoint(110, 30));
    };
    // Along the axes, where dashes written as lines of their own land on the
    // screen's pixels exactly.
    auto finish = [](DeviceContext& dc) {
        dc.lineTo(QPoint(110, 170));
        dc.lineTo(QPoint(190, 170));
    };
    const Pen solid = Pen::create(ps::Solid, 1, 0x0000C0), dashed = Pen::create(ps::Dash, 1, 0x0000C0);
    struct Case {
        const char* what;
        std::function<void(DeviceContext&)> change;
        Pen pen;
        // Before the lines: a saved state with another mapping.
        bool savedFirst = false;
    };
    const std::vector<Case> cases = {
        {"pen colour", [](DeviceContext& dc) { dc.select(Pen::create(ps::Solid, 1, 0x00A000)); }, solid},
        {"pen width", [](DeviceContext& dc) { dc.select(Pen::create(ps::Solid, 5, 0x0000C0)); }, solid},
        {"dash style", [](DeviceContext& dc) { dc.select(Pen::create(ps::Dot, 1, 0x0000C0)); }, solid},
        {"odd dash table on a thin geometric pen",
         [](DeviceContext& dc) { dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 1, 0x0000C0, {5, 2, 1})); },
         solid},
        {"draw mode", [](DeviceContext& dc) { dc.setRop2(r2::XorPen); }, solid},
        {"draw mode that inverts", [](DeviceContext& dc) { dc.setRop2(r2::Not); }, solid},
        {"background under dashes", [](DeviceContext& dc) { dc.setBkColor(0x00FFFF); }, dashed},
        {"background mode under dashes", [](DeviceContext& dc) { dc.setBkMode(bk::Transparent); }, dashed},
        {"window origin", [](DeviceContext& dc) { dc.setWindowOrg(QPoint(-7, 5)); }, solid},
        {"window extent", [](DeviceContext& dc) { dc.setWindowExt(QSize(150, 220)); }, solid},
        {"a state restored", [](DeviceContext& dc) { dc.restore(-1); }, solid, true},
        {"a filled box drawn over the first lines",
         [](DeviceContext& dc) {
             dc.select(Brush::solid(0x808080));
             dc.rectangle(40, 40, 100, 100);
         },
         solid},
        {"a polyline of another pen between",
         [](DeviceContext& dc) {
             const QPoint across[] = {{5, 100}, {195, 95}};
             const Pen kept = dc.select(Pen::create(ps::Solid, 3, 0x00C000));
             dc.polyline(across);
             dc.select(kept);
             dc.moveTo(QPoint(110, 30));
         },
         solid},
        // On the first line: a pixel written before that line would vanish under it.
        {"a pixel set between", [](DeviceContext& dc) { dc.setPixel(QPoint(35, 85), 0x0000FF); }, solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scene scene = [&](DeviceContext& dc) {
            if (c.savedFirst) {
                dc.save();
                dc.setWindowOrg(QPoint(9, -6));
            }
            begin(dc, c.pen);
            c.change(dc);
            finish(dc);
        };
        const Scene unchanged = [&](DeviceContext& dc) {
            if (c.savedFirst) {
                dc.save();
                dc.setWindowOrg(QPoint(9, -6));
            }
            begin(dc, c.pen);
            finish(dc);
        };
        const QImage direct = drawnDirectly(scene);
        ASSERT_NE(direct, drawnDirectly(unchanged)) << "the change shows";
        const QByteArray bytes = recorded(scene);
        const QImage replay = played(bytes);
        EXPECT_EQ(replay, direct) << firstDifference(replay, direct);
    }
}

// A line drawn in several calls starts its dashes afresh at each call on the
// screen; the recorder, which gathers the calls into one run, must too.
TEST(MetafileRecorderRuns, DashesStartAfreshAtEachCallAsOnTheScreen)
{
    const std::vector<std::pair<const char*, Pen>> pens = {
        {"stock dashes", Pen::create(ps::Dash, 1, 0x0000C0)},
        {"thin pen, odd table", Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 1, 0x0000C0, {5, 2, 1})},
        {"thin pen, even table", Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 1, 0x0000C0, {5, 3})},
        {"wide pen, stock dots", Pen::ext(ps::Geometric | ps::Dot | ps::EndCapFlat, 3, 0x0000C0)},
    };
    for (const auto& [what, pen] : pens) {
        SCOPED_TRACE(what);
        const Scene scene = [&](DeviceContext& dc) {
            dc.select(pen);
            dc.moveTo(QPoint(10, 20));
            dc.lineTo(QPoint(97, 20));
            dc.lineTo(QPoint(190, 20));
            dc.lineTo(QPoint(190, 103));
            const QPoint rest[] = {{190, 180}, {23, 180}};
            dc.polylineTo(rest);
        };
        const QImage direct = drawnDirectly(scene);
        const QImage replay = played(recorded(scene));
        EXPECT_EQ(replay, direct) << firstDifference(replay, direct);
    }
}

TEST(MetafileRecorderRuns, LinesUnderOneStateGoOutAsOnePolyline)
{
    // Call after call, and through a move: one record per figure, none for
    // the zero-length segments.
    MetafileDC mf;
    mf.select(Pen::create(ps::Solid, 2, 0x0000C0));
    mf.moveTo(QPoint(10, 10));
    mf.lineTo(QPoint(50, 10));
    mf.lineTo(QPoint(50, 10));
    mf.lineTo(QPoint(50, 60));
    mf.moveTo(QPoint(100, 100));
    mf.lineTo(QPoint(150, 120));
    mf.lineTo(QPoint(150, 120));
    mf.lineTo(QPoint(170, 90));
    const auto records = wmfRecords(mf.data());
    ASSERT_EQ(count(records, fn::Polyline), 2);
    std::vector<std::vector<int>> lines;
    for (const WmfRecord& r : records)
        if (r.function == fn::Polyline) {
            std::vector<int> words;
            for (int i = 0; i < r.params.size() / 2; ++i) words.push_back(r.word(i));
            lines.push_back(words);
        }
    EXPECT_EQ(lines[0], (std::vector<int>{3, 10, 10, 50, 10, 50, 60}));
    EXPECT_EQ(lines[1], (std::vector<int>{3, 100, 100, 150, 120, 170, 90}));
}

// Picture fills go out as bitmap pieces cut to the outline, one per band of
// equal rows. Played back, the picture lies under the outline exactly where
// the screen's fill of the same outline lies, and nowhere else.
TEST(MetafileRecorderRuns, PictureFillsCutIntoBandsLandWhereTheScreenFills)
{
    QImage picture(150, 140, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x, 60 + y, (7 * x + 3 * y) % 256));
    const QPoint at(25, 30);
    struct Case {
        const char* what;
        std::vector<QPoint> outline;
        std::vector<int> counts;
        int fillMode = fill::Alternate;
        int pieces = 0; // bitmap records, when it matters
    };
    const std::vector<Case> cases = {
        {"a box: one band", {{40, 40}, {120, 40}, {120, 90}, {40, 90}}, {4}},
        {"two boxes of equal spans with a gap of rows between",
         {{40, 40}, {120, 40}, {120, 60}, {40, 60}, {40, 80}, {120, 80}, {120, 100}, {40, 100}}, {4, 4}},
        {"a comb: gaps within the rows",
         {{30, 40}, {170, 40}, {170, 120}, {150, 120}, {150, 60}, {130, 60}, {130, 120}, {110, 120}, {110, 60},
          {90, 60}, {90, 120}, {70, 120}, {70, 60}, {50, 60}, {50, 120}, {30, 120}},
         {16}},
        {"one row high", {{30, 70}, {160, 70}, {160, 71}, {30, 71}}, {4}},
        {"one column wide", {{90, 35}, {91, 35}, {91, 160}, {90, 160}}, {4}},
        {"one pixel", {{90, 90}, {91, 90}, {91, 91}, {90, 91}}, {4}},
        {"a diamond: every row its own band", {{100, 35}, {160, 100}, {100, 165}, {40, 100}}, {4}},
        {"a star, holes under the alternate rule", {{100, 10}, {130, 190}, {10, 60}, {190, 60}, {70, 190}}, {5}},
        {"a star, filled under the winding rule", {{100, 10}, {130, 190}, {10, 60}, {190, 60}, {70, 190}}, {5},
         fill::Winding},
        {"beyond the picture on every side", {{5, 5}, {195, 5}, {195, 195}, {5, 195}}, {4}},
        {"two boxes side by side", {{40, 40}, {80, 40}, {80, 90}, {40, 90}, {80, 40}, {130, 40}, {130, 90}, {80, 90}}, {4, 4},
         fill::Alternate, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto outline = [&](DeviceContext& dc) {
            dc.setPolyFillMode(c.fillMode);
            dc.beginPath();
            dc.polyPolygon(c.outline, c.counts);
            dc.endPath();
        };
        // The screen: where a fill of the outline lands, the picture's pixel.
        QImage expected = drawnDirectly([&](DeviceContext& dc) {
            dc.select(Brush::solid(0));
            dc.select(Pen::null());
            outline(dc);
            dc.fillPath();
        });
        int inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const QPoint p = QPoint(x, y) - at;
                const bool filled = colourAt(expected, x, y) == 0;
                const bool onPicture = picture.rect().contains(p);
                expected.setPixel(x, y, filled && onPicture ? picture.pixel(p) : 0xFFFFFFFFu);
                inside += filled && onPicture;
            }
        ASSERT_GT(inside, 0);
        const QByteArray bytes = recorded([&](DeviceContext& dc) {
            outline(dc);
            ASSERT_TRUE(static_cast<MetafileDC&>(dc).fillPathWithImage(picture, at));
        });
        const QImage replay = played(bytes);
        EXPECT_EQ(replay, expected) << firstDifference(replay, expected);
        if (c.pieces) {
            EXPECT_EQ(count(wmfRecords(bytes), fn::StretchDib), c.pieces);
        }
        // Every piece is at least two pixels each way in the file, for the
        // players that draw nothing of a thinner bitmap.
        for (const WmfRecord& r : wmfRecords(bytes))
            if (r.function == fn::StretchDib) {
                EXPECT_GE(r.word(4), 2) << "source width";
                EXPECT_GE(r.word(3), 2) << "source height";
            }
    }
}

// The same pieces read by another program: each band's colours where they belong.
TEST(MetafileRecorderRuns, AnotherReaderDrawsThinPicturePiecesToo)
{
    QString wmf2gd;
    ASSERT_TRUE(testsupport::installed("wmf2gd", "libwmf-bin", wmf2gd));
    QTemporaryDir dir;
    const QString file = dir.filePath("bands.wmf"), png = dir.filePath("bands.png");
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(qRgb(200, 20, 20));
    {
        MetafileDC mf(file);
        mf.setMapMode(mm::Anisotropic);
        mf.setWindowExt(QSize(kSize, kSize));
        // The picture's corners fix the size another reader gives it.
        mf.setPixel(QPoint(0, 0), 0xFFFFFF);
        mf.setPixel(QPoint(kSize - 1, kSize - 1), 0xFFFFFF);
        const QPoint row[] = {{20, 50}, {180, 50}, {180, 51}, {20, 51}};
        const QPoint column[] = {{100, 80}, {101, 80}, {101, 190}, {100, 190}};
        for (const auto* shape : {row, column}) {
            mf.beginPath();
            mf.polygon(std::span<const QPoint>(shape, 4));
            mf.endPath();
            ASSERT_TRUE(mf.fillPathWithImage(picture, QPoint(0, 0)));
        }
        ASSERT_TRUE(mf.close());
    }
    QString error;
    const QImage drawn = testsupport::drawnByWmf2gd(wmf2gd, file, png, kSize, kSize, &error);
    ASSERT_FALSE(drawn.isNull()) << error.toStdString();
    auto reddish = [&](int x, int y) {
        const QPoint p(x * drawn.width() / kSize, y * drawn.height() / kSize);
        const QRgb c = drawn.pixel(p);
        return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90;
    };
    auto anyRedNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (reddish(x + dx, y + dy)) return true;
        return false;
    };
    EXPECT_TRUE(anyRedNear(60, 50)) << "the one-row piece";
    EXPECT_TRUE(anyRedNear(140, 50)) << "the one-row piece";
    EXPECT_TRUE(anyRedNear(100, 120)) << "the one-column piece";
    EXPECT_TRUE(anyRedNear(100, 170)) << "the one-column piece";
    EXPECT_FALSE(anyRedNear(60, 120)) << "nothing beside the pieces";
}

// Hatch fills go out as their lines cut to the outline; played back they
// cover what the screen's hatch brush covers, with its gaps left as they were.
TEST(MetafileRecorderRuns, HatchFillsCutToTheOutlineLandWhereTheScreenHatches)
{
    const std::vector<std::pair<const char*, std::vector<QPoint>>> outlines = {
        {"box", {{40, 40}, {121, 40}, {121, 91}, {40, 91}}},
        {"diamond", {{100, 35}, {160, 100}, {100, 165}, {40, 100}}},
        {"star", {{100, 10}, {130, 190}, {10, 60}, {190, 60}, {70, 190}}},
        {"one row high", {{30, 70}, {160, 70}, {160, 71}, {30, 71}}},
    };
    const QPoint origin(3, -5);
    for (const auto& [what, outline] : outlines)
        for (int hatch = hs::Horizontal; hatch <= hs::DiagCross; ++hatch) {
            SCOPED_TRACE(testing::Message() << what << ", hatch " << hatch);
            auto path = [&](DeviceContext& dc) {
                dc.beginPath();
                dc.polygon(outline);
                dc.endPath();
            };
            const QImage direct = drawnDirectly([&](DeviceContext& dc) {
                dc.setBkMode(bk::Transparent);
                dc.setBrushOrg(origin);
                dc.select(Brush::hatch(hatch, 0x2040C0));
                dc.select(Pen::null());
                path(dc);
                dc.fillPath();
            });
            const QImage replay = played(recorded([&](DeviceContext& dc) {
                path(dc);
                ASSERT_TRUE(static_cast<MetafileDC&>(dc).fillPathWithHatch(hatch, 0x2040C0, origin));
            }));
            EXPECT_EQ(replay, direct) << firstDifference(replay, direct);
        }
}

// Each flag of a font, alone and after another text drawn with the plain
// font (so that the recorder must write a font anew): played back, the text
// is the screen's, and each flag shows.
TEST(MetafileRecorderRuns, FontFlagsReachThePlayer)
{
    auto font = [](const std::function<void(LogFont&)>& set) {
        LogFont f;
        f.height = -22;
        f.faceName = QStringLiteral("Arial");
        set(f);
        return f;
    };
    const std::vector<std::pair<const char*, LogFont>> fonts = {
        {"bold", font([](LogFont& f) { f.weight = 700; })},
        {"italic", font([](LogFont& f) { f.italic = true; })},
        {"underline", font([](LogFont& f) { f.underline = true; })},
        {"strikeout", font([](LogFont& f) { f.strikeOut = true; })},
        {"turned", font([](LogFont& f) { f.escapement = 900; })},
        {"turned the other way", font([](LogFont& f) { f.escapement = -450; })},
        {"narrow", font([](LogFont& f) { f.width = 5; })},
        {"taller", font([](LogFont& f) { f.height = -30; })},
        {"another face", font([](LogFont& f) { f.faceName = QStringLiteral("Courier New"); })},
    };
    const LogFont plain = font([](LogFont&) {});
    for (const auto& [what, f] : fonts) {
        SCOPED_TRACE(what);
        auto scene = [&](const LogFont& second) {
            return [&, second](DeviceContext& dc) {
                dc.setBkMode(bk::Transparent);
                dc.setTextColor(0x802000);
                dc.select(plain);
                dc.textOut(QPoint(10, 10), QStringLiteral("Plain"));
                dc.select(second);
                dc.textOut(QPoint(60, 100), QStringLiteral("Flag"));
            };
        };
        const QImage direct = drawnDirectly(scene(f));
        ASSERT_NE(direct, drawnDirectly(scene(plain))) << "the flag shows";
        const QImage replay = played(recorded(scene(f)));
        EXPECT_EQ(replay, direct) << firstDifference(replay, direct);
    }
}
