// Two commands a user meets first: Save on a drawing that has no file yet
// (Ctrl+S and the Save button run Save As, though the menu item is greyed),
// and Select All / UnSelect all from every entry point, after which the
// commands that need a selection are on, or off again.
#include "MainWindowFixture.h"

using namespace mainwindowtest;

namespace {

int rectanglesIn(const QString& file)
{
    return int(readAll(file).count("IsBox(True)"));
}

} // namespace

class SaveAndSelectAll : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
    }
    // A new window on an empty, untitled drawing.
    void reopenWindow()
    {
        w.reset();
        resetModel();
        openWindow();
        dialogs->requests.clear();
    }
};

TEST_F(SaveAndSelectAll, SaveOnAnUntitledDrawingRunsSaveAsFromTheKeyAndTheButton)
{
    struct EntryPoint {
        const char* what;
        std::function<void()> save;
    };
    const EntryPoint entries[] = {
        {"Ctrl+S", [this] { key(Qt::Key_S, Qt::ControlModifier); }},
        {"the Save button", [this] { clickButton(w->editToolbar, 3); }},
    };
    for (const EntryPoint& e : entries) {
        SCOPED_TRACE(e.what);
        reopenWindow();
        drawRectangle({100, 100}, {300, 250});
        ASSERT_TRUE(Document::IsDirty);
        // The menu table keeps the item greyed while the drawing has no name.
        EXPECT_FALSE(enabled("mnuFileSave"));

        // Cancelled, nothing is written and the drawing stays untitled.
        dialogs->answerCancel();
        e.save();
        ASSERT_EQ(dialogs->requests.size(), 1);
        EXPECT_EQ(dialogs->requests[0].kind, Kind::Save);
        EXPECT_TRUE(Document::IsDirty);
        EXPECT_EQ(caption(), "Quorvel*[]");

        // Asked again, it saves to the chosen file and names the drawing.
        const QString plan = path(QStringLiteral("plan-%1.qrvl").arg(&e - entries));
        dialogs->answerFiles({plan});
        e.save();
        ASSERT_EQ(dialogs->requests.size(), 2);
        EXPECT_EQ(dialogs->requests[1].kind, Kind::Save);
        EXPECT_EQ(dialogs->requests[1].file.defaultExt, "qrvl");
        EXPECT_EQ(rectanglesIn(plan), 1);
        EXPECT_FALSE(Document::IsDirty);
        EXPECT_EQ(caption(), "Quorvel [" + plan + "]");
        EXPECT_TRUE(enabled("mnuFileSave"));

        // Titled, the same key or button saves there without a dialog.
        drawRectangle({400, 400}, {500, 450});
        e.save();
        EXPECT_EQ(dialogs->requests.size(), 2);
        EXPECT_EQ(rectanglesIn(plan), 2);
        EXPECT_FALSE(Document::IsDirty);
        EXPECT_EQ(caption(), "Quorvel [" + plan + "]");
    }
}

// After File, New the drawing is untitled again: Ctrl+S asks for a file
// again, and once the drawing is titled the key saves in place again.
TEST_F(SaveAndSelectAll, CtrlSFollowsTheDrawingBetweenUntitledAndTitled)
{
    const QString first = path("first.qrvl"), second = path("second.qrvl");
    drawRectangle({100, 100}, {300, 250});
    dialogs->answerFiles({first});
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(rectanglesIn(first), 1);

    const auto pageDialog = drivePageDialog(true);
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(*pageDialog);
    ASSERT_FALSE(enabled("mnuFileSave"));
    drawRectangle({100, 100}, {200, 150});
    dialogs->requests.clear();
    dialogs->answerFiles({second});
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(rectanglesIn(second), 1);
    EXPECT_EQ(rectanglesIn(first), 1);

    drawRectangle({400, 400}, {500, 450});
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(rectanglesIn(second), 2);
}

TEST_F(SaveAndSelectAll, SelectAllAndUnselectAllSwitchTheArrangeCommandsFromEveryEntryPoint)
{
    struct EntryPoint {
        const char* what;
        std::function<void()> selectAll, unselectAll;
    };
    const EntryPoint entries[] = {
        {"the menu items", [this] { trigger("mnuselectall"); }, [this] { trigger("mnuunselectall"); }},
        {"Shift+F1 and Shift+F2", [this] { key(Qt::Key_F1, Qt::ShiftModifier); },
         [this] { key(Qt::Key_F2, Qt::ShiftModifier); }},
        {"the arrange buttons", [this] { clickButton(w->arrangeToolbar, 1); },
         [this] { clickButton(w->arrangeToolbar, 2); }},
    };
    addRectangle(10, 10, 60, 40);
    addRectangle(100, 10, 160, 40);
    auto check = [&](const char* when, bool on) {
        for (const char* n : {"mnuArrangeSendToFront", "mnuArrangeSendToBack", "mnuArrangeSendToForward",
                              "mnuArrangeSendToBackward", "mnuTransformClear", "mnuMove", "mnuTransformRotate",
                              "mnuTransformScale", "mnuskew", "mnuReflect"})
            EXPECT_EQ(enabled(n), on) << when << ' ' << n;
        for (int b : {3, 4, 5, 6}) EXPECT_EQ(w->arrangeToolbar->IsButtonEnabled(b), on) << when << " button " << b;
    };
    check("at the start", false);
    for (const EntryPoint& e : entries) {
        SCOPED_TRACE(e.what);
        e.selectAll();
        ASSERT_EQ(Document::Selection.Count(), 2);
        check("after Select All", true);
        e.unselectAll();
        ASSERT_EQ(Document::Selection.Count(), 0);
        check("after UnSelect all", false);
    }
}
