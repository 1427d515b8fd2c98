#include "canvas/KeptPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace canvas {

namespace {

bool isWhole(double v)
{
    return std::isfinite(v) && std::floor(v) == v && std::abs(v) < double(std::int64_t(1) << 40);
}

// The surface's scale places a point at (x - left) * pixels / width, halves
// to even. Moving `left` shifts every point by the same whole number of
// pixels only when (old left - new left) * pixels / width is whole; and,
// since halves go to the even neighbour, an odd shift keeps the rounding
// only when no point can fall on a half, that is when the scale's
// denominator is odd.
std::optional<int> ScaleShift(double oldLeft, double newLeft, double width, int pixels)
{
    if (!isWhole(oldLeft) || !isWhole(newLeft) || !isWhole(width) || width <= 0 || pixels <= 0) return std::nullopt;
    const std::int64_t w = std::int64_t(width);
    const std::int64_t num = (std::int64_t(oldLeft) - std::int64_t(newLeft)) * pixels;
    if (num % w != 0) return std::nullopt;
    const std::int64_t shift = num / w;
    const std::int64_t denominator = w / std::gcd(w, std::int64_t(pixels));
    if (denominator % 2 == 0 && shift % 2 != 0) return std::nullopt;
    return int(shift);
}

bool sameSettings(const PaintInputs& a, const PaintInputs& b, bool withSelection)
{
    return a.size == b.size && a.before == b.before && a.world.MapMode == b.world.MapMode &&
           a.world.WindowExtX == b.world.WindowExtX && a.world.WindowExtY == b.world.WindowExtY &&
           a.world.ViewportExtX == b.world.ViewportExtX && a.world.ViewportExtY == b.world.ViewportExtY &&
           a.scaleMode == b.scaleMode && a.scaleWidth == b.scaleWidth && a.scaleHeight == b.scaleHeight &&
           a.foreColor == b.foreColor && a.fillColor == b.fillColor && a.fillStyle == b.fillStyle &&
           a.drawWidth == b.drawWidth && a.drawMode == b.drawMode && a.fontTransparent == b.fontTransparent &&
           a.pictureKey == b.pictureKey && a.bkMode == b.bkMode && a.textColor == b.textColor &&
           a.miterLimit == b.miterLimit && a.pathOpen == b.pathOpen && a.pageColour == b.pageColour &&
           a.zoom == b.zoom && (!withSelection || a.selected == b.selected) && a.wireframe == b.wireframe;
}

} // namespace

std::optional<int> WholeShift(int oldWindowOrg, int newWindowOrg, int windowExt, int viewportExt, int oldViewportOrg,
                              int newViewportOrg)
{
    if (windowExt == 0) return std::nullopt;
    const std::int64_t num = (std::int64_t(oldWindowOrg) - newWindowOrg) * viewportExt;
    if (num % windowExt != 0) return std::nullopt;
    const std::int64_t shift = num / windowExt + (std::int64_t(newViewportOrg) - oldViewportOrg);
    if (shift < INT32_MIN || shift > INT32_MAX) return std::nullopt;
    return int(shift);
}

void KeptPage::Forget()
{
    m_Valid = false;
    m_Page = QImage();
    // Its room too: a drawing's worth of entries, each keeping its shape's
    // memory (its weak link) until it goes.
    std::vector<KeptShape>().swap(m_Shapes);
    m_Unmarked = QImage();
    m_UnmarkedValid = false;
}

void KeptPage::Keep(const PaintInputs& inputs, const QImage& page, std::vector<KeptShape> shapes)
{
    m_Inputs = inputs;
    m_Page = page;
    m_Shapes = std::move(shapes);
    m_Valid = !page.isNull() && page.size() == inputs.size && page.depth() == 32;
    m_Unmarked = QImage();
    m_UnmarkedValid = false;
}

void KeptPage::KeepUnmarked(const QImage& unmarked, const MarkSettings& settings)
{
    m_MarkSettings = settings;
    m_Unmarked = unmarked;
    m_UnmarkedValid = m_Valid && (unmarked.isNull() || (unmarked.size() == m_Page.size() && unmarked.format() == m_Page.format()));
    if (!m_UnmarkedValid) m_Unmarked = QImage();
}

std::vector<QRect> MergedAreas(std::vector<QRect> rects, const QRect& bounds)
{
    std::vector<QRect> out;
    for (const QRect& r : rects) {
        QRect q = r.intersected(bounds);
        if (q.isEmpty()) continue;
        // Whatever the grown rectangle now meets is taken in, and looked at
        // again, until it meets nothing left.
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (!out[i].intersects(q)) continue;
                q |= out[i];
                out.erase(out.begin() + std::ptrdiff_t(i));
                grew = true;
                break;
            }
        }
        out.push_back(q);
    }
    return out;
}

void KeptPage::PasteOutside(QImage& target, const std::vector<QRect>& rects, bool unmarked) const
{
    if (!m_Valid || (unmarked && !m_UnmarkedValid) || target.size() != m_Page.size() || target.format() != m_Page.format())
        return;
    const QImage& source = unmarked ? UnmarkedPage() : m_Page;
    // Each row is copied in the runs between the rectangles that cross it.
    std::vector<std::pair<int, int>> cuts;
    for (int y = 0; y < target.height(); ++y) {
        cuts.clear();
        for (const QRect& r : rects)
            if (y >= r.top() && y <= r.bottom()) cuts.emplace_back(r.left(), r.right() + 1);
        std::sort(cuts.begin(), cuts.end());
        const uchar* from = source.constScanLine(y);
        uchar* to = target.scanLine(y);
        int x = 0;
        const auto copy = [&](int end) {
            end = std::min(end, target.width());
            if (end > x) std::memcpy(to + std::size_t(x) * 4, from + std::size_t(x) * 4, std::size_t(end - x) * 4);
        };
        for (const auto& [left, right] : cuts) {
            copy(left);
            x = std::max(x, std::max(0, right));
        }
        copy(target.width());
    }
}

std::optional<QPoint> KeptPage::ShiftTo(const PaintInputs& now) const
{
    if (!m_Inputs.look.Matches(now.look)) return std::nullopt;
    return ShiftBeforeLook(now);
}

std::optional<QPoint> KeptPage::ShiftBeforeLook(const PaintInputs& now, bool withSelection) const
{
    if (!m_Valid || !sameSettings(m_Inputs, now, withSelection) || now.scaleMode != 0) return std::nullopt;
    const Document::MappingState& a = m_Inputs.world;
    const Document::MappingState& b = now.world;
    const std::optional<int> dx = WholeShift(a.WindowOrgX, b.WindowOrgX, a.WindowExtX, a.ViewportExtX, a.ViewportOrgX,
                                             b.ViewportOrgX);
    const std::optional<int> dy = WholeShift(a.WindowOrgY, b.WindowOrgY, a.WindowExtY, a.ViewportExtY, a.ViewportOrgY,
                                             b.ViewportOrgY);
    if (!dx || !dy) return std::nullopt;
    // The page and the marks of point editing are placed by the surface's
    // scale: it has to move them by the same pixels.
    const std::optional<int> sx = ScaleShift(m_Inputs.scaleLeft, now.scaleLeft, now.scaleWidth, now.size.width());
    const std::optional<int> sy = ScaleShift(m_Inputs.scaleTop, now.scaleTop, now.scaleHeight, now.size.height());
    if (sx != dx || sy != dy) return std::nullopt;
    const QPoint shift(*dx, *dy);
    if (now.shadow != m_Inputs.shadow.translated(shift) || now.page != m_Inputs.page.translated(shift))
        return std::nullopt;
    return shift;
}

std::vector<QRect> KeptPage::Uncovered(QSize size, QPoint shift)
{
    const QRect whole(QPoint(0, 0), size);
    const QRect covered = whole.translated(shift).intersected(whole);
    if (covered.isEmpty()) return {whole};
    std::vector<QRect> out;
    // Full-height columns at the side the page moved away from, then rows
    // across what is left.
    if (shift.x() > 0) out.push_back(QRect(0, 0, shift.x(), size.height()));
    if (shift.x() < 0) out.push_back(QRect(size.width() + shift.x(), 0, -shift.x(), size.height()));
    if (shift.y() > 0) out.push_back(QRect(covered.left(), 0, covered.width(), shift.y()));
    if (shift.y() < 0) out.push_back(QRect(covered.left(), size.height() + shift.y(), covered.width(), -shift.y()));
    return out;
}

void KeptPage::PasteMoved(QImage& target, QPoint shift, bool unmarked) const
{
    if (!m_Valid || (unmarked && !m_UnmarkedValid) || target.size() != m_Page.size() || target.format() != m_Page.format())
        return;
    const QImage& source = unmarked ? UnmarkedPage() : m_Page;
    const QRect whole = target.rect();
    const QRect covered = whole.translated(shift).intersected(whole);
    if (covered.isEmpty()) return;
    const std::size_t bytes = std::size_t(covered.width()) * 4;
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const uchar* from = source.constScanLine(y - shift.y()) + std::size_t(covered.left() - shift.x()) * 4;
        std::memcpy(target.scanLine(y) + std::size_t(covered.left()) * 4, from, bytes);
    }
}

}
