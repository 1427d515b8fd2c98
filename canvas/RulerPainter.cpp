#include "canvas/RulerPainter.h"

#include "platform/rt/Conversions.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Surface.h"

#include <algorithm>
#include <cmath>

namespace Rulers {

namespace {

// A run (one direction of one ruler) stops after this many ticks, so that a
// view of absurd width cannot stall the repaint or exhaust memory. Real views
// need a few thousand at most.
constexpr int kRunTickLimit = 100000;

// Slack, in steps, when counting the positions of a run: single-precision
// steps such as 9.6 or 3.78 must not lose the position that lands on the end.
constexpr double kStepSlack = 1e-4;

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0x969696;

// How many positions from `from` in steps of `step` do not pass `to`
// (in the step's direction), at most `cap`.
int stepCount(double from, double to, double step, int cap)
{
    if (step == 0 || !std::isfinite(step) || !std::isfinite(from) || cap <= 0)
        return 0;
    const double q = (to - from) / step;
    if (std::isnan(q) || q < -kStepSlack)
        return 0;
    if (q >= double(cap))
        return cap;
    return std::min(cap, int(std::floor(q + kStepSlack)) + 1);
}

QString oneDecimal(double v)
{
    return platform::rt::generalFormat(platform::rt::roundHalfEven(v * 10.0) / 10.0,
                                       platform::rt::NumberKind::Double);
}

QString wholeNumber(double v)
{
    return platform::rt::generalFormat(platform::rt::roundHalfEven(v), platform::rt::NumberKind::Double);
}

// Collects one run's ticks and labels into the layout and keeps its budget.
class Run {
public:
    explicit Run(RulerLayout& layout) : layout_(layout) {}

    bool full() const { return used_ >= kRunTickLimit; }
    int left() const { return kRunTickLimit - used_; }

    void tick(double x1, double y1, double x2, double y2)
    {
        if (full())
            return;
        ++used_;
        layout_.Ticks.push_back({float(x1), float(y1), float(x2), float(y2)});
    }
    void label(QString text, double x, double y)
    {
        layout_.Labels.push_back({std::move(text), float(x), float(y), layout_.Ticks.size()});
    }

private:
    RulerLayout& layout_;
    int used_ = 0;
};

// The per-run numbers shared by both rulers.
struct Grade {
    double M, m, F, D;
    bool mm;
    QString unit;

    double value(double v) const { return v / M * F; }
};

// Top ruler, from `start` in steps of `dir` * M up to `limit` (inclusive).
// The rightward run labels its majors to one decimal with the unit at the
// origin; the leftward run uses whole numbers throughout.
void horizontalRun(RulerLayout& L, const Grade& g, double start, double limit, int dir, double ST)
{
    Run run(L);
    const double D = g.D;
    const int majors = stepCount(start, limit, dir * g.M, kRunTickLimit);
    for (int i = 0; i < majors && !run.full(); ++i) {
        const float x = float(start + dir * double(i) * g.M);
        run.tick(x, ST, x, ST + D);
        if (dir > 0)
            run.label(x == 0 ? oneDecimal(g.value(x)) + g.unit : oneDecimal(g.value(x)), x, ST);
        else
            run.label(wholeNumber(g.value(x)), x, ST);
        const double first = x + dir * g.m;
        const int minors = stepCount(first, x + dir * g.M, dir * g.m, run.left());
        for (int j = 0; j < minors && !run.full(); ++j) {
            const float p = float(first + dir * double(j) * g.m);
            const int counter = j + 1;
            run.tick(p, counter == 5 ? ST + D / 2 : ST + 0.6 * D, p, ST + D);
            if (!g.mm)
                continue;
            // The tenths of the minor step: around p on the rightward run,
            // from the major out to p on the leftward one.
            const double tenth = g.m / 10;
            const double kFrom = dir > 0 ? p - g.m : x;
            const double kTo = dir > 0 ? p + g.m : p;
            const double kStep = dir > 0 ? tenth : -tenth;
            const int shorts = stepCount(kFrom, kTo, kStep, run.left());
            for (int k = 0; k < shorts; ++k) {
                const float kx = float(kFrom + double(k) * kStep);
                run.tick(kx, ST + 0.6 * D, kx, ST + D);
            }
            run.tick(p, ST, p, ST + D);
            run.label(wholeNumber(g.value(p)), p, ST);
        }
    }
}

// Left ruler, from 0 in steps of `dir` * M up to `limit` (inclusive); whole
// numbers, the unit at the origin on the downward run only.
void verticalRun(RulerLayout& L, const Grade& g, double limit, int dir, double SL)
{
    Run run(L);
    const double D = g.D;
    const int majors = stepCount(0, limit, dir * g.M, kRunTickLimit);
    for (int i = 0; i < majors && !run.full(); ++i) {
        const float y = float(dir * double(i) * g.M);
        run.tick(SL, y, SL + D, y);
        run.label(dir > 0 && y == 0 ? wholeNumber(g.value(y)) + g.unit : wholeNumber(g.value(y)), SL, y);
        const double first = y + dir * g.m;
        const int minors = stepCount(first, y + dir * g.M, dir * g.m, run.left());
        for (int j = 0; j < minors && !run.full(); ++j) {
            const float p = float(first + dir * double(j) * g.m);
            const int counter = j + 1;
            run.tick(counter == 5 ? SL + D / 2 : SL + 0.6 * D, p, SL + D, p);
            if (!g.mm)
                continue;
            run.tick(SL, p, SL + D, p);
            run.label(wholeNumber(g.value(p)), SL, p);
            // The tenths of the minor step from the major out to p.
            const double kStep = dir * g.m / 10;
            const int shorts = stepCount(y, p, kStep, run.left());
            for (int k = 0; k < shorts; ++k) {
                const float ky = float(y + double(k) * kStep);
                run.tick(SL + 0.6 * D, ky, SL + D, ky);
            }
        }
    }
}

} // namespace

std::optional<RulerSteps> RulerStepsOf(const RulerView& view)
{
    double base = 0;
    RulerSteps s;
    switch (view.UnitScaleMode) {
    case 1:
        base = 1000;
        s.F = 10;
        s.UnitText = QStringLiteral("Tw");
        break;
    case 3:
        base = platform::rt::roundHalfEven(double(view.TwipsPerPixelX) * 100.0 / 1.5);
        s.F = 100;
        s.UnitText = QStringLiteral("Pix");
        break;
    case 5:
        base = 1440.0 / 1.5;
        s.F = 1;
        s.UnitText = QStringLiteral("In");
        break;
    case 6:
        base = 5670.0 / 1.5;
        s.F = 100;
        s.UnitText = QStringLiteral("mm");
        break;
    default:
        return std::nullopt;
    }
    // A screen that reports no sensible twips per pixel leaves no step to draw.
    const double major = platform::rt::roundHalfEven(base / 10.0);
    s.M = std::isfinite(major) && major > 0 && major <= 1.0e8 ? int(major) : 0;
    s.m = float(s.M) / 10.0f;
    if (view.ZoomFactor < 1) {
        s.M *= 10;
        s.m *= 10;
        s.F = short(s.F * 10);
    }
    return s;
}

float RulerDepth(const RulerView& view, float textWidthOfPix)
{
    const double T = textWidthOfPix;
    const double viewHeight = double(view.ViewYmax) - double(view.ViewYmin);
    const double pageHeight = double(view.ExtYmax) - double(view.ExtYmin);
    if (viewHeight == 0)
        return float(2 * T);
    const double z = platform::rt::roundHalfEven(pageHeight / viewHeight * 1000.0) / 1000.0;
    if (z == 0 || !std::isfinite(z))
        return float(2 * T);
    double D = 50.0 / z;
    if (T > D)
        D = 2 * T;
    else if (2 * T < D)
        D = 2 * T;
    return float(D);
}

RulerLayout LayOutRuler(short orientation, const RulerView& view, float SL, float ST, float SW, float SH,
                        float textWidthOfPix)
{
    RulerLayout L;
    const std::optional<RulerSteps> steps = RulerStepsOf(view);
    if (!steps)
        return L;
    L.Drawn = true;
    L.Steps = *steps;
    L.D = RulerDepth(view, textWidthOfPix);
    // One screen pixel in drawing units; a zoom that is no scale at all falls back to one unit.
    const float zoom = view.ZoomFactor;
    const float inset = zoom > 0 && std::isfinite(zoom) ? 1.0f / zoom : 1.0f;
    L.e = std::isfinite(inset) && inset > 0 ? inset : 1.0f;
    L.Corner = {SL, ST, SL + L.D, ST + L.D};

    const Grade g{double(L.Steps.M), double(L.Steps.m), double(L.Steps.F), double(L.D),
                  view.UnitScaleMode == 6, L.Steps.UnitText};
    const bool graduated = L.Steps.M > 0 && L.Steps.m > 0;

    if (orientation == 1) {
        L.Frame = RulerBox{SL, ST, SL + SW, ST + L.D};
        if (graduated) {
            // The rightward run starts at the view's left edge when that lies
            // right of the page origin, keeping the edge's offset from M.
            horizontalRun(L, g, SL > 0 ? double(SL) : 0.0, double(SL) + double(SW), 1, ST);
            horizontalRun(L, g, 0.0, double(SL) - 1000.0, -1, ST);
        }
    } else if (orientation == 2) {
        L.Frame = RulerBox{SL, ST, SL + L.D, ST + SH};
        if (graduated) {
            verticalRun(L, g, double(ST) + double(SH), 1, SL);
            verticalRun(L, g, double(ST) - 1000.0, -1, SL);
        }
    }
    return L;
}

namespace {

// A raised 3-D frame: button face, then a grey, a white and a black box
// outline, so that white shows inside the top and left edges and grey inside
// the right and bottom ones.
void drawFrame(platform::Surface& pic, const RulerBox& b, float e)
{
    using Box = platform::Surface::LineBox;
    pic.Line(b.x1, b.y1, b.x2, b.y2, platform::sys::syscolor::ButtonFace, Box::BF);
    pic.Line(b.x1 + e, b.y1 + e, b.x2 - e, b.y2 - e, kGrey, Box::B);
    pic.Line(b.x1 + e, b.y1 + e, b.x2, b.y2, kWhite, Box::B);
    pic.Line(b.x1, b.y1, b.x2, b.y2, kBlack, Box::B);
}

} // namespace

void PaintRuler(platform::Surface& pic, short orientation, const RulerView& view)
{
    platform::text::StdFont& font = pic.Font();
    const double keptSize = font.Size();
    const int keptFore = pic.ForeColor();

    pic.SetForeColor(kBlack);
    font.SetName(QStringLiteral("Small fonts"));
    font.SetSize(6);
    font.SetItalic(false);
    font.SetBold(false);
    font.SetStrikethrough(false);
    font.SetUnderline(false);

    if (!RulerStepsOf(view))
        return;

    // Whatever pen the canvas left behind (a rubber band's invert mode, a
    // dashed or wide pen, a solid fill) must not reach the rulers.
    const short keptWidth = pic.DrawWidth();
    const short keptStyle = pic.DrawStyle();
    const short keptMode = pic.DrawMode();
    const short keptFill = pic.FillStyle();
    pic.SetDrawWidth(1);
    pic.SetDrawStyle(0);
    pic.SetDrawMode(13);
    pic.SetFillStyle(1);

    const RulerLayout L = LayOutRuler(orientation, view, pic.ScaleLeft(), pic.ScaleTop(), pic.ScaleWidth(),
                                      pic.ScaleHeight(), pic.TextWidth(QStringLiteral("Pix")));
    if (L.Frame)
        drawFrame(pic, *L.Frame, L.e);
    // The leftward and upward runs reach far past the view; a tick wholly on
    // one side of the visible window (widened by a pixel for the rounding to
    // pixels) would draw nothing, so it is skipped.
    const QSize pixels = pic.innerSize();
    const float padX = pixels.width() > 0 ? std::abs(pic.ScaleWidth()) / float(pixels.width()) : 0.0f;
    const float padY = pixels.height() > 0 ? std::abs(pic.ScaleHeight()) / float(pixels.height()) : 0.0f;
    const float left = std::min(pic.ScaleLeft(), pic.ScaleLeft() + pic.ScaleWidth()) - padX;
    const float right = std::max(pic.ScaleLeft(), pic.ScaleLeft() + pic.ScaleWidth()) + padX;
    const float top = std::min(pic.ScaleTop(), pic.ScaleTop() + pic.ScaleHeight()) - padY;
    const float bottom = std::max(pic.ScaleTop(), pic.ScaleTop() + pic.ScaleHeight()) + padY;
    auto outside = [&](const RulerTick& t) {
        return (t.x1 < left && t.x2 < left) || (t.x1 > right && t.x2 > right) || (t.y1 < top && t.y2 < top) ||
               (t.y1 > bottom && t.y2 > bottom);
    };
    std::size_t next = 0;
    auto drawTicksUpTo = [&](std::size_t end) {
        for (; next < end && next < L.Ticks.size(); ++next) {
            const RulerTick& t = L.Ticks[next];
            if (!outside(t))
                pic.Line(t.x1, t.y1, t.x2, t.y2, kBlack);
        }
    };
    for (const RulerLabel& label : L.Labels) {
        drawTicksUpTo(label.TicksBefore);
        pic.SetCurrentX(label.x);
        pic.SetCurrentY(label.y);
        pic.Print(label.Text);
    }
    drawTicksUpTo(L.Ticks.size());
    drawFrame(pic, L.Corner, L.e);

    pic.SetDrawWidth(keptWidth);
    pic.SetDrawStyle(keptStyle);
    pic.SetDrawMode(keptMode);
    pic.SetFillStyle(keptFill);
    font.SetSize(keptSize);
    pic.SetForeColor(keptFore);
}

} // namespace Rulers
