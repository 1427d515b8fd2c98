/*
 * Reads and writes palettes as JASC-PAL text. ReadItems decodes the bytes as Windows-1252 and
 * splits them into line and comma items. ParsePalette requires "JASC-PAL" as item 0, skips item 1,
 * takes item 2 as the colour count, and reads each following item as one colour line with the
 * chosen Reader. ReadPalette, WritePalette and CopyOver wrap file access and turn
 * platform::RuntimeError into an empty result or false. The path helpers place the strip's palette
 * beside the program and the stored palettes in its "Palette" folder.
 */
#include "panels/PaletteFiles.h"

#include "platform/Runtime.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Fs.h"
#include "services/Helpers.h"

#include <algorithm>
#include <cmath>

namespace PaletteFiles {

namespace {

// The count written is capped here: a palette of 40000 colours is written with count 32767 and
// only its first 32767 colours.
constexpr short kMaxCount = 32767;

bool inShortRange(double v)
{
    return v >= -32768.0 && v <= 32767.0;
}

// One channel of a colour line: a whole number in the 16-bit range (else
// the line gives no colour), then held to 0..255.
std::optional<int> channel(double value)
{
    // Rounding to even comes first, so 2.5 gives 2 and 3.5 gives 4. Then 300 is clamped to 255 and
    // -5 to 0, while 40000 is outside the 16-bit range and voids the whole line.
    const double r = platform::rt::roundHalfEven(value);
    if (!inShortRange(r)) return std::nullopt;
    return int(std::clamp(r, 0.0, 255.0));
}

std::optional<double> strictNumber(const QString& field)
{
    try {
        // Parses with the record locale and throws platform::RuntimeError on text that is not a
        // number; that throw becomes an empty result here.
        return platform::rt::parseNumber(field, platform::Locale::record());
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
}

// Gives 0x00BBGGRR, or 0 (black) when the line has fewer than three fields or any of the first
// three gives no channel. Fields after the third are ignored.
int colourOfLine(const QString& line, Reader reader)
{
    QString text = line;
    if (reader == Reader::Strip) {
        // Runs of blanks count as one separator here.
        while (text.contains(QLatin1String("  "))) text.replace(QLatin1String("  "), QLatin1String(" "));
    }
    // Split on single blanks. For the dialog reader, "10  20 30" keeps an empty second field,
    // because blank runs are only collapsed for the strip.
    const QStringList fields = text.split(u' ');
    if (fields.size() < 3) return 0;
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        std::optional<double> v;
        if (reader == Reader::Strip)
            v = strictNumber(fields[i]);
        else
            v = platform::rt::val(fields[i]);
        if (!v) return 0;
        const std::optional<int> c = channel(*v);
        if (!c) return 0;
        rgb[i] = *c;
    }
    // "255 128 0" gives 0x0080FF: red in the low byte, blue in the third.
    return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

short countOf(const QString& item)
{
    const std::optional<double> v = strictNumber(item);
    if (!v) return 0;
    // The count is rounded down, so "16.9" gives 16; "-1" or text that is not a number gives 0.
    const double n = std::floor(*v);
    // A negative count is as useless as a missing one.
    if (!inShortRange(n) || n < 0) return 0;
    return short(n);
}

}

// Works on the whole decoded text in one pass, with pos marking the start of the next line.
QStringList ReadItems(const QByteArray& bytes)
{
    const QString text = platform::cp1252::decode(bytes);
    QStringList items;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        // One line.
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        const QString line = text.mid(pos, end - pos);
        pos = end;
        if (pos < n && text[pos] == u'\r') ++pos;
        // The newline is consumed only when it follows the line directly or after a CR, so CR LF
        // ends one line rather than two.
        if (pos < n && text[pos] == u'\n' && (pos == end || text[pos - 1] == u'\r')) ++pos;

        qsizetype i = 0;
        const qsizetype len = line.size();
        // The do-while yields at least one item per line, so an empty line gives one empty item.
        do {
            while (i < len && line[i] == u' ') ++i;
            QString item;
            if (i < len && line[i] == u'"') {
                const qsizetype close = line.indexOf(u'"', i + 1);
                // An unclosed quote takes the rest of the line as the item.
                item = line.mid(i + 1, close < 0 ? -1 : close - i - 1);
                i = close < 0 ? len : close + 1;
                // Whatever follows the closing quote up to the next comma is dropped.
                while (i < len && line[i] != u',') ++i;
            } else {
                // An unquoted item runs to the next comma. Its leading blanks were skipped above
                // and its trailing ones are chopped; "  \"a b\" x, 12 " gives "a b" and "12".
                const qsizetype comma = line.indexOf(u',', i);
                item = line.mid(i, comma < 0 ? -1 : comma - i);
                while (item.endsWith(u' ')) item.chop(1);
                i = comma < 0 ? len : comma;
            }
            items << item;
            if (i < len && line[i] == u',') {
                ++i;
                continue;
            }
            break;
        } while (true);
    }
    return items;
}

std::optional<Palette> ParsePalette(const QByteArray& bytes, Reader reader)
{
    const QStringList items = ReadItems(bytes);
    if (items.isEmpty() || items[0].compare(QLatin1String("JASC-PAL"), Qt::CaseInsensitive) != 0) return std::nullopt;
    Palette p;
    // Item 1, the version line, is never read; a file that ends before the count item gives count
    // 0.
    p.Count = items.size() > 2 ? countOf(items[2]) : 0;
    p.Colors.assign(size_t(p.Count), 0);
    // Lines beyond the count are ignored; colours the file does not reach stay 0 (black).
    for (qsizetype k = 3; k < items.size() && k - 3 < p.Count; ++k) p.Colors[size_t(k - 3)] = colourOfLine(items[k], reader);
    return p;
}

std::optional<Palette> ReadPalette(const QString& path, Reader reader)
{
    if (!Exists(path)) return std::nullopt;
    try {
        // readAll throws platform::RuntimeError on a read failure, and that becomes an empty
        // result.
        return ParsePalette(platform::sys::fs::readAll(path), reader);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
}

QByteArray FormatPalette(const std::vector<int>& colors)
{
    const size_t count = std::min(colors.size(), size_t(kMaxCount));
    QByteArray out;
    // The reserve is a size estimate: 24 bytes for the header plus up to 13 per "rrr ggg bbb\r\n"
    // line.
    out.reserve(qsizetype(24 + count * 13));
    out += "JASC-PAL\r\n0100\r\n";
    out += QByteArray::number(qulonglong(count)) + "\r\n";
    for (size_t k = 0; k < count; ++k) {
        int r = 0, g = 0, b = 0;
        // SplitRGB takes the colour apart into r, g and b for the "r g b" line.
        Helpers::SplitRGB(colors[k], r, g, b);
        out += QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + "\r\n";
    }
    return out;
}

bool WritePalette(const QString& path, const std::vector<int>& colors)
{
    try {
        platform::sys::fs::writeAll(path, FormatPalette(colors));
        return true;
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

bool CopyOver(const QString& from, const QString& to)
{
    try {
        // The whole source is read before anything is written, so an unreadable source throws
        // before the target is touched.
        platform::sys::fs::writeAll(to, platform::sys::fs::readAll(from));
        return true;
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

QString DefaultPalettePath()
{
    return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Default.pal"));
}

QString PaletteFolder()
{
    return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Palette"));
}

QString SeedPalettePath()
{
    // The fixed seed file inside the palette folder.
    return platform::sys::AppPaths::path(PaletteFolder(), QStringLiteral("Quorvel.pal"));
}

QString WaitingDefaultPath()
{
    return platform::sys::AppPaths::path(PaletteFolder(), QStringLiteral("Default.pal"));
}

bool MakeDefault(const QString& file)
{
    // The copy replaces the strip's palette in one step, so no half-made or
    // missing "Default.pal" is ever left behind.
    return CopyOver(file, DefaultPalettePath());
}

bool Exists(const QString& path)
{
    // Delegates to Helpers::FileExists.
    return Helpers::FileExists(path);
}

}
