// Every file the program writes, written when the disk fills up part way
// (the file-size limit stands for the full disk): the old file stays byte for
// byte, no part file is left beside it, the user is told, and the drawing
// keeps its name, its change mark and its undo history. Each writer runs with
// a new file that fits Qt's 16 kB write buffer (the failure shows only when
// the buffer goes out) and with one that does not.
#include "MainWindowFixture.h"

#include "platform/gdi/Picture.h"
#include "services/FileAssociation.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace mainwindowtest;

namespace {

constexpr qint64 kQtWriteBuffer = 16 * 1024;

enum class WriterKind { Save, SaveAs, Export, PictureSave, Registration };

struct Writer {
    const char* name;
    WriterKind kind;
    int filter = 0;          // the export dialog's format
    const char* ext = "";    // the written file's extension
};

// A picture no codec can shrink much.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(61);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FailedWrites : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        savedDataHome = qgetenv("XDG_DATA_HOME");
        openWindow();
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedDataHome);
        MainWindowFixture::TearDown();
    }

    // The open drawing: plan.qrvl, changed by the user since it was opened;
    // small, a tiny page with one little rectangle; large, a full page with a
    // noisy picture and a long outline.
    void openChangedDrawing(const QString& plan, bool large)
    {
        writeDrawing(plan, {QRect(QPoint(2, 2), QPoint(8, 6))});
        w->OpenDraw(plan, QFileInfo(plan).fileName());
        ASSERT_EQ(canvas()->Filename(), plan);
        drawRectangle({5, 5}, {20, 15});
        ASSERT_TRUE(Document::IsDirty);
        if (large) {
            addRectangle(10, 300, 700, 1000);
            auto picture = std::make_shared<RectangleShape>();
            picture->m_TypeDraw = 10;
            picture->SetSerialization(
                QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) TypeDraw(10) "
                               "IsClosed(True) NumPoints(5) X(400) Y(600) P(6) X(600) Y(600) P(2) X(600) Y(800) "
                               "P(2) X(400) Y(800) P(2) X(400) Y(600) P(3))"));
            picture->MakeTransformation();
            picture->SetPicture(platform::gdi::Picture::fromImage(noise(200, 200)));
            Document::TheScene->SceneObjects.Add(picture);
        } else {
            canvas()->SetCanvasWidth(60);
            canvas()->SetCanvasHeight(45);
        }
    }

    // The export command as the user gives it: the File menu's export,
    // the name typed and the format chosen in the dialog.
    void exportAs(const QString& typed, int filter, bool replacing)
    {
        dialogs->answerFiles({typed}, filter);
        if (replacing) prompter->answer(mb::Yes);
        trigger("mnuFileSaveBitmap");
    }

    QString drawingText() const
    {
        return DrawingFile::Compose(canvas()->CanvasWidth(), canvas()->CanvasHeight(), canvas()->BackColor(),
                                    Document::TheScene->Serialization());
    }

    QByteArray savedDataHome;
};

} // namespace

TEST_F(FailedWrites, AWriteThatRunsOutOfRoomLeavesTheOldFileAndSaysSo)
{
    const Writer writers[] = {
        {"save", WriterKind::Save},
        {"save as", WriterKind::SaveAs},
        {"bmp", WriterKind::Export, 1, "bmp"},
        {"gif", WriterKind::Export, 2, "gif"},
        {"tiff", WriterKind::Export, 3, "tif"},
        {"png", WriterKind::Export, 4, "png"},
        {"jpeg", WriterKind::Export, 5, "jpg"},
        {"wmf", WriterKind::Export, 6, "wmf"},
        {"cnc", WriterKind::Export, 7, "txt"},
        {"picture bmp", WriterKind::PictureSave},
        {"registration", WriterKind::Registration},
    };
    prompter->strict = false;
    for (bool large : {false, true}) {
        for (const Writer& wr : writers) {
            const QString name = QString::fromLatin1(wr.name).replace(u' ', u'-') + (large ? "-large" : "-small");
            SCOPED_TRACE(name.toStdString());
            const QString folder = path(name), probes = path(name + "-probe");
            ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(probes));
            const QString plan = folder + "/plan.qrvl";
            ASSERT_NO_FATAL_FAILURE(openChangedDrawing(plan, large));
            prompter->requests.clear();
            const int undoSteps = undoCount(), undoIndex = Document::UndoIndex;
            const QString captionBefore = caption();
            const QString scene = Document::TheScene->Serialization();

            // The file the write replaces, with its old content; the size the
            // new content has, written where there is room.
            QString target;
            QStringList kept; // every file that must stay as it was
            qint64 size = 0;
            QStringList expected; // the messages
            std::function<bool()> write;
            const platform::gdi::Picture picture = platform::gdi::Picture::fromImage(noise(large ? 100 : 40, large ? 100 : 40));
            const QString description = large ? QString(20000, u'd') : QStringLiteral("Quorvel");
            const QString program = QCoreApplication::applicationFilePath();
            switch (wr.kind) {
            case WriterKind::Save:
            case WriterKind::SaveAs: {
                target = wr.kind == WriterKind::Save ? plan : folder + "/other.qrvl";
                DrawingFile::Write(probes + "/probe.qrvl", drawingText());
                size = QFileInfo(probes + "/probe.qrvl").size();
                expected << "Error 61 saving file " + target + ".\r\nDisk full";
                if (wr.kind == WriterKind::Save) {
                    write = [&] {
                        key(Qt::Key_S, Qt::ControlModifier);
                        return true;
                    };
                } else {
                    writeAll(target, "the other drawing\r\n");
                    expected.prepend("other.qrvl already exists.\r\nDo you want to replace it?");
                    write = [&] {
                        prompter->answer(mb::Yes);
                        dialogs->answerFiles({target});
                        trigger("mnuFileSaveAs");
                        return true;
                    };
                }
                break;
            }
            case WriterKind::Export: {
                target = folder + "/page." + wr.ext;
                exportAs(probes + "/page", wr.filter, false);
                size = QFileInfo(probes + "/page." + wr.ext).size();
                ASSERT_EQ(prompter->requests.size(), 1);
                ASSERT_EQ(prompter->requests[0].text, probes + "/page." + wr.ext + " Saved OK!");
                prompter->requests.clear();
                writeAll(target, QByteArray("the old ") + wr.name);
                expected << QStringLiteral("page.%1 already exists.\r\nDo you want to replace it?").arg(wr.ext);
                if (wr.filter == 6) expected << "Error closing the metafile.";
                expected << "ERROR! " + target + " Not Saved!";
                write = [&] {
                    exportAs(folder + "/page", wr.filter, true);
                    return true;
                };
                break;
            }
            case WriterKind::PictureSave:
                target = folder + "/picture.bmp";
                ASSERT_TRUE(picture.save(probes + "/picture.bmp"));
                size = QFileInfo(probes + "/picture.bmp").size();
                writeAll(target, "the old picture");
                write = [&] { return picture.save(target); };
                break;
            case WriterKind::Registration: {
                qputenv("XDG_DATA_HOME", QFile::encodeName(probes));
                ASSERT_TRUE(FileAssociation().Register(".qrvl", description, program, true, program));
                size = QFileInfo(FileAssociation::mimeFile(".qrvl")).size();
                qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
                target = FileAssociation::mimeFile(".qrvl");
                ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) &&
                            QDir().mkpath(QFileInfo(FileAssociation::desktopFile(".qrvl")).path()));
                writeAll(target, "the old type");
                writeAll(FileAssociation::desktopFile(".qrvl"), "the old entry");
                kept << FileAssociation::desktopFile(".qrvl");
                write = [&] { return FileAssociation().Register(".qrvl", description, program, true, program); };
                break;
            }
            }
            // The row tests what it says: the new file fits the buffer or not.
            if (large) {
                ASSERT_GT(size, kQtWriteBuffer);
            } else {
                ASSERT_LT(size, kQtWriteBuffer);
                ASSERT_GT(size, 40);
            }
            kept << target;
            std::map<QString, QByteArray> before;
            for (const QString& file : kept) before[file] = readAll(file);
            const QStringList filesBefore = filesIn(QFileInfo(target).path());
            prompter->requests.clear();

            bool reported;
            {
                testsupport::FileSizeLimit full(size / 2);
                reported = !write();
            }

            for (const QString& file : kept) EXPECT_EQ(readAll(file), before[file]) << qPrintable(file);
            EXPECT_EQ(filesIn(QFileInfo(target).path()), filesBefore) << "no part file is left";
            QStringList shown;
            for (const auto& r : prompter->requests) shown << r.text;
            if (expected.isEmpty()) {
                EXPECT_TRUE(reported) << "the call says it failed";
                EXPECT_TRUE(shown.isEmpty());
            } else {
                EXPECT_EQ(shown, expected);
            }
            // The drawing is still the changed plan.qrvl, with its undo steps.
            EXPECT_EQ(canvas()->Filename(), plan);
            EXPECT_EQ(caption(), captionBefore);
            EXPECT_TRUE(Document::IsDirty);
            EXPECT_EQ(undoCount(), undoSteps);
            EXPECT_EQ(Document::UndoIndex, undoIndex);
            EXPECT_TRUE(enabled("mnuEditUndo"));
            EXPECT_EQ(Document::TheScene->Serialization(), scene);
            qputenv("XDG_DATA_HOME", savedDataHome);
        }
    }
}
