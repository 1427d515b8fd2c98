#include "services/Base64.h"

#include "platform/dlg/Prompter.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/Fs.h"

#include <algorithm>
#include <new>

namespace Base64 {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLine = 72;

int valueOf(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return 0; // anything else, "=" included, decodes as 0
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c)
{
    return char16_t(uchar(c));
}

void report(const QString& title, const QString& path, const QString& message)
{
    platform::Prompter::instance().msgBox(message, platform::mb::OKOnly | platform::mb::Information, title + path);
}
}

QString EncodeBase64(const QByteArray& data)
{
    const qsizetype n = data.size();
    if (n == 0) return QString();
    const int padding = n % 3 == 0 ? 0 : int(3 - n % 3);
    const qsizetype groups = (n + padding) / 3;
    const qsizetype chars = groups * 4;
    QString out(chars + 2 * (chars / kLine), Qt::Uninitialized);
    QChar* o = out.data();

    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    int onLine = 0;
    for (qsizetype g = 0; g < groups; ++g) {
        const qsizetype i = g * 3;
        const unsigned v = (unsigned(b[i]) << 16) | (i + 1 < n ? unsigned(b[i + 1]) << 8 : 0u) | (i + 2 < n ? unsigned(b[i + 2]) : 0u);
        *o++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *o++ = QLatin1Char(kAlphabet[v & 63]);
        if (onLine == kLine - 4) {
            *o++ = u'\r';
            *o++ = u'\n';
            onLine = 0;
        } else {
            onLine += 4;
        }
    }

    // The padding sits at the end of the data, before a final CR LF.
    qsizetype lastData = out.size() - 1;
    if (out.endsWith(u'\n')) lastData -= 2;
    for (int k = 0; k < padding; ++k) out[lastData - k] = u'=';
    return out;
}

namespace {

// Either kind of text: a string, or characters of one byte each.
template <class Text>
QByteArray decode(Text text)
{
    // CR, LF and blanks are passed over where they stand: a block of a
    // picture is not copied again to take them out.
    const auto passedOver = [](char16_t c) { return c == u'\r' || c == u'\n' || c == u' '; };
    qsizetype n = 0;
    // "=" stands only at the end of well-formed text; wherever it stands, it
    // counts as padding: two when two of them follow each other.
    int padding = 0;
    bool afterEquals = false;
    for (const auto q : text) {
        const char16_t c = unitOf(q);
        if (passedOver(c)) continue;
        ++n;
        if (c == u'=') {
            padding = afterEquals ? 2 : std::max(padding, 1);
            afterEquals = true;
        } else {
            afterEquals = false;
        }
    }

    if (n % 4 != 0) throw platform::RuntimeError(platform::err::UserBase, kDecodeSource, kDecodeError);
    if (n == 0) throw platform::RuntimeError(platform::err::Subscript, kDecodeSource);

    QByteArray out(3 * (n / 4), Qt::Uninitialized);
    char* o = out.data();
    unsigned v = 0;
    int inGroup = 0;
    for (const auto q : text) {
        const char16_t c = unitOf(q);
        if (passedOver(c)) continue;
        v = (v << 6) | unsigned(valueOf(c));
        if (++inGroup < 4) continue;
        *o++ = char((v >> 16) & 255);
        *o++ = char((v >> 8) & 255);
        *o++ = char(v & 255);
        v = 0;
        inGroup = 0;
    }
    out.chop(padding);
    return out;
}

} // namespace

QByteArray DecodeBase64(QStringView text)
{
    return decode(text);
}

QByteArray DecodeBase64(QLatin1StringView text)
{
    return decode(text);
}

QString FileToBase64(const QString& path)
{
    try {
        const QByteArray data = platform::sys::fs::readAll(path);
        if (data.isEmpty()) throw platform::RuntimeError(62); // nothing to read: input past end of file
        return EncodeBase64(data);
    } catch (const platform::RuntimeError& e) {
        report(QStringLiteral("OpenFile:"), path, e.description);
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("OpenFile:"), path, platform::RuntimeError::standardText(platform::err::OutOfMemory));
    }
    return QString();
}

bool Base64ToFile(const QString& path, const QString& text)
{
    try {
        const QByteArray data = DecodeBase64(text); // nothing is opened before the text has decoded
        platform::sys::fs::writeAll(path, data);
        return true;
    } catch (const platform::RuntimeError& e) {
        report(QStringLiteral("SaveFile:"), path, e.description);
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("SaveFile:"), path, platform::RuntimeError::standardText(platform::err::OutOfMemory));
    }
    return false;
}

}
