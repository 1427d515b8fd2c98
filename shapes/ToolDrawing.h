#pragma once
// Small drawing services the creation tools share while a shape is being
// made: the world mapping around their path feedback and the point handles.
#include "model/WorldMapping.h"

#include <QPoint>

namespace platform {
class Surface;
}

namespace ToolDrawing {

// The visible world window mapped onto the surface's device context
// (Document::SetWorldMapping) for as long as the object lives; then the
// mapping it replaced goes back. Only the context's own drawing calls see it:
// the surface's Line, Circle and PSet must run outside this scope, or they
// would be mapped twice.
class WorldMapping {
public:
    explicit WorldMapping(platform::Surface& pic);
    ~WorldMapping();
    WorldMapping(const WorldMapping&) = delete;
    WorldMapping& operator=(const WorldMapping&) = delete;

private:
    platform::Surface& m_pic;
    Document::MappingState m_previous;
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

// (x, y) rounded to whole numbers, halves to even; error 6 beyond 32 bits.
QPoint RoundPoint(float x, float y);

}
