#pragma once
// Small font files for the font-reader and symbol-picker tests: sfnt files
// built from hand-made tables, and copies of an installed font under new names.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace fontfixture {

using Tables = std::vector<std::pair<QByteArray, QByteArray>>;

inline void put16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

inline void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v >> 16));
    put16(b, std::uint16_t(v & 0xFFFF));
}

inline std::uint32_t get32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

// Offset table, directory and the tables in the given order, each padded to 4 bytes.
inline QByteArray buildSfnt(const Tables& tables)
{
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, std::uint16_t(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    std::uint32_t offset = 12 + 16 * std::uint32_t(tables.size());
    for (const auto& [tag, data] : tables) {
        out.append(tag.left(4).leftJustified(4, ' '));
        put32(out, 0);
        put32(out, offset);
        put32(out, std::uint32_t(data.size()));
        offset += std::uint32_t((data.size() + 3) & ~3);
    }
    for (const auto& t : tables) {
        out.append(t.second);
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

inline QByteArray headTable(std::uint32_t magic = 0x5F0F3CF5)
{
    QByteArray b(54, '\0');
    QByteArray m;
    put32(m, magic);
    b.replace(12, 4, m);
    return b;
}

inline QByteArray os2Table(std::uint16_t fsSelection)
{
    QByteArray b(96, '\0');
    QByteArray v;
    put16(v, fsSelection);
    b.replace(62, 2, v);
    return b;
}

struct Name {
    std::uint16_t platform, encoding, language, id;
    QByteArray bytes;
};

inline QByteArray utf16be(const QString& s)
{
    QByteArray b;
    for (QChar c : s) put16(b, c.unicode());
    return b;
}

// A Windows Unicode name (platform 3, encoding 1).
inline Name win(std::uint16_t id, const QString& text, std::uint16_t language = 1033)
{
    return {3, 1, language, id, utf16be(text)};
}

// A Macintosh Roman name (platform 1, single bytes).
inline Name mac(std::uint16_t id, const QByteArray& text)
{
    return {1, 0, 0, id, text};
}

inline QByteArray nameTable(const std::vector<Name>& names)
{
    QByteArray head, strings;
    put16(head, 0);
    put16(head, std::uint16_t(names.size()));
    put16(head, std::uint16_t(6 + 12 * names.size()));
    for (const Name& n : names) {
        put16(head, n.platform);
        put16(head, n.encoding);
        put16(head, n.language);
        put16(head, n.id);
        put16(head, std::uint16_t(n.bytes.size()));
        put16(head, std::uint16_t(strings.size()));
        strings.append(n.bytes);
    }
    return head + strings;
}

// The tables of a real font file, in directory order.
inline Tables readTables(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    const int n = (std::uint8_t(all[4]) << 8) | std::uint8_t(all[5]);
    Tables out;
    for (int i = 0; i < n; ++i) {
        const qsizetype e = 12 + 16 * i;
        out.emplace_back(all.mid(e, 4), all.mid(get32(all, e + 8), get32(all, e + 12)));
    }
    return out;
}

// An installed font whose name table is replaced by the given names, so that
// the system does not know it yet.
inline QByteArray renamedFont(const QString& realFont, const std::vector<Name>& names)
{
    Tables t = readTables(realFont);
    for (auto& [tag, data] : t)
        if (tag == "name") data = nameTable(names);
    return buildSfnt(t);
}

inline const char* kRealFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}
