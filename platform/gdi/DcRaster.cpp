/*
 * Provides the per-pixel pieces of the device context's painting. rop2 combines a pen and a
 * destination colour under a binary raster code. Target reads and writes 24-bit 0x00RRGGBB values
 * on a QImage, choosing a direct byte path for its format once, in the constructor. A 1-bit image
 * goes through its two-entry colour table, and writes snap to the nearer entry. Mask::over
 * allocates a zeroed 8-bit alpha mask over a shape's bounds, grown by a margin and clipped to the
 * surface.
 */
#include "platform/gdi/DcRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi::raster {

std::uint32_t rop2(int code, std::uint32_t p, std::uint32_t d)
{
    std::uint32_t r;
    switch (code) {
    case 1: r = 0; break;
    case 2: r = ~(p | d); break;
    case 3: r = ~p & d; break;
    case 4: r = ~p; break;
    case 5: r = p & ~d; break;
    case 6: r = ~d; break;
    case 7: r = p ^ d; break;
    case 8: r = ~(p & d); break;
    case 9: r = p & d; break;
    case 10: r = ~(p ^ d); break;
    case 11: r = d; break;
    case 12: r = ~p | d; break;
    case 14: r = p | ~d; break;
    case 15: r = p | d; break;
    case 16: r = 0xFFFFFFu; break;
    default: r = p; break; // 13, copy pen
    }
    // Any code outside 1..16, including 13, copies the pen. Masking keeps complemented results
    // such as ~p out of the top byte.
    return r & 0xFFFFFFu;
}

Target::Target(QImage& image) : image_(&image)
{
    if (image.isNull())
        return;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        kind_ = Kind::Rgb32;
        break;
    case QImage::Format_BGR888:
        kind_ = Kind::Bgr888;
        break;
    case QImage::Format_RGB888:
        kind_ = Kind::Rgb888;
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        kind_ = Kind::Mono;
        const QList<QRgb> table = image.colorTable();
        // The table is replaced only when the image has at least two colours. Alpha is dropped so
        // that entries compare equal to the 24-bit values read() and nearest() work with.
        if (table.size() >= 2) {
            table_[0] = table[0] & 0xFFFFFFu;
            table_[1] = table[1] & 0xFFFFFFu;
        }
        break;
    }
    default:
        kind_ = Kind::Other;
        break;
    }
}

std::uint32_t Target::read(int x, int y) const
{
    switch (kind_) {
    case Kind::Rgb32:
        return reinterpret_cast<const std::uint32_t*>(image_->constScanLine(y))[x] & 0xFFFFFFu;
    case Kind::Bgr888: {
        const uchar* p = image_->constScanLine(y) + 3 * x;
        // BGR888 stores blue first, so byte 2 is red and goes to bits 16..23.
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    case Kind::Rgb888: {
        const uchar* p = image_->constScanLine(y) + 3 * x;
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    case Kind::Mono:
        // Only bit 0 of the index selects an entry, so the result is always one of the two table
        // colours.
        return table_[image_->pixelIndex(x, y) & 1];
    case Kind::Other:
        break;
    }
    return image_->pixel(x, y) & 0xFFFFFFu;
}

void Target::write(int x, int y, std::uint32_t rgb)
{
    switch (kind_) {
    case Kind::Rgb32:
        reinterpret_cast<std::uint32_t*>(image_->scanLine(y))[x] = 0xFF000000u | rgb;
        return;
    case Kind::Bgr888: {
        uchar* p = image_->scanLine(y) + 3 * x;
        p[0] = uchar(rgb);
        p[1] = uchar(rgb >> 8);
        p[2] = uchar(rgb >> 16);
        return;
    }
    case Kind::Rgb888: {
        uchar* p = image_->scanLine(y) + 3 * x;
        p[0] = uchar(rgb >> 16);
        p[1] = uchar(rgb >> 8);
        p[2] = uchar(rgb);
        return;
    }
    case Kind::Mono:
        // Bit 1 is set only when the snapped colour is entry 1 and the entries differ. For
        // example, with the table {0x000000, 0xFFFFFF}, 0x808080 is 48387 from white and 49152
        // from black, so it writes 1.
        image_->setPixel(x, y, nearest(rgb) == table_[1] && table_[1] != table_[0] ? 1u : 0u);
        return;
    case Kind::Other:
        break;
    }
    image_->setPixel(x, y, 0xFF000000u | rgb);
}

std::uint32_t Target::nearest(std::uint32_t rgb) const
{
    if (kind_ != Kind::Mono)
        return rgb;
    auto dist = [rgb](std::uint32_t c) {
        int s = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((rgb >> shift) & 0xFF) - int((c >> shift) & 0xFF);
            s += d * d;
        }
        return s;
    };
    // Ties go to entry 0, because the comparison is strict.
    return dist(table_[1]) < dist(table_[0]) ? table_[1] : table_[0];
}

Mask Mask::over(const QRectF& bounds, int margin, const QRect& surface)
{
    Mask m;
    // An empty surface or non-finite bounds give a mask with an empty rect and a null image.
    if (surface.isEmpty() || !std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
        || !std::isfinite(bounds.bottom()))
        return m;
    const double l = std::floor(bounds.left()) - margin;
    const double t = std::floor(bounds.top()) - margin;
    // Floor and ceil widen the bounds to whole pixels, and the extra 1 makes the right and bottom
    // exclusive. For example, left 2.5 and right 7.2 with margin 1 give 1 and 10, nine pixels
    // wide.
    const double r = std::ceil(bounds.right()) + margin + 1;
    const double b = std::ceil(bounds.bottom()) + margin + 1;
    const double cl = std::max<double>(l, surface.left());
    const double ct = std::max<double>(t, surface.top());
    // QRect's right() is inclusive, so one is added to compare against the exclusive edge.
    const double cr = std::min<double>(r, surface.right() + 1);
    const double cb = std::min<double>(b, surface.bottom() + 1);
    if (!(cr > cl && cb > ct))
        return m;
    m.rect = QRect(int(cl), int(ct), int(cr - cl), int(cb - ct));
    m.img = QImage(m.rect.size(), QImage::Format_Alpha8);
    // A failed allocation also yields an empty rect, so callers can test the rect alone.
    if (m.img.isNull()) {
        m.rect = QRect();
        return m;
    }
    m.img.fill(0);
    return m;
}

}
