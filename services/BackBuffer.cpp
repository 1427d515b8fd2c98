/*
 * Keeps an off-screen DIB section of 24 or 32 bits, matching the screen depth, selected into its
 * own memory context. It also holds the context's former bitmap so that ReleaseBuffer can select
 * it back. Create is the only place a buffer comes into being; SnapShot, ReSize, Clone and
 * BlendedCopy all build on it. Every operation that needs pixels returns false or nullptr while
 * dc_ is empty. Draw either copies the buffer, hands a constant opacity to the system blend, or
 * mixes a copy by hand through MixTable and copies that.
 */
#include "services/BackBuffer.h"

#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"

#include <cstring>
#include <vector>

namespace gdi = platform::gdi;

namespace {

constexpr int kConstAlpha = 0x01; // shade-blend capability: constant alpha

// The screen as the buffer sees it: pixel depth and blending capability.
int screenCaps(int index)
{
    gdi::MemoryDC screen;
    return gdi::getDeviceCaps(screen, index);
}

}

BackBuffer::BackBuffer()
{
    // Asking for the system blend here means internal blending starts on only when the display
    // lacks constant-alpha blending.
    SetUseInternalBlend(false);
}

BackBuffer::~BackBuffer()
{
    ReleaseBuffer();
}

void BackBuffer::SetWidth(int value)
{
    if (value >= 0 && value != width_) ReSize(value, height_, false);
}

void BackBuffer::SetHeight(int value)
{
    if (value >= 0 && value != height_) ReSize(width_, value, false);
}

void BackBuffer::SetUseInternalBlend(bool value)
{
    const bool cannotBlend = (screenCaps(gdi::caps::ShadeBlendCaps) & kConstAlpha) == 0;
    useInternalBlend_ = value || cannotBlend;
}

bool BackBuffer::Create(int inWidth, int inHeight)
{
    ReleaseBuffer();
    if (inWidth < 1 || inHeight < 1) return false;
    // Depth follows the screen: exactly 32 bits stays 32, and any other depth, such as 16, gets
    // 24.
    const int bits = screenCaps(gdi::caps::BitsPixel) == 32 ? 32 : 24;

    gdi::DibSection section(inWidth, inHeight, bits, true);
    if (section.isNull()) return false;
    auto dc = std::make_unique<gdi::MemoryDC>();
    gdi::Bitmap previous = dc->select(section.bitmap());
    // A failed select leaves the section and context as locals that are dropped, so the object
    // stays empty.
    if (previous.isNull()) return false;

    // Members change only after every step has succeeded.
    dc_ = std::move(dc);
    section_ = std::move(section);
    previous_ = std::move(previous);
    // DIB rows are padded to a multiple of 4 bytes: 24 bits at width 5 gives 15 bytes, so (15 + 3)
    // / 4 * 4 = 16.
    rowBytes_ = ((bits / 8) * inWidth + 3) / 4 * 4;
    width_ = inWidth;
    height_ = inHeight;
    bitsPerPixel_ = static_cast<unsigned char>(bits);
    return true;
}

bool BackBuffer::SnapShot(gdi::DeviceContext& inDC, int inX, int inY)
{
    if (!dc_) return false;
    return gdi::bitBlt(*dc_, 0, 0, width_, height_, &inDC, inX, inY, gdi::rop::SrcCopy);
}

bool BackBuffer::CreateSnapshot(gdi::DeviceContext& inDC, int inX, int inY, int inWidth, int inHeight)
{
    if (!Create(inWidth, inHeight)) return false;
    return SnapShot(inDC, inX, inY);
}

bool BackBuffer::ReSize(int inWidth, int inHeight, bool inStretch)
{
    // Pixels are gathered in a temporary first, so this buffer keeps its content until that copy
    // has succeeded.
    BackBuffer temp;
    if (!temp.Create(inWidth, inHeight)) return false;
    if (!dc_) return false; // nothing to carry over: this buffer stays empty

    bool copied;
    if (inStretch) {
        // Halftone is set only for this stretch, and the context's previous mode is restored
        // afterwards.
        const int oldMode = temp.dc_->setStretchBltMode(gdi::sbm::Halftone);
        copied = gdi::stretchBlt(*temp.dc_, 0, 0, inWidth, inHeight, dc_.get(), 0, 0, width_, height_,
                                 gdi::rop::SrcCopy);
        temp.dc_->setStretchBltMode(oldMode);
    } else {
        // Only the overlap is copied: 100x50 resized to 80x60 copies 80x50, and the rest keeps
        // Create's black.
        copied = gdi::bitBlt(*temp.dc_, 0, 0, Min(width_, inWidth), Min(height_, inHeight), dc_.get(), 0, 0,
                             gdi::rop::SrcCopy);
    }
    if (!copied) return false;
    // Recreating drops the old pixels, which by now are held in temp.
    if (!Create(inWidth, inHeight)) return false;
    return gdi::bitBlt(*dc_, 0, 0, inWidth, inHeight, temp.dc_.get(), 0, 0, gdi::rop::SrcCopy);
}

std::unique_ptr<BackBuffer> BackBuffer::Clone() const
{
    if (!dc_) return nullptr;
    auto copy = std::make_unique<BackBuffer>();
    if (!copy->Create(width_, height_)) return nullptr;
    if (!gdi::bitBlt(*copy->dc_, 0, 0, width_, height_, dc_.get(), 0, 0, gdi::rop::SrcCopy)) return nullptr;
    return copy;
}

bool BackBuffer::Draw(gdi::DeviceContext& inDC, int inX, int inY, unsigned char inBlend)
{
    if (!dc_) return false;
    if (inBlend == 255) return gdi::bitBlt(inDC, inX, inY, width_, height_, dc_.get(), 0, 0, gdi::rop::SrcCopy);
    if (!useInternalBlend_) {
        // The opacity goes in the third byte of the packed value, and the other bytes are zero.
        return gdi::alphaBlend(inDC, inX, inY, width_, height_, *dc_, 0, 0, width_, height_,
                               gdi::BlendFunction::fromPacked(std::uint32_t(inBlend) << 16));
    }
    // The internal path builds what inDC should show and copies it over at full opacity.
    const std::unique_ptr<BackBuffer> mixed = BlendedCopy(inDC, inX, inY, inBlend);
    if (!mixed) return false;
    return mixed->Draw(inDC, inX, inY, 255);
}

std::unique_ptr<BackBuffer> BackBuffer::BlendedCopy(gdi::DeviceContext& inDC, int inX, int inY,
                                                          unsigned char inBlend) const
{
    if (!useInternalBlend_) return nullptr;
    if (inBlend == 255) return Clone();

    auto target = std::make_unique<BackBuffer>();
    // The target starts as what inDC shows under the buffer, so blend 0 returns it unmixed.
    if (!target->CreateSnapshot(inDC, inX, inY, width_, height_)) return nullptr;
    if (inBlend == 0) return target;

    // The target's stride and depth are read from its own section, apart from the source's.
    const int tRowBytes = target->section_.stride();
    const int tBytesPerPixel = target->section_.bitCount() / 8;
    unsigned char* tBits = target->section_.bits();
    const unsigned char* sBits = section_.bits();
    if (!tBits || !sBits || tRowBytes < 1) return nullptr;

    const int sRowBytes = rowBytes_;
    const int sBytesPerPixel = bitsPerPixel_ / 8;

    // The table is indexed as target * 256 + source; with blend 128, target 0 and source 255, the
    // result is 128.
    const unsigned char* mix = MixTable(inBlend);
    for (int r = 0; r < height_; ++r) {
        unsigned char* tp = tBits + std::size_t(r) * tRowBytes;
        const unsigned char* sp = sBits + std::size_t(r) * sRowBytes;
        for (int c = 0; c < width_; ++c, tp += tBytesPerPixel, sp += sBytesPerPixel) {
            tp[0] = mix[std::size_t(tp[0]) * 256 + sp[0]];
            tp[1] = mix[std::size_t(tp[1]) * 256 + sp[1]];
            tp[2] = mix[std::size_t(tp[2]) * 256 + sp[2]];
            // A fourth byte keeps the target's value.
        }
    }
    return target;
}

const unsigned char* BackBuffer::MixTable(unsigned char inBlend)
{
    // Kept for the last opacity: shapes of a drawing mostly share theirs,
    // and a table look-up is far cheaper than the rounding.
    struct Table {
        int blend = -1;
        std::vector<unsigned char> mix; // [target * 256 + source]
    };
    // Each thread keeps its own table, and the returned pointer stays valid there until that
    // thread asks for another opacity.
    thread_local Table table;
    // Because blend starts at -1, the first call always fills the table.
    if (table.blend != inBlend) {
        const float a = float(inBlend / 255.0);
        const float keep = 1.0f - a;
        table.mix.resize(256 * 256);
        for (int tv = 0; tv < 256; ++tv)
            for (int sv = 0; sv < 256; ++sv)
                table.mix[std::size_t(tv) * 256 + std::size_t(sv)] =
                    static_cast<unsigned char>(platform::rt::roundHalfEven(keep * float(tv) + a * float(sv)));
        table.blend = inBlend;
    }
    return table.mix.data();
}

void BackBuffer::ReleaseBuffer()
{
    // The original bitmap goes back in before the context is destroyed, which frees the section
    // from it.
    if (dc_ && !previous_.isNull()) dc_->select(previous_);
    dc_.reset();
    section_ = gdi::DibSection();
    previous_ = gdi::Bitmap();
    width_ = 0;
    height_ = 0;
    rowBytes_ = 0;
    bitsPerPixel_ = 0;
}
