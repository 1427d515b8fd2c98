// The built program started where there is no display to show it on: one
// plain line says what is missing, and the program ends with a failure
// instead of Qt's advice to reinstall it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef QUORVEL_PROGRAM
TEST(NoDisplay, TheProgramSaysItNeedsAGraphicalSessionAndEnds)
{
    struct Case {
        const char* what;
        QString display; // "" for none
        QByteArray said;
    };
    const Case cases[] = {
        {"no display at all", "",
         "Quorvel needs a graphical session (an X11 or Wayland display); none was found.\n"},
        {"a display nobody serves", ":7391",
         "Quorvel needs a graphical session (an X11 or Wayland display); the display \":7391\" could not be "
         "reached.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        if (!c.display.isEmpty()) env.insert("DISPLAY", c.display);
        env.insert("HOME", home.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUORVEL_PROGRAM_DIR"})
            env.insert(name, home.filePath(name));
        // A sanitized build would otherwise add its own lines on the way out.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVEL_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardError().toStdString(), c.said.toStdString());
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
        // Nothing was set up for a session that never came.
        EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}
#endif
