#pragma once
// Numbered run-time errors, raised where a caller traps them by number.
#include <QString>
#include <exception>
#include <string>

namespace platform {

struct RuntimeError : std::exception {
    int number = 0;
    QString source;
    QString description;

    // An empty description takes the standard text of the number.
    explicit RuntimeError(int number, QString source = QString(), QString description = QString());
    const char* what() const noexcept override;

    // Standard text of a numbered error ("Overflow" for 6, ...), or "Application-defined or object-defined error".
    static QString standardText(int number);

private:
    std::string what_;
};

// Common error numbers.
namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int Subscript = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyIndex = 381;
constexpr int SetOnlyAtRunTime = 387;
constexpr int UserBase = 0x80040000; // vbObjectError
}

// The last trapped error, for code that runs steps with errors ignored and looks afterwards.
struct ErrObject {
    int Number = 0;
    QString Source;
    QString Description;
    void Clear() { Number = 0; Source.clear(); Description.clear(); }
    void Raise(int number, const QString& source = QString(), const QString& description = QString()) const;
};

ErrObject& Err();

// Runs one step; a RuntimeError it throws is kept in Err() instead of propagating.
// Returns true when the step completed.
template <class F>
bool resumeNext(F&& step)
{
    try {
        step();
        return true;
    } catch (const RuntimeError& e) {
        Err().Number = e.number;
        Err().Source = e.source;
        Err().Description = e.description;
        return false;
    }
}

}
