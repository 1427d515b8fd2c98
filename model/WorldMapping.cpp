#include "model/WorldMapping.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"

namespace Document {

int RectWidth(const Rect& r)
{
    return r.Right - r.Left;
}

int RectHeight(const Rect& r)
{
    return r.Bottom - r.Top;
}

QSize RectSize(const Rect& r)
{
    return QSize(RectWidth(r), RectHeight(r));
}

QPoint RectOrigin(const Rect& r)
{
    return QPoint(r.Left, r.Top);
}

MappingState MakeMapping(const Rect& device, const Rect& world, bool isotropic)
{
    MappingState m;
    const QPoint vo = RectOrigin(device);
    const QSize ve = RectSize(device);
    const QPoint wo = RectOrigin(world);
    const QSize we = RectSize(world);
    m.ViewportOrgX = vo.x();
    m.ViewportOrgY = vo.y();
    m.ViewportExtX = ve.width();
    m.ViewportExtY = ve.height();
    m.WindowOrgX = wo.x();
    m.WindowOrgY = wo.y();
    m.WindowExtX = we.width();
    m.WindowExtY = we.height();
    m.MapMode = isotropic ? 7 : 8;
    return m;
}

MappingState CurrentMapping(const platform::gdi::DeviceContext& dc)
{
    MappingState s;
    s.ViewportOrgX = dc.viewportOrg().x();
    s.ViewportOrgY = dc.viewportOrg().y();
    s.ViewportExtX = dc.viewportExt().width();
    s.ViewportExtY = dc.viewportExt().height();
    s.WindowOrgX = dc.windowOrg().x();
    s.WindowOrgY = dc.windowOrg().y();
    s.WindowExtX = dc.windowExt().width();
    s.WindowExtY = dc.windowExt().height();
    s.MapMode = dc.mapMode();
    return s;
}

MappingState ApplyMapping(platform::gdi::DeviceContext& hDC, const MappingState& state)
{
    // The previous mapping is read before anything changes: in isotropic mode
    // setting the window extent already shrinks the viewport extent, so the
    // value the later viewport step replaces is not the one that was in force.
    const MappingState old = CurrentMapping(hDC);
    hDC.setMapMode(state.MapMode);
    hDC.setWindowOrg(QPoint(state.WindowOrgX, state.WindowOrgY));
    hDC.setWindowExt(QSize(state.WindowExtX, state.WindowExtY));
    hDC.setViewportOrg(QPoint(state.ViewportOrgX, state.ViewportOrgY));
    hDC.setViewportExt(QSize(state.ViewportExtX, state.ViewportExtY));
    return old;
}

MappingState SetWorldMapping(platform::gdi::DeviceContext& hDC, QSize clientSize, const Rect& world)
{
    const Rect client{0, 0, clientSize.width(), clientSize.height()};
    return ApplyMapping(hDC, MakeMapping(client, world, true));
}

void RestoreMapping(platform::gdi::DeviceContext& hDC, const MappingState& state)
{
    // A kept isotropic mapping has been adjusted once already; setting its
    // extents again in mode 7 could adjust it a second time. The extents go in
    // under the anisotropic mode, which takes them as they are, and the kept
    // mode comes last (a fixed mode sets its own extents, as it did before).
    hDC.setMapMode(platform::gdi::mm::Anisotropic);
    hDC.setWindowOrg(QPoint(state.WindowOrgX, state.WindowOrgY));
    hDC.setWindowExt(QSize(state.WindowExtX, state.WindowExtY));
    hDC.setViewportOrg(QPoint(state.ViewportOrgX, state.ViewportOrgY));
    hDC.setViewportExt(QSize(state.ViewportExtX, state.ViewportExtY));
    hDC.setMapMode(state.MapMode);
}

MappingState SetWorldMapping(platform::Surface& pic, const Rect& world)
{
    return SetWorldMapping(pic.hDC(), pic.innerSize(), world);
}

void RestoreMapping(platform::Surface& pic, const MappingState& state)
{
    RestoreMapping(pic.hDC(), state);
}

}
