/*
 * Converts between numbers and text, and between number types, with checked ranges. Rounding goes
 * halves to even through roundHalfEven, and out-of-range or unreadable input raises a RuntimeError
 * with the overflow, type-mismatch or division-by-zero code. Text is read by parseNumber (strict
 * and locale-aware, behind cint, clng, csng and cbool) or by val (lenient, point only). Both
 * accept &H/&O literals through parseRadixLiteral and hand a rebuilt ASCII string to cStrtod.
 * Number texts start as C printf output made under the C numeric locale by cFormat, then are
 * reshaped digit by digit.
 */
#include "platform/rt/Conversions.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace platform::rt {

namespace {

// Numbers are read and written with a point whatever the user's locale: the
// C library's conversions follow the process's locale, which the toolkit
// takes from the environment at start, and under a locale with a decimal
// comma "1.5" would read as 1 and a record would be written with commas.
locale_t cNumbers()
{
    // Made once per process; if newlocale fails this is 0 and the callers fall back to the plain C
    // library calls under the process locale.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return c;
}

double cStrtod(const std::string& ascii)
{
    const locale_t c = cNumbers();
    return c ? strtod_l(ascii.c_str(), nullptr, c) : std::strtod(ascii.c_str(), nullptr);
}

template <class... Args>
void cFormat(char* buf, std::size_t size, const char* pattern, Args... args)
{
    const locale_t c = cNumbers();
    // uselocale switches only the calling thread, and the earlier locale is put back right after
    // formatting.
    const locale_t before = c ? uselocale(c) : locale_t(0);
    std::snprintf(buf, size, pattern, args...);
    if (c) uselocale(before);
}

[[noreturn]] void overflow()
{
    throw RuntimeError(err::Overflow);
}

[[noreturn]] void typeMismatch()
{
    throw RuntimeError(err::TypeMismatch);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c)
{
    if (isDigit(c)) return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

// "&H..." / "&O..." literal: up to 4 digits is a 16-bit value, up to 8 (hex) or 11 (octal) 32-bit.
bool parseRadixLiteral(const QString& s, int& pos, double& result)
{
    // Returns false without moving pos when the text does not start with &H or &O, so callers go
    // on to read an ordinary number.
    if (pos + 1 >= s.size() || s.at(pos) != u'&') return false;
    const QChar k = s.at(pos + 1).toUpper();
    int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
    if (base == 0) return false;
    int p = pos + 2;
    std::uint64_t v = 0;
    int n = 0;
    while (p < s.size()) {
        int d = hexValue(s.at(p));
        if (d < 0 || d >= base) break;
        // Digits past the eighth still shift in; a 64-bit wrap keeps the low 32 bits intact for
        // the mask below.
        v = v * base + d;
        ++n;
        ++p;
    }
    pos = p;
    // "&H" or "&O" with no digits reads as 0, with pos just past the prefix.
    if (n == 0) {
        result = 0;
        return true;
    }
    v &= 0xFFFFFFFFull;
    // "&HFFFF" and "&O177777" are -1 as 16-bit values, while "&H0FFFF" has five digits and stays
    // 65535; "&HFFFFFFFF" is -1 as a 32-bit value.
    if (v <= 0xFFFF && n <= (base == 16 ? 4 : 6))
        result = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

} // namespace

double roundHalfEven(double v)
{
    // The default floating-point rounding mode is to nearest, ties to even.
    return std::nearbyint(v);
}

short cint(double v)
{
    const double r = roundHalfEven(v);
    // The negated range test also catches NaN, which fails every comparison; 32767.5 rounds to
    // 32768 and overflows, while 32766.5 rounds to 32766.
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return static_cast<short>(r);
}

int clng(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return static_cast<int>(r);
}

float csng(double v)
{
    if (std::isnan(v)) overflow();
    // Infinities exceed FLT_MAX and raise overflow too; magnitudes below the smallest float pass
    // without error.
    if (std::fabs(v) > static_cast<double>(FLT_MAX)) overflow();
    return static_cast<float>(v);
}

double parseNumber(const QString& text, const Locale& loc)
{
    int b = 0, e = text.size();
    while (b < e && isBlank(text.at(b))) ++b;
    while (e > b && isBlank(text.at(e - 1))) --e;
    // An empty or all-blank text is a type mismatch, not zero.
    if (b == e) typeMismatch();

    int pos = b;
    double radix = 0;
    if (parseRadixLiteral(text, pos, radix)) {
        if (pos != e) typeMismatch();
        return radix;
    }

    std::string ascii;
    // Only one sign, right at the start; "- 5" stops at the blank with no digits and raises 13.
    if (text.at(pos) == u'+' || text.at(pos) == u'-') ascii += static_cast<char>(text.at(pos++).unicode());
    int digits = 0;
    bool seenPoint = false;
    // The locale's decimal (or its alternative) becomes "." for strtod, and separators are skipped
    // only before it: with decimal "," and thousands ".", "1.234,5" becomes "1234.5", while a
    // separator after the point ends the number and fails the end check.
    for (; pos < e; ++pos) {
        const QChar c = text.at(pos);
        if (isDigit(c)) {
            ascii += static_cast<char>(c.unicode());
            ++digits;
        } else if (!seenPoint && (c == loc.decimal || (!loc.altDecimal.isNull() && c == loc.altDecimal))) {
            ascii += '.';
            seenPoint = true;
        } else if (!seenPoint && !loc.thousands.isNull() && c == loc.thousands) {
            continue; // grouping is passed over
        } else {
            break;
        }
    }
    if (digits == 0) typeMismatch();
    // D is read as an exponent like E, so "1D3" is 1000; an exponent letter with no digits, as in
    // "1E", raises 13.
    if (pos < e && (text.at(pos) == u'e' || text.at(pos) == u'E' || text.at(pos) == u'd' || text.at(pos) == u'D')) {
        std::string exp = "e";
        int p = pos + 1;
        if (p < e && (text.at(p) == u'+' || text.at(p) == u'-')) exp += static_cast<char>(text.at(p++).unicode());
        int n = 0;
        while (p < e && isDigit(text.at(p))) {
            exp += static_cast<char>(text.at(p++).unicode());
            ++n;
        }
        if (n == 0) typeMismatch();
        ascii += exp;
        pos = p;
    }
    // Any character left before the trimmed end, as in "12abc", makes the whole text a mismatch.
    if (pos != e) typeMismatch();
    return cStrtod(ascii);
}

short cint(const QString& text, const Locale& loc)
{
    return cint(parseNumber(text, loc));
}

int clng(const QString& text, const Locale& loc)
{
    return clng(parseNumber(text, loc));
}

float csng(const QString& text, const Locale& loc)
{
    return csng(parseNumber(text, loc));
}

bool cbool(const QString& text, const Locale& loc)
{
    const QString t = text.trimmed();
    // The words are compared after trimming all whitespace, while the number fallback trims only
    // blanks and tabs.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return parseNumber(text, loc) != 0.0;
}

double val(const QString& text)
{
    // Blanks, tabs and line feeds do not count anywhere in the text.
    QString s;
    s.reserve(text.size());
    // Removed before parsing, so "1 2 3" reads as 123 and "&H 1F" as 31.
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n') s += c;

    int pos = 0;
    double radix = 0;
    if (parseRadixLiteral(s, pos, radix)) return radix;

    std::string ascii;
    if (pos < s.size() && (s.at(pos) == u'+' || s.at(pos) == u'-')) ascii += static_cast<char>(s.at(pos++).unicode());
    bool seenPoint = false;
    int digits = 0;
    for (; pos < s.size(); ++pos) {
        const QChar c = s.at(pos);
        if (isDigit(c)) {
            ascii += static_cast<char>(c.unicode());
            ++digits;
        } else if (c == u'.' && !seenPoint) {
            ascii += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits == 0) return 0.0;
    if (pos < s.size()) {
        const QChar c = s.at(pos).toUpper();
        // An exponent letter without digits is dropped rather than refused: "1E" reads as 1.
        if (c == u'E' || c == u'D') {
            std::string exp = "e";
            int p = pos + 1;
            if (p < s.size() && (s.at(p) == u'+' || s.at(p) == u'-')) exp += static_cast<char>(s.at(p++).unicode());
            int n = 0;
            while (p < s.size() && isDigit(s.at(p))) {
                exp += static_cast<char>(s.at(p++).unicode());
                ++n;
            }
            if (n > 0) ascii += exp;
        }
    }
    const double r = cStrtod(ascii);
    // An overflowing result such as "1E400" is reported as 0, keeping val free of errors.
    return std::isfinite(r) ? r : 0.0;
}

int idiv(double a, double b)
{
    const std::int64_t x = clng(a), y = clng(b);
    if (y == 0) throw RuntimeError(err::DivisionByZero);
    return toInt32(x / y);
}

int mod(double a, double b)
{
    const std::int64_t x = clng(a), y = clng(b);
    if (y == 0) throw RuntimeError(err::DivisionByZero);
    // The remainder takes the sign of the dividend: -7 Mod 2 is -1, and 7.5 Mod 2 rounds 7.5 to 8
    // first and gives 0.
    return static_cast<int>(x % y);
}

int toInt32(std::int64_t v)
{
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) overflow();
    return static_cast<int>(v);
}

int add32(std::int64_t a, std::int64_t b)
{
    return toInt32(a + b);
}

int sub32(std::int64_t a, std::int64_t b)
{
    return toInt32(a - b);
}

int mul32(std::int64_t a, std::int64_t b)
{
    // Operands are 32-bit in practice, so the 64-bit product cannot wrap.
    return toInt32(a * b);
}

unsigned char toByte(std::int64_t v)
{
    if (v < 0 || v > 255) overflow();
    return static_cast<unsigned char>(v);
}

QString generalFormat(double v, NumberKind kind, const Locale& loc)
{
    const int digits = kind == NumberKind::Single ? 7 : 15;
    if (kind == NumberKind::Single) v = static_cast<double>(static_cast<float>(v));
    // Negative zero compares equal to 0.0, so it prints "0" without a sign.
    if (v == 0.0 || std::isnan(v)) return QStringLiteral("0");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("1.#INF") : QStringLiteral("-1.#INF");

    char buf[64];
    // For 1234.5 as Single this gives "1.234500e+03"; stripping the point and trailing zeros
    // leaves the digits "12345" with exponent 3.
    cFormat(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v));
    // buf: d.dddddde[+-]xx
    std::string s(buf);
    const auto ePos = s.find('e');
    std::string mant = s.substr(0, ePos);
    const int exp = std::atoi(s.c_str() + ePos + 1);
    std::string ds;
    for (char c : mant)
        if (c != '.') ds += c;
    while (ds.size() > 1 && ds.back() == '0') ds.pop_back();

    QString out;
    if (v < 0) out += u'-';
    const QChar point = loc.decimal;
    // Exponents from -4 to digits-1 print positionally: 1234.5 gives "1234.5", 1200 gives "1200"
    // and 0.00012 gives "0.00012", while 0.000012 gives "1.2E-05" and a Single 1e7 gives "1E+07".
    if (exp >= digits || exp < -4) {
        out += QLatin1Char(ds[0]);
        if (ds.size() > 1) {
            out += point;
            out += QLatin1String(ds.c_str() + 1);
        }
        out += exp < 0 ? QLatin1String("E-") : QLatin1String("E+");
        out += QString::number(std::abs(exp)).rightJustified(2, u'0');
    } else if (exp >= 0) {
        std::string intPart = ds.substr(0, std::min<size_t>(ds.size(), exp + 1));
        while (static_cast<int>(intPart.size()) < exp + 1) intPart += '0';
        out += QLatin1String(intPart.c_str());
        if (static_cast<int>(ds.size()) > exp + 1) {
            out += point;
            out += QLatin1String(ds.c_str() + exp + 1);
        }
    } else {
        out += u'0';
        out += point;
        out += QString(-exp - 1, u'0');
        out += QLatin1String(ds.c_str());
    }
    return out;
}

QString str(double v, NumberKind kind)
{
    QString g = generalFormat(v, kind, Locale::c());
    const bool negative = g.startsWith(u'-');
    if (negative) g.remove(0, 1);
    // Only the zero before the point is dropped: 0.5 gives " .5" and -0.25 gives "-.25".
    if (g.startsWith(QLatin1String("0."))) g.remove(0, 1);
    return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + g;
}

QString format(double v, const QString& pattern, const Locale& loc)
{
    const int dot = pattern.indexOf(u'.');
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int minInt = intPat.count(u'0');
    const int decimals = fracPat.size();
    const int fixedDecimals = fracPat.count(u'0');

    char buf[400];
    cFormat(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string s(buf);
    std::string ip = s, fp;
    if (const auto p = s.find('.'); p != std::string::npos) {
        ip = s.substr(0, p);
        fp = s.substr(p + 1);
    }
    // "#" decimals are shown only when they are not trailing zeros.
    while (static_cast<int>(fp.size()) > fixedDecimals && !fp.empty() && fp.back() == '0') fp.pop_back();
    // With no "0" before the point, a zero integer part is left out: 0.5 with "#.##" gives ".5".
    if (ip == "0" && minInt == 0) ip.clear();
    while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');

    bool zero = true;
    for (char c : ip + fp)
        if (c != '0') zero = false;
    // A negative value that prints as all zeros, such as -0.004 with "0.00", gets no minus sign.
    QString out = (v < 0 && !zero) ? QStringLiteral("-") : QString();
    out += QLatin1String(ip.c_str());
    // The separator appears only when decimals remain or are fixed, so 3 with "#.#" gives "3".
    if (dot >= 0 && (!fp.empty() || fixedDecimals > 0)) {
        out += loc.decimal;
        out += QLatin1String(fp.c_str());
    }
    return out;
}

}
