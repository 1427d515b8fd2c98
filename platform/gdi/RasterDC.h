#pragma once
// A device context that paints into a QImage (Format_RGB32).
#include "platform/gdi/DeviceContext.h"

namespace platform::gdi {

class RasterDC : public DeviceContext {
public:
    // Paints into an image the caller keeps (a surface's persistent image);
    // the image must outlive the context or be replaced through setTarget().
    explicit RasterDC(QImage* target);
    // Paints into an image of its own, filled with a colour (0x00BBGGRR).
    explicit RasterDC(QSize size, int colour = 0xFFFFFF);

    QImage* surface() override { return target_; }
    void setTarget(QImage* target) { target_ = target; }
    // The image of its own (empty when painting into a caller's image).
    const QImage& ownImage() const { return own_; }

private:
    QImage own_;
    QImage* target_ = nullptr;
};

}
