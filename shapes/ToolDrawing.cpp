/*
 * Implements the tools' shared helpers: a scoped world mapping that puts the previous mapping back
 * when it is destroyed, the zoom-dependent handle size, the drawing of a handle and the rounding
 * of a point.
 */
#include "shapes/ToolDrawing.h"

#include "model/Document.h"
#include "platform/Runtime.h"
#include "platform/ui/Surface.h"

namespace ToolDrawing {

WorldMapping::WorldMapping(platform::Surface& pic) : m_pic(pic), m_previous(Document::SetWorldMapping(pic)) {}

WorldMapping::~WorldMapping()
{
    Document::RestoreMapping(m_pic, m_previous);
}

float HandleHalfSize()
{
    const float zoom = Document::ZoomFactor;
    // Example: zoom 1 gives 6 and zoom 2 gives 3; zoom 12 gives 0.5, which is not above 0.5 and
    // becomes 1. A NaN zoom fails the test and gives 1.
    if (!(zoom > 0)) return 1;
    const float h = 6 / zoom;
    return h > 0.5f ? h : 1.0f;
}

void DrawHandle(platform::Surface& pic, float x, float y, float h, int colour)
{
    using Box = platform::Surface::LineBox;
    pic.Line(x - h, y - h, x + h, y + h, colour, Box::BF);
    pic.Line(x - h, y - h, x + h, y + h, -1, Box::B);
}

QPoint RoundPoint(float x, float y)
{
    return QPoint(platform::rt::clng(double(x)), platform::rt::clng(double(y)));
}

}
