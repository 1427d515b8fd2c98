#include "canvas/DrawingFile.h"

#include "model/zrvStuff.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <cstring>

namespace DrawingFile {

namespace {

using platform::RuntimeError;
namespace err = platform::err;

// A page size from the page line, when it is a usable one.
std::optional<int> pageSize(QStringView value)
{
    double v = 0;
    try {
        v = platform::rt::parseNumber(value.toString());
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (!std::isfinite(v)) return std::nullopt;
    const double r = platform::rt::roundHalfEven(v);
    if (r < MinPageSize || r > MaxPageSize) return std::nullopt;
    return int(r);
}

// Names are compared without the blanks and line breaks around them, so a
// file that begins with an empty line still has its page line.
bool named(QStringView name, QStringView expected)
{
    return name.trimmed() == expected;
}

// Blanks (and only blanks) around the text go, as the record reader trims.
QString trimBlanks(QString text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ') ++b;
    while (e > b && text[e - 1] == u' ') --e;
    if (b == 0 && e == text.size()) return text;
    return text.sliced(b, e - b);
}

// The text with every CR LF pair taken out, in one pass.
QString withoutLineBreaks(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* const start = out.data();
    QChar* d = start;
    qsizetype from = 0;
    const qsizetype size = text.size();
    while (from < size) {
        qsizetype cr = text.indexOf(u'\r', from);
        if (cr < 0) cr = size;
        std::memcpy(d, text.data() + from, (cr - from) * sizeof(QChar));
        d += cr - from;
        if (cr == size) break;
        if (cr + 1 < size && text[cr + 1] == u'\n') {
            from = cr + 2;
        } else {
            *d++ = text[cr];
            from = cr + 1;
        }
    }
    out.truncate(d - start);
    return out;
}

} // namespace

QString PageLine(int width, int height, int colour)
{
    return QStringLiteral("Page (W(%1)  H(%2) C(%3))").arg(width).arg(height).arg(colour);
}

QString Compose(int width, int height, int colour, const QString& sceneRecord)
{
    return PageLine(width, height, colour) + QStringLiteral("\r\n") + sceneRecord + QStringLiteral("\r\n");
}

bool Parse(const QString& text, Contents& out)
{
    out = Contents{};
    QStringView rest(text);
    QStringView name, value;
    zrvStuff::ParseToken(rest, name, value);

    // Only a first record named "Page" is the page line; the word elsewhere
    // (in a text shape, say) is part of the drawing.
    bool joinLines = false;
    if (named(name, u"Page")) {
        QStringView items = value;
        while (!items.isEmpty()) {
            QStringView key, item;
            zrvStuff::ParseToken(items, key, item);
            if (key == u"W") {
                out.Width = pageSize(item);
            } else if (key == u"H") {
                out.Height = pageSize(item);
            } else if (key == u"C") {
                out.BackColor = platform::rt::clng(item.toString());
            } else {
                break;
            }
        }
        // The rest is read with its line breaks (CR LF) taken out. They are
        // no parentheses, so the record is found in the text as it is, and
        // only its name and value are copied without them.
        zrvStuff::ParseToken(rest, name, value);
        joinLines = true;
    }
    if (!named(joinLines ? QStringView(withoutLineBreaks(name)) : name, u"Scene")) {
        out = Contents{};
        return false;
    }
    out.SceneValue = joinLines ? trimBlanks(withoutLineBreaks(value)) : value.toString();
    return true;
}

QString Read(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) throw RuntimeError(err::PathFileAccess);
    if (!info.exists()) {
        throw RuntimeError(info.dir().exists() ? err::FileNotFound : err::PathNotFound);
    }
    if (info.size() > MaxFileBytes) throw RuntimeError(err::OutOfMemory);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw RuntimeError(info.isReadable() ? err::PathFileAccess : err::PermissionDenied);
    // The size is checked again while reading: the file may be a device or
    // may have grown since.
    const QByteArray bytes = f.read(MaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) throw RuntimeError(err::PathFileAccess);
    if (bytes.size() > MaxFileBytes) throw RuntimeError(err::OutOfMemory);
    return platform::cp1252::decode(bytes);
}

void Write(const QString& path, const QString& text)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) throw RuntimeError(err::PathFileAccess);
    if (!info.dir().exists()) throw RuntimeError(err::PathNotFound);
    const QByteArray bytes = platform::cp1252::encode(text);
    QSaveFile f(path);
    // No writing in place: an interrupted save must never destroy the old file.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        throw RuntimeError(info.exists() && !info.isWritable() ? err::PermissionDenied : err::PathFileAccess);
    }
    const auto failed = [&f] {
        const bool full = f.error() == QFileDevice::ResourceError;
        f.cancelWriting();
        return RuntimeError(full ? 61 : err::PathFileAccess);
    };
    if (f.write(bytes) != bytes.size()) throw failed();
    if (!f.commit()) {
        const bool full = f.error() == QFileDevice::ResourceError;
        throw RuntimeError(full ? 61 : err::PathFileAccess);
    }
}

}
