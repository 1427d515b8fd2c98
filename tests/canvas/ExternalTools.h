#pragma once
// Other programs on this machine that some tests read our files with; a test
// skips when its program is not installed.
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace canvastest {

// The full path of an installed program, empty when there is none.
inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a program to its end; its standard output, or nullopt when it failed.
inline std::optional<QByteArray> run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

// A metafile as libwmf's wmf2gd draws it, fitted within maxW x maxH, as a
// 32-bit picture written to drawnPng; a null picture when it failed.
inline QImage drawnByWmf2gd(const QString& wmf2gd, const QString& wmf, const QString& drawnPng, int maxW, int maxH)
{
    if (!run(wmf2gd, {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(maxW),
                      QStringLiteral("--maxheight=%1").arg(maxH), QStringLiteral("-o"), drawnPng, wmf}))
        return {};
    return QImage(drawnPng).convertToFormat(QImage::Format_RGB32);
}

} // namespace canvastest
