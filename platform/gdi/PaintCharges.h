#pragma once
// What painting costs a picture from outside: the charges of the paint
// budget, in one place.
//
// Why. A metafile is a list of drawing calls, and a small file can ask for a
// great deal of paint: tens of thousands of fills over the whole picture, an
// outline of countless edges, a wide pen in millions of dashes, a 2 x 2
// picture stretched smoothly over 10,000 x 10,000 pixels. Playing one (an
// imported picture, a picture block of a drawing, a picture shape's file)
// therefore runs on a budget, and stops once the budget is spent.
//
// The unit. A unit is about a nanosecond of paint on one core: a pixel of a
// plain fill or copy costs one. Each kind of work is charged what it was
// measured to take against that, so that the budget bounds time whatever
// the file is made of. The charges are estimates made before the work, from
// the call's geometry alone; they never change what is painted.
//
// What is charged, and where. Every raster call of a DeviceContext on a
// budget goes through DeviceContext::spendPaint, which takes the box the
// call may paint (clipped to the surface), kPerCall, and an extra amount
// for the work that grows with something other than the box:
//   - fills by scan lines (DeviceContext::coverFill, and the crowded wide
//     outlines of coverStroke): kPerEdge an edge, kPerCrossing a crossing of
//     an edge with a row;
//   - one-pixel outlines (walkStraightStroke, coverStroke): kPerWalkedPixel
//     for each pixel the walk visits;
//   - wide outlines stroked by Qt (coverStroke): a unit for every
//     kEdgePairsPerUnit pairs of edges that meet in a row, and perDash for
//     each dash, up to kMostDashes of them;
//   - text (DeviceContext text output): kPerTextCall a call;
//   - blits (Blit.cpp): kPerHalftonePixel for each destination pixel of a
//     halftone stretch, perPlgBltPixel for each pixel a parallelogram
//     transfer covers; other transfers and AlphaBlend the box alone;
//   - gradients (GradientFill.cpp): rectangles their box, triangles
//     kPerTrianglePixel more for each pixel of it.
// A context with no budget (the default: the canvas, exports, prints)
// charges nothing and skips working out the extras; a context on a budget
// makes no kept coverage, so that it pays in drawing order.
//
// The budget. The players (WmfPlayer, EmfPlayer, through PaintBudget in
// PlayerSupport.h) give one playing playBudget(target): the target covered
// kPlayTargetTimes over and kPlayAllowance besides, well above what any
// real picture was seen to spend. The context's own budget comes back
// afterwards.
//
// When it runs out. The call that cannot pay paints nothing and fails, the
// budget drops to nothing, every later call fails, and the player stops,
// saying it stopped at the budget (not at a malformed record). Import and
// a picture shape's file then refuse the picture with words that say it
// draws more than a picture may; a picture block in a drawing stays as it
// was read, shown as a crossed box and saved back unchanged, and the user
// is told once. Nothing is half drawn and reported as done.
//
// Changing a charge. Measure the kind of work against a plain fill on the
// same core (bench_hostile_inputs has crafted metafiles of each kind: many
// full fills, many texts, zig-zag polygons and lines, dotted wide lines,
// halftone stretches), change the figure here, and run bench_hostile_inputs
// before and after: every case should still stop or finish within its
// goal. Tests pin the charges by their effect: the player tests (a number of
// full fills that plays and one that does not), DcDrawTest (outlines pay for
// the pixels they walk and each dash), ScanFillTest (edges and crossings),
// GradientTest (triangles), BlitTest (halftone stretches, parallelograms)
// and DrawTest (small and far-shrunk pictures pay twice).
#include <QPointF>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform::gdi::charge {

// Every call, whatever it covers: a file of countless tiny drawings (a
// glyph run, a mask of a pixel) stays bounded too.
constexpr std::int64_t kPerCall = 256;

// A scan fill sets up and sorts each edge (as much as 16 painted pixels) and
// steps each crossing of an edge with a row, keeps it in order and may close
// a run there (as much as 8).
constexpr std::int64_t kPerEdge = 16;
constexpr std::int64_t kPerCrossing = 8;

// A one-pixel outline goes across rows, a cache line a pixel: each pixel it
// walks costs four painted by a fill.
constexpr std::int64_t kPerWalkedPixel = 4;

// Qt's stroke of a wide outline grows with the square of the edges a row
// meets: a unit for this many of those pairs.
constexpr std::int64_t kEdgePairsPerUnit = 8;

// A dash of a pen `dw` pixels wide is an outline of its own, two ends and
// their curves, laid by Qt's stroker and scanned: measured 2.5 to 5 us for
// pens 2 to 6 pixels wide, 8 to 12 us at 20, up to 16 us at 40.
constexpr std::int64_t perDash(int dw)
{
    return 3000 + 400 * std::int64_t(std::clamp(dw, 1, 64));
}

// The most dashes and gaps charged for one outline; a crowded outline of
// more is drawn solid instead.
constexpr double kMostDashes = double(1 << 22);

// Laying out and painting glyphs costs far more than their pixels.
constexpr std::int64_t kPerTextCall = 4096;

// A halftone stretch first scales the whole source to the destination's
// size, off the surface too: some 10 ns and 4 bytes a destination pixel.
constexpr std::int64_t kPerHalftonePixel = 16;

// A parallelogram transfer takes each pixel it covers through a transform:
// Qt's smooth transform takes 10 to 30 ns a pixel, but 50 to 65 from a
// picture under 4 pixels on a side or shrunk to under an eighth of its size
// (most pixels then fetched from afar).
constexpr std::int64_t kPerPlgBltPixel = 32;
constexpr std::int64_t kPerPlgBltPixelFar = 64;

// What a parallelogram transfer costs for each pixel it covers, laying a
// picture of `source` pixels over the parallelogram at device points p0, p1,
// p2 (upper-left, upper-right, lower-left).
inline std::int64_t perPlgBltPixel(QSize source, QPointF p0, QPointF p1, QPointF p2)
{
    const double across = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    const double down = std::hypot(p2.x() - p0.x(), p2.y() - p0.y());
    const int w = std::abs(source.width()), h = std::abs(source.height());
    const bool fetchedFar = w < 4 || h < 4 || !(across * 8 >= w) || !(down * 8 >= h);
    return fetchedFar ? kPerPlgBltPixelFar : kPerPlgBltPixel;
}

// Each pixel of a gradient triangle's box is weighed from three corners:
// some ten times what a pixel of a rectangle's costs, the box included.
constexpr std::int64_t kPerTrianglePixel = 9;

// One playing of a picture onto `target`: the target covered this many
// times over, and this much besides, enough for any real picture.
constexpr std::int64_t kPlayTargetTimes = 32;
constexpr std::int64_t kPlayAllowance = std::int64_t(1) << 26;

inline std::int64_t playBudget(const QRect& target)
{
    return kPlayTargetTimes * std::int64_t(target.width()) * target.height() + kPlayAllowance;
}

} // namespace platform::gdi::charge
