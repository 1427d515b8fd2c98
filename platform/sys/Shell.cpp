/*
 * Decides how a target is opened and passes one URL to the opener. Tests can replace the opener;
 * otherwise it is QDesktopServices::openUrl.
 */
#include "platform/sys/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform::sys::Shell {

namespace {
Opener& opener()
{
    static Opener o;
    return o;
}

bool hand(const QUrl& url)
{
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

int openFile(const QString& localPath)
{
    const QFileInfo fi(localPath);
    if (localPath.isEmpty() || !fi.isFile()) return code::FileNotFound;
    // Using the absolute path ties a relative path to the current folder when it becomes a file
    // URL.
    return hand(QUrl::fromLocalFile(fi.absoluteFilePath())) ? code::Success : code::NoAssociation;
}

// A scheme is at least two letters, so "C:..." stays a path.
bool hasScheme(const QUrl& url)
{
    // "C:/a.txt" parses with the one-letter scheme "c", so it fails this test and is opened as a
    // path.
    return url.isValid() && url.scheme().size() > 1;
}
}

int open(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (hasScheme(url)) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            if (url.host().isEmpty()) return code::NoAssociation;
            return hand(url) ? code::Success : code::NoAssociation;
        }
        if (scheme == QLatin1String("file")) return url.isLocalFile() ? openFile(url.toLocalFile()) : code::FileNotFound;
        // Any other scheme counts only when the whole text names an existing item, which is then
        // opened as a path.
        if (!QFileInfo::exists(target)) return code::NoAssociation;
    }
    return openFile(target);
}

void setOpener(Opener o)
{
    opener() = std::move(o);
}

}
