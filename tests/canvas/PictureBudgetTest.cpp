// The embedded pictures of one drawing opened, or of one text pasted, share a
// budget of pixels from the machine's memory: a picture beyond it stays in
// the drawing as it was read, shows as a crossed box and is saved back byte
// for byte, and the user is told once; the rest comes in; a picture repeated
// is decoded and held once; a block comes back in a save and in the undo
// history as it was read, not encoded again. The machine's memory is set so
// that the budget is the few pixels of these pictures.
#include "CanvasFixture.h"

#include "canvas/DrawingFile.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "platform/gdi/RasterDC.h"
#include "platform/sys/Clipboard.h"
#include "platform/wmf/Player.h"
#include "support/TestSupport.h"
#include "tests/platform/WmfTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using namespace canvastest;

namespace {

// A picture of its own colours, so that each is told apart by its pixels.
QImage picture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 9 + seed * 40) & 255, (y * 13 + seed) & 255, seed * 50));
    return image;
}

// A picture of random colours, which no codec squeezes much.
QImage noise(QRandomGenerator& random, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// A picture shape's record holding the block, as a drawing file has it.
QString pictureRecord(const QString& block)
{
    return QStringLiteral("  Picture(  IsBox(True) Picture( TypeDraw(10) NumPoints(5)\r\n"
                          "    X(0) Y(0) P(6) X(80) Y(0) P(2) X(80) Y(60) P(2) X(0) Y(60) P(2) X(0) Y(0) P(3)\r\n"
                          " Image (\r\n") +
           block + QStringLiteral("\r\n )))\r\n");
}

const QString kLine = QStringLiteral("  Polyline( IsClosed(False) PolyDraw( DrawWidth(1) NumPoints(2) X(1) Y(1) P(6) X(50) Y(50) P(2)))\r\n");

QByteArray laidOut(const QString& block)
{
    return PictureBlock::Layout(block).toLatin1().trimmed();
}

class PictureBudget : public CanvasFixture {
protected:
    void TearDown() override
    {
        memory.reset();
        CanvasFixture::TearDown();
    }

    // Pictures may take this many pixels: half the memory, at 4 bytes a pixel.
    void setBudget(std::int64_t pixels)
    {
        memory.reset();
        if (pixels > 0) memory = std::make_unique<testsupport::MachineMemory>(testsupport::MachineMemory::ForPicturePixels(pixels));
    }
    std::unique_ptr<testsupport::MachineMemory> memory;

    bool open(const QString& records)
    {
        QFile f(path(QStringLiteral("pictures.qrvl")));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("Page (W(500)  H(200) C(16777215))\r\nScene(\r\n" + kLine.toLatin1() + records.toLatin1() + "  )\r\n");
        f.close();
        return canvas->OpenDraw(path(QStringLiteral("pictures.qrvl")), QStringLiteral("pictures"));
    }

    // The pictures of the drawing's picture shapes, in drawing order.
    static std::vector<platform::gdi::Picture> pictures()
    {
        std::vector<platform::gdi::Picture> out;
        for (const Document::ShapePtr& s : Document::TheScene->SceneObjects)
            if (s->TypeDraw() == TypeDraw::Picture) out.push_back(s->Picture());
        return out;
    }
};

} // namespace

TEST_F(PictureBudget, PicturesBeyondTheBudgetAreKeptAsReadAndToldOnceWhenOpenedOrPasted)
{
    const QImage a = picture(40, 30, 1), b = picture(50, 20, 2), c = picture(30, 30, 3), big = picture(100, 50, 4);
    struct Case {
        const char* name;
        std::int64_t budget;
        std::vector<QImage> given;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"all three, the budget exactly", 1200 + 1000 + 900, {a, b, c}, {true, true, true}},
        {"one pixel short: the last is kept unshown", 1200 + 1000 + 900 - 1, {a, b, c}, {true, true, false}},
        {"one beyond in the middle: the next still fits", 1200 + 900, {a, big, c}, {true, false, true}},
        {"two beyond, told once", 1200, {a, b, c}, {true, false, false}},
    };
    enum Route { Opened, Pasted };
    for (const Case& k : cases) {
        for (Route route : {Opened, Pasted}) {
            const std::string what = std::string(k.name) + (route == Opened ? ", opened" : ", pasted");
            setBudget(k.budget);
            QString records;
            std::vector<QByteArray> blocks;
            for (const QImage& image : k.given) {
                const QString block = testsupport::pngBlock(image);
                records += pictureRecord(block);
                blocks.push_back(laidOut(block));
            }
            const auto unshown = std::count(k.shown.begin(), k.shown.end(), false);
            if (unshown) prompter->answer(platform::mb::OK);
            prompter->requests.clear();
            if (route == Opened) {
                ASSERT_TRUE(open(records)) << what;
            } else {
                modeltest::clearDocumentState();
                Document::TheScene = std::make_shared<ShapeGroup>();
                addRectangle();
                platform::sys::Clipboard::setText(records);
                canvas->PasteObject();
            }
            // The line or the rectangle, and every picture, in order; those
            // beyond the budget without a picture.
            EXPECT_EQ(shapeCount(), int(1 + k.given.size())) << what;
            const std::vector<platform::gdi::Picture> read = pictures();
            ASSERT_EQ(read.size(), k.given.size()) << what;
            for (std::size_t i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].isNull(), !k.shown[i]) << what << " " << i;
                if (k.shown[i]) {
                    EXPECT_EQ(read[i].image(), k.given[i]) << what << " " << i;
                }
            }
            ASSERT_EQ(prompter->requests.size(), unshown ? 1 : 0) << what;
            if (unshown) {
                const QString told = prompter->requests.first().text;
                EXPECT_TRUE(told.contains(QStringLiteral("larger than this computer's memory allows"))) << what;
                EXPECT_TRUE(told.contains(unshown == 1 ? QStringLiteral("One picture") : QStringLiteral("2 pictures"))) << what;
                EXPECT_FALSE(told.contains(QStringLiteral("could not be read"))) << what;
                EXPECT_FALSE(told.contains(QStringLiteral("Error loading picture"))) << what;
            }
            // Saved, every block is in the file as it was read.
            const QString saved = path(QStringLiteral("saved.qrvl"));
            ASSERT_TRUE(canvas->SaveDraw(saved, QStringLiteral("saved"))) << what;
            EXPECT_EQ(testsupport::blocksIn(saved), blocks) << what;
        }
    }
}

TEST_F(PictureBudget, APictureKeptAsReadIsSavedByteForByteAndShownWhereThereIsRoom)
{
    // A drawing saved on a machine with room for its pictures, opened where
    // the second is beyond the memory: it stays, unshown, is saved back as it
    // was, and shows again where there is room.
    const QImage a = picture(40, 30, 1), b = picture(60, 40, 2);
    const QString first = testsupport::pngBlock(a), second = testsupport::pngBlock(b);
    setBudget(1200 + 2399);
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(pictureRecord(first) + pictureRecord(second)));
    ASSERT_EQ(prompter->requests.size(), 1);
    const std::vector<platform::gdi::Picture> read = pictures();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].image(), a);
    EXPECT_TRUE(read[1].isNull());
    // Not a change: the drawing is as it was read.
    EXPECT_FALSE(Document::IsDirty);

    const QString saved = path(QStringLiteral("saved.qrvl"));
    ASSERT_TRUE(canvas->SaveDraw(saved, QStringLiteral("saved")));
    EXPECT_EQ(testsupport::blocksIn(saved), (std::vector<QByteArray>{laidOut(first), laidOut(second)}));

    setBudget(0); // the machine's own
    prompter->requests.clear();
    ASSERT_TRUE(canvas->OpenDraw(saved, QStringLiteral("saved")));
    EXPECT_TRUE(prompter->requests.isEmpty());
    const std::vector<platform::gdi::Picture> again = pictures();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].image(), a);
    EXPECT_EQ(again[1].image(), b);
}

TEST_F(PictureBudget, APictureKeptAsReadIsItsCrossedBoxInTheExportedMetafile)
{
    // Exported, the page shows the crossed box where the picture lies, as an
    // image file and as a metafile alike. (A machine this small still holds
    // the drawing's few shapes.)
    setBudget(1000);
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(pictureRecord(testsupport::pngBlock(picture(40, 30, 1)))));
    ASSERT_TRUE(pictures()[0].isNull());
    const QString png = path(QStringLiteral("page.png")), wmf = path(QStringLiteral("page.wmf"));
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(canvas->FileExportBitmap(png));
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(canvas->FileExport(wmf));

    QFile file(wmf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::gdi::RasterDC dc(QSize(500, 200));
    ASSERT_TRUE(platform::wmf::play(file.readAll(), dc, QRect(0, 0, 500, 200)));
    const QImage played = dc.ownImage().convertToFormat(QImage::Format_RGB32);
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), played.size());
    // The grey outline and diagonals of the box (0, 0) to (80, 60), crossing in its middle.
    const QRgb grey = qRgb(128, 128, 128);
    ASSERT_EQ(image.pixel(40, 30), grey);
    int lines = 0, missing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == grey) ++lines, missing += played.pixel(x, y) != grey;
    EXPECT_GT(lines, 200);
    EXPECT_EQ(missing, 0) << "of " << lines << " grey pixels";
}

TEST_F(PictureBudget, LargeBlocksAreReadApartAndWordsThatReadLikeABlockStayWords)
{
    // A picture whose block is large enough to be cut out of the text as the
    // file is read, and a path whose words hold an "Image" item's look with
    // a block's letters: the drawing is read again whole, and both come
    // through as they were.
    QRandomGenerator random(3);
    const QImage noise = ::noise(random, 200, 150);
    const QString block = testsupport::pngBlock(noise);
    ASSERT_GE(block.size(), DrawingFile::CutFromChars);
    // The same bytes in other letters: the bits the padding leaves unused set.
    QImage tall;
    QString loose;
    for (int h = 149; !loose.endsWith(u'='); --h) loose = testsupport::pngBlock(noise.copy(0, 0, 200, h)), tall = noise.copy(0, 0, 200, h);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const qsizetype last = loose.size() - (loose.endsWith(QStringLiteral("==")) ? 3 : 2);
    loose[last] = alphabet[alphabet.indexOf(loose[last]) ^ 1];
    const QString words = QStringLiteral("Image (") + QString(DrawingFile::CutFromChars + 10, u'Q') + u')';
    for (const bool withWords : {false, true}) {
        SCOPED_TRACE(withWords);
        QString records = pictureRecord(block) + pictureRecord(loose);
        if (withWords)
            records += QStringLiteral("  PolyDraw(PolyDraw( TextDraw(") + words +
                       QStringLiteral(") NumPoints(2) X(1) Y(1) P(6) X(50) Y(50) P(2)))\r\n");
        prompter->requests.clear();
        ASSERT_TRUE(open(records));
        EXPECT_TRUE(prompter->requests.isEmpty());
        ASSERT_EQ(shapeCount(), withWords ? 4 : 3);
        const std::vector<platform::gdi::Picture> read = pictures();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].image(), noise);
        EXPECT_EQ(read[1].image(), tall);
        if (withWords) {
            EXPECT_EQ(Document::TheScene->SceneObjects.Item(4)->TextDraw(), words);
        }
        const QString saved = path(QStringLiteral("saved.qrvl"));
        ASSERT_TRUE(canvas->SaveDraw(saved, QStringLiteral("saved")));
        EXPECT_EQ(testsupport::blocksIn(saved), (std::vector<QByteArray>{laidOut(block), laidOut(loose)}));
    }
}

TEST_F(PictureBudget, PicturesSavedByTheProgramReopenAsTheyWereWhateverTheirShape)
{
    // Saved by the program, a picture's block is its bitmap file, large
    // enough to be read apart: at least 64 pixels wide it becomes its pixels
    // where it lies, narrower the readers read it; either way it comes back
    // as it was and is saved again byte for byte.
    QRandomGenerator random(9);
    const auto noise = [&](int w, int h) {
        QImage image = ::noise(random, w, h);
        image.setDotsPerMeterX(3780 + w);
        image.setDotsPerMeterY(3000 + h);
        return image;
    };
    const QImage images[] = {noise(64, 400), noise(63, 400), noise(301, 200), noise(300, 200)};
    QString records;
    for (const QImage& image : images)
        records += pictureRecord(PictureBlock::Encode(platform::gdi::Picture::fromImage(image)));
    ASSERT_TRUE(open(records));
    const QString first = path(QStringLiteral("first.qrvl")), second = path(QStringLiteral("second.qrvl"));
    ASSERT_TRUE(canvas->SaveDraw(first, QStringLiteral("first")));
    ASSERT_TRUE(canvas->OpenDraw(first, QStringLiteral("first")));
    const std::vector<platform::gdi::Picture> read = pictures();
    ASSERT_EQ(read.size(), 4u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].image(), images[i]) << i;
        EXPECT_EQ(read[i].image().dotsPerMeterX(), images[i].dotsPerMeterX()) << i;
        const auto held = Document::TheScene->SceneObjects.Item(int(i) + 2)->HeldPictureBlock();
        ASSERT_TRUE(held) << i;
        EXPECT_EQ(held->HeldAs(), PictureBlock::Held::Form::Picture) << i;
    }
    ASSERT_TRUE(canvas->SaveDraw(second, QStringLiteral("second")));
    const std::vector<QByteArray> blocks = testsupport::blocksIn(first);
    ASSERT_EQ(blocks.size(), 4u);
    for (const QByteArray& b : blocks) EXPECT_GE(b.size(), DrawingFile::CutFromChars);
    EXPECT_EQ(testsupport::blocksIn(second), blocks);
}

TEST_F(PictureBudget, APictureRepeatedIsDecodedAndCountedOnce)
{
    const QImage a = picture(40, 30, 1);
    const QString block = testsupport::pngBlock(a);
    setBudget(1200); // one picture's pixels
    QString records;
    for (int i = 0; i < 12; ++i) records += pictureRecord(block);
    records += pictureRecord(testsupport::pngBlock(picture(1, 1, 2))); // beyond: the twelve took the budget
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(records));
    EXPECT_EQ(prompter->requests.size(), 1);
    const std::vector<platform::gdi::Picture> read = pictures();
    ASSERT_EQ(read.size(), 13u);
    EXPECT_EQ(read[0].image(), a);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE(read[i].sameAs(read[0]));
    EXPECT_TRUE(read[12].isNull());

    // Pasted again, they are a reading of their own: one more picture, shared.
    platform::sys::Clipboard::setText(pictureRecord(block) + pictureRecord(block));
    canvas->PasteObject();
    const std::vector<platform::gdi::Picture> after = pictures();
    ASSERT_EQ(after.size(), 15u);
    EXPECT_TRUE(after[14].sameAs(after[13]));
    EXPECT_EQ(after[14].image(), a);
}

TEST_F(PictureBudget, ABlockComesBackAsItWasReadNotEncodedAgain)
{
    const QString block = testsupport::pngBlock(picture(40, 30, 1));
    ASSERT_TRUE(open(pictureRecord(block)));
    const QString laidOut = PictureBlock::Layout(block);
    ASSERT_TRUE(laidOut.startsWith(QStringLiteral("iVBOR"))); // a PNG file's bytes
    // The first undo step and a save hold the block as read, a PNG file's
    // bytes, not encoded again.
    const auto held = Document::TheScene->SceneObjects.Item(2)->HeldPictureBlock();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->HeldAs(), PictureBlock::Held::Form::FileBytes);
    ASSERT_EQ(Document::UndoList->Count(), 1);
    EXPECT_TRUE(Document::UndoList->Item(1).contains(laidOut));
    ASSERT_TRUE(canvas->SaveDraw(path(QStringLiteral("again.qrvl")), QStringLiteral("again")));
    QFile saved(path(QStringLiteral("again.qrvl")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(laidOut.toLatin1()));

    // Pixels changed are encoded anew.
    const Document::ShapePtr shape = Document::TheScene->SceneObjects.Item(2);
    shape->SetPicture(platform::gdi::Picture::fromImage(picture(40, 30, 2)));
    EXPECT_FALSE(Document::TheScene->Serialization().contains(laidOut));
    EXPECT_TRUE(Document::TheScene->Serialization().contains(QStringLiteral("Image (\r\nQk"))); // a bitmap file's bytes
}

TEST_F(PictureBudget, AMetafileThatPaintsBeyondItsShareIsKeptAsRead)
{
    // A metafile of more full fills than its play allows: well formed, so it
    // stays in the drawing and is saved back as it was read.
    const QString block = QString::fromLatin1(wmftest::wholeFills().toBase64());
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(pictureRecord(block)));
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 2);
    // Told once, in words that do not call the file broken.
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("more drawing than the program allows")))
        << prompter->requests.first().text.toStdString();
    EXPECT_TRUE(pictures()[0].isNull());
    const QString saved = path(QStringLiteral("saved.qrvl"));
    ASSERT_TRUE(canvas->SaveDraw(saved, QStringLiteral("saved")));
    EXPECT_EQ(testsupport::blocksIn(saved), std::vector<QByteArray>{laidOut(block)});
}

TEST_F(PictureBudget, PicturesMadeWhereTheirBlocksLieSpendTheBudgetToo)
{
    // Large pictures saved by the program become their pixels where their
    // blocks lie as the file is read: they take their share of the budget
    // as any other picture does, and the one beyond it is kept as read.
    QRandomGenerator random(5);
    const QImage a = noise(random, 128, 130), b = noise(random, 128, 130);
    ASSERT_TRUE(open(pictureRecord(PictureBlock::Encode(platform::gdi::Picture::fromImage(a))) +
                     pictureRecord(PictureBlock::Encode(platform::gdi::Picture::fromImage(b)))));
    const QString saved = path(QStringLiteral("saved.qrvl"));
    ASSERT_TRUE(canvas->SaveDraw(saved, QStringLiteral("saved")));
    const std::vector<QByteArray> blocks = testsupport::blocksIn(saved);
    ASSERT_EQ(blocks.size(), 2u);
    for (const QByteArray& block : blocks) ASSERT_GE(block.size(), DrawingFile::CutFromChars);

    setBudget(2 * 128 * 130 - 1);
    prompter->requests.clear();
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(canvas->OpenDraw(saved, QStringLiteral("saved")));
    const std::vector<platform::gdi::Picture> read = pictures();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].image(), a);
    EXPECT_TRUE(read[1].isNull());
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("larger than this computer's memory allows")))
        << prompter->requests.first().text.toStdString();
    const QString again = path(QStringLiteral("again.qrvl"));
    ASSERT_TRUE(canvas->SaveDraw(again, QStringLiteral("again")));
    EXPECT_EQ(testsupport::blocksIn(again), blocks);
}
