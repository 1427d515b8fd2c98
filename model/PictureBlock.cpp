#include "model/PictureBlock.h"

#include "platform/imaging/Imaging.h"
#include "platform/rt/RuntimeError.h"
#include "services/Base64.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <optional>

namespace PictureBlock {

QByteArray BmpBytes(const platform::gdi::Picture& picture)
{
    if (picture.isNull()) return {};
    QByteArray bytes;
    // The whole file at once: a buffer that grows as the rows come would copy
    // a large picture's bytes over and over.
    const QSize size = picture.pixelSize();
    bytes.reserve(54 + qsizetype(size.height()) * ((qsizetype(size.width()) * 3 + 3) & ~qsizetype(3)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Pictures are opaque; an alpha-free image is written with 24 bits per pixel.
    if (!writer.write(picture.image().convertToFormat(QImage::Format_RGB32))) return {};
    return bytes;
}

QString Encode(const platform::gdi::Picture& picture)
{
    return Base64::EncodeBase64(BmpBytes(picture));
}

QString Layout(QStringView text)
{
    constexpr int line = 72;
    const auto kept = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
               c == u'/' || c == u'=';
    };
    QString out(text.size() + text.size() / line * 2 + 2, Qt::Uninitialized);
    QChar* const start = out.data();
    QChar* o = start;
    int onLine = 0;
    for (QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n') continue;
        *o++ = kept(c.unicode()) ? c : QChar(u'A');
        if (++onLine == line) {
            *o++ = u'\r';
            *o++ = u'\n';
            onLine = 0;
        }
    }
    out.truncate(o - start);
    return out;
}

namespace {

[[noreturn]] void loadingError()
{
    throw platform::RuntimeError(999, QStringLiteral("GDI+ Module"), QStringLiteral("Error loading picture"));
}

// A picture of one bit a pixel, as the smallest files hold the largest
// pictures, widened eight pixels at a time through a table of its two
// colours; false for any other image.
bool widenTwoColours(QImage& image)
{
    const bool msbFirst = image.format() == QImage::Format_Mono;
    if (!msbFirst && image.format() != QImage::Format_MonoLSB) return false;
    const QList<QRgb> colours = image.colorTable();
    if (colours.size() != 2) return false;
    QRgb eight[256][8];
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k) eight[b][k] = colours[(msbFirst ? b >> (7 - k) : b >> k) & 1] | 0xff000000u;
    QImage wide(image.size(), QImage::Format_RGB32);
    if (wide.isNull()) loadingError();
    const int w = image.width(), whole = w / 8, rest = w % 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* bits = image.constScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(wide.scanLine(y));
        for (int i = 0; i < whole; ++i, out += 8) std::memcpy(out, eight[bits[i]], sizeof eight[0]);
        if (rest) std::memcpy(out, eight[bits[whole]], sizeof(QRgb) * std::size_t(rest));
    }
    image = std::move(wide);
    return true;
}

// Makes the decoded image an opaque 32-bit one in its own memory where the
// depth allows: a picture with transparency lies on white, as drawn over a
// white page, without a second image of its size.
void makeOpaqueOnWhite(QImage& image)
{
    if (!image.hasAlphaChannel() && widenTwoColours(image)) return;
    if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) loadingError();
        // Source-over on white: each premultiplied channel gains what the
        // alpha leaves of white.
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                const unsigned gain = 255u - qAlpha(p);
                row[x] = 0xff000000u | ((p & 0x00ffffffu) + ((gain << 16) | (gain << 8) | gain));
            }
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    if (image.isNull()) loadingError();
}

// The picture of a block's text, refused beyond maxPixels; `started` gets
// the pixels its decoding started at, whether or not it then succeeded.
platform::gdi::Picture decodeWithin(QStringView text, std::int64_t maxPixels, std::int64_t* started = nullptr)
{
    std::optional<QImage> image;
    {
        const QByteArray bytes = Base64::DecodeBase64(text);
        // Any format the readers know: older drawings embed the picture file's own bytes.
        image = platform::imaging::loadFromData(bytes, maxPixels, started);
    }
    if (!image || image->isNull()) loadingError();
    makeOpaqueOnWhite(*image);
    // The decoded pixels become the picture's own: held once, never copied.
    return platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(std::move(*image)));
}

std::int64_t pixelsOf(const platform::gdi::Picture& picture)
{
    const QSize size = picture.pixelSize();
    return std::int64_t(size.width()) * size.height();
}

} // namespace

platform::gdi::Picture Decode(QStringView text)
{
    return decodeWithin(text, platform::imaging::kMaxPicturePixels);
}

struct Reading::State {
    std::int64_t pixelsLeft = 0;
    // The pictures decoded so far, by their block's text.
    QHash<QString, platform::gdi::Picture> pictures;
};

namespace {
// The outermost reading open on this thread.
thread_local Reading::State* g_reading = nullptr;
std::int64_t g_defaultReadingPixels = kMaxReadingPixels;
}

std::int64_t DefaultReadingPixels()
{
    return g_defaultReadingPixels;
}

void testing::SetDefaultReadingPixels(std::int64_t pixels)
{
    g_defaultReadingPixels = pixels > 0 ? pixels : kMaxReadingPixels;
}

Reading::Reading() : Reading(DefaultReadingPixels()) {}

Reading::Reading(std::int64_t pixels)
{
    if (g_reading) return;
    m_state = std::make_unique<State>();
    m_state->pixelsLeft = std::max<std::int64_t>(pixels, 0);
    g_reading = m_state.get();
}

Reading::~Reading()
{
    if (m_state) g_reading = nullptr;
}

std::int64_t Reading::PixelsLeft() const
{
    return g_reading ? g_reading->pixelsLeft : 0;
}

Block ReadBlock(QStringView text)
{
    Block block;
    block.text = Layout(text);
    Reading::State* const reading = g_reading;
    if (!reading) {
        block.picture = decodeWithin(block.text, platform::imaging::kMaxPicturePixels);
        return block;
    }
    const auto same = reading->pictures.constFind(block.text);
    if (same != reading->pictures.cend()) {
        // The text of the first one too, so that both are held once.
        block.text = same.key();
        block.picture = same.value();
        return block;
    }
    // With the budget spent, no picture fits: nothing is decoded any more.
    if (reading->pixelsLeft < 1) loadingError();
    std::int64_t started = 0;
    try {
        block.picture = decodeWithin(block.text, reading->pixelsLeft, &started);
    } catch (...) {
        // A picture that fails once its pixels were allocated took the work
        // of one: broken copies must not decode without end.
        reading->pixelsLeft -= started;
        throw;
    }
    reading->pixelsLeft -= std::max(started, pixelsOf(block.picture));
    reading->pictures.insert(block.text, block.picture);
    return block;
}

}
