// The blend of a shape over its background, mixed in place, must give the
// pixels of the back buffer's snapshot laid back with Draw: the box taken at
// its world size, stretched back onto the device, at every zoom, on and off
// the surface's edges, and through the back buffer where it cannot work in
// place.
#include "services/BackgroundBlend.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/RasterDC.h"
#include "services/BackBuffer.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace gdi = platform::gdi;

// A surface of noise, so that a pixel taken from a neighbour shows.
QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFF);
    }
    return image;
}

struct Mapping {
    QPoint windowOrg;
    QSize windowExt, viewportExt; // the scale: viewport / window
};

// The shape drawn between the capture and the blend: a box of another noise
// over part of the box, so that both the shape and what is left of the
// background are mixed.
void drawShape(gdi::DeviceContext& dc, int x, int y, int w, int h)
{
    dc.rectangle(x + w / 4, y + h / 4, x + w, y + h);
}

QImage blended(const Mapping& m, int x, int y, int w, int h, unsigned char blend, bool inPlace, int stretchMode = 0)
{
    QImage surface = noise(QSize(90, 70), 5);
    gdi::RasterDC dc(&surface);
    dc.setMapMode(8);
    dc.setWindowOrg(m.windowOrg);
    dc.setWindowExt(m.windowExt);
    dc.setViewportExt(m.viewportExt);
    if (stretchMode) dc.setStretchBltMode(stretchMode);
    dc.select(gdi::Brush::solid(0x3060C0));
    if (inPlace) {
        BackgroundBlend back;
        const bool captured = back.Capture(dc, x, y, w, h);
        drawShape(dc, x, y, w, h);
        if (captured) back.Blend(dc, blend);
    } else {
        BackBuffer back;
        const bool captured = back.CreateSnapshot(dc, x, y, w, h);
        drawShape(dc, x, y, w, h);
        if (captured) back.Draw(dc, x, y, blend);
    }
    return surface;
}

} // namespace

TEST(BackgroundBlend, MixesInPlaceWhatTheBackBufferLaysBack)
{
    const Mapping mappings[] = {
        {{0, 0}, {100, 100}, {100, 100}},   // one device pixel a unit
        {{0, 0}, {100, 100}, {85, 85}},     // shrunk, as a page fitted to the window
        {{0, 0}, {100, 100}, {37, 61}},     // shrunk unevenly
        {{0, 0}, {100, 100}, {300, 300}},   // zoomed in
        {{0, 0}, {100, 100}, {150, 70}},    // in one way, out the other
        {{13, -7}, {100, 100}, {270, 130}}, // zoomed and scrolled
    };
    struct Box {
        int x, y, w, h;
    };
    const Box boxes[] = {
        {10, 8, 30, 20},   // inside
        {-12, 5, 40, 25},  // over the left edge
        {60, 50, 50, 40},  // over the right and bottom edges
        {-30, -30, 200, 160}, // over every edge
        {3, 4, 1, 1},      // one unit
        {200, 200, 10, 10}, // off the surface
    };
    for (const Mapping& m : mappings) {
        for (const Box& b : boxes) {
            for (unsigned char blend : {1, 77, 128, 254}) {
                SCOPED_TRACE(testing::Message() << "viewport " << m.viewportExt.width() << "x" << m.viewportExt.height()
                                                << " box " << b.x << "," << b.y << " " << b.w << "x" << b.h << " blend "
                                                << int(blend));
                EXPECT_TRUE(blended(m, b.x, b.y, b.w, b.h, blend, true) == blended(m, b.x, b.y, b.w, b.h, blend, false));
            }
        }
    }
}

TEST(BackgroundBlend, TakesTheBackBufferWhereItCannotMixInPlace)
{
    // A mirroring mapping and halftone stretching go through the back buffer;
    // boxes it refuses blend nothing either way.
    const Mapping mirrored{{0, 0}, {100, 100}, {-120, 90}};
    EXPECT_TRUE(blended(mirrored, -60, 10, 30, 20, 100, true) == blended(mirrored, -60, 10, 30, 20, 100, false));
    const Mapping zoomed{{0, 0}, {100, 100}, {250, 250}};
    EXPECT_TRUE(blended(zoomed, 5, 5, 20, 12, 100, true, gdi::sbm::Halftone) ==
                blended(zoomed, 5, 5, 20, 12, 100, false, gdi::sbm::Halftone));
    const Mapping plain{{0, 0}, {100, 100}, {100, 100}};
    for (QSize bad : {QSize(0, 10), QSize(10, 0), QSize(-3, 4)})
        EXPECT_TRUE(blended(plain, 5, 5, bad.width(), bad.height(), 100, true) ==
                    blended(plain, 5, 5, bad.width(), bad.height(), 100, false));
}
