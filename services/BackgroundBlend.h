#pragma once
// The background under a blended shape: captured before the shape is drawn
// and mixed back over it in place afterwards. On a raster surface it gives
// the pixels of a BackBuffer snapshot laid back with Draw (the box taken
// at the shape's world size and stretched back onto the device) without a
// buffer made for each shape, a second snapshot and a copy back: the device
// pixels under the box are kept once, in memory reused from shape to shape,
// and mixed straight into the surface. A context it cannot serve that way (a
// metafile, a paint budget, a mapping that mirrors, halftone stretching, a
// surface of another format) goes through BackBuffer as before.
#include "services/BackBuffer.h"

#include <QRect>
#include <QRgb>

#include <memory>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

class BackgroundBlend {
public:
    BackgroundBlend();
    ~BackgroundBlend();
    BackgroundBlend(const BackgroundBlend&) = delete;
    BackgroundBlend& operator=(const BackgroundBlend&) = delete;

    // Captures what the box (logical units: x, y, width, height) shows now.
    // False when there is nothing to blend: the shape is then drawn as it is.
    bool Capture(platform::gdi::DeviceContext& dc, int x, int y, int width, int height);
    // Lays the captured background back over what the box shows now, with
    // weight blend / 255 (1 to 254).
    void Blend(platform::gdi::DeviceContext& dc, unsigned char blend);

private:
    std::unique_ptr<BackBuffer> fallback_;
    int x_ = 0, y_ = 0;
    int width_ = 0, height_ = 0; // the box in logical units: the snapshot's size
    QRect span_;                 // the box on the device
    QRect kept_;                 // the part of it on the surface, as captured
    std::vector<QRgb> before_;   // kept_'s pixels, row by row
};
