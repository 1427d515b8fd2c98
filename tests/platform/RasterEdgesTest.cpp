// Block transfers whose rectangles leave the surfaces: a destination cut by
// the surface's edges (or starting left of or above it, or larger than it)
// must get exactly the pixels the same transfer lays on a surface large
// enough, cropped; a source partly off its surface leaves the pixels that
// would come from outside as they were.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GradientFill.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/RasterDC.h"
#include "DcTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

using dctest::noise;

// Odd sizes, so that no halving or rounding lands on an edge by luck.
constexpr int kW = 23, kH = 17;
// Room around the surface for the reference: more than any rectangle reaches.
constexpr int kPad = 90;

// One transfer with every destination coordinate moved by `shift` (device
// pixels, the destination maps one to one). The brush origin moves with it.
using Transfer = std::function<bool(DeviceContext& dst, QPoint shift)>;

// The transfer on the real surface, and on a padded copy of it whose
// surroundings are noise too, cropped back.
// `tolerance`: the most a colour byte may differ, for Qt's smooth sampling,
// whose fixed-point steps depend on where the picture lands.
void expectSameAsOnALargerSurface(const Transfer& t, const std::string& what, int tolerance = 0)
{
    const QImage start = noise(kW, kH, 77);
    QImage small = start;
    RasterDC a(&small);
    QImage large = noise(kW + 2 * kPad, kH + 2 * kPad, 78);
    {
        QPainter p(&large);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(kPad, kPad, start);
    }
    RasterDC b(&large);
    const bool okSmall = t(a, QPoint(0, 0));
    const bool okLarge = t(b, QPoint(kPad, kPad));
    EXPECT_EQ(okSmall, okLarge) << what;
    const QImage cropped = large.copy(kPad, kPad, kW, kH);
    auto near = [tolerance](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
            && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    int first = -1;
    for (int i = 0; i < kW * kH && first < 0; ++i)
        if (!near(cropped.pixel(i % kW, i / kW), small.pixel(i % kW, i / kW))) first = i;
    if (first >= 0) {
        ADD_FAILURE() << what << ": first differing pixel (" << first % kW << ", " << first / kW << ") "
                      << std::hex << small.pixel(first % kW, first / kW) << " against " << cropped.pixel(first % kW, first / kW);
    }
}

struct Rect {
    int x, y, w, h;
};

std::string describe(const char* name, const Rect& d, const Rect& s)
{
    return std::string(name) + " dst " + std::to_string(d.x) + "," + std::to_string(d.y) + " " + std::to_string(d.w) + "x"
        + std::to_string(d.h) + " src " + std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.w) + "x"
        + std::to_string(s.h);
}

// Destination rectangles: straddling each edge, starting before the surface,
// larger than it, one pixel wide or high, and mirrored (negative extents).
std::vector<Rect> destinations(std::mt19937& rng, bool signedExtents)
{
    std::vector<Rect> out = {
        {-5, 3, 12, 6}, {18, 3, 12, 6}, {4, -7, 9, 11}, {4, 12, 9, 11}, {-10, -10, 50, 40},
        {-3, 5, 1, 9},  {22, 5, 1, 9},  {6, -1, 9, 1},  {6, 16, 9, 1},  {-1, -1, kW + 2, kH + 2},
    };
    std::uniform_int_distribution<int> pos(-30, 40), ext(1, 30);
    for (int i = 0; i < 30; ++i) out.push_back({pos(rng), pos(rng), ext(rng), ext(rng)});
    if (signedExtents)
        for (std::size_t i = 0, n = out.size(); i < n; i += 3) out.push_back({out[i].x + out[i].w, out[i].y, -out[i].w, out[i].h});
    return out;
}

QImage tile8()
{
    return noise(8, 8, 5);
}

} // namespace

TEST(RasterEdges, CopiesAndStretchesCutByTheSurfaceEqualACropOfALargerOne)
{
    const QImage sourceImage = noise(13, 11, 3);
    const Brush pattern = Brush::pattern(tile8());
    struct Mode {
        const char* name;
        std::uint32_t code;
        int stretch;
        bool stretched;
    };
    const Mode modes[] = {
        {"copy", rop::SrcCopy, sbm::ColorOnColor, false},
        {"invert", rop::SrcInvert, sbm::ColorOnColor, false},
        {"merge with pattern", rop::MergeCopy, sbm::ColorOnColor, false},
        {"stretch nearest", rop::SrcCopy, sbm::ColorOnColor, true},
        {"stretch halftone", rop::SrcCopy, sbm::Halftone, true},
        {"stretch erase", rop::SrcErase, sbm::ColorOnColor, true},
    };
    std::mt19937 rng(4242);
    for (const Mode& m : modes) {
        for (const Rect& d : destinations(rng, m.stretched)) {
            std::uniform_int_distribution<int> sext(1, 13), spos(0, 5);
            Rect s{spos(rng), spos(rng), m.stretched ? sext(rng) * (rng() % 4 ? 1 : -1) : d.w, m.stretched ? sext(rng) : d.h};
            if (!m.stretched) {
                // Within the source, so that only the destination is cut.
                s.w = std::min(d.w, 13 - s.x);
                s.h = std::min(d.h, 11 - s.y);
            }
            const Rect dd = m.stretched ? d : Rect{d.x, d.y, s.w, s.h};
            expectSameAsOnALargerSurface(
                [&](DeviceContext& dst, QPoint shift) {
                    QImage img = sourceImage;
                    RasterDC src(&img);
                    dst.setStretchBltMode(m.stretch);
                    dst.select(pattern);
                    dst.setBrushOrg(QPoint(3, 5) + shift);
                    if (!m.stretched) return bitBlt(dst, dd.x + shift.x(), dd.y + shift.y(), dd.w, dd.h, &src, s.x, s.y, m.code);
                    return stretchBlt(dst, dd.x + shift.x(), dd.y + shift.y(), dd.w, dd.h, &src, s.x, s.y, s.w, s.h, m.code);
                },
                describe(m.name, dd, s));
        }
    }
}

TEST(RasterEdges, PatternFillsCutByTheSurfaceKeepTheirTilesInPlace)
{
    struct Fill {
        const char* name;
        Brush brush;
        std::uint32_t code;
    };
    const Fill fills[] = {
        {"pattern copy", Brush::pattern(tile8()), rop::PatCopy},
        {"pattern invert", Brush::pattern(tile8()), rop::PatInvert},
        {"hatch", Brush::hatch(hs::DiagCross, 0x2050A0), rop::PatCopy},
        {"destination invert", Brush::solid(0), rop::DstInvert},
    };
    std::mt19937 rng(7);
    for (const Fill& f : fills)
        for (const Rect& d : destinations(rng, true))
            for (const QPoint org : {QPoint(0, 0), QPoint(-3, 6), QPoint(13, -21)})
                expectSameAsOnALargerSurface(
                    [&](DeviceContext& dst, QPoint shift) {
                        dst.select(f.brush);
                        dst.setBkColor(0x00FFEE);
                        dst.setBrushOrg(org + shift);
                        return patBlt(dst, d.x + shift.x(), d.y + shift.y(), d.w, d.h, f.code);
                    },
                    describe(f.name, d, {org.x(), org.y(), 0, 0}));
}

TEST(RasterEdges, PictureTransfersCutByTheSurfaceEqualACropOfALargerOne)
{
    const QImage picture = noise(9, 7, 11);
    std::mt19937 rng(99);
    for (const bool bottomUp : {false, true})
        for (const Rect& d : destinations(rng, true)) {
            const Rect s{int(rng() % 3), int(rng() % 3), 1 + int(rng() % 6), 1 + int(rng() % 4)};
            expectSameAsOnALargerSurface(
                [&](DeviceContext& dst, QPoint shift) {
                    dst.setStretchBltMode(sbm::ColorOnColor);
                    return stretchDIBits(dst, d.x + shift.x(), d.y + shift.y(), d.w, d.h, s.x, s.y, s.w, s.h, picture,
                                         bottomUp, rop::SrcCopy);
                },
                describe(bottomUp ? "bottom-up picture" : "top-down picture", d, s));
        }
}

TEST(RasterEdges, BlendsCutByTheSurfaceEqualACropOfALargerOne)
{
    const QImage sourceImage = noise(13, 11, 21);
    std::mt19937 rng(5);
    for (const bool stretched : {false, true})
        for (const Rect& d : destinations(rng, false)) {
            Rect s{int(rng() % 4), int(rng() % 4), 0, 0};
            s.w = stretched ? 1 + int(rng() % (13 - s.x)) : std::min(d.w, 13 - s.x);
            s.h = stretched ? 1 + int(rng() % (11 - s.y)) : std::min(d.h, 11 - s.y);
            const Rect dd = stretched ? d : Rect{d.x, d.y, s.w, s.h};
            expectSameAsOnALargerSurface(
                [&](DeviceContext& dst, QPoint shift) {
                    QImage img = sourceImage;
                    RasterDC src(&img);
                    dst.setStretchBltMode(sbm::ColorOnColor);
                    BlendFunction f;
                    f.sourceConstantAlpha = 90;
                    return alphaBlend(dst, dd.x + shift.x(), dd.y + shift.y(), dd.w, dd.h, src, s.x, s.y, s.w, s.h, f);
                },
                describe(stretched ? "stretched blend" : "blend", dd, s));
        }
}

TEST(RasterEdges, ParallelogramsCutByTheSurfaceEqualACropOfALargerOne)
{
    const QImage sourceImage = noise(10, 8, 31);
    const std::vector<std::array<QPoint, 3>> corners = {
        {QPoint(-6, -4), QPoint(14, -1), QPoint(-3, 12)},
        {QPoint(15, 2), QPoint(30, 9), QPoint(12, 20)},
        {QPoint(4, 4), QPoint(5, 4), QPoint(4, 30)},   // one pixel wide
        {QPoint(-40, 8), QPoint(60, 8), QPoint(-40, 9)}, // one pixel high, wider than the surface
    };
    for (const auto& c : corners)
        for (const int mode : {sbm::ColorOnColor, sbm::Halftone})
            expectSameAsOnALargerSurface(
                [&](DeviceContext& dst, QPoint shift) {
                    QImage img = sourceImage;
                    RasterDC src(&img);
                    dst.setStretchBltMode(mode);
                    return plgBlt(dst, {c[0] + shift, c[1] + shift, c[2] + shift}, src, 0, 0, 10, 8);
                },
                describe(mode == sbm::Halftone ? "smooth parallelogram" : "parallelogram",
                         {c[0].x(), c[0].y(), c[1].x(), c[2].y()}, {0, 0, 10, 8}),
                mode == sbm::Halftone ? 12 : 0);
}

TEST(RasterEdges, GradientsCutByTheSurfaceEqualACropOfALargerOne)
{
    std::mt19937 rng(3);
    for (const bool vertical : {false, true})
        for (const Rect& d : destinations(rng, false)) {
            expectSameAsOnALargerSurface(
                [&](DeviceContext& dst, QPoint shift) {
                    const TriVertex v[2] = {{d.x + shift.x(), d.y + shift.y(), 0xFF00, 0x1000, 0x8000, 0},
                                            {d.x + d.w + shift.x(), d.y + d.h + shift.y(), 0x0000, 0xF000, 0x2000, 0}};
                    const GradientRect r{0, 1};
                    return gradientFill(dst, v, std::span<const GradientRect>(&r, 1), vertical ? gradient::RectV : gradient::RectH);
                },
                describe(vertical ? "vertical gradient" : "horizontal gradient", d, {0, 0, 0, 0}));
        }
}

// Source rectangles partly off the source surface: the pixels that would come
// from outside stay as they were, the others are what a source padded with
// any colour gives. Two paddings tell the two kinds of pixel apart.
TEST(RasterEdges, SourcePixelsOffTheSourceSurfaceLeaveTheDestinationAlone)
{
    const QImage sourceImage = noise(12, 10, 41);
    const QImage start = noise(kW, kH, 42);
    struct Case {
        Rect d, s;
    };
    const std::vector<Case> cases = {
        {{2, 2, 10, 8}, {-4, -3, 10, 8}},   // above and left of the source
        {{2, 2, 10, 8}, {6, 5, 10, 8}},     // below and right
        {{0, 0, 20, 16}, {-2, 3, 6, 8}},    // stretched up
        {{0, 0, 7, 5}, {-6, -6, 24, 21}},   // shrunk, sticking out on every side
        {{20, 1, -15, 14}, {9, -2, 6, 14}}, // mirrored
        {{3, 3, 1, 12}, {-1, 0, 2, 12}},    // one pixel wide
        {{-4, 6, 30, 1}, {-5, 8, 30, 3}},   // one pixel high, cut by the destination too
    };
    for (const std::uint32_t code : {rop::SrcCopy, rop::SrcInvert, rop::NotSrcCopy})
        for (const Case& c : cases) {
            const std::string what = describe("source outside", c.d, c.s);
            auto run = [&](const QImage& source, QPoint offset) {
                QImage img = source, out = start;
                RasterDC src(&img), dst(&out);
                dst.setStretchBltMode(sbm::ColorOnColor);
                stretchBlt(dst, c.d.x, c.d.y, c.d.w, c.d.h, &src, c.s.x + offset.x(), c.s.y + offset.y(), c.s.w, c.s.h, code);
                return out;
            };
            const QImage got = run(sourceImage, {0, 0});
            QImage padA(12 + 80, 10 + 80, QImage::Format_RGB32), padB = padA;
            padA.fill(qRgb(0, 0, 0));
            padB.fill(qRgb(255, 255, 255));
            for (QImage* p : {&padA, &padB}) {
                QPainter painter(p);
                painter.drawImage(40, 40, sourceImage);
            }
            const QImage a = run(padA, {40, 40}), b = run(padB, {40, 40});
            int outside = 0, inside = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        ++outside;
                        ASSERT_EQ(got.pixel(x, y), start.pixel(x, y)) << what << " at " << x << "," << y;
                    } else {
                        inside += a.pixel(x, y) != start.pixel(x, y);
                        ASSERT_EQ(got.pixel(x, y), a.pixel(x, y)) << what << " at " << x << "," << y;
                    }
                }
            EXPECT_GT(outside, 0) << what;
            EXPECT_GT(inside, 0) << what;
        }
}
