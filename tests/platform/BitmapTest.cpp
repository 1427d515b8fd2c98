/*
 * Checks the bitmap layer's image wrappers: Bitmap surfaces made blank, from packed monochrome
 * rows or from a QImage; BMP files loaded at their own size or a requested one; DibSection buffers
 * with four-byte padded rows whose storage order depends on the bottom-up flag; and Picture's
 * himetric sizes and 24-bit BMP output. Files are written into a QTemporaryDir that is removed
 * when each test ends. Expected pixels come from the input images themselves, so each check is a
 * round trip rather than a stored answer.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/Picture.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace platform::gdi;

namespace {

// Channels wrap modulo 256; for example pixel (3, 1) is qRgb(90, 40, 36), so a shifted or flipped
// read shows up as a wrong colour.
QImage sample(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 30 % 256, y * 40 % 256, (x + y) * 9 % 256));
    return img;
}

}

TEST(Bitmap, CompatibleIsBlackAndRefusesBadSizes)
{
    const Bitmap b = Bitmap::compatible(7, 3);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.size(), QSize(7, 3));
    EXPECT_EQ(b.bitsPixel(), 32);
    EXPECT_EQ(b.image().format(), QImage::Format_RGB32);
    // The far corner is checked, so the whole surface starts black, not just its first pixel.
    EXPECT_EQ(b.image().pixel(6, 2), qRgb(0, 0, 0));

    // Each factory must return null instead of allocating for every one of these sizes: sides of
    // zero or less, one side of 70000 on a one-pixel-high surface, and areas whose pixel count
    // exceeds a 32-bit int (60000 x 60000 is 3.6e9).
    const QSize refused[] = {{0, 10}, {10, 0}, {-1, 5}, {70000, 1}, {60000, 60000}, {INT_MAX, INT_MAX}};
    for (QSize s : refused) {
        EXPECT_TRUE(Bitmap::compatible(s.width(), s.height()).isNull()) << s.width() << "x" << s.height();
        EXPECT_TRUE(Bitmap::monochrome(s.width(), s.height()).isNull());
        EXPECT_TRUE(DibSection(s.width(), s.height(), 32, true).isNull());
    }
    // A default-constructed Bitmap reports zero for both its size and its depth.
    EXPECT_EQ(Bitmap().width(), 0);
    EXPECT_EQ(Bitmap().bitsPixel(), 0);
}

TEST(Bitmap, CopiesShareTheirPixelsAndClonesDoNot)
{
    Bitmap a = Bitmap::compatible(2, 2);
    // A plain copy refers to the same pixels, while clone() makes separate storage. That is why
    // the write through `a` shows in `shared` but not in `own`.
    Bitmap shared = a;
    Bitmap own = a.clone();
    a.image().setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(shared.image().pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(own.image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(shared.sameAs(a));
    EXPECT_FALSE(own.sameAs(a));
}

TEST(Bitmap, MonochromeRowsArePaddedToWords)
{
    // An 8x8 checkerboard given as one 16-bit word per row, low byte the pixels.
    const std::uint8_t rows[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    // Each row takes two bytes, the second unused here, and the top bit of a byte is the leftmost
    // pixel. For example, 0xAA (10101010) gives index 1 at x = 0 of row 0, matching (0 + 0 + 1) %
    // 2.
    const Bitmap b = Bitmap::monochrome(8, 8, rows);
    ASSERT_TRUE(b.isMonochrome());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(b.image().pixelIndex(x, y), (x + y + 1) % 2) << x << "," << y;
    // Too few bytes leave the remaining rows at 0.
    const Bitmap part = Bitmap::monochrome(8, 8, std::span(rows, 3));
    // Three bytes fill row 0 and the first byte of row 1, which is 0x55; its second-from-top bit
    // sets (1, 1). Row 2 gets no bytes and stays 0.
    EXPECT_EQ(part.image().pixelIndex(0, 0), 1);
    EXPECT_EQ(part.image().pixelIndex(1, 1), 1);
    EXPECT_EQ(part.image().pixelIndex(0, 2), 0);
    EXPECT_EQ(part.image().pixelIndex(1, 2), 0);
}

TEST(Bitmap, ImagesBecomeOpaqueThirtyTwoBit)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
    argb.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // Building from ARGB32 gives an opaque 32-bit surface, so the fully transparent pixel becomes
    // plain black instead of keeping its alpha.
    const Bitmap b(argb);
    EXPECT_EQ(b.bitsPixel(), 32);
    EXPECT_EQ(b.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b.image().pixel(1, 0), qRgb(0, 0, 0));
}

TEST(Bitmap, LoadBmpFile)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("p.bmp");
    const QImage src = sample(4, 2);
    ASSERT_TRUE(src.save(bmp, "BMP"));

    // Zero for both the width and the height keeps the file's own size, so the pixels match the
    // saved image exactly.
    const Bitmap same = loadBmpFile(bmp, 0, 0);
    ASSERT_FALSE(same.isNull());
    EXPECT_EQ(same.image(), src);

    // 4x2 to 8x8: each source pixel becomes a 2x4 block.
    const Bitmap big = loadBmpFile(bmp, 8, 8);
    ASSERT_EQ(big.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(big.image().pixel(x, y), src.pixel(x / 2, y / 4));
    // Each zero side is taken from the file on its own: asking for width 3 and height 0 gives 3 x
    // 2.
    EXPECT_EQ(loadBmpFile(bmp, 3, 0).size(), QSize(3, 2));

    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(src.save(png, "PNG"));
    // The copy is PNG data under a .bmp name, so the loader goes by the bytes rather than the
    // extension. A missing file and a directory also give null.
    QFile::copy(png, dir.filePath("fake.bmp"));
    EXPECT_TRUE(loadBmpFile(dir.filePath("fake.bmp")).isNull());
    EXPECT_TRUE(loadBmpFile(dir.filePath("missing.bmp")).isNull());
    EXPECT_TRUE(loadBmpFile(dir.path()).isNull());
    // A requested width of 100000 is refused, just like an oversized source.
    EXPECT_TRUE(loadBmpFile(bmp, 100000, 8).isNull());

    // A header promising 60000 x 60000 pixels is refused before any decoding.
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    // Fields go at their BITMAPINFOHEADER offsets: pixel-data offset at 10, header size 40 at 14,
    // width and height at 18 and 22, one plane at 26 and 24 bits per pixel at 28. The file ends
    // right after the header.
    qToLittleEndian<qint32>(54, header.data() + 10);
    qToLittleEndian<qint32>(40, header.data() + 14);
    qToLittleEndian<qint32>(60000, header.data() + 18);
    qToLittleEndian<qint32>(60000, header.data() + 22);
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(24, header.data() + 28);
    QFile huge(dir.filePath("huge.bmp"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(header);
    huge.close();
    EXPECT_TRUE(loadBmpFile(huge.fileName()).isNull());
    // Asking for an 8 x 8 result does not help, because the source size itself is refused.
    EXPECT_TRUE(loadBmpFile(huge.fileName(), 8, 8).isNull());
}

TEST(DibSection, RowsArePaddedAndCountedFromTheBottom)
{
    struct Case {
        int width, bits, stride;
    };
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits need 15 bytes and get 16,
    // while 4 pixels need exactly 12.
    const Case cases[] = {{1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 32, 4}, {3, 32, 12}};
    for (const Case& c : cases) {
        const DibSection d(c.width, 3, c.bits, true);
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(d.stride(), c.stride) << c.width << " @" << c.bits;
        // sizeBytes is the stride times the three rows, with no extra bytes at the end.
        EXPECT_EQ(d.sizeBytes(), std::size_t(c.stride) * 3);
        EXPECT_EQ(d.bitCount(), c.bits);
    }

    for (int bits : {24, 32}) {
        DibSection up(3, 4, bits, true);
        DibSection down(3, 4, bits, false);
        EXPECT_EQ(up.bits()[0], 0); // fresh sections are black
        // Storage row 0, first pixel: blue 10, green 20, red 30.
        for (DibSection* d : {&up, &down}) {
            unsigned char* p = d->row(0);
            p[0] = 10;
            p[1] = 20;
            p[2] = 30;
            // row() accepts only 0 to height - 1 and returns nullptr outside that range.
            EXPECT_EQ(d->row(4), nullptr);
            EXPECT_EQ(d->row(-1), nullptr);
        }
        // The same write to storage row 0 lands on the bottom image row (y = 3) of a bottom-up
        // section and on the top row of a top-down one. The bytes are in blue, green, red order.
        EXPECT_EQ(up.bitmap().image().pixel(0, 3), qRgb(30, 20, 10)) << bits;
        EXPECT_EQ(down.bitmap().image().pixel(0, 0), qRgb(30, 20, 10)) << bits;
        // For a bottom-up section, row 3 starts at bits(), so row numbers do not count from the
        // start of the buffer.
        EXPECT_EQ(up.row(3), up.bits());
    }
    // Only 24 and 32 bits per pixel are accepted.
    EXPECT_TRUE(DibSection(4, 4, 16, true).isNull());
    EXPECT_TRUE(DibSection(4, 4, 8, false).isNull());
}

TEST(Picture, SizesInHimetric)
{
    // Himetric units are hundredths of a millimetre, and at 96 pixels per inch, 96 pixels are 25.4
    // mm, or 2540. Two cases fall on exact halves: 12 pixels are 317.5 and 36 pixels are 952.5.
    // They are expected as 318 and 952.
    const std::pair<int, int> cases[] = {{96, 2540}, {1, 26}, {12, 318}, {36, 952}, {200, 5292}};
    for (auto [px, hm] : cases) {
        const Picture p = Picture::fromImage(sample(px, 1));
        EXPECT_EQ(p.Width(), hm) << px;
        // One pixel is 26.458 himetric, which is expected as 26.
        EXPECT_EQ(p.Height(), 26);
        // himetricToPixels takes each himetric value back to the exact pixel count.
        EXPECT_EQ(himetricToPixels(hm), px);
    }
    EXPECT_EQ(Picture().Type(), Picture::None);
    EXPECT_TRUE(Picture().isNull());
    // empty() has no type, like a default Picture, but it is not null, so the two states stay
    // distinct.
    EXPECT_EQ(Picture::empty().Type(), Picture::None);
    EXPECT_FALSE(Picture::empty().isNull());
    EXPECT_EQ(Picture::fromImage(sample(2, 2)).Type(), Picture::BitmapType);
    EXPECT_TRUE(Picture::fromImage(QImage()).isNull());
}

TEST(Picture, SavesTwentyFourBitBmp)
{
    QTemporaryDir dir;
    const QImage src = sample(5, 3);
    const Picture pic = Picture::fromImage(src);
    const QString path = dir.filePath("pic.bmp");
    ASSERT_TRUE(pic.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 30);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    // Offset 28 is the bits-per-pixel field, and it must say 24 even though the source image is
    // 32-bit.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), src);

    // Saving fails for a null picture, an empty one and an unwritable path, and the first two
    // leave no file behind.
    EXPECT_FALSE(Picture().save(dir.filePath("none.bmp")));
    EXPECT_FALSE(Picture::empty().save(dir.filePath("empty.bmp")));
    EXPECT_FALSE(pic.save(dir.filePath("no/such/folder/p.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.bmp")));
}
