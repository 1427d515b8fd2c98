#pragma once
// An off-screen pixel buffer: a bottom-up DIB section selected into a memory
// device context. It captures a rectangle of a device context and lays it
// back later, as a plain copy or blended with a constant opacity. Blended
// shapes use it: the background under the shape is captured before the shape
// is drawn and laid back over it with the shape's Blend as its weight.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/MemoryDC.h"

#include <memory>

class BackBuffer {
public:
    BackBuffer();
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // The memory context; nullptr when there is no buffer.
    platform::gdi::MemoryDC* hDC() const { return dc_.get(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A value of 0 or more that differs from the current one re-sizes the
    // buffer (top-left kept, no stretching); the outcome is not reported.
    void SetWidth(int value);
    void SetHeight(int value);

    // Blend by our own per-pixel mix instead of the system's constant-alpha
    // blend. Stays on whenever the display cannot blend, whatever is set.
    bool UseInternalBlend() const { return useInternalBlend_; }
    void SetUseInternalBlend(bool value);

    // A fresh black buffer; any old one is gone even when this fails (a side below 1).
    bool Create(int inWidth, int inHeight);
    // Create, then SnapShot.
    bool CreateSnapshot(platform::gdi::DeviceContext& inDC, int inX, int inY, int inWidth, int inHeight);
    // A buffer of the new size holding the old pixels, stretched with halftone
    // sampling or kept at the top-left (the rest black). On failure this
    // buffer stays as it was.
    bool ReSize(int inWidth, int inHeight, bool inStretch = false);
    // An independent buffer with the same size and pixels, or nullptr.
    std::unique_ptr<BackBuffer> Clone() const;
    // Copies Width x Height pixels from (inX, inY) of inDC; false without a buffer.
    bool SnapShot(platform::gdi::DeviceContext& inDC, int inX, int inY);
    // Lays the buffer onto inDC at (inX, inY): 255 copies it, lower values mix
    // it in with weight inBlend / 255 over what inDC shows now.
    bool Draw(platform::gdi::DeviceContext& inDC, int inX, int inY, unsigned char inBlend);

    // The mix of every pair of channel values for an opacity, [shown * 256 +
    // buffer]: roundHalfEven((1 - a) * shown + a * buffer) in single
    // precision, a = inBlend / 255. Kept for the last opacity asked for.
    static const unsigned char* MixTable(unsigned char inBlend);

private:
    // What inDC shows under the buffer, mixed with the buffer's pixels.
    std::unique_ptr<BackBuffer> BlendedCopy(platform::gdi::DeviceContext& inDC, int inX, int inY,
                                               unsigned char inBlend) const;
    void ReleaseBuffer();
    static int Min(int a, int b) { return a < b ? a : b; }

    std::unique_ptr<platform::gdi::MemoryDC> dc_;
    platform::gdi::DibSection section_;
    platform::gdi::Bitmap previous_;
    int width_ = 0;
    int height_ = 0;
    bool useInternalBlend_ = false;
    int rowBytes_ = 0;
    unsigned char bitsPerPixel_ = 0;
};
