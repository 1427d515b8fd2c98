// A drawing opened without some of its shapes, left out for a reading limit,
// in the main window: Save, and the save question of a close or of Open,
// ask before writing over the file it came from; No keeps the file as it
// was and the drawing open.
#include "MainWindowFixture.h"

#include "support/CompactGroups.h"
#include "support/TestSupport.h"

using namespace mainwindowtest;

namespace {

const QString kSaveQuestion = QStringLiteral("The data has been modified. Do you want to save the changes?");

} // namespace

class IncompleteDrawingSave : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
    }
    QStringList told() const
    {
        QStringList out;
        for (const auto& r : prompter->requests) out << r.text.section(u'\r', 0, 0);
        return out;
    }
};

TEST_F(IncompleteDrawingSave, SavingOverTheFileAsksFirstFromEveryCommandThatSavesToIt)
{
    // One reading may make 1,000 shapes: 500 of the 700 groups come in.
    const testsupport::MachineMemory machine(testsupport::MachineMemory::ForShapes(1000, ShapeGroup::CheapestShapeBytes));
    const QString file = path(QStringLiteral("groups.qrvl"));
    const QByteArray bytes = testsupport::compactGroupsDrawing(700, 794, 1124);
    writeAll(file, bytes);
    dialogs->answerFiles({file});
    prompter->answer(mb::OK);
    trigger("mnuFileOpen");
    ASSERT_EQ(shapeCount(), 500);
    const QString limit = QStringLiteral("400 shapes are left out of the drawing: it holds more shapes than this computer's "
                                         "memory allows in one drawing (1000, a group counting as one shape).");
    const QString asked = file + QStringLiteral(" holds shapes that are not in the drawing:");
    EXPECT_EQ(told(), QStringList{limit});
    EXPECT_EQ(caption(), "Quorvel [groups.qrvl]");

    // Save, declined: nothing written, nothing changed.
    prompter->answer(mb::No);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(told(), (QStringList{limit, asked}));
    EXPECT_EQ(readAll(file), bytes);
    EXPECT_EQ(caption(), "Quorvel [groups.qrvl]");

    // A change, then a close and an Open: each asks to save the changes,
    // and Yes comes to the same question; No there keeps the drawing open.
    drawRectangle({100, 100}, {300, 250});
    ASSERT_EQ(shapeCount(), 501);
    prompter->answer(mb::Yes);
    prompter->answer(mb::No);
    w->close();
    EXPECT_TRUE(w->isVisible());
    prompter->answer(mb::Yes);
    prompter->answer(mb::No);
    trigger("mnuFileOpen"); // no file dialog: none is answered
    EXPECT_EQ(told(), (QStringList{limit, asked, kSaveQuestion, asked, kSaveQuestion, asked}));
    EXPECT_EQ(readAll(file), bytes);
    EXPECT_EQ(shapeCount(), 501);
    EXPECT_EQ(caption(), "Quorvel*[groups.qrvl]");

    // Yes: the file holds the drawing as it is, and asks no more.
    prompter->answer(mb::Yes);
    trigger("mnuFileSave");
    EXPECT_EQ(caption(), "Quorvel [groups.qrvl]");
    EXPECT_EQ(readAll(file).count("Scene("), 501);
    drawRectangle({400, 400}, {500, 450});
    trigger("mnuFileSave");
    EXPECT_EQ(prompter->requests.size(), 7);
    EXPECT_EQ(readAll(file).count("RectAngle("), 2 * 2);
}

TEST_F(IncompleteDrawingSave, NewForgetsTheFileSoASaveUnderItsNameAsksNothingOfShapesLeftOut)
{
    const testsupport::MachineMemory machine(testsupport::MachineMemory::ForShapes(1000, ShapeGroup::CheapestShapeBytes));
    const QString file = path(QStringLiteral("groups.qrvl"));
    writeAll(file, testsupport::compactGroupsDrawing(700, 794, 1124));
    dialogs->answerFiles({file});
    prompter->answer(mb::OK);
    trigger("mnuFileOpen");
    ASSERT_EQ(shapeCount(), 500);

    // Nothing changed: New asks nothing but the page's size.
    const auto pageDialog = drivePageDialog(true);
    trigger("mnuFileNew");
    EXPECT_TRUE(*pageDialog);
    ASSERT_EQ(shapeCount(), 0);
    drawRectangle({100, 100}, {300, 250});
    dialogs->answerFiles({file});
    prompter->answer(mb::Yes); // replace the file that is there
    trigger("mnuFileSaveAs");
    ASSERT_EQ(told().size(), 2);
    EXPECT_FALSE(told().last().contains(QStringLiteral("holds shapes that are not in the drawing"))) << told().last().toStdString();
    EXPECT_EQ(caption(), QStringLiteral("Quorvel [%1]").arg(file));
    const QByteArray saved = readAll(file);
    EXPECT_EQ(saved.count("Scene("), 1);
    EXPECT_EQ(saved.count("RectAngle("), 2);
}
