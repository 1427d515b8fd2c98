/*
 * Tests the raster-operation layer: bitBlt, patBlt, stretchBlt, stretchDIBits, plgBlt and
 * alphaBlend drawing between RasterDC, MemoryDC and DibSection surfaces, along with the rop3
 * combiners and device caps. Expected pixels are worked out independently, from rop3Generic, the
 * brush's hatch rows or plain arithmetic, and compared pixel by pixel with what the calls wrote.
 * Each test builds its own images and contexts, so the only shared state is the constant code
 * table. The cases cover mappings, clipping at both surfaces, overlapping copies, monochrome and
 * 24-bit sources, and budgets that make costly stretches fail without drawing.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/RasterDC.h"
#include "DcTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace platform::gdi;

namespace {

using dctest::noise;

QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A w x h picture whose every pixel is distinct.
QImage numbered(int w, int h)
{
    // Red and green run 10 + 20 * x and 10 + 20 * y, so pictures up to 13 pixels on a side stay
    // below 256. Every pixel in these tests therefore has its own colour, and a misplaced copy is
    // caught.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(10 + 20 * x, 10 + 20 * y, 7 * (x + y)));
    return img;
}

QRgb rgb(const QImage& img, int x, int y)
{
    // The alpha byte is masked off, so comparisons ignore whatever alpha a surface keeps.
    return img.pixel(x, y) & 0xffffffu;
}

// rop::index turns each code into the 0 to 255 index that rop3 and rop3Generic take.
constexpr std::uint32_t kNamed[] = {
    rop::SrcCopy, rop::SrcPaint, rop::SrcAnd, rop::SrcInvert, rop::SrcErase, rop::NotSrcCopy, rop::NotSrcErase,
    rop::MergeCopy, rop::MergePaint, rop::PatCopy, rop::PatPaint, rop::PatInvert, rop::DstInvert, rop::Blackness,
    rop::Whiteness, 0x00AA0029 /* D */,
};

}

TEST(Rop3, FastPathsEqualTheTruthTable)
{
    std::mt19937 gen(7);
    for (std::uint32_t code : kNamed) {
        const unsigned index = rop::index(code);
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t p = gen(), s = gen(), d = gen();
            // For each named code, the fast combiner must agree with the generic truth-table
            // evaluation on 2000 random operand triples.
            ASSERT_EQ(rop3(index, p, s, d), rop3Generic(index, p, s, d)) << std::hex << code;
        }
    }
    // The truth table itself: bit 4p + 2s + d of the index.
    for (unsigned index = 0; index < 256; ++index)
        for (unsigned bits = 0; bits < 8; ++bits) {
            // All-ones or all-zero operands make every result bit equal to one table bit. For
            // index 0xCC with bits = 2 (only s set), (0xCC >> 2) & 1 is 1, so the expected result
            // is ~0u.
            const std::uint32_t p = (bits & 4) ? ~0u : 0, s = (bits & 2) ? ~0u : 0, d = (bits & 1) ? ~0u : 0;
            ASSERT_EQ(rop3Generic(index, p, s, d), ((index >> bits) & 1) ? ~0u : 0u) << index << "/" << bits;
        }
    // usesSource and usesPattern report which operands a code reads.
    EXPECT_TRUE(rop::usesSource(rop::SrcCopy));
    EXPECT_FALSE(rop::usesSource(rop::PatInvert));
    EXPECT_TRUE(rop::usesPattern(rop::MergeCopy));
    EXPECT_FALSE(rop::usesPattern(rop::SrcInvert));
}

TEST(Blit, EveryNamedOperationOnRandomPixels)
{
    const QImage srcImg = noise(23, 17, 1);
    const QImage dstImg = noise(23, 17, 2);
    for (bool hatched : {false, true}) {
        for (std::uint32_t code : kNamed) {
            QImage s = srcImg, d = dstImg;
            RasterDC src(&s), dst(&d);
            // The brush colour value keeps red in its low byte, which is why the expected solid
            // pattern below is qRgb(0x56, 0x34, 0x12).
            dst.select(hatched ? Brush::hatch(hs::DiagCross, 0x3366CC) : Brush::solid(0x123456));
            dst.setBkColor(0x0A0B0C);
            dst.setBrushOrg(QPoint(3, 5));
            // Destination (2, 1) is paired with source (1, 2), so destination pixel (x, y) reads
            // source (x - 1, y + 1) over 19 x 14 pixels.
            ASSERT_TRUE(bitBlt(dst, 2, 1, 19, 14, &src, 1, 2, code)) << std::hex << code;
            for (int y = 0; y < d.height(); ++y)
                for (int x = 0; x < d.width(); ++x) {
                    QRgb want = dstImg.pixel(x, y);
                    if (x >= 2 && x < 21 && y >= 1 && y < 15) {
                        QRgb p = qRgb(0x56, 0x34, 0x12);
                        if (hatched) {
                            // The hatch row is chosen by y relative to the brush origin's 5, and
                            // the bit by x relative to its 3, with the leftmost pixel in the top
                            // bit. Adding 8 keeps the value non-negative, since y - 5 can be -4.
                            // Set bits take the hatch colour and clear bits take the background
                            // colour.
                            const unsigned char row = Brush::hatchRows(hs::DiagCross)[(y - 5 + 8) % 8];
                            p = (row >> (7 - (x - 3 + 8) % 8)) & 1 ? qRgb(0xCC, 0x66, 0x33) : qRgb(0x0C, 0x0B, 0x0A);
                        }
                        want = rop3Generic(rop::index(code), p, srcImg.pixel(x - 1, y + 1), want);
                    }
                    // Pixels outside the 19 x 14 rectangle must keep their original values.
                    ASSERT_EQ(rgb(d, x, y), want & 0xffffffu) << std::hex << code << std::dec << " at " << x << "," << y;
                }
        }
    }
}

TEST(Blit, SrcInvertTwiceRestores)
{
    const QImage before = noise(40, 30, 3);
    QImage d = before, s = noise(40, 30, 4);
    RasterDC dst(&d), src(&s);
    ASSERT_TRUE(bitBlt(dst, 5, 5, 30, 20, &src, 0, 0, rop::SrcInvert));
    // XOR with the same source twice restores each pixel, and so does inverting the destination
    // twice. This check makes sure the first pass really changed something, since a blit that did
    // nothing would also pass the restore.
    EXPECT_NE(d, before);
    ASSERT_TRUE(bitBlt(dst, 5, 5, 30, 20, &src, 0, 0, rop::SrcInvert));
    EXPECT_EQ(d, before);
    ASSERT_TRUE(patBlt(dst, 0, 0, 40, 30, rop::DstInvert));
    ASSERT_TRUE(patBlt(dst, 0, 0, 40, 30, rop::DstInvert));
    EXPECT_EQ(d, before);
}

TEST(Blit, PatBltFillsRightBottomExclusive)
{
    QImage d = filled(20, 20, qRgb(255, 255, 255));
    RasterDC dst(&d);
    dst.select(Brush::solid(0x0000FF));
    ASSERT_TRUE(patBlt(dst, 3, 4, 5, 6, rop::PatCopy));
    // The rectangle covers x 3 to 7 and y 4 to 9, leaving the right and bottom edges at 8 and 10
    // white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(rgb(d, x, y), (x >= 3 && x < 8 && y >= 4 && y < 10) ? 0xff0000u : 0xffffffu) << x << "," << y;
    EXPECT_FALSE(patBlt(dst, 0, 0, 5, 5, rop::SrcCopy)); // needs a source
    ASSERT_TRUE(patBlt(dst, 0, 0, 2, 2, rop::Blackness));
    EXPECT_EQ(rgb(d, 1, 1), 0u);
    ASSERT_TRUE(patBlt(dst, 0, 0, 2, 2, rop::Whiteness));
    EXPECT_EQ(rgb(d, 1, 1), 0xffffffu);
    dst.select(Brush::hollow());
    // A hollow brush gives patBlt nothing to draw with, so PatCopy fails.
    EXPECT_FALSE(patBlt(dst, 0, 0, 2, 2, rop::PatCopy));
}

TEST(Blit, StretchNearestAndMirrors)
{
    const QImage pic = numbered(3, 2);
    QImage s = pic;
    RasterDC src(&s);
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
        bool flipX, flipY;
    };
    // A negative destination width starting at x 6 mirrors across, as does a negative source
    // height starting at row 2. Negating both sides of each axis leaves the picture upright.
    const Case cases[] = {
        {"double", 0, 0, 6, 4, 0, 0, 3, 2, false, false},
        {"mirror dst x", 6, 0, -6, 4, 0, 0, 3, 2, true, false},
        {"mirror src y", 0, 0, 6, 4, 0, 2, 3, -2, false, true},
        {"both negative", 6, 4, -6, -4, 3, 2, -3, -2, false, false},
    };
    for (const Case& c : cases) {
        QImage d = filled(8, 6, qRgb(1, 2, 3));
        RasterDC dst(&d);
        dst.setStretchBltMode(sbm::ColorOnColor);
        ASSERT_TRUE(stretchBlt(dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, c.sw, c.sh, rop::SrcCopy)) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Each source pixel covers a 2 x 2 block, and mirrored axes read from the far end,
                // so x = 5 maps to column 2 - 2 = 0.
                const int u = c.flipX ? 2 - x / 2 : x / 2, v = c.flipY ? 1 - y / 2 : y / 2;
                EXPECT_EQ(rgb(d, x, y), rgb(pic, u, v)) << c.name << " " << x << "," << y;
            }
        // The column at x 6 and the row at y 4, just past the 6 x 4 area, keep the fill colour.
        EXPECT_EQ(rgb(d, 6, 0), 0x010203u) << c.name;
        EXPECT_EQ(rgb(d, 0, 4), 0x010203u) << c.name;
    }
}

TEST(Blit, HalftoneAveragesWhenShrinking)
{
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(0, 0, 0));
    checker.setPixel(1, 1, qRgb(0, 0, 0));
    checker.setPixel(1, 0, qRgb(255, 255, 255));
    checker.setPixel(0, 1, qRgb(255, 255, 255));
    RasterDC src(&checker);

    QImage d = filled(3, 3, qRgb(9, 9, 9));
    RasterDC dst(&d);
    dst.setStretchBltMode(sbm::Halftone);
    ASSERT_TRUE(stretchBlt(dst, 1, 1, 1, 1, &src, 0, 0, 2, 2, rop::SrcCopy));
    // Under halftone, the 2 x 2 black-and-white checker shrinks to one pixel of about 127.5 in
    // each channel.
    const QRgb grey = d.pixel(1, 1);
    for (int c : {qRed(grey), qGreen(grey), qBlue(grey)}) EXPECT_NEAR(c, 127.5, 1.0);
    EXPECT_EQ(rgb(d, 0, 0), 0x090909u);

    dst.setStretchBltMode(sbm::ColorOnColor);
    ASSERT_TRUE(stretchBlt(dst, 1, 1, 1, 1, &src, 0, 0, 2, 2, rop::SrcCopy));
    // ColorOnColor picks one source pixel instead of averaging, so the result is either black or
    // white.
    EXPECT_TRUE(rgb(d, 1, 1) == 0u || rgb(d, 1, 1) == 0xffffffu);

    // Same size: a plain copy whatever the mode.
    QImage pic = numbered(4, 4), out = filled(4, 4, 0);
    RasterDC p(&pic), o(&out);
    o.setStretchBltMode(sbm::Halftone);
    ASSERT_TRUE(stretchBlt(o, 0, 0, 4, 4, &p, 0, 0, 4, 4, rop::SrcCopy));
    EXPECT_EQ(out, pic);

    // Halftone scales the whole source to the destination first, off the
    // picture too: a budget of a few times the picture refuses a stretch to
    // 4000 x 4000 that shows 3 x 3 pixels of it, and nothing is drawn; the
    // same stretch pixel by pixel fits.
    QImage far = filled(3, 3, qRgb(9, 9, 9));
    RasterDC fdc(&far);
    fdc.setStretchBltMode(sbm::Halftone);
    fdc.setPaintBudget(100000);
    EXPECT_FALSE(stretchBlt(fdc, -3997, -3997, 4000, 4000, &src, 0, 0, 2, 2, rop::SrcCopy));
    EXPECT_EQ(far, filled(3, 3, qRgb(9, 9, 9)));
    fdc.setStretchBltMode(sbm::ColorOnColor);
    // The budget is set anew before this attempt, so both attempts start from the same figure.
    fdc.setPaintBudget(100000);
    // At offset -3997, only the last 3 x 3 of the 4000-square stretch falls on the surface, and
    // pixel-by-pixel stretching fits the budget.
    EXPECT_TRUE(stretchBlt(fdc, -3997, -3997, 4000, 4000, &src, 0, 0, 2, 2, rop::SrcCopy));
    EXPECT_NE(far, filled(3, 3, qRgb(9, 9, 9)));
}

TEST(Blit, CoordinatesGoThroughEachMapping)
{
    const QImage pic = numbered(4, 4);
    QImage s = pic;
    RasterDC src(&s);
    src.setWindowOrg(QPoint(100, 100)); // logical (100, 100) is the source's pixel (0, 0)

    QImage d = filled(20, 20, 0);
    RasterDC dst(&d);
    dst.setMapMode(mm::Anisotropic);
    dst.setWindowExt(QSize(1, 1));
    dst.setViewportExt(QSize(2, 2));
    dst.setViewportOrg(QPoint(4, 6));
    dst.setStretchBltMode(sbm::ColorOnColor);
    // The destination doubles logical units and moves them by (4, 6), so the 4 x 4 logical copy
    // fills device pixels 4 to 11 by 6 to 13 with 2 x 2 blocks. The source's window origin makes
    // logical (100, 100) its pixel (0, 0).
    ASSERT_TRUE(bitBlt(dst, 0, 0, 4, 4, &src, 100, 100, rop::SrcCopy));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(rgb(d, 4 + x, 6 + y), rgb(pic, x / 2, y / 2)) << x << "," << y;
    // Columns 3 and 12, just outside the mapped area, stay black.
    EXPECT_EQ(rgb(d, 3, 6), 0u);
    EXPECT_EQ(rgb(d, 12, 6), 0u);
}

TEST(Blit, EdgesOverlapsAndFailures)
{
    // Source pixels outside the source surface leave the destination alone.
    QImage s = numbered(4, 4), d = filled(10, 10, qRgb(1, 1, 1));
    RasterDC src(&s), dst(&d);
    // Starting at (2, 2), the 4 x 4 source has only a 2 x 2 block to give, so only that corner of
    // the destination changes.
    ASSERT_TRUE(bitBlt(dst, 0, 0, 6, 6, &src, 2, 2, rop::SrcCopy));
    EXPECT_EQ(rgb(d, 0, 0), rgb(s, 2, 2));
    EXPECT_EQ(rgb(d, 1, 1), rgb(s, 3, 3));
    EXPECT_EQ(rgb(d, 2, 0), 0x010101u);
    EXPECT_EQ(rgb(d, 0, 2), 0x010101u);
    // Destinations beyond the surface are clipped.
    EXPECT_TRUE(bitBlt(dst, 8, 8, 4, 4, &src, 0, 0, rop::SrcCopy));
    // At (8, 8) only 2 x 2 of the copy falls on the 10 x 10 surface, and it holds source pixels
    // (0..1, 0..1).
    EXPECT_EQ(rgb(d, 9, 9), rgb(s, 1, 1));
    // A copy lying entirely off the surface still succeeds.
    EXPECT_TRUE(bitBlt(dst, -50, -50, 4, 4, &src, 0, 0, rop::SrcCopy));

    // A copy within one surface reads the pixels as they were before it.
    const QImage original = noise(30, 10, 5);
    QImage self = original;
    RasterDC one(&self);
    // Source and destination are the same surface here, overlapping with a shift of five pixels to
    // the right.
    ASSERT_TRUE(bitBlt(one, 5, 0, 20, 10, &one, 0, 0, rop::SrcCopy));
    for (int x = 5; x < 25; ++x) EXPECT_EQ(rgb(self, x, 3), rgb(original, x - 5, 3));

    // A null source fails when the code reads one, as do zero destination or source widths.
    // Blackness reads no source, so null is accepted there.
    EXPECT_FALSE(bitBlt(dst, 0, 0, 4, 4, nullptr, 0, 0, rop::SrcCopy));
    EXPECT_FALSE(bitBlt(dst, 0, 0, 0, 4, &src, 0, 0, rop::SrcCopy));
    EXPECT_FALSE(stretchBlt(dst, 0, 0, 4, 4, &src, 0, 0, 0, 4, rop::SrcCopy));
    EXPECT_TRUE(bitBlt(dst, 0, 0, 4, 4, nullptr, 0, 0, rop::Blackness));
    // Huge logical sizes do not overflow; far beyond the surface nothing changes.
    const QImage kept = d;
    // The return values are not checked; these calls must simply finish without writing to the
    // surface.
    bitBlt(dst, INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX, &src, 0, 0, rop::SrcCopy);
    stretchBlt(dst, INT_MIN, 0, INT_MAX, 5, &src, INT_MIN, 0, INT_MAX, 4, rop::SrcCopy);
    EXPECT_EQ(d, kept);
}

TEST(Blit, MonochromeSourceTakesTextAndBackgroundColours)
{
    const std::uint8_t rows[] = {0xA0, 0, 0x50, 0}; // 4x2: 1010 / 0101
    MemoryDC mem;
    mem.select(Bitmap::monochrome(4, 2, rows));
    QImage d = filled(4, 2, 0);
    RasterDC dst(&d);
    dst.setTextColor(0x0000FF); // red for 0 bits
    dst.setBkColor(0xFF0000);   // blue for 1 bits
    ASSERT_TRUE(bitBlt(dst, 0, 0, 4, 2, &mem, 0, 0, rop::SrcCopy));
    // (0, 0) holds a 1 bit (0xA0 is 1010), so it takes the background colour. As a QRgb that
    // colour reads 0x0000ff, because the colour value keeps red in its low byte.
    EXPECT_EQ(rgb(d, 0, 0), 0x0000ffu);
    EXPECT_EQ(rgb(d, 1, 0), 0xff0000u);
    EXPECT_EQ(rgb(d, 0, 1), 0xff0000u);
    EXPECT_EQ(rgb(d, 1, 1), 0x0000ffu);
}

TEST(Blit, IntoAndOutOfTwentyFourBitSections)
{
    DibSection dib(5, 3, 24, true);
    MemoryDC mem;
    // The bitmap selected into the memory context shares the section's bytes, so the blit below
    // can be checked through dib.row.
    mem.select(dib.bitmap());
    QImage pic = numbered(5, 3);
    RasterDC src(&pic);
    ASSERT_TRUE(bitBlt(mem, 0, 0, 5, 3, &src, 0, 0, rop::SrcCopy));
    // Storage row 0 is the picture's bottom row; bytes blue, green, red.
    for (int x = 0; x < 5; ++x) {
        const QRgb want = pic.pixel(x, 2);
        const unsigned char* p = dib.row(0) + 3 * x;
        EXPECT_EQ(p[0], qBlue(want));
        EXPECT_EQ(p[1], qGreen(want));
        EXPECT_EQ(p[2], qRed(want));
    }
    QImage back = filled(5, 3, 0);
    RasterDC out(&back);
    // Reading the section back through the memory context gives the original picture, so both
    // directions handle row order and channel order the same way.
    ASSERT_TRUE(bitBlt(out, 0, 0, 5, 3, &mem, 0, 0, rop::SrcCopy));
    EXPECT_EQ(back, pic);
}

TEST(Blit, StretchDIBitsCountsBottomUpRowsFromTheBottom)
{
    const QImage pic = numbered(3, 4);
    for (bool bottomUp : {false, true}) {
        QImage d = filled(3, 1, 0);
        RasterDC dst(&d);
        // Source row 0 of a bottom-up image is its last row, so the 3 x 1 copy takes row 3 of pic
        // when bottomUp is set and row 0 otherwise.
        ASSERT_TRUE(stretchDIBits(dst, 0, 0, 3, 1, 0, 0, 3, 1, pic, bottomUp, rop::SrcCopy));
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rgb(d, x, 0), rgb(pic, x, bottomUp ? 3 : 0)) << bottomUp;
    }
    QImage whole = filled(3, 4, 0);
    RasterDC dst(&whole);
    ASSERT_TRUE(stretchDIBits(dst, 0, 0, 3, 4, 0, 0, 3, 4, pic, true, rop::SrcCopy));
    EXPECT_EQ(whole, pic); // upright, not flipped
    // A null source image is refused.
    EXPECT_FALSE(stretchDIBits(dst, 0, 0, 3, 4, 0, 0, 3, 4, QImage(), false, rop::SrcCopy));
}

TEST(Blit, PlgBltTurnsThePicture)
{
    const QImage pic = numbered(3, 2);
    QImage s = pic;
    RasterDC src(&s);
    QImage d = filled(20, 20, 0);
    RasterDC dst(&d);
    dst.setStretchBltMode(sbm::ColorOnColor);
    // Upper-left to (12, 10), upper-right to (12, 13), lower-left to (10, 10):
    // a quarter turn clockwise; source pixel (u, v) lands on (11 - v, 10 + u).
    ASSERT_TRUE(plgBlt(dst, {QPoint(12, 10), QPoint(12, 13), QPoint(10, 10)}, src, 0, 0, 3, 2));
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) inked += rgb(d, x, y) != 0;
    // Exactly six pixels are inked, one per source pixel, with no gaps and no extra pixels around
    // the turned picture.
    EXPECT_EQ(inked, 6);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) EXPECT_EQ(rgb(d, 11 - v, 10 + u), rgb(pic, u, v)) << u << "," << v;

    // An unturned parallelogram of twice the size is a plain stretch.
    QImage big = filled(6, 4, 0);
    RasterDC bdc(&big);
    ASSERT_TRUE(plgBlt(bdc, {QPoint(0, 0), QPoint(6, 0), QPoint(0, 4)}, src, 0, 0, 3, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(rgb(big, x, y), rgb(pic, x / 2, y / 2));

    const Bitmap mask = Bitmap::monochrome(3, 2);
    QImage untouched = d;
    // With a mask bitmap the call returns false and leaves the surface unchanged.
    EXPECT_FALSE(plgBlt(dst, {QPoint(0, 0), QPoint(3, 0), QPoint(0, 2)}, src, 0, 0, 3, 2, &mask));
    EXPECT_EQ(d, untouched);
    dst.setStretchBltMode(sbm::Halftone);
    // Under halftone, a skewed parallelogram is accepted.
    EXPECT_TRUE(plgBlt(dst, {QPoint(0, 0), QPoint(5, 1), QPoint(1, 5)}, src, 0, 0, 3, 2));

    // Each pixel laid costs a transform of its own: a budget of three times
    // the parallelogram's box refuses it, and nothing is drawn.
    QImage refused = filled(20, 20, 0);
    RasterDC rdc(&refused);
    // The budget is 1200, which is three per pixel of the 20 x 20 box.
    rdc.setPaintBudget(3 * 20 * 20);
    EXPECT_FALSE(plgBlt(rdc, {QPoint(0, 0), QPoint(20, 0), QPoint(0, 20)}, src, 0, 0, 3, 2));
    EXPECT_EQ(refused, filled(20, 20, 0));
}

TEST(Blit, AlphaBlendIsExactForEveryAlpha)
{
    // Every source byte against a spread of destination bytes.
    QImage srcImg(16, 16, QImage::Format_RGB32), dstImg(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // s runs from 0 to 255 across the 256 pixels, so the red channel meets every source
            // byte.
            const int s = y * 16 + x;
            srcImg.setPixel(x, y, qRgb(s, 255 - s, (s * 7) % 256));
            dstImg.setPixel(x, y, qRgb((s * 13) % 256, s, 255 - s));
        }
    RasterDC src(&srcImg);
    for (int a = 0; a < 256; ++a) {
        QImage d = dstImg;
        RasterDC dst(&d);
        // The constant alpha sits in bits 16 to 23 of the packed value and the other fields are
        // zero, so each pass blends with alpha a.
        ASSERT_TRUE(alphaBlend(dst, 0, 0, 16, 16, src, 0, 0, 16, 16, BlendFunction::fromPacked(std::uint32_t(a) << 16)));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb s = srcImg.pixel(x, y), t = dstImg.pixel(x, y), got = d.pixel(x, y);
                // Blending rounds to nearest. For a = 128, source 255 and destination 0 give
                // (32640 + 127) / 255 = 128.
                auto mix = [a](int sv, int dv) { return (sv * a + dv * (255 - a) + 127) / 255; };
                ASSERT_EQ(qRed(got), mix(qRed(s), qRed(t))) << a;
                ASSERT_EQ(qGreen(got), mix(qGreen(s), qGreen(t))) << a;
                ASSERT_EQ(qBlue(got), mix(qBlue(s), qBlue(t))) << a;
            }
        // Alpha 0 leaves the destination exactly as it was, and 255 gives the source exactly.
        if (a == 0) {
            EXPECT_EQ(d, dstImg);
        }
        if (a == 255) {
            EXPECT_EQ(d, srcImg);
        }
    }
}

TEST(Blit, AlphaBlendRefusals)
{
    QImage s = numbered(4, 4), d = filled(8, 8, 0);
    const QImage before = d;
    RasterDC src(&s), dst(&d);
    BlendFunction half;
    half.sourceConstantAlpha = 128;
    EXPECT_FALSE(alphaBlend(dst, 0, 0, 4, 4, src, 1, 1, 4, 4, half)); // source beyond its surface
    // A negative destination width, a zero source width and an alphaFormat of 1 are refused as
    // well, and none of the refused calls touch the surface.
    EXPECT_FALSE(alphaBlend(dst, 4, 0, -4, 4, src, 0, 0, 4, 4, half));
    EXPECT_FALSE(alphaBlend(dst, 0, 0, 4, 4, src, 0, 0, 0, 4, half));
    BlendFunction perPixel = half;
    perPixel.alphaFormat = 1;
    EXPECT_FALSE(alphaBlend(dst, 0, 0, 4, 4, src, 0, 0, 4, 4, perPixel));
    EXPECT_EQ(d, before);
    // Partly beyond the destination: the rest is blended.
    EXPECT_TRUE(alphaBlend(dst, 6, 6, 4, 4, src, 0, 0, 4, 4, half));
    // Pixel (7, 7) takes source (1, 1) blended at 128 over black, which gives (r * 128 + 127) /
    // 255.
    EXPECT_EQ(qRed(d.pixel(7, 7)), (qRed(s.pixel(1, 1)) * 128 + 127) / 255);
}

TEST(Blit, DeviceCaps)
{
    RasterDC dc(QSize(30, 20));
    const std::pair<int, int> cases[] = {
        {caps::BitsPixel, 32}, {caps::Planes, 1}, {caps::LogPixelsX, 96}, {caps::LogPixelsY, 96},
        {caps::ShadeBlendCaps, 0}, {caps::HorzRes, 30}, {caps::VertRes, 20}, {9999, 0},
    };
    // Depth, planes and 96 dpi are fixed, the resolution follows the 30 x 20 surface, and an
    // unknown index such as 9999 gives 0.
    for (auto [index, value] : cases) EXPECT_EQ(getDeviceCaps(dc, index), value) << index;
}
