#pragma once
// File tests and whole-file reading and writing. Failures that the program
// traps by number throw platform::RuntimeError: 53 file not found, 61 disk
// full, 70 permission denied, 75 path/file access error, 76 path not found.
#include <QByteArray>
#include <QString>

namespace platform::sys::fs {

// True when the path, trimmed of blanks, names a plain (regular, not hidden)
// file. "*" and "?" in the file name match like a directory search, so a
// pattern exists when any plain file in its folder matches it. Folders,
// hidden files, pipes and devices do not count. Never throws.
bool fileExists(const QString& path);

// True when a file or folder of exactly this name exists (hidden ones too).
bool pathExists(const QString& path);

// What tells one content of a file from another without reading it: its
// size, the times of its last change of content and of status (nanoseconds),
// and the file system's numbers for it. A file rewritten or replaced gets
// another identity (but for a rewrite of the same size within the clock's
// step). Never throws.
struct FileIdentity {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity(const QString& path);

// Matches a name against a pattern of literal characters, "*" (any run) and "?" (one character).
bool wildcardMatch(const QString& pattern, const QString& name);

// The whole content of a file.
QByteArray readAll(const QString& path);

// Makes the file hold exactly these bytes, created when missing. The old
// content is replaced only once the new content is completely written (see
// FileReplacement); on any failure the file stays as it was.
void writeAll(const QString& path, const QByteArray& data);

}
