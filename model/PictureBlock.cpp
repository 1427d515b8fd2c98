#include "model/PictureBlock.h"

#include "platform/rt/RuntimeError.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace PictureBlock {

namespace {

// PLACEHOLDER Base64 layer until services/Enc64.h is in the tree; it keeps
// Enc64's layout and errors so that callers see no difference after the switch.
QString encodeBase64(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QString out;
    out.reserve(b64.size() + b64.size() / 36 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 72) {
        const qsizetype n = std::min<qsizetype>(72, b64.size() - i);
        out += QLatin1StringView(b64.constData() + i, n);
        if (n == 72) out += QLatin1StringView("\r\n");
    }
    return out;
}

QByteArray decodeBase64(QStringView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u' ') continue;
        compact += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    }
    if (compact.isEmpty()) throw platform::RuntimeError(platform::err::Subscript);
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (compact.size() % 4 != 0 || !decoded)
        throw platform::RuntimeError(platform::err::UserBase, QStringLiteral("MyDecode"),
                                     QStringLiteral("Input string is not valid Base64."));
    return *decoded;
}

} // namespace

QByteArray BmpBytes(const platform::Picture& picture)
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

QString Encode(const platform::Picture& picture)
{
    return encodeBase64(BmpBytes(picture));
}

platform::Picture Decode(QStringView text)
{
    const QByteArray bytes = decodeBase64(text);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Any format the readers know: older drawings embed the picture file's own bytes.
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        throw platform::RuntimeError(999, QStringLiteral("GDI+ Module"), QStringLiteral("Error loading picture"));
    if (image.hasAlphaChannel()) {
        QImage onWhite(image.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter p(&onWhite);
        p.drawImage(0, 0, image);
        p.end();
        image = onWhite;
    }
    return platform::Picture::fromImage(image);
}

}
