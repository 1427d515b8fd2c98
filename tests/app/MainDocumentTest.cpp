// The document as the user sees it: the caption and its change mark, New,
// Open, Save and Save As, the save question before every command that
// replaces or closes the drawing, the recent-files list and its stored
// keys, and undo after a save.
#include "MainWindowFixture.h"

using namespace mainwindowtest;

namespace {

// The exact wording of the save question. Every test that checks a prompt compares against this
// text, so a change to the program's wording must be copied here.
const QString kSaveQuestion = QStringLiteral("The data has been modified. Do you want to save the changes?");

// Rectangles in a drawing file.
int rectanglesIn(const QString& file)
{
    // Counts the "IsBox(True)" markers in the raw file text. The tests read each marker as one
    // rectangle, so the count tells which drawing a file holds.
    return int(readAll(file).count("IsBox(True)"));
}

} // namespace

// Every test starts from a freshly opened window holding an untitled, unchanged drawing.
class MainDocument : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The base set-up runs first, so the window opens on what it has prepared.
        openWindow();
    }
    // The file answer is queued before the command runs, because the scripted dialogs hand out
    // answers in the order they were queued. Any save question that Open asks first needs its own
    // answer queued on the prompter beforehand.
    void openByDialog(const QString& file)
    {
        dialogs->answerFiles({file});
        trigger("mnuFileOpen");
    }
    QStringList questions() const
    {
        QStringList out;
        // The text of every prompt shown so far, in the order it was asked.
        for (const auto& r : prompter->requests) out << r.text;
        return out;
    }
    // The recent-file items of the File menu as shown: "&1 path", ...
    QStringList recentItems() const
    {
        QStringList out;
        for (int i = 1; i <= 4; ++i)
            if (QAction* a = w->MenuItem(QStringLiteral("mnuFileMRU%1").arg(i)); a && a->isVisible()) out << a->text();
        return out;
    }
};

TEST_F(MainDocument, CaptionAndSaveFollowTheDocumentStates)
{
    EXPECT_EQ(caption(), "Quorvel ");
    EXPECT_FALSE(enabled("mnuFileSave"));

    // In the caption the star is the change mark and the empty brackets mean the drawing has no
    // name yet.
    drawRectangle({100, 100}, {300, 250});
    EXPECT_EQ(caption(), "Quorvel*[]");
    EXPECT_TRUE(Document::IsDirty);

    // The save button of a drawing without a name runs Save As; the caption
    // then shows the full path.
    const QString plan = path("plan.qrvl");
    dialogs->answerFiles({plan});
    // Edit toolbar button 3 is the save button. With no name it must open exactly one Save dialog
    // that offers the drawing extension, and afterwards the file holds the single rectangle.
    clickButton(w->editToolbar, 3);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].kind, Kind::Save);
    EXPECT_EQ(dialogs->requests[0].file.defaultExt, "qrvl");
    EXPECT_EQ(rectanglesIn(plan), 1);
    EXPECT_EQ(caption(), "Quorvel [" + plan + "]");
    EXPECT_TRUE(enabled("mnuFileSave"));
    EXPECT_FALSE(Document::IsDirty);
    EXPECT_EQ(w->RecentFiles, QStringList{plan});

    drawRectangle({400, 400}, {500, 450});
    EXPECT_EQ(caption(), "Quorvel*[" + plan + "]");
    // Ctrl+S on a named drawing writes straight to its file. The dialog count staying at one
    // proves that no Save As was shown.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->requests.size(), 1); // no second dialog
    EXPECT_EQ(rectanglesIn(plan), 2);
    EXPECT_EQ(caption(), "Quorvel [" + plan + "]");

    // New on a clean drawing asks nothing.
    const auto pageDialog = drivePageDialog(true);
    // The page dialog is scripted to be accepted before Ctrl+N. The flag it returns is checked
    // afterwards to show that the dialog was actually driven.
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(*pageDialog);
    EXPECT_TRUE(prompter->requests.isEmpty());
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(caption(), "Quorvel []");
    EXPECT_FALSE(enabled("mnuFileSave"));
    EXPECT_EQ(w->RecentFiles, QStringList{plan});
    // A new drawing starts with one snapshot only, so Undo is off and the drawing is not marked as
    // changed.
    EXPECT_FALSE(enabled("mnuEditUndo"));

    // Opened, the caption shows the file name alone; the list keeps the path.
    openByDialog(plan);
    // The newest dialog request must be the Open dialog, not another Save.
    EXPECT_EQ(dialogs->requests.last().kind, Kind::Open);
    EXPECT_EQ(shapeCount(), 2);
    EXPECT_EQ(caption(), "Quorvel [plan.qrvl]");
    EXPECT_EQ(w->RecentFiles, QStringList{plan});
    // One snapshot: nothing to undo.
    EXPECT_FALSE(enabled("mnuEditUndo"));
    // With only the loaded snapshot, Ctrl+Z changes nothing and does not set the change mark.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shapeCount(), 2);
    EXPECT_FALSE(Document::IsDirty);
}

TEST_F(MainDocument, CancelInThePageDialogOfNewKeepsTheDrawingAndItsName)
{
    const QString plan = path("plan.qrvl");
    writeDrawing(plan, {QRect(QPoint(10, 10), QPoint(60, 40))});
    w->OpenDraw(plan, "plan.qrvl");
    // This time the page dialog is scripted to be cancelled, so New must give up and leave
    // everything as it was.
    const auto pageDialog = drivePageDialog(false);
    trigger("mnuFileNew");
    EXPECT_TRUE(*pageDialog);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(canvas()->Filename(), plan);
    EXPECT_EQ(caption(), "Quorvel [plan.qrvl]");
    EXPECT_TRUE(enabled("mnuFileSave"));
}

// New, Open, a recent file and closing, each with every answer to the save
// question, on a named and on an untitled drawing.
TEST_F(MainDocument, SaveQuestionBeforeEveryCommandThatReplacesOrClosesTheDrawing)
{
    enum Command { New, Open, Recent, Close };
    struct Case {
        Command command;
        bool named;
        int answer;
        // This flag only matters for untitled drawings answered Yes. There, Yes leads to a Save As
        // dialog instead of a plain save.
        bool saveAsAnswered; // untitled and Yes: the Save As dialog chooses a file or is cancelled
    };
    std::vector<Case> cases;
    // Builds 4 × 5 = 20 cases. Each command gets the three answers on a named drawing, plus two
    // untitled Yes cases: one where Save As picks a file and one where it is cancelled.
    for (Command c : {New, Open, Recent, Close}) {
        for (int a : {mb::Yes, mb::No, mb::Cancel}) cases.push_back({c, true, a, false});
        cases.push_back({c, false, mb::Yes, true});
        cases.push_back({c, false, mb::Yes, false});
    }
    // These names are indexed by the Command value, so their order must match the enum.
    const char* const names[] = {"New", "Open", "Recent", "Close"};

    const QString doc = path("doc.qrvl"), other = path("other.qrvl"), saved = path("saved.qrvl");
    for (const Case& c : cases) {
        const std::string what = std::string(names[c.command]) + (c.named ? " named " : " untitled ") +
                                 std::to_string(c.answer) + (c.saveAsAnswered ? " saved as" : "");
        SCOPED_TRACE(what);
        // Both files are rewritten in every case. doc holds one rectangle and other holds two, so
        // later counts show which file was saved and which was opened.
        writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
        writeDrawing(other, {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40))});
        QFile::remove(saved);
        // Clearing the stored list makes the recent item positions predictable for the Recent
        // command.
        platform::sys::Settings::remove("MRU");
        // The window and the model are rebuilt so that no state from the previous case carries
        // over.
        w.reset();
        resetModel();
        // Each restores what was installed before it, so the old ones go first.
        prompter.reset();
        dialogs.reset();
        // Fresh scripted prompter and dialogs make every case start with empty queues and no
        // recorded requests.
        prompter = std::make_unique<platform::testing::ScriptedPrompter>();
        dialogs = std::make_unique<platform::testing::ScriptedDialogs>();
        openWindow();

        // Opening other first puts it in the recent list. A named doc opened after it pushes other
        // down to item 2, while an untitled drawing leaves it at item 1.
        w->OpenDraw(other, "other.qrvl");
        if (c.named) {
            w->OpenDraw(doc, "doc.qrvl");
        } else {
            drivePageDialog(true);
            trigger("mnuFileNew");
            ASSERT_EQ(caption(), "Quorvel []");
        }
        // One more rectangle makes the drawing dirty. A named doc then holds two rectangles in
        // memory, an untitled drawing one.
        drawRectangle({100, 100}, {300, 250});
        ASSERT_TRUE(Document::IsDirty);
        const int shapesBefore = shapeCount();
        const QString captionBefore = caption();
        // Earlier prompts are cleared so that only the command's own save question is counted.
        prompter->requests.clear();

        prompter->answer(c.answer);
        if (!c.named && c.answer == mb::Yes) {
            if (c.saveAsAnswered)
                dialogs->answerFiles({saved});
            else
                dialogs->answerCancel();
        }
        // The command goes ahead on No, or on Yes when the save finished. Example: untitled, Yes,
        // Save As cancelled gives false, so the drawing must stay.
        const bool goesOn = c.answer == mb::No || (c.answer == mb::Yes && (c.named || c.saveAsAnswered));
        std::shared_ptr<bool> pageDialog;
        // The page dialog and the Open file are queued only when the command goes ahead. The zero
        // pending check below then proves every queued answer was used and none was left over.
        if (goesOn && c.command == New) pageDialog = drivePageDialog(true);
        if (goesOn && c.command == Open) dialogs->answerFiles({other});

        switch (c.command) {
        case New: trigger("mnuFileNew"); break;
        case Open: trigger("mnuFileOpen"); break;
        // The item that shows other.qrvl.
        case Recent: trigger(c.named ? "mnuFileMRU2" : "mnuFileMRU1"); break;
        case Close: trigger("mnuFileExit"); break;
        }

        // Exactly one question, with the Yes/No/Cancel buttons and the information style.
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_EQ(prompter->requests[0].text, kSaveQuestion);
        EXPECT_EQ(prompter->requests[0].style, mb::YesNoCancel + mb::Information);
        EXPECT_EQ(dialogs->pending(), 0);
        // doc gains its second rectangle only when it is named and the answer is Yes. In every
        // other case the file keeps its single rectangle.
        EXPECT_EQ(rectanglesIn(doc), c.named && c.answer == mb::Yes ? 2 : 1);
        // saved exists only when Save As chose it, and it then holds the untitled drawing's one
        // rectangle.
        EXPECT_EQ(QFile::exists(saved), c.saveAsAnswered);
        if (c.saveAsAnswered) {
            EXPECT_EQ(rectanglesIn(saved), 1);
        }

        // A refused command leaves the window, the shapes, the caption and the change mark exactly
        // as they were before it.
        if (!goesOn) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(shapeCount(), shapesBefore);
            EXPECT_EQ(caption(), captionBefore);
            EXPECT_TRUE(Document::IsDirty);
            continue;
        }
        switch (c.command) {
        case New:
            EXPECT_TRUE(*pageDialog);
            EXPECT_EQ(shapeCount(), 0);
            EXPECT_EQ(caption(), "Quorvel []");
            break;
        case Open:
        case Recent:
            EXPECT_EQ(shapeCount(), 2);
            EXPECT_EQ(caption(), "Quorvel [other.qrvl]");
            // The opened file moves to the top of the recent list.
            EXPECT_EQ(w->RecentFiles.value(0), other);
            break;
        case Close: EXPECT_FALSE(w->isVisible()); break;
        }
        // Close is left out here because the window is gone.
        if (c.command != Close) {
            EXPECT_FALSE(Document::IsDirty);
        }
    }
}

TEST_F(MainDocument, SaveAsAsksBeforeReplacingAFile)
{
    const QString there = path("there.qrvl");
    writeAll(there, "kept");
    drawRectangle({100, 100}, {300, 250});

    // No: the dialog comes back, and is cancelled.
    prompter->answer(mb::No);
    // Two dialog answers are queued: first the existing file, then Cancel for the dialog that
    // comes back after No.
    dialogs->answerFiles({there});
    dialogs->answerCancel();
    trigger("mnuFileSaveAs");
    ASSERT_EQ(prompter->requests.size(), 1);
    // The question names the file alone, and its two lines are joined by CR LF.
    EXPECT_EQ(prompter->requests[0].text, "there.qrvl already exists.\r\nDo you want to replace it?");
    // Two dialogs means the first dialog plus its return after No.
    EXPECT_EQ(dialogs->requests.size(), 2);
    EXPECT_EQ(readAll(there), "kept");
    EXPECT_EQ(caption(), "Quorvel*[]");
    EXPECT_TRUE(Document::IsDirty);

    // Yes replaces the file, so its "kept" text gives way to a drawing with one rectangle.
    prompter->answer(mb::Yes);
    dialogs->answerFiles({there});
    trigger("mnuFileSaveAs");
    EXPECT_EQ(prompter->requests.size(), 2);
    EXPECT_EQ(rectanglesIn(there), 1);
    EXPECT_EQ(caption(), "Quorvel [" + there + "]");
    EXPECT_FALSE(Document::IsDirty);
}

TEST_F(MainDocument, AFileThatCannotBeOpenedChangesNothing)
{
    const QString doc = path("doc.qrvl"), bad = path("bad.qrvl");
    writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
    writeAll(bad, "this is no drawing");
    w->OpenDraw(doc, "doc.qrvl");
    drawRectangle({100, 100}, {300, 250});

    // The answers are used in order: first the save question, then the error the canvas reports on
    // the unreadable file.
    prompter->answer(mb::No); // do not save
    prompter->answer(mb::OK); // the canvas's loading error
    openByDialog(bad);
    EXPECT_EQ(prompter->requests.size(), 2);
    // Two shapes means doc's rectangle plus the drawn one. The failed open must not touch the
    // drawing, its name, the recent list or the change mark.
    EXPECT_EQ(shapeCount(), 2);
    EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
    EXPECT_EQ(canvas()->Filename(), doc);
    EXPECT_EQ(w->RecentFiles, QStringList{doc});
    EXPECT_TRUE(Document::IsDirty);
}

TEST_F(MainDocument, RecentFilesAfterASeriesOfOpens)
{
    // Both "a" and "A" are written, so the later step can show that names differing only in letter
    // case are kept apart in the list.
    for (const char* n : {"a", "b", "c", "d", "e", "A"})
        writeDrawing(path(QString::fromLatin1(n) + ".qrvl"), {QRect(QPoint(10, 10), QPoint(60, 40))});
    // Maps a short name to its full path in the test directory.
    auto p = [&](const char* n) { return path(QString::fromLatin1(n) + ".qrvl"); };

    struct Step {
        const char* open; // a file by the Open command, or "#i" for recent item i
        QStringList list;
    };
    const std::vector<Step> steps = {
        {"a", {p("a")}},
        {"b", {p("b"), p("a")}},
        {"a", {p("a"), p("b")}}, // moved to the top, no duplicate
        {"c", {p("c"), p("a"), p("b")}},
        {"d", {p("d"), p("c"), p("a"), p("b")}},
        {"e", {p("e"), p("d"), p("c"), p("a")}}, // the oldest goes
        {"A", {p("A"), p("e"), p("d"), p("c")}}, // letter case counts
        {"#3", {p("d"), p("A"), p("e"), p("c")}},
        {"#4", {p("c"), p("d"), p("A"), p("e")}},
    };
    // The separator in front of the recent items stays hidden while the list is empty.
    EXPECT_FALSE(item("mnuFileMRU0")->isVisible());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.open);
        // "#3" triggers mnuFileMRU3. The digit after '#' picks the item, and that file moves to
        // the top of the list.
        if (s.open[0] == '#')
            trigger(QStringLiteral("mnuFileMRU%1").arg(s.open[1]).toLatin1().constData());
        else
            openByDialog(p(s.open));
        EXPECT_EQ(w->RecentFiles, s.list);
        // Storage always holds four entries, so the expected list is padded with empty strings
        // after the listed files.
        QStringList stored = s.list;
        while (stored.size() < 4) stored << QString();
        EXPECT_EQ(storedRecentFiles(), stored);
        QStringList items;
        // Each menu item shows "&N " followed by the full path, numbered from 1.
        for (int i = 0; i < s.list.size(); ++i) items << QStringLiteral("&%1 ").arg(i + 1) + s.list[i];
        EXPECT_EQ(recentItems(), items);
        EXPECT_TRUE(item("mnuFileMRU0")->isVisible());
    }
    EXPECT_TRUE(prompter->requests.isEmpty());
    // The last step reopened c through recent item 4.
    EXPECT_EQ(caption(), "Quorvel [c.qrvl]");

    // The next start reads the same list back.
    w.reset();
    resetModel();
    openWindow();
    EXPECT_EQ(w->RecentFiles, steps.back().list);
    EXPECT_EQ(recentItems().size(), 4);
}

TEST_F(MainDocument, StoredRecentFilesAreTakenAsTheyAreAndAGoneFileStaysListed)
{
    const QString gone = path("gone.qrvl"), kept = path("kept.qrvl");
    writeDrawing(kept, {QRect(QPoint(10, 10), QPoint(60, 40))});
    // The four stored keys hold a missing file, an empty entry and the same file twice.
    platform::sys::Settings::save("MRU", "1", gone);
    platform::sys::Settings::save("MRU", "2", "");
    platform::sys::Settings::save("MRU", "3", kept);
    platform::sys::Settings::save("MRU", "4", kept);
    w.reset();
    resetModel();
    openWindow();
    // The empty entry is dropped, while the duplicate and the missing file are both kept as they
    // were stored.
    EXPECT_EQ(w->RecentFiles, (QStringList{gone, kept, kept}));
    EXPECT_EQ(recentItems(), (QStringList{"&1 " + gone, "&2 " + kept, "&3 " + kept}));

    // Opening the missing file brings up the canvas's load error, answered OK. The drawing stays
    // untitled and the list is left unchanged.
    prompter->answer(mb::OK); // the canvas's loading error
    trigger("mnuFileMRU1");
    EXPECT_EQ(prompter->requests.size(), 1);
    EXPECT_EQ(caption(), "Quorvel ");
    EXPECT_EQ(w->RecentFiles, (QStringList{gone, kept, kept}));

    // Item 2 opens kept and moves it to the top. Both copies of it merge into one, so the list
    // becomes kept, gone.
    trigger("mnuFileMRU2");
    EXPECT_EQ(caption(), "Quorvel [kept.qrvl]");
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(w->RecentFiles, (QStringList{kept, gone}));
    // Storage is padded to four entries, with the emptied slots stored as empty strings.
    EXPECT_EQ(storedRecentFiles(), (QStringList{kept, gone, "", ""}));
    // The list never shrinks on screen while the program runs.
    EXPECT_EQ(recentItems().size(), 3);
}

TEST_F(MainDocument, UndoAfterASaveMarksTheDrawingAndClosingAsks)
{
    drawRectangle({100, 100}, {300, 250});
    const QString plan = path("plan.qrvl");
    dialogs->answerFiles({plan});
    trigger("mnuFileSaveAs");
    ASSERT_FALSE(Document::IsDirty);

    // Undoing past the saved state sets the change mark again, even though the file on disk is
    // unchanged.
    trigger("mnuEditUndo");
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_EQ(caption(), "Quorvel*[" + plan + "]");
    prompter->answer(mb::Cancel);
    // With Cancel answered to the save question, close() returns false and the window stays open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(questions(), QStringList{kSaveQuestion});
    EXPECT_TRUE(w->isVisible());

    // Redo marks it too: a save then clears the mark.
    key(Qt::Key_S, Qt::ControlModifier);
    // The save clears the mark first. Redo then sets it again because it moves away from the saved
    // state.
    trigger("mnuEditRedo");
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_EQ(caption(), "Quorvel*[" + plan + "]");
}
