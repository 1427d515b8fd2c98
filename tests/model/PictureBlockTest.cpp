// Picture blocks as record readers meet them: every kind of picture file
// decodes to the opaque picture it shows on a white page; a block is held in
// the least memory that gives its text back character for character; the
// pictures of one reading share one budget of pixels, a text read twice
// counting once; and a picture beyond a limit is kept as read, without a
// picture, never refused.
#include "model/PictureBlock.h"
#include "platform/rt/RuntimeError.h"
#include "services/Base64.h"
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

// The start of a PNG file of w x h pixels: its signature, its header chunk
// and a few bytes of a data chunk, which the readers take the size from.
QByteArray pngHeader(quint32 w, quint32 h)
{
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (const char b : bytes) {
            c ^= quint8(b);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    const auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int k = 0; k < 4; ++k) b[k] = char(v >> (24 - 8 * k));
        return b;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return be32(quint32(data.size())) + typed + be32(crc(typed));
    };
    QByteArray ihdr = be32(w) + be32(h);
    ihdr += char(8); // bits a sample
    ihdr += char(2); // RGB
    ihdr += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(8, '\0'));
}

using testsupport::MachineMemory;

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

TEST(PictureBlock, ABlockIsHeldInTheLeastMemoryThatGivesItsTextBack)
{
    const QImage image = sample(40, 30).convertToFormat(QImage::Format_RGB32);
    const QString written = PictureBlock::Encode(platform::gdi::Picture::fromImage(image));
    const QString png = blockOf(sample(40, 30));
    // Line breaks turned into blanks, as the cleaning before a read leaves
    // them; a character outside the alphabet reads as the letter of value 0.
    QString odd = written;
    odd.insert(300, QStringLiteral("    "));
    odd[200] = u'\u00e9';
    // Padding bits left set in the last letter: the bytes are the same, the
    // text another.
    QString loose;
    int w = 7;
    for (; !loose.endsWith(u'='); ++w) loose = blockOf(sample(w, 3));
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const qsizetype last = loose.size() - (loose.endsWith(QStringLiteral("==")) ? 3 : 2);
    loose[last] = alphabet[alphabet.indexOf(loose[last]) ^ 1]; // a bit the padding leaves unused
    ASSERT_EQ(Base64::DecodeBase64(loose), Base64::DecodeBase64(blockOf(sample(w - 1, 3))));
    const struct {
        const char* name;
        QString text;
        PictureBlock::Held::Form form;
        std::int64_t mostOwnBytes; // besides the picture's pixels where that is the form
    } cases[] = {
        {"as the program writes it", written, PictureBlock::Held::Form::Picture, 256},
        {"a picture file's own bytes", png, PictureBlock::Held::Form::FileBytes, 256 + png.size() * 3 / 4},
        {"another letter and blanks", odd, PictureBlock::Held::Form::Picture, 256},
        {"padding bits set", loose, PictureBlock::Held::Form::Text, 256 + loose.size()},
    };
    for (const auto& c : cases) {
        const PictureBlock::HeldPtr held = PictureBlock::ReadBlock(c.text);
        ASSERT_TRUE(held) << c.name;
        EXPECT_FALSE(held->IsPlaceholder()) << c.name;
        EXPECT_EQ(held->HeldAs(), c.form) << c.name;
        const QString text = held->Text();
        EXPECT_EQ(text, PictureBlock::Layout(c.text)) << c.name;
        EXPECT_EQ(held->TextSize(), text.size()) << c.name;
        EXPECT_TRUE(held->SameText(c.text)) << c.name;
        EXPECT_EQ(held->Picture().image(), PictureBlock::Decode(c.text).image()) << c.name;
        const std::int64_t pixels = c.form == PictureBlock::Held::Form::Picture ? held->Picture().image().sizeInBytes() : 0;
        EXPECT_LE(held->Bytes(), pixels + c.mostOwnBytes) << c.name;
    }
    EXPECT_EQ(PictureBlock::Layout(odd).section(QStringLiteral("\r\n"), 0, 0).size(), 72);

    // A picture held as written: its text is the picture's, even after the
    // pixels the shape holds were drawn into.
    platform::gdi::Picture picture = platform::gdi::Picture::fromImage(image);
    const PictureBlock::HeldPtr held = PictureBlock::HoldPicture(picture);
    const QString before = held->Text();
    EXPECT_EQ(before, written);
    const_cast<QImage&>(picture.image()).setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(held->Text(), before);
    EXPECT_EQ(held->Picture().image(), image);
}

TEST(PictureBlock, Base64IsWrittenInLinesAsTheEncoderWritesIt)
{
    for (const qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(53), qsizetype(54),
                              qsizetype(55), qsizetype(108), qsizetype(54 * 4096 - 1), qsizetype(54 * 4096),
                              qsizetype(54 * 4096 + 2), qsizetype(3 * 54 * 4096 + 100)}) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) bytes[i] = char(i * 7 + i / 251);
        QString out;
        int pieces = 0;
        PictureBlock::WriteBase64(bytes, [&](QLatin1StringView piece) {
            out += piece;
            ++pieces;
        });
        EXPECT_EQ(out, Base64::EncodeBase64(bytes)) << n;
        // A large block comes a piece at a time.
        if (n > 54 * 4096) {
            EXPECT_GT(pieces, 1) << n;
        }
    }
}

TEST(PictureBlock, APictureIsWrittenAsTheImageWriterWritesItsBitmapFile)
{
    // Rows of every padding, the resolution given or not, and the depths a
    // picture's bitmap may have.
    const auto qtWritten = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(image.convertToFormat(QImage::Format_RGB32)));
        return bytes;
    };
    std::vector<QImage> images;
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 7), QSize(13, 4), QSize(700, 600)}) {
        QImage image = sample(size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
        images.push_back(image);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(3000);
        images.push_back(image);
    }
    images.push_back(sample(9, 5).convertToFormat(QImage::Format_BGR888));
    QImage mono = sample(17, 6).convertToFormat(QImage::Format_Mono);
    mono.setColorTable({qRgb(200, 30, 40), qRgb(10, 220, 90)});
    images.push_back(mono);
    for (const QImage& image : images) {
        const platform::gdi::Picture picture = platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(image));
        const QByteArray expected = qtWritten(image);
        EXPECT_EQ(PictureBlock::BmpBytes(picture), expected) << image.width() << " x " << image.height() << ", " << image.format();
        EXPECT_EQ(PictureBlock::HoldPicture(picture)->Text(), Base64::EncodeBase64(expected)) << image.width();
    }
}

TEST(PictureBlock, OneReadingDecodesWithinItsBudgetAndATextOnce)
{
    const QString a = blockOf(sample(40, 30));    // 1200 pixels
    const QString big = blockOf(sample(100, 50)); // 5000
    const QString c = blockOf(sample(30, 30));    // 900
    PictureBlock::Reading reading(2100);
    const PictureBlock::HeldPtr first = PictureBlock::ReadBlock(a);
    EXPECT_EQ(reading.PixelsLeft(), 900);
    // Beyond what is left: kept as read without its picture, and nothing is taken.
    const PictureBlock::HeldPtr beyond = PictureBlock::ReadBlock(big);
    EXPECT_TRUE(beyond->IsPlaceholder());
    EXPECT_TRUE(beyond->Picture().isNull());
    EXPECT_EQ(beyond->Why(), PictureBlock::Unshown::Reading);
    EXPECT_EQ(beyond->Size(), QSize(100, 50));
    EXPECT_EQ(beyond->Text(), PictureBlock::Layout(big));
    EXPECT_EQ(reading.PixelsLeft(), 900);
    // The same text again is the same block, and costs nothing.
    const PictureBlock::HeldPtr again = PictureBlock::ReadBlock(QString(a).insert(72, QStringLiteral("\r\n")));
    EXPECT_EQ(again, first);
    EXPECT_EQ(PictureBlock::ReadBlock(big), beyond);
    {
        // An inner reading joins this one.
        PictureBlock::Reading inner(1 << 20);
        EXPECT_EQ(inner.PixelsLeft(), 900);
        EXPECT_FALSE(PictureBlock::ReadBlock(c)->IsPlaceholder());
    }
    EXPECT_EQ(reading.PixelsLeft(), 0);
    EXPECT_TRUE(PictureBlock::ReadBlock(blockOf(sample(1, 1)))->IsPlaceholder());
    // Told once, for the three kept without a picture.
    const QString told = PictureBlock::Reading::TakeUnshownMessage();
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 pictures are not shown"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("larger than this computer's memory allows"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("could not be read"))) << told.toStdString();
    EXPECT_EQ(PictureBlock::Reading::TakeUnshownMessage(), QString());
}

TEST(PictureBlock, ABrokenPictureCostsThePixelsItsDecodingStartedAt)
{
    // The header of a 40 x 30 picture, the pixels cut short: a broken block
    // is refused, as a malformed record is.
    const QByteArray png = fileBytes(sample(40, 30), "png");
    const QString broken = QString::fromLatin1(png.left(png.size() * 2 / 3).toBase64());
    PictureBlock::Reading reading(3000);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(broken); }), 999) << i;
    // Two attempts took their 1200 pixels each; then the budget is too small
    // for it, and it is kept as read.
    EXPECT_EQ(reading.PixelsLeft(), 600);
    EXPECT_TRUE(PictureBlock::ReadBlock(broken)->IsPlaceholder());
    EXPECT_EQ(reading.PixelsLeft(), 600);
    EXPECT_FALSE(PictureBlock::ReadBlock(blockOf(sample(20, 30)))->IsPlaceholder());
    EXPECT_EQ(reading.PixelsLeft(), 0);
}

TEST(PictureBlock, TheLimitsComeFromTheMachinesMemory)
{
    const QString a = blockOf(sample(40, 30));
    {
        // Without a reading every block stands alone, within one picture's limit.
        const PictureBlock::HeldPtr first = PictureBlock::ReadBlock(a);
        const PictureBlock::HeldPtr second = PictureBlock::ReadBlock(a);
        EXPECT_NE(first, second);
        EXPECT_EQ(second->Picture().image(), first->Picture().image());
    }
    {
        const MachineMemory memory(MachineMemory::ForPicturePixels(1000));
        PictureBlock::Reading reading;
        EXPECT_EQ(reading.PixelsLeft(), 1000);
        const PictureBlock::HeldPtr beyond = PictureBlock::ReadBlock(a);
        EXPECT_EQ(beyond->Why(), PictureBlock::Unshown::Picture);
        EXPECT_EQ(beyond->Text(), PictureBlock::Layout(a));
        try {
            PictureBlock::Decode(a);
            ADD_FAILURE() << "a picture was made";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number, 7);
            EXPECT_EQ(e.description,
                      QStringLiteral("The picture (40 x 30 pixels) is larger than this computer's memory allows."));
        }
    }
    const MachineMemory memory(MachineMemory::ForPicturePixels(std::int64_t(3) << 30));
    PictureBlock::Reading reading;
    EXPECT_EQ(reading.PixelsLeft(), std::int64_t(3) << 30);
}

TEST(PictureBlock, AFewLettersClaimingAHugePictureAreKeptWithoutAllocatingIt)
{
    // A few letters: the header of a PNG file of 60000 x 60000 pixels (14 GB
    // decoded), and hardly anything after it.
    const QString text = QString::fromLatin1(pngHeader(60000, 60000).toBase64());
    ASSERT_LT(text.size(), 100);
    const MachineMemory memory(MachineMemory::ForPicturePixels(std::int64_t(1) << 28));
    EXPECT_EQ(errorOf([&] { PictureBlock::Decode(text); }), 7);
    PictureBlock::Reading reading(std::int64_t(1) << 28);
    const PictureBlock::HeldPtr held = PictureBlock::ReadBlock(text);
    EXPECT_TRUE(held->IsPlaceholder());
    EXPECT_EQ(held->Why(), PictureBlock::Unshown::Picture);
    EXPECT_EQ(held->Size(), QSize(60000, 60000));
    EXPECT_EQ(held->Text(), PictureBlock::Layout(text));
    EXPECT_EQ(reading.PixelsLeft(), std::int64_t(1) << 28);
    // A header within the limit whose pixels are missing is a broken block.
    EXPECT_EQ(errorOf([&] { PictureBlock::ReadBlock(QString::fromLatin1(pngHeader(300, 200).toBase64())); }), 999);
}

TEST(PictureBlock, AMarkStandsForItsBlockOnlyAsItsOwnCharacters)
{
    PictureBlock::HeldPtr held = PictureBlock::HoldPicture(platform::gdi::Picture::fromImage(sample(4, 3)));
    const QString mark = held->Mark();
    EXPECT_EQ(PictureBlock::FindMark(mark), held);
    EXPECT_EQ(PictureBlock::FindMark(QString(mark.constData(), mark.size())), nullptr);
    EXPECT_EQ(PictureBlock::FindMark(QStringLiteral("Image")), nullptr);
    const std::weak_ptr<const PictureBlock::Held> gone = held;
    const QString kept = mark;
    held.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(PictureBlock::FindMark(kept), nullptr);
}
