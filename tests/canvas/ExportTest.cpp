// The canvas puts its page outside the program: image files read back by
// Qt's readers and ImageMagick's identify, metafiles drawn by libwmf's
// wmf2gd, and printing through the preview into a PDF file checked by
// poppler's tools. Failures leave no file behind and say "Not Saved".
#include "CanvasFixture.h"
#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"

#include "canvas/PrintPreview.h"
#include "platform/print/Printer.h"
#include "platform/testing/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <array>

using namespace canvastest;
using namespace testsupport;
using platform::Printer;
namespace mb = platform::mb;

namespace {

// The page colours are packed with red in the low byte, so kRed is red 255 with green and blue 0,
// and kBlue is blue 255; rgbOf turns them into qRgb(255, 0, 0) and qRgb(0, 0, 255).
constexpr int kRed = 0x0000FF;    // 0x00BBGGRR
constexpr int kBlue = 0xFF0000;

// A rectangle filled with a solid colour and outlined in black.
Document::ShapePtr addFilled(int x1, int y1, int x2, int y2, int colour)
{
    auto s = std::make_shared<RectangleShape>();
    s->m_TypeDraw = 4;
    // The five points go round the box and come back to the first to close it: addFilled(100, 50,
    // 200, 150, kRed) gives (100, 50), (200, 50), (200, 150), (100, 150) and (100, 50) again,
    // filled with the colour put in at %5.
    s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) FillColor(%5) "
                                       "TypeDraw(4) IsClosed(True) NumPoints(5) X(%1) Y(%2) P(6) X(%3) Y(%2) P(2) "
                                       "X(%3) Y(%4) P(2) X(%1) Y(%4) P(2) X(%1) Y(%2) P(3))")
                            .arg(x1)
                            .arg(y1)
                            .arg(x2)
                            .arg(y2)
                            .arg(colour));
    s->MakeTransformation();
    // The shape joins the scene the canvas paints and exports, and the pointer is returned so a
    // test can select it or read its state.
    Document::TheScene->SceneObjects.Add(s);
    return s;
}

// 0x00BBGGRR as the QRgb a reader returns.
QRgb rgbOf(int colour)
{
    // Takes the colour apart byte by byte, low byte first: 0xFF0000 gives red 0, green 0 and blue
    // 255.
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Each channel is compared on its own and alpha is left out, so a tolerance of 0 asks for the same
// RGB exactly.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class ExportTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The pixels the tests look at are (150, 100) inside the red box, (400, 50) inside the
        // blue one and (250, 170) outside both.
        red = addFilled(100, 50, 200, 150, kRed);
        blue = addFilled(300, 20, 450, 80, kBlue);
    }
    void TearDown() override
    {
        // Drops the PDF output and printer-name overrides that some tests set, so they don't carry
        // over into the next test.
        Printer::setPdfOutput(QString());
        Printer::setPrinterNamesForTests(std::nullopt);
        CanvasFixture::TearDown();
    }

    // The one message an export showed, as text and style.
    std::pair<QString, int> onlyMessage() const
    {
        // Exactly one message is expected. On an empty list a default pair is returned, so the
        // caller's comparison fails instead of reading past the end.
        EXPECT_EQ(prompter->requests.size(), 1);
        if (prompter->requests.isEmpty()) return {};
        return {prompter->requests.last().text, prompter->requests.last().style};
    }
    QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, so a hidden leftover beside the target still shows up in
        // the file checks.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    Document::ShapePtr red, blue;
};

} // namespace

TEST_F(ExportTest, EveryImageFormatHoldsThePageWithoutSelectionMarks)
{
    struct Case {
        const char* name;
        const char* identifyFormat;
        int tolerance; // JPEG is lossy
    };
    // Only JPEG gets a tolerance; the lossless formats must give back each checked pixel exactly.
    const Case cases[] = {{"page.png", "PNG", 0}, {"page.gif", "GIF", 0}, {"page.tif", "TIFF", 0},
                          {"page.bmp", "BMP", 0}, {"page.jpg", "JPEG", 12}};
    QString identify;
    EXPECT_TRUE(installed("identify", "imagemagick", identify)); // the rest runs without it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->requests.clear();
        // The red shape is selected before each export so its handle squares would be on the page
        // if the export drew them; the check below shows the export also leaves it unselected.
        Document::SelectObject(red);
        const QString file = path(QString::fromLatin1(c.name));
        prompter->answer(mb::OK);
        EXPECT_TRUE(canvas->FileExportBitmap(file));
        EXPECT_EQ(onlyMessage(), std::make_pair(file + " Saved OK!", mb::OKOnly + mb::Information));
        EXPECT_FALSE(red->Selected());

        QImageReader reader(file);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(kPageW, kPageH));
        EXPECT_TRUE(near(img.pixel(150, 100), rgbOf(kRed), c.tolerance));
        EXPECT_TRUE(near(img.pixel(400, 50), rgbOf(kBlue), c.tolerance));
        EXPECT_TRUE(near(img.pixel(250, 170), qRgb(255, 255, 255), c.tolerance));
        // The black outline of the page and of each shape; no handle squares
        // beside the shape that was selected.
        if (c.tolerance == 0) {
            // Column 0 is the page's outline, and x = 100 is the red box's left edge.
            EXPECT_EQ(img.pixel(0, 100), qRgb(0, 0, 0));
            EXPECT_EQ(img.pixel(100, 100), qRgb(0, 0, 0));
        }
        // These points lie a few pixels outside the red box's corners and edge middles, where
        // handle squares would be drawn.
        for (QPoint p : {QPoint(96, 46), QPoint(96, 96), QPoint(204, 154), QPoint(150, 46)})
            EXPECT_TRUE(near(img.pixel(p), qRgb(255, 255, 255), c.tolerance)) << p.x() << "," << p.y();

        if (!identify.isEmpty()) {
            QString error;
            // The format string has identify print the format name, the width and the height, each
            // separated by a space.
            const auto out = run(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file}, &error);
            ASSERT_TRUE(out.has_value()) << error.toStdString();
            // ImageMagick names a BMP by its version (BMP3).
            const QStringList seen = QString::fromLatin1(*out).trimmed().split(u' ');
            ASSERT_EQ(seen.size(), 3);
            // startsWith lets "BMP3" pass for BMP.
            EXPECT_TRUE(seen[0].startsWith(QString::fromLatin1(c.identifyFormat))) << seen[0].toStdString();
            EXPECT_EQ(seen[1], QString::number(kPageW));
            EXPECT_EQ(seen[2], QString::number(kPageH));
        }
    }
    // The drawing itself is as it was.
    EXPECT_EQ(shapeCount(), 2);
}

TEST_F(ExportTest, ImageFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    QFile plain(path(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString before = sceneText();
    // An unknown extension, a metafile name, a missing folder and a path under a plain file: none
    // of them can be written as a bitmap.
    for (const QString& file : {path(QStringLiteral("page.xyz")), path(QStringLiteral("page.wmf")),
                                path(QStringLiteral("missing/page.png")), path(QStringLiteral("plain.txt/page.png"))}) {
        SCOPED_TRACE(file.toStdString());
        prompter->requests.clear();
        prompter->answer(mb::OK);
        EXPECT_FALSE(canvas->FileExportBitmap(file));
        EXPECT_EQ(onlyMessage(), std::make_pair("ERROR! " + file + " Not Saved!", mb::OKOnly + mb::Critical));
        EXPECT_FALSE(QFile::exists(file));
    }
    // Only the plain file made above is left, so none of the failed exports left a file of its
    // own.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("plain.txt")});
    EXPECT_EQ(sceneText(), before);
}

TEST_F(ExportTest, PageTooLargeToHoldIsRefused)
{
    canvas->SetCanvasWidth(100000);
    canvas->SetCanvasHeight(100000);
    // An empty printer list together with a PDF output, so the print refusal below comes from the
    // page size and not from having no printer; with no PDF output set, the message is "No
    // printer" instead.
    Printer::setPrinterNamesForTests(QStringList());
    Printer::setPdfOutput(path(QStringLiteral("doc.pdf")));
    const QString file = path(QStringLiteral("huge.png"));
    prompter->answer(mb::OK);
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->FileExportBitmap(file));
    // Why first, then the file not saved.
    ASSERT_EQ(prompter->requests.size(), 2);
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("The page is too large for a picture file."));
    EXPECT_EQ(prompter->requests[0].style, mb::OKOnly + mb::Exclamation);
    EXPECT_EQ(prompter->requests[1].text, "ERROR! " + file + " Not Saved!");
    EXPECT_EQ(prompter->requests[1].style, mb::OKOnly + mb::Critical);

    prompter->requests.clear();
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->PrintDraw());
    EXPECT_EQ(onlyMessage(), std::make_pair(QStringLiteral("The page is too large to print."), mb::OKOnly + mb::Critical));
    EXPECT_EQ(prompter->requests.last().title, QStringLiteral("Printing"));
    EXPECT_FALSE(canvas->PrintingPage());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(ExportTest, MetafileRecordsThePageWhateverTheView)
{
    // Zoomed in and scrolled: the view shows only a corner of the page.
    canvas->SetScaleFactor(4);
    const QString file = path(QStringLiteral("page.wmf"));
    prompter->answer(mb::OK);
    EXPECT_TRUE(canvas->FileExport(file));
    EXPECT_EQ(onlyMessage(), std::make_pair(file + " Saved OK!", mb::OKOnly));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 18);
    // A plain metafile (no placeable header): type 1, header of 9 words.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 2), 9);
    // The first records set the window: origin 0, 0 and extent the page
    // (parameters stored y first).
    const auto word = [&](int at) { return qFromLittleEndian<qint16>(bytes.constData() + at); };
    // The function of the first record is at 18 + 4, and its y and x follow at 24 and 26. That
    // record is 10 bytes long, so the next one starts at byte 28.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 18 + 4), 0x020B); // SETWINDOWORG
    EXPECT_EQ(word(18 + 6), 0);
    EXPECT_EQ(word(18 + 8), 0);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28 + 4), 0x020C); // SETWINDOWEXT
    EXPECT_EQ(word(28 + 6), kPageH);
    EXPECT_EQ(word(28 + 8), kPageW);
}

TEST_F(ExportTest, AfterAnImageExportTheCanvasShowsTheViewItShowedBefore)
{
    // Zoomed in about the middle: no edge of the view is an edge of the page,
    // and the red rectangle is in it.
    canvas->SetScaleFactor(4);
    // The four view bounds are read together so the whole view can be compared in one step before
    // and after.
    const auto view = [] {
        return std::array<int, 4>{Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax};
    };
    const std::array<int, 4> before = view();
    ASSERT_TRUE(before[0] > 0 && before[1] < kPageW && before[2] > 0 && before[3] < kPageH);
    // Waits for the repaint to finish before copying the surface, so the picture is the finished
    // one and not one painted only in part.
    const auto painted = [this] {
        canvas->RedrawWhole();
        while (canvas->Painting()) QCoreApplication::processEvents();
        return surface()->image().copy();
    };
    const QImage shown = painted();
    // The mask drops the alpha byte, so only the colour is compared.
    ASSERT_EQ(shown.pixel(pixel(180, 100)) & 0xFFFFFF, rgbOf(kRed) & 0xFFFFFF);

    prompter->answer(mb::OK);
    ASSERT_TRUE(canvas->FileExportBitmap(path(QStringLiteral("page.png"))));
    // Painted again, as after any change: the same view, the same picture.
    EXPECT_EQ(view(), before);
    EXPECT_TRUE(sameSurface(painted(), shown));
}

TEST_F(ExportTest, MetafileIsDrawnByAnotherReaderAsTheCanvasRendersThePage)
{
    QString wmf2gd;
    ASSERT_TRUE(installed("wmf2gd", "libwmf-bin", wmf2gd));
    const QString wmf = path(QStringLiteral("page.wmf"));
    const QString png = path(QStringLiteral("page.png"));
    prompter->strict = false;
    ASSERT_TRUE(canvas->FileExport(wmf));
    ASSERT_TRUE(canvas->FileExportBitmap(png));

    const QString drawn = path(QStringLiteral("drawn.png"));
    QString error;
    const QImage theirs = drawnByWmf2gd(wmf2gd, wmf, drawn, kPageW, kPageH, &error);
    ASSERT_FALSE(theirs.isNull()) << error.toStdString();
    const QImage ours = QImage(png).convertToFormat(QImage::Format_RGB32);
    // libwmf draws only the drawn part of the picture, one unit a pixel: the
    // box of what our page shows inside its frame.
    QRect drawnBox;
    // The scan starts at 1 so the page outline in row 0 and column 0 stays out of the box.
    for (int y = 1; y < kPageH; ++y)
        for (int x = 1; x < kPageW; ++x)
            if (ours.pixel(x, y) != qRgb(255, 255, 255)) drawnBox |= QRect(x, y, 1, 1);
    // Each size may differ by one pixel, since the two programs can round the box's edges
    // differently.
    ASSERT_LE(std::abs(theirs.width() - drawnBox.width()), 1);
    ASSERT_LE(std::abs(theirs.height() - drawnBox.height()), 1);
    int compared = 0, differing = 0;
    for (int y = 0; y < std::min(theirs.height(), drawnBox.height()); ++y) {
        for (int x = 0; x < std::min(theirs.width(), drawnBox.width()); ++x) {
            const QPoint at = drawnBox.topLeft() + QPoint(x, y);
            // Away from edges, where an outline may fall a pixel apart.
            bool edge = false;
            // A pixel counts as an edge if any pixel within two pixels of it, clamped to the page,
            // has another colour; only flat areas are compared.
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx)
                    if (ours.pixel(std::clamp(at.x() + dx, 0, kPageW - 1), std::clamp(at.y() + dy, 0, kPageH - 1)) !=
                        ours.pixel(at))
                        edge = true;
            if (edge) continue;
            ++compared;
            if (!near(theirs.pixel(x, y), ours.pixel(at), 8)) ++differing;
        }
    }
    // At least half the box must be flat area to compare, and at most one in 200 of those pixels
    // may differ: of 20000 compared, 100 may differ.
    EXPECT_GT(compared, drawnBox.width() * drawnBox.height() / 2);
    EXPECT_LE(differing, compared / 200) << differing << " of " << compared;
    // Subtracting the box's corner turns page coordinates into coordinates in wmf2gd's picture,
    // which starts at that corner.
    const QPoint redInside = QPoint(150, 100) - drawnBox.topLeft(), blueInside = QPoint(400, 50) - drawnBox.topLeft();
    EXPECT_TRUE(near(theirs.pixel(redInside), rgbOf(kRed), 8));
    EXPECT_TRUE(near(theirs.pixel(blueInside), rgbOf(kBlue), 8));
}

TEST_F(ExportTest, MetafileThatCannotBeCreatedSaysSoOnly)
{
    const QString file = path(QStringLiteral("missing/page.wmf"));
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->FileExport(file));
    // The metafile failure shows this single message, with no "Not Saved" after it, unlike the
    // bitmap failures.
    EXPECT_EQ(onlyMessage(), std::make_pair(QStringLiteral("Error creating the metafile."), mb::OKOnly + mb::Exclamation));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ExportTest, FullDiskLeavesNoFileAndSaysNotSaved)
{
    // 300 kB of BMP and a metafile of a thousand coloured shapes: neither fits
    // the 24 kB that a full disk has left. A limit on the size of the files
    // this process writes stands for it: writes past it fail as they do on a
    // full disk.
    const QString folder = path(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The positions cycle within the page, and i * 9973 masked to 24 bits gives each shape a
    // colour in the 0x00BBGGRR range.
    for (int i = 0; i < 1000; ++i) addFilled(i % 400, i % 150, i % 400 + 50, i % 150 + 40, i * 9973 & 0xFFFFFF);
    const QString before = sceneText();
    const QString bmp = folder + QStringLiteral("/page.bmp"), wmf = folder + QStringLiteral("/page.wmf");
    {
        // The limit lasts only for this block, so the file listing and scene check after it run
        // without it.
        testsupport::FileSizeLimit full(24 * 1024);
        prompter->answer(mb::OK);
        EXPECT_FALSE(canvas->FileExportBitmap(bmp));
        EXPECT_EQ(onlyMessage(), std::make_pair("ERROR! " + bmp + " Not Saved!", mb::OKOnly + mb::Critical));

        prompter->requests.clear();
        prompter->answer(mb::OK);
        // Two answers are queued, one for the closing error and one for "Not Saved".
        prompter->answer(mb::OK);
        EXPECT_FALSE(canvas->FileExport(wmf));
        ASSERT_EQ(prompter->requests.size(), 2);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Error closing the metafile."));
        EXPECT_EQ(prompter->requests[1].text, "ERROR! " + wmf + " Not Saved!");
    }
    EXPECT_EQ(filesIn(folder), QStringList());
    EXPECT_EQ(sceneText(), before);
}

TEST_F(ExportTest, PrintWithoutPrinterOrFileSaysNoPrinterOnly)
{
    Printer::setPrinterNamesForTests(QStringList());
    // The selection and the view are recorded so the test can show that a refused print changes
    // neither.
    Document::SelectObject(red);
    const int xmin = Document::ViewXmin, ymax = Document::ViewYmax;
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->PrintDraw());
    EXPECT_EQ(onlyMessage(), std::make_pair(QStringLiteral("No printer"), mb::OKOnly + mb::Critical));
    EXPECT_EQ(prompter->requests.last().title, QStringLiteral("Printing"));
    EXPECT_TRUE(red->Selected());
    EXPECT_EQ(Document::ViewXmin, xmin);
    EXPECT_EQ(Document::ViewYmax, ymax);
}

TEST_F(ExportTest, PrintGoesThroughThePreviewIntoAPdfFile)
{
    Printer::setPrinterNamesForTests(QStringList());
    const QString pdf = path(QStringLiteral("print.pdf"));
    Printer::setPdfOutput(pdf);
    platform::testing::ScriptedDialogs dialogs;
    dialogs.answerPrinter(true);
    canvas->SetScaleFactor(3);
    const int view[4] = {Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax};

    bool printingWhileOpen = false, paintedWhileOpen = true;
    int pageViewWhileOpen[4] = {};
    // With a zero delay, the call runs once the modal preview opened by PrintDraw spins its event
    // loop; it records the canvas state while the preview is open and then presses the preview's
    // print button.
    QTimer::singleShot(0, canvas, [&] {
        auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        printingWhileOpen = canvas->PrintingPage();
        const int count = canvas->RedrawCount();
        // If RedrawCount is unchanged after Redraw, the canvas didn't paint while the preview was
        // open.
        canvas->Redraw();
        paintedWhileOpen = canvas->RedrawCount() != count;
        const int v[4] = {Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax};
        std::copy(std::begin(v), std::end(v), pageViewWhileOpen);
        preview->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    });
    EXPECT_TRUE(canvas->PrintDraw());
    EXPECT_TRUE(prompter->requests.isEmpty());
    EXPECT_TRUE(printingWhileOpen);
    EXPECT_FALSE(paintedWhileOpen);
    // While the preview is open, the view reaches the page's full width and height; afterwards it
    // returns to the zoomed view recorded above.
    EXPECT_EQ(pageViewWhileOpen[1], kPageW);
    EXPECT_EQ(pageViewWhileOpen[3], kPageH);
    EXPECT_FALSE(canvas->PrintingPage());
    EXPECT_EQ((std::array<int, 4>{Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax}),
              (std::array<int, 4>{view[0], view[1], view[2], view[3]}));

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));

    QString pdfinfo, pdftoppm;
    ASSERT_TRUE(installed("pdfinfo", "poppler-utils", pdfinfo));
    ASSERT_TRUE(installed("pdftoppm", "poppler-utils", pdftoppm));
    // A page wider than high goes on a landscape A4 sheet.
    QString error;
    const auto info = run(pdfinfo, {pdf}, &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    const QString text = QString::fromLatin1(*info);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n")))) << info->constData();
    // 842 x 595 points is A4 turned sideways.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts \\(A4\\)"))))
        << info->constData();

    // At 30 dots per inch, pdftoppm writes one PNG for each page, named with the "sheet" prefix.
    ASSERT_TRUE(run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf,
                               path(QStringLiteral("sheet"))},
                    &error)
                    .has_value())
        << error.toStdString();
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("sheet*.png")});
    ASSERT_EQ(pages.size(), 1);
    const QImage sheet(dir.filePath(pages.first()));
    ASSERT_FALSE(sheet.isNull());
    int reds = 0, blues = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QRgb p = sheet.pixel(x, y);
            if (near(p, rgbOf(kRed), 40)) ++reds;
            if (near(p, rgbOf(kBlue), 40)) ++blues;
        }
    // Both rectangles are on the sheet, the red one a little larger.
    EXPECT_GT(reds, 50);
    EXPECT_GT(blues, 50);
    // The red box covers 100 x 100 = 10000 page units and the blue one 150 x 60 = 9000, so red
    // should cover more pixels.
    EXPECT_GT(reds, blues);
}
