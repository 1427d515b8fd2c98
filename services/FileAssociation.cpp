/*
 * Stands in for registering a file extension to a program by writing a shared MIME-info package
 * and a hidden desktop entry under the user's data home. Register writes both files for one
 * extension and UnRegister removes them. GetBinaryValue answers registry-style HKEY_CLASSES_ROOT
 * lookups from the stored entries. The desktop entry carries extra keys for class, description and
 * icon, which classEntry and GetBinaryValue read back. File names come only from extensionId, and
 * after changes the desktop's own database tools are run when they are installed.
 */
#include "services/FileAssociation.h"

#include "platform/dlg/Prompter.h"
#include "platform/rt/Conversions.h"
#include "platform/sys/FileReplacement.h"
#include "services/Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>

namespace {

// Every file this code writes or lists starts with this prefix, so ourEntries sees only these
// files.
const QString kPrefix = QStringLiteral("quorvel-");
const QString kClassKey = QStringLiteral("X-Quorvel-Class");
const QString kDescriptionKey = QStringLiteral("X-Quorvel-Description");
const QString kIconKey = QStringLiteral("X-Quorvel-DefaultIcon");

// The extension without its dot, in small letters, when it is safe as part of
// a file name; "" otherwise.
QString extensionId(QString ext)
{
    // Strips one leading dot. A ".." anywhere is refused so the id cannot climb folders; e.g.
    // ".TXT" gives "txt", "tar.gz" is kept, and ".a/b" gives "".
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    if (ext.isEmpty() || ext.contains(QLatin1String(".."))) return QString();
    for (const QChar c : ext) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                        c == u'_' || c == u'-' || c == u'+';
        if (!ok) return QString();
    }
    return ext.toLower();
}

QString mimeTypeOf(const QString& id)
{
    return QStringLiteral("application/x-quorvel-") + id;
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// A value of a desktop entry: backslashes and line breaks escaped.
QString escapeValue(const QString& text)
{
    // Only these four are escaped. unescapeValue also reads \s as a space, but that is never
    // written here.
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone trailing backslash is kept as it is. An unknown escape such as \q gives the bare
        // letter.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        default: out += n;
        }
    }
    return out;
}

// The program as the one quoted argument of an Exec line: inside the quotes
// ", `, $ and \ are escaped, then the value's own escaping doubles every
// backslash, and a literal % is written %%.
QString quotedProgram(const QString& path)
{
    // E.g. "/opt/a$b" becomes /opt/a\$b here, then the backslash is doubled below, giving
    // "/opt/a\\$b" in quotes.
    QString arg;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') arg += u'\\';
        arg += c;
    }
    arg.replace(u'\\', QLatin1String("\\\\"));
    arg.replace(u'%', QLatin1String("%%"));
    return u'"' + arg + u'"';
}

using Entry = QHash<QString, QString>;

// The [Desktop Entry] group of one of our files, values unescaped.
std::optional<Entry> readEntry(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Entry entry;
    bool inGroup = false;
    // Split on \n with a trailing \r dropped, so CRLF files read the same.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u'[')) {
            // A later group header ends the group. Lines without '=' or starting with it are
            // skipped, and a repeated key keeps its last value.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        entry.insert(line.left(eq).trimmed(), unescapeValue(line.mid(eq + 1)));
    }
    // Any readable file gives an entry, possibly an empty one.
    return entry;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // Creates the parent folders first; success also needs replaceFile to report Written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return platform::sys::replaceFile(path, data) == platform::sys::WriteStatus::Written;
}

QByteArray mimePackage(const QString& id, const QString& description)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeTypeOf(id));
    if (!description.isEmpty()) xml.writeTextElement(QStringLiteral("comment"), description);
    // The glob matches names ending in the id, e.g. "*.txt".
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + id);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

bool isPictureFile(const QString& path)
{
    // Only these suffixes, compared case-insensitively, qualify for the Icon line.
    static const char* const suffixes[] = {"png", "svg", "svgz", "xpm"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* s : suffixes)
        if (suffix == QLatin1String(s)) return true;
    return false;
}

QByteArray desktopEntry(const QString& id, const QString& className, const QString& description,
                        const QString& exePath, const QString& icon)
{
    QString t;
    t += QLatin1String("[Desktop Entry]\n");
    t += QLatin1String("Type=Application\n");
    t += QLatin1String("Version=1.0\n");
    // Name falls back to the class name when no description is given.
    t += QLatin1String("Name=") + escapeValue(description.isEmpty() ? className : description) + u'\n';
    t += QLatin1String("Exec=") + quotedProgram(exePath) + QLatin1String(" %f\n");
    // Written only for an absolute path to one of those picture files. The "program,0" fallback
    // from Register never qualifies, but the raw icon is still stored under kIconKey.
    if (isPictureFile(icon) && QFileInfo(icon).isAbsolute()) t += QLatin1String("Icon=") + escapeValue(icon) + u'\n';
    t += QLatin1String("MimeType=") + mimeTypeOf(id) + QLatin1String(";\n");
    // Hidden from menus; the entry is there only to open the extension.
    t += QLatin1String("NoDisplay=true\n");
    t += QLatin1String("Terminal=false\n");
    t += kClassKey + u'=' + escapeValue(className) + u'\n';
    t += kDescriptionKey + u'=' + escapeValue(description) + u'\n';
    t += kIconKey + u'=' + escapeValue(icon) + u'\n';
    return t.toUtf8();
}

// Lets the desktop see the change: the MIME database and the desktop entries'
// cache are rebuilt by their own tools where they are installed (never
// through a shell). The association stands without them.
void refreshDesktopDatabases(const QString& home)
{
    const struct {
        const char* tool;
        const char* folder;
    } steps[] = {{"update-mime-database", "mime"}, {"update-desktop-database", "applications"}};
    for (const auto& s : steps) {
        const QString tool = QStandardPaths::findExecutable(QLatin1String(s.tool));
        const QString folder = home + u'/' + QLatin1String(s.folder);
        if (tool.isEmpty() || !QFileInfo(folder).isDir()) continue;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, {folder});
        // Each tool gets 10 seconds; one still running is killed and given 1 more second. Exit
        // codes are not checked.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
        }
    }
}

// Every desktop entry of ours, in file-name order.
QStringList ourEntries()
{
    QDir dir(FileAssociation::dataHome() + QStringLiteral("/applications"));
    QStringList out;
    // Matched on the prefix and the .desktop suffix, and sorted by name.
    for (const QString& name : dir.entryList({kPrefix + QStringLiteral("*.desktop")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The first entry naming the class, compared as the registry compares key names.
std::optional<Entry> classEntry(const QString& className)
{
    if (className.isEmpty()) return std::nullopt;
    for (const QString& path : ourEntries()) {
        const auto e = readEntry(path);
        // Case-insensitive, so "APP.EXE" finds an entry stored as "app.exe"; with several matches,
        // the first in name order wins.
        if (e && e->value(kClassKey).compare(className, Qt::CaseInsensitive) == 0) return e;
    }
    return std::nullopt;
}

QString classNameOf(const QString& exePath)
{
    // The text after whichever separator comes last; "C:\dir\app.exe" gives "app.exe" and
    // "/usr/bin/app" gives "app".
    const qsizetype cut = std::max(exePath.lastIndexOf(u'\\'), exePath.lastIndexOf(u'/'));
    return exePath.mid(cut + 1);
}

} // namespace

QString FileAssociation::dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute; otherwise ~/.local/share is used.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString FileAssociation::desktopFile(const QString& fileExt)
{
    const QString id = extensionId(fileExt);
    // Empty for any extension that extensionId refuses.
    return id.isEmpty() ? QString() : dataHome() + QStringLiteral("/applications/") + kPrefix + id + QStringLiteral(".desktop");
}

QString FileAssociation::mimeFile(const QString& fileExt)
{
    const QString id = extensionId(fileExt);
    return id.isEmpty() ? QString() : dataHome() + QStringLiteral("/mime/packages/") + kPrefix + id + QStringLiteral(".xml");
}

bool FileAssociation::Register(QString mFileExt, QString mFileDescr, QString mExeFilePath, bool mOverwrite, QString mIconFile)
{
    // Needs an existing program and a non-empty extension; a missing dot is added next.
    if (mExeFilePath.isEmpty() || mFileExt.isEmpty() || !Helpers::FileExists(mExeFilePath)) return false;
    if (!mFileExt.startsWith(u'.')) mFileExt.prepend(u'.');
    const QString id = extensionId(mFileExt);
    // A name that cannot be a file name of ours, or a program path that cannot
    // stand on one line, is refused like a bad key name.
    if (id.isEmpty() || hasControlCharacters(mExeFilePath)) return false;
    const QString desktop = desktopFile(mFileExt);
    // Without mOverwrite, an existing desktop entry makes the call fail before anything is
    // written.
    if (!mOverwrite && QFileInfo::exists(desktop)) return false;

    QString icon = mIconFile;
    // An empty, "App" or missing icon becomes the program path with ",0" appended.
    if (mIconFile.isEmpty() || mIconFile == QLatin1String("App") || !Helpers::FileExists(mIconFile))
        icon = mExeFilePath + QStringLiteral(",0");
    const QString className = classNameOf(mExeFilePath);

    // The MIME package is written first. If the desktop entry then fails, the package stays and
    // false is returned.
    if (!writeFile(mimeFile(mFileExt), mimePackage(id, mFileDescr))) return false;
    if (!writeFile(desktop, desktopEntry(id, className, mFileDescr, mExeFilePath, icon))) return false;
    // Runs only after both writes succeed, and its outcome does not change the result.
    refreshDesktopDatabases(dataHome());
    return true;
}

bool FileAssociation::UnRegister(QString mFileExt)
{
    if (mFileExt.isEmpty()) return false;
    if (!mFileExt.startsWith(u'.')) mFileExt.prepend(u'.');
    const QString desktop = desktopFile(mFileExt);
    if (desktop.isEmpty()) return false;

    QString className;
    // The class is read before deletion for the check below.
    if (const auto e = readEntry(desktop)) className = e->value(kClassKey);
    QFile::remove(desktop);
    QFile::remove(mimeFile(mFileExt));
    // Depends only on the desktop entry being gone; removal of the MIME file is not checked.
    bool result = !QFileInfo::exists(desktop);
    refreshDesktopDatabases(dataHome());
    // An extension that names no class leaves the classes root itself, which never goes.
    if (result && (className.isEmpty() || classEntry(className))) result = false;
    // So true needs the entry gone, a class read from it, and no remaining entry naming that class
    // case-insensitively.
    return result;
}

QString FileAssociation::GetBinaryValue(QString& SubKey, QString& Entry)
{
    // Only paths starting "HKEY_" without a trailing backslash are accepted; anything else shows a
    // message and returns an empty string.
    if (!SubKey.startsWith(QLatin1String("HKEY_")) || SubKey.endsWith(u'\\')) {
        platform::Prompter::instance().msgBox(QStringLiteral("Incorrect Format:\n\n") + SubKey, platform::mb::OKOnly);
        return QString();
    }
    const qsizetype cut = SubKey.indexOf(u'\\');
    const QString root = cut < 0 ? SubKey : SubKey.left(cut);
    // Rewrites the caller's SubKey to the part after the root; e.g. "HKEY_CLASSES_ROOT\.txt"
    // leaves ".txt", and a bare root leaves it empty.
    SubKey = cut < 0 ? QString() : SubKey.mid(cut + 1);
    const int handle = GetMainKeyHandle(root);
    // An unknown root gives an empty string rather than "Error".
    if (handle == 0) return QString();

    const QString error = QStringLiteral("Error");
    // Only the classes root holds anything; and only default values.
    if (handle != GetMainKeyHandle(QStringLiteral("HKEY_CLASSES_ROOT"))) return error;

    std::optional<QString> value; // nullopt: the key exists without that value
    bool keyExists = false;
    const QStringList parts = SubKey.split(u'\\');
    if (SubKey.isEmpty()) {
        keyExists = true;
    } else if (parts.size() == 1 && SubKey.startsWith(u'.')) {
        const QString desktop = desktopFile(SubKey);
        if (!desktop.isEmpty()) {
            if (const auto e = readEntry(desktop)) {
                keyExists = true;
                value = e->value(kClassKey);
            }
        }
    }
    // Anything else is read as a class path: the first part finds the entry, and the rest,
    // compared case-insensitively, picks which stored value answers.
    if (!keyExists && !SubKey.isEmpty()) {
        if (const auto e = classEntry(parts.first())) {
            const QString rest = parts.mid(1).join(u'\\').toLower();
            if (rest.isEmpty()) {
                keyExists = true;
                value = e->value(kDescriptionKey);
            } else if (rest == QLatin1String("shell") || rest == QLatin1String("shell\\open")) {
                keyExists = true;
            } else if (rest == QLatin1String("shell\\open\\command")) {
                keyExists = true;
                value = e->value(QStringLiteral("Exec"));
            } else if (rest == QLatin1String("defaulticon")) {
                keyExists = true;
                value = e->value(kIconKey);
            }
        }
    }
    // "Error" for an unknown key, for any named value, or for a key without a default value such
    // as "app.exe\shell".
    if (!keyExists || !Entry.isEmpty() || !value) return error;
    QString text = *value;
    // NULs are stripped from the value before it is returned.
    text.remove(QChar(0));
    return text;
}

QString FileAssociation::ErrorMsg(int lErrorCode)
{
    // Several codes share one text; an unknown code gets its number appended.
    switch (lErrorCode) {
    case 2:
    case 1010: return QStringLiteral("Bad Key Name");
    case 4:
    case 1012: return QStringLiteral("Can't Read Key");
    case 5: return QStringLiteral("Access to this key is denied");
    case 8:
    case 14: return QStringLiteral("Out of memory");
    case 87: return QStringLiteral("Invalid Parameter");
    case 234: return QStringLiteral("There is more data than the buffer has been allocated to hold.");
    case 1009:
    case 1015: return QStringLiteral("The Registry Database is corrupt!");
    case 1011: return QStringLiteral("Can't Open Key");
    case 1013: return QStringLiteral("Can't Write Key");
    default: return QStringLiteral("Undefined Error Code:  ") + platform::rt::str(lErrorCode);
    }
}

int FileAssociation::GetMainKeyHandle(const QString& MainKeyName)
{
    static const struct {
        const char* name;
        unsigned handle;
    } roots[] = {
        {"HKEY_CLASSES_ROOT", 0x80000000u},     {"HKEY_CURRENT_USER", 0x80000001u},
        {"HKEY_LOCAL_MACHINE", 0x80000002u},    {"HKEY_USERS", 0x80000003u},
        {"HKEY_PERFORMANCE_DATA", 0x80000004u}, {"HKEY_CURRENT_CONFIG", 0x80000005u},
        {"HKEY_DYN_DATA", 0x80000006u},
    };
    // Exact, case-sensitive match; an unknown name gives 0, which GetBinaryValue treats as
    // failure.
    for (const auto& r : roots)
        if (MainKeyName == QLatin1String(r.name)) return int(r.handle);
    return 0;
}
