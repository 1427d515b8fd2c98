#pragma once
// Work files: a private folder per running copy of the program, so that two
// copies never share a file name and other users cannot reach the files.
#include <QString>
#include <memory>

class QTemporaryFile;

namespace platform::sys::WorkFiles {

// A folder only this user may enter (0700), made on first use and removed with
// everything in it when the program ends; "" when none could be made.
QString tempFolder();

// A uniquely named file in tempFolder(), removed when the object ends. Use it
// only where a file is unavoidable; pictures are kept in memory.
class TempFile {
public:
    explicit TempFile(const QString& suffix = QString());
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const;
    QString path() const;

private:
    std::unique_ptr<QTemporaryFile> file_;
};

}
