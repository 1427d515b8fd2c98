#include "platform/sys/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace platform::sys::WorkFiles {

QString tempFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-XXXXXX"));
        if (d->isValid())
            QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return d;
    }();
    return dir->isValid() ? dir->path() : QString();
}

TempFile::TempFile(const QString& suffix)
{
    const QString folder = tempFolder();
    if (folder.isEmpty()) return;
    QString tail = suffix;
    tail.remove(u'/'); // a suffix never leads out of the folder
    file_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/work-XXXXXX") + tail);
    // Create the file now so that its name is taken; callers reopen it by path.
    if (file_->open())
        file_->close();
    else
        file_.reset();
}

TempFile::~TempFile() = default;

bool TempFile::ok() const
{
    return file_ != nullptr;
}

QString TempFile::path() const
{
    return file_ ? file_->fileName() : QString();
}

}
