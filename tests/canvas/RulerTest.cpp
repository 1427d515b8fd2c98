// The canvas rulers: their steps, depth, ticks and labels worked out for the
// units and views that matter, the guards against views no screen shows, and
// the drawing on a real surface (3-D frames, tick columns, labels, and the
// surface settings put back afterwards).
#include "canvas/RulerPainter.h"

#include "platform/sys/SysColors.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

using namespace Rulers;

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0x969696;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;

// A view whose page is twice the view's height: 50 / 2 = 25 units deep as
// long as the text width T is between 12.5 and 25.
RulerView viewIn(short unit, float zoom = 1)
{
    RulerView v;
    v.UnitScaleMode = unit;
    v.ZoomFactor = zoom;
    v.ViewYmin = 0;
    v.ViewYmax = 300;
    v.ExtYmin = 0;
    v.ExtYmax = 600;
    v.TwipsPerPixelX = 15;
    return v;
}
constexpr float kT = 15;

// Labels as (text, position along the ruler).
std::vector<std::pair<QString, float>> labelsAlong(const RulerLayout& L, bool vertical)
{
    std::vector<std::pair<QString, float>> out;
    for (const RulerLabel& l : L.Labels)
        out.emplace_back(l.Text, vertical ? l.y : l.x);
    return out;
}

const RulerLabel* labelAt(const RulerLayout& L, float pos, bool vertical)
{
    for (const RulerLabel& l : L.Labels)
        if (std::abs((vertical ? l.y : l.x) - pos) < 1e-3f)
            return &l;
    return nullptr;
}

// The ticks that cross the ruler at `pos`.
std::vector<RulerTick> ticksAt(const RulerLayout& L, float pos, bool vertical)
{
    std::vector<RulerTick> out;
    for (const RulerTick& t : L.Ticks)
        if (std::abs((vertical ? t.y1 : t.x1) - pos) < 1e-3f)
            out.push_back(t);
    return out;
}

// Where each tick starts across the ruler (its shallowest start wins).
float tickStart(const RulerLayout& L, float pos, bool vertical)
{
    float start = std::numeric_limits<float>::infinity();
    for (const RulerTick& t : ticksAt(L, pos, vertical))
        start = std::min(start, vertical ? t.x1 : t.y1);
    return start;
}

// A surface 400 x 300 pixels showing drawing units 1:1 from (left, top).
struct SurfaceFixture {
    platform::Surface s;
    explicit SurfaceFixture(float left = -50, float top = 0)
    {
        s.resize(400, 300);
        s.SetAutoRedraw(true);
        s.SetBackColor(kWhite);
        s.Scale(left, top, left + 400, top + 300);
    }
    int px(int x, int y) const
    {
        const QRgb c = s.image().pixel(x, y);
        return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
    }
    int count(const QRect& r, int colour) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += px(x, y) == colour;
        return n;
    }
    // The width of "Pix" in the ruler font at this scale.
    float rulerTextWidth()
    {
        const platform::text::StdFont kept = s.Font();
        s.Font().SetName(QStringLiteral("Small fonts"));
        s.Font().SetSize(6);
        s.Font().SetBold(false);
        const float t = s.TextWidth(QStringLiteral("Pix"));
        s.SetFont(kept);
        return t;
    }
};

} // namespace

TEST(RulerSteps, UnitTableAndZoomRule)
{
    struct Case {
        short unit;
        float zoom;
        float twips;
        int M;
        float m;
        short F;
        const char* text;
    } cases[] = {
        {3, 1, 15, 100, 10, 100, "Pix"},  {3, 2, 15, 100, 10, 100, "Pix"},
        {3, 1, 12, 80, 8, 100, "Pix"},    {5, 1, 15, 96, 9.6f, 1, "In"},
        {5, 0.5f, 15, 960, 96, 10, "In"}, {6, 1, 15, 378, 37.8f, 100, "mm"},
        {6, 0.25f, 15, 3780, 378, 1000, "mm"}, {1, 1, 15, 100, 10, 10, "Tw"},
    };
    for (const Case& c : cases) {
        RulerView v = viewIn(c.unit, c.zoom);
        v.TwipsPerPixelX = c.twips;
        const auto s = RulerStepsOf(v);
        ASSERT_TRUE(s) << c.unit;
        EXPECT_EQ(s->M, c.M) << c.unit << " zoom " << c.zoom;
        EXPECT_FLOAT_EQ(s->m, c.m) << c.unit << " zoom " << c.zoom;
        EXPECT_EQ(s->F, c.F) << c.unit << " zoom " << c.zoom;
        EXPECT_EQ(s->UnitText, QString::fromLatin1(c.text));
    }
}

TEST(RulerLayout, PixelsAtZoomOneFromMinus50)
{
    const RulerLayout L = LayOutRuler(1, viewIn(3), -50, 0, 400, 300, kT);
    ASSERT_TRUE(L.Drawn);
    EXPECT_FLOAT_EQ(L.D, 25);
    EXPECT_FLOAT_EQ(L.e, 1);
    ASSERT_TRUE(L.Frame);
    EXPECT_FLOAT_EQ(L.Frame->x1, -50);
    EXPECT_FLOAT_EQ(L.Frame->y1, 0);
    EXPECT_FLOAT_EQ(L.Frame->x2, 350);
    EXPECT_FLOAT_EQ(L.Frame->y2, 25);
    EXPECT_FLOAT_EQ(L.Corner.x1, -50);
    EXPECT_FLOAT_EQ(L.Corner.x2, -25);
    EXPECT_FLOAT_EQ(L.Corner.y2, 25);

    // Rightward from the origin to the view's edge, then leftward to 1000
    // units past the edge in whole numbers without the unit.
    std::vector<std::pair<QString, float>> expected = {{"0Pix", 0}, {"100", 100}, {"200", 200}, {"300", 300}};
    for (int x = 0; x >= -1000; x -= 100)
        expected.emplace_back(QString::number(x), float(x));
    EXPECT_EQ(labelsAlong(L, false), expected);
    for (const RulerLabel& l : L.Labels)
        EXPECT_FLOAT_EQ(l.y, 0);
    // The label follows its own tick, after the frame.
    EXPECT_EQ(L.Labels.front().TicksBefore, 1u);

    // A tick every 10 units from the last minor of the leftward run to the
    // last minor of the rightward one, each running down to the ruler's foot.
    std::set<int> xs;
    for (const RulerTick& t : L.Ticks) {
        EXPECT_FLOAT_EQ(t.x1, t.x2);
        EXPECT_FLOAT_EQ(t.y2, 25);
        EXPECT_FLOAT_EQ(t.x1, std::round(t.x1));
        xs.insert(int(t.x1));
    }
    std::set<int> every10;
    for (int x = -1100; x <= 400; x += 10)
        every10.insert(x);
    EXPECT_EQ(xs, every10);

    // Majors full depth, the fifth minor half deep, the others 0.4 of the depth.
    const std::pair<float, float> starts[] = {{0, 0},      {100, 0},     {10, 15},   {50, 12.5f}, {90, 15},
                                              {150, 12.5f}, {-10, 15},   {-50, 12.5f}, {-100, 0}, {-1050, 12.5f}};
    for (const auto& [x, start] : starts)
        EXPECT_FLOAT_EQ(tickStart(L, x, false), start) << "x " << x;
}

TEST(RulerLayout, InchesScrolledRightKeepTheEdgeOffset)
{
    const RulerView v = viewIn(5);
    const RulerLayout L = LayOutRuler(1, v, 123, 0, 400, 300, kT);
    ASSERT_GE(L.Labels.size(), 2u);
    EXPECT_EQ(L.Labels[0].Text, "1.3");
    EXPECT_FLOAT_EQ(L.Labels[0].x, 123);
    EXPECT_EQ(L.Labels[1].Text, "2.3");
    EXPECT_FLOAT_EQ(L.Labels[1].x, 219);
    EXPECT_FLOAT_EQ(tickStart(L, 123, false), 0);
    EXPECT_FLOAT_EQ(tickStart(L, 219, false), 0);
    // Minors keep the offset too: 9.6 apart, the fifth half deep.
    EXPECT_FLOAT_EQ(tickStart(L, 132.6f, false), 15);
    EXPECT_FLOAT_EQ(tickStart(L, 171, false), 12.5f);
    for (const RulerLabel& l : L.Labels)
        EXPECT_FALSE(l.Text.endsWith("In")) << l.Text.toStdString();
    // The leftward run still starts at the page origin, in whole inches.
    const RulerLabel* origin = labelAt(L, 0, false);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->Text, "0");

    // The left ruler does not scroll with the view's left edge: it counts from 0.
    const RulerLayout V = LayOutRuler(2, v, 123, 0, 400, 300, kT);
    ASSERT_TRUE(V.Frame);
    EXPECT_FLOAT_EQ(V.Frame->x1, 123);
    EXPECT_FLOAT_EQ(V.Frame->x2, 148);
    EXPECT_FLOAT_EQ(V.Frame->y2, 300);
    std::vector<std::pair<QString, float>> expected = {{"0In", 0}, {"1", 96}, {"2", 192}, {"3", 288}};
    for (int y = 0; y >= -960; y -= 96)
        expected.emplace_back(QString::number(y / 96), float(y));
    EXPECT_EQ(labelsAlong(V, true), expected);
    for (const RulerLabel& l : V.Labels)
        EXPECT_FLOAT_EQ(l.x, 123);
    EXPECT_FLOAT_EQ(tickStart(V, 96, true), 123);
    EXPECT_FLOAT_EQ(tickStart(V, 105.6f, true), 138);
    EXPECT_FLOAT_EQ(tickStart(V, 144, true), 135.5f);
}

TEST(RulerLayout, HalfZoomInInchesStepsByTen)
{
    const RulerLayout L = LayOutRuler(1, viewIn(5, 0.5f), 0, 0, 2000, 600, kT);
    EXPECT_FLOAT_EQ(L.e, 2);
    const RulerLabel* l0 = labelAt(L, 0, false);
    const RulerLabel* l1 = labelAt(L, 960, false);
    const RulerLabel* l2 = labelAt(L, 1920, false);
    ASSERT_TRUE(l0 && l1 && l2);
    EXPECT_EQ(l0->Text, "0In");
    EXPECT_EQ(l1->Text, "10");
    EXPECT_EQ(l2->Text, "20");
    EXPECT_FLOAT_EQ(tickStart(L, 96, false), 15);
    EXPECT_FLOAT_EQ(tickStart(L, 480, false), 12.5f);
    EXPECT_FLOAT_EQ(tickStart(L, 1056, false), 15);
    EXPECT_TRUE(ticksAt(L, 48, false).empty());
}

TEST(RulerLayout, MillimetresLabelEveryMillimetreTickOnBothRulersAndSides)
{
    const RulerView v = viewIn(6);
    for (short orientation : {1, 2}) {
        const bool vertical = orientation == 2;
        const RulerLayout L = LayOutRuler(orientation, v, -100, -100, 400, 300, kT);
        SCOPED_TRACE(vertical ? "left ruler" : "top ruler");

        // Labels every 37.8 units (every 10 mm) on both sides of the origin.
        const std::pair<float, const char*> labels[] = {{0, "0mm"},    {37.8f, "10"},   {75.6f, "20"},
                                                        {340.2f, "90"}, {-37.8f, "-10"}, {-378, "-100"},
                                                        {-415.8f, "-110"}};
        for (const auto& [pos, text] : labels) {
            const RulerLabel* l = labelAt(L, pos, vertical);
            ASSERT_TRUE(l) << pos;
            EXPECT_EQ(l->Text, text) << pos;
            // Each labelled minor also carries a full-depth tick.
            EXPECT_FLOAT_EQ(tickStart(L, pos, vertical), -100) << pos;
        }

        // A short tick at every 3.78 units from the far end of the leftward
        // run (-1134) to that of the rightward one (378): no gaps.
        std::vector<float> positions;
        for (const RulerTick& t : L.Ticks)
            positions.push_back(vertical ? t.y1 : t.x1);
        std::sort(positions.begin(), positions.end());
        for (int k = -300; k <= 100; ++k) {
            const float want = float(k * 3.78);
            const auto it = std::lower_bound(positions.begin(), positions.end(), want - 2e-3f);
            EXPECT_TRUE(it != positions.end() && *it <= want + 2e-3f) << "no tick at " << want;
        }
        // Tenths are 0.4 of the depth deep.
        EXPECT_FLOAT_EQ(tickStart(L, 3.78f, vertical), -85);
        EXPECT_FLOAT_EQ(tickStart(L, -3.78f, vertical), -85);
    }
}

TEST(RulerLayout, UnitsOutsideTheTableDrawNothing)
{
    for (short unit : {0, 2, 4, 7, -1}) {
        const RulerLayout L = LayOutRuler(1, viewIn(unit), -50, 0, 400, 300, kT);
        EXPECT_FALSE(L.Drawn) << unit;
        EXPECT_FALSE(L.Frame) << unit;
        EXPECT_TRUE(L.Ticks.empty() && L.Labels.empty()) << unit;
        EXPECT_FALSE(RulerStepsOf(viewIn(unit))) << unit;
    }

    // No rulers and no corner box; the ruler's font and black stay set.
    SurfaceFixture f;
    f.s.SetForeColor(kRed);
    f.s.Font().SetSize(12);
    const QImage before = f.s.image();
    for (short orientation : {1, 2, 3})
        PaintRuler(f.s, orientation, viewIn(0));
    EXPECT_EQ(f.s.image(), before);
    EXPECT_EQ(f.s.ForeColor(), kBlack);
    EXPECT_DOUBLE_EQ(f.s.Font().Size(), 6);
}

TEST(RulerLayout, DepthKeepsBetweenTextWidthAndTwiceIt)
{
    struct Case {
        int pageHeight, viewHeight;
        float T, D;
    } cases[] = {
        {250, 100, 12, 20},                // 50 / 2.5 = 20 lies in [12, 24]
        {500, 100, 12, 24},                // 10: too shallow for the text
        {500, 300, 12, 24},                // 30: deeper than twice the text
        {1000, 300, 10, 50.0f / 3.333f},  // the ratio is rounded to three decimals first
        {600, 0, 12, 24},                  // a view of no height
        {0, 300, 12, 24},                  // a page of no height
        {-600, 300, 12, 24},               // extents upside down
    };
    for (const Case& c : cases) {
        RulerView v = viewIn(3);
        v.ExtYmin = 1000;
        v.ExtYmax = 1000 + c.pageHeight;
        v.ViewYmin = -200;
        v.ViewYmax = -200 + c.viewHeight;
        EXPECT_FLOAT_EQ(RulerDepth(v, c.T), c.D) << c.pageHeight << "/" << c.viewHeight;
        EXPECT_FLOAT_EQ(LayOutRuler(3, v, 0, 0, 400, 300, c.T).D, c.D);
    }
    RulerView extreme = viewIn(3);
    extreme.ExtYmin = std::numeric_limits<int>::min();
    extreme.ExtYmax = std::numeric_limits<int>::max();
    extreme.ViewYmin = std::numeric_limits<int>::max();
    extreme.ViewYmax = std::numeric_limits<int>::min();
    EXPECT_FLOAT_EQ(RulerDepth(extreme, 12), 24);
}

TEST(RulerLayout, CornerOnlyForOtherOrientations)
{
    const RulerLayout L = LayOutRuler(3, viewIn(3), 10, 20, 400, 300, kT);
    EXPECT_TRUE(L.Drawn);
    EXPECT_FALSE(L.Frame);
    EXPECT_TRUE(L.Ticks.empty() && L.Labels.empty());
    EXPECT_FLOAT_EQ(L.Corner.x1, 10);
    EXPECT_FLOAT_EQ(L.Corner.y1, 20);
    EXPECT_FLOAT_EQ(L.Corner.x2, 35);
    EXPECT_FLOAT_EQ(L.Corner.y2, 45);
}

TEST(RulerLayout, ViewsNoScreenShowsStayBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Screens that give no step: the frames only.
    for (float twips : {0.0f, -15.0f, nan, inf, 1e30f}) {
        RulerView v = viewIn(3);
        v.TwipsPerPixelX = twips;
        for (short orientation : {1, 2}) {
            const RulerLayout L = LayOutRuler(orientation, v, -50, 0, 400, 300, kT);
            EXPECT_TRUE(L.Drawn && L.Frame) << twips;
            EXPECT_TRUE(L.Ticks.empty() && L.Labels.empty()) << twips;
        }
    }

    // Enormous or broken views: every run stops, well short of exhausting memory.
    struct Case {
        float SL, ST, SW, SH, zoom;
    } cases[] = {
        {0, 0, 1e30f, 1e30f, 1},  {-1e30f, -1e30f, 1e30f, 1e30f, 1}, {-1e9f, -1e9f, 10, 10, 1},
        {nan, nan, nan, nan, 1},  {0, 0, inf, inf, 1},                {-inf, -inf, 400, 300, 1},
        {-50, 0, 400, 300, 0},    {-50, 0, 400, 300, nan},            {-50, 0, 400, 300, -2},
        {-50, 0, 400, 300, 1e-45f}, {-50, 0, 400, 300, inf},
    };
    for (short unit : {3, 6}) {
        for (const Case& c : cases) {
            for (short orientation : {1, 2}) {
                const RulerLayout L = LayOutRuler(orientation, viewIn(unit, c.zoom), c.SL, c.ST, c.SW, c.SH, kT);
                EXPECT_LE(L.Ticks.size(), 200000u);
                EXPECT_LE(L.Labels.size(), L.Ticks.size() + 2);
                EXPECT_TRUE(std::isfinite(L.e) && L.e > 0);
            }
        }
    }
}

TEST(RulerFont, SmallFontsResolvesAndMeasures)
{
    // The name as the rulers spell it finds the registered "Small Fonts".
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Small fonts"));
    font.SetSize(6);
    EXPECT_TRUE(platform::text::hasFamily(font.Name()));
    EXPECT_EQ(QFontInfo(font.toQFont()).family().compare(QStringLiteral("Small Fonts"), Qt::CaseInsensitive), 0)
        << QFontInfo(font.toQFont()).family().toStdString();

    SurfaceFixture f;
    const float T = f.rulerTextWidth();
    EXPECT_GT(T, 5);
    EXPECT_LT(T, 30);
}

TEST(RulerPaint, TopRulerFrameTicksLabelsAndSettingsPutBack)
{
    SurfaceFixture f;
    platform::Surface& s = f.s;
    const RulerView v = viewIn(3);
    const float T = f.rulerTextWidth();
    const float D = LayOutRuler(1, v, -50, 0, 400, 300, T).D;
    ASSERT_GT(D, 8);

    // Settings a canvas may leave behind, none of which may reach the ruler.
    s.SetForeColor(kRed);
    s.Font().SetName(QStringLiteral("Arial"));
    s.Font().SetSize(12);
    s.Font().SetBold(true);
    s.SetDrawStyle(1);
    s.SetDrawWidth(3);
    s.SetDrawMode(6);
    s.SetFillStyle(0);
    s.SetFillColor(kGreen);

    PaintRuler(s, 1, v);

    const int face = platform::sys::translateColor(platform::sys::syscolor::ButtonFace);
    const int foot = s.pixelY(D);
    const int grey = s.pixelY(D - 1);
    // A column clear of ticks and labels (x = 155): the 3-D frame.
    const int col = s.pixelX(155);
    EXPECT_EQ(f.px(col, 0), kBlack);
    EXPECT_EQ(f.px(col, 1), kWhite);
    for (int y = 2; y < grey; ++y)
        EXPECT_EQ(f.px(col, y), face) << y;
    EXPECT_EQ(f.px(col, grey), kGrey);
    EXPECT_EQ(f.px(col, foot), kBlack);
    EXPECT_EQ(f.px(col, foot + 1), kWhite);
    // The right end runs off the view; the left end is the corner box's frame.
    EXPECT_EQ(f.px(0, foot / 2), kBlack);
    EXPECT_EQ(f.px(1, foot / 2), kWhite);
    EXPECT_EQ(f.px(s.pixelX(-50 + D - 1), foot / 2), kGrey);
    EXPECT_EQ(f.px(s.pixelX(-50 + D), foot / 2), kBlack);

    // A major tick is a black column through the whole depth; the 1st minor
    // starts at 0.6 of the depth, the 5th at half of it.
    for (int y = 0; y <= foot; ++y)
        EXPECT_EQ(f.px(s.pixelX(100), y), kBlack) << y;
    const auto minorTop = [&](float x) {
        int y = foot;
        while (y > 0 && f.px(s.pixelX(x), y - 1) == kBlack)
            --y;
        return y;
    };
    EXPECT_EQ(minorTop(110), s.pixelY(0.6f * D));
    EXPECT_EQ(minorTop(150), s.pixelY(D / 2));
    // Left of the origin, just clear of the corner box.
    ASSERT_LT(D, 29);
    EXPECT_EQ(minorTop(-20), s.pixelY(0.6f * D));

    // "0Pix" stands just right of the origin's tick in black.
    EXPECT_GT(f.count(QRect(s.pixelX(1), 2, s.pixelX(T) - s.pixelX(1), foot / 2), kBlack), 10);
    // Nothing below the ruler.
    EXPECT_EQ(f.count(QRect(0, foot + 1, 400, 300 - foot - 1), kWhite), 400 * (300 - foot - 1));

    EXPECT_EQ(s.ForeColor(), kRed);
    EXPECT_DOUBLE_EQ(s.Font().Size(), 12);
    EXPECT_EQ(s.Font().Name(), "Small fonts");
    EXPECT_FALSE(s.Font().Bold());
    EXPECT_EQ(s.DrawStyle(), 1);
    EXPECT_EQ(s.DrawWidth(), 3);
    EXPECT_EQ(s.DrawMode(), 6);
    EXPECT_EQ(s.FillStyle(), 0);
}

TEST(RulerPaint, LeftRulerThenCornerOnTop)
{
    SurfaceFixture f(-50, -20);
    platform::Surface& s = f.s;
    const RulerView v = viewIn(3);
    const float D = LayOutRuler(2, v, -50, -20, 400, 300, f.rulerTextWidth()).D;

    PaintRuler(s, 1, v);
    PaintRuler(s, 2, v);

    const int face = platform::sys::translateColor(platform::sys::syscolor::ButtonFace);
    const int side = s.pixelX(-50 + D);
    // A row clear of ticks and labels (y = 155): the left ruler's frame.
    const int row = s.pixelY(155);
    EXPECT_EQ(f.px(0, row), kBlack);
    EXPECT_EQ(f.px(1, row), kWhite);
    EXPECT_EQ(f.px(side / 2, row), face);
    EXPECT_EQ(f.px(s.pixelX(-50 + D - 1), row), kGrey);
    EXPECT_EQ(f.px(side, row), kBlack);
    EXPECT_EQ(f.px(side + 1, row), kWhite);
    // Ticks cross it from the right edge: the major at 100 right through,
    // the 5th minor from half its depth.
    for (int x = 0; x <= side; ++x)
        EXPECT_EQ(f.px(x, s.pixelY(100)), kBlack) << x;
    EXPECT_EQ(f.px(side / 2 - 2, s.pixelY(150)), face);
    EXPECT_EQ(f.px(side / 2 + 2, s.pixelY(150)), kBlack);

    // The corner box was drawn last, so nothing of either ruler shows in it.
    const int top = s.pixelY(-20);
    const int bottom = s.pixelY(-20 + D);
    EXPECT_EQ(f.px(side / 2, top), kBlack);
    EXPECT_EQ(f.px(side / 2, top + 1), kWhite);
    EXPECT_EQ(f.count(QRect(2, top + 2, side - 4, bottom - top - 4), face), (side - 4) * (bottom - top - 4));
    // The page origin's tick of the top ruler runs on beside it.
    EXPECT_EQ(f.px(s.pixelX(0), top + 2), kBlack);
}
