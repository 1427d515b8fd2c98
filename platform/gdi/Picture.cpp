#include "platform/gdi/Picture.h"

#include "platform/Runtime.h"

#include <QImageWriter>
#include <QSaveFile>

namespace platform::gdi {

int pixelsToHimetric(int px)
{
    return int(rt::roundHalfEven(double(px) * 2540.0 / 96.0));
}

int himetricToPixels(int himetric)
{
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
    if (copy.format() == QImage::Format_Mono || copy.format() == QImage::Format_MonoLSB || copy.format() == QImage::Format_BGR888)
        copy = copy.convertToFormat(QImage::Format_RGB32);
    return fromBitmap(Bitmap(std::move(copy)));
}

Picture Picture::empty()
{
    Picture p;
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
    static const Bitmap none;
    return m_data ? m_data->bitmap : none;
}

bool Picture::save(const QString& path) const
{
    if (Type() != BitmapType || bitmap().isNull()) return false;
    QImage rgb = image().convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, "bmp");
    if (!writer.write(rgb)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}
