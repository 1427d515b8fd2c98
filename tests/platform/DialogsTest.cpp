// The dialog layer: filter texts, centring, the create and replace questions
// and the current folder, and each real Qt dialog once, driven from a timer.
#include "platform/dlg/Dialogs.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMap>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::ScriptedDialogs;
using platform::testing::ScriptedPrompter;

namespace {

// Creates the file holding one byte. An ASSERT failure here returns from touch only, and the
// calling test carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write("x");
}

// Keeps the process's current folder across a test that may change it.
struct KeepCurrentFolder {
    // Taken when the object is made at the top of a test, and set back whichever way the test
    // ends.
    QString saved = QDir::currentPath();
    ~KeepCurrentFolder() { QDir::setCurrent(saved); }
};

// Runs `act` on the first modal dialog of type T once it shows. A dialog
// that never comes, or an act that leaves it open, is closed after a few
// seconds and fails the test instead of hanging it.
template <class T>
void whenShown(std::function<void(T*)> act)
{
    // The application's, so that it goes at the latest with it when no later
    // event loop lets it delete itself.
    auto* timer = new QTimer(qApp);
    // The lambda captures by value and is not mutable, so the state it changes from tick to tick
    // lives behind shared pointers.
    auto ticks = std::make_shared<int>(0);
    // A QPointer, so that a dialog deleted after closing reads as null rather than dangling.
    auto target = std::make_shared<QPointer<QWidget>>();
    auto done = std::make_shared<bool>(false);
    // deleteLater rather than delete, because stop runs inside the timer's own timeout slot.
    auto stop = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    // With the timer as context, the connection ends when the timer is deleted.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!*done) {
            // done is set before act runs, so if act lets events run, a tick arriving meanwhile
            // does not act a second time on the same dialog.
            if (auto* d = qobject_cast<T*>(modal)) {
                *done = true;
                *target = d;
                act(d);
                return;
            }
        } else if (!*target || !(*target)->isVisible()) {
            stop();
            return;
        }
        // 250 ticks of 20 ms is about five seconds. Rejecting a leftover dialog ends its modal
        // loop, so the test reports the failure instead of hanging.
        if (++*ticks > 250) {
            if (!*done) ADD_FAILURE() << "the dialog never showed";
            if (modal) {
                ADD_FAILURE() << "a dialog stayed open: " << modal->metaObject()->className();
                if (auto* dlg = qobject_cast<QDialog*>(modal)) dlg->reject();
            }
            stop();
        }
    });
    timer->start(20);
}

} // namespace

// A filter text runs description, NUL, patterns, NUL. Patterns are split on ';', trimmed of
// spaces, and joined by spaces in brackets after the description, even a description that already
// has brackets. A missing final NUL still ends the last pair, and a description with no patterns
// is dropped. An empty patterns field ends the list, so Later is never read, and an empty text
// gives no filters.
TEST(Dialogs, FilterTextsBecomeNameFilters)
{
    const QChar nul(0);
    struct Case {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {QString("Image Files") + nul + "*.bmp;*.gif; *.png" + nul, {"Image Files (*.bmp *.gif *.png)"}},
        {QString("Quorvel Files (*.qrvl)") + nul + "*.qrvl" + nul + "All" + nul + "*.*" + nul + nul,
         {"Quorvel Files (*.qrvl) (*.qrvl)", "All (*.*)"}},
        // No closing NUL, a description without patterns, nothing at all.
        {QString("Text") + nul + "*.txt", {"Text (*.txt)"}},
        {QString("Text") + nul + "*.txt" + nul + "Orphan", {"Text (*.txt)"}},
        {QString("Empty") + nul + nul + "Later" + nul + "*.x" + nul, {}},
        {QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFilters(c.filter), c.expected) << qPrintable(c.expected.join('|'));
}

TEST(Dialogs, CentringRoundsHalvesToEven)
{
    struct Case {
        QRect area;
        QSize dialog;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(0, 0, 1024, 768), QSize(400, 300), QPoint(312, 234)},
        // Owner 301 wide, dialog 100: 150.5 - 50 = 100.5 -> 100; 303: 101.5 -> 102.
        {QRect(0, 0, 301, 201), QSize(100, 100), QPoint(100, 50)},
        {QRect(0, 0, 303, 203), QSize(100, 100), QPoint(102, 52)},
        {QRect(50, 40, 301, 101), QSize(100, 50), QPoint(150, 66)},
        // A dialog larger than its owner goes up and left of it.
        {QRect(10, 10, 100, 100), QSize(300, 200), QPoint(-90, -40)},
    };
    for (const Case& c : cases) EXPECT_EQ(centredPosition(c.area, c.dialog), c.expected);
}

TEST(Dialogs, SaveAsksBeforeReplacingOnlyWithItsFlag)
{
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    const QString existing = tmp.filePath("old.qrvl");
    touch(existing);
    // Answers queued on these two are used in order by the Dialogs::instance() calls below, and
    // each request made is recorded.
    ScriptedDialogs dialogs;
    ScriptedPrompter prompter;

    FileRequest r;
    r.fileName = "proposed.qrvl";
    r.flags = ofn::HideReadOnly;
    dialogs.answerFiles({existing});
    // Without OverwritePrompt, an existing name comes back at once and the prompter is never
    // asked.
    EXPECT_EQ(Dialogs::instance().saveFile(r).paths, QStringList{existing});
    EXPECT_TRUE(prompter.requests.isEmpty());

    // With the flag: "No" goes back to the dialog with the name, "Yes" keeps it.
    r.flags = ofn::OverwritePrompt | ofn::HideReadOnly;
    dialogs.requests.clear();
    // Two file answers and two replies are queued: the first reply, No, sends the dialog back, and
    // Yes then accepts the second choice.
    dialogs.answerFiles({existing});
    dialogs.answerFiles({existing});
    prompter.answer(mb::No);
    prompter.answer(mb::Yes);
    const FileResult result = Dialogs::instance().saveFile(r);
    EXPECT_EQ(result.status, FileResult::Status::Chosen);
    EXPECT_EQ(result.paths, QStringList{existing});
    ASSERT_EQ(prompter.requests.size(), 2);
    // The question names only the file, not its folder, and breaks the line with CR LF.
    EXPECT_EQ(prompter.requests[0].text, "old.qrvl already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(prompter.requests[0].style, mb::YesNo | mb::Exclamation);
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests[0].file.fileName, "proposed.qrvl");
    // The reopened dialog starts on the full path the user chose, not on the proposed name.
    EXPECT_EQ(dialogs.requests[1].file.fileName, existing);

    // A new name is not asked about; a cancel is passed on.
    prompter.requests.clear();
    dialogs.answerFiles({tmp.filePath("new.qrvl")});
    EXPECT_EQ(Dialogs::instance().saveFile(r).paths, QStringList{tmp.filePath("new.qrvl")});
    dialogs.answerCancel();
    EXPECT_EQ(Dialogs::instance().saveFile(r).status, FileResult::Status::Cancelled);
    EXPECT_TRUE(prompter.requests.isEmpty());
    // No queued answer is left over, so each call opened exactly as many dialogs as answers were
    // queued for it.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST(Dialogs, OpenAsksBeforeNamingAMissingFileWithItsFlag)
{
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    touch(tmp.filePath("here.bmp"));
    ScriptedDialogs dialogs;
    ScriptedPrompter prompter;

    FileRequest r;
    r.flags = ofn::CreatePrompt | ofn::AllowMultiSelect;
    // With multi-select, the first choice holds one existing and one missing file. Only the
    // missing file is asked about, and after No the dialog reopens on that one name.
    dialogs.answerFiles({tmp.filePath("here.bmp"), tmp.filePath("gone.bmp")});
    dialogs.answerFiles({tmp.filePath("gone.bmp")});
    prompter.answer(mb::No);
    prompter.answer(mb::Yes);
    EXPECT_EQ(Dialogs::instance().openFile(r).paths, QStringList{tmp.filePath("gone.bmp")});
    ASSERT_EQ(prompter.requests.size(), 2);
    EXPECT_EQ(prompter.requests[0].text, "gone.bmp does not exist.\r\nDo you want to create it?");
    EXPECT_EQ(dialogs.requests[1].file.fileName, tmp.filePath("gone.bmp"));

    // Without the flag a missing name comes back as chosen.
    prompter.requests.clear();
    r.flags = 0;
    dialogs.answerFiles({tmp.filePath("gone.bmp")});
    EXPECT_EQ(Dialogs::instance().openFile(r).paths, QStringList{tmp.filePath("gone.bmp")});
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST(Dialogs, ChosenFolderBecomesCurrentUnlessAskedNotTo)
{
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("pics");
    // The canonical form keeps a link in the temporary folder's path from upsetting the comparison
    // with the current path read back.
    const QString pics = QDir(tmp.filePath("pics")).canonicalPath();
    touch(pics + "/a.bmp");
    ScriptedDialogs dialogs;

    FileRequest r;
    QDir::setCurrent(tmp.path());
    // NoChangeDir leaves the current folder where it was set before the open.
    r.flags = ofn::NoChangeDir;
    dialogs.answerFiles({pics + "/a.bmp"});
    Dialogs::instance().openFile(r);
    EXPECT_EQ(QDir::currentPath(), QDir(tmp.path()).canonicalPath());

    r.flags = 0;
    dialogs.answerFiles({pics + "/a.bmp"});
    Dialogs::instance().openFile(r);
    EXPECT_EQ(QDir::currentPath(), pics);

    QDir::setCurrent(tmp.path());
    dialogs.answerFiles({pics + "/b.bmp"});
    // Saving to a name that does not exist yet still moves the current folder to that name's
    // folder.
    Dialogs::instance().saveFile(r);
    EXPECT_EQ(QDir::currentPath(), pics);
}

TEST(Dialogs, ScriptedAnswersKeepTheFilterTheDialogOpenedOn)
{
    ScriptedDialogs dialogs;
    const QChar nul(0);
    FileRequest r;
    r.filter = QString("A") + nul + "*.a" + nul + "B" + nul + "*.b" + nul;
    r.flags = ofn::NoChangeDir;
    struct Case {
        int requested, answered, expected;
    };
    // Each case gives the requested index, the index the scripted answer picks (0 for none), and
    // what comes back. With no pick the requested filter is kept, except that 0 or the
    // out-of-range 7 give 1. A pick of 2 overrides a request of 1.
    const Case cases[] = {{0, 0, 1}, {2, 0, 2}, {7, 0, 1}, {1, 2, 2}};
    for (const Case& c : cases) {
        r.filterIndex = c.requested;
        dialogs.answerFiles({"/x/y.a"}, c.answered);
        EXPECT_EQ(Dialogs::instance().openFile(r).filterIndex, c.expected) << c.requested << " " << c.answered;
    }
}

// ---------------------------------------------------------------- the Qt dialogs

TEST(QtDialogsLive, OpenDialogTakesATypedNameAndReportsTheFilter)
{
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    touch(tmp.filePath("a.bmp"));
    touch(tmp.filePath("b.gif"));
    const QChar nul(0);
    FileRequest r;
    r.filter = QString("Bitmaps") + nul + "*.bmp" + nul + "Pictures" + nul + "*.bmp;*.gif" + nul;
    r.filterIndex = 2;
    r.initialDir = tmp.path();
    // CreatePrompt does not ask here because b.gif exists, and NoChangeDir keeps the process's
    // current folder unchanged.
    r.flags = ofn::AllowMultiSelect | ofn::CreatePrompt | ofn::NoChangeDir;

    QStringList shownFilters;
    QString shownFilter, title;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        shownFilters = d->nameFilters();
        shownFilter = d->selectedNameFilter();
        title = d->windowTitle();
        // The line edit is looked up by the object name Qt gives the file name field of its
        // widget-based dialog.
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->clear();
        QTest::keyClicks(edit, "b.gif");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QtDialogs qt;
    const FileResult result = qt.openFile(r);
    EXPECT_EQ(shownFilters, QStringList({"Bitmaps (*.bmp)", "Pictures (*.bmp *.gif)"}));
    EXPECT_EQ(shownFilter, "Pictures (*.bmp *.gif)");
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(result.status, FileResult::Status::Chosen);
    EXPECT_EQ(result.paths, QStringList{QDir(tmp.path()).filePath("b.gif")});
    // The filter the dialog opened on, the second one, comes back as index 2, counting from 1.
    EXPECT_EQ(result.filterIndex, 2);
}

TEST(QtDialogsLive, SaveDialogAddsTheDefaultExtensionAndDoesNotAskUnbidden)
{
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    touch(tmp.filePath("old.qrvl"));
    const QChar nul(0);
    FileRequest r;
    r.filter = QString("Quorvel Files (*.qrvl)") + nul + "*.qrvl" + nul;
    r.initialDir = tmp.path();
    r.defaultExt = "qrvl";
    r.flags = ofn::HideReadOnly | ofn::NoChangeDir;
    QtDialogs qt;

    // One name is new and has no extension; the other already exists. The existing one must come
    // back without any replace question, because a question box left open would make whenShown
    // fail after its time limit.
    for (const QString& typed : {QString("drawing"), QString("old.qrvl")}) {
        whenShown<QFileDialog>([&](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->clear();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        const FileResult result = qt.saveFile(r);
        // The default extension is added only when the typed name lacks it.
        const QString expected = typed.endsWith(".qrvl") ? typed : typed + ".qrvl";
        EXPECT_EQ(result.paths, QStringList{QDir(tmp.path()).filePath(expected)});
        EXPECT_EQ(result.filterIndex, 1);
    }
}

namespace {

// Names of the files in a folder that anyone opened or read while it watched.
class OpenedFiles {
public:
    // Watches the folder for opens and reads of its entries. The descriptor is non-blocking, so
    // names() stops once the queued events are drained instead of waiting for more.
    explicit OpenedFiles(const QString& folder)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    QStringList names()
    {
        QStringList out;
        alignas(inotify_event) char buffer[8192];
        // Reads until read returns 0 or -1; with IN_NONBLOCK, -1 is the EAGAIN of an empty queue.
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // The folder itself is read to list it; its files are not.
                if (e->len > 0 && !(e->mask & IN_ISDIR)) {
                    const QString name = QFile::decodeName(e->name);
                    if (!out.contains(name)) out << name;
                }
                // Each record is the fixed header followed by len bytes of name, padding included.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return out;
    }

private:
    int fd_ = -1;
};

// Opens a pipe's writing end after a while, and so lets go a reader that
// waits for one, unless it is stopped before.
class PipeRelease {
public:
    // The helper thread waits up to `after` for stop. If the time runs out, it opens the pipe for
    // writing without blocking. POSIX lets that open succeed only while a reader has the pipe
    // open, so success both frees a reader blocked in open and records that one was there.
    PipeRelease(const QString& pipe, std::chrono::seconds after)
        : thread_([this, path = QFile::encodeName(pipe), after] {
              std::unique_lock lock(mutex_);
              // The predicate also covers a stop that came before the wait began, and spurious
              // wake-ups.
              if (wake_.wait_for(lock, after, [this] { return stopped_; })) return;
              const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  released_ = true;
                  close(fd);
              }
          })
    {
    }
    ~PipeRelease() { stop(); }
    // True when a reader was waiting for the pipe and had to be let go.
    bool stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        // The joinable check covers the second call, which the destructor makes after an explicit
        // stop.
        if (thread_.joinable()) thread_.join();
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::atomic<bool> released_ = false;
    // Declared last, so the thread starts only after the mutex, condition variable and flags it
    // uses have been constructed.
    std::thread thread_;
};

} // namespace

TEST(QtDialogsLive, AFolderIsListedWithoutOpeningItsFiles)
{
    // Named by their names only: a text with no telling name, a picture by
    // its extension, and a pipe nobody writes to, which waits forever for a
    // writer when opened.
    KeepCurrentFolder keep;
    QTemporaryDir tmp;
    {
        QFile notes(tmp.filePath("notes"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("Plain words, which a look inside would call text.\n");
    }
    touch(tmp.filePath("picture.png"));
    const QString pipe = tmp.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    OpenedFiles opened(tmp.path());
    ASSERT_TRUE(opened.watching());
    // Twenty seconds is well past the dialog's own time limits, so if the pipe ever gets released,
    // the dialog was stuck opening it.
    PipeRelease release(pipe, std::chrono::seconds(20));

    FileRequest r;
    r.initialDir = tmp.path();
    r.flags = ofn::NoChangeDir;
    int ticks = 0;
    QMap<QString, QString> types;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        // Answered from a timer of the dialog's own: the dialog stays responsive
        // while it lists the folder, and is closed once it shows its files.
        auto* poll = new QTimer(d);
        QObject::connect(poll, &QTimer::timeout, d, [&, d] {
            ++ticks;
            auto* model = d->findChild<QFileSystemModel*>();
            if (!model) return;
            for (const char* name : {"notes", "picture.png"}) {
                const QModelIndex i = model->index(tmp.filePath(name));
                if (i.isValid() && !model->type(i).isEmpty()) types[name] = model->type(i);
            }
            // Closes the dialog once both types are in and at least ten ticks (about 200 ms) have
            // passed, or after 500 ticks as an upper bound.
            if ((types.size() == 2 && ticks >= 10) || ticks > 500) d->reject();
        });
        poll->start(20);
    });
    QtDialogs qt;
    EXPECT_EQ(qt.openFile(r).status, FileResult::Status::Cancelled);

    // False means the helper thread never had to open the pipe, so nothing in the dialog was left
    // blocked on it.
    EXPECT_FALSE(release.stop()) << "the dialog waited for the pipe";
    EXPECT_GE(ticks, 10);
    // Neither the text file nor the picture was opened or read while the folder was listed.
    EXPECT_EQ(opened.names(), QStringList());
    // The types come from the names.
    EXPECT_EQ(types.value("notes"), "File");
    EXPECT_TRUE(types.value("picture.png").contains("PNG")) << qPrintable(types.value("picture.png"));
}

TEST(QtDialogsLive, ColourDialogCentresOnItsOwnerAndKeepsCustomColours)
{
    QWidget owner;
    owner.setGeometry(100, 80, 901, 703);
    owner.show();
    QPoint shownAt, expectedAt;
    whenShown<QColorDialog>([&](QColorDialog* d) {
        shownAt = d->frameGeometry().topLeft();
        // The expected top-left is computed from the owner's frame and the dialog's frame size
        // while the dialog is showing.
        expectedAt = centredPosition(owner.frameGeometry(), d->frameGeometry().size());
        EXPECT_EQ(d->currentColor(), QColor(0x12, 0x34, 0x56));
        // Every custom slot was seeded with 0xFEFEFE; slot 0 shows that the seed reached Qt's
        // custom colours.
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0xFE, 0xFE, 0xFE));
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    std::array<int, 16> custom;
    custom.fill(0xFEFEFE);
    ColourRequest r;
    r.owner = &owner;
    r.placement = Placement::OnOwner;
    // Colours are 0x00BBGGRR, so 0x563412 is red 0x12, green 0x34 and blue 0x56.
    r.initial = 0x563412;
    QtDialogs qt;
    // The accepted colour 10, 20, 30 comes back as 0x1E140A, in the same blue-green-red order.
    EXPECT_EQ(qt.chooseColour(r, custom), std::optional<int>(0x1E140A));
    EXPECT_EQ(shownAt, expectedAt);
    // The slot changed in the dialog is copied back into the array as 0x030201 for 1, 2, 3, while
    // untouched slots keep their seed.
    EXPECT_EQ(custom[5], 0x030201);
    EXPECT_EQ(custom[4], 0xFEFEFE);
    const QPoint onOwnerAt = shownAt;

    // On the screen, whoever owns it.
    whenShown<QColorDialog>([&](QColorDialog* d) {
        shownAt = d->frameGeometry().topLeft();
        expectedAt = centredPosition(d->screen()->geometry(), d->frameGeometry().size());
        d->reject();
    });
    r.placement = Placement::OnScreen;
    // A rejected colour dialog yields no value.
    EXPECT_EQ(qt.chooseColour(r, custom), std::nullopt);
    EXPECT_EQ(shownAt, expectedAt);
    // The screen and owner centres differ, so this tells the two placements apart.
    EXPECT_NE(shownAt, onOwnerAt);
}

TEST(QtDialogsLive, PrintDialogCancelLeavesThePrinterAlone)
{
    Printer printer(QStringLiteral("No printer"));
    printer.SetOrientation(2);
    bool printToFileOffered = true;
    whenShown<QPrintDialog>([&](QPrintDialog* d) {
        // Records whether the print-to-file option is on when the dialog shows.
        printToFileOffered = d->testOption(QAbstractPrintDialog::PrintToFile);
        d->reject();
    });
    QtDialogs qt;
    // DisablePrintToFile must turn the option off; the cancel returns false and the earlier
    // orientation 2 stays.
    EXPECT_FALSE(qt.printSetup(nullptr, Placement::OnScreen, printer, pd::DisablePrintToFile));
    EXPECT_FALSE(printToFileOffered);
    EXPECT_EQ(printer.Orientation(), 2);
}

// Without an installed printer Qt warns that its page set-up dialog works on
// a PDF printer; that is the case under test, so the warning is dropped.
namespace {
// The handler that was installed before this test's handler.
QtMessageHandler g_outer = nullptr;
// Drops messages containing the non-native printers text and passes every other message on to the
// earlier handler, when there is one.
void dropNonNativeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("non-native printers"))) return;
    if (g_outer) g_outer(type, context, message);
}
} // namespace

TEST(QtDialogsLive, PageSetupDialogHandsBackTheOrientation)
{
    g_outer = qInstallMessageHandler(dropNonNativeWarning);
    // Puts the earlier handler back when the test ends, including an early return after a failed
    // ASSERT.
    struct Restore {
        ~Restore() { qInstallMessageHandler(g_outer); }
    } restore;
    Printer printer(QStringLiteral("No printer"));
    whenShown<QPageSetupDialog>([](QPageSetupDialog* d) {
        QRadioButton* landscape = nullptr;
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text().remove('&') == "Landscape") landscape = b;
        ASSERT_TRUE(landscape);
        landscape->click();
        d->accept();
    });
    QtDialogs qt;
    // Accepting with Landscape clicked returns true and writes orientation 2 into the Printer.
    EXPECT_TRUE(qt.pageSetup(nullptr, Placement::OnScreen, printer));
    EXPECT_EQ(printer.Orientation(), 2);
}
