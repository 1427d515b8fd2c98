/*
 * Keeps one 24-bit section selected into a memory context that the object owns, and releases both
 * in ClearUp. Create must succeed before the transfer, fill and resample calls do anything, since
 * each first checks for the context or the section. Pictures come in through LoadPictureBlt, which
 * CreateFromPicture uses after Create, and go out through PaintPicture. CopyToClipboard uses
 * PaintPicture to draw into a compatible bitmap. Resample reads the section's rows directly to
 * build a new object.
 */
#include "services/DibImage.h"

#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTime>

#include <cmath>

namespace gdi = platform::gdi;

DibImage::~DibImage()
{
    // ClearUp puts the context's original bitmap back before the context is destroyed.
    ClearUp();
}

bool DibImage::CopyToClipboard(bool bAsDIB)
{
    if (bAsDIB) {
        platform::Prompter::instance().msgBox(
            QStringLiteral("I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!"),
            platform::mb::OKOnly);
        return false;
    }
    // Needs a context from Create. The bitmap is made at the section's size and filled by
    // PaintPicture's default full-size copy.
    if (!dc_) return false;
    gdi::MemoryDC mem;
    const gdi::Bitmap bitmap = gdi::Bitmap::compatible(width_, height_);
    if (bitmap.isNull()) return false;
    const gdi::Bitmap old = mem.select(bitmap);
    PaintPicture(mem);
    // The bitmap is selected back out of the context before its image is read.
    mem.select(old);

    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->clear();
    clipboard->setImage(bitmap.image());
    // True only when the clipboard hands back a non-null image after being set.
    return !clipboard->image().isNull();
}

bool DibImage::CreateDIB(gdi::DeviceContext*, int lWidth, int lHeight, gdi::DibSection& hDib)
{
    width_ = lWidth;
    height_ = lHeight;
    hDib = gdi::DibSection(lWidth, lHeight, 24, true);
    return !hDib.isNull();
}

void DibImage::CreateFromPicture(const gdi::Picture& picThis)
{
    const gdi::Bitmap& bitmap = picThis.bitmap();
    // A picture without a bitmap leaves this object as it was; a failing Create leaves it cleared.
    if (bitmap.isNull()) return;
    if (!Create(bitmap.width(), bitmap.height())) return;
    gdi::MemoryDC temp;
    const gdi::Bitmap old = temp.select(bitmap);
    // The negative sizes make this copy the whole new section from (0, 0).
    LoadPictureBlt(temp, 0, 0, -1, -1, gdi::rop::SrcCopy);
    temp.select(old);
}

bool DibImage::Create(int lWidth, int lHeight)
{
    // Releases any earlier context first. A failed Create therefore leaves the object empty,
    // although width_ and height_ hold the new size.
    ClearUp();
    auto dc = std::make_unique<gdi::MemoryDC>();
    gdi::DibSection section;
    if (!CreateDIB(dc.get(), lWidth, lHeight, section)) return false; // the context goes with dc
    // The context's original bitmap is kept so that ClearUp can select it back.
    previous_ = dc->select(section.bitmap());
    section_ = std::move(section);
    dc_ = std::move(dc);
    return true;
}

void DibImage::LoadPictureBlt(gdi::DeviceContext& lhDC, int lSrcLeft, int lSrcTop, int lSrcWidth, int lSrcHeight,
                                 std::uint32_t eRop)
{
    if (!dc_) return;
    // E.g. a call from (10, 5) with no sizes copies width_ x height_ pixels starting there.
    if (lSrcWidth < 0) lSrcWidth = width_;
    if (lSrcHeight < 0) lSrcHeight = height_;
    gdi::bitBlt(*dc_, 0, 0, lSrcWidth, lSrcHeight, &lhDC, lSrcLeft, lSrcTop, eRop);
}

void DibImage::PaintPicture(gdi::DeviceContext& lhDC, int lDestLeft, int lDestTop, int lDestWidth, int lDestHeight,
                               int lSrcLeft, int lSrcTop, std::uint32_t eRop)
{
    if (!dc_) return;
    if (lDestWidth < 0) lDestWidth = width_;
    if (lDestHeight < 0) lDestHeight = height_;
    gdi::bitBlt(lhDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, dc_.get(), lSrcLeft, lSrcTop, eRop);
}

void DibImage::RandomiseBits(bool bGray)
{
    if (section_.isNull()) return;
    platform::Random& random = platform::Random::instance();
    // Reseeded on every call from the seconds since midnight, fraction included.
    random.randomize(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
    // Each level is rnd() times 255, rounded half to even.
    auto level = [&random] { return static_cast<unsigned char>(platform::rt::roundHalfEven(random.rnd() * 255.0f)); };

    if (bGray) {
        for (int y = 0; y < height_; ++y) {
            unsigned char* row = section_.row(y);
            for (int x = 0; x < width_; ++x) {
                const unsigned char v = level();
                // All three bytes of the pixel get the same level, which gives grey.
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
    } else {
        // Column-major order, so the generator's values land on pixels in a different order from
        // the grey fill.
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                unsigned char* p = section_.row(y) + 3 * x;
                p[0] = 0;
                p[1] = level();
                p[2] = level();
            }
        }
    }
}

void DibImage::ClearUp()
{
    // Only a context made by Create has a previous bitmap to restore. width_ and height_ are left
    // as they were.
    if (dc_ && !previous_.isNull()) dc_->select(previous_);
    dc_.reset();
    section_ = gdi::DibSection();
    previous_ = gdi::Bitmap();
}

std::unique_ptr<DibImage> DibImage::Resample(int lNewHeight, int lNewWidth) const
{
    auto out = std::make_unique<DibImage>();
    if (!out->Create(lNewWidth, lNewHeight)) return nullptr;
    if (!dc_) return out; // nothing to resample: a black section of the new size
    // At the same size a plain block copy replaces interpolation.
    if (lNewWidth == width_ && lNewHeight == height_) {
        out->LoadPictureBlt(*dc_);
        return out;
    }

    const int Ws = width_, Hs = height_;
    // The step is (source size - 1) over the new size; e.g. 11 source columns to 5 output columns
    // gives a step of 2, sampling columns 0, 2, 4, 6 and 8.
    const float sx = float(Ws - 1) / float(lNewWidth);
    const float sy = float(Hs - 1) / float(lNewHeight);
    auto round = [](float v) { return static_cast<unsigned char>(platform::rt::roundHalfEven(v)); };
    for (int y = 0; y < lNewHeight; ++y) {
        const float fy0 = sy * float(y);
        // iy is the lower source row and fy the weight of the next. Since y < lNewHeight, fy0
        // stays below Hs - 1.
        const int iy = int(std::floor(fy0));
        const float fy = fy0 - float(iy);
        // A source one row or column thick has no neighbour: the edge serves as its own.
        const unsigned char* r0 = section_.row(iy);
        const unsigned char* r1 = section_.row(std::min(iy + 1, Hs - 1));
        unsigned char* dst = out->section_.row(y);
        for (int x = 0; x < lNewWidth; ++x) {
            const float fx0 = sx * float(x);
            const int ix = int(std::floor(fx0));
            const float fx = fx0 - float(ix);
            const int ix1 = std::min(ix + 1, Ws - 1);
            for (int k = 0; k < 3; ++k) {
                // Interpolates vertically in two neighbouring columns, rounding each to a byte,
                // then blends those horizontally; e.g. 10 and 20 with fy 0.5 give 15.
                const unsigned char c0 = round((1 - fy) * float(r0[3 * ix + k]) + fy * float(r1[3 * ix + k]));
                const unsigned char c1 = round((1 - fy) * float(r0[3 * ix1 + k]) + fy * float(r1[3 * ix1 + k]));
                dst[3 * x + k] = round((1 - fx) * float(c0) + fx * float(c1));
            }
        }
    }
    return out;
}
