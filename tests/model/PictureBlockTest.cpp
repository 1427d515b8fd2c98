// Picture blocks as record readers meet them: every kind of picture file
// decodes to the opaque picture it shows on a white page, and the pictures of
// one reading share one budget of pixels, a text read twice counting once.
#include "model/PictureBlock.h"
#include "platform/rt/RuntimeError.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray fileBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

QString blockOf(const QImage& image, const char* format = "png")
{
    return QString::fromLatin1(fileBytes(image, format).toBase64());
}

// Every pixel different, with every level of transparency.
QImage sample(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) & 255, (x * 5 + y * 3) & 255));
    return image;
}

// What the picture shows: the decoded image painted over white, opaque.
QImage shownOnWhite(const QByteArray& bytes)
{
    QImage decoded = QImage::fromData(bytes);
    if (!decoded.hasAlphaChannel()) return decoded.convertToFormat(QImage::Format_RGB32);
    QImage page(decoded.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, decoded);
    return page;
}

using testsupport::errorOf;

} // namespace

TEST(PictureBlock, EveryKindOfPictureDecodesToWhatItShowsOnWhite)
{
    const QImage colours = sample(37, 23);
    QImage palette = colours.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table = palette.colorTable();
    for (qsizetype i = 0; i < table.size(); i += 3) table[i] = qRgba(qRed(table[i]), 9, 200, i & 255);
    palette.setColorTable(table);
    QImage twoColours = colours.convertToFormat(QImage::Format_Mono);
    twoColours.setColorTable({qRgb(200, 30, 40), qRgb(10, 220, 90)});
    struct Case {
        const char* name;
        QImage image;
        const char* format;
    };
    const Case cases[] = {
        {"with alpha", colours, "png"},
        {"opaque", colours.convertToFormat(QImage::Format_RGB32), "png"},
        {"16 bits a channel, with alpha", colours.convertToFormat(QImage::Format_RGBA64), "png"},
        {"16 bits a channel, opaque", colours.convertToFormat(QImage::Format_RGBX64), "png"},
        {"grey", colours.convertToFormat(QImage::Format_Grayscale8), "png"},
        {"palette with transparent entries", palette, "png"},
        {"two colours, one bit a pixel", twoColours, "png"},
        {"two colours, as a bitmap file", twoColours, "bmp"},
        {"24-bit bitmap file", colours.convertToFormat(QImage::Format_RGB888), "bmp"},
        {"1 x 1", colours.copy(3, 3, 1, 1), "png"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = fileBytes(c.image, c.format);
        const platform::gdi::Picture picture = PictureBlock::Decode(QString::fromLatin1(bytes.toBase64()));
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.image().format(), QImage::Format_RGB32) << c.name;
        EXPECT_EQ(picture.image(), shownOnWhite(bytes)) << c.name;
    }
}

TEST(PictureBlock, ABlockReadKeepsItsTextLaidOutAsWritten)
{
    const QString block = blockOf(sample(40, 30), "bmp");
    ASSERT_GT(block.size(), 400);
    // Line breaks turned into blanks, as the cleaning before a read leaves them;
    // a character outside the alphabet (in the pixels) reads as the letter of value 0.
    QString read = block;
    read.insert(300, QStringLiteral("  \t "));
    read[200] = u'\u00e9';
    const PictureBlock::Block b = PictureBlock::ReadBlock(read.replace(u'\t', u' '));
    QString expected = block;
    expected[200] = u'A';
    EXPECT_EQ(b.text, PictureBlock::Layout(expected));
    EXPECT_EQ(b.text.section(QStringLiteral("\r\n"), 0, 0).size(), 72);
    EXPECT_EQ(PictureBlock::Decode(b.text).image(), b.picture.image());
}

TEST(PictureBlock, OneReadingDecodesWithinItsBudgetAndATextOnce)
{
    const QString a = blockOf(sample(40, 30));  // 1200 pixels
    const QString big = blockOf(sample(100, 50)); // 5000
    const QString c = blockOf(sample(30, 30));  // 900
    PictureBlock::Reading reading(2100);
    const PictureBlock::Block first = PictureBlock::ReadBlock(a);
    EXPECT_EQ(reading.PixelsLeft(), 900);
    // Beyond what is left: refused, and nothing is taken.
    EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(big); }), 999);
    EXPECT_EQ(reading.PixelsLeft(), 900);
    // The same text again is the same picture, and costs nothing.
    const PictureBlock::Block again = PictureBlock::ReadBlock(QString(a).insert(72, QStringLiteral("\r\n")));
    EXPECT_TRUE(again.picture.sameAs(first.picture));
    EXPECT_TRUE(again.text.isSharedWith(first.text));
    {
        // An inner reading joins this one.
        PictureBlock::Reading inner(1 << 20);
        EXPECT_EQ(inner.PixelsLeft(), 900);
        PictureBlock::ReadBlock(c);
    }
    EXPECT_EQ(reading.PixelsLeft(), 0);
    EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(blockOf(sample(1, 1))); }), 999);
}

TEST(PictureBlock, ABrokenPictureCostsThePixelsItsDecodingStartedAt)
{
    // The header of a 40 x 30 picture, the pixels cut short.
    const QByteArray png = fileBytes(sample(40, 30), "png");
    const QString broken = QString::fromLatin1(png.left(png.size() * 2 / 3).toBase64());
    PictureBlock::Reading reading(3000);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(broken); }), 999) << i;
    // Two attempts took their 1200 pixels each; the rest were refused at once.
    EXPECT_EQ(reading.PixelsLeft(), 600);
    PictureBlock::ReadBlock(blockOf(sample(20, 30)));
    EXPECT_EQ(reading.PixelsLeft(), 0);
}

TEST(PictureBlock, WithoutAReadingEveryBlockStandsAlone)
{
    const QString a = blockOf(sample(40, 30));
    const PictureBlock::Block first = PictureBlock::ReadBlock(a);
    const PictureBlock::Block second = PictureBlock::ReadBlock(a);
    EXPECT_FALSE(second.picture.sameAs(first.picture));
    EXPECT_EQ(second.picture.image(), first.picture.image());
    {
        PictureBlock::testing::SetDefaultReadingPixels(1000);
        PictureBlock::Reading reading;
        EXPECT_EQ(reading.PixelsLeft(), 1000);
        EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(a); }), 999);
        PictureBlock::testing::SetDefaultReadingPixels(0);
    }
    PictureBlock::Reading reading;
    EXPECT_EQ(reading.PixelsLeft(), PictureBlock::kMaxReadingPixels);
}

TEST(PictureBlock, AFewLettersClaimingAHugePictureAreRefused)
{
    // 80 letters: the header of a 24-bit bitmap of 4096 x 4096 pixels, and
    // nothing after it.
    QByteArray header(60, '\0');
    const auto put32 = [&](int at, quint32 v) {
        for (int k = 0; k < 4; ++k) header[at + k] = char(v >> (8 * k));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 60);
    put32(10, 54);
    put32(14, 40);
    put32(18, 4096);
    put32(22, 4096);
    header[26] = 1;
    header[28] = 24;
    const QString text = QString::fromLatin1(header.toBase64());
    ASSERT_EQ(text.size(), 80);
    try {
        PictureBlock::Decode(text);
        ADD_FAILURE() << "a picture was made";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, 999);
        EXPECT_EQ(e.description, QStringLiteral("Error loading picture"));
    }
    PictureBlock::Reading reading(1 << 24);
    EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(text); }), 999);
    EXPECT_EQ(reading.PixelsLeft(), 1 << 24);
}
