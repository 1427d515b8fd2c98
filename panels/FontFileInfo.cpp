#include "panels/FontFileInfo.h"

#include "platform/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <array>
#include <cstdint>

namespace {

constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;

// Bounded reads from the font file: any read that would leave the file fails,
// and the caller stops reading there.
class FontReader {
public:
    explicit FontReader(QIODevice& file) : file_(file), size_(file.size()) {}

    qint64 size() const { return size_; }

    bool read(qint64 pos, qint64 len, QByteArray& out)
    {
        if (pos < 0 || len < 0 || pos > size_ || len > size_ - pos) return false;
        if (!file_.seek(pos)) return false;
        out = file_.read(len);
        return out.size() == len;
    }

private:
    QIODevice& file_;
    qint64 size_;
};

std::uint16_t u16(const QByteArray& b, int at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

std::uint32_t u32(const QByteArray& b, int at)
{
    return (std::uint32_t(u16(b, at)) << 16) | u16(b, at + 2);
}

FontFileInfo::NameRecord nameRecord(const QByteArray& b, int at)
{
    FontFileInfo::NameRecord r;
    r.platformID = u16(b, at);
    r.encodingID = u16(b, at + 2);
    r.languageID = u16(b, at + 4);
    r.nameID = u16(b, at + 6);
    r.length = short(u16(b, at + 8));
    r.offset = short(u16(b, at + 10));
    return r;
}

struct DirEntry {
    QByteArray tag;
    std::uint32_t offset = 0;
};

// A name string: single bytes in the code page, or big-endian UTF-16 when it
// starts with a zero byte (a trailing odd byte is dropped).
QString decodeName(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return QString();
    if (bytes[0] != 0) return platform::cp1252::decode(bytes);
    QString out;
    out.reserve(bytes.size() / 2);
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(char16_t(u16(bytes, i))));
    return out;
}

}

FontFileInfo::FontFileInfo() : m_systemLanguage(platform::Locale::user().lcid) {}

FontFileInfo::~FontFileInfo()
{
    Release();
}

void FontFileInfo::SetFontFile(const QString& path)
{
    Release();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) return;

    m_FontFile = path;
    // A face found for an earlier file must not pass for this one's.
    m_FaceName.clear();
    ReadTables();
    m_Installed = SearchFaceName();
    if (m_Installed) return;

    m_added = platform::text::FontFile::add(path);
    if (m_added) {
        if (m_Broadcast) Announce();
    }
    SearchFaceName();
}

void FontFileInfo::ReadTables()
{
    // What an earlier file left behind must not show through a shorter or
    // broken one.
    m_ValidTrueTypeFile = false;
    m_names.clear();
    m_strings.clear();
    m_styleWord = 0;

    QFile file(m_FontFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    Tables t = ReadTables(file);
    m_ValidTrueTypeFile = t.valid;
    m_names = std::move(t.names);
    m_strings = std::move(t.strings);
    m_styleWord = t.styleWord;
}

FontFileInfo::Tables FontFileInfo::ReadTables(QIODevice& file)
{
    Tables t;
    FontReader in(file);

    QByteArray b;
    if (!in.read(0, 12, b)) return t;
    const int numTables = u16(b, 4);
    if (numTables == 0) return t;
    if (!in.read(12, qint64(numTables) * 16, b)) return t;
    std::vector<DirEntry> dir(static_cast<std::size_t>(numTables));
    for (int i = 0; i < numTables; ++i) {
        dir[std::size_t(i)].tag = b.mid(i * 16, 4);
        dir[std::size_t(i)].offset = u32(b, i * 16 + 8);
    }

    for (const DirEntry& e : dir) {
        if (e.tag != "head") continue;
        if (!in.read(e.offset, 54, b)) return t;
        t.valid = u32(b, 12) == kHeadMagic;
        break;
    }
    if (!t.valid) return t;

    // Only the first table of each kind counts: a directory that names the
    // same table thousands of times must not make us read it as often.
    bool haveNames = false, haveStyle = false;
    for (const DirEntry& e : dir) {
        if (e.tag == "name" && !haveNames) {
            haveNames = true;
            if (!in.read(e.offset, 6, b)) return t;
            const short count = short(u16(b, 2));
            const short stringOffset = short(u16(b, 4));
            if (count < 0) return t;
            // All records in one read: it fails when they do not fit the file.
            QByteArray records;
            if (!in.read(qint64(e.offset) + 6, qint64(count) * 12, records)) {
                // As before: the records that fit are kept, the reading ends.
                for (int i = 0; i < count; ++i) {
                    if (!in.read(qint64(e.offset) + 6 + qint64(i) * 12, 12, b)) return t;
                    t.names.push_back(nameRecord(b, 0));
                }
                return t;
            }
            t.names.reserve(std::size_t(count));
            for (int i = 0; i < count; ++i) t.names.push_back(nameRecord(records, i * 12));
            // Records may point at the same bytes over and over; what the
            // strings hold together is kept within the file's own size.
            qint64 budget = in.size();
            for (const NameRecord& r : t.names) {
                if (r.length == 0) {
                    t.strings.append(QString());
                    continue;
                }
                // Negative lengths and offsets point nowhere sensible: the
                // bounded read refuses them and the reading ends.
                const qint64 at = qint64(e.offset) + stringOffset + r.offset;
                budget -= r.length;
                if (budget < 0 || !in.read(at, r.length, b)) return t;
                t.strings.append(decodeName(b));
            }
        } else if (e.tag == "OS/2" && !haveStyle) {
            haveStyle = true;
            if (!in.read(e.offset, 88, b)) return t;
            t.styleWord = u16(b, 62);
        }
    }
    return t;
}

QString FontFileInfo::NameByID(unsigned short id) const
{
    QString result;
    const std::size_t n = std::min<std::size_t>(m_names.size(), std::size_t(m_strings.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const NameRecord& r = m_names[i];
        if (r.nameID != id) continue;
        const QString& s = m_strings[qsizetype(i)];
        if (r.platformID == 3) {
            result = s;
            if (r.languageID == m_systemLanguage) break;
        } else if (result.isEmpty()) {
            result = s;
        }
    }
    return result;
}

bool FontFileInfo::SearchFaceName()
{
    const QString family = FamilyName();
    const QStringList candidates{family, family + QLatin1Char(' ') + SubFamilyName(), FullName()};
    const QStringList known = platform::text::families();
    for (const QString& c : candidates) {
        // Only a face the font machinery knows under exactly this name counts;
        // a substitute or a different spelling does not.
        if (c.trimmed().isEmpty()) continue;
        if (known.contains(c, Qt::CaseSensitive)) {
            m_FaceName = c;
            return true;
        }
    }
    return false;
}

void FontFileInfo::Release()
{
    if (!m_added) return;
    m_added.reset();
    if (m_Broadcast) Announce();
    m_FaceName.clear();
    m_ValidTrueTypeFile = false;
}

void FontFileInfo::Announce()
{
    if (!qApp) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QEvent e(QEvent::ApplicationFontChange);
        QApplication::sendEvent(w, &e);
    }
}
