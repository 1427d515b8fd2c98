// The program's own start: the command line as the program receives it (its
// own name first, then the arguments as the shell or the desktop split them)
// into the drawing the load opens, and the real program started with such
// command lines, seen through what it leaves behind: the recent file it
// opened and the launch counter the load counts on.
#include "MainWindowFixture.h"

#include "app/ProgramStart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <iostream>

using namespace mainwindowtest;

namespace {

// argv as main() receives it.
struct Argv {
    explicit Argv(const QStringList& args)
    {
        for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
        for (QByteArray& b : bytes) pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(bytes.size()); }
    char** argv() { return pointers.data(); }
    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
};

} // namespace

class ProgramStartCommandLine : public MainWindowFixture {
protected:
    // Drawings in a folder whose name holds a blank: one whose name holds
    // another, one whose name holds two in a row.
    QString drawing() const { return path("my drawings/plan one.qrvl"); }
    QString twoBlanks() const { return path("my drawings/plan  two.qrvl"); }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(path("my drawings")));
        writeDrawing(drawing(), {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40))});
        writeDrawing(twoBlanks(), {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(70, 10), QPoint(90, 40))});
    }
};

TEST_F(ProgramStartCommandLine, TheArgumentsAfterTheProgramsNameAreTheDrawingTheLoadOpens)
{
    const QString program = QStringLiteral("/opt/my programs/quorvel");
    const QString file = drawing(), two = twoBlanks();
    struct Case {
        const char* what;
        QStringList argv;
        QString commandLine;
        QString opened; // "" when nothing is opened
    };
    const Case cases[] = {
        {"no arguments", {program}, "", ""},
        {"the path as one argument, as the desktop passes it", {program, two}, two, two},
        {"the path in quotation marks", {program, "\"" + two + "\""}, "\"" + two + "\"", two},
        {"the path split at its blanks, as a shell splits it", {program, path("my"), "drawings/plan", "one.qrvl"}, file,
         file},
        {"a file that is not there", {program, path("my drawings/gone.qrvl")}, path("my drawings/gone.qrvl"), ""},
        {"the program's name alone, with blanks", {program + " " + file}, "", ""},
        // Started in the drawing's folder: the recent-files list must find it
        // again from anywhere, so the path is kept whole.
        {"a path relative to the folder it was started in", {program, "plan one.qrvl"}, "plan one.qrvl", file},
    };
    const QString startedIn = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir::setCurrent(path("my drawings"));
        Argv args(c.argv);
        const QString commandLine = Document::CommandLine(args.argc(), args.argv());
        EXPECT_EQ(commandLine, c.commandLine);

        w.reset();
        resetModel();
        platform::sys::Settings::remove("MRU");
        w = std::make_unique<MainWindow>();
        w->Form_Load(commandLine);
        QDir::setCurrent(startedIn);
        EXPECT_TRUE(prompter->requests.isEmpty());
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(caption(), "Quorvel [" + QFileInfo(c.opened).fileName() + "]");
            EXPECT_EQ(shapeCount(), 2);
            EXPECT_EQ(canvas()->Filename(), c.opened);
            EXPECT_EQ(w->RecentFiles, QStringList{c.opened});
        } else {
            EXPECT_EQ(caption(), "Quorvel ");
            EXPECT_EQ(shapeCount(), 0);
            EXPECT_TRUE(w->RecentFiles.isEmpty());
        }
    }
}

#ifdef QUORVEL_PROGRAM
// The built program, started as the desktop or a shell starts it, in its own
// private folders. The load ends with the launch counter, so a counter that
// moved on means the load is done; the recent-files list then names the
// drawing it opened.
TEST_F(ProgramStartCommandLine, TheProgramOpensTheDrawingNamedOnItsCommandLine)
{
    const QString file = drawing(), two = twoBlanks();
    struct Case {
        const char* what;
        QStringList arguments;
        QString opened; // "" when nothing is opened
    };
    const Case cases[] = {
        {"one argument", {two}, two},
        {"split at the blanks", {path("my"), "drawings/plan", "one.qrvl"}, file},
        {"quoted", {"\"" + two + "\""}, two},
        {"relative to where it is started", {"plan one.qrvl"}, file},
        {"nothing", {}, ""},
    };
    struct Run {
        std::unique_ptr<QProcess> process;
        QString home;
    };
    std::vector<Run> runs;
    int n = 0;
    for (const Case& c : cases) {
        const QString home = path(QStringLiteral("home%1").arg(++n));
        for (const char* sub : {"config", "data", "cache", "runtime", "program"}) QDir().mkpath(home + "/" + sub);
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeAll(home + "/program/sat.txt", " 3 \r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("QUORVEL_PROGRAM_DIR", home + "/program");
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(path("my drawings"));
        // What the program says is shown only when the test fails.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(QUORVEL_PROGRAM), c.arguments);
        ASSERT_TRUE(process->waitForStarted(10000)) << c.what;
        runs.push_back({std::move(process), home});
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        Run& run = runs[i];
        QElapsedTimer clock;
        clock.start();
        QByteArray counter;
        while (clock.elapsed() < 120000 && run.process->state() == QProcess::Running) {
            counter = readAll(run.home + "/program/sat.txt");
            if (counter == " 4 \r\n") break;
            QTest::qWait(50);
        }
        EXPECT_EQ(counter, " 4 \r\n");
        EXPECT_EQ(run.process->state(), QProcess::Running);
        const QSettings settings(run.home + "/config/Quorvel/Quorvel.ini", QSettings::IniFormat);
        EXPECT_EQ(settings.value("MRU/1").toString().toStdString(), c.opened.toStdString());
        run.process->kill();
        run.process->waitForFinished(10000);
        if (::testing::Test::HasFailure()) std::cerr << run.process->readAll().toStdString();
    }
}
#endif
