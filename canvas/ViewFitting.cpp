/*
 * Turns a page size into scroll extents and window limits, then keeps a requested view window
 * inside them. ComputePageExtents must run first, since Fit, ScrollBars and Zoomed all read what
 * it sets. The Zoomed and Scrolled results are not fitted. ScrollBars is the only non-const
 * method: it stores ScrollScale, and the Scrolled methods divide bar values by whatever scale the
 * last ScrollBars call chose. Sums are taken in 64 bits and clamped back to int, so extreme
 * coordinates saturate instead of wrapping.
 */
#include "canvas/ViewFitting.h"

#include "platform/rt/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace canvas {

int Nearest(double v)
{
    if (!std::isfinite(v)) return 0;
    const double r = platform::rt::roundHalfEven(v);
    // Example: 2.5 rounds to 2 and 3.5 to 4, 1e10 saturates to the int maximum, and NaN or
    // infinity gives 0.
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

namespace {

int clampInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Pushes one axis of the window back into the extents, or centres it on them
// when it is wider than the largest window.
void place(int& lo, int& hi, int size, int maxSize, int extLo, int extHi)
{
    // A window too large to push in is centred on the extents' midpoint instead, keeping its size.
    if (size > maxSize) {
        const int c = Nearest((double(extHi) + extLo) / 2);
        lo = Nearest(c - size / 2.0);
        hi = Nearest(c + size / 2.0);
        return;
    }
    // Each shift needs one edge out and the other in, so a window straddling both edges of the
    // extents stays where it is.
    if (lo < extLo && hi < extHi) {
        hi = clampInt(std::int64_t(hi) + extLo - lo);
        lo = extLo;
    }
    if (hi > extHi && lo > extLo) {
        lo = clampInt(std::int64_t(lo) + extHi - hi);
        hi = extHi;
    }
}

} // namespace

void ViewFitting::ComputePageExtents(int W, int H)
{
    // Example, portrait 100 x 200 page: X runs from -100 to 200, Y from -40 to 240.
    if (W < H) {
        ExtXmin = clampInt(-std::int64_t(W));
        ExtXmax = clampInt(2 * std::int64_t(W));
        ExtYmin = Nearest(-0.2 * H);
        ExtYmax = Nearest(1.2 * H);
    } else {
        ExtXmin = Nearest(-0.2 * W);
        ExtXmax = Nearest(1.2 * W);
        ExtYmin = Nearest(-0.5 * H);
        ExtYmax = Nearest(1.5 * H);
    }
    MinWindowWidth = 1;
    MinWindowHeight = 1;
    // A degenerate page still leaves room for the smallest window.
    MaxWindowWidth = std::max(1, clampInt((std::int64_t(ExtXmax) - std::abs(std::int64_t(ExtXmin))) * 10));
    // For that page, (200 - 100) * 10 gives a width limit of 1000 and (240 - 40) * 10 a height
    // limit of 2000.
    MaxWindowHeight = std::max(1, clampInt((std::int64_t(ExtYmax) - std::abs(std::int64_t(ExtYmin))) * 10));
}

void ViewFitting::Fit(ViewWindow& v) const
{
    const int cx = Nearest((double(v.Xmax) + v.Xmin) / 2);
    const int cy = Nearest((double(v.Ymax) + v.Ymin) / 2);
    int w = clampInt(std::int64_t(v.Xmax) - v.Xmin);
    int h = clampInt(std::int64_t(v.Ymax) - v.Ymin);

    if (w > MaxWindowWidth)
        w = MaxWindowWidth;
    else if (w < MinWindowWidth)
        w = MinWindowWidth;
    if (h > MaxWindowHeight)
        h = MaxWindowHeight;
    else if (h < MinWindowHeight)
        h = MinWindowHeight;

    // An unusable aspect (a control of no size) counts as square.
    const float aspect = std::isfinite(WindowAspect) && WindowAspect > 0 ? WindowAspect : 1.0f;
    // Example, aspect 0.75: a 100 x 50 window has ratio 0.5, not above 0.75, so its height grows
    // to 75 and may pass the limit, leaving place to centre it.
    if (float(h) / float(w) > aspect)
        w = std::max(1, Nearest(h / double(aspect)));
    else
        h = std::max(1, Nearest(w * double(aspect)));

    v.Xmin = Nearest(cx - w / 2.0);
    v.Xmax = Nearest(cx + w / 2.0);
    v.Ymin = Nearest(cy - h / 2.0);
    v.Ymax = Nearest(cy + h / 2.0);

    place(v.Xmin, v.Xmax, w, MaxWindowWidth, ExtXmin, ExtXmax);
    place(v.Ymin, v.Ymax, h, MaxWindowHeight, ExtYmin, ExtYmax);

    // A one-unit window centred on a half rounds both edges to one value.
    if (v.Xmax <= v.Xmin) v.Xmax = v.Xmin + 1;
    if (v.Ymax <= v.Ymin) v.Ymax = v.Ymin + 1;
}

float ViewFitting::ZoomFactorOf(const ViewWindow& v) const
{
    const double h = double(v.Ymax) - v.Ymin;
    // A window with no height or inverted edges gives 1 instead of dividing by zero.
    if (h <= 0) return 1;
    const double z = (double(ExtYmax) - ExtYmin) / h;
    return float(platform::rt::roundHalfEven(z * 1000) / 1000);
}

void ViewFitting::ScrollBars(const ViewWindow& v, ScrollBarSettings& horizontal, ScrollBarSettings& vertical)
{
    const std::int64_t w = std::int64_t(v.Xmax) - v.Xmin;
    const std::int64_t h = std::int64_t(v.Ymax) - v.Ymin;
    horizontal = ScrollBarSettings{};
    vertical = ScrollBarSettings{};
    horizontal.Visible = w < std::int64_t(ExtXmax) - ExtXmin;
    vertical.Visible = h < std::int64_t(ExtYmax) - ExtYmin;
    // Pages whose bottom extent is at most 2000 get ten bar steps per unit.
    ScrollScale = ExtYmax <= 2000 ? 10 : 1;
    const std::int64_t s = ScrollScale;

    if (vertical.Visible) {
        // The value tracks the bottom edge, so it runs from ExtYmin plus h, where the top touches
        // ExtYmin, up to ExtYmax.
        vertical.Max = clampInt(s * ExtYmax);
        vertical.Min = clampInt(s * (ExtYmin + h));
        vertical.SmallChange = clampInt(h);
        // At scale 10, 9h steps move 0.9 of the window and h steps a tenth; at scale 1 both move a
        // whole window.
        vertical.LargeChange = clampInt(s == 10 ? 9 * h : h);
        // Visible means the window is lower than the extents, so Min < Max.
        vertical.Value = clampInt(std::clamp<std::int64_t>(s * v.Ymax, vertical.Min, vertical.Max));
    }
    if (horizontal.Visible) {
        horizontal.Min = clampInt(s * ExtXmin);
        horizontal.Max = clampInt(s * (ExtXmax - w));
        horizontal.SmallChange = clampInt(w);
        horizontal.LargeChange = clampInt(s == 10 ? 9 * w : w);
        horizontal.Value = clampInt(std::clamp<std::int64_t>(s * v.Xmin, horizontal.Min, horizontal.Max));
    }
}

ViewWindow ViewFitting::ScrolledHorizontally(const ViewWindow& v, int barValue) const
{
    const std::int64_t w = std::int64_t(v.Xmax) - v.Xmin;
    ViewWindow r = v;
    // Example: bar value 1235 at scale 10 gives 123.5, which rounds to 124; the max keeps a zero
    // scale from dividing by zero.
    r.Xmin = Nearest(double(barValue) / std::max(1, ScrollScale));
    r.Xmax = clampInt(r.Xmin + w);
    return r;
}

ViewWindow ViewFitting::ScrolledVertically(const ViewWindow& v, int barValue) const
{
    const std::int64_t h = std::int64_t(v.Ymax) - v.Ymin;
    ViewWindow r = v;
    r.Ymax = Nearest(double(barValue) / std::max(1, ScrollScale));
    r.Ymin = clampInt(r.Ymax - h);
    return r;
}

ViewWindow ViewFitting::Zoomed(const ViewWindow& v, float fact) const
{
    if (!std::isfinite(fact) || fact <= 0) return v;
    const double inverse = 1.0 / double(fact);
    // Example: factor 2 turns a 400 x 300 window into 200 x 150 about the same centre.
    int w = Nearest((double(v.Xmax) - v.Xmin) * inverse);
    int h = Nearest((double(v.Ymax) - v.Ymin) * inverse);
    // The floor resets both sides, so with aspect 0.5 the window becomes 40 wide and 20 high.
    if (h < 20) {
        const float aspect = std::isfinite(WindowAspect) && WindowAspect > 0 ? WindowAspect : 1.0f;
        h = 20;
        w = Nearest(20 / double(aspect));
    }
    const int cx = Nearest((double(v.Xmax) + v.Xmin) / 2);
    const int cy = Nearest((double(v.Ymax) + v.Ymin) / 2);
    return ViewWindow{Nearest(cx - w / 2.0), Nearest(cx + w / 2.0), Nearest(cy - h / 2.0), Nearest(cy + h / 2.0)};
}

}
