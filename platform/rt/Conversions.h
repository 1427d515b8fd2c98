#pragma once
// The numeric conversions and number texts that drawing files, dialogs and
// effects rely on: halves-to-even rounding, checked 16/32-bit conversions with
// their type-mismatch (13) and overflow (6) errors, the leading-number reader,
// the plain and general number texts and simple format patterns.
#include "platform/rt/Locale.h"
#include "platform/rt/RuntimeError.h"

#include <QString>
#include <cstdint>

namespace platform::rt {

enum class NumberKind { Single, Double };

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -1.5 -> -2), as a double.
double roundHalfEven(double v);

// Float to integer conversions with halves to even; out of range -> error 6.
short cint(double v);
int clng(double v);
// Double to single; beyond the single range -> error 6.
float csng(double v);

// Text conversions: blanks around allowed; the locale's decimal point (and its
// alternative); its thousands separator is passed over; not a number -> 13.
double parseNumber(const QString& text, const Locale& loc = Locale::record());
short cint(const QString& text, const Locale& loc = Locale::record());
int clng(const QString& text, const Locale& loc = Locale::record());
float csng(const QString& text, const Locale& loc = Locale::record());
// "True"/"False" in any case, or a number (non-zero is true); else 13.
bool cbool(const QString& text, const Locale& loc = Locale::record());

// The leading number of a text: blanks, tabs and line feeds skipped anywhere,
// "." only, exponent E or D, &H and &O prefixes; no number -> 0, never an error.
double val(const QString& text);

// Integer division (\) and Mod: operands rounded half-even to 32 bits first,
// truncation toward zero; divisor 0 -> error 11.
int idiv(double a, double b);
int mod(double a, double b);

// Checked 32-bit arithmetic and byte stores (-> error 6).
int add32(std::int64_t a, std::int64_t b);
int sub32(std::int64_t a, std::int64_t b);
int mul32(std::int64_t a, std::int64_t b);
int toInt32(std::int64_t v);
unsigned char toByte(std::int64_t v);

// Plain number text: "." always, a leading blank when not negative, no "0"
// before the point (" .5", "-3", " 12.25").
QString str(double v, NumberKind kind = NumberKind::Double);

// The general number format: no blank, "0" before the separator, at most 7
// (single) or 15 (double) significant digits, no grouping, exponent form for
// extreme magnitudes, negative zero written "0".
QString generalFormat(double v, NumberKind kind = NumberKind::Single, const Locale& loc = Locale::c());

// Format patterns made of "0", "#" and one ".": "0", "0.0", "#0.0", "00000000.00"; halves to even.
QString format(double v, const QString& pattern, const Locale& loc = Locale::c());

}
