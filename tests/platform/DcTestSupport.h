#pragma once
// Helpers for the device-context suites: a noisy 200x200 surface, pixel
// reads in the drawing code's colour form and simple pixel statistics.
#include "platform/gdi/RasterDC.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <random>
#include <vector>

namespace dctest {

constexpr int kSize = 200;

// 0x00BBGGRR of a pixel.
inline int colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

// A white surface.
inline QImage whiteImage(int size = kSize)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    return img;
}

// A w x h picture of random opaque pixels, the same for the same seed.
inline QImage noise(int w, int h, std::uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = 0xff000000u | (gen() & 0xffffffu);
    }
    return img;
}

// A surface of pseudo-random pixels, so that a draw mode shows on every bit.
inline QImage noiseImage(int size = kSize, std::uint32_t seed = 12345)
{
    QImage img(size, size, QImage::Format_RGB32);
    std::uint32_t x = seed;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            line[i] = 0xFF000000u | (x >> 8);
        }
    }
    return img;
}

// Pixels that differ between two images of the same size.
inline std::vector<QPoint> changed(const QImage& a, const QImage& b)
{
    std::vector<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                out.emplace_back(x, y);
    return out;
}

// Bounding box of the pixels that are not `background`; empty when none.
inline QRect inkBox(const QImage& img, int background = 0xFFFFFF)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (colourAt(img, x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

inline int inkCount(const QImage& img, int background = 0xFFFFFF)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += colourAt(img, x, y) != background;
    return n;
}

// Lengths of alternating ink / no-ink runs along row y from x0 to x1 - 1,
// starting with an ink run.
inline std::vector<int> runs(const QImage& img, int y, int x0, int x1, int background = 0xFFFFFF)
{
    std::vector<int> out;
    bool ink = true;
    int len = 0;
    for (int x = x0; x < x1; ++x) {
        const bool here = colourAt(img, x, y) != background;
        if (here == ink) {
            ++len;
        } else {
            out.push_back(len);
            ink = here;
            len = 1;
        }
    }
    out.push_back(len);
    return out;
}

}
