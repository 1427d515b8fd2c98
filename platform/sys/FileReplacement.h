#pragma once
// Writing a file all or nothing: the one way the program puts a file on disk.
//
// The new content goes to a temporary file beside the target. Only when every
// write counted all its bytes, the last buffered bytes were flushed, the file
// was synced and no error is pending does the temporary file take the
// target's name; on any failure it is removed, so the target keeps its old
// content, byte for byte, and the caller learns why. There is no writing in
// place: a folder where no temporary file can be made is a failure, since a
// write that fails half-way in place destroys the old file.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

namespace platform::sys {

enum class WriteStatus {
    Written,    // the file holds exactly the bytes written
    NotCreated, // nothing could be created there (no folder, no permission, a folder or device by that name)
    DiskFull,   // no room: a full disk, the user's quota or the file-size limit
    Failed,     // any other error while writing, syncing or renaming
};

class FileReplacement {
public:
    // Starts the new content of the file at path; isOpen() is false when it
    // cannot be started, and commit() then says NotCreated.
    explicit FileReplacement(const QString& path);
    // A replacement never committed is abandoned: the old file stays.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // True from a successful start until commit(), cancel() or a failure.
    bool isOpen() const { return file_ != nullptr; }
    // Appends the bytes; false once any write has failed (the later ones do
    // nothing and the failure stands).
    bool write(const QByteArray& bytes);
    // Puts the file in place when every step succeeded, else abandons it.
    // Returns Written only when the file under the name holds every byte.
    // Once committed or failed, it returns the same status again.
    WriteStatus commit();
    // Abandons the new content; the old file stays as it was.
    void cancel();

private:
    WriteStatus fail(int osError);

    std::unique_ptr<QSaveFile> file_;
    // Decided: by a failure, by cancel() or by commit().
    std::optional<WriteStatus> outcome_;
};

// The file at path holds exactly these bytes (created when missing), or it is
// left as it was and the status says why.
WriteStatus replaceFile(const QString& path, const QByteArray& bytes);

}
