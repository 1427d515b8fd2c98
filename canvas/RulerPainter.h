#pragma once
// The canvas's two rulers and the box where they meet: drawn into the drawing
// surface itself, in drawing units, at the edges of the current view window on
// every repaint. The arithmetic (steps, depth, ticks and labels) is worked out
// apart from the drawing so that it can be checked exactly.
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class Surface;
}

namespace Rulers {

// What the rulers read of the document and view at each repaint.
struct RulerView {
    short UnitScaleMode = 3;   // 1 twips, 3 pixels, 5 inches, 6 millimetres; anything else draws nothing
    float ZoomFactor = 1;
    int ViewYmin = 0, ViewYmax = 0;   // top and bottom of the view window
    int ExtYmin = 0, ExtYmax = 0;     // top and bottom of the page extents
    float TwipsPerPixelX = 15;        // the screen's horizontal twips per pixel
};

// The graduation of one unit at one zoom.
struct RulerSteps {
    int M = 0;        // major step in drawing units
    float m = 0;      // minor step, a tenth of M
    short F = 0;      // label factor: a tick at v reads v / M * F
    QString UnitText; // appended to the label at the page origin
};

// A box in drawing units, corner to corner.
struct RulerBox {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A tick: a plain black line from (x1, y1) to (x2, y2).
struct RulerTick {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A label printed with its top-left corner at (x, y), after the first
// TicksBefore ticks of the layout, so that ticks and labels keep one order.
struct RulerLabel {
    QString Text;
    float x = 0, y = 0;
    std::size_t TicksBefore = 0;
};

struct RulerLayout {
    // False for a unit outside the table: nothing at all is drawn.
    bool Drawn = false;
    RulerSteps Steps;
    float D = 0; // depth of the rulers and side of the corner box
    float e = 0; // inset of the frames' light and dark inner lines
    // The ruler's own 3-D frame, drawn first; none for the corner-only call.
    std::optional<RulerBox> Frame;
    std::vector<RulerTick> Ticks;
    std::vector<RulerLabel> Labels;
    // The corner box's 3-D frame, drawn last over everything else.
    RulerBox Corner;
};

// The unit's steps and label factor after the zoom rule; nothing for a unit
// outside the table. M is 0 when the screen's twips per pixel give no usable
// step (then no ticks are drawn).
std::optional<RulerSteps> RulerStepsOf(const RulerView& view);

// The ruler depth: 50 over the page-to-view height ratio (three decimals),
// kept only between T and 2T (T = textWidthOfPix), otherwise 2T. A view or
// page of no height gives 2T.
float RulerDepth(const RulerView& view, float textWidthOfPix);

// Everything one PaintRuler call draws, in drawing order, for the surface's
// user scale SL, ST, SW, SH: orientation 1 the top ruler, 2 the left ruler,
// any other value the corner box alone.
RulerLayout LayOutRuler(short orientation, const RulerView& view, float SL, float ST, float SW, float SH,
                        float textWidthOfPix);

// Draws one ruler into the surface in its current user scale (ScaleLeft/Top/Width/Height
// = the visible view window in page units): 1 along the top edge, 2 along the left edge,
// any other value only the corner box. The ruler font ("Small fonts" 6, plain) and a black
// fore colour are set first; the surface's font size and fore colour are put back at the
// end, but not when the unit is outside the table (then nothing is drawn and the font
// and colour stay as the ruler set them). The font's name and styles stay the ruler's.
// Pen width, style, draw mode and fill style are held plain while drawing and put back.
void PaintRuler(platform::Surface& pic, short orientation, const RulerView& view);

}
