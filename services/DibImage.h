#pragma once
// A 24-bit bottom-up DIB section in a memory device context, with block
// transfers in and out, a bilinear resampler, a random fill and a copy to the
// clipboard. The splash window cuts its outline from one (PictureRegion).
#include "platform/gdi/Blit.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/Picture.h"

#include <cstdint>
#include <memory>

class DibImage {
public:
    DibImage() = default;
    ~DibImage();
    DibImage(const DibImage&) = delete;
    DibImage& operator=(const DibImage&) = delete;

    // As a bitmap: true when the clipboard took it. As a DIB it only says it
    // cannot and returns false.
    bool CopyToClipboard(bool bAsDIB);
    // A section of lWidth x lHeight in hDib (the sizes are kept even when
    // this fails); true when it was made. The context plays no part in it.
    bool CreateDIB(platform::gdi::DeviceContext* lhDC, int lWidth, int lHeight, platform::gdi::DibSection& hDib);
    // A section of the picture's size holding a copy of its bitmap.
    void CreateFromPicture(const platform::gdi::Picture& picThis);
    // Clears up, then makes a black section in a new memory context.
    bool Create(int lWidth, int lHeight);

    // Width * 3 rounded up to a multiple of 4.
    int BytesPerScanLine() const { return (width_ * 3 + 3) & ~3; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // From (lSrcLeft, lSrcTop) of lhDC to (0, 0) of the section; a negative
    // size means the section's own.
    void LoadPictureBlt(platform::gdi::DeviceContext& lhDC, int lSrcLeft = 0, int lSrcTop = 0, int lSrcWidth = -1,
                        int lSrcHeight = -1, std::uint32_t eRop = platform::gdi::rop::SrcCopy);
    // From (lSrcLeft, lSrcTop) of the section to (lDestLeft, lDestTop) of
    // lhDC; a negative size means the section's own.
    void PaintPicture(platform::gdi::DeviceContext& lhDC, int lDestLeft = 0, int lDestTop = 0, int lDestWidth = -1,
                      int lDestHeight = -1, int lSrcLeft = 0, int lSrcTop = 0,
                      std::uint32_t eRop = platform::gdi::rop::SrcCopy);

    // The memory context and the section; nullptr when there is none.
    platform::gdi::MemoryDC* hDC() const { return dc_.get(); }
    const platform::gdi::DibSection* hDib() const { return section_.isNull() ? nullptr : &section_; }
    // The pixel block (BytesPerScanLine() per row); nullptr without a section.
    unsigned char* DIBSectionBitsPtr() { return section_.bits(); }
    // Storage row i, 0 being the picture's bottom row; nullptr when out of range.
    unsigned char* StorageRow(int i) { return section_.row(i); }
    const unsigned char* StorageRow(int i) const { return section_.row(i); }

    // Random pixels, the generator seeded from the time of day first: grey
    // levels row by row, or green and red (blue 0) column by column.
    void RandomiseBits(bool bGray);
    // Gives the context and the section back.
    void ClearUp();
    // A new section of the new size (height first) holding this picture
    // resampled bilinearly; nullptr when it cannot be made.
    std::unique_ptr<DibImage> Resample(int lNewHeight, int lNewWidth) const;

private:
    std::unique_ptr<platform::gdi::MemoryDC> dc_;
    platform::gdi::DibSection section_;
    platform::gdi::Bitmap previous_;
    int width_ = 0;
    int height_ = 0;
};
