/*
 * Tests Helpers path splitting, file and path checks, colour splitting, environment lookups, shell
 * opening, the top-most window flag and Delay, plus WebPages::OpenURL. RecordingOpener replaces
 * the shell opener so nothing is launched and each URL is recorded. ScriptedPrompter supplies
 * message box answers and records requests. The Delay tests replace the clock through
 * platform::sys::setClock and reset it at the end.
 */
#include "services/Helpers.h"
#include "services/WebPages.h"

#include "platform/dlg/Prompter.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Time.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::testing::ScriptedPrompter;
namespace Shell = platform::sys::Shell;

namespace {

// If the ASSERT fails, it returns only from this helper; the calling test goes on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write("x");
}

// Records what would have gone to the desktop instead of starting anything.
struct RecordingOpener {
    QList<QUrl> opened;
    bool accept = true;
    RecordingOpener()
    {
        // The hook reports accept as the opener's result. The destructor removes the hook, so the
        // recording lasts only for the object's scope.
        Shell::setOpener([this](const QUrl& u) {
            opened.append(u);
            return accept;
        });
    }
    ~RecordingOpener() { Shell::setOpener({}); }
};

}

TEST(Helpers, SplitPath)
{
    struct Case {
        const char* full;
        const char* drive; // "keep" when the caller's value must stay
        const char* dir;
        const char* file;
        const char* base;
        const char* ext;
    };
    // Drive is written only for an "X:" prefix followed by a separator or for a \\server prefix;
    // otherwise the caller's "keep" stays. Dir drops a trailing separator except at a root. A
    // trailing dot gives an empty extension, and ".hidden" gives an empty base.
    const Case cases[] = {
        {R"(C:\Dir\Sub\name.tar.gz)", "C:", R"(C:\Dir\Sub)", "name.tar.gz", "name.tar", "gz"},
        {R"(C:\name.txt)", "C:", R"(C:\)", "name.txt", "name", "txt"},
        {R"(\\server\share\f.txt)", R"(\\server)", R"(\\server\share)", "f.txt", "f", "txt"},
        {R"(\\server\share\sub\f)", R"(\\server)", R"(\\server\share\sub)", "f", "f", ""},
        {R"(\\server)", R"(\\server)", "", "", "", ""},
        {"name", "keep", "", "name", "name", ""},
        {"name.", "keep", "", "name.", "name", ""},
        {".hidden", "keep", "", ".hidden", "", "hidden"},
        {R"(Dir\file.bmp)", "keep", "Dir", "file.bmp", "file", "bmp"},
        {"C:name.txt", "keep", "C", "name.txt", "name", "txt"},
        {"/home/u/drawings/a.b.qrvl", "keep", "/home/u/drawings", "a.b.qrvl", "a.b", "qrvl"},
        {"/a.txt", "keep", "/", "a.txt", "a", "txt"},
        {"/home/u/", "keep", "/home/u", "", "", ""},
        {"C:/x/y.png", "C:", "C:/x", "y.png", "y", "png"},
    };
    for (const Case& c : cases) {
        // Presetting "?" shows when an output is left unwritten.
        QString drive = QStringLiteral("keep"), dir = "?", file = "?", base = "?", ext = "?";
        const QString full = QString::fromLatin1(c.full);
        Helpers::SplitPath(full, drive, dir, file, base, ext);
        EXPECT_EQ(drive, QLatin1String(c.drive)) << c.full;
        EXPECT_EQ(dir, QLatin1String(c.dir)) << c.full;
        EXPECT_EQ(file, QLatin1String(c.file)) << c.full;
        EXPECT_EQ(base, QLatin1String(c.base)) << c.full;
        EXPECT_EQ(ext, QLatin1String(c.ext)) << c.full;
        // The input must not be modified.
        EXPECT_EQ(full, QString::fromLatin1(c.full));
    }
}

TEST(Helpers, FileAndPathExist)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d + "/plain.txt");
    touch(d + "/with blank.txt");
    touch(d + "/.hidden.txt");
    QDir(d).mkdir("folder.txt");
    QDir(d).mkdir("only");
    touch(d + "/only/.secret.dat");
    QDir(d).mkdir("dirs");
    QDir(d + "/dirs").mkdir("sub.dat");
    touch(d + "/readonly.txt");
    QFile::setPermissions(d + "/readonly.txt", QFileDevice::ReadOwner);
    // A named pipe exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.txt").constData(), 0600), 0);

    struct Case {
        QString path;
        bool file;
        bool path_;
    };
    // FileExists accepts only regular, non-hidden files, trims blanks, and expands case-sensitive
    // * and ? wildcards, succeeding if any plain file matches. PathExists accepts anything that
    // exists, including hidden files, folders and pipes, but does not expand wildcards.
    const Case cases[] = {
        {d + "/plain.txt", true, true},
        {"  " + d + "/plain.txt  ", true, false},   // FileExists trims; PathExists keeps the trailing blanks
        {"  " + d + "/plain.txt", true, true},      // a leading blank is passed over by both
        {d + "/with blank.txt", true, true},
        {d + "/readonly.txt", true, true},
        {d + "/.hidden.txt", false, true},
        {d + "/folder.txt", false, true},
        {d + "/pipe.txt", false, true},
        {d + "/missing.txt", false, false},
        {"", false, false},
        {"   ", false, false},
        {d + "/*.txt", true, false},                 // any plain match
        {d + "/pl?in.txt", true, false},
        {d + "/p?ain.txt", true, false},
        {d + "/*.TXT", false, false},
        {d + "/plai?.txt?", false, false},
        {d + "/only/*", false, false},               // only a hidden file there
        {d + "/dirs/*.dat", false, false},           // only a folder matches
        {d + "/nowhere/*.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helpers::FileExists(c.path), c.file) << qPrintable(c.path);
        EXPECT_EQ(Helpers::PathExists(c.path), c.path_) << qPrintable(c.path);
    }

    // A relative name is looked up in the current folder.
    const QString old = QDir::currentPath();
    // Relative names resolve against the current folder, which is restored afterwards.
    ASSERT_TRUE(QDir::setCurrent(d));
    EXPECT_TRUE(Helpers::FileExists("plain.txt"));
    EXPECT_TRUE(Helpers::FileExists("*.txt"));
    EXPECT_FALSE(Helpers::FileExists("folder.txt"));
    QDir::setCurrent(old);
}

TEST(Helpers, SplitRGB)
{
    struct Case {
        int colour, r, g, b;
    };
    // Red comes from the low byte, green from the next and blue from the third, and the high byte
    // is ignored. So 0x8000000F gives red 15, and -1 gives white.
    const Case cases[] = {
        {-1, 255, 255, 255}, {0, 0, 0, 0}, {0x00123456, 0x56, 0x34, 0x12}, {int(0x8000000F), 15, 0, 0}, {0x7F0000FF, 255, 0, 0},
    };
    for (const Case& c : cases) {
        int r = -9, g = -9, b = -9;
        Helpers::SplitRGB(c.colour, r, g, b);
        EXPECT_EQ(r, c.r) << c.colour;
        EXPECT_EQ(g, c.g) << c.colour;
        EXPECT_EQ(b, c.b) << c.colour;
    }
}

TEST(Helpers, GetEnvironValue)
{
    // Indexes outside the known set give an empty string.
    for (int n : {0, 18, -1, 1000}) EXPECT_EQ(Helpers::GetEnvironValue(n), QString()) << n;

    const QString temp = Helpers::GetEnvironValue(6);
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_NE(temp, QDir::tempPath()) << "work files never go to the shared folder";
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // Index 6 gives a private temporary folder that only its owner can use, and it is the same on
    // every call.
    EXPECT_EQ(QFileInfo(temp).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(Helpers::GetEnvironValue(6), temp);

    qputenv("COMPUTERNAME", "drawing-box");
    EXPECT_EQ(Helpers::GetEnvironValue(3), QLatin1String("drawing-box"));
    qunsetenv("COMPUTERNAME");
    EXPECT_EQ(Helpers::GetEnvironValue(3), QString());
    // The old system's names ignore case: "Path" finds PATH.
    qunsetenv("Path");
    qputenv("PATH", "/usr/bin:/bin");
    EXPECT_EQ(Helpers::GetEnvironValue(17), QLatin1String("/usr/bin:/bin"));
}

TEST(Helpers, ShellOpen)
{
    QTemporaryDir tmp;
    touch(tmp.filePath("doc.txt"));
    touch(tmp.filePath("my notes.txt"));
    touch(tmp.filePath("httpd.conf"));

    struct Case {
        QString target;
        bool opened;             // handed to the desktop
        const char* message;     // message box text when it fails
    };
    const Case cases[] = {
        {"https://example.com/textures?p=1", true, nullptr},
        {"http://example.com", true, nullptr},
        {tmp.filePath("doc.txt"), true, nullptr},
        {tmp.filePath("my notes.txt"), true, nullptr},
        {tmp.filePath("httpd.conf"), true, nullptr},        // holds "http", still a file
        {tmp.filePath("missing.txt"), false, "File not found"},
        {tmp.filePath("doc.txt") + " --flag", false, "File not found"},
        {tmp.path(), false, "File not found"},              // a folder is not a document
        {"HTTP://EXAMPLE.COM", false, "File not found"},    // capitals: tested as a file
        {"xhttp://example.com", false, "No association for file extension"},
        {"javascript:alert('http')", false, "No association for file extension"},
        {"see http://example.com", false, "File not found"},
        {"", false, "File not found"},
    };
    for (const Case& c : cases) {
        RecordingOpener opener;
        ScriptedPrompter prompter;
        if (c.message) prompter.answer(platform::mb::OK);
        EXPECT_EQ(Helpers::ShellOpen(c.target, 5), c.message == nullptr) << qPrintable(c.target);
        EXPECT_EQ(opener.opened.size(), c.opened ? 1 : 0) << qPrintable(c.target);
        if (c.message) {
            ASSERT_EQ(prompter.requests.size(), 1) << qPrintable(c.target);
            EXPECT_EQ(prompter.requests[0].text, QLatin1String(c.message));
            // Failures show an OK-only critical message under the application title.
            EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly | platform::mb::Critical);
            EXPECT_EQ(prompter.requests[0].title, platform::appTitle());
        } else {
            EXPECT_TRUE(prompter.requests.isEmpty());
        }
    }

    // A document the desktop has no program for.
    RecordingOpener opener;
    // When the opener refuses, ShellOpen has made exactly one attempt, shows the no-association
    // text and returns false.
    opener.accept = false;
    ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    EXPECT_FALSE(Helpers::ShellOpen(tmp.filePath("doc.txt"), 5));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(tmp.filePath("doc.txt")));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, QLatin1String("No association for file extension"));
}

TEST(Helpers, ShellErrorTexts)
{
    // Codes not listed, such as 0 and 12, give "Unknown error".
    const std::pair<int, const char*> texts[] = {
        {2, "File not found"},
        {3, "Path not found"},
        {5, "Access denied"},
        {8, "Out of memory"},
        {32, "DLL not found"},
        {26, "A sharing violation occurred"},
        {27, "Incomplete or invalid file association"},
        {28, "DDE Time out"},
        {29, "DDE transaction failed"},
        {30, "DDE busy"},
        {31, "No association for file extension"},
        {11, "Invalid EXE file or error in EXE image"},
        {0, "Unknown error"},
        {12, "Unknown error"},
    };
    for (auto [code, text] : texts) EXPECT_EQ(Helpers::ShellErrorText(code), QLatin1String(text)) << code;
}

TEST(WebPages, OpenURLIsSilent)
{
    RecordingOpener opener;
    ScriptedPrompter prompter; // strict: any message box fails the run
    EXPECT_EQ(WebPages::OpenURL("https://example.com/more"), QString());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl("https://example.com/more"));

    opener.accept = false;
    EXPECT_EQ(WebPages::OpenURL("https://example.com/down"), QString());
    EXPECT_EQ(WebPages::OpenURL("ftp://example.com/"), QString());
    EXPECT_EQ(WebPages::OpenURL("/no/such/file.txt"), QString());
    // OpenURL always returns an empty string. The refused https URL still counts as an attempt,
    // while the ftp URL and the local path never reach the opener.
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST(Helpers, TopMost)
{
    QWidget w;
    w.setGeometry(40, 50, 200, 120);
    w.show();
    QWidget child(&w);
    const QRect before = w.geometry();
    auto onTop = [&] { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };

    // Changing window flags in Qt hides a widget, so the test checks that the parent window stays
    // visible and does not move.
    Helpers::SetTopMost(child, true); // a control stands for its window
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
    Helpers::SetTopMost(w, false);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(w.isVisible());

    struct Case {
        short flag;
        bool top;
    };
    // Only -1 sets the flag; 1, 0 and 2 clear it.
    for (const Case c : {Case{-1, true}, Case{1, false}, Case{-1, true}, Case{0, false}, Case{2, false}}) {
        Helpers::SetWindowTopMost(w, c.flag);
        EXPECT_EQ(onTop(), c.top) << c.flag;
        EXPECT_EQ(w.geometry(), before) << c.flag;
    }

    QWidget hidden;
    // A hidden widget must not be shown by the flag change.
    Helpers::SetTopMost(hidden, true);
    EXPECT_FALSE(hidden.isVisible()) << "a hidden window stays hidden";
}

TEST(Helpers, InIDE)
{
    EXPECT_FALSE(Helpers::InIDE());
}

TEST(Helpers, DelayProcessesEventsWhileWaiting)
{
    // A real clock, counted: a busy wait would read it without end.
    int reads = 0;
    QElapsedTimer real;
    real.start();
    // The hook counts clock reads. A busy wait over 150 ms would read the clock far more than 200
    // times.
    platform::sys::setClock([&] {
        ++reads;
        return real.elapsed();
    });

    bool delivered = false;
    // The zero-time timer is queued before Delay and must be delivered during it.
    QTimer::singleShot(0, [&] { delivered = true; });
    const int t0 = platform::sys::tickCount();
    Helpers::Delay(150);
    const int waited = platform::sys::tickCount() - t0;
    EXPECT_TRUE(delivered);
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 10000);
    EXPECT_LT(reads, 200) << "Delay must sleep between readings, not spin";

    // Nothing to wait for: returns without processing events.
    for (int ms : {0, -5}) {
        delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        Helpers::Delay(ms);
        EXPECT_FALSE(delivered) << ms;
        QCoreApplication::processEvents();
        EXPECT_TRUE(delivered);
    }
    platform::sys::setClock({});
}

TEST(Helpers, DelayEndsEarlyWhenTheCounterWraps)
{
    // The tick count starts 30 ms before its largest value.
    QElapsedTimer real;
    real.start();
    // The tick count passes its largest value about 30 ms in. Delay(60000) must then end well
    // before a minute has passed.
    platform::sys::setClock([&] { return qint64(INT_MAX) - 30 + real.elapsed(); });
    Helpers::Delay(60000);
    EXPECT_LT(real.elapsed(), 30000);
    EXPECT_LT(platform::sys::tickCount(), 0) << "the counter has wrapped";
    platform::sys::setClock({});
}
