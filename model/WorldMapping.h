#pragma once
// World-to-surface mapping: shapes keep page pixels and draw with them as
// they are; the device mapping of the surface's context takes the visible
// world window onto the surface's client area. Setting a mapping returns the
// one it replaced, and the caller hands that back to restore the surface.
#include <QPoint>
#include <QSize>

namespace platform {
class Surface;
}
namespace platform::gdi {
class DeviceContext;
}

namespace Document {

// Left, top, right, bottom, as the drawing calls take a rectangle.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const Rect&) const = default;
};

// A device mapping, fields in this order. MapMode: 7 isotropic, 8 anisotropic
// for mappings built here; a previous mapping holds whatever the context had.
struct MappingState {
    int ViewportOrgX = 0;
    int ViewportOrgY = 0;
    int ViewportExtX = 0;
    int ViewportExtY = 0;
    int WindowOrgX = 0;
    int WindowOrgY = 0;
    int WindowExtX = 0;
    int WindowExtY = 0;
    int MapMode = 0;
    bool operator==(const MappingState&) const = default;
};

int RectWidth(const Rect& r);
int RectHeight(const Rect& r);
QSize RectSize(const Rect& r);
QPoint RectOrigin(const Rect& r);

// The world rectangle onto the device rectangle (isotropic: mode 7, else 8).
MappingState MakeMapping(const Rect& device, const Rect& world, bool isotropic);

// Mode, window origin, window extent, viewport origin, viewport extent, in
// that order (the window extent first, so an isotropic context shrinks the
// viewport to equal units); returns the mapping that was in force before.
MappingState ApplyMapping(platform::gdi::DeviceContext& hDC, const MappingState& state);

// The mapping in force on a device context.
MappingState CurrentMapping(const platform::gdi::DeviceContext& hDC);

// The world window isotropically onto a client area of the given size
// (anchored at its top-left corner); returns the previous mapping.
MappingState SetWorldMapping(platform::gdi::DeviceContext& hDC, QSize clientSize, const Rect& world);
// Puts a kept mapping back exactly as it was read, nested ones included.
void RestoreMapping(platform::gdi::DeviceContext& hDC, const MappingState& state);

// The view window (ViewXmin..ViewYmax of the document state) onto the surface's client area, so that shapes
// draw with plain world coordinates; returns the previous mapping.
MappingState SetWorldMapping(platform::Surface& pic);
// The same with a given world window.
MappingState SetWorldMapping(platform::Surface& pic, const Rect& world);
// Puts a mapping kept from SetWorldMapping back on the surface.
void RestoreMapping(platform::Surface& pic, const MappingState& state);

}
