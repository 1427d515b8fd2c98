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
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    case Kind::Rgb888: {
        const uchar* p = image_->constScanLine(y) + 3 * x;
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    case Kind::Mono:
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
    return dist(table_[1]) < dist(table_[0]) ? table_[1] : table_[0];
}

Mask Mask::over(const QRectF& bounds, int margin, const QRect& surface)
{
    Mask m;
    if (surface.isEmpty() || !std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
        || !std::isfinite(bounds.bottom()))
        return m;
    const double l = std::floor(bounds.left()) - margin;
    const double t = std::floor(bounds.top()) - margin;
    const double r = std::ceil(bounds.right()) + margin + 1;
    const double b = std::ceil(bounds.bottom()) + margin + 1;
    const double cl = std::max<double>(l, surface.left());
    const double ct = std::max<double>(t, surface.top());
    const double cr = std::min<double>(r, surface.right() + 1);
    const double cb = std::min<double>(b, surface.bottom() + 1);
    if (!(cr > cl && cb > ct))
        return m;
    m.rect = QRect(int(cl), int(ct), int(cr - cl), int(cb - ct));
    m.img = QImage(m.rect.size(), QImage::Format_Alpha8);
    if (m.img.isNull()) {
        m.rect = QRect();
        return m;
    }
    m.img.fill(0);
    return m;
}

void line(Mask& mask, QPoint a, QPoint b, const QVector<bool>& onOff, long long& phase, bool includeEnd, bool gaps)
{
    const long long dx = (long long)b.x() - a.x();
    const long long dy = (long long)b.y() - a.y();
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const long long n = std::max(adx, ady);
    const long long steps = includeEnd ? n + 1 : n;
    const long long start = phase;
    phase += n;
    if (steps <= 0 || mask.isNull())
        return;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const long long major = xMajor ? adx : ady;
    const long long minor = xMajor ? ady : adx;
    // Only the steps whose major coordinate falls on the mask are visited.
    const QRect& r = mask.rect;
    const long long lo = xMajor ? r.left() : r.top();
    const long long hi = xMajor ? r.right() : r.bottom();
    const long long a0 = xMajor ? a.x() : a.y();
    const int s = xMajor ? sx : sy;
    long long k0, k1;
    if (s > 0) {
        k0 = lo - a0;
        k1 = hi - a0;
    } else {
        k0 = a0 - hi;
        k1 = a0 - lo;
    }
    k0 = std::max(k0, 0LL);
    k1 = std::min(k1, steps - 1);
    const long long cycle = onOff.size();
    for (long long k = k0; k <= k1; ++k) {
        // The minor coordinate: k * minor / major rounded half up.
        const long long m = major == 0 ? 0 : (2 * k * minor + major) / (2 * major);
        long long x, y;
        if (xMajor) {
            x = a.x() + sx * k;
            y = a.y() + sy * m;
        } else {
            y = a.y() + sy * k;
            x = a.x() + sx * m;
        }
        if (y < r.top() || y > r.bottom() || x < r.left() || x > r.right())
            continue;
        bool on = true;
        if (cycle > 0)
            on = onOff[int((start + k) % cycle)];
        if (on)
            mask.set(int(x), int(y), kInk);
        else if (gaps)
            mask.set(int(x), int(y), kGap);
    }
}

}
