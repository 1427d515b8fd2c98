/*
 * Builds numbered run-time errors with their standard texts and keeps a process-wide ErrObject.
 * Raise throws the error, and resumeNext copies a caught error into Err().
 */
#include "platform/rt/RuntimeError.h"

namespace platform {

RuntimeError::RuntimeError(int n, QString src, QString desc)
    : number(n), source(std::move(src)), description(desc.isEmpty() ? standardText(n) : std::move(desc))
{
    // Built once here so that what() can hand out a pointer that stays valid as long as the error
    // lives; for number 6 it reads "Run-time error 6: Overflow".
    what_ = QStringLiteral("Run-time error %1: %2").arg(number).arg(description).toStdString();
}

const char* RuntimeError::what() const noexcept
{
    return what_.c_str();
}

QString RuntimeError::standardText(int n)
{
    switch (n) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 74: return QStringLiteral("Can't rename with different drive");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 381: return QStringLiteral("Invalid property array index");
    case 387: return QStringLiteral("Property Set not permitted");
    // Any number not listed, such as err::UserBase or another user-defined number, gets this
    // generic text.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void ErrObject::Raise(int n, const QString& source, const QString& description) const
{
    // Leaves this object's fields untouched; they are filled only when resumeNext catches the
    // error.
    throw RuntimeError(n, source, description);
}

ErrObject& Err()
{
    // One shared instance per process, created on the first call.
    static ErrObject e;
    return e;
}

}
