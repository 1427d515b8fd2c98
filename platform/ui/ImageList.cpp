/*
 * Cuts strips into equally sized ARGB32 images, with a mask colour made transparent, and draws
 * them either as they are or in a disabled look that inkImage builds from each image's opaque,
 * darker pixels.
 */
#include "platform/ui/ImageList.h"

#include "platform/sys/SysColors.h"

#include <QPainter>

namespace platform {

namespace {

// The pixels that make up an image's shape for the disabled look: opaque and
// darker than near white (white faces of a picture would otherwise make a blob).
bool isInk(QRgb px)
{
    if (qAlpha(px) < 128) return false;
    return qGray(px) < 192;
}

// The canvas is one pixel wider and taller so the light copy, shifted by (1, 1), fits; the dark
// copy is painted second and covers the light one where they overlap. A colour that gives an
// invalid QColor paints nothing.
QImage inkImage(const QImage& img, int lightColour, int darkColour, bool dither, int originX, int originY)
{
    const QColor lightQ = sys::toQColor(lightColour);
    const QColor darkQ = sys::toQColor(darkColour);
    QImage out(img.width() + 1, img.height() + 1, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    auto paint = [&](int dx, int dy, const QColor& c) {
        if (!c.isValid()) return;
        const QRgb v = c.rgb();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (!isInk(img.pixel(x, y))) continue;
                const int tx = x + dx, ty = y + dy;
                // Parity is taken on target coordinates plus the origin, so the checkerboard stays
                // aligned to where the image is drawn.
                if (dither && ((tx + originX + ty + originY) & 1)) continue;
                out.setPixel(tx, ty, v);
            }
    };
    paint(1, 1, lightQ);
    paint(0, 0, darkQ);
    return out;
}

}

ImageList::ImageList(int cx, int cy)
    : cx_(cx > 0 && cy > 0 ? cx : 0)
    , cy_(cx > 0 && cy > 0 ? cy : 0)
{
}

int ImageList::addMasked(const QImage& strip, int maskColour)
{
    if (!isValid() || strip.isNull()) return -1;
    // A strip 50 pixels wide with cx 16 gives 3 images; the last 2 columns are ignored.
    const int n = strip.width() / cx_;
    if (n <= 0) return -1;
    const QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    const int mask = maskColour == -1 ? -1 : sys::translateColor(maskColour);
    // The colour is 0x00BBGGRR, so red is the lowest byte.
    const QRgb maskRgb = mask < 0 ? 0 : qRgb(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF);
    const int first = count();
    for (int k = 0; k < n; ++k) {
        QImage img(cx_, cy_, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const int rows = std::min(cy_, src.height());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cx_; ++x) {
                const QRgb px = src.pixel(k * cx_ + x, y);
                if (mask >= 0 && (px & 0xFFFFFF) == (maskRgb & 0xFFFFFF)) continue;
                // Kept pixels are forced fully opaque, so only the mask colour yields
                // transparency.
                img.setPixel(x, y, px | 0xFF000000u);
            }
        images_.push_back(img);
    }
    return first;
}

QImage ImageList::icon(int i) const
{
    if (i < 0 || i >= count()) return QImage();
    return images_[std::size_t(i)];
}

void ImageList::draw(QPainter& painter, int i, int x, int y) const
{
    if (i < 0 || i >= count()) return;
    painter.drawImage(x, y, images_[std::size_t(i)]);
}

void ImageList::drawDisabled(QPainter& painter, int i, int x, int y, int lightColour, int darkColour, bool dither) const
{
    if (i < 0 || i >= count()) return;
    painter.drawImage(x, y, inkImage(images_[std::size_t(i)], lightColour, darkColour, dither, x, y));
}

QImage ImageList::disabledIcon(int i, int lightColour, int darkColour) const
{
    if (i < 0 || i >= count()) return QImage();
    return inkImage(images_[std::size_t(i)], lightColour, darkColour, false, 0, 0);
}

}
