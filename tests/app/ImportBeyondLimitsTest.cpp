// A picture file the user picks that is good but beyond a limit of the
// program (its pixels, its sides, the memory pictures may take, the drawing
// a metafile may do) is refused with words that say which limit, as a
// drawing's picture beyond them is told; a file that is missing or cannot be
// read is "Error loading picture" and its name. Either way the drawing stays
// as it was.
#include "MainWindowFixture.h"

#include "canvas/CanvasToolWindows.h"
#include "panels/FillPanel.h"
#include "panels/FillPanelDialog.h"
#include "support/TestSupport.h"
#include "tests/platform/WmfTestSupport.h"

#include <QImage>
#include <QToolButton>

#include <optional>

using namespace mainwindowtest;

namespace {

const QString kCannotShow = QStringLiteral(" is larger than the program can show (268 million pixels, 65535 pixels a side).");

struct Case {
    const char* name;
    QByteArray bytes;
    // The message after the file's name; nullopt: "Error loading picture".
    std::optional<QString> words;
    // Pictures may take this many pixels; 0: a machine of 8 GB.
    std::int64_t picturePixels = 0;
    // The file is gone once chosen.
    bool gone = false;
};

std::vector<Case> cases()
{
    return {
        {"wide.png", testsupport::blankPng(70000, 3), QStringLiteral(" (70000 x 3 pixels)") + kCannotShow},
        {"huge.png", testsupport::blankPng(20000, 20000), QStringLiteral(" (20000 x 20000 pixels)") + kCannotShow},
        {"photo.png", testsupport::blankPng(2000, 1000),
         QStringLiteral(" (2000 x 1000 pixels) is larger than this computer's memory allows."), 1000 * 1000},
        {"busy.wmf", wmftest::wholeFills(), QStringLiteral(" takes more drawing than the program allows a picture.")},
        {"gone.png", testsupport::blankPng(40, 30), std::nullopt, 0, true},
        {"notes.png", "these are words, not a picture", std::nullopt},
        {"cut.png", testsupport::blankPng(300, 200).left(60), std::nullopt},
    };
}

} // namespace

class ImportBeyondLimits : public MainWindowFixture {
protected:
    std::optional<testsupport::MachineMemory> memory;

    void TearDown() override
    {
        FillPanelDialog::SetOpenDialog({});
        memory.reset();
        MainWindowFixture::TearDown();
    }

    // The case's file in the test's folder, on a machine of the case's memory.
    QString prepare(const Case& c)
    {
        const QString file = path(QString::fromLatin1(c.name));
        writeAll(file, c.bytes);
        memory.reset();
        memory.emplace(c.picturePixels ? testsupport::MachineMemory::ForPicturePixels(c.picturePixels)
                                       : std::int64_t(8) << 30);
        prompter->requests.clear();
        prompter->answer(mb::OK);
        return file;
    }

    static QString expected(const Case& c, const QString& file)
    {
        return c.words ? QStringLiteral("The picture ") + file + *c.words : QStringLiteral("Error loading picture ") + file;
    }
};

TEST_F(ImportBeyondLimits, FileImportSaysWhichLimitThePictureMet)
{
    openWindow();
    addRectangle(40, 40, 100, 90);
    const QString drawing = Document::TheScene->Serialization();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString file = prepare(c);
        dialogs->answerFiles({file});
        trigger("mnuImport");
        if (c.gone) QFile::remove(file);
        drag({200, 200}, {300, 280});
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text.toStdString(), expected(c, file).toStdString());
        EXPECT_EQ(Document::TheScene->Serialization(), drawing);
        EXPECT_FALSE(Document::IsDirty);
    }
}

TEST_F(ImportBeyondLimits, TheFillPanelsPictureSaysWhichLimitThePictureMet)
{
    openWindow();
    trigger("mnufillform");
    QString chosen;
    FillPanelDialog::SetOpenDialog([&](QWidget*, bool, const FillPanelDialog::Request&) {
        return FillPanelDialog::Result{1, chosen, dir.path(), false};
    });
    FillPanel* fill = canvas()->ToolWindows().PanelFill;
    auto* pictureButton = fill->findChild<QToolButton*>(QStringLiteral("PageButton4"));
    auto* choose = fill->findChild<QPushButton*>(QStringLiteral("CommandPicture"));
    ASSERT_TRUE(pictureButton && choose);
    QTest::mouseClick(pictureButton, Qt::LeftButton);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        chosen = prepare(c);
        if (c.gone) QFile::remove(chosen);
        QTest::mouseClick(choose, Qt::LeftButton);
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text.toStdString(), expected(c, chosen).toStdString());
        // The page shows no picture from the file.
        EXPECT_TRUE(fill->PicImage().isNull());
    }
}
