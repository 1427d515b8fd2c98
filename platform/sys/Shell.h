#pragma once
// Opening a document or a web address with the desktop's own program. Only
// http/https addresses and existing local files are opened, always as one
// address handed to the desktop services, never through a command line.
#include <QString>
#include <functional>

class QUrl;

namespace platform::sys::Shell {

// Result codes in the old shell's style: above 32 is success.
namespace code {
constexpr int Success = 33;
constexpr int FileNotFound = 2;
constexpr int NoAssociation = 31;
}

// Opens the target: an http or https address, a file: address of an existing
// file, or the path of an existing file. A path that names no file gives 2;
// an address of any other kind, or one the desktop has no program for, 31.
int open(const QString& target);

// What actually hands the address to the desktop; true when it was taken.
using Opener = std::function<bool(const QUrl&)>;
// Tests install their own; an empty opener restores the desktop services.
void setOpener(Opener opener);

}
