// File menu's Export, Import, Printer setup and Print on a real main window:
// the file the export writes, the replace question, CNC text exactly, pictures
// placed through the picture tool (and bad files refused), printing into a PDF
// file where there is no printer.
#include "CommandWindowFixture.h"

#include "canvas/PrintPreview.h"
#include "model/CncExport.h"
#include "panels/ImageToolbar.h"
#include "platform/sys/AppPaths.h"
#include "platform/testing/ScriptedProgress.h"
#include "services/CommonDialog.h"
#include "support/FileSizeLimit.h"
#include "support/UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

using namespace apptest;
namespace mb = platform::mb;

namespace {

// Each test starts from the fixture's fresh main window, so shapes added here are the only ones in
// the drawing unless a test adds more.
class ExportCommandsTest : public CommandWindowFixture {
protected:
    // A rectangle from (x1, y1) to (x2, y2) in the drawing.
    Document::ShapePtr addBox(int x1, int y1, int x2, int y2, bool locked = false)
    {
        // Built from the same record text the drawing file uses; the four corners are filled in
        // from the arguments, and the path ends back at the first corner to close the box.
        auto s = std::make_shared<RectangleShape>();
        s->m_TypeDraw = 4;
        s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) FillColor(255) "
                                           "TypeDraw(4) IsClosed(True) NumPoints(5) X(%1) Y(%2) P(6) X(%3) Y(%2) P(2) "
                                           "X(%3) Y(%4) P(2) X(%1) Y(%4) P(2) X(%1) Y(%2) P(3))")
                                .arg(x1)
                                .arg(y1)
                                .arg(x2)
                                .arg(y2));
        s->MakeTransformation();
        // Locked shapes are the ones the CNC export leaves out, as the CNC test below checks.
        if (locked) s->SetObjLock(true);
        Document::TheScene->SceneObjects.Add(s);
        return s;
    }
    // A file that cannot be opened reads as an empty string, so an empty result alone does not
    // show that a file exists; the CNC test checks QFile::exists first for that reason.
    QString readAll(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Export through the menu, the dialog answered with a typed name and a filter.
    void exportAs(const QString& typed, int filterIndex)
    {
        // Both answers are queued before the trigger, because the save dialog and the closing
        // "Saved OK!" message box are answered from these scripts while the menu command runs.
        dialogs->answerFiles({typed}, filterIndex);
        prompter->answer(mb::OK);
        trigger("mnuFileSaveBitmap");
    }
};

} // namespace

// Whatever extension was typed is replaced by the one for the chosen filter. For example,
// "plan.bmp" with filter 4 is written as plan.png, and "a.b.c" with filter 6 becomes a.b.wmf, so
// only the last suffix is swapped.
TEST_F(ExportCommandsTest, ExportWritesTheChosenFormatUnderTheFormatsExtension)
{
    addBox(10, 10, 60, 40);
    struct Case {
        const char* typed;
        int filter;
        // The file name the export is expected to produce, relative to the temporary folder.
        const char* written;
        const char* readerFormat; // nullptr: not a raster
    };
    const Case cases[] = {
        {"plan.bmp", 4, "plan.png", "png"}, {"page", 1, "page.bmp", "bmp"},  {"page", 2, "page.gif", "gif"},
        {"page.x", 3, "page.tif", "tiff"},  {"page", 5, "page.jpg", "jpeg"}, {"a.b.c", 6, "a.b.wmf", nullptr},
        {"cut.png", 7, "cut.txt", nullptr},
    };
    // Each case writes a new file, so no replace question comes up; the single prompt request is
    // the success message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        prompter->requests.clear();
        exportAs(path(QString::fromLatin1(c.typed)), c.filter);
        const QString written = path(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFile::exists(written));
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, written + QStringLiteral(" Saved OK!"));
        // For raster formats, the content is sniffed by QImageReader rather than trusted from the
        // name, and it must also decode to a real image.
        if (c.readerFormat) {
            QImageReader reader(written);
            EXPECT_EQ(reader.format(), QByteArray(c.readerFormat));
            EXPECT_FALSE(reader.read().isNull());
        }
    }
    // What the dialog was set up with: seven formats, the per-user Export
    // folder, bmp, no replace question of its own.
    const auto& request = dialogs->requests.last().file;
    // Fourteen NUL characters means two fields per format for the seven filters tried above.
    EXPECT_EQ(request.filter.count(QChar(0)), 14);
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("Bitmap Files (*.bmp)")));
    EXPECT_EQ(request.initialDir,
              platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Export")));
    // The export command makes the per-user Export folder if it is not there, so it must exist
    // after the run.
    EXPECT_TRUE(QDir(request.initialDir).exists());
    EXPECT_EQ(request.defaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(CommonDialog::FileDialogRecord.Flags, 4);
    // Exporting does not mark the drawing as changed.
    EXPECT_FALSE(Document::IsDirty);
}

TEST_F(ExportCommandsTest, ExportAsksBeforeReplacingTheFileItWrites)
{
    addBox(10, 10, 60, 40);
    const QString target = path(QStringLiteral("plan.png"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Typed as plan.bmp, written as plan.png: the question names plan.png.
    // "No" goes back to the dialog, which is then cancelled.
    dialogs->answerFiles({path(QStringLiteral("plan.bmp"))}, 4);
    prompter->answer(mb::No);
    dialogs->answerCancel();
    trigger("mnuFileSaveBitmap");
    ASSERT_EQ(prompter->requests.size(), 1);
    // The question shows only the file's name, not its folder.
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("plan.png already exists.\r\nDo you want to replace it?"));
    EXPECT_EQ(prompter->requests[0].style, mb::YesNo + mb::Exclamation);
    // After "No" and the cancelled dialog, the earlier file keeps its three bytes.
    EXPECT_EQ(readAll(target), QStringLiteral("old"));

    prompter->requests.clear();
    dialogs->answerFiles({path(QStringLiteral("plan.bmp"))}, 4);
    prompter->answer(mb::Yes);
    prompter->answer(mb::OK);
    trigger("mnuFileSaveBitmap");
    // This time there are two requests: the replace question answered Yes, and then the success
    // message.
    ASSERT_EQ(prompter->requests.size(), 2);
    EXPECT_EQ(prompter->requests[1].text, target + QStringLiteral(" Saved OK!"));
    EXPECT_EQ(QImageReader(target).format(), QByteArray("png"));
}

TEST_F(ExportCommandsTest, CncTextIsExactAndLockedShapesAreLeftOut)
{
    addBox(10, 20, 12, 21);
    addBox(100, 100, 150, 150, true);
    // A name typed with no extension gets .txt from filter 7. In the expected text, the corner
    // (10, 20) appears as X0000001000 Y0000002000, which is 10 and 20 times 100, padded to ten
    // digits.
    exportAs(path(QStringLiteral("cut")), 7);
    // Tool up to the first corner, then each side in unit steps from its
    // start (so each corner comes twice) with the tool down, tool up at the
    // end; hundredths of a pixel, ten digits.
    const QString expected = QStringLiteral(
        "X0000001000Y0000002000Z0E\r\n"
        "X0000001000Y0000002000Z1E\r\n"
        "X0000001100Y0000002000Z1E\r\n"
        "X0000001200Y0000002000Z1E\r\n"
        "X0000001200Y0000002000Z1E\r\n"
        "X0000001200Y0000002100Z1E\r\n"
        "X0000001200Y0000002100Z1E\r\n"
        "X0000001100Y0000002100Z1E\r\n"
        "X0000001000Y0000002100Z1E\r\n"
        "X0000001000Y0000002100Z1E\r\n"
        "X0000001000Y0000002000Z1E\r\n"
        "X0000001000Y0000002000Z0E\r\n");
    EXPECT_EQ(readAll(path(QStringLiteral("cut.txt"))).toStdString(), expected.toStdString());
    // The CNC mode flag is set only while the export runs and must be off again afterwards.
    EXPECT_FALSE(CncExport::CncExportMode);

    // Only locked shapes: an empty file, still saved.
    Document::TheScene->SceneObjects.Remove(1);
    prompter->requests.clear();
    exportAs(path(QStringLiteral("locked")), 7);
    // The file must exist, because an empty readAll result alone cannot tell an empty file from a
    // missing one.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("locked.txt"))));
    EXPECT_EQ(readAll(path(QStringLiteral("locked.txt"))), QString());
    EXPECT_EQ(prompter->requests.last().text, path(QStringLiteral("locked.txt")) + QStringLiteral(" Saved OK!"));
}

TEST_F(ExportCommandsTest, ExportIntoAFolderThatCannotBeWrittenSaysNotSaved)
{
    const testsupport::UnwritableFolder locked(dir.path());
    // Some systems cannot make a folder unwritable, for example when running with full rights; the
    // test is skipped there, and the reason is reported.
    if (locked.path().isEmpty()) GTEST_SKIP() << locked.why();
    addBox(10, 10, 60, 40);
    // Two kinds of failure: a folder that does not exist, and one that exists but cannot be
    // written. Each is tried with a raster filter and with CNC text.
    for (const QString& folder : {path(QStringLiteral("missing")), locked.path()}) {
        for (int filter : {4, 7}) {
            SCOPED_TRACE(folder.toStdString() + " " + std::to_string(filter));
            prompter->requests.clear();
            const QString typed = folder + QStringLiteral("/plan");
            exportAs(typed, filter);
            // The failure message names the final name after the extension was replaced, not the
            // name that was typed.
            const QString target = typed + (filter == 4 ? QStringLiteral(".png") : QStringLiteral(".txt"));
            ASSERT_EQ(prompter->requests.size(), 1);
            EXPECT_EQ(prompter->requests[0].text, QStringLiteral("ERROR! ") + target + QStringLiteral(" Not Saved!"));
            EXPECT_FALSE(QFile::exists(target));
        }
    }
    EXPECT_FALSE(CncExport::CncExportMode);
}

// CNC text that runs out of room as a new file, one that fits Qt's 16 kB
// write buffer and one that does not: "Not Saved", and nothing under the
// name or beside it.
TEST_F(ExportCommandsTest, CncTextThatRunsOutOfRoomSaysNotSavedAndLeavesNoFile)
{
    // One box gives a file between 100 bytes and 16 kB. Twenty-four long boxes give more than 16
    // kB. The two asserts below make sure both sizes really occur.
    for (int boxes : {1, 24}) {
        SCOPED_TRACE(boxes);
        Document::TheScene->SceneObjects.Clear();
        for (int i = 0; i < boxes; ++i) addBox(10, 10 + 5 * i, 200, 12 + 5 * i);
        // This first export runs without a limit, only to learn how large the file is.
        const QString room = path(QStringLiteral("room%1").arg(boxes));
        exportAs(room, 7);
        const qint64 size = QFileInfo(room + QStringLiteral(".txt")).size();
        if (boxes == 1) {
            ASSERT_LT(size, 16 * 1024);
            ASSERT_GT(size, 100);
        } else {
            ASSERT_GT(size, 16 * 1024);
        }
        const QString folder = path(QStringLiteral("full%1").arg(boxes));
        ASSERT_TRUE(QDir().mkpath(folder));
        prompter->requests.clear();
        {
            // The limit is half the size just measured, so the second export cannot finish. It
            // ends with its block, before the checks run.
            testsupport::FileSizeLimit full(size / 2);
            exportAs(folder + QStringLiteral("/cut"), 7);
        }
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("ERROR! ") + folder + QStringLiteral("/cut.txt Not Saved!"));
        // Hidden files are listed too, so a leftover partial or temporary file beside cut.txt
        // would also fail the test.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_FALSE(CncExport::CncExportMode);
}

TEST_F(ExportCommandsTest, ImportPlacesAPictureAndRefusesFilesThatAreNot)
{
    const Document::ShapePtr box = addBox(300, 300, 350, 350);
    // A shape is selected before import, so the test can show that choosing a picture does not
    // change that shape's fill.
    Document::SelectObject(box);
    const QString fillBefore = box->Pattern();

    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(qRgb(0, 200, 0));
    const QString good = path(QStringLiteral("green.png"));
    ASSERT_TRUE(img.save(good));
    // Not a picture, a PNG cut short, and a metafile whose header lies about its size.
    {
        QFile f(path(QStringLiteral("text.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile f(path(QStringLiteral("cut.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first 40 bytes of a valid PNG: the header is right, but the image data is missing.
        f.write(in.readAll().left(40));
    }
    {
        QByteArray wmf(64, '\0');
        const unsigned char header[] = {1, 0, 9, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0x7F, 5, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
        std::copy(std::begin(header), std::end(header), wmf.begin());
        QFile f(path(QStringLiteral("hostile.wmf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wmf);
    }

    // The dialog is set up for pictures and metafiles in the Object folder.
    dialogs->answerFiles({good});
    trigger("mnuImport");
    const auto& request = dialogs->requests.last().file;
    EXPECT_TRUE(request.filter.contains(QStringLiteral("*.bmp;*.gif;*.tif;*.png;*.jpg;*.wmf;*.emf")));
    EXPECT_EQ(request.initialDir,
              platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Object")));
    // Import only chooses the picture tool, and nothing is placed yet. The picture appears when
    // the page is dragged below.
    EXPECT_EQ(canvas().DrawingMode, 15);
    // The selected shape's fill is not touched.
    EXPECT_EQ(box->Pattern(), fillBefore);
    // The drag spans page points (50, 50) to (150, 120), which gives the box the picture fills.
    drag({50, 50}, {150, 120});
    const int count = Document::TheScene->SceneObjects.Count();
    ASSERT_EQ(count, 2);
    const Document::ShapePtr placed = Document::TheScene->SceneObjects.Item(2);
    EXPECT_EQ(placed->TypeDraw(), 10);
    // The new shape holds the loaded picture itself: a pixel inside it has the green the file was
    // saved with.
    EXPECT_EQ(placed->Picture().image().pixel(3, 3), qRgb(0, 200, 0));
    EXPECT_TRUE(Document::IsDirty);

    for (const char* bad : {"text.png", "cut.png", "hostile.wmf"}) {
        SCOPED_TRACE(bad);
        const QString file = path(QString::fromLatin1(bad));
        prompter->requests.clear();
        dialogs->answerFiles({file});
        trigger("mnuImport");
        // The OK is queued after the trigger but before the drag, because the error message only
        // comes when the drag tries to place the picture.
        prompter->answer(mb::OK);
        drag({50, 50}, {150, 120});
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Error loading picture ") + file);
        // A refused file adds no shape, so the count stays at the box plus the one good picture.
        EXPECT_EQ(Document::TheScene->SceneObjects.Count(), count);
    }
}

TEST_F(ExportCommandsTest, PrintWithoutPrinterGoesToANamedPdfFile)
{
    addBox(10, 10, 300, 200);
    // An empty printer list stands for a machine with no printer, which sends printing to a PDF
    // file.
    platform::Printer::setPrinterNamesForTests(QStringList());
    const QString pdf = path(QStringLiteral("drawing.pdf"));
    dialogs->answerFiles({pdf});
    dialogs->answerPrinter(true);
    // The single-shot timer fires once the print preview's modal loop is running, and it presses
    // Print there. Without it, the command would wait in the preview.
    QTimer::singleShot(0, window.get(), [] {
        auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        preview->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    });
    // The toolbar's Print button runs the same command.
    EXPECT_TRUE(window->editToolbar->IsButtonEnabled(5));
    emit window->editToolbar->ButtonClick(5, 1, 0, 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
    // The PDF target applies only to that one print and is cleared afterwards.
    EXPECT_TRUE(platform::Printer::pdfOutput().isEmpty());
    EXPECT_EQ(dialogs->requests.first().file.defaultExt, QStringLiteral("pdf"));

    // Cancelling the file question prints nothing.
    dialogs->answerCancel();
    trigger("mnuprint");
    // A pending count of 0 shows the cancel answer was used up by the file question, and nothing
    // else was asked.
    EXPECT_EQ(dialogs->pending(), 0);
}

TEST_F(ExportCommandsTest, PrinterSetupKeepsTheChosenOrientation)
{
    // No printer: nothing is asked.
    platform::Printer::setPrinterNamesForTests(QStringList());
    trigger("mnuprintersetup");
    // With no printer, the setup command shows no dialog at all.
    EXPECT_TRUE(dialogs->requests.isEmpty());

    platform::Printer::setPrinterNamesForTests(QStringList{QStringLiteral("Office")});
    Document::PrinterOrientation = 1;
    dialogs->answerPrinter(false);
    trigger("mnuprintersetup");
    // Cancelling the setup dialog keeps the orientation that was there before.
    EXPECT_EQ(Document::PrinterOrientation, 1);

    dialogs->answerPrinter(true, [](platform::Printer& p) { p.SetOrientation(2); });
    trigger("mnuprintersetup");
    EXPECT_EQ(Document::PrinterOrientation, 2);
    EXPECT_EQ(platform::Printer::current().Orientation(), 2);
    ASSERT_EQ(dialogs->requests.size(), 2);
    // The second setup dialog was opened showing the stored orientation 1, before the callback
    // changed it to 2.
    EXPECT_EQ(dialogs->requests[1].orientation, 1);
    // The toolbar's Export button is on as well.
    EXPECT_TRUE(window->editToolbar->IsButtonEnabled(4));
}

TEST_F(ExportCommandsTest, WhileAnExportOrPrintRunsTheWindowTakesNoOtherCommand)
{
    const Document::ShapePtr first = addBox(10, 10, 60, 40);
    addBox(100, 100, 150, 150);
    // Whatever the user asks for while the export draws: nothing of it runs.
    platform::testing::ScriptedProgress progress;
    QStringList running;
    bool inside = false;
    // This handler runs once per task, at the first call of stage 1. The inside flag stops the
    // commands it triggers from entering it again, for example if the second export they try were
    // to run.
    progress.onStep = [&](int stage, qint64 call) {
        if (stage != 1 || call != 1 || inside) return;
        const QScopedValueRollback<bool> once(inside, true);
        // Records whether the window reports a running job at the moment the commands are
        // attempted.
        running << (window->EffectRunning() ? QStringLiteral("running") : QStringLiteral("idle"));
        Document::SelectObject(first);
        trigger("mnuDelete");
        trigger("mnuselectall");
        trigger("mnuEditUndo");
        emit window->editToolbar->ButtonClick(4, 1, 0, 0); // Export again
    };
    for (int filter : {4, 6, 7}) {
        SCOPED_TRACE(filter);
        prompter->requests.clear();
        exportAs(path(QStringLiteral("page")), filter);
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_TRUE(prompter->requests[0].text.endsWith(QStringLiteral(" Saved OK!")));
        // Both boxes are still there, so neither Delete nor Undo ran. A pending count of 0 shows
        // the second export never reached its dialog either.
        EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 2);
        EXPECT_EQ(dialogs->pending(), 0);
        // The handler selected the first box, so the selection is cleared before the next filter
        // runs.
        Document::Selection = Document::ShapeCollection();
        first->SetSelected(false);
    }
    platform::Printer::setPrinterNamesForTests(QStringList());
    platform::Printer::setPdfOutput(path(QStringLiteral("print.pdf")));
    dialogs->answerPrinter(true);
    QTimer::singleShot(0, window.get(), [] {
        if (auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget()))
            preview->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    });
    trigger("mnuprint");
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 2);
    // Four entries: one for each of the three exports and one for the print. All four found a job
    // running.
    EXPECT_EQ(running, QStringList(4, QStringLiteral("running")));
    EXPECT_FALSE(window->EffectRunning());
    EXPECT_EQ(progress.tasks.size(), 4);
}

TEST_F(ExportCommandsTest, ACancelledExportSaysSoAndKeepsTheOldFile)
{
    addBox(10, 10, 60, 40);
    const QString target = path(QStringLiteral("cut.txt"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    platform::testing::ScriptedProgress progress;
    // The progress is cancelled at stage 1, call 1, which is after the replace question was
    // answered Yes.
    progress.cancelAt(1, 1);
    dialogs->answerFiles({target}, 7);
    prompter->answer(mb::Yes);
    prompter->answer(mb::OK);
    trigger("mnuFileSaveBitmap");
    ASSERT_EQ(prompter->requests.size(), 2);
    // The second request is the cancellation message, not "Saved OK!". The replaced file still
    // holds its old contents, as the next check shows.
    EXPECT_EQ(prompter->requests[1].text, QStringLiteral("Export cancelled: ") + target + QStringLiteral(" was not saved."));
    EXPECT_EQ(readAll(target), QStringLiteral("old"));
    EXPECT_FALSE(CncExport::CncExportMode);
}
