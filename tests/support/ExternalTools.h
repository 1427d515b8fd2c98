#pragma once
// Other programs that some tests read our files with. scripts/setup.sh
// installs every one of them, so a test that needs one fails, naming the
// Debian package to install, on a machine set up without it rather than
// passing unseen.
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

// The full path of an installed program, empty when there is none.
inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Finds a program the test needs: its full path in path, or a failure that
// names the package bringing it. Use as ASSERT_TRUE(installed(...)).
inline ::testing::AssertionResult installed(const char* program, const char* package, QString& path)
{
    path = tool(program);
    if (!path.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program << " is not installed: install the Debian package " << package
                                         << " (bash scripts/setup.sh test does)";
}

// Runs a program to its end; its standard output, or nullopt when it failed,
// with what went wrong (and what it said on its error output) in error.
inline std::optional<QByteArray> run(const QString& program, const QStringList& args, QString* error = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return p.readAllStandardOutput();
    if (error) {
        *error = program + (!finished ? QStringLiteral(" did not finish: ") + p.errorString()
                            : p.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral(" crashed")
                                : QStringLiteral(" failed with exit code %1").arg(p.exitCode()));
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (!said.isEmpty()) *error += QStringLiteral(": ") + said.left(2000);
        // libwmf's converters refuse to start without the fonts they draw text with.
        if (said.contains(QStringLiteral("font")) && program.contains(QStringLiteral("wmf2")))
            *error += QStringLiteral("\n(libwmf needs the fonts of the Debian package fonts-urw-base35)");
    }
    if (!finished) {
        p.kill();
        p.waitForFinished(1000);
    }
    return std::nullopt;
}

// A metafile as libwmf's wmf2gd draws it, fitted within maxW x maxH, as a
// 32-bit picture written to drawnPng; a null picture when it failed, with
// why in error.
inline QImage drawnByWmf2gd(const QString& wmf2gd, const QString& wmf, const QString& drawnPng, int maxW, int maxH,
                            QString* error = nullptr)
{
    if (!run(wmf2gd,
             {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(maxW),
              QStringLiteral("--maxheight=%1").arg(maxH), QStringLiteral("-o"), drawnPng, wmf},
             error))
        return {};
    const QImage drawn(drawnPng);
    if (drawn.isNull() && error) *error = wmf2gd + QStringLiteral(" wrote no picture to ") + drawnPng;
    return drawn.convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
