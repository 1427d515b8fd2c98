#include "services/Helpers.h"

#include "platform/dlg/Prompter.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Time.h"
#include "platform/sys/WorkFiles.h"

#include <QProcessEnvironment>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace Helpers {

bool FileExists(const QString& path)
{
    try {
        return platform::sys::fs::fileExists(path);
    } catch (...) {
        return false;
    }
}

bool PathExists(const QString& path)
{
    qsizetype i = 0;
    while (i < path.size() && path[i] == u' ') ++i;
    return platform::sys::fs::pathExists(path.mid(i));
}

void SplitPath(const QString& fullPath, QString& Drive, QString& Dir, QString& FileName, QString& BaseName,
               QString& Extension)
{
    const qsizetype back = fullPath.lastIndexOf(u'\\');
    const qsizetype fwd = fullPath.lastIndexOf(u'/');
    const qsizetype last = std::max(back, fwd);
    const QChar sep = last >= 0 && last == fwd ? u'/' : u'\\';

    if (last == 1 && back == 1 && fullPath.startsWith(QLatin1String("\\\\"))) {
        // A bare server name.
        Drive = fullPath;
        Dir.clear();
        FileName.clear();
        BaseName.clear();
        Extension.clear();
        return;
    }
    if (last >= 0) {
        // A file in the root of "/" keeps the root as its folder.
        Dir = (last == 0 && sep == u'/') ? QStringLiteral("/") : fullPath.left(last);
        FileName = fullPath.mid(last + 1);
    } else {
        const qsizetype colon = fullPath.lastIndexOf(u':');
        if (colon >= 0) {
            Dir = fullPath.left(colon);
            FileName = fullPath.mid(colon + 1);
        } else {
            Dir.clear();
            FileName = fullPath;
        }
    }

    const qsizetype dot = FileName.lastIndexOf(u'.');
    if (dot >= 0) {
        BaseName = FileName.left(dot);
        Extension = FileName.mid(dot + 1);
    } else {
        BaseName = FileName;
        Extension.clear();
    }

    if (last < 0) return;
    if (Dir.startsWith(QLatin1String("\\\\"))) {
        qsizetype end = -1;
        for (qsizetype i = 2; i < Dir.size(); ++i)
            if (Dir[i] == u'\\' || Dir[i] == u'/') {
                end = i;
                break;
            }
        Drive = end < 0 ? Dir : Dir.left(end);
        return;
    }
    // A bare drive gains its separator: "C:" becomes "C:\".
    if (Dir.size() == 2 && Dir[1] == u':') Dir += sep;
    if (Dir.size() >= 3 && Dir[1] == u':' && (Dir[2] == u'\\' || Dir[2] == u'/')) Drive = Dir.left(2);
}

namespace {
void placeTopMost(QWidget& form, bool on)
{
    QWidget* w = form.window();
    const bool shown = w->isVisible();
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        // Changing the flag re-creates the window; put it back where it was.
        const QRect geometry = w->geometry();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) {
            w->setGeometry(geometry);
            w->show();
        }
    }
    if (shown) w->raise();
}
}

void SetTopMost(QWidget& form, bool topMost)
{
    placeTopMost(form, topMost);
}

void SetWindowTopMost(QWidget& form, short topMost)
{
    placeTopMost(form, topMost == -1);
}

void SplitRGB(int colour, int& red, int& green, int& blue)
{
    const auto c = static_cast<unsigned>(colour);
    red = int(c & 0xFF);
    green = int((c >> 8) & 0xFF);
    blue = int((c >> 16) & 0xFF);
}

QString ShellErrorText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Path not found");
    case 5: return QStringLiteral("Access denied");
    case 8: return QStringLiteral("Out of memory");
    case 32: return QStringLiteral("DLL not found");
    case 26: return QStringLiteral("A sharing violation occurred");
    case 27: return QStringLiteral("Incomplete or invalid file association");
    case 28: return QStringLiteral("DDE Time out");
    case 29: return QStringLiteral("DDE transaction failed");
    case 30: return QStringLiteral("DDE busy");
    case 31: return QStringLiteral("No association for file extension");
    case 11: return QStringLiteral("Invalid EXE file or error in EXE image");
    default: return QStringLiteral("Unknown error");
    }
}

bool ShellOpen(const QString& target, int showCmd)
{
    Q_UNUSED(showCmd);
    namespace Shell = platform::sys::Shell;
    int code;
    if (target.contains(QLatin1String("http"))) {
        code = Shell::open(target);
    } else {
        // The whole target must be an existing file: it is opened as one name,
        // so a file whose name holds a blank is found too.
        code = FileExists(target) ? Shell::open(target) : Shell::code::FileNotFound;
    }
    if (code > 32) return true;
    platform::Prompter::instance().msgBox(ShellErrorText(code), platform::mb::OKOnly | platform::mb::Critical);
    return false;
}

namespace {
QString environment(const QString& name)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(name)) return env.value(name);
    // The names come from a system whose variables ignore case ("Path" is PATH).
    const QStringList keys = env.keys();
    for (const QString& k : keys)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return env.value(k);
    return QString();
}
}

QString GetEnvironValue(int number)
{
    static const char* const names[] = {
        "USERNAME",    "USERDOMAIN", "COMPUTERNAME",       "LOGONSERVER",     "TMP",          "TEMP",
        "SystemRoot",  "SystemDrive", "WinDir",            "USERPROFILE",     "APPDATA",      "CommonProgramFiles",
        "ALLUSERSPROFILE", "ProgramFiles", "HOMEPATH",     "HOMEDRIVE",       "Path",
    };
    if (number < 1 || number > 17) return QString();
    // Work files go to a folder of this run's own, never a shared one.
    if (number == 6) return platform::sys::WorkFiles::tempFolder();
    return environment(QString::fromLatin1(names[number - 1]));
}

bool InIDE()
{
    return false;
}

void Delay(int milliseconds)
{
    using platform::sys::tickCount;
    const int start = tickCount();
    // The end is kept in 64 bits: a wait that reaches past the counter's
    // largest value runs until the counter wraps, which then ends it.
    const qint64 end = qint64(start) + milliseconds;
    // Sleep no further than the wrap, so that it is noticed when it comes.
    const qint64 wakeBy = std::min<qint64>(end, qint64(INT_MAX) + 1);
    for (;;) {
        const int first = tickCount();
        const int second = tickCount();
        if (!(first < end && second >= start)) break;
        platform::sys::waitForEvents(int(std::min<qint64>(wakeBy - first, INT_MAX)));
    }
}

}
