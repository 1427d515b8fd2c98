// An export or a print is complete or it fails: every shape of a drawing of
// many large gradient and blended fills is in the image (pixel for pixel a
// straight paint of the page, shape by shape), the metafile and the CNC text,
// whatever the view; one cancelled or failing leaves no file under the name
// (an older file stays as it was) and says so; one that takes longer than a
// second shows the real progress window, a quick one shows none.
#include "CanvasFixture.h"
#include "PathRecords.h"
#include "support/FileSizeLimit.h"

#include "canvas/PrintPreview.h"
#include "model/CncExport.h"
#include "model/WorldMapping.h"
#include "platform/dlg/Progress.h"
#include "platform/print/Printer.h"
#include "platform/sys/Time.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedProgress.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/gdi/RasterDC.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTimer>

#include <cstdint>

using namespace canvastest;
using platform::Printer;
using platform::testing::ScriptedProgress;
namespace mb = platform::mb;

namespace {

// Rectangles and ellipses 20 to 140 units across scattered over the page,
// every gradient in turn, a quarter of them blended, outlines 1 to 3 wide;
// every tenth of them in a group of their own: a drawing file's text.
QString denseDrawing(int shapes)
{
    std::uint32_t seed = 20261217;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    QString scene = QStringLiteral("Scene(");
    QString group = QStringLiteral("Scene(");
    for (int s = 0; s < shapes; ++s) {
        const int w = 20 + next(121), h = 20 + next(121);
        const int x = next(kPageW - w / 2) - w / 4, y = next(kPageH - h / 2) - h / 4;
        PathShape p = s % 2 ? path(TypeDraw::Ellipse, oval(x, y, x + w, y + h)) : path(TypeDraw::RectAngle, box(x, y, x + w, y + h));
        p.SetFillStyle(FillStyle::GradientFill);
        p.SetGradient(short(s % 12));
        p.SetFillColor(next(0x1000000));
        p.SetFillColor2(next(0x1000000));
        p.SetForeColor(next(0x1000000));
        p.SetDrawWidth(short(1 + s % 3));
        if (s % 4 == 0) p.SetBlend(short(64 + next(128)));
        p.MakeTransformation();
        (s % 10 == 7 ? group : scene) += QStringLiteral("\r\n  ") + classRecord(p);
    }
    scene += QStringLiteral("\r\n  ") + group + QStringLiteral("\r\n  )");
    return DrawingFile::Compose(kPageW, kPageH, 0xFFFFFF, scene + QStringLiteral("\r\n  )"));
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The page as a straight paint draws it, every shape in turn on a surface of
// its own, the page's white and its frame under them.
QImage pageDrawnShapeByShape()
{
    platform::Surface pic;
    pic.SetAutoRedraw(true);
    pic.resize(kPageW, kPageH);
    pic.SetScaleMode(0);
    pic.SetScaleLeft(0);
    pic.SetScaleTop(0);
    pic.SetScaleWidth(float(kPageW));
    pic.SetScaleHeight(float(kPageH));
    using Box = platform::Surface::LineBox;
    pic.Line(0, 0, float(kPageW), float(kPageH), 0xFFFFFF, Box::BF);
    pic.SetFillStyle(1);
    pic.Line(0, 0, float(kPageW), float(kPageH), 0, Box::B);
    const int view[4] = {Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax};
    Document::ViewXmin = 0;
    Document::ViewXmax = kPageW;
    Document::ViewYmin = 0;
    Document::ViewYmax = kPageH;
    const Document::MappingState mapping = Document::SetWorldMapping(pic);
    for (const Document::ShapePtr& s : Document::TheScene->SceneObjects) s->Draw(&pic, true);
    Document::RestoreMapping(pic, mapping);
    Document::ViewXmin = view[0];
    Document::ViewXmax = view[1];
    Document::ViewYmin = view[2];
    Document::ViewYmax = view[3];
    return pic.image().convertToFormat(QImage::Format_RGB32);
}

class ExportWholeTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        const QString file = path(QStringLiteral("dense.qrvl"));
        ASSERT_TRUE(writeAll(file, denseDrawing(kShapes).toLatin1()));
        ASSERT_TRUE(canvas->OpenDraw(file, QStringLiteral("dense.qrvl")));
        std::vector<PathShape*> paths;
        Document::TheScene->AddDrawnPaths(paths);
        pathCount = qint64(paths.size());
        ASSERT_EQ(pathCount, kShapes);
        // Zoomed in on a corner, a shape selected: the view shows little of the page.
        canvas->SetScaleFactor(4);
        Document::SelectObject(Document::TheScene->SceneObjects.Item(3));
        canvas->Redraw();
        prompter->requests.clear();
    }
    void TearDown() override
    {
        Printer::setPdfOutput(QString());
        Printer::setPrinterNamesForTests(std::nullopt);
        platform::wmf::MetafileDC::setMaxRecordBytes(0);
        CanvasFixture::TearDown();
    }
    QStringList filesIn() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The export the file name's ending asks for, as the File menu runs it.
    bool exportTo(const QString& file)
    {
        if (file.endsWith(QLatin1String(".wmf"))) return canvas->FileExport(file);
        if (file.endsWith(QLatin1String(".txt"))) return canvas->FileExportCnc(file);
        return canvas->FileExportBitmap(file);
    }

    // Every gradient kind five times over.
    static constexpr int kShapes = 60;
    qint64 pathCount = 0;
};

} // namespace

TEST_F(ExportWholeTest, EveryShapeIsInTheImageTheMetafileAndTheCncText)
{
    ScriptedProgress progress;
    const QString png = path(QStringLiteral("page.png"));
    prompter->answer(mb::OK);
    ASSERT_TRUE(canvas->FileExportBitmap(png));
    EXPECT_EQ(prompter->requests.last().text, png + QStringLiteral(" Saved OK!"));
    const QImage exported = QImage(png).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(sameSurface(exported, pageDrawnShapeByShape()));
    // Every shape checked in with the progress, then the file was written.
    ASSERT_EQ(progress.tasks.size(), 1);
    const ScriptedProgress::Task& task = progress.tasks[0];
    EXPECT_EQ(task.title, QStringLiteral("Export"));
    EXPECT_EQ(task.stages,
              (QStringList{QStringLiteral("Drawing %1 shapes").arg(kShapes), QStringLiteral("Writing page.png")}));
    EXPECT_EQ(task.stageSteps[0], pathCount);
    EXPECT_EQ(task.stepCalls[0], pathCount);
    EXPECT_GE(task.stepCalls[1], 2);
    EXPECT_TRUE(task.ended);

    // The metafile records every shape once.
    const quint64 recorded = PathShape::MetafileDrawings();
    const QString wmf = path(QStringLiteral("page.wmf"));
    prompter->answer(mb::OK);
    ASSERT_TRUE(canvas->FileExport(wmf));
    EXPECT_EQ(PathShape::MetafileDrawings() - recorded, quint64(pathCount));
    EXPECT_EQ(progress.tasks[1].stepCalls[0], pathCount);

    // The CNC text: every path from a tool-up move to a tool-up lift.
    const QString txt = path(QStringLiteral("page.txt"));
    prompter->answer(mb::OK);
    ASSERT_TRUE(canvas->FileExportCnc(txt));
    EXPECT_EQ(prompter->requests.last().text, txt + QStringLiteral(" Saved OK!"));
    EXPECT_EQ(qint64(readAll(txt).count("Z0E\r\n")), 2 * pathCount);
    EXPECT_FALSE(CncExport::CncExportMode);
    EXPECT_EQ(progress.tasks[2].stepCalls[0], pathCount);
}

TEST_F(ExportWholeTest, ACancelledExportLeavesNoFileAndTheOldOneAsItWas)
{
    struct Case {
        const char* name;
        int stage, step; // where the user cancels
    };
    const Case cases[] = {
        {"page.png", 1, 5},       {"page.png", 2, 2}, {"page.bmp", 2, 2}, {"page.gif", 2, 2},
        {"page.tif", 2, 2},       {"page.jpg", 1, kShapes}, {"page.jpg", 2, 2}, {"page.wmf", 1, 5},
        {"page.wmf", 2, 2},       {"page.txt", 1, kShapes / 2}, {"new.png", 1, 1}, {"new.wmf", 2, 1},
        {"new.txt", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " cancelled in stage " << c.stage << " at step " << c.step);
        const QString file = path(QString::fromLatin1(c.name));
        const bool existed = !file.contains(QLatin1String("new."));
        if (existed) {
            ASSERT_TRUE(writeAll(file, "the file as it was"));
        }
        const QStringList before = filesIn();
        ScriptedProgress progress;
        progress.cancelAt(c.stage, c.step);
        prompter->requests.clear();
        prompter->answer(mb::OK);
        EXPECT_FALSE(exportTo(file));
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Export cancelled: ") + file + QStringLiteral(" was not saved."));
        EXPECT_EQ(prompter->requests[0].style, mb::OKOnly + mb::Information);
        // The shapes left once cancelled were passed over, not drawn.
        ASSERT_EQ(progress.tasks.size(), 1);
        EXPECT_EQ(progress.tasks[0].stepCalls[c.stage - 1], c.step);
        if (existed)
            EXPECT_EQ(readAll(file), QByteArray("the file as it was"));
        else
            EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(filesIn(), before) << "no temporary file stays";
        EXPECT_FALSE(CncExport::CncExportMode);
    }
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), kShapes - kShapes / 10 + 1);
}

TEST_F(ExportWholeTest, AWriteThatFailsSaysNotSavedAndLeavesNoPartFile)
{
    for (const char* name : {"page.png", "page.bmp", "page.wmf", "page.txt"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        ASSERT_TRUE(writeAll(file, "the file as it was"));
        prompter->requests.clear();
        prompter->strict = false;
        {
            // A disk that takes 4 kB more of any file.
            const testsupport::FileSizeLimit limit(4096);
            EXPECT_FALSE(exportTo(file));
        }
        ASSERT_FALSE(prompter->requests.isEmpty());
        EXPECT_EQ(prompter->requests.last().text, QStringLiteral("ERROR! ") + file + QStringLiteral(" Not Saved!"));
        EXPECT_EQ(readAll(file), QByteArray("the file as it was"));
        EXPECT_EQ(filesIn(), (QStringList{QStringLiteral("dense.qrvl"), QString::fromLatin1(name)}));
        QFile::remove(file);
    }
}

TEST_F(ExportWholeTest, TheProgressWindowShowsOnlyForAnExportOfMoreThanASecond)
{
    // The real window, and whether it ever showed.
    platform::Progress* previous = platform::Progress::install(nullptr);
    struct ShowWatch : QObject {
        int shown = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("ProgressWindow")) ++shown;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);

    // An export within a second (on a clock that stands still) shows nothing.
    platform::sys::setClock([] { return qint64(0); });
    const QString png = path(QStringLiteral("quick.png"));
    prompter->answer(mb::OK);
    EXPECT_TRUE(canvas->FileExportBitmap(png));
    EXPECT_EQ(watch.shown, 0);

    // The same export on a clock that moves a tenth of a second at each look:
    // the window shows, and its Cancel stops the export.
    qint64 now = 0;
    platform::sys::setClock([&now] { return now += 100; });
    QPointer<QWidget> seen;
    bool found = false;
    QTimer::singleShot(0, canvas, [&seen, &found] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible()) seen = w;
        found = seen != nullptr;
        if (seen) seen->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    const QString slow = path(QStringLiteral("slow.png"));
    prompter->requests.clear();
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->FileExportBitmap(slow));
    platform::sys::setClock({});
    qApp->removeEventFilter(&watch);
    platform::Progress::install(previous);

    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, nullptr) << "the window goes with the export";
    EXPECT_EQ(prompter->requests.last().text, QStringLiteral("Export cancelled: ") + slow + QStringLiteral(" was not saved."));
    EXPECT_FALSE(QFile::exists(slow));
}

TEST_F(ExportWholeTest, APrintIsCancelledOrFailsWhole)
{
    Printer::setPrinterNamesForTests(QStringList());
    const QString pdf = path(QStringLiteral("print.pdf"));
    Printer::setPdfOutput(pdf);
    platform::testing::ScriptedDialogs dialogs;
    int previews = 0;
    const auto printFromThePreview = [&previews] {
        QTimer::singleShot(0, [&previews] {
            auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
            if (!preview) return;
            ++previews;
            preview->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        });
    };

    {
        // Cancelled while the page is drawn: no preview, nothing printed.
        ScriptedProgress progress;
        progress.cancelAt(1, 10);
        printFromThePreview();
        prompter->answer(mb::OK);
        EXPECT_FALSE(canvas->PrintDraw());
        QCoreApplication::processEvents();
        EXPECT_EQ(previews, 0);
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Printing cancelled: nothing was printed."));
        EXPECT_EQ(prompter->requests[0].title, QStringLiteral("Printing"));
        EXPECT_EQ(progress.tasks[0].title, QStringLiteral("Printing"));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(canvas->PrintingPage());
    }

    // A PDF file that cannot be written whole: the printer's error, and the
    // file there before stays as it was.
    ASSERT_TRUE(writeAll(pdf, "the file as it was"));
    prompter->requests.clear();
    dialogs.answerPrinter(true);
    printFromThePreview();
    prompter->answer(mb::OK);
    {
        const testsupport::FileSizeLimit limit(8192);
        canvas->PrintDraw();
    }
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Printer error"));
    EXPECT_EQ(readAll(pdf), QByteArray("the file as it was"));

    // Whole, it replaces the file.
    prompter->requests.clear();
    dialogs.answerPrinter(true);
    printFromThePreview();
    EXPECT_TRUE(canvas->PrintDraw());
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(prompter->requests.isEmpty());
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));
    EXPECT_EQ(filesIn(), (QStringList{QStringLiteral("dense.qrvl"), QStringLiteral("print.pdf")}));
}

TEST_F(ExportWholeTest, AMetafileThatCannotHoldTheDrawingIsNotSaved)
{
    // Records beyond what the metafile holds: the drawing stops going in at
    // once, and the file is not saved.
    platform::wmf::MetafileDC::setMaxRecordBytes(64 * 1024);
    ScriptedProgress progress;
    const QString wmf = path(QStringLiteral("page.wmf"));
    prompter->answer(mb::OK);
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->FileExport(wmf));
    ASSERT_EQ(prompter->requests.size(), 2);
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("The drawing is too large for a metafile."));
    EXPECT_EQ(prompter->requests[1].text, QStringLiteral("ERROR! ") + wmf + QStringLiteral(" Not Saved!"));
    EXPECT_LT(progress.tasks[0].stepCalls[0], pathCount);
    EXPECT_FALSE(QFile::exists(wmf));

    // A page whose size 16-bit coordinates cannot hold.
    platform::wmf::MetafileDC::setMaxRecordBytes(0);
    canvas->SetCanvasWidth(40000);
    prompter->requests.clear();
    prompter->answer(mb::OK);
    prompter->answer(mb::OK);
    EXPECT_FALSE(canvas->FileExport(wmf));
    ASSERT_EQ(prompter->requests.size(), 2);
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("The page is too large for a metafile."));
    EXPECT_EQ(prompter->requests[1].text, QStringLiteral("ERROR! ") + wmf + QStringLiteral(" Not Saved!"));
    EXPECT_EQ(filesIn(), QStringList{QStringLiteral("dense.qrvl")});
}
