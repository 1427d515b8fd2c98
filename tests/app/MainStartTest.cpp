// The window's start and end: the launch counter in "sat.txt", the load
// with a drawing named on the command line, stored settings that cannot be
// used, the layout of a window shrunk to nothing, and closing with the
// user's clipboard.
#include "MainWindowFixture.h"

#include "app/SplashWindow.h"
#include "app/WebAddresses.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QPointer>

using namespace mainwindowtest;

namespace {

// Answers every message box with `answer` and notes whether the splash
// window was still on the screen when it was asked.
class SplashWatchingPrompter : public platform::Prompter {
public:
    // Installs itself as the platform's prompter for its own lifetime, and the destructor installs
    // nullptr, so an instance must live only inside the scope whose questions it answers.
    explicit SplashWatchingPrompter(int answer) : answer_(answer) { platform::Prompter::install(this); }
    ~SplashWatchingPrompter() override { platform::Prompter::install(nullptr); }
    // Records the text, then scans every top-level widget at the moment of the question for a
    // visible SplashWindow; the style and title are ignored and the fixed answer is returned.
    int msgBox(const QString& text, int, const QString&) override
    {
        texts << text;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<SplashWindow*>(top) && top->isVisible()) splashShown = true;
        return answer_;
    }
    // Any input request gets an empty string.
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList texts;
    // Once set, this flag is never cleared, so a single sighting during any question marks the
    // whole run.
    bool splashShown = false;

private:
    int answer_;
};

} // namespace

class MainStart : public MainWindowFixture {
protected:
    QString sat() const { return programFile(QStringLiteral("sat.txt")); }
    // The file and a directory of the same name are both removed, because one test turns the
    // counter's path into a directory; this happens before the fixture's own teardown.
    void TearDown() override
    {
        QFile::remove(sat());
        QDir(sat()).removeRecursively();
        MainWindowFixture::TearDown();
    }
};

TEST_F(MainStart, LaunchCounterCountsAndAsksEveryNinthStart)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> before; // nothing: no file
        int answer;                       // 0: no question expected
        std::optional<QByteArray> after;  // nothing: not looked at
        bool pageOpened;
    };
    // Traced from the rows: " 8 " becomes " 9 "; " 9 " asks the question and writes "1\r\n"
    // whatever the answer; "9" without blanks does not ask and becomes " 10 "; only the first line
    // is read; a missing file is never created.
    const Case cases[] = {
        {"eight", QByteArray(" 8 \r\n"), 0, QByteArray(" 9 \r\n"), false},
        {"nine, yes", QByteArray(" 9 \r\n"), mb::Yes, QByteArray("1\r\n"), true},
        {"nine, no", QByteArray(" 9 \r\n"), mb::No, QByteArray("1\r\n"), false},
        {"after the question", QByteArray("1\r\n"), 0, QByteArray(" 2 \r\n"), false},
        {"nine without blanks", QByteArray("9\r\n"), 0, QByteArray(" 10 \r\n"), false},
        {"ten", QByteArray(" 10 \r\n"), 0, QByteArray(" 11 \r\n"), false},
        {"only the first line counts", QByteArray(" 3 \r\n 9 \r\n"), 0, QByteArray(" 4 \r\n"), false},
        {"no file", std::nullopt, 0, std::nullopt, false},
        {"empty file", QByteArray(""), 0, QByteArray(""), false},
        {"garbage", QByteArray("\x01\xFFzz\r\nxx"), 0, std::nullopt, false},
        {"huge number", QByteArray("99999999999999999999\r\n"), 0, std::nullopt, false},
    };
    // One window serves every case, so everything a case looks at is reset inside the loop.
    openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps the previous case's count from leaking into this one.
        QFile::remove(sat());
        if (c.before) writeAll(sat(), *c.before);
        prompter->requests.clear();
        opened.clear();
        // An answer is scripted only for the cases that expect the question.
        if (c.answer) prompter->answer(c.answer);
        w->LaunchCounter();
        if (c.answer) {
            ASSERT_EQ(prompter->requests.size(), 1);
            EXPECT_EQ(prompter->requests[0].text, "Check for Update?");
            EXPECT_EQ(prompter->requests[0].title, "Update");
            EXPECT_EQ(prompter->requests[0].style, mb::YesNo + mb::Question);
        } else {
            EXPECT_TRUE(prompter->requests.isEmpty());
        }
        if (c.after) {
            EXPECT_EQ(readAll(sat()), *c.after);
        }
        if (!c.before) {
            EXPECT_FALSE(QFile::exists(sat()));
        }
        // Only a Yes opens a page, and only the product page, once.
        EXPECT_EQ(opened, c.pageOpened ? QList<QUrl>{QUrl(WebAddresses::ProductPage())} : QList<QUrl>{});
    }

    // A counter that cannot be read is passed over.
    QFile::remove(sat());
    // A directory at the counter's path makes it unreadable; the counter must not ask and must
    // leave the directory in place.
    ASSERT_TRUE(QDir().mkpath(sat()));
    w->LaunchCounter();
    EXPECT_TRUE(prompter->requests.isEmpty());
    EXPECT_TRUE(QFileInfo(sat()).isDir());
}

TEST_F(MainStart, ACountThatCannotBeWrittenLeavesTheOldOne)
{
    openWindow();
    writeAll(sat(), " 5 \r\n");
    {
        // While `full` exists, writing the counter fails; leaving the block gives the room back.
        testsupport::FileSizeLimit full(2);
        w->LaunchCounter();
    }
    EXPECT_EQ(readAll(sat()), " 5 \r\n");
    // The filter includes hidden files, so a leftover temporary sibling such as "sat.txt.tmp"
    // would show up here.
    EXPECT_EQ(QDir(QFileInfo(sat()).path()).entryList({"sat.txt*"}, QDir::Files | QDir::Hidden), QStringList{"sat.txt"});
    // With room again the count goes on from it.
    w->LaunchCounter();
    EXPECT_EQ(readAll(sat()), " 6 \r\n");
}

TEST_F(MainStart, TheSplashWindowIsGoneBeforeTheUpdateQuestion)
{
    openWindow();
    // The fixture's prompter is dropped so that the watcher installed next is the one asked.
    prompter.reset();
    SplashWatchingPrompter watcher(mb::No);
    QPointer<SplashWindow> splash = new SplashWindow;
    // With WA_DeleteOnClose, closing the splash deletes it, and the QPointer then reads null, so
    // the final delete is harmless either way.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(splash->isVisible());
    writeAll(sat(), " 9 \r\n");
    w->LaunchCounter();
    EXPECT_EQ(watcher.texts, QStringList{"Check for Update?"});
    EXPECT_FALSE(watcher.splashShown);
    EXPECT_EQ(readAll(sat()), "1\r\n");
    delete splash.data();
}

TEST_F(MainStart, TheLoadOpensTheDrawingNamedOnTheCommandLine)
{
    const QString plan = path("plan.qrvl"), bad = path("bad.qrvl");
    writeDrawing(plan, {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40))});
    writeAll(bad, "no drawing at all");
    struct Case {
        QString commandLine;
        bool opens;
        bool reportsError;
    };
    // Quoted or blank-padded paths still open; a missing file fails silently; an unreadable
    // drawing gives exactly one message, answered with OK; an empty command line opens nothing.
    const Case cases[] = {
        {plan, true, false},
        {"\"" + plan + "\"", true, false},
        {"  " + plan + " ", true, false},
        {path("missing.qrvl"), false, false},
        {"\"" + path("missing.qrvl") + "\"", false, false},
        {bad, false, true},
        {QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        // The old window is destroyed before the model is reset, and the stored MRU list is
        // removed so that RecentFiles starts empty in each case.
        w.reset();
        resetModel();
        platform::sys::Settings::remove("MRU");
        prompter->requests.clear();
        if (c.reportsError) prompter->answer(mb::OK);
        w = std::make_unique<MainWindow>();
        w->Form_Load(c.commandLine);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isMaximized());
        EXPECT_EQ(prompter->requests.size(), c.reportsError ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(caption(), "Quorvel [plan.qrvl]");
            EXPECT_EQ(shapeCount(), 2);
            EXPECT_EQ(w->RecentFiles, QStringList{plan});
        } else {
            EXPECT_EQ(caption(), "Quorvel ");
            EXPECT_EQ(shapeCount(), 0);
            EXPECT_TRUE(w->RecentFiles.isEmpty());
        }
        // Whether the load succeeds or fails, the document is left clean.
        EXPECT_FALSE(Document::IsDirty);
    }
}

TEST_F(MainStart, TheKeysActOnTheDrawingFromTheStart)
{
    // Before any click on the page: the toolbar's buttons take no keyboard,
    // so the keys go wherever the window put it as it opened.
    const QString plan = path("plan.qrvl");
    writeDrawing(plan, {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40))});
    w = std::make_unique<MainWindow>();
    w->Form_Load(plan);
    ASSERT_EQ(shapeCount(), 2);
    // Delete and Ctrl+Z are sent with no click on the page, so they reach the drawing only through
    // wherever the window put the focus when it opened.
    clickButton(w->arrangeToolbar, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 0);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shapeCount(), 2);
}

TEST_F(MainStart, StoredSettingsThatCannotBeUsedFallBackToTheDefaults)
{
    struct Case {
        const char* scaleMode; // nullptr: not stored
        const char* cross;
        const char* ruler;
        short unit;
        bool crossOn, rulerOn;
    };
    // Reading the rows: the scale mode is accepted only as 5 or 6, blanks trimmed, and anything
    // else falls back to 3; the booleans are on only for "True" in any case, so "yes", "1" and
    // "Truth" count as off.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 3, false, false},
        {"6", "True", "True", 6, true, true},
        {" 5 ", "true", "False", 5, true, false},
        {"abc", "yes", "1", 3, false, false},
        {"4", "", "-1", 3, false, false},
        {"5.5", "Truth", "TRUE", 3, false, true},
        {"70000", "False", "x", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleMode ? c.scaleMode : "none");
        w.reset();
        resetModel();
        // Zeroing the mode first means a value left over from the previous case cannot pass the
        // check.
        Document::UnitScaleMode = 0;
        for (const char* section : {"Main", "MOUSE", "DRAWCONTROL"}) platform::sys::Settings::remove(section);
        if (c.scaleMode) platform::sys::Settings::save("Main", "ScaleMode", c.scaleMode);
        if (c.cross) platform::sys::Settings::save("MOUSE", "CROSS", c.cross);
        if (c.ruler) platform::sys::Settings::save("DRAWCONTROL", "DrawRuler", c.ruler);
        openWindow();
        EXPECT_EQ(Document::UnitScaleMode, c.unit);
        EXPECT_EQ(canvas()->CrossMouse(), c.crossOn);
        EXPECT_EQ(item("mnuCrossHairs")->isChecked(), c.crossOn);
        EXPECT_EQ(canvas()->DrawRuler(), c.rulerOn);
        EXPECT_EQ(item("mnuRuler")->isChecked(), c.rulerOn);
        // Zoom All refreshes panel 5, whose text must end in the page unit for the resulting mode.
        clickButton(w->zoomToolbar, 2);
        EXPECT_TRUE(panel(5).endsWith(MainWindow::ScalePage(c.unit))) << panel(5).toStdString();
    }
}

TEST_F(MainStart, AWindowShrunkToNothingKeepsTheSmallestCanvasAndWorks)
{
    openWindow();
    // Each size, down to zero, is clamped to the same minimum: the canvas stays 200 wide and 200 -
    // 37 = 163 high.
    for (QSize size : {QSize(133, 133), QSize(1, 1), QSize(0, 0)}) {
        w->resize(size);
        QApplication::processEvents();
        // 3000 twips wide, 3000 less the colour strip's height high.
        EXPECT_EQ(canvas()->width(), 200) << size.width();
        EXPECT_EQ(canvas()->height(), 200 - 37) << size.width();
        EXPECT_EQ(w->ColorStrip->height(), 37);
        // The colour strip sits directly below the canvas with no gap.
        EXPECT_EQ(w->ColorStrip->y(), canvas()->geometry().bottom() + 1);
    }
    // Drawing and select-all on the clamped canvas show that it still takes input.
    clickButton(w->zoomToolbar, 4);
    addRectangle(10, 10, 60, 40);
    trigger("mnuselectall");
    EXPECT_EQ(Document::Selection.Count(), 1);

    w->resize(900, 700);
    QApplication::processEvents();
    const QWidget* client = w->centralWidget();
    // Once the window is large, the canvas starts 27 pixels from the client's left and 54 from its
    // top, and stretches to the right edge.
    EXPECT_EQ(canvas()->x(), 27);
    EXPECT_EQ(canvas()->y(), 54);
    EXPECT_EQ(canvas()->width(), client->width() - 27);
    EXPECT_EQ(w->StatusLine->geometry().bottom(), client->height() - 1);
    // The status line ends at the client's bottom, and the colour strip sits directly above it.
    EXPECT_EQ(w->ColorStrip->y() + w->ColorStrip->height(), w->StatusLine->y());
}

TEST_F(MainStart, ClosingLeavesTheUsersClipboardAlone)
{
    openWindow();
    const QString users = QStringLiteral("Polygon( from another program )");
    platform::sys::Clipboard::setText(users);
    drawRectangle({100, 100}, {300, 250});

    // Cancel at the save question keeps the window open, and the clipboard must be untouched even
    // so.
    prompter->answer(mb::Cancel);
    trigger("mnuFileExit");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(platform::sys::Clipboard::text(), users);

    prompter->answer(mb::No);
    trigger("mnuFileExit");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(platform::sys::Clipboard::text(), users);
    // There were two exit attempts, and each asked the save question exactly once.
    EXPECT_EQ(prompter->requests.size(), 2);
}
