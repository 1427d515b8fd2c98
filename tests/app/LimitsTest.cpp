// The program's limits at their exact boundary, on both sides: the page
// sizes a drawing file may set, the point count a record may declare, the
// pixels and sides of a picture, the undo history's step count and memory
// budget, and the zoom factors the zoom box takes.
#include "MainWindowFixture.h"

#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/UndoHistory.h"
#include "platform/gdi/Bitmap.h"
#include "platform/imaging/Imaging.h"
#include "platform/rt/RuntimeError.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

using namespace mainwindowtest;

namespace {

} // namespace

class Limits : public MainWindowFixture {};

// Page sizes from 1 to 100000 pixels are taken from the page line, halves
// rounded to even; anything else keeps the page there is.
TEST_F(Limits, PageSizesOfADrawingFileFromOneToAHundredThousand)
{
    struct Case {
        const char* value;
        std::optional<int> size;
    };
    const Case cases[] = {
        {"1", 1},           {"0", std::nullopt},      {"0.5", std::nullopt}, {"1.5", 2},
        {"100000", 100000}, {"100001", std::nullopt}, {"100000.5", 100000},  {"100000.51", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DrawingFile::Contents got;
        const QString text = QStringLiteral("Page (W(%1)  H(%1) C(255))\r\nScene( )").arg(QLatin1String(c.value));
        ASSERT_TRUE(DrawingFile::Parse(text, got));
        EXPECT_EQ(got.Width, c.size);
        EXPECT_EQ(got.Height, c.size);
    }

    // Opened, the page takes the sizes at both ends; beyond them it stays.
    openWindow();
    const struct {
        int w, h;
        QSize page;
    } files[] = {
        {100000, 1, {100000, 1}},
        {1, 100000, {1, 100000}},
        {100001, 0, {1, 100000}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.w);
        const QString file = path("page.qrvl");
        writeAll(file, DrawingFile::Compose(f.w, f.h, 0xFFFFFF, QStringLiteral("Scene(\r\n  )")).toLatin1());
        w->OpenDraw(file, "page.qrvl");
        EXPECT_EQ(QSize(canvas()->CanvasWidth(), canvas()->CanvasHeight()), f.page);
        EXPECT_EQ(caption(), "Quorvel [page.qrvl]");
    }
}

// A record may declare up to 65535 points whatever follows (held to what its
// text can give); one more than that, beyond the text's length, is a broken
// record.
TEST_F(Limits, APointCountBeyondTheOld16BitRangeIsRefused)
{
    const struct {
        int count;
        bool refused;
    } cases[] = {{65535, false}, {65536, true}, {16, false}, {17, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PathShape p;
        try {
            p.SetSerialization(QStringLiteral("NumPoints(%1) X(1) Y(2) P(6)").arg(c.count));
            EXPECT_FALSE(c.refused);
            // Without items for them, the count is held to the 16 trailing
            // points a record may always leave at the origin.
            EXPECT_EQ(p.NumPoints(), std::min(c.count, 16));
            EXPECT_EQ(p.X(1), 1);
        } catch (const platform::RuntimeError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(p.NumPoints(), 0);
        }
    }
}

// A decoded picture may hold what half the machine's memory holds at 4
// bytes a pixel, and the pictures of one reading as many together; a side
// is at most kMaxBitmapSide pixels. A picture beyond is refused before its
// pixels are allocated.
TEST_F(Limits, PicturesUpToWhatTheMachinesMemoryHolds)
{
    constexpr std::int64_t wide = 4000;
    // Pictures may take wide x 1024 pixels.
    const testsupport::MachineMemory memory(testsupport::MachineMemory::ForPicturePixels(wide * 1024));
    EXPECT_EQ(platform::imaging::maxPicturePixels(), wide * 1024);
    {
        PictureBlock::Reading reading;
        EXPECT_EQ(reading.PixelsLeft(), wide * 1024);
    }
    const int side = platform::gdi::kMaxBitmapSide;
    const struct {
        int w, h;
        bool loads;
    } cases[] = {
        {int(wide), 1024, true}, {int(wide) + 1, 1024, false}, {1024, int(wide) + 1, false}, {side, 1, true},
        {side + 1, 1, false},    {1, side + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.w).arg(c.h).toStdString());
        const platform::imaging::Decoded d = platform::imaging::decode(testsupport::blankPng(c.w, c.h), platform::imaging::maxPicturePixels());
        EXPECT_EQ(d.image.has_value(), c.loads);
        EXPECT_EQ(d.tooLarge, !c.loads);
        if (d.image) {
            EXPECT_EQ(d.image->size(), QSize(c.w, c.h));
        } else {
            EXPECT_EQ(d.started, 0);
        }
    }
}

// Ordinary pictures that a fixed cap of 16 million pixels, or a rule on the
// pixels a file's bytes may claim, refused as if they were corrupt: on a
// machine of 8 GB each loads at its own size, and six 12-megapixel photos fit
// in one reading.
TEST_F(Limits, OrdinaryPhotosAndScansLoad)
{
    const testsupport::MachineMemory memory(std::int64_t(8) << 30);
    const auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(90);
        EXPECT_TRUE(writer.write(image)) << format;
        return bytes;
    };
    QImage camera(6000, 4000, QImage::Format_Grayscale8);
    camera.fill(140);
    QFile fax(QStringLiteral(QUORVEL_TEST_DATA "/pictures/fax-a4-400dpi.tif"));
    ASSERT_TRUE(fax.open(QIODevice::ReadOnly));
    const QByteArray faxBytes = fax.readAll();
    ASSERT_LT(faxBytes.size(), 1024);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"24-megapixel camera photo", encoded(camera, "jpeg"), {6000, 4000}},
        {"A4 page scanned at 600 dpi", testsupport::blankPng(4960, 7016), {4960, 7016}},
        {"mostly white page of 10,000 x 14,000", testsupport::blankPng(10000, 14000), {10000, 14000}},
        {"A4 fax page at 400 dpi, under a kilobyte", faxBytes, {3307, 4677}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = platform::imaging::loadFromData(c.bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), c.size);
    }
    // Imported as the picture tool imports a file: at its own size, opaque.
    const QString file = path("fax.tif");
    writeAll(file, faxBytes);
    const platform::gdi::Picture picture = platform::imaging::loadOnBackground(file);
    EXPECT_EQ(picture.pixelSize(), QSize(3307, 4677));
    EXPECT_EQ(picture.image().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(picture.image().pixel(1000, 2301), qRgb(0, 0, 0));
    {
        PictureBlock::Reading reading;
        EXPECT_GE(reading.PixelsLeft(), 6 * 4000 * 3000);
    }
}

// The history keeps 500 steps; the user's memory budget may be 1 to 2^20
// megabytes, and the history stays within it: exactly at it nothing goes.
TEST_F(Limits, TheUndoHistorysStepCountAndMemoryBudget)
{
    const QString key = UndoHistory::UndoBudgetKey;
    constexpr qint64 mb = 1024 * 1024;
    const struct {
        const char* stored;
        qint64 megabytes;
    } budgets[] = {
        {"1", 1},
        {"0", UndoHistory::DefaultBudgetMegabytes},
        {"1048576", UndoHistory::MaxBudgetMegabytes},
        {"1048577", UndoHistory::DefaultBudgetMegabytes},
    };
    for (const auto& b : budgets) {
        platform::sys::Settings::save(QStringLiteral("Main"), key, QString::fromLatin1(b.stored));
        EXPECT_EQ(UndoHistory::BudgetFromSettings(), b.megabytes * mb) << b.stored;
    }
    platform::sys::Settings::remove(QStringLiteral("Main"), key);

    // Three steps of a drawing that grows by a shape each; the bytes they
    // take as a budget keep all three, a byte less drops the oldest.
    auto history = [&](qint64 budget) {
        Document::TheScene = std::make_shared<ShapeGroup>();
        Document::UndoList = Document::NewUndoList();
        Document::UndoList->SetBudget(budget);
        Document::UndoIndex = 0;
        for (int i = 0; i < 3; ++i) {
            addRectangle(10 * i, 10, 10 * i + 50, 40);
            Document::SaveUndoState();
        }
        return Document::UndoList->Bytes();
    };
    const qint64 three = history(qint64(1) << 40);
    ASSERT_EQ(Document::UndoList->Count(), 3);
    history(three);
    EXPECT_EQ(Document::UndoList->Count(), 3);
    history(three - 1);
    EXPECT_EQ(Document::UndoList->Count(), 2);
    EXPECT_EQ(Document::UndoIndex, 2);
    EXPECT_EQ(Document::UndoList->Item(2), Document::TheScene->Serialization());

    // The step count: 500 are kept, the 501st drops the 50 oldest; Undo then
    // goes back 450 steps and no further.
    resetModel();
    openWindow();
    for (int i = 0; i < 499; ++i) Document::SaveUndoState();
    w->TheCanvas_EnableMenusForSelection();
    ASSERT_EQ(undoCount(), 500);
    drawRectangle({100, 100}, {300, 250});
    EXPECT_EQ(undoCount(), 451);
    EXPECT_EQ(Document::UndoIndex, 451);
    int undone = 0;
    while (enabled("mnuEditUndo") && undone < 1000) {
        trigger("mnuEditUndo");
        ++undone;
    }
    EXPECT_EQ(undone, 450);
    EXPECT_EQ(Document::UndoIndex, 1);
}

// The zoom box takes 10 % to 400 %: a typed value beyond either end is held
// to it, one at the end is taken as it is.
TEST_F(Limits, TheZoomBoxTakesTenToFourHundredPercent)
{
    openWindow();
    const struct {
        const char* typed;
        const char* box;
    } cases[] = {{"400", "400 %"}, {"401", "400 %"}, {"399", "399 %"}, {"10", "10 %"}, {"9", "10 %"}, {"11", "11 %"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->ComboZoom->setFocus(Qt::OtherFocusReason);
        w->ComboZoom->lineEdit()->selectAll();
        QTest::keyClicks(w->ComboZoom->lineEdit(), QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(w->ComboZoom->currentText(), c.box);
        EXPECT_EQ(panel(1), "Zoom (" + QString::fromLatin1(c.box).chopped(2) + "%)");
    }
}
