#pragma once
// A folder that exists and takes no new file, whoever runs the tests: a
// read-only folder, which binds the superuser too while it lives (see
// PermissionsBind), and which is checked by trying to make a file in it.
#include "support/PermissionsBind.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

namespace testsupport {

class UnwritableFolder {
public:
    // Made under `scratch`, which must be writable.
    explicit UnwritableFolder(const QString& scratch) : folder_(scratch + QStringLiteral("/read-only"))
    {
        QDir().mkpath(folder_);
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(folder_ + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly)) return;
        probe.close();
        probe.remove();
        why_ = "a read-only folder takes new files here: " + PermissionsBind::whyNot();
        path_.clear();
    }
    // Writable again, so that the scratch folder can be removed.
    ~UnwritableFolder()
    {
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // The folder; empty where no folder refuses this process, and why()
    // says why.
    const QString& path() const { return path_; }
    const std::string& why() const { return why_; }

private:
    PermissionsBind bind_;
    QString folder_;
    QString path_ = folder_;
    std::string why_;
};

}
