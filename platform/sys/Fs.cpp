#include "platform/sys/Fs.h"

#include "platform/rt/RuntimeError.h"
#include "platform/sys/FileReplacement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform::sys::fs {

namespace {
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

bool isPlainFile(const QFileInfo& fi)
{
    return fi.isFile() && !fi.fileName().startsWith(u'.');
}

bool matchFrom(const QString& p, qsizetype pi, const QString& n, qsizetype ni)
{
    // Iterative matcher with a single back-track point for the last "*".
    qsizetype starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && p[pi] == n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

[[noreturn]] void fail(int number)
{
    throw RuntimeError(number);
}

// The error a failed open of an existing-or-not path stands for.
[[noreturn]] void failOpen(const QString& path, bool forWriting)
{
    if (path.isEmpty()) fail(err::PathFileAccess);
    const QFileInfo fi(path);
    if (!fi.dir().exists()) fail(err::PathNotFound);
    if (fi.isDir()) fail(err::PathFileAccess);
    if (!fi.exists()) fail(forWriting ? err::PermissionDenied : err::FileNotFound);
    if (forWriting ? !fi.isWritable() : !fi.isReadable()) fail(err::PermissionDenied);
    // A new content is written beside the file first, so the folder must take one.
    if (forWriting && !QFileInfo(fi.absolutePath()).isWritable()) fail(err::PermissionDenied);
    fail(err::PathFileAccess);
}
}

bool wildcardMatch(const QString& pattern, const QString& name)
{
    return matchFrom(pattern, 0, name, 0);
}

bool fileExists(const QString& path)
{
    const QString p = trimBlanks(path);
    if (p.isEmpty()) return false;
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString name = p.mid(slash + 1);
    if (name.isEmpty()) return false;
    if (!name.contains(u'*') && !name.contains(u'?')) return isPlainFile(QFileInfo(p));

    // A pattern: search its folder for any plain file that matches.
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : p.left(slash));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (isPlainFile(fi) && wildcardMatch(name, fi.fileName())) return true;
    }
    return false;
}

bool pathExists(const QString& path)
{
    if (path.isEmpty()) return false;
    return QFileInfo::exists(path);
}

// Only regular files are read or replaced: a folder, a pipe or a device
// would fail or never end.
static bool notRegular(const QString& path)
{
    const QFileInfo fi(path);
    return path.isEmpty() || (fi.exists() && !fi.isFile());
}

QByteArray readAll(const QString& path)
{
    if (notRegular(path)) fail(err::PathFileAccess);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) failOpen(path, false);
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) fail(err::PathFileAccess);
    return data;
}

void writeAll(const QString& path, const QByteArray& data)
{
    if (notRegular(path)) fail(err::PathFileAccess);
    if (!QFileInfo(path).dir().exists()) fail(err::PathNotFound);
    // Never in place, even where no temporary file can be made beside the
    // target: a write that failed half-way would have destroyed the old file.
    switch (replaceFile(path, data)) {
    case WriteStatus::Written: return;
    case WriteStatus::NotCreated: failOpen(path, true); break;
    case WriteStatus::DiskFull: fail(err::DiskFull); break;
    case WriteStatus::Failed: break;
    }
    fail(err::PathFileAccess);
}

FileIdentity identity(const QString& path)
{
    FileIdentity id;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
    id.exists = true;
    id.size = qint64(st.st_size);
    id.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.inode = quint64(st.st_ino);
    id.device = quint64(st.st_dev);
    return id;
}

}
