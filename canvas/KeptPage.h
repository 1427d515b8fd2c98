#pragma once
// The page as the canvas last painted it (desk, page, drawing and marks,
// before the rulers), with everything that paint was made from. A later
// paint made from the same things, with the view moved by whole pixels (a
// scroll), takes these pixels over, moved, and paints only the strips that
// came into view; with the view where it was, it takes them all.
#include "model/DrawLook.h"
#include "model/WorldMapping.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

namespace canvas {

// What a paint of the page is made from besides the shapes' own look.
struct PaintInputs {
    QSize size; // the surface, in pixels
    // The context's mapping as the paint finds it (the page is painted in
    // it), and the world mapping the drawing is painted in.
    Document::MappingState before, world;
    // The surface's scale, which places the page and the marks of point
    // editing.
    short scaleMode = 0;
    double scaleLeft = 0, scaleTop = 0, scaleWidth = 0, scaleHeight = 0;
    // The surface's settings as the paint finds them: the page border takes
    // the fore colour and width, and a text shape leaves its colours for
    // whatever is drawn after it.
    int foreColor = 0, fillColor = 0;
    short fillStyle = 0, drawWidth = 0, drawMode = 0;
    bool fontTransparent = false;
    qint64 pictureKey = 0;
    int bkMode = 0, textColor = 0;
    float miterLimit = 0;
    bool pathOpen = false;
    // The page's colour, and its shadow and page boxes in pixels.
    int pageColour = 0;
    QRect shadow, page;
    // What sizes and chooses the marks, and the wire-frame view.
    float zoom = 0;
    int selected = 0;
    bool wireframe = false;
    // The shapes, in drawing order.
    DrawLook look;
};

// One shape at the top of the drawing as a paint drew it: its own look and
// the device pixels its drawing and marks could reach (nothing when it could
// not tell).
struct KeptShape {
    // The reach is laid in the look's padding: the canvas keeps one of these
    // for every shape of the drawing.
    [[no_unique_address]] DrawLook look;
    std::optional<QRect> reach;
    // The shape drawn: what a drawing leaves on a shape besides pixels (its
    // hit-test region) is on that one only.
    std::weak_ptr<const void> shape;
};

// The surface's settings the marks are drawn with, as the shapes leave
// them: the marks take their pen colour from what the last shapes left.
struct MarkSettings {
    int foreColor = 0, fillColor = 0;
    short fillStyle = 0, drawWidth = 1, drawStyle = 0, drawMode = 13;
    bool fontTransparent = false;
    int bkMode = 0, bkColor = 0, textColor = 0, polyFillMode = 0;
    float miterLimit = 0;
    float currentX = 0, currentY = 0;
};

class KeptPage {
public:
    void Forget();
    // Keeps a paint's pixels (shared until either side changes) with what it
    // was made from, and the shapes it drew.
    void Keep(const PaintInputs& inputs, const QImage& page, std::vector<KeptShape> shapes = {});
    const std::vector<KeptShape>& Shapes() const { return m_Shapes; }
    // The shapes handed over, none kept, for a paint to give back changed.
    std::vector<KeptShape> TakeShapes()
    {
        std::vector<KeptShape> out;
        out.swap(m_Shapes);
        return out;
    }
    // How many shapes were selected when the kept page was painted.
    int SelectedCount() const { return m_Inputs.selected; }
    // The rectangles of a surface of `size` to paint again when the shapes'
    // looks are now `looks` and everything else is as kept: the kept reach
    // of every shape whose look differs, with its reach now as `reachNow`
    // gives it (the index of the shape; nothing when it cannot tell).
    // Nothing when the shapes were added, removed or cannot tell, or when
    // painting the rectangles would cost about as much as the whole page.
    template <class ReachNow>
    std::optional<std::vector<QRect>> ChangedAreas(QSize size, const std::vector<DrawLook>& looks,
                                                   ReachNow&& reachNow) const;
    // The kept pixels onto `target` everywhere but within `rects`; with
    // `unmarked`, those of the page before its marks (see KeepUnmarked).
    void PasteOutside(QImage& target, const std::vector<QRect>& rects, bool unmarked = false) const;
    // The page as the same paint had it before the marks went on (nothing:
    // the same as the page), with the settings the marks were drawn with.
    // Keep forgets it.
    void KeepUnmarked(const QImage& unmarked, const MarkSettings& settings);
    bool HasUnmarked() const { return m_UnmarkedValid; }
    const MarkSettings& UnmarkedSettings() const { return m_MarkSettings; }
    const QImage& UnmarkedPage() const { return m_Unmarked.isNull() ? m_Page : m_Unmarked; }
    // The whole-pixel shift that takes the kept page to the page painted
    // from `now`: nothing when anything but the view differs, when the view
    // moved by a fraction of a pixel (the drawing or the page would land
    // elsewhere within their pixels), or when nothing is kept.
    std::optional<QPoint> ShiftTo(const PaintInputs& now) const;
    // The same, leaving the shapes' look aside: a paint reads the look only
    // when everything else allows the kept page to be taken. Without
    // `withSelection` the number of shapes selected is left aside too (the
    // marks it shapes are then the selected shapes' to account for).
    std::optional<QPoint> ShiftBeforeLook(const PaintInputs& now, bool withSelection = true) const;
    // The parts of a surface of `size` that the kept page, moved by `shift`,
    // leaves uncovered: none, one or two rectangles.
    static std::vector<QRect> Uncovered(QSize size, QPoint shift);
    // The kept pixels, moved by `shift`, onto `target` wherever they land;
    // with `unmarked`, those of the page before its marks.
    void PasteMoved(QImage& target, QPoint shift, bool unmarked = false) const;

private:
    QImage m_Unmarked;
    MarkSettings m_MarkSettings;
    bool m_UnmarkedValid = false;
    bool m_Valid = false;
    PaintInputs m_Inputs;
    QImage m_Page;
    std::vector<KeptShape> m_Shapes;
};

// Beyond this many changed shapes, or this share of the surface, the whole
// page is painted: the rectangles would save little and cost their checks.
inline constexpr std::size_t kMostChangedShapes = 256;

// Merges rectangles that overlap into their bounding box until none do, so
// that no pixel is painted twice and the list stays short; rectangles are
// clipped to `bounds`.
std::vector<QRect> MergedAreas(std::vector<QRect> rects, const QRect& bounds);

template <class ReachNow>
std::optional<std::vector<QRect>> KeptPage::ChangedAreas(QSize size, const std::vector<DrawLook>& looks,
                                                         ReachNow&& reachNow) const
{
    if (!m_Valid || looks.size() != m_Shapes.size()) return std::nullopt;
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const KeptShape& kept = m_Shapes[i];
        if (!kept.reach || !kept.look.Known() || !looks[i].Known()) return std::nullopt;
        if (kept.look.Matches(looks[i])) continue;
        if (rects.size() >= 2 * kMostChangedShapes) return std::nullopt;
        const std::optional<QRect> now = reachNow(i);
        if (!now) return std::nullopt;
        rects.push_back(*kept.reach);
        rects.push_back(*now);
    }
    const QRect whole(QPoint(0, 0), size);
    rects = MergedAreas(std::move(rects), whole);
    qint64 area = 0;
    for (const QRect& r : rects) area += qint64(r.width()) * r.height();
    if (area * 2 > qint64(whole.width()) * whole.height()) return std::nullopt;
    return rects;
}

// The shift in device pixels along one axis between two mappings that
// differ only in their origins: (old window origin - new) * viewport extent
// / window extent + (new viewport origin - old), when that is a whole number.
std::optional<int> WholeShift(int oldWindowOrg, int newWindowOrg, int windowExt, int viewportExt, int oldViewportOrg,
                              int newViewportOrg);

}
