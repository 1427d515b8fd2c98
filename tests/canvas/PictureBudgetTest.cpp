// The embedded pictures of one drawing opened, or of one text pasted, share a
// budget of pixels: what lies beyond it is left out and reported once, the
// rest comes in; a picture repeated is decoded and held once; a block comes
// back in a save and in the undo history as it was read, not encoded again.
// The budget is lowered to the few pixels of these pictures.
#include "CanvasFixture.h"

#include "model/PictureBlock.h"
#include "platform/sys/Clipboard.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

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

QString pngBlock(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return QString::fromLatin1(bytes.toBase64());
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

class PictureBudget : public CanvasFixture {
protected:
    void TearDown() override
    {
        PictureBlock::testing::SetDefaultReadingPixels(0);
        CanvasFixture::TearDown();
    }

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

TEST_F(PictureBudget, PicturesBeyondTheBudgetAreLeftOutAndReportedOnceWhenOpenedOrPasted)
{
    const QImage a = picture(40, 30, 1), b = picture(50, 20, 2), c = picture(30, 30, 3), big = picture(100, 50, 4);
    struct Case {
        const char* name;
        std::int64_t budget;
        std::vector<QImage> given, kept;
    };
    const Case cases[] = {
        {"all three, the budget exactly", 1200 + 1000 + 900, {a, b, c}, {a, b, c}},
        {"one pixel short: the last is left out", 1200 + 1000 + 900 - 1, {a, b, c}, {a, b}},
        {"one beyond in the middle: the next still fits", 1200 + 900, {a, big, c}, {a, c}},
        {"two beyond, reported once", 1200, {a, b, c}, {a}},
    };
    enum Route { Opened, Pasted };
    for (const Case& k : cases) {
        for (Route route : {Opened, Pasted}) {
            const std::string what = std::string(k.name) + (route == Opened ? ", opened" : ", pasted");
            PictureBlock::testing::SetDefaultReadingPixels(k.budget);
            QString records;
            for (const QImage& image : k.given) records += pictureRecord(pngBlock(image));
            const bool refused = k.kept.size() < k.given.size();
            if (refused) prompter->answer(platform::mb::OK);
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
            // The line or the rectangle, and every picture within the budget, in order.
            EXPECT_EQ(shapeCount(), int(1 + k.kept.size())) << what;
            const std::vector<platform::gdi::Picture> read = pictures();
            ASSERT_EQ(read.size(), k.kept.size()) << what;
            for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].image(), k.kept[i]) << what << " " << i;
            ASSERT_EQ(prompter->requests.size(), refused ? 1 : 0) << what;
            if (refused) {
                EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("Error loading picture"))) << what;
            }
        }
    }
}

TEST_F(PictureBudget, APictureRepeatedIsDecodedAndCountedOnce)
{
    const QImage a = picture(40, 30, 1);
    const QString block = pngBlock(a);
    PictureBlock::testing::SetDefaultReadingPixels(1200); // one picture's pixels
    QString records;
    for (int i = 0; i < 12; ++i) records += pictureRecord(block);
    records += pictureRecord(pngBlock(picture(1, 1, 2))); // beyond: the twelve took the budget
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(records));
    EXPECT_EQ(prompter->requests.size(), 1);
    const std::vector<platform::gdi::Picture> read = pictures();
    ASSERT_EQ(read.size(), 12u);
    EXPECT_EQ(read[0].image(), a);
    for (const platform::gdi::Picture& p : read) EXPECT_TRUE(p.sameAs(read[0]));

    // Pasted again, they are a reading of their own: one more picture, shared.
    platform::sys::Clipboard::setText(pictureRecord(block) + pictureRecord(block));
    canvas->PasteObject();
    const std::vector<platform::gdi::Picture> after = pictures();
    ASSERT_EQ(after.size(), 14u);
    EXPECT_TRUE(after[13].sameAs(after[12]));
    EXPECT_EQ(after[13].image(), a);
}

TEST_F(PictureBudget, ABlockComesBackAsItWasReadNotEncodedAgain)
{
    const QString block = pngBlock(picture(40, 30, 1));
    ASSERT_TRUE(open(pictureRecord(block)));
    const QString laidOut = PictureBlock::Layout(block);
    ASSERT_TRUE(laidOut.startsWith(QStringLiteral("iVBOR"))); // a PNG file's bytes
    // The first undo step and a save hold the block as read.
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
