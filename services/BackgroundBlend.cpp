#include "services/BackgroundBlend.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BlitSupport.h"
#include "platform/gdi/DeviceContext.h"

#include <QImage>

#include <cstdint>
#include <cstring>

namespace gdi = platform::gdi;

namespace {

// The memory the captures keep, handed from shape to shape (only the drawing
// thread draws shapes; a capture made while another is held gets its own).
std::vector<QRgb>& spare()
{
    thread_local std::vector<QRgb> memory;
    return memory;
}

// Where the snapshot at the box's world size takes device pixel offset k
// from, one axis: the box stretched to `world` pixels and back, as the block
// transfers stretch (nearest, by pixel centres). The same offset when the
// device is no larger than the world size; the middle pixel of its run when
// the device is larger (zoomed in).
inline int sourceOffset(std::int64_t k, std::int64_t device, std::int64_t world)
{
    if (device == world) return int(k);
    const std::int64_t u = ((2 * k + 1) * world) / (2 * device);
    return int(((2 * u + 1) * device) / (2 * world));
}

// What BackBuffer's blended copy makes of a pixel shown now and the same
// pixel captured before: each colour channel from the table, the fourth byte
// the one shown now.
inline QRgb mixed(QRgb now, QRgb before, const unsigned char* table)
{
    const auto channel = [&](int shift) {
        return QRgb(table[std::size_t((now >> shift) & 0xFF) * 256 + ((before >> shift) & 0xFF)]) << shift;
    };
    return (now & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// mixed() of the last pair again while the pairs repeat, as they do across a
// flat fill over a flat background: three look-ups into a 64 KB table a
// pixel are most of a blend's time.
class Mixer {
public:
    explicit Mixer(const unsigned char* table) : table_(table) {}
    QRgb operator()(QRgb now, QRgb before)
    {
        if (now != now_ || before != before_ || !made_) {
            now_ = now;
            before_ = before;
            mix_ = mixed(now, before, table_);
            made_ = true;
        }
        return mix_;
    }

private:
    const unsigned char* table_;
    QRgb now_ = 0, before_ = 0, mix_ = 0;
    bool made_ = false;
};

} // namespace

BackgroundBlend::BackgroundBlend() = default;

BackgroundBlend::~BackgroundBlend()
{
    if (spare().capacity() < before_.capacity()) spare() = std::move(before_);
}

bool BackgroundBlend::Capture(gdi::DeviceContext& dc, int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    // What BackBuffer refuses, refused alike: no buffer of that size.
    if (!gdi::bitmapSizeOk(width, height)) return false;
    const QPoint a = dc.toDevice(QPoint(gdi::detail::clampCoord(x), gdi::detail::clampCoord(y)));
    const QPoint b = dc.toDevice(QPoint(gdi::detail::clampCoord(std::int64_t(x) + width),
                                        gdi::detail::clampCoord(std::int64_t(y) + height)));
    const int left = gdi::detail::clampCoord(a.x()), top = gdi::detail::clampCoord(a.y());
    const int right = gdi::detail::clampCoord(b.x()), bottom = gdi::detail::clampCoord(b.y());
    if (right == left || bottom == top) return false;

    QImage* surface = dc.surface();
    const bool inPlace = surface && !surface->isNull() && surface->format() == QImage::Format_RGB32 &&
                         right > left && bottom > top &&
                         !(dc.stretchBltMode() == gdi::sbm::Halftone && (right - left != width || bottom - top != height));
    if (!inPlace) {
        fallback_ = std::make_unique<BackBuffer>();
        if (fallback_->CreateSnapshot(dc, x, y, width, height)) return true;
        fallback_.reset();
        return false;
    }

    span_ = QRect(left, top, right - left, bottom - top);
    kept_ = span_.intersected(surface->rect());
    before_ = std::move(spare());
    spare() = {};
    before_.resize(std::size_t(kept_.width()) * std::size_t(std::max(kept_.height(), 0)));
    const QImage& shown = *surface;
    for (int r = 0; r < kept_.height(); ++r)
        std::memcpy(before_.data() + std::size_t(r) * std::size_t(kept_.width()),
                    reinterpret_cast<const QRgb*>(shown.constScanLine(kept_.top() + r)) + kept_.left(),
                    std::size_t(kept_.width()) * sizeof(QRgb));
    return true;
}

void BackgroundBlend::Blend(gdi::DeviceContext& dc, unsigned char blend)
{
    if (fallback_) {
        fallback_->Draw(dc, x_, y_, blend);
        return;
    }
    QImage* surface = dc.surface();
    if (kept_.isEmpty() || !surface || surface->format() != QImage::Format_RGB32) return;
    Mixer mix(BackBuffer::MixTable(blend));
    const int w = kept_.width();
    uchar* const bits = surface->bits();
    const qsizetype stride = surface->bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride) + kept_.left(); };
    const auto keptRow = [&](int y) { return before_.data() + std::size_t(y - kept_.top()) * std::size_t(w); };

    // The device no larger than the box's world size: every pixel is mixed
    // with itself as it was.
    if (span_.width() <= width_ && span_.height() <= height_) {
        for (int y = kept_.top(); y <= kept_.bottom(); ++y) {
            QRgb* d = row(y);
            const QRgb* s = keptRow(y);
            for (int i = 0; i < w; ++i) d[i] = mix(d[i], s[i]);
        }
        return;
    }

    // Zoomed in: each run of pixels takes the mix of its middle pixel, which
    // lies in the run itself, so a run's row is made before any of it is
    // written. A middle pixel off the surface was black in the snapshot.
    thread_local std::vector<int> columns;
    thread_local std::vector<QRgb> line;
    columns.resize(std::size_t(w));
    line.resize(std::size_t(w));
    for (int i = 0; i < w; ++i)
        columns[std::size_t(i)] = span_.left() + sourceOffset(kept_.left() + i - span_.left(), span_.width(), width_);
    int madeFrom = -1;
    for (int y = kept_.top(); y <= kept_.bottom(); ++y) {
        const int from = span_.top() + sourceOffset(y - span_.top(), span_.height(), height_);
        if (from != madeFrom) {
            madeFrom = from;
            const bool onSurface = from >= kept_.top() && from <= kept_.bottom();
            for (int i = 0; i < w; ++i) {
                const int c = columns[std::size_t(i)];
                if (!onSurface || c < kept_.left() || c > kept_.right()) {
                    line[std::size_t(i)] = 0xFF000000u;
                    continue;
                }
                line[std::size_t(i)] = mix(row(from)[c - kept_.left()], keptRow(from)[c - kept_.left()]);
            }
        }
        std::memcpy(row(y), line.data(), std::size_t(w) * sizeof(QRgb));
    }
}
