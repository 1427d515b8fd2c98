/*
 * Exercises the imaging layer end to end: saving picks its format from the file ending and writes
 * lossless formats exactly, JPEG closely and GIF dithered; loading onto a background canvas
 * stretches or keeps the aspect; failures surface as RuntimeError 999 for unreadable files and 7
 * for pictures too large. Small helpers build deterministic images and raw BMP headers that
 * promise pixels the file lacks. Some tests change process-wide state, the vector codec through
 * setVectorCodec and the memory limit through testsupport::MachineMemory, then set the codec back
 * before their checks. Saving with a callback is also tested: a refusal must fail the save and
 * leave the old file untouched.
 */
#include "platform/Runtime.h"
#include "platform/imaging/Imaging.h"
#include "platform/wmf/Player.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace platform;
using namespace platform::imaging;

namespace {

// 13 x 7 with 91 distinct colours.
QImage fewColours()
{
    // Red x*19 reaches 228, green y*36 reaches 216, blue falls to 255 - 84 - 66 = 105, so every
    // channel stays in range. Each (x, y) has its own red and green, giving 91 colours, few enough
    // for a GIF palette to keep exactly.
    QImage img(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 19, y * 36, 255 - x * 7 - y * 11));
    return img;
}

// 40 x 40 with 1600 distinct colours.
QImage manyColours()
{
    // 1600 colours exceed what one GIF palette holds, so a GIF save must reduce them; red and
    // green peak at 39 * 6 = 234.
    QImage img(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) img.setPixel(x, y, qRgb(x * 6, y * 6, (x * 3 + y * 3) % 256));
    return img;
}

QImage readBack(const QString& path)
{
    // Converting makes paletted GIFs, 24-bit BMPs and others comparable pixel by pixel with the
    // RGB32 sources.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per channel, on a 0..255 scale, over a's area; b must be at least as
// large as a.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The header of a 24-bit BMP claiming w x h pixels, with no pixels after it.
QByteArray bmpHeader(qint32 w, qint32 h)
{
    // 14-byte file header plus 40-byte info header; offsets 2 and 10 give the file size and pixel
    // offset as 54, 14 the info size, 18 and 22 width and height, 26 one plane and 28 24 bits. The
    // file ends at byte 54, so any nonzero size lacks its pixels.
    QByteArray b(54, '\0');
    auto put32 = [&](int at, qint32 v) { qToLittleEndian<qint32>(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unopenable file reads as empty, so checks against it fail plainly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

TEST(Imaging, LosslessFormatsRoundTripExactly)
{
    QTemporaryDir dir;
    const QImage src = fewColours();
    // Mixed-case endings check that the ending is matched regardless of case.
    const char* names[] = {"a.png", "b.PNG", "c.bmp", "d.tif", "e.TIFF", "f.gif", "g.Gif"};
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(saveByExtension(src, path)) << name;
        EXPECT_EQ(readBack(path), src) << name;
        const auto loaded = load(path);
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->convertToFormat(QImage::Format_RGB32), src) << name;
    }
    // The format follows the ending, not the reader's guess.
    EXPECT_EQ(QImageReader(dir.filePath("d.tif")).format(), QByteArray("tiff"));
    // GIFs are written in the 89a form.
    EXPECT_EQ(readFile(dir.filePath("f.gif")).left(6), QByteArray("GIF89a"));
    // Byte 28 of a BMP is its bits per pixel: 24, with no palette.
    EXPECT_EQ(readFile(dir.filePath("c.bmp")).at(28), 24);
}

TEST(Imaging, JpegIsClose)
{
    QTemporaryDir dir;
    const QImage src = manyColours();
    for (const char* name : {"p.jpg", "p.JPEG"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(saveByExtension(src, path));
        // Both endings produce JPEG data, whatever their case.
        EXPECT_EQ(QImageReader(path).format(), QByteArray("jpeg"));
        const QImage back = readBack(path);
        ASSERT_EQ(back.size(), src.size());
        // Under 6 of 255 per channel on average allows for JPEG's loss.
        EXPECT_LT(meanDifference(back, src), 6.0);
    }
}

TEST(Imaging, GifWithManyColoursIsDithered)
{
    QTemporaryDir dir;
    const QImage src = manyColours();
    const QString path = dir.filePath("many.gif");
    ASSERT_TRUE(saveByExtension(src, path));
    EXPECT_EQ(readFile(path).left(6), QByteArray("GIF89a"));
    const QImage back = readBack(path);
    ASSERT_EQ(back.size(), src.size());
    // The wider bound of 40 allows for reducing 1600 colours to a palette.
    EXPECT_LT(meanDifference(back, src), 40.0);
    // Alpha is never written: a transparent picture saves opaque.
    QImage clear(3, 3, QImage::Format_ARGB32);
    // Fully transparent pixels; the saved PNG must come back with no alpha channel.
    clear.fill(qRgba(10, 20, 30, 0));
    ASSERT_TRUE(saveByExtension(clear, dir.filePath("clear.png")));
    EXPECT_FALSE(QImage(dir.filePath("clear.png")).hasAlphaChannel());
}

TEST(Imaging, OtherEndingsWriteNothing)
{
    QTemporaryDir dir;
    const QImage src = fewColours();
    // A ending after .png, the vector endings, no dot, a name that is only the ending, and a
    // shortened jp are all refused, and none of them creates a file.
    const char* names[] = {"page.png.txt", "drawing.emf", "drawing.WMF", "noending", "png", "x.jp"};
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(saveByExtension(src, path)) << name;
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
    // Format lookup ignores case and accepts the long forms jpeg and tiff.
    EXPECT_EQ(formatForFileName("picture.PNG"), QByteArray("png"));
    EXPECT_EQ(formatForFileName("photo.jpeg"), QByteArray("jpeg"));
    EXPECT_EQ(formatForFileName("scan.tiff"), QByteArray("tiff"));
}

TEST(Imaging, FailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.png");
    ASSERT_TRUE(writeFile(path, "old content"));
    // A null image fails before the existing file is touched.
    EXPECT_FALSE(saveByExtension(QImage(), path));
    EXPECT_EQ(readFile(path), QByteArray("old content"));
    // A missing directory fails too, and the listing below must then hold only the original file.
    EXPECT_FALSE(saveByExtension(fewColours(), dir.filePath("no/such/dir/x.png")));
    // No leftovers of an aborted write beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.png"});
}

TEST(Imaging, AspectFitLeavesBackgroundMargins)
{
    QTemporaryDir dir;
    struct Case {
        QSize image;
        QRect drawn;
    };
    // Each picture is fitted into 100 x 100 and centred: 200 x 100 at scale 0.5 gives 100 x 50
    // with top (100 - 50) / 2 = 25; 100 x 200 gives 50 x 100 with left 25.
    const Case cases[] = {
        {{200, 100}, {0, 25, 100, 50}},
        {{100, 200}, {25, 0, 50, 100}},
        {{100, 100}, {0, 0, 100, 100}},
        {{300, 100}, {0, 34, 100, 33}}, // 33.3 high -> 33; top (100 - 33) / 2 = 33.5 -> 34, halves to even
    };
    // Colours are given with red in the low byte, so 0xFF0000 reads back as qRgb(0, 0, 255).
    const int back = 0xFF0000; // blue
    for (const Case& c : cases) {
        QImage red(c.image, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        const QString path = dir.filePath(QStringLiteral("r%1x%2.png").arg(c.image.width()).arg(c.image.height()));
        ASSERT_TRUE(red.save(path));
        const gdi::Picture pic = loadOnBackground(path, QSize(100, 100), back, Fit::Aspect);
        const QImage& img = pic.image();
        ASSERT_EQ(img.size(), QSize(100, 100));
        const QRect drawn = c.drawn;
        int mismatches = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Every pixel is checked: red inside the expected rectangle, background outside,
                // with no blended pixels allowed at the edges.
                const QRgb want = drawn.contains(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
                if (img.pixel(x, y) != want) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << c.image.width() << "x" << c.image.height();
    }
}

TEST(Imaging, StretchAndOwnSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.bmp");
    ASSERT_TRUE(fewColours().save(path));

    // Either side -1 gives the picture's own size; the other value is ignored.
    for (QSize ask : {QSize(-1, -1), QSize(-1, 50), QSize(50, -1)}) {
        // With a -1 side the picture keeps 13 x 7, and the lossless BMP comes back equal to the
        // source.
        const gdi::Picture pic = loadOnBackground(path, ask, 0xFFFFFF, Fit::Stretch);
        EXPECT_EQ(pic.pixelSize(), QSize(13, 7));
        EXPECT_EQ(pic.Type(), gdi::Picture::BitmapType);
        EXPECT_EQ(pic.image(), fewColours());
    }
    // Stretch scales to exactly the requested 26 x 14.
    const gdi::Picture big = loadOnBackground(path, QSize(26, 14), 0xFFFFFF, Fit::Stretch);
    EXPECT_EQ(big.pixelSize(), QSize(26, 14));

    // Transparent parts show the background colour.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    clear.setPixel(0, 0, qRgba(0, 255, 0, 255));
    const QString png = dir.filePath("clear.png");
    ASSERT_TRUE(clear.save(png));
    // 0x00FFFF, with red in the low byte, becomes yellow; the transparent pixel at (3, 3) shows it
    // while the opaque green pixel stays.
    const gdi::Picture onYellow = loadOnBackground(png, QSize(-1, -1), 0x00FFFF, Fit::Stretch);
    EXPECT_EQ(onYellow.image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(onYellow.image().pixel(3, 3), qRgb(255, 255, 0));
}

TEST(Imaging, FailuresRaise999)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notapicture.png");
    ASSERT_TRUE(writeFile(text, "this is not a picture at all, just some words\n"));
    const QString empty = dir.filePath("empty.png");
    ASSERT_TRUE(writeFile(empty, ""));
    const QString good = dir.filePath("good.png");
    ASSERT_TRUE(fewColours().save(good));
    // Bitmap headers promising more pixels than the reader reads are files
    // it cannot read; a canvas larger than we allocate is too large.
    const QString wide = dir.filePath("wide.bmp");
    // Headers claiming 100000 and 60000 pixels a side, with no pixel data after them.
    ASSERT_TRUE(writeFile(wide, bmpHeader(100000, 100000)));
    const QString square = dir.filePath("square.bmp");
    ASSERT_TRUE(writeFile(square, bmpHeader(60000, 60000)));

    struct Case {
        QString path;
        QSize size;
        // Every case expects 999 unless it names another number; only the good picture asked at
        // 100000 x 100000 expects 7.
        int number = 999;
    };
    // Text, an empty file, a missing file, a directory and the pixel-less headers, the last also
    // at a requested 10 x 10, are all unreadable; sizes of zero or below other than -1 are refused
    // as 999 too.
    const Case cases[] = {
        {text, {-1, -1}}, {empty, {-1, -1}}, {dir.filePath("missing.png"), {-1, -1}}, {dir.path(), {-1, -1}},
        {wide, {-1, -1}}, {square, {-1, -1}}, {square, {10, 10}},
        {good, {0, 10}}, {good, {10, 0}}, {good, {-5, 10}}, {good, {100000, 100000}, 7},
    };
    for (const Case& c : cases) {
        // Both fit modes must raise the same error.
        for (Fit fit : {Fit::Stretch, Fit::Aspect}) {
            try {
                loadOnBackground(c.path, c.size, 0xFFFFFF, fit);
                ADD_FAILURE() << "no error for " << c.path.toStdString();
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.number, c.number) << c.path.toStdString();
                EXPECT_EQ(e.source, QStringLiteral("GDI+ Module"));
                if (c.number == 999) {
                    EXPECT_EQ(e.description, QStringLiteral("Error loading picture ") + c.path);
                } else {
                    EXPECT_TRUE(e.description.startsWith(QStringLiteral("The picture ") + c.path + QStringLiteral(" (")));
                    EXPECT_TRUE(e.description.contains(QStringLiteral("is larger than")));
                }
            }
        }
    }
    // load and loadFromData signal failure with an empty result instead of throwing.
    EXPECT_FALSE(load(text));
    EXPECT_FALSE(load(square));
    EXPECT_FALSE(load(dir.filePath("missing.png")));
    EXPECT_FALSE(loadFromData(QByteArray("GIF89a garbage")));
    EXPECT_FALSE(loadFromData(QByteArray()));
}

TEST(Imaging, VectorPicturesGoThroughTheInstalledPlayer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fake.wmf");
    ASSERT_TRUE(writeFile(path, "VECTOR"));
    VectorCodec codec;
    // The fake codec reads "VECTOR" files as 40 x 20 and paints the target green, reporting a
    // whole playback.
    codec.naturalSize = [](const QByteArray& b) -> std::optional<QSize> {
        if (b.startsWith("VECTOR")) return QSize(40, 20);
        return std::nullopt;
    };
    codec.render = [](const QByteArray&, QImage& canvas, const QRect& target) {
        for (int y = target.top(); y <= target.bottom(); ++y)
            for (int x = target.left(); x <= target.right(); ++x) canvas.setPixel(x, y, qRgb(0, 128, 0));
        return VectorCodec::Played::Whole;
    };
    setVectorCodec(codec);
    // 40 x 20 fitted into 40 x 40 keeps scale 1 and is centred at top (40 - 20) / 2 = 10, so rows
    // 10 to 29 are green and rows 9 and 30 are white background.
    const gdi::Picture pic = loadOnBackground(path, QSize(40, 40), 0xFFFFFF, Fit::Aspect);
    // Loaded without a target, the picture comes out at its natural size.
    const auto natural = load(path);
    // The codec is cleared before any ASSERT can return early, so later tests never see it.
    setVectorCodec({});

    EXPECT_EQ(pic.image().pixel(20, 9), qRgb(255, 255, 255));
    EXPECT_EQ(pic.image().pixel(20, 10), qRgb(0, 128, 0));
    EXPECT_EQ(pic.image().pixel(20, 29), qRgb(0, 128, 0));
    EXPECT_EQ(pic.image().pixel(20, 30), qRgb(255, 255, 255));
    ASSERT_TRUE(natural);
    EXPECT_EQ(natural->size(), QSize(40, 20));
    // Without the player the same file is unreadable.
    EXPECT_THROW(loadOnBackground(path), RuntimeError);
}

TEST(Imaging, PicturesBeyondWhatTheMemoryHoldsAreRefusedInPlainWords)
{
    // Pictures may take 4096 x 4096 pixels on this machine.
    const testsupport::MachineMemory memory(testsupport::MachineMemory::ForPicturePixels(4096 * 4096));
    QTemporaryDir dir;
    const QString over = dir.filePath("over.bmp");
    ASSERT_TRUE(writeFile(over, bmpHeader(4097, 4097)));
    const QString good = dir.filePath("good.png");
    ASSERT_TRUE(fewColours().save(good));
    // decode refuses from the header alone: no image, tooLarge set, the header's size reported and
    // started left at 0.
    const Decoded refused = decode(bmpHeader(4097, 4097), maxPicturePixels());
    EXPECT_FALSE(refused.image);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(refused.size, QSize(4097, 4097));
    EXPECT_EQ(refused.started, 0);
    const struct {
        QString path;
        QSize size;
        QString words;
    } cases[] = {
        {over, {-1, -1}, QStringLiteral(" (4097 x 4097 pixels) is larger than this computer's memory allows.")},
        {good, {5000, 4000}, QStringLiteral(" (5000 x 4000 pixels) is larger than this computer's memory allows.")},
    };
    for (const auto& c : cases) {
        try {
            loadOnBackground(c.path, c.size);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 7);
            EXPECT_EQ(e.description, QStringLiteral("The picture ") + c.path + c.words);
        }
    }
    // At the limit itself a canvas is still made; a header within it whose
    // pixels are missing is a file that cannot be read.
    EXPECT_EQ(loadOnBackground(good, QSize(4096, 4096)).pixelSize(), QSize(4096, 4096));
    // 300 x 200 lies within the limit, so the missing pixels make the file unreadable, error 999,
    // not too large.
    const QString broken = dir.filePath("broken.bmp");
    ASSERT_TRUE(writeFile(broken, bmpHeader(300, 200)));
    try {
        loadOnBackground(broken);
        ADD_FAILURE() << "no error for a broken file";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 999);
        EXPECT_EQ(e.description, QStringLiteral("Error loading picture ") + broken);
    }
}

TEST(Imaging, LargeVectorPicturesAreDrawnScaledDown)
{
    // Sizes at or under kMaxVectorPixels must be drawn unchanged; larger ones are scaled to no
    // more than the cap, at least 99% of it less one row and one column for rounding, with the
    // aspect ratio off by at most one pixel's rounding on the shorter side.
    const QSize cases[] = {{100, 50}, {2048, 2048}, {2049, 2048}, {20000, 10000}, {65535, 65535}, {3, 60000}};
    for (const QSize natural : cases) {
        const QSize drawn = vectorDrawingSize(natural);
        const std::int64_t pixels = std::int64_t(drawn.width()) * drawn.height();
        if (std::int64_t(natural.width()) * natural.height() <= kMaxVectorPixels) {
            EXPECT_EQ(drawn, natural);
            continue;
        }
        EXPECT_LE(pixels, kMaxVectorPixels) << natural.width() << "x" << natural.height();
        EXPECT_GT(pixels, kMaxVectorPixels * 99 / 100 - drawn.width() - drawn.height());
        EXPECT_NEAR(double(drawn.width()) / drawn.height(), double(natural.width()) / natural.height(),
                    double(natural.width()) / natural.height() / std::min(drawn.width(), drawn.height()) + 1e-9);
    }

    // A few bytes that declare a huge picture are drawn at the capped size, whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.wmf");
    ASSERT_TRUE(writeFile(path, "VECTOR"));
    QRect drawnInto;
    VectorCodec codec;
    codec.naturalSize = [](const QByteArray& b) -> std::optional<QSize> {
        if (b.startsWith("VECTOR")) return QSize(20000, 10000);
        return std::nullopt;
    };
    codec.render = [&](const QByteArray&, QImage&, const QRect& target) {
        drawnInto = target;
        return VectorCodec::Played::Whole;
    };
    setVectorCodec(codec);
    const auto image = load(path);
    const QSize own = loadOnBackground(path).pixelSize();
    // The real vector codec goes back in before the checks, so a failing ASSERT leaves no fake
    // behind.
    wmf::installVectorCodec();

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), vectorDrawingSize(QSize(20000, 10000)));
    EXPECT_EQ(own, image->size());
    EXPECT_EQ(drawnInto, QRect(QPoint(0, 0), own));
}

TEST(Imaging, FlatPicturesInFewBytesLoadAtTheirSize)
{
    // The flattest real pictures of some megapixels, each in the fewest
    // bytes its format allows, load at their size however many pixels a
    // byte of them carries.
    const testsupport::MachineMemory memory(std::int64_t(8) << 30);
    // A one-bit page and a single-colour page, each 2048 x 2048, compress to very few bytes for
    // their pixel count.
    QImage blankBits(2048, 2048, QImage::Format_Mono);
    blankBits.fill(1);
    QImage flat(2048, 2048, QImage::Format_RGB32);
    flat.fill(qRgb(200, 30, 60));
    QTemporaryDir dir;
    const QString gif = dir.filePath("flat.gif");
    ASSERT_TRUE(saveByExtension(flat, gif));
    const auto encoded = [](const QImage& image, const char* format, int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        EXPECT_TRUE(writer.write(image)) << format;
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size; // empty: refused
    } cases[] = {
        {"one-bit png", encoded(blankBits, "png", 0), {2048, 2048}},
        {"flat png", encoded(flat, "png", 0), {2048, 2048}},
        {"flat gif", readFile(gif), {2048, 2048}},
        {"group 4 fax page", readFile(testsupport::dataPath(QStringLiteral("pictures/fax-a4-400dpi.tif"))), {3307, 4677}},
    };
    for (const auto& c : cases) {
        const auto image = loadFromData(c.bytes);
        // A refused picture compares as an empty size.
        EXPECT_EQ(image ? image->size() : QSize(), c.size) << c.name << ", " << c.bytes.size() << " bytes";
    }
}

TEST(Imaging, AWriterToldToStopFailsAndLeavesTheOldFile)
{
    // Large enough that every encoder hands over its bytes in several pieces.
    QImage src(700, 500, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    QTemporaryDir dir;
    for (const char* name : {"p.png", "p.bmp", "p.gif", "p.tif", "p.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        // Asked all along, the file is the one written without asking.
        int asked = 0;
        // This callback always answers yes and counts the questions; the file must equal one saved
        // with no callback, and at least three questions must have been asked.
        ASSERT_TRUE(saveByExtension(src, path, [&asked] { return ++asked > 0; }));
        const QByteArray whole = readFile(path);
        ASSERT_TRUE(saveByExtension(src, path));
        EXPECT_EQ(readFile(path), whole);
        ASSERT_GE(asked, 3);
        // Told to stop at the first question, at one half way and at the last.
        ASSERT_TRUE(writeFile(path, "old content"));
        // The callback says no when n reaches stopAt, at the first question, halfway and the last;
        // the save must fail, stop asking at once and leave the old content.
        for (int stopAt : {1, asked / 2, asked}) {
            int n = 0;
#if defined(__SANITIZE_ADDRESS__)
            // Qt's PNG writer loses its table of row pointers when the device
            // refuses a write (libpng jumps out past the delete); whether the
            // leak checker sees that depends on which tests ran before.
            const __lsan::ScopedDisabler qtLosesItsRowTable;
#endif
            EXPECT_FALSE(saveByExtension(src, path, [&n, stopAt] { return ++n < stopAt; })) << stopAt;
            EXPECT_EQ(n, stopAt) << "asked no more once told to stop";
            EXPECT_EQ(readFile(path), QByteArray("old content"));
        }
        // Removed so that the final listing of the directory can be empty.
        QFile::remove(path);
    }
    // Hidden files are listed too, so no temporary file may remain.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file stays";
}
