#pragma once
// A memory device context: it draws into the bitmap selected into it, and
// starts with a 1x1 monochrome bitmap as a new compatible context does.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

namespace platform::gdi {

class MemoryDC : public DeviceContext {
public:
    MemoryDC();
    MemoryDC(MemoryDC&&) = default;
    MemoryDC& operator=(MemoryDC&&) = default;

    using DeviceContext::select;
    // Makes the bitmap the drawing target and returns the one it replaces.
    // A null bitmap is refused: it returns a null Bitmap and keeps the target.
    Bitmap select(const Bitmap& bitmap);
    const Bitmap& bitmap() const { return bitmap_; }

    QImage* surface() override;

private:
    Bitmap bitmap_;
};

}
