#pragma once
// Small drawing and geometry services the creation tools share while a shape
// is being made: the world mapping around their path feedback, the point
// handles, and the rounded division points of a segment.
#include "model/M2Ops.h"

#include <QPoint>
#include <QSize>

namespace platform {
class Surface;
namespace gdi {
class DeviceContext;
}
}

namespace ToolDrawing {

// Puts the visible world window (ModZorvan::ViewXmin .. ViewYmax) onto the
// surface's device context as an isotropic mapping of its inner area for as
// long as the object lives, then gives the context back the mapping it had.
// Only the context's own drawing calls see it: the surface's Line, Circle and
// PSet must run outside this scope, or they would be mapped twice.
class WorldMapping {
public:
    explicit WorldMapping(platform::Surface& pic);
    ~WorldMapping();
    WorldMapping(const WorldMapping&) = delete;
    WorldMapping& operator=(const WorldMapping&) = delete;

private:
    platform::gdi::DeviceContext& m_dc;
    int m_mapMode;
    QPoint m_windowOrg;
    QSize m_windowExt;
    QPoint m_viewportOrg;
    QSize m_viewportExt;
};

// Colours of the point handles, 0x00BBGGRR.
inline constexpr int HandleRed = 0x0000FF;
inline constexpr int HandleGreen = 0x00FF00;

// Half the side of a point handle in world units: 6 at zoom 1, shrinking as
// the view zooms in, but never below 1. A zoom that is not positive (no view
// fitted yet) takes the smallest handle rather than dividing by it.
float HandleHalfSize();

// One handle centred on (x, y): a filled square in `colour`, then its outline
// in the surface's fore colour, both in the surface's current draw mode.
void DrawHandle(platform::Surface& pic, float x, float y, float h, int colour);

// ((x1 + x2) / 2, (y1 + y2) / 2), each halved sum held as a single and
// rounded to a whole number, halves to even.
QPoint Midpoint(float x1, float y1, float x2, float y2);

// The points at one and three quarters of the segment, each found as the
// midpoint of a half, so both are whole numbers.
void QuarterPoints(float x1, float y1, float x2, float y2, float& ax, float& ay, float& bx, float& by);

// (x, y) rounded to whole numbers, halves to even; error 6 beyond 32 bits.
QPoint RoundPoint(float x, float y);

}
