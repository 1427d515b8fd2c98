#pragma once
// A folder that exists and takes no new file, whoever runs the tests: a
// read-only folder for an ordinary user; for the superuser, whom permissions
// do not bind, the kernel's /sys, where no one can make a file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace testsupport {

// Made under `scratch` when it is a read-only folder; empty when the
// system offers none.
inline QString unwritableFolder(const QString& scratch)
{
    if (::geteuid() != 0) {
        const QString folder = scratch + QStringLiteral("/read-only");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return folder;
    }
    return QFileInfo(QStringLiteral("/sys")).isDir() ? QStringLiteral("/sys") : QString();
}

}
