/*
 * Encodes a QImage as a single-frame GIF89a in memory with giflib. The image first becomes a
 * palette plus one index per pixel. exactPalette keeps the image's own colours while there are at
 * most 256; otherwise ditheredPalette uses Qt's error-diffusion conversion. encodeGif then pads
 * the palette to a power of two and opens an encoder whose output callback appends to a
 * QByteArray. It writes the screen and image descriptors and then the rows, asking goesOn every 64
 * rows.
 */
#include "platform/imaging/GifWriter.h"

#include <QHash>
#include <QVector>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace platform::imaging {

namespace {

// giflib output callback: UserData is the QByteArray given to EGifOpen, and returning the full
// length tells the encoder every byte was taken.
int appendToBuffer(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Lets unique_ptr free the colour map with giflib's own function on every return path of
// encodeGif.
struct MapDeleter {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// Exact palette and indices when the image has at most 256 colours.
bool exactPalette(const QImage& rgb, QVector<QRgb>& palette, std::vector<GifPixelType>& pixels)
{
    // Maps each colour, with the top byte masked off (red, green and blue only), to its palette
    // slot. The pixel indices are filled as the scan goes.
    QHash<QRgb, int> index;
    pixels.resize(std::size_t(rgb.width()) * std::size_t(rgb.height()));
    std::size_t at = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x] & 0x00ffffffu;
            auto it = index.constFind(c);
            if (it == index.constEnd()) {
                // A 257th distinct colour ends the pass; the caller clears the partial palette,
                // and ditheredPalette rewrites every pixel index.
                if (palette.size() == 256) return false;
                it = index.insert(c, int(palette.size()));
                palette.append(c);
            }
            pixels[at++] = GifPixelType(it.value());
        }
    }
    return true;
}

void ditheredPalette(const QImage& rgb, QVector<QRgb>& palette, std::vector<GifPixelType>& pixels)
{
    // Qt chooses the palette of at most 256 colours; the indexed lines are then copied one row at
    // a time into the packed index buffer.
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    palette = indexed.colorTable();
    pixels.resize(std::size_t(rgb.width()) * std::size_t(rgb.height()));
    std::size_t at = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) pixels[at++] = line[x];
    }
}

}

std::optional<QByteArray> encodeGif(const QImage& image, const std::function<bool()>& goesOn)
{
    // GIF stores width and height in 16-bit fields.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return std::nullopt;

    QVector<QRgb> palette;
    std::vector<GifPixelType> pixels;
    if (!exactPalette(rgb, palette, pixels)) {
        palette.clear();
        ditheredPalette(rgb, palette, pixels);
    }
    if (palette.isEmpty() || palette.size() > 256) return std::nullopt;

    // A GIF colour table holds 2^bits entries, bits at least 1: 3 colours give bits 2 and a table
    // of 4 with the spare slot black; 256 colours give bits 8.
    int bits = 1;
    while ((1 << bits) < palette.size()) ++bits;
    std::vector<GifColorType> colours(std::size_t(1) << bits, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < palette.size(); ++i)
        colours[std::size_t(i)] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])), GifByteType(qBlue(palette[i]))};
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(int(colours.size()), colours.data()));
    if (!map) return std::nullopt;

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToBuffer, &error);
    if (!gif) return std::nullopt;
    EGifSetGifVersion(gif, true);
    // Both descriptors cover the whole picture, not interlaced, with no local colour map, so the
    // global map applies.
    bool ok = EGifPutScreenDesc(gif, rgb.width(), rgb.height(), bits, 0, map.get()) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < rgb.height(); ++y) {
        ok = EGifPutLine(gif, pixels.data() + std::size_t(y) * std::size_t(rgb.width()), rgb.width()) == GIF_OK;
        // goesOn is asked after rows 63, 127, and so on, so a picture under 64 rows is never
        // stopped here.
        if (ok && goesOn && y % 64 == 63) ok = goesOn();
    }
    // Closing writes the trailer and frees the encoder whatever happened before.
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    if (!ok || !closed) return std::nullopt;
    return out;
}

}
