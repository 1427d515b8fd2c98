/*
 * Converts between Windows-1252 bytes and UTF-16 text, one character at a time through chr, asc
 * and contains, or a whole buffer through decode and encode. Only bytes 0x80-0x9F differ from
 * Latin-1, and they go through the 32-entry table. The buffer converters move blocks of 16
 * plain-ASCII units with SSE2 and send any other block through the tables.
 */
#include "platform/rt/Cp1252.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::cp1252 {

namespace {

// Code points of bytes 0x80-0x9F; the five undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar chr(int code)
{
    // Only the low byte counts: 0x180 becomes 0x80 and gives U+20AC, and -1 becomes 0xFF.
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

int asc(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    // A linear search over 32 entries; the undefined bytes match too, since their table entry is
    // their own value, so U+0081 gives 0x81.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return '?';
}

bool contains(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return true;
    for (char16_t h : kHigh)
        if (h == u) return true;
    return false;
}

// Whole files go through these: blocks of plain ASCII, nearly all of a
// drawing, are widened or narrowed without a look at each character, and each
// byte is read once.
namespace {

// The character of every byte.
constexpr std::array<char16_t, 256> kWide = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[std::size_t(b)] = b >= 0x80 && b < 0xA0 ? kHigh[std::size_t(b - 0x80)] : char16_t(b);
    return t;
}();

} // namespace

void decodeInto(QByteArrayView bytes, QChar* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* d = reinterpret_cast<char16_t*>(out);
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // A nonzero mask means some byte has its top bit set, that is 0x80 or above, so the whole
        // block is decoded through the table instead.
        if (_mm_movemask_epi8(b)) {
            for (qsizetype k = i; k < i + 16; ++k) d[k] = kWide[s[k]];
            continue;
        }
        // Interleaving with zero widens each byte to a 16-bit unit, the low eight bytes first and
        // the high eight after.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(b, zero));
    }
#endif
    for (; i < n; ++i) d[i] = kWide[s[i]];
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    if (!bytes.isEmpty()) decodeInto(bytes, out.data());
    return out;
}

void encodeInto(QStringView text, char* d)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        // Any character from 0x80 up takes the table.
        const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
        // The OR of both halves masked with 0xFF80 is zero in a unit only when both units there
        // are below 0x80, so the compare mask is 0xFFFF only for an all-ASCII block; any other
        // block goes through asc one character at a time.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) {
            for (qsizetype k = i; k < i + 16; ++k) d[k] = static_cast<char>(asc(QChar(s[k])));
            continue;
        }
        // The unsigned saturating pack narrows the 16 units to bytes; every unit is below 0x80
        // here, so none is clipped.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n; ++i) d[i] = s[i] < 0x80 ? static_cast<char>(s[i]) : static_cast<char>(asc(QChar(s[i])));
}

QByteArray encode(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    if (!text.isEmpty()) encodeInto(text, out.data());
    return out;
}

}
