#pragma once
// Other programs on this machine that some tests read our files with; a test
// skips when its program is not installed.
#include <QByteArray>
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

} // namespace canvastest
