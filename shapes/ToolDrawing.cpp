#include "shapes/ToolDrawing.h"

#include "model/ModZorvan.h"
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"

namespace ToolDrawing {

WorldMapping::WorldMapping(platform::Surface& pic) : m_dc(pic.hDC())
{
    namespace gdi = platform::gdi;
    const QSize client = pic.innerSize();
    const QPoint worldOrg(ModZorvan::ViewXmin, ModZorvan::ViewYmin);
    const QSize worldExt(ModZorvan::ViewXmax - ModZorvan::ViewXmin, ModZorvan::ViewYmax - ModZorvan::ViewYmin);
    // The window extent goes before the viewport's, as the isotropic mode
    // needs, and each step hands back what it replaced.
    m_mapMode = m_dc.setMapMode(gdi::mm::Isotropic);
    m_windowOrg = m_dc.setWindowOrg(worldOrg);
    m_windowExt = m_dc.setWindowExt(worldExt);
    m_viewportOrg = m_dc.setViewportOrg(QPoint(0, 0));
    m_viewportExt = m_dc.setViewportExt(client);
}

WorldMapping::~WorldMapping()
{
    m_dc.setMapMode(m_mapMode);
    m_dc.setWindowOrg(m_windowOrg);
    m_dc.setWindowExt(m_windowExt);
    m_dc.setViewportOrg(m_viewportOrg);
    m_dc.setViewportExt(m_viewportExt);
}

float HandleHalfSize()
{
    const float zoom = ModZorvan::ZoomFactor;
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

QPoint Midpoint(float x1, float y1, float x2, float y2)
{
    const float mx = (x1 + x2) / 2;
    const float my = (y1 + y2) / 2;
    return RoundPoint(mx, my);
}

void QuarterPoints(float x1, float y1, float x2, float y2, float& ax, float& ay, float& bx, float& by)
{
    const QPoint m = Midpoint(x1, y1, x2, y2);
    const QPoint a = Midpoint(x1, y1, float(m.x()), float(m.y()));
    const QPoint b = Midpoint(float(m.x()), float(m.y()), x2, y2);
    ax = float(a.x());
    ay = float(a.y());
    bx = float(b.x());
    by = float(b.y());
}

QPoint RoundPoint(float x, float y)
{
    return QPoint(platform::rt::clng(double(x)), platform::rt::clng(double(y)));
}

}
