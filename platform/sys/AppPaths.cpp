/*
 * Locates the per-user program folder and fills it from the installed data folders. programFolder
 * picks the folder, installedDataFolders lists the sources, and seedMissing copies in what the
 * folder lacks, with join building each target path.
 */
#include "platform/sys/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace platform::sys::AppPaths {

QString join(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& p : parts) {
        if (p.isEmpty()) continue;
        if (out.isEmpty()) {
            out = p;
            continue;
        }
        const bool endSlash = out.endsWith(u'/');
        const bool startSlash = p.startsWith(u'/');
        // When both sides have a slash, one is dropped; when neither has one, a slash is added.
        // For example, {"a/", "/b", "c"} gives "a/b/c".
        if (endSlash && startSlash)
            out += QStringView(p).mid(1);
        else if (endSlash || startSlash)
            out += p;
        else
            out += u'/' + p;
    }
    return out;
}

QStringList installedDataFolders()
{
    QStringList candidates;
    const QString env = qEnvironmentVariable("QUORVEL_DATA_DIR");
    if (!env.isEmpty()) candidates << env;
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        candidates << exe + QStringLiteral("/assets") << exe + QStringLiteral("/../share/quorvel");
    }
    const QString writable = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The writable folder is the user's own copy, not an installed source, so it is left out.
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        if (d != writable) candidates << d;

    QStringList out;
    for (const QString& c : candidates) {
        const QFileInfo fi(c);
        // Canonical paths are compared, so two spellings of one folder are listed once; a missing
        // path fails isDir and is dropped.
        if (fi.isDir() && !out.contains(fi.canonicalFilePath())) out << fi.canonicalFilePath();
    }
    return out;
}

int seedMissing(const QString& from, const QString& to)
{
    const QDir src(from);
    if (from.isEmpty() || !src.exists() || to.isEmpty()) return 0;
    if (!QDir().mkpath(to)) return 0;
    int copied = 0;
    // Symbolic links to folders are not followed, so a loop cannot run away.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = join({to, src.relativeFilePath(fi.filePath())});
        if (fi.isDir()) {
            // A symbolic link to a folder is listed but not recreated, and the iterator does not
            // descend into it.
            if (!fi.isSymLink()) QDir().mkpath(target);
            continue;
        }
        // QFileInfo::exists follows links, so a dangling link at the target reads as missing; the
        // isSymLink test keeps it from being replaced.
        if (!fi.isFile() || QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        QDir().mkpath(QFileInfo(target).path());
        if (QFile::copy(fi.filePath(), target)) {
            // Installed files are often read-only; the user's copy must be editable.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ++copied;
        }
    }
    return copied;
}

QString programFolder()
{
    QString folder = qEnvironmentVariable("QUORVEL_PROGRAM_DIR");
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/Quorvel");
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);

    // Seed each folder once per run; later calls only name it.
    static QSet<QString> seeded;
    // The set is keyed by the trimmed name, and a source that resolves to the folder itself is
    // never copied into it.
    if (!seeded.contains(folder)) {
        seeded.insert(folder);
        QDir().mkpath(folder);
        for (const QString& from : installedDataFolders())
            if (QFileInfo(from).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) seedMissing(from, folder);
    }
    return folder;
}

}
