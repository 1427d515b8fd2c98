#include "platform/sys/FileReplacement.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform::sys {

namespace {

// Errors that mean the file could not grow: the user's remedy is room.
bool noRoom(int osError)
{
    switch (osError) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return true;
    default: return false;
    }
}

}

FileReplacement::FileReplacement(const QString& path)
{
    // A folder, pipe or device under the name is never replaced by a file.
    const QFileInfo info(path);
    if (path.isEmpty() || (info.exists() && !info.isFile())) {
        outcome_ = WriteStatus::NotCreated;
        return;
    }
    file_ = std::make_unique<QSaveFile>(path);
    file_->setDirectWriteFallback(false);
    if (!file_->open(QIODevice::WriteOnly)) {
        file_.reset();
        outcome_ = WriteStatus::NotCreated;
    }
}

FileReplacement::~FileReplacement()
{
    cancel();
}

WriteStatus FileReplacement::fail(int osError)
{
    // QSaveFile keeps only the last error, and a short write sets none:
    // the system's own error, taken right after the step, says more.
    const bool full = noRoom(osError) || file_->error() == QFileDevice::ResourceError;
    file_->cancelWriting();
    // Dropping the file removes the temporary file now, freeing its room.
    file_.reset();
    outcome_ = full ? WriteStatus::DiskFull : WriteStatus::Failed;
    return *outcome_;
}

bool FileReplacement::write(const QByteArray& bytes)
{
    if (!file_) return false;
    if (bytes.isEmpty()) return true;
    // Small writes only fill Qt's buffer; their failure shows at the flush.
    errno = 0;
    const qint64 written = file_->write(bytes);
    if (written != bytes.size() || file_->error() != QFileDevice::NoError) {
        fail(errno);
        return false;
    }
    return true;
}

WriteStatus FileReplacement::commit()
{
    if (!file_) return outcome_.value_or(WriteStatus::Failed);
    // QSaveFile::commit() puts the file in place even when its own last flush
    // failed, so every step is taken and checked here first.
    errno = 0;
    if (!file_->flush() || file_->error() != QFileDevice::NoError) return fail(errno);
    // Some file systems (network ones, quotas) report a full disk only when
    // the data goes out; QSaveFile syncs as well but does not look.
    errno = 0;
#if defined(Q_OS_LINUX)
    if (::fdatasync(file_->handle()) != 0) return fail(errno);
#elif defined(Q_OS_UNIX)
    if (::fsync(file_->handle()) != 0) return fail(errno);
#endif
    const bool placed = file_->commit();
    file_.reset();
    outcome_ = placed ? WriteStatus::Written : WriteStatus::Failed;
    return *outcome_;
}

void FileReplacement::cancel()
{
    if (!file_) return;
    file_->cancelWriting();
    file_.reset();
    outcome_ = WriteStatus::Failed;
}

WriteStatus replaceFile(const QString& path, const QByteArray& bytes)
{
    FileReplacement file(path);
    file.write(bytes);
    return file.commit();
}

}
