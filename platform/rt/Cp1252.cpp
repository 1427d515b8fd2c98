#include "platform/rt/Cp1252.h"

#include <algorithm>
#include <array>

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
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

int asc(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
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
// drawing, are widened or narrowed without a look at each character.
constexpr qsizetype kBlock = 32;

QString decode(const QByteArray& bytes)
{
    // Windows-1252 is Latin-1 but for 0x80-0x9F.
    QString out = QString::fromLatin1(bytes);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QChar* d = nullptr;
    for (qsizetype i = 0; i < n; i += kBlock) {
        const qsizetype e = std::min(n, i + kBlock);
        unsigned high = 0;
        for (qsizetype k = i; k < e; ++k) high |= b[k];
        if (!(high & 0x80)) continue;
        if (!d) d = out.data();
        for (qsizetype k = i; k < e; ++k) {
            if (b[k] >= 0x80 && b[k] < 0xA0) d[k] = QChar(kHigh[b[k] - 0x80]);
        }
    }
    return out;
}

QByteArray encode(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    char* d = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; i += kBlock) {
        const qsizetype e = std::min(n, i + kBlock);
        char16_t high = 0;
        for (qsizetype k = i; k < e; ++k) high |= s[k];
        if (high < 0x80) {
            for (qsizetype k = i; k < e; ++k) d[k] = static_cast<char>(s[k]);
        } else {
            for (qsizetype k = i; k < e; ++k) d[k] = static_cast<char>(asc(QChar(s[k])));
        }
    }
    return out;
}

}
