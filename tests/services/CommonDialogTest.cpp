// The shared dialog records and the results the program's callers read, with
// scripted dialogs standing in for the user.
#include "services/CommonDialog.h"

#include "platform/dlg/Dialogs.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace CommonDialog;
using platform::Placement;
using platform::Printer;
using platform::testing::ScriptedDialogs;
using platform::testing::ScriptedPrompter;
using Kind = ScriptedDialogs::Kind;

namespace {

// NUL separates the entries of a filter and the names in a multi-file answer.
const QChar nul(0);

class CommonDialogTest : public ::testing::Test {
protected:
    // FileDialogRecord and ColorDialogRecord are shared and persist between tests, so each test
    // resets them here. canonicalPath resolves links in the temporary path so that it compares
    // equal to the folder paths the dialogs return.
    void SetUp() override
    {
        // The records start zeroed and empty, as at program start.
        FileDialogRecord = {};
        ColorDialogRecord = {};
        ASSERT_TRUE(tmp.isValid());
        pics = QDir(tmp.path()).canonicalPath() + "/Pics";
        QDir().mkpath(pics);
        // Four files, one of them without an extension.
        for (const char* name : {"a.bmp", "b.gif", "c.png", "noext"}) touch(pics + "/" + name);
    }
    void TearDown() override
    {
        // ShowOpenDialog changes the current folder, so it is restored after each test. Every
        // queued scripted answer must also have been consumed.
        QDir::setCurrent(savedFolder);
        EXPECT_EQ(dialogs.pending(), 0) << "answers left unused";
    }

    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    }

    QString savedFolder = QDir::currentPath();
    QTemporaryDir tmp;
    QString pics;
    QWidget owner;
    ScriptedDialogs dialogs;
    ScriptedPrompter prompter; // strict: any unexpected message fails the run
};

} // namespace

TEST_F(CommonDialogTest, OpenOneFile)
{
    // Filter entries are name/pattern pairs, each ended by NUL. The caller's Flags 4 is combined
    // with further bits, and the result is both sent and written back to the record.
    FileDialogRecord.lpstrFilter = QString("Image Files") + nul + "*.bmp;*.gif" + nul + "All" + nul + "*.*" + nul;
    FileDialogRecord.lpstrInitialDir = pics;
    FileDialogRecord.Flags = 4;
    // The second argument is the filter index the scripted user picks, and it comes back as
    // nFilterIndex 2.
    dialogs.answerFiles({pics + "/a.bmp"}, 2);

    const FileDialogResult r = ShowOpenDialog(&owner, true);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(r.Path, pics + "/");
    EXPECT_EQ(r.FileName, "a.bmp");
    // Callers open the bare name against the current folder.
    EXPECT_EQ(QDir::currentPath(), pics);

    ASSERT_EQ(dialogs.requests.size(), 1);
    const auto& q = dialogs.requests[0];
    EXPECT_EQ(q.kind, Kind::Open);
    EXPECT_EQ(q.owner, &owner);
    EXPECT_EQ(q.placement, Placement::OnOwner);
    EXPECT_EQ(q.file.flags, 0x382204);
    EXPECT_EQ(q.file.initialDir, pics);
    EXPECT_EQ(q.file.filter, FileDialogRecord.lpstrFilter);

    EXPECT_EQ(FileDialogRecord.Flags, 0x382204);
    EXPECT_EQ(FileDialogRecord.lStructSize, 76);
    EXPECT_EQ(FileDialogRecord.nFilterIndex, 2);
    EXPECT_EQ(FileDialogRecord.lpstrFile, pics + "/a.bmp");
    EXPECT_EQ(FileDialogRecord.lpstrFileTitle, "a.bmp");
    // The name starts right after the folder and its '/'. The extension starts three characters
    // later: '/' sits at pics.size(), 'a' at +1, '.' at +2 and "bmp" at +3.
    EXPECT_EQ(FileDialogRecord.nFileOffset, pics.size() + 1);
    EXPECT_EQ(FileDialogRecord.nFileExtension, pics.size() + 3);
}

TEST_F(CommonDialogTest, OpenSeveralFiles)
{
    // With several files, Path is the folder without a trailing separator and FileName is the last
    // name chosen. lpstrFile holds the folder followed by NUL-separated names and ends with two
    // NULs.
    dialogs.answerFiles({pics + "/c.png", pics + "/a.bmp", pics + "/b.gif"});
    FileDialogResult r = ShowOpenDialog(&owner, false);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Path, pics);
    EXPECT_EQ(r.FileName, "b.gif");
    // Passing false places the dialog on the screen; OpenOneFile, which passes true, places it on
    // the owner.
    EXPECT_EQ(dialogs.requests.last().placement, Placement::OnScreen);
    EXPECT_EQ(FileDialogRecord.lpstrFileTitle, "");
    EXPECT_EQ(FileDialogRecord.lpstrFile, pics + nul + "c.png" + nul + "a.bmp" + nul + "b.gif" + nul + nul);

    // In the root the folder keeps its separator.
    dialogs.answerFiles({"/etc", "/usr"});
    r = ShowOpenDialog(&owner, false);
    EXPECT_EQ(r.Count, 2);
    EXPECT_EQ(r.Path, "/");
    EXPECT_EQ(r.FileName, "usr");
}

TEST_F(CommonDialogTest, NextDialogStartsOnTheLastChoiceAndFilter)
{
    FileDialogRecord.lpstrFilter = QString("A") + nul + "*.bmp" + nul + "B" + nul + "*.gif" + nul;
    dialogs.answerFiles({pics + "/b.gif"}, 2);
    ShowOpenDialog(&owner, true);
    dialogs.answerFiles({pics + "/a.bmp"});
    ShowOpenDialog(&owner, true);
    // The second dialog opens on the first choice and on filter index 2.
    EXPECT_EQ(dialogs.requests[1].file.fileName, pics + "/b.gif");
    EXPECT_EQ(dialogs.requests[1].file.filterIndex, 2);

    // A caller's preset name, up to its NUL, wins; an emptied field shows nothing.
    FileDialogRecord.lpstrFile = QString("proposed.pal") + nul;
    dialogs.answerCancel();
    ShowSaveDialog(&owner, true);
    EXPECT_EQ(dialogs.requests[2].file.fileName, "proposed.pal");
    FileDialogRecord.lpstrFile.clear();
    dialogs.answerCancel();
    ShowOpenDialog(&owner, true);
    EXPECT_EQ(dialogs.requests[3].file.fileName, "");
}

TEST_F(CommonDialogTest, CancelAndFailureOfTheOpenDialogShowNothing)
{
    FileDialogRecord.lpstrFile = pics + "/a.bmp";
    dialogs.answerCancel();
    // The cancel is used by the first call and the failure with code 2 by the second. For the open
    // dialog, neither shows a message or changes lpstrFile.
    dialogs.answerFailure(2);
    for (int i = 0; i < 2; ++i) {
        const FileDialogResult r = ShowOpenDialog(&owner, true);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_EQ(r.Count, 0);
        EXPECT_EQ(r.FileName, "");
        EXPECT_EQ(r.Path, "");
    }
    EXPECT_EQ(FileDialogRecord.lpstrFile, pics + "/a.bmp");
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(CommonDialogTest, SaveKeepsTheCallersFlagsAndAsksOnlyWhenTheyWantIt)
{
    // Flags 0 become the defaults, which ask before replacing.
    FileDialogRecord.lpstrFile = "a-much-longer-proposed-name.qrvl";
    dialogs.answerFiles({pics + "/a.bmp"});
    prompter.answer(platform::mb::Yes);
    // Flags 0 are replaced with 0x280006 in the request and in the record, and the replace
    // question is answered Yes. Save returns the full path in FileName, where open returns the
    // bare name.
    FileDialogResult r = ShowSaveDialog(&owner, true);
    EXPECT_EQ(dialogs.requests.last().file.flags, 0x280006);
    EXPECT_EQ(FileDialogRecord.Flags, 0x280006);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 1);
    // The full path, even when shorter than the preset name.
    EXPECT_EQ(r.FileName, pics + "/a.bmp");
    EXPECT_EQ(r.Path, pics + "/");
    EXPECT_EQ(FileDialogRecord.lpstrFileTitle, "a.bmp");

    // The caller's 4 (read-only box hidden) is kept and does not ask.
    prompter.requests.clear();
    FileDialogRecord.Flags = 4;
    dialogs.answerFiles({pics + "/noext"});
    r = ShowSaveDialog(&owner, true);
    EXPECT_EQ(dialogs.requests.last().file.flags, 4);
    EXPECT_EQ(r.FileName, pics + "/noext");
    // With no extension, nFileExtension points at the end of the name.
    EXPECT_EQ(FileDialogRecord.nFileExtension, r.FileName.size());
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(CommonDialogTest, SaveFailureShowsTheErrorTextAndCancelShowsNothing)
{
    struct Case {
        int code;
        QString text;
    };
    const Case cases[] = {
        {1, "The lStructSize member of the initialization structure for the corresponding common dialog box is "
            "invalid."},
        {12, "The RegisterWindowMessage function returned an error code when it was called by the common dialog "
             "box function."},
        {65535, "The dialog box could not be created."},
        {0x3003, "Undefined error ..."}, // the buffer-too-small file-name error
    };
    // Each failure code shows its mapped text in a box with style 0 and the program's title. Code
    // 0x3003 has no mapping of its own and gets the generic text.
    for (const Case& c : cases) {
        prompter.requests.clear();
        dialogs.answerFailure(c.code);
        prompter.answer(platform::mb::OK);
        const FileDialogResult r = ShowSaveDialog(&owner, true);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_EQ(r.FileName, "");
        ASSERT_EQ(prompter.requests.size(), 1) << c.code;
        EXPECT_EQ(prompter.requests[0].text, c.text);
        EXPECT_EQ(prompter.requests[0].style, 0);
        EXPECT_EQ(prompter.requests[0].title, platform::appTitle());
    }
    prompter.requests.clear();
    dialogs.answerCancel();
    EXPECT_TRUE(ShowSaveDialog(&owner, true).Cancelled);
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(CommonDialogTest, ColourDialogKeepsCustomColoursForTheRun)
{
    std::array<int, 16> chosenCustom;
    // The fill matches the sixteen 0xFEFEFE colours the first dialog offers, so only entries 0 and
    // 15 change.
    chosenCustom.fill(0xFEFEFE);
    chosenCustom[0] = 0x0000FF;
    chosenCustom[15] = 0x123456;

    ColorDialogRecord.rgbResult = 0x00FF00;
    dialogs.answerColour(0x102030, chosenCustom);
    ColorDialogResult r = ShowColorDialog(&owner, false);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Color, 0x102030);
    EXPECT_EQ(ColorDialogRecord.rgbResult, 0x102030);
    EXPECT_EQ(ColorDialogRecord.lStructSize, 36);
    EXPECT_EQ(ColorDialogRecord.Flags, 0x103);
    const auto& first = dialogs.requests[0];
    EXPECT_EQ(first.colour, 0x00FF00);
    EXPECT_EQ(first.placement, Placement::OnScreen);
    for (int c : first.custom) EXPECT_EQ(c, 0xFEFEFE);

    // Offered again next time; a cancel gives 0 and keeps the last colour.
    ColorDialogRecord.rgbResult = 0x0000FF;
    dialogs.answerColourCancel();
    r = ShowColorDialog(&owner, true);
    EXPECT_TRUE(r.Cancelled);
    // A cancel returns colour 0 and leaves rgbResult as the caller set it. The custom colours
    // chosen earlier are still offered and are kept in lpCustColors.
    EXPECT_EQ(r.Color, 0);
    EXPECT_EQ(ColorDialogRecord.rgbResult, 0x0000FF);
    EXPECT_EQ(dialogs.requests[1].custom, chosenCustom);
    EXPECT_EQ(dialogs.requests[1].placement, Placement::OnOwner);
    EXPECT_EQ(ColorDialogRecord.lpCustColors, QList<int>(chosenCustom.begin(), chosenCustom.end()));
}

// ---------------------------------------------------------------- printers

namespace {

class CommonDialogPrinterTest : public CommonDialogTest {
protected:
    // Installs a fixed list of two printer names on top of the base fixture. TearDown removes the
    // list before the base teardown, in the reverse order of SetUp.
    void SetUp() override
    {
        CommonDialogTest::SetUp();
        Printer::setPrinterNamesForTests(QStringList{"Office", "Plotter"});
    }
    void TearDown() override
    {
        Printer::setPrinterNamesForTests(std::nullopt);
        CommonDialogTest::TearDown();
    }
};

} // namespace

TEST_F(CommonDialogPrinterTest, PrinterDialogMakesTheChosenPrinterCurrentWithItsSettings)
{
    Printer::current().SetOrientation(2);
    Printer::current().SetCopies(5);
    dialogs.answerPrinter(true, [](Printer& p) {
        p.setDevice("plotter"); // names are matched in capitals
        p.SetCopies(3);
        p.SetPaperSize(8);
        p.SetColorMode(1);
    });
    // The request carries the current device ("Office", the first name), the orientation 2 set
    // above, and the caller's flags 0x4 combined into 0x80004.
    const PrinterDialogResult r = ShowPrinterDialog(&owner, false, 0x4);
    EXPECT_FALSE(r.Cancelled);
    const auto& q = dialogs.requests[0];
    EXPECT_EQ(q.kind, Kind::Print);
    EXPECT_EQ(q.flags, 0x80004);
    EXPECT_EQ(q.device, "Office");
    EXPECT_EQ(q.orientation, 2);
    EXPECT_EQ(PrintDialogRecord.lStructSize, 66);

    // The result keeps the device name as the dialog set it, in lower case. The current printer
    // takes the listed spelling "Plotter", along with the copies, paper size and colour mode from
    // the dialog.
    EXPECT_EQ(r.DevMode.dmDeviceName, "plotter");
    EXPECT_EQ(r.DevMode.dmSize, 122);
    EXPECT_EQ(r.DevMode.dmCopies, 3);
    EXPECT_EQ(r.DevMode.dmOrientation, 2);
    Printer& now = Printer::current();
    EXPECT_EQ(now.DeviceName(), "Plotter");
    EXPECT_EQ(now.Copies(), 3);
    EXPECT_EQ(now.Orientation(), 2);
    EXPECT_EQ(now.PaperSize(), 8);
    EXPECT_EQ(now.ColorMode(), 1);

    // A cancel gives an all-zero record and leaves the printer alone.
    dialogs.answerPrinter(false);
    // A cancel returns an all-zero record and leaves the current printer as the accepted dialog
    // left it.
    const PrinterDialogResult c = ShowPrinterDialog(&owner, true, 0);
    EXPECT_TRUE(c.Cancelled);
    EXPECT_EQ(c.DevMode.dmDeviceName, "");
    EXPECT_EQ(c.DevMode.dmOrientation, 0);
    EXPECT_EQ(c.DevMode.dmSize, 0);
    EXPECT_EQ(Printer::current().DeviceName(), "Plotter");
    EXPECT_EQ(Printer::current().Copies(), 3);
}

TEST_F(CommonDialogPrinterTest, PageSetupPassesTheOrientationOnAndIsAllZeroOnCancel)
{
    dialogs.answerPrinter(false);
    // A cancelled page setup returns zeroed records and leaves the printer's orientation at 1.
    PageSetupResult r = ShowPageSetupDialog(&owner, true);
    EXPECT_EQ(r.DevMode.dmOrientation, 0);
    EXPECT_EQ(r.PageSetup.lStructSize, 0);
    EXPECT_EQ(r.PageSetup.hwndOwner, nullptr);
    EXPECT_EQ(Printer::current().Orientation(), 1);

    dialogs.answerPrinter(true, [](Printer& p) {
        p.SetOrientation(2);
        p.SetPaperSize(9);
        p.SetCopies(2);
    });
    // Accepting passes the dialog's orientation, paper size and copies on to the current printer,
    // and returns the paper size turned for the orientation.
    r = ShowPageSetupDialog(&owner, true);
    EXPECT_EQ(dialogs.requests[1].kind, Kind::PageSetup);
    EXPECT_EQ(dialogs.requests[1].placement, Placement::OnOwner);
    EXPECT_EQ(r.PageSetup.lStructSize, 84);
    EXPECT_EQ(r.DevMode.dmOrientation, 2);
    EXPECT_EQ(r.PageSetup.ptPaperSize, QPoint(11693, 8268)); // A4 across, in thousandths of an inch
    EXPECT_EQ(Printer::current().Orientation(), 2);
    EXPECT_EQ(Printer::current().Copies(), 2);
}
