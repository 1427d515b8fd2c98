// The pattern bitmaps and fill pictures are read once and shared by every
// shape that names them: a file changed on disk must show at the next open in
// every shape, and files of one name in different folders must each show
// their own pixels.
#include "CanvasFixture.h"

#include "platform/sys/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace canvastest;

namespace {

constexpr QRgb kRed = 0xC81E1E, kBlue = 0x1E1EC8, kGreen = 0x1E9628, kMagenta = 0xB41EAA;

// A fill file of one colour; the second writing of a name gets another size
// and time, as an edit of the file would.
void writePicture(const QString& file, QRgb colour, int side, const char* format)
{
    QDir().mkpath(QFileInfo(file).path());
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(file, format));
}

void setTime(const QString& file, const QDateTime& when)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A filled rectangle record: fill style 8 (a pattern name) or 10 (a picture's path).
QString rectangle(int left, int fillStyle, const QString& pattern)
{
    return QStringLiteral("\r\n  RectAngle(  IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(%1) Pattern(%2) "
                          "TypeDraw(4) IsClosed(True) NumPoints(5) X(%3) Y(10) P(6) X(%4) Y(10) P(2) X(%4) Y(40) P(2) "
                          "X(%3) Y(40) P(2) X(%3) Y(10) P(3)))")
        .arg(fillStyle)
        .arg(pattern)
        .arg(left)
        .arg(left + 50);
}

void writeDrawing(const QString& file, const QStringList& records)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Page (W(500)  H(200) C(16777215))\r\nScene(" + records.join(QString()).toLatin1() + "\r\n  )\r\n");
}

QString patternFolder()
{
    return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
}

class FillFilesTest : public CanvasFixture {};

} // namespace

TEST_F(FillFilesTest, APatternFileChangedOnDiskShowsInEveryShapeAtTheNextOpen)
{
    const QString tile = patternFolder() + QStringLiteral("/fill-files-tile.bmp");
    writePicture(tile, kRed, 8, "BMP");
    setTime(tile, QDateTime::currentDateTime().addSecs(-60));
    writeDrawing(path("tiles.qrvl"), {rectangle(10, 8, "fill-files-tile.bmp"), rectangle(100, 8, "fill-files-tile.bmp")});
    ASSERT_TRUE(canvas->OpenDraw(path("tiles.qrvl"), "tiles"));
    EXPECT_EQ(at(35, 25), kRed);
    EXPECT_EQ(at(125, 25), kRed);

    writePicture(tile, kBlue, 16, "BMP");
    // The drawing on the page keeps the file as it was read with it ...
    canvas->Redraw();
    EXPECT_EQ(at(35, 25), kRed);
    EXPECT_EQ(at(125, 25), kRed);
    // ... and opening it again shows the file as it is now, in every shape.
    ASSERT_TRUE(canvas->OpenDraw(path("tiles.qrvl"), "tiles"));
    EXPECT_EQ(at(35, 25), kBlue);
    EXPECT_EQ(at(125, 25), kBlue);
}

TEST_F(FillFilesTest, FillPicturesOfOneNameInTwoFoldersEachShowTheirOwn)
{
    // Same name, same size, same time: only the folder tells them apart.
    const QString a = path("a/fill.png"), b = path("b/fill.png");
    writePicture(a, kGreen, 4, "PNG");
    writePicture(b, kMagenta, 4, "PNG");
    const QDateTime when = QDateTime::currentDateTime().addSecs(-60);
    setTime(a, when);
    setTime(b, when);
    writeDrawing(path("a/drawing.qrvl"), {rectangle(10, 10, a)});
    writeDrawing(path("b/drawing.qrvl"), {rectangle(10, 10, b)});
    writeDrawing(path("both.qrvl"), {rectangle(10, 10, a), rectangle(100, 10, b)});

    ASSERT_TRUE(canvas->OpenDraw(path("a/drawing.qrvl"), "drawing"));
    EXPECT_EQ(at(35, 25), kGreen);
    ASSERT_TRUE(canvas->OpenDraw(path("b/drawing.qrvl"), "drawing"));
    EXPECT_EQ(at(35, 25), kMagenta);
    ASSERT_TRUE(canvas->OpenDraw(path("both.qrvl"), "both"));
    EXPECT_EQ(at(35, 25), kGreen);
    EXPECT_EQ(at(125, 25), kMagenta);
}

TEST_F(FillFilesTest, PatternNamesAreFoundInTheProgramFolderOfTheOpen)
{
    // The same pattern name in two program folders (another user's, or the
    // folder a test points at).
    const QByteArray before = qgetenv("QUORVEL_PROGRAM_DIR");
    writePicture(patternFolder() + QStringLiteral("/fill-files-shared.bmp"), kRed, 8, "BMP");
    writeDrawing(path("shared.qrvl"), {rectangle(10, 8, "fill-files-shared.bmp")});
    ASSERT_TRUE(canvas->OpenDraw(path("shared.qrvl"), "shared"));
    EXPECT_EQ(at(35, 25), kRed);

    qputenv("QUORVEL_PROGRAM_DIR", path("other-program").toLocal8Bit());
    writePicture(patternFolder() + QStringLiteral("/fill-files-shared.bmp"), kBlue, 8, "BMP");
    const bool opened = canvas->OpenDraw(path("shared.qrvl"), "shared");
    const QRgb inOther = at(35, 25);
    qputenv("QUORVEL_PROGRAM_DIR", before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(inOther, kBlue);
}
