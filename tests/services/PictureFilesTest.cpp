/*
 * Runs the picture loader and the bitmap saver against real files in a temporary directory.
 * Loading takes sizes through in/out width and height, either stretches the image or fits it
 * centred on a background colour, and reports unreadable files or a failed library start.
 * Library::IsRunning shows whether the library is held, which ties the loader's own start and stop
 * and the saver's GdiPlusStart/GdiPlusStop pair to the shared StartUpGdiPlus tokens. Saving picks
 * its format from the file ending and writes nothing without a start.
 */
#include "services/PictureLoader.h"
#include "services/SaveBitmapAs.h"

#include "platform/Runtime.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace gdi = platform::gdi;

// The QRgb constants are 0xRRGGBB. kBlueColour is the same blue in the loader's colour order, so
// passing it as the background yields kBlue pixels.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kGreen = 0x00FF00;
constexpr QRgb kBlue = 0x0000FF;
constexpr int kBlueColour = 0xFF0000; // 0x00BBGGRR

QRgb at(const gdi::Picture& p, int x, int y)
{
    // Masks off alpha so pixels compare with the 0xRRGGBB constants.
    return p.image().pixel(x, y) & 0xFFFFFF;
}

struct PictureFiles : ::testing::Test {
    QTemporaryDir dir;

    QString write(const QString& name, QSize size, QRgb left, QRgb right)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(left);
        // The right part gets any odd column: width 5 gives left columns 0..1 and right columns
        // from 2 on. The temporary painter ends at the end of this statement, before the image is
        // saved.
        QPainter(&img).fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), QColor(right));
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(img.save(path));
        return path;
    }
};

TEST_F(PictureFiles, OwnSizeIsAskedByEitherSideAndWrittenBack)
{
    const QString path = write("own.png", QSize(200, 100), kRed, kGreen);
    const struct {
        int w, h;
    } asks[] = {{-1, -1}, {-1, 50}, {50, -1}};
    // Each ask holds -1 on at least one side. Every one of them writes back the file's own 200 x
    // 100 and leaves the picture unscaled, even when the other side asks for 50.
    for (const auto& a : asks) {
        int w = a.w, h = a.h;
        const gdi::Picture p = PictureLoader::LoadImageAsPicture(path, w, h, 0xFFFFFF, false);
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.Type(), gdi::Picture::BitmapType);
        EXPECT_EQ(QSize(w, h), QSize(200, 100)) << a.w << "," << a.h;
        EXPECT_EQ(p.pixelSize(), QSize(200, 100));
        EXPECT_EQ(at(p, 40, 50), kRed);
        EXPECT_EQ(at(p, 160, 50), kGreen);
    }
    // The loader does not leave the library running after a load.
    EXPECT_FALSE(PictureLoader::Library::IsRunning());
}

TEST_F(PictureFiles, StretchFillsTheWholeCanvas)
{
    const QString path = write("s.png", QSize(20, 10), kRed, kGreen);
    int w = 100, h = 80;
    // The false flag stretches: a 20 x 10 image fills 100 x 80 with no background bands, so rows 2
    // and 77 are red. Red runs to x = 50 and green after it, and w and h keep the asked size.
    const gdi::Picture p = PictureLoader::LoadImageAsPicture(path, w, h, kBlueColour, false);
    EXPECT_EQ(p.pixelSize(), QSize(100, 80));
    EXPECT_EQ(QSize(w, h), QSize(100, 80));
    EXPECT_EQ(at(p, 10, 2), kRed);
    EXPECT_EQ(at(p, 10, 77), kRed);
    EXPECT_EQ(at(p, 90, 40), kGreen);
}

TEST_F(PictureFiles, AspectCentresThePictureOnTheBackground)
{
    // Traced with the aspect flag: 200 x 100 halves to 100 x 50 and is centred at y = 25. 100 x
    // 200 becomes 50 x 100 at x = 25. 60 x 60 is enlarged to fill 100 x 100.
    const struct {
        QSize image;
        QRect drawn; // within a 100 x 100 canvas
    } cases[] = {
        {QSize(200, 100), QRect(0, 25, 100, 50)},
        {QSize(100, 200), QRect(25, 0, 50, 100)},
        {QSize(60, 60), QRect(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        const QString path = write("a.png", c.image, kRed, kRed);
        int w = 100, h = 100;
        const gdi::Picture p = PictureLoader::LoadImageAsPicture(path, w, h, kBlueColour, true);
        ASSERT_EQ(p.pixelSize(), QSize(100, 100));
        // Pixels two inside and two outside each drawn edge.
        const QRect in = c.drawn.adjusted(2, 2, -2, -2);
        EXPECT_EQ(at(p, in.left(), in.top()), kRed) << c.image.width();
        EXPECT_EQ(at(p, in.right(), in.bottom()), kRed);
        if (c.drawn.top() > 0) {
            EXPECT_EQ(at(p, 50, c.drawn.top() - 2), kBlue);
            // QRect::bottom() is top + height - 1, so for rows 25..74 it is 74, and 74 + 3 = 77
            // lies two rows past the picture, matching top() - 2 = 23.
            EXPECT_EQ(at(p, 50, c.drawn.bottom() + 3), kBlue);
        }
        if (c.drawn.left() > 0) {
            EXPECT_EQ(at(p, c.drawn.left() - 2, 50), kBlue);
            EXPECT_EQ(at(p, c.drawn.right() + 3, 50), kBlue);
        }
    }
}

TEST_F(PictureFiles, UnreadableFilesRaise999AndShutTheLibraryDown)
{
    const QString text = dir.filePath("notes.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture");
    f.close();
    const QString empty = dir.filePath("empty.bmp");
    QFile(empty).open(QIODevice::WriteOnly);

    // The four inputs are a text file with a png ending, an empty bmp, a missing file and a
    // directory. Each must throw RuntimeError rather than return, leave w and h at -1, and leave
    // the library stopped even after the throw.
    for (const QString& path : {text, empty, dir.filePath("missing.png"), dir.path()}) {
        int w = -1, h = -1;
        try {
            PictureLoader::LoadImageAsPicture(path, w, h, 0xFFFFFF, false);
            ADD_FAILURE() << qPrintable(path);
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number, 999);
            EXPECT_EQ(e.source, "GDI+ Module");
            EXPECT_EQ(e.description, "Error loading picture " + path);
        }
        EXPECT_EQ(QSize(w, h), QSize(-1, -1));
        EXPECT_FALSE(PictureLoader::Library::IsRunning());
    }
}

TEST_F(PictureFiles, ALibraryThatCannotStartIsReportedAndGivesNoPicture)
{
    const QString path = write("ok.png", QSize(4, 4), kRed, kRed);
    // The scripted prompter records each message-box request and answers OK. SetStartFailure(18)
    // makes the next start fail with that status and is reset at once so later loads start
    // normally.
    platform::testing::ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    PictureLoader::Library::SetStartFailure(18);
    int w = -1, h = -1;
    const gdi::Picture p = PictureLoader::LoadImageAsPicture(path, w, h, 0xFFFFFF, false);
    PictureLoader::Library::SetStartFailure(0);

    EXPECT_TRUE(p.isNull());
    ASSERT_EQ(prompter.requests.size(), 1);
    // The message shows the failing status number and its name.
    EXPECT_EQ(prompter.requests[0].text, " Error  18 : Gdiplus Not Initialized");
    EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly | platform::mb::Critical);
    EXPECT_EQ(prompter.requests[0].title, platform::appTitle());
}

TEST(GdiPlusStatus, NamesAndTheUnknownOnes)
{
    // Values without a name of their own, here 0, 21 and -1, all give the same unknown text.
    const struct {
        int status;
        const char* name;
    } cases[] = {{0, "Unknown GDI+ Error"},   {1, "Generic Error"},         {10, "File Not Found"},
                 {13, "Unknown Image Format"}, {17, "Unsupported Gdiplus Version"},
                 {20, "Property Not Supported"}, {21, "Unknown GDI+ Error"}, {-1, "Unknown GDI+ Error"}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureLoader::StatusName(c.status), QString::fromLatin1(c.name)) << c.status;
}

TEST(GdiPlusStatus, TokensAreLiveUntilShutDown)
{
    int status = -1;
    // On success the status is set to 0 and a non-zero token is returned.
    int token = PictureLoader::StartUpGdiPlus(status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(token, 0);
    EXPECT_TRUE(PictureLoader::Library::IsRunning());
    PictureLoader::ShutDownGdiPlus(token);
    // ShutDownGdiPlus takes the token by reference and zeroes it.
    EXPECT_EQ(token, 0);
    EXPECT_FALSE(PictureLoader::Library::IsRunning());
}

// Derives from PictureFiles for its temporary directory. The 6 x 4 picture changes red by 40 per
// column and green by 60 per row with blue fixed at 200, so a lossless round trip can be compared
// pixel by pixel. Each case runs between GdiPlusStart(1) and GdiPlusStop.
struct SavedImages : PictureFiles {
    gdi::Picture picture;
    void SetUp() override
    {
        QImage img(6, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                img.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
        picture = gdi::Picture::fromImage(img);
        ASSERT_TRUE(SaveBitmapAs::GdiPlusStart(1));
    }
    void TearDown() override { SaveBitmapAs::GdiPlusStop(); }
};

TEST_F(SavedImages, TheEndingChoosesTheFormat)
{
    const struct {
        const char* name;
        const char* mime;
        const char* format;
        bool exact;
    } cases[] = {
        {"picture.PNG", "image/png", "png", true},  {"photo.jpeg", "image/jpeg", "jpeg", false},
        {"photo.JPG", "image/jpeg", "jpeg", false}, {"scan.tiff", "image/tiff", "tiff", true},
        {"scan.tif", "image/tiff", "tiff", true},   {"anim.gif", "image/gif", "gif", true},
        {"page.Bmp", "image/bmp", "bmp", true},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(SaveBitmapAs::MimeTypeForFileName(path), QString::fromLatin1(c.mime));
        ASSERT_TRUE(SaveBitmapAs::SaveImageAs(picture, path)) << c.name;
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), QSize(6, 4));
        // JPEG is lossy, so those cases compare only the size. Endings match in any case, and
        // jpeg/JPG and tiff/tif name the same types.
        if (c.exact) {
            EXPECT_EQ(back, picture.image()) << c.name;
        }
    }
}

TEST_F(SavedImages, OtherEndingsAndMetafileTypesWriteNothing)
{
    const struct {
        const char* name;
        const char* mime;
    } cases[] = {{"page.png.txt", ""}, {"page", ""}, {"page.emf", "image/x-emf"}, {"page.WMF", "image/x-wmf"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(SaveBitmapAs::MimeTypeForFileName(path), QString::fromLatin1(c.mime));
        EXPECT_FALSE(SaveBitmapAs::SaveImageAs(picture, path)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
    }
    // A null picture and a missing folder both fail too.
    EXPECT_FALSE(SaveBitmapAs::SaveImageAs(gdi::Picture(), dir.filePath("none.png")));
    EXPECT_FALSE(SaveBitmapAs::SaveImageAs(picture, dir.filePath("no/such/folder.png")));
}

TEST_F(SavedImages, AnySurfaceWithAPictureSaves)
{
    struct Box {
        gdi::Picture pic;
        gdi::Picture Picture() const { return pic; }
    } box{picture};
    EXPECT_TRUE(SaveBitmapAs::SaveImageAs(box, dir.filePath("box.png")));
}

TEST(SaveBitmapAsRun, SavingNeedsAStartAndAFailedStartIsNotStopped)
{
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(0);
    const gdi::Picture p = gdi::Picture::fromImage(img);

    // Without a start, saving fails and creates no file.
    EXPECT_FALSE(SaveBitmapAs::SaveImageAs(p, dir.filePath("before.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("before.png")));

    // Another run holds the library; a refused start and its stop leave it alone.
    int status = 0;
    int other = PictureLoader::StartUpGdiPlus(status);
    // StartUpGdiPlus already holds the library, so GdiPlusStart(2) is refused, and the GdiPlusStop
    // after that refusal leaves the other holder's library running.
    EXPECT_FALSE(SaveBitmapAs::GdiPlusStart(2));
    SaveBitmapAs::GdiPlusStop();
    EXPECT_TRUE(PictureLoader::Library::IsRunning());
    PictureLoader::ShutDownGdiPlus(other);

    ASSERT_TRUE(SaveBitmapAs::GdiPlusStart(1));
    EXPECT_TRUE(SaveBitmapAs::SaveImageAs(p, dir.filePath("during.png")));
    SaveBitmapAs::GdiPlusStop();
    // A stop after a successful start shuts the library down, and saving fails again.
    EXPECT_FALSE(PictureLoader::Library::IsRunning());
    EXPECT_FALSE(SaveBitmapAs::SaveImageAs(p, dir.filePath("after.png")));
}

}
