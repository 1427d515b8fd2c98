#pragma once
// Pixel access shared by the block transfers and the gradient painter: a
// rectangle of a surface as rows of 32-bit pixels, whatever the surface's
// format, written back when done.
#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>

namespace platform::gdi::detail {

// Colour value 0x00BBGGRR -> opaque QRgb, and back.
inline QRgb toRgb(int colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A logical coordinate sum (x + w) held within the range the mapping takes
// without overflow.
int clampCoord(std::int64_t v);

class SurfaceWindow {
public:
    // rect in device pixels; it is clipped to the surface.
    SurfaceWindow(QImage& surface, const QRect& rect);
    SurfaceWindow(const SurfaceWindow&) = delete;
    SurfaceWindow& operator=(const SurfaceWindow&) = delete;
    ~SurfaceWindow() { commit(); }

    const QRect& rect() const { return m_rect; }
    bool isEmpty() const { return m_rect.isEmpty(); }
    // Row y (device) of the window; element 0 is device x = rect().left().
    QRgb* row(int y);
    // Writes the rows back into a surface of another format (once).
    void commit();

private:
    QImage& m_surface;
    QRect m_rect;
    QImage m_work; // used when the surface is not RGB32
    bool m_direct = true;
    bool m_done = false;
};

// An RGB32 copy of a rectangle of an image; pixels outside the image are black.
// 1-bit images give index 0 as `zero` and index 1 as `one` when mapMono is set,
// their own colour table otherwise.
QImage rgbCopy(const QImage& image, const QRect& rect, bool mapMono = false, QRgb zero = 0, QRgb one = 0);

}
