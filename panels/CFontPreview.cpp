#include "panels/CFontPreview.h"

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
    explicit FontReader(QFile& file) : file_(file), size_(file.size()) {}

    bool read(qint64 pos, qint64 len, QByteArray& out)
    {
        if (pos < 0 || len < 0 || pos > size_ || len > size_ - pos) return false;
        if (!file_.seek(pos)) return false;
        out = file_.read(len);
        return out.size() == len;
    }

private:
    QFile& file_;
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

CFontPreview::CFontPreview() : m_systemLanguage(platform::Locale::user().lcid) {}

CFontPreview::~CFontPreview()
{
    Release();
}

void CFontPreview::SetFontFile(const QString& path)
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

void CFontPreview::ReadTables()
{
    // What an earlier file left behind must not show through a shorter or
    // broken one.
    m_ValidTrueTypeFile = false;
    m_names.clear();
    m_strings.clear();
    m_styleWord = 0;

    QFile file(m_FontFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    FontReader in(file);

    QByteArray b;
    if (!in.read(0, 12, b)) return;
    const int numTables = u16(b, 4);
    if (numTables == 0) return;
    if (!in.read(12, qint64(numTables) * 16, b)) return;
    std::vector<DirEntry> dir(static_cast<std::size_t>(numTables));
    for (int i = 0; i < numTables; ++i) {
        dir[std::size_t(i)].tag = b.mid(i * 16, 4);
        dir[std::size_t(i)].offset = u32(b, i * 16 + 8);
    }

    for (const DirEntry& e : dir) {
        if (e.tag != "head") continue;
        if (!in.read(e.offset, 54, b)) return;
        m_ValidTrueTypeFile = u32(b, 12) == kHeadMagic;
        break;
    }
    if (!m_ValidTrueTypeFile) return;

    for (const DirEntry& e : dir) {
        if (e.tag == "name") {
            if (!in.read(e.offset, 6, b)) return;
            const short count = short(u16(b, 2));
            const short stringOffset = short(u16(b, 4));
            if (count < 0) return;
            m_names.clear();
            for (int i = 0; i < count; ++i) {
                if (!in.read(qint64(e.offset) + 6 + qint64(i) * 12, 12, b)) return;
                NameRecord r;
                r.platformID = u16(b, 0);
                r.encodingID = u16(b, 2);
                r.languageID = u16(b, 4);
                r.nameID = u16(b, 6);
                r.length = short(u16(b, 8));
                r.offset = short(u16(b, 10));
                m_names.push_back(r);
            }
            m_strings.clear();
            for (const NameRecord& r : m_names) {
                if (r.length == 0) {
                    m_strings.append(QString());
                    continue;
                }
                // Negative lengths and offsets point nowhere sensible: the
                // bounded read refuses them and the reading ends.
                const qint64 at = qint64(e.offset) + stringOffset + r.offset;
                if (!in.read(at, r.length, b)) return;
                m_strings.append(decodeName(b));
            }
        } else if (e.tag == "OS/2") {
            if (!in.read(e.offset, 88, b)) return;
            m_styleWord = u16(b, 62);
        }
    }
}

QString CFontPreview::NameByID(unsigned short id) const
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

bool CFontPreview::SearchFaceName()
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

void CFontPreview::Release()
{
    if (!m_added) return;
    m_added.reset();
    if (m_Broadcast) Announce();
    m_FaceName.clear();
    m_ValidTrueTypeFile = false;
}

void CFontPreview::Announce()
{
    if (!qApp) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QEvent e(QEvent::ApplicationFontChange);
        QApplication::sendEvent(w, &e);
    }
}
