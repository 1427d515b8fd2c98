/*
 * Drives a shown PaletteDialog with real mouse and key events over palette files written into the
 * palette folder. Answers to message boxes and to the colour and file dialogs are queued on
 * prompter and dialogs before the click that needs them, and the requests they record are checked
 * afterwards. The tests cover the name-sorted file list, the swatch grid of twelve per row and 10
 * pixels between rows, and when Default is enabled. They also cover editing one swatch, saving by
 * replacing the selected file or through the save dialog, copying to the default palette, deleting
 * with the Delete key, and the modal ShowForm.
 */
#include "PaletteFixture.h"

#include "platform/sys/AppPaths.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace palettetest;

class PaletteDialogTest : public PaletteTest {
protected:
    // Shows the dialog and waits until it is exposed, so positions, visibility and clicks behave
    // as on screen. If exposure fails, only the expectation fails and the dialog is still
    // returned.
    std::unique_ptr<PaletteDialog> open()
    {
        auto d = std::make_unique<PaletteDialog>();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // Counts the visible swatches among all kSwatches; the tests use this to read how many colours
    // were laid out.
    static int visibleSwatches(const PaletteDialog& d)
    {
        int n = 0;
        for (int i = 0; i < PaletteDialog::kSwatches; ++i) n += d.PictureColor(i)->isVisible() ? 1 : 0;
        return n;
    }
    // Sends only a release, at 2,2 inside the swatch; the tests rely on the release alone opening
    // the colour dialog.
    static void release(PaletteDialog& d, int swatch)
    {
        QTest::mouseRelease(d.PictureColor(swatch), Qt::LeftButton, {}, QPoint(2, 2));
    }
};

TEST_F(PaletteDialogTest, AnEmptyFolderShowsNothingToWorkOn)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Palette");
    // With no palette files nothing is selected, so Default is off while Save stays on.
    EXPECT_EQ(d->FileList()->count(), 0);
    EXPECT_FALSE(d->CmdDefault()->isEnabled());
    EXPECT_TRUE(d->CmdSavePalette()->isEnabled());
    EXPECT_TRUE(d->PictureColor(0)->isVisible());
    release(*d, 0); // no colour dialog (the scripted one would fail)
    EXPECT_TRUE(colourRequests().empty());
    // Nothing read: saving has nothing to store.
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    EXPECT_TRUE(saveRequests().isEmpty());
}

TEST_F(PaletteDialogTest, ListsPalettesAndLaysOutTwelveSwatchesARow)
{
    // Written out of name order, with a text file beside them, to show that the list holds only
    // .pal files sorted by name.
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("b13.pal"), ramp(13)));
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a256.pal"), ramp(256)));
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("c16.pal"), ramp(16)));
    writeFile(inFolder("notes.txt"), "x");
    auto d = open();
    ASSERT_EQ(d->FileList()->count(), 3);
    EXPECT_EQ(d->FileList()->item(0)->text(), "a256.pal");
    EXPECT_EQ(d->FileList()->currentRow(), 0);
    EXPECT_TRUE(d->CmdDefault()->isEnabled());

    // 256 colours: 21 full rows and 4 more; swatch 256 stays hidden.
    EXPECT_EQ(visibleSwatches(*d), 256);
    EXPECT_FALSE(d->PictureColor(256)->isVisible());
    const QPoint s0 = d->PictureColor(0)->pos();
    // Swatch 12 starts the second row directly below swatch 0, so rows are 10 pixels apart.
    EXPECT_EQ(d->PictureColor(12)->pos(), s0 + QPoint(0, 10));
    // 255 = 21 * 12 + 3, so swatch 255 sits in row 21, 210 pixels down, in the same column as
    // swatch 3.
    EXPECT_EQ(d->PictureColor(255)->pos().y(), s0.y() + 210);
    EXPECT_EQ(d->PictureColor(255)->pos().x(), d->PictureColor(3)->pos().x());
    // Columns split the inner width of the swatch area into twelve; rounding may shift a swatch by
    // one pixel.
    EXPECT_NEAR(d->PictureColor(11)->pos().x() - s0.x(), 11 * d->SwatchArea()->innerSize().width() / 12.0, 1.0);
    // Point reads a swatch's painted colour, so this checks the fill and not only the stored
    // value.
    EXPECT_EQ(d->PictureColor(7)->Point(2, 2), ramp(256)[7]);

    QListWidget* list = d->FileList();
    // A real click on the second item, b13.pal, reads it, just as setCurrentRow does for the third
    // item below.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(visibleSwatches(*d), 13); // one swatch on the second row
    EXPECT_EQ(d->PictureColor(12)->pos(), s0 + QPoint(0, 10));
    d->FileList()->setCurrentRow(2);
    EXPECT_EQ(visibleSwatches(*d), 16);
    EXPECT_EQ(d->PaletteColors(), ramp(16));

}

TEST_F(PaletteDialogTest, ABadFileKeepsTheSwatchesButEnablesDefault)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a.pal"), ramp(5)));
    // b.pal has no palette header, so it cannot be read.
    writeFile(inFolder("b.pal"), "nothing");
    auto d = open();
    // Saving disables "Default": No to the question, then no name.
    prompter.answer(platform::mb::No);
    dialogs.answerCancel();
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    // A save that ends with no file still turns Default off.
    EXPECT_FALSE(d->CmdDefault()->isEnabled());
    EXPECT_EQ(d->FileList()->count(), 2);

    d->FileList()->setCurrentRow(1);
    // Selecting the unreadable file turns Default back on, while the previous colours and swatches
    // stay.
    EXPECT_TRUE(d->CmdDefault()->isEnabled());
    EXPECT_EQ(d->PaletteColors(), ramp(5));
    EXPECT_EQ(visibleSwatches(*d), 5);
}

TEST_F(PaletteDialogTest, ASwatchTakesTheColourChosenForIt)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a.pal"), ramp(5)));
    auto d = open();
    // Two answers are queued in order. The first swatch released gets rgb(1, 2, 3); the second
    // sees a cancel and keeps its colour.
    dialogs.answerColour(rgb(1, 2, 3));
    dialogs.answerColourCancel();
    release(*d, 2);
    release(*d, 3);
    // Each request records the swatch's colour at the moment its dialog was opened.
    EXPECT_EQ(colourRequests(), (std::vector<int>{ramp(5)[2], ramp(5)[3]}));
    std::vector<int> expect = ramp(5);
    expect[2] = rgb(1, 2, 3);
    EXPECT_EQ(d->PaletteColors(), expect);
    EXPECT_EQ(d->PictureColor(2)->Point(2, 2), rgb(1, 2, 3));
    EXPECT_EQ(d->PictureColor(3)->Point(2, 2), ramp(5)[3]);
    // Only saving stores it.
    EXPECT_EQ(readFile(inFolder("a.pal")), PaletteFiles::FormatPalette(ramp(5)));
    // A hidden swatch has no colour to change.
    release(*d, 7);
    EXPECT_EQ(colourRequests().size(), 2u);
}

TEST_F(PaletteDialogTest, SavingReplacesTheSelectedFileOrAsksForAName)
{
    const QString a = inFolder("a.pal");
    ASSERT_TRUE(PaletteFiles::WritePalette(a, ramp(5)));
    auto d = open();
    dialogs.answerColour(rgb(9, 8, 7));
    release(*d, 0);
    std::vector<int> changed = ramp(5);
    changed[0] = rgb(9, 8, 7);

    // Yes to the replace question overwrites the selected file directly, with no save dialog.
    prompter.answer(platform::mb::Yes);
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    ASSERT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(prompter.requests[0].text, "Replace palette '" + a + "'?");
    EXPECT_EQ(prompter.requests[0].title, "Save Palette");
    EXPECT_EQ(prompter.requests[0].style, platform::mb::YesNo + platform::mb::Information);
    EXPECT_TRUE(saveRequests().isEmpty());
    EXPECT_EQ(readFile(a), PaletteFiles::FormatPalette(changed));
    EXPECT_FALSE(d->CmdDefault()->isEnabled());

    // No: the save dialog in the palette folder, with the usual new name.
    prompter.answer(platform::mb::No);
    // The chosen b.pal gets the edited colours. The list gains the file, but the selection stays
    // on a.pal.
    dialogs.answerFiles({inFolder("b.pal")});
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    ASSERT_EQ(saveRequests().size(), 1);
    const platform::FileRequest req = saveRequests()[0];
    EXPECT_EQ(req.initialDir, PaletteFiles::PaletteFolder());
    EXPECT_EQ(req.fileName, "NewPalette.pal");
    // The filter uses NUL-separated pairs: a description, then a pattern, each ended by a NUL.
    EXPECT_EQ(req.filter, QString("Palette (*.pal)") + QChar(0) + "*.pal" + QChar(0));
    EXPECT_EQ(req.defaultExt, "pal");
    EXPECT_TRUE(req.flags & platform::ofn::OverwritePrompt);
    EXPECT_EQ(req.owner, d.get());
    EXPECT_EQ(readFile(inFolder("b.pal")), PaletteFiles::FormatPalette(changed));
    EXPECT_EQ(d->FileList()->count(), 2);
    EXPECT_EQ(d->FileList()->currentItem()->text(), "a.pal");

    // A cancelled save dialog writes nothing; no work file is left anywhere.
    prompter.answer(platform::mb::No);
    dialogs.answerCancel();
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    EXPECT_EQ(QDir(PaletteFiles::PaletteFolder()).entryList(QDir::Files), QStringList({"a.pal", "b.pal"}));
    // The suggested name must not have been written into the program folder either.
    EXPECT_FALSE(QFile::exists(platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), "NewPalette.pal")));
}

TEST_F(PaletteDialogTest, WithNoSelectionSavingGoesStraightToTheSaveDialog)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a.pal"), ramp(3)));
    auto d = open();
    // Row -1 clears the selection, so there is no file to offer for replacing.
    d->FileList()->setCurrentRow(-1);
    // The folder went away meanwhile: it is made again for the new file.
    QDir(PaletteFiles::PaletteFolder()).removeRecursively();
    dialogs.answerFiles({inFolder("x.pal")});
    QTest::mouseClick(d->CmdSavePalette(), Qt::LeftButton);
    EXPECT_TRUE(prompter.requests.isEmpty());
    EXPECT_EQ(readFile(inFolder("x.pal")), PaletteFiles::FormatPalette(ramp(3)));
    // Only x.pal is listed, since a.pal went with the removed folder.
    EXPECT_EQ(d->FileList()->count(), 1);
}

TEST_F(PaletteDialogTest, DefaultCopiesTheStoredFile)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a.pal"), ramp(5)));
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("b.pal"), ramp(7)));
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(2)));
    auto d = open();
    d->FileList()->setCurrentRow(1);
    dialogs.answerColour(rgb(1, 1, 1));
    // The edit is left unsaved, to show that Default copies the stored file and not the dialog's
    // colours.
    release(*d, 0); // an unsaved change

    // No to the question leaves the default palette alone and Default enabled.
    prompter.answer(platform::mb::No);
    QTest::mouseClick(d->CmdDefault(), Qt::LeftButton);
    EXPECT_EQ(readFile(PaletteFiles::DefaultPalettePath()), PaletteFiles::FormatPalette(ramp(2)));
    EXPECT_TRUE(d->CmdDefault()->isEnabled());

    prompter.answer(platform::mb::Yes);
    QTest::mouseClick(d->CmdDefault(), Qt::LeftButton);
    EXPECT_EQ(prompter.requests.back().text, "You want the new palette to make default?");
    EXPECT_EQ(prompter.requests.back().title, "Save Palette");
    // ramp(7) is b.pal as stored, not the edited colours.
    EXPECT_EQ(readFile(PaletteFiles::DefaultPalettePath()), PaletteFiles::FormatPalette(ramp(7)));
    EXPECT_FALSE(d->CmdDefault()->isEnabled());
    // No tmp.pal remains in the palette folder after the copy.
    EXPECT_FALSE(QFile::exists(inFolder("tmp.pal")));
    EXPECT_EQ(d->FileList()->count(), 2);
}

TEST_F(PaletteDialogTest, DeleteRemovesTheFileAtOnceAndReadsTheNextOne)
{
    for (auto [name, n] : {std::pair{"a.pal", 3}, {"b.pal", 4}, {"c.pal", 5}})
        ASSERT_TRUE(PaletteFiles::WritePalette(inFolder(name), ramp(n)));
    auto d = open();
    d->FileList()->setCurrentRow(1);
    d->FileList()->setFocus();
    // Delete on key release removes the selected file at once, without a question, and reads the
    // entry that moves into its row.
    QTest::keyRelease(d->FileList(), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(inFolder("b.pal")));
    ASSERT_EQ(d->FileList()->count(), 2);
    EXPECT_EQ(d->FileList()->currentItem()->text(), "c.pal");
    EXPECT_EQ(d->PaletteColors(), ramp(5));

    // After the last entry, the new last one.
    QTest::keyRelease(d->FileList(), Qt::Key_Delete);
    ASSERT_EQ(d->FileList()->count(), 1);
    // Deleting the last row selects the new last one, a.pal at row 0.
    EXPECT_EQ(d->FileList()->currentRow(), 0);
    EXPECT_EQ(d->PaletteColors(), ramp(3));
    QTest::keyRelease(d->FileList(), Qt::Key_Delete);
    EXPECT_EQ(d->FileList()->count(), 0);
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(PaletteDialogTest, ShowFormHandsBackTheStripsPaletteAfterOk)
{
    for (const char* button : {"CmdOk", "CmdCancel"}) {
        PaletteDialog d;
        // Runs once ShowForm's modal loop has started, so the click reaches the dialog while it is
        // modal.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &d);
            QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QString path = "unchanged";
        // ShowForm returns true when cancelled. Ok writes DefaultPalettePath into path; Cancel
        // leaves path as it was passed.
        const bool cancelled = d.ShowForm(path);
        EXPECT_FALSE(d.isVisible());
        if (QByteArray(button) == "CmdOk") {
            EXPECT_FALSE(cancelled);
            EXPECT_EQ(path, PaletteFiles::DefaultPalettePath());
        } else {
            EXPECT_TRUE(cancelled);
            EXPECT_EQ(path, "unchanged");
        }
    }
}

}
