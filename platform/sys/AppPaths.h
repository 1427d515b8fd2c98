#pragma once
// The program's folder: where its data files (patterns, palettes, samples ...)
// live. It is a per-user data folder, since the installation is read-only;
// on first use it receives a copy of every installed data file it lacks.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace platform::sys::AppPaths {

// The per-user program folder, created and seeded on first use. The
// environment variable QUORVEL_PROGRAM_DIR, when set, names it instead.
QString programFolder();

// Folders that may hold the installed read-only data, in the order searched:
// QUORVEL_DATA_DIR when set, "assets" beside the executable, then the
// system data folders. Only existing folders are listed.
QStringList installedDataFolders();

// Copies every file under `from` that is missing under `to`, folders included;
// files already there are left alone, so the user's own changes stay. Copies
// are writable by the user. Returns the number of files copied.
int seedMissing(const QString& from, const QString& to);

// Joins parts with "/", with exactly one "/" between two parts; empty parts are skipped.
QString join(std::initializer_list<QString> parts);

template <class... Parts>
QString path(const Parts&... parts)
{
    return join({QString(parts)...});
}

}
