#include "canvas/DrawingFile.h"

#include "model/RecordTokens.h"
#include "platform/Runtime.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/Memory.h"
#include "platform/sys/Pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The text with every CR LF pair taken out, in one pass (a name).
QString withoutLineBreaks(QStringView text)
{
    QString out = text.toString();
    out.remove(QStringLiteral("\r\n"));
    return out;
}

// Where the next CR stands in s..end, or end.
const char16_t* nextReturn(const char16_t* s, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    for (; end - s >= 8; s += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, cr))))
            return s + __builtin_ctz(mask) / 2;
    }
#endif
    while (s != end && *s != u'\r') ++s;
    return s;
}

// Makes `text` the value of the record whose "(" stands just before `from`,
// as the record reader would find it had every CR LF pair been taken out of
// the text first: the pairs go, the value ends at its matching ")" (or at
// the end), and the blanks around it are trimmed. Done in place and in one
// pass, finding the parentheses of each line just before it is moved: a
// drawing's text is the largest thing an open holds, and it is neither
// copied nor its memory touched anew.
void keepRecordValue(QString& text, qsizetype from)
{
    char16_t* const base = reinterpret_cast<char16_t*>(text.data());
    const char16_t* s = base + from;
    const char16_t* const end = base + text.size();
    // What leads: blanks, and pairs that go (taken out from the left, as they
    // are everywhere).
    while (s != end && (*s == u' ' || (*s == u'\r' && s + 1 != end && s[1] == u'\n'))) s += *s == u' ' ? 1 : 2;
    char16_t* d = base;
    qsizetype depth = 1;
    while (s != end) {
        const char16_t* const cr = nextReturn(s, end);
        const qsizetype line = cr - s;
        const qsizetype closing = RecordTokens::FindClosing(QStringView(s, line), 0, depth);
        std::memmove(d, s, std::size_t(std::min(closing, line)) * sizeof(char16_t));
        d += std::min(closing, line);
        if (closing < line) break;
        s = cr;
        if (s == end) break;
        if (s + 1 != end && s[1] == u'\n') {
            s += 2;
        } else {
            *d++ = *s++;
        }
    }
    while (d != base && d[-1] == u' ') --d;
    text.truncate(d - base);
}

} // namespace

QString PageLine(int width, int height, int colour)
{
    return QStringLiteral("Page (W(%1)  H(%2) C(%3))").arg(width).arg(height).arg(colour);
}

QString Compose(int width, int height, int colour, const QString& sceneRecord)
{
    return Compose(width, height, colour, RecordText(sceneRecord));
}

QString Compose(int width, int height, int colour, const RecordText& sceneRecord)
{
    // Made in one piece of memory: a drawing's text is the largest thing a
    // save holds.
    const QString page = PageLine(width, height, colour);
    QString out;
    out.reserve(page.size() + 2 + sceneRecord.Size() + 2);
    out += page;
    out += QLatin1StringView("\r\n");
    sceneRecord.Write([&out](QStringView piece) { out += piece; }, [&out](QLatin1StringView piece) { out += piece; });
    out += QLatin1StringView("\r\n");
    return out;
}

bool Parse(QString text, Contents& out)
{
    out = Contents{};
    QStringView rest(text);
    QStringView name, value;
    RecordTokens::ParseToken(rest, name, value);

    // Only a first record named "Page" is the page line; the word elsewhere
    // (in a text shape, say) is part of the drawing.
    if (named(name, u"Page")) {
        QStringView items = value;
        while (!items.isEmpty()) {
            QStringView key, item;
            RecordTokens::ParseToken(items, key, item);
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
        // The rest is read as if its line breaks (CR LF) were taken out:
        // the record's name is looked at without them, and its value made
        // in place without them.
        const qsizetype open = rest.indexOf(u'(');
        const QString joinedName = withoutLineBreaks(open < 0 ? rest : rest.first(open));
        if (!named(joinedName, u"Scene")) {
            out = Contents{};
            return false;
        }
        if (open >= 0) {
            keepRecordValue(text, rest.data() - text.constData() + open + 1);
            out.SceneValue = std::move(text);
        }
        return true;
    }
    if (!named(name, u"Scene")) {
        out = Contents{};
        return false;
    }
    out.SceneValue = value.toString();
    return true;
}

namespace {

// The characters a picture's block holds in a file, by their byte.
struct BlockChars {
    bool is[256];
    constexpr BlockChars() : is()
    {
        for (int c = 0; c < 256; ++c)
            is[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                    c == '=' || c == ' ' || c == '\r' || c == '\n';
    }
};
constexpr BlockChars kBlockChars;

bool blockChar(char c)
{
    return kBlockChars.is[uchar(c)];
}

bool lineSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// Decodes a file's bytes into its text as they come, a piece at a time; with
// blocks to cut, the value of each "Image" item that holds nothing but a
// block's characters, CutFromChars of them or more, goes to the blocks and
// its mark into the text.
class TextMaker {
public:
    TextMaker(QString& text, qsizetype textLimit, PictureBlock::CutBlocks* cut)
        : m_text(text), m_limit(textLimit), m_cut(cut)
    {
    }

    void feed(QByteArrayView piece, bool last)
    {
        QByteArray joined;
        QByteArrayView bytes = piece;
        if (!m_carry.isEmpty()) {
            joined = m_carry;
            joined.append(piece);
            bytes = joined;
            m_carry.clear();
        }
        if (!m_cut) {
            put(bytes);
            return;
        }
        const char* const p = bytes.data();
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        while (i < n) {
            if (m_inBlock) {
                qsizetype j = i;
                while (j < n && blockChar(p[j])) ++j;
                if (!m_block.append(p + i, std::size_t(j - i))) throw RuntimeError(err::OutOfMemory);
                i = j;
                if (j == n) break; // it goes on in the next piece
                endBlock(p[j] == ')');
                continue;
            }
            // The next "Image" that stands as an item's name.
            const qsizetype k = bytes.sliced(i).indexOf(QByteArrayView("Image"));
            if (k < 0) {
                // Its first letters may end the piece.
                qsizetype keep = 0;
                for (qsizetype m = std::min<qsizetype>(4, n - i); !last && m > 0 && !keep; --m)
                    if (bytes.sliced(n - m) == QByteArrayView("Image").first(m)) keep = m;
                put(bytes.sliced(i, n - i - keep));
                m_carry = bytes.sliced(n - keep).toByteArray();
                return;
            }
            const qsizetype at = i + k;
            qsizetype open = at + 5;
            while (open < n && lineSpace(p[open])) ++open;
            if (open == n && !last) {
                put(bytes.sliced(i, at - i));
                m_carry = bytes.sliced(at).toByteArray();
                return;
            }
            const char16_t before = at > i ? char16_t(uchar(p[at - 1])) : m_filled > 0 ? m_text.at(m_filled - 1).unicode() : u' ';
            const bool named = before == u' ' || before == u'\r' || before == u'\n' || before == u'(' || before == u')';
            if (open < n && p[open] == '(' && named) {
                put(bytes.sliced(i, open + 1 - i));
                i = open + 1;
                m_inBlock = true;
                continue;
            }
            put(bytes.sliced(i, at + 5 - i));
            i = at + 5;
        }
        if (last) {
            if (m_inBlock) endBlock(false);
            put(m_carry);
            m_carry.clear();
        }
    }

    qsizetype filled() const { return m_filled; }

private:
    void put(QByteArrayView bytes)
    {
        if (bytes.isEmpty()) return;
        if (m_filled + bytes.size() > m_limit) throw RuntimeError(err::OutOfMemory);
        if (m_filled + bytes.size() > m_text.size())
            m_text.resize(std::min<qsizetype>(m_limit, std::max(m_filled + bytes.size(), 2 * m_text.size())));
        platform::cp1252::decodeInto(bytes, m_text.data() + m_filled);
        m_filled += bytes.size();
    }
    void put(QStringView text)
    {
        if (m_filled + text.size() > m_limit) throw RuntimeError(err::OutOfMemory);
        if (m_filled + text.size() > m_text.size())
            m_text.resize(std::min<qsizetype>(m_limit, std::max(m_filled + text.size(), 2 * m_text.size())));
        std::memcpy(m_text.data() + m_filled, text.data(), std::size_t(text.size()) * sizeof(QChar));
        m_filled += text.size();
    }
    // The block ends: cut out when its item closes after enough of it, else
    // its characters go into the text as they are.
    void endBlock(bool closed)
    {
        m_inBlock = false;
        if (closed && qsizetype(m_block.size()) >= CutFromChars) {
            m_block.resize(m_block.size()); // the room beyond it goes back
            put(QStringView(m_cut->Add(std::move(m_block))));
        } else {
            put(QByteArrayView(m_block.data(), qsizetype(m_block.size())));
        }
        m_block = platform::sys::PageBlock();
    }

    QString& m_text;
    const qsizetype m_limit;
    PictureBlock::CutBlocks* const m_cut;
    qsizetype m_filled = 0;
    QByteArray m_carry; // the last few bytes of a piece, which may start a name
    bool m_inBlock = false;
    // In pages of its own: grown without copies, and given back at once
    // when its picture is read.
    platform::sys::PageBlock m_block;
};

QString readText(const QString& path, PictureBlock::CutBlocks* cut)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) throw RuntimeError(err::PathFileAccess);
    if (!info.exists()) {
        throw RuntimeError(info.dir().exists() ? err::FileNotFound : err::PathNotFound);
    }
    // A file's blocks are held apart, a byte a character: they may take what
    // the memory for pictures holds besides the text.
    const qint64 fileLimit = cut ? MaxFileBytes + platform::sys::pictureMemoryBytes() : MaxFileBytes;
    if (info.size() > fileLimit) throw RuntimeError(err::OutOfMemory);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw RuntimeError(info.isReadable() ? err::PathFileAccess : err::PermissionDenied);
    // Read a piece at a time and decoded straight into the text, which is
    // made once at the file's size: the file's bytes are never held whole.
    // The size is checked again while reading: the file may be a device or
    // may have grown since.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    QString text(qsizetype(std::min(info.size(), MaxFileBytes)), Qt::Uninitialized);
    // An open writes every page of the text once, and handing out a fresh
    // page costs far more than filling it.
    platform::sys::preferLargePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
    std::unique_ptr<char[]> piece(new char[kPiece]);
    TextMaker maker(text, MaxFileBytes, cut);
    qint64 total = 0;
    for (;;) {
        const qint64 got = f.read(piece.get(), kPiece);
        if (got < 0) throw RuntimeError(err::PathFileAccess);
        if (got == 0) break;
        total += got;
        if (total > fileLimit) throw RuntimeError(err::OutOfMemory);
        maker.feed(QByteArrayView(piece.get(), qsizetype(got)), false);
    }
    if (f.error() != QFileDevice::NoError) throw RuntimeError(err::PathFileAccess);
    maker.feed(QByteArrayView(), true);
    text.truncate(maker.filled());
    // What the blocks left of the room made at the file's size goes back.
    if (cut && cut->Count() > 0) text.squeeze();
    return text;
}

} // namespace

QString Read(const QString& path)
{
    return readText(path, nullptr);
}

QString Read(const QString& path, PictureBlock::CutBlocks& cut)
{
    return readText(path, &cut);
}

namespace {

// Writes what `produce` hands its two sinks (any text, and Latin-1 text) as
// the file, through the file replacement.
void writeFile(const QString& path,
               const std::function<void(const std::function<void(QStringView)>&, const std::function<void(QLatin1StringView)>&)>& produce)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) throw RuntimeError(err::PathFileAccess);
    if (!info.dir().exists()) throw RuntimeError(err::PathNotFound);
    // The old file is replaced only by a complete new one: a save that fails
    // at any step leaves it as it was.
    platform::sys::FileReplacement file(path);
    // Encoded a piece at a time on its way to the file: the text is not
    // held a second time as bytes.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qsizetype filled = 0;
    bool ok = file.isOpen();
    const auto flush = [&] {
        if (ok && filled > 0) ok = file.write(QByteArray::fromRawData(buffer.constData(), filled));
        filled = 0;
    };
    const auto text = [&](QStringView part) {
        while (ok && !part.isEmpty()) {
            if (filled == kPiece) flush();
            const qsizetype n = std::min(kPiece - filled, part.size());
            platform::cp1252::encodeInto(part.first(n), buffer.data() + filled);
            filled += n;
            part = part.sliced(n);
        }
    };
    // Latin-1 text here is a picture's Base64, which Windows-1252 writes as it is.
    const auto latin1 = [&](QLatin1StringView part) {
        while (ok && !part.isEmpty()) {
            if (filled == kPiece) flush();
            const qsizetype n = std::min(kPiece - filled, part.size());
            std::memcpy(buffer.data() + filled, part.data(), std::size_t(n));
            filled += n;
            part = part.sliced(n);
        }
    };
    produce(text, latin1);
    flush();
    switch (file.commit()) {
    case platform::sys::WriteStatus::Written: return;
    case platform::sys::WriteStatus::NotCreated: {
        // The new file is made beside the old one, so the folder must take it too.
        const bool locked = (info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable();
        throw RuntimeError(locked ? err::PermissionDenied : err::PathFileAccess);
    }
    case platform::sys::WriteStatus::DiskFull: throw RuntimeError(err::DiskFull);
    case platform::sys::WriteStatus::Failed: break;
    }
    throw RuntimeError(err::PathFileAccess);
}

} // namespace

void Write(const QString& path, const QString& text)
{
    writeFile(path, [&text](const auto& put, const auto&) { put(QStringView(text)); });
}

void Write(const QString& path, int width, int height, int colour, const RecordText& sceneRecord)
{
    const QString page = PageLine(width, height, colour);
    writeFile(path, [&](const auto& put, const auto& putLatin1) {
        put(page);
        put(u"\r\n");
        sceneRecord.Write(put, putLatin1);
        put(u"\r\n");
    });
}

}
