#include "model/PictureBlock.h"

#include "platform/imaging/Imaging.h"
#include "platform/rt/RuntimeError.h"
#include "services/Enc64.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace PictureBlock {

QByteArray BmpBytes(const platform::gdi::Picture& picture)
{
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Pictures are opaque; an alpha-free image is written with 24 bits per pixel.
    if (!writer.write(picture.image().convertToFormat(QImage::Format_RGB32))) return {};
    return bytes;
}

QString Encode(const platform::gdi::Picture& picture)
{
    return Enc64::EncodeBase64(BmpBytes(picture));
}

QString Layout(QStringView text)
{
    constexpr int line = 72;
    QString out(text.size() + text.size() / line * 2 + 2, Qt::Uninitialized);
    QChar* const start = out.data();
    QChar* o = start;
    int onLine = 0;
    for (QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n') continue;
        *o++ = c;
        if (++onLine == line) {
            *o++ = u'\r';
            *o++ = u'\n';
            onLine = 0;
        }
    }
    out.truncate(o - start);
    return out;
}

platform::gdi::Picture Decode(QStringView text)
{
    const QByteArray bytes = Enc64::DecodeBase64(text.toString());
    // Any format the readers know: older drawings embed the picture file's own bytes.
    std::optional<QImage> image = platform::imaging::loadFromData(bytes);
    if (!image || image->isNull())
        throw platform::RuntimeError(999, QStringLiteral("GDI+ Module"), QStringLiteral("Error loading picture"));
    if (image->hasAlphaChannel()) {
        QImage onWhite(image->size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter p(&onWhite);
        p.drawImage(0, 0, *image);
        p.end();
        image = onWhite;
    }
    return platform::gdi::Picture::fromImage(*image);
}

}
