/*
 * Implements Picture as a shared Data block of a type and a bitmap, plus HIMETRIC conversions at
 * 96 pixels per inch. Width and Height convert the pixel size. save writes a bitmap picture as a
 * BMP through an in-memory buffer.
 */
#include "platform/gdi/Picture.h"

#include "platform/Runtime.h"
#include "platform/sys/FileReplacement.h"

#include <QBuffer>
#include <QImageWriter>

namespace platform::gdi {

int pixelsToHimetric(int px)
{
    // Example: 100 px gives 2645.83, which rounds to 2646.
    return int(rt::roundHalfEven(double(px) * 2540.0 / 96.0));
}

int himetricToPixels(int himetric)
{
    // Example: 2646 gives 100.006, which rounds back to 100.
    return int(rt::roundHalfEven(double(himetric) * 96.0 / 2540.0));
}

Picture Picture::fromBitmap(const Bitmap& bitmap)
{
    if (bitmap.isNull()) return {};
    Picture p;
    p.m_data = std::make_shared<const Data>(Data{BitmapType, bitmap});
    return p;
}

Picture Picture::fromImage(const QImage& image)
{
    QImage copy = image.copy();
    // Only these formats are converted; all others are kept as they are.
    if (copy.format() == QImage::Format_Mono || copy.format() == QImage::Format_MonoLSB || copy.format() == QImage::Format_BGR888)
        copy = copy.convertToFormat(QImage::Format_RGB32);
    return fromBitmap(Bitmap(std::move(copy)));
}

Picture Picture::empty()
{
    Picture p;
    // A default Data holds type None and a null bitmap, yet isNull() is false.
    p.m_data = std::make_shared<const Data>();
    return p;
}

int Picture::Width() const
{
    return m_data ? pixelsToHimetric(m_data->bitmap.width()) : 0;
}

int Picture::Height() const
{
    return m_data ? pixelsToHimetric(m_data->bitmap.height()) : 0;
}

const Bitmap& Picture::bitmap() const
{
    // A static null bitmap keeps the returned reference valid when there is no object.
    static const Bitmap none;
    return m_data ? m_data->bitmap : none;
}

bool Picture::save(const QString& path) const
{
    if (Type() != BitmapType || bitmap().isNull()) return false;
    QImage rgb = image().convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return false;
    // Encoded in memory first: the image writer does not check every write it
    // makes, and the file takes its name only once all of it is on disk.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buffer, "bmp");
    // An empty buffer counts as a failure even when write reports success.
    if (!writer.write(rgb) || encoded.isEmpty()) return false;
    return sys::replaceFile(path, encoded) == sys::WriteStatus::Written;
}

}
