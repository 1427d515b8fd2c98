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

class KeptPage {
public:
    void Forget();
    // Keeps a paint's pixels (shared until either side changes) with what it
    // was made from.
    void Keep(const PaintInputs& inputs, const QImage& page);
    // The whole-pixel shift that takes the kept page to the page painted
    // from `now`: nothing when anything but the view differs, when the view
    // moved by a fraction of a pixel (the drawing or the page would land
    // elsewhere within their pixels), or when nothing is kept.
    std::optional<QPoint> ShiftTo(const PaintInputs& now) const;
    // The same, leaving the shapes' look aside: a paint reads the look only
    // when everything else allows the kept page to be taken.
    std::optional<QPoint> ShiftBeforeLook(const PaintInputs& now) const;
    // The parts of a surface of `size` that the kept page, moved by `shift`,
    // leaves uncovered: none, one or two rectangles.
    static std::vector<QRect> Uncovered(QSize size, QPoint shift);
    // The kept pixels, moved by `shift`, onto `target` wherever they land.
    void PasteMoved(QImage& target, QPoint shift) const;

private:
    bool m_Valid = false;
    PaintInputs m_Inputs;
    QImage m_Page;
};

// The shift in device pixels along one axis between two mappings that
// differ only in their origins: (old window origin - new) * viewport extent
// / window extent + (new viewport origin - old), when that is a whole number.
std::optional<int> WholeShift(int oldWindowOrg, int newWindowOrg, int windowExt, int viewportExt, int oldViewportOrg,
                              int newViewportOrg);

}
