#include "model/PictureBlock.h"

#include "platform/imaging/Imaging.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/Memory.h"
#include "services/Base64.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace PictureBlock {

namespace {

constexpr int kLine = 72;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// What a block's reader passes over: the line breaks and blanks between its
// letters.
bool passedOver(char16_t c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// A character of the block as Layout writes it.
char16_t laidOut(char16_t c)
{
    return isLetter(c) || c == u'=' ? c : u'A';
}

// The 24-bit Windows bitmap file of an opaque picture, as Qt's writer makes
// it of a 32-bit image, handed to `sink` a run of rows at a time: a large
// picture's file is never held whole.
void writeBmp(const QImage& image, const std::function<void(QByteArrayView)>& sink)
{
    const int w = image.width(), h = image.height();
    if (w < 1 || h < 1) return;
    const qsizetype rowBytes = (qsizetype(w) * 24 + 31) / 32 * 4;
    const qsizetype pixelBytes = rowBytes * h;
    unsigned char header[54] = {'B', 'M'};
    const auto put16 = [&](int at, quint16 v) {
        header[at] = uchar(v);
        header[at + 1] = uchar(v >> 8);
    };
    const auto put32 = [&](int at, quint32 v) {
        for (int k = 0; k < 4; ++k) header[at + k] = uchar(v >> (8 * k));
    };
    put32(2, quint32(54 + pixelBytes));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, 24);
    put32(30, 0);
    put32(34, quint32(pixelBytes));
    // Qt's writer gives 72 dpi where the picture names none.
    put32(38, quint32(image.dotsPerMeterX() ? image.dotsPerMeterX() : 2834));
    put32(42, quint32(image.dotsPerMeterY() ? image.dotsPerMeterY() : 2834));
    sink(QByteArrayView(reinterpret_cast<const char*>(header), 54));

    // Rows from the bottom up, blue, green, red, each padded to 4 bytes.
    const qsizetype runRows = std::max<qsizetype>(1, (qsizetype(1) << 20) / rowBytes);
    std::vector<char> run(std::size_t(std::min<qsizetype>(runRows, h) * rowBytes), 0);
    QImage row;
    for (int y = h - 1; y >= 0;) {
        char* o = run.data();
        int rows = 0;
        for (; rows < runRows && y >= 0; ++rows, --y, o += rowBytes) {
            const QRgb* in;
            if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
                in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            } else {
                row = image.copy(0, y, w, 1).convertToFormat(QImage::Format_RGB32);
                in = reinterpret_cast<const QRgb*>(row.constScanLine(0));
            }
            char* p = o;
            for (int x = 0; x < w; ++x) {
                *p++ = char(qBlue(in[x]));
                *p++ = char(qGreen(in[x]));
                *p++ = char(qRed(in[x]));
            }
        }
        sink(QByteArrayView(run.data(), rows * rowBytes));
    }
}

QByteArray bmpBytesOf(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull()) return bytes;
    bytes.reserve(54 + qsizetype(image.height()) * ((qsizetype(image.width()) * 3 + 3) & ~qsizetype(3)));
    writeBmp(image, [&bytes](QByteArrayView run) { bytes.append(run); });
    return bytes;
}

// Base64 in lines of 72 letters, each followed by CR LF (a shorter last
// line without), made of bytes handed over a piece at a time.
class Base64Lines {
public:
    explicit Base64Lines(const std::function<void(QLatin1StringView)>& sink) : m_sink(sink) {}
    void add(QByteArrayView bytes)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        qsizetype n = bytes.size();
        while (m_carried > 0 && m_carried < 3 && n > 0) {
            m_carry[m_carried++] = *b++;
            --n;
        }
        if (m_carried == 3) {
            put(m_carry[0], m_carry[1], m_carry[2], 3);
            m_carried = 0;
        }
        for (; n >= 3; b += 3, n -= 3) put(b[0], b[1], b[2], 3);
        while (n-- > 0) m_carry[m_carried++] = *b++;
    }
    void finish()
    {
        if (m_carried > 0) put(m_carry[0], m_carried > 1 ? m_carry[1] : 0, 0, m_carried);
        m_carried = 0;
        flush();
    }

private:
    void put(unsigned char a, unsigned char b, unsigned char c, int have)
    {
        if (m_used + 6 > qsizetype(sizeof m_out)) flush();
        const unsigned v = (unsigned(a) << 16) | (unsigned(b) << 8) | c;
        char* o = m_out + m_used;
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = have > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = have > 2 ? kAlphabet[v & 63] : '=';
        m_used += 4;
        if ((m_onLine += 4) == kLine) {
            m_out[m_used++] = '\r';
            m_out[m_used++] = '\n';
            m_onLine = 0;
        }
    }
    void flush()
    {
        if (m_used > 0) m_sink(QLatin1StringView(m_out, m_used));
        m_used = 0;
    }
    const std::function<void(QLatin1StringView)>& m_sink;
    unsigned char m_carry[3] = {};
    int m_carried = 0;
    int m_onLine = 0;
    char m_out[(kLine + 2) * 4096];
    qsizetype m_used = 0;
};

// Characters of the Base64 text of n bytes, laid out.
qsizetype base64TextSize(qsizetype n)
{
    const qsizetype chars = (n + 2) / 3 * 4;
    return chars + chars / kLine * 2;
}

// The size of the file bmpBytesOf writes for a picture of that size.
qsizetype bmpFileSize(QSize size)
{
    return 54 + qsizetype(size.height()) * ((qsizetype(size.width()) * 3 + 3) & ~qsizetype(3));
}

[[noreturn]] void loadingError()
{
    throw platform::RuntimeError(999, QStringLiteral("GDI+ Module"), QStringLiteral("Error loading picture"));
}

// A picture of one bit a pixel, as the smallest files hold the largest
// pictures, widened eight pixels at a time through a table of its two
// colours; false for any other image.
bool widenTwoColours(QImage& image)
{
    const bool msbFirst = image.format() == QImage::Format_Mono;
    if (!msbFirst && image.format() != QImage::Format_MonoLSB) return false;
    const QList<QRgb> colours = image.colorTable();
    if (colours.size() != 2) return false;
    QRgb eight[256][8];
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k) eight[b][k] = colours[(msbFirst ? b >> (7 - k) : b >> k) & 1] | 0xff000000u;
    QImage wide(image.size(), QImage::Format_RGB32);
    if (wide.isNull()) loadingError();
    const int w = image.width(), whole = w / 8, rest = w % 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* bits = image.constScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(wide.scanLine(y));
        for (int i = 0; i < whole; ++i, out += 8) std::memcpy(out, eight[bits[i]], sizeof eight[0]);
        if (rest) std::memcpy(out, eight[bits[whole]], sizeof(QRgb) * std::size_t(rest));
    }
    wide.setDotsPerMeterX(image.dotsPerMeterX());
    wide.setDotsPerMeterY(image.dotsPerMeterY());
    image = std::move(wide);
    return true;
}

// Makes the decoded image an opaque 32-bit one in its own memory where the
// depth allows: a picture with transparency lies on white, as drawn over a
// white page, without a second image of its size.
void makeOpaqueOnWhite(QImage& image)
{
    if (!image.hasAlphaChannel() && widenTwoColours(image)) return;
    if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) loadingError();
        // Source-over on white: each premultiplied channel gains what the
        // alpha leaves of white.
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                const unsigned gain = 255u - qAlpha(p);
                row[x] = 0xff000000u | ((p & 0x00ffffffu) + ((gain << 16) | (gain << 8) | gain));
            }
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    if (image.isNull()) loadingError();
}

platform::gdi::Picture pictureOf(QImage&& image)
{
    makeOpaqueOnWhite(image);
    // The decoded pixels become the picture's own: held once, never copied.
    return platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(std::move(image)));
}

std::int64_t pixelsOf(QSize size)
{
    return size.isValid() ? std::int64_t(size.width()) * size.height() : 0;
}

// A block's characters as read: a record's text, or the characters cut out
// of a file, one byte each.
template <class Char>
struct Chars {
    const Char* data = nullptr;
    qsizetype size = 0;
    const Char* begin() const { return data; }
    const Char* end() const { return data + size; }
};
Chars<char16_t> charsOf(QStringView text)
{
    return {text.utf16(), text.size()};
}
char16_t unit(char16_t c)
{
    return c;
}
char16_t unit(char c)
{
    return char16_t(uchar(c));
}

// The bytes a block's characters give (Base64::DecodeBase64).
QByteArray decodeBase64(Chars<char16_t> text)
{
    return Base64::DecodeBase64(QStringView(text.data, text.size));
}
QByteArray decodeBase64(Chars<char> text)
{
    return Base64::DecodeBase64(QLatin1StringView(text.data, text.size));
}

// Whether the text, laid out, is the plain Base64 of the bytes: then the
// bytes give the text back.
template <class Char>
bool isPlainBase64Of(Chars<Char> text, QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const Char* s = text.begin();
    const Char* const end = text.end();
    const auto next = [&]() -> int {
        while (s != end && passedOver(unit(*s))) ++s;
        return s == end ? -1 : int(laidOut(unit(*s++)));
    };
    for (qsizetype i = 0; i < n; i += 3) {
        const unsigned v = (unsigned(b[i]) << 16) | (i + 1 < n ? unsigned(b[i + 1]) << 8 : 0u) | (i + 2 < n ? unsigned(b[i + 2]) : 0u);
        const char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=',
                              i + 2 < n ? kAlphabet[v & 63] : '='};
        for (char c : quad)
            if (next() != c) return false;
    }
    return next() < 0;
}

// The characters laid out as Layout lays them out, one byte each.
template <class Char>
QByteArray laidOutBytes(Chars<Char> text)
{
    QByteArray out(text.size + text.size / kLine * 2 + 2, Qt::Uninitialized);
    char* o = out.data();
    int onLine = 0;
    for (const Char q : text) {
        const char16_t c = unit(q);
        if (passedOver(c)) continue;
        *o++ = char(laidOut(c));
        if (++onLine == kLine) {
            *o++ = '\r';
            *o++ = '\n';
            onLine = 0;
        }
    }
    out.truncate(o - out.constData());
    out.squeeze();
    return out;
}

// Whether the laid-out text `held` is the other characters laid out.
template <class Char>
bool sameLaidOut(QByteArrayView held, Chars<Char> text)
{
    const Char* s = text.begin();
    const Char* const end = text.end();
    for (const char c : held) {
        if (c == '\r' || c == '\n') continue;
        while (s != end && passedOver(unit(*s))) ++s;
        if (s == end || laidOut(unit(*s++)) != char16_t(uchar(c))) return false;
    }
    while (s != end && passedOver(unit(*s))) ++s;
    return s == end;
}

// A hash of the bytes that finds a block read before in the same reading;
// the candidates it finds are compared in full.
std::uint64_t hashOf(QByteArrayView bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull ^ std::uint64_t(bytes.size());
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, std::size_t(n));
    h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

// ---- Marks: each Held has a number of its own, found again from its mark.
std::mutex g_marksLock;
std::unordered_map<quint64, std::weak_ptr<const Held>>& marks()
{
    static std::unordered_map<quint64, std::weak_ptr<const Held>> all;
    return all;
}
std::atomic<quint64> g_nextId{1};
constexpr char16_t kMarkLead = 0x02;

} // namespace

// ---------------------------------------------------------------- Held

struct Making {
    static std::shared_ptr<Held> make(Held::Form form)
    {
        std::shared_ptr<Held> held(new Held());
        held->m_form = form;
        held->m_id = g_nextId.fetch_add(1, std::memory_order_relaxed);
        held->m_mark = QChar(kMarkLead) + QString::number(held->m_id);
        std::lock_guard<std::mutex> lock(g_marksLock);
        marks().emplace(held->m_id, held);
        return held;
    }
    static HeldPtr ofPicture(const platform::gdi::Picture& picture)
    {
        const std::shared_ptr<Held> held = make(Held::Form::Picture);
        held->m_picture = picture;
        held->m_image = picture.image();
        held->m_key = held->m_image.cacheKey();
        held->m_size = held->m_image.size();
        held->m_textSize = base64TextSize(bmpFileSize(held->m_size));
        return held;
    }
    static std::shared_ptr<Held> ofBytes(QByteArray bytes)
    {
        // Bytes that only look at another's memory get their own.
        if (!bytes.data_ptr().isMutable()) bytes = QByteArray(bytes.constData(), bytes.size());
        const std::shared_ptr<Held> held = make(Held::Form::FileBytes);
        held->m_textSize = base64TextSize(bytes.size());
        held->m_data = std::move(bytes);
        return held;
    }
    template <class Char>
    static std::shared_ptr<Held> ofText(Chars<Char> text)
    {
        const std::shared_ptr<Held> held = make(Held::Form::Text);
        held->m_data = laidOutBytes(text);
        held->m_textSize = held->m_data.size();
        return held;
    }

    static void show(Held& held, const platform::gdi::Picture& picture)
    {
        held.m_picture = picture;
        held.m_key = picture.image().cacheKey();
        held.m_size = picture.pixelSize();
    }
    static void placeholder(Held& held, Unshown why, QSize size)
    {
        held.m_why = why;
        held.m_size = size;
    }
    static const QByteArray& data(const Held& held) { return held.m_data; }
    static const QImage& image(const Held& held) { return held.m_image; }
};

Held::Held() = default;

Held::~Held()
{
    std::lock_guard<std::mutex> lock(g_marksLock);
    marks().erase(m_id);
}

platform::gdi::Picture Held::Picture() const
{
    if (m_form == Form::Picture && m_picture.image().cacheKey() != m_key)
        return platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(m_image));
    return m_picture;
}

void Held::WriteText(const std::function<void(QLatin1StringView)>& sink) const
{
    switch (m_form) {
    case Form::Picture: {
        Base64Lines lines(sink);
        writeBmp(m_image, [&lines](QByteArrayView run) { lines.add(run); });
        lines.finish();
        break;
    }
    case Form::FileBytes: WriteBase64(m_data, sink); break;
    case Form::Text: {
        constexpr qsizetype kPiece = qsizetype(1) << 20;
        for (qsizetype at = 0; at < m_data.size(); at += kPiece)
            sink(QLatin1StringView(m_data.constData() + at, std::min(kPiece, m_data.size() - at)));
        break;
    }
    }
}

QString Held::Text() const
{
    QString out;
    out.reserve(m_textSize);
    WriteText([&out](QLatin1StringView piece) { out += piece; });
    return out;
}

bool Held::SameText(QStringView text) const
{
    if (m_form == Form::Text) return sameLaidOut(m_data, charsOf(text));
    return sameLaidOut(Text().toLatin1(), charsOf(text));
}

qint64 Held::Bytes() const
{
    qint64 own = sizeof(Held) + m_mark.size() * qint64(sizeof(QChar)) + m_data.size();
    if (m_form == Form::Picture) own += m_image.sizeInBytes();
    return own;
}

HeldPtr HoldPicture(const platform::gdi::Picture& picture)
{
    if (picture.isNull() || picture.Type() != platform::gdi::Picture::BitmapType || picture.image().isNull()) return nullptr;
    return Making::ofPicture(picture);
}

HeldPtr FindMark(const QString& piece)
{
    if (piece.size() < 2 || piece.front() != QChar(kMarkLead)) return nullptr;
    bool ok = false;
    const quint64 id = QStringView(piece).sliced(1).toULongLong(&ok);
    if (!ok) return nullptr;
    HeldPtr held;
    {
        std::lock_guard<std::mutex> lock(g_marksLock);
        const auto found = marks().find(id);
        if (found == marks().end()) return nullptr;
        held = found->second.lock();
    }
    // The very characters of the mark: a text that only reads the same is
    // record text of its own.
    if (!held || held->Mark().constData() != piece.constData()) return nullptr;
    return held;
}

void WriteBase64(QByteArrayView bytes, const std::function<void(QLatin1StringView)>& sink)
{
    Base64Lines lines(sink);
    lines.add(bytes);
    lines.finish();
}

// ---------------------------------------------------------------- whole texts

QByteArray BmpBytes(const platform::gdi::Picture& picture)
{
    if (picture.isNull()) return {};
    return bmpBytesOf(picture.image());
}

QString Encode(const platform::gdi::Picture& picture)
{
    return Base64::EncodeBase64(BmpBytes(picture));
}

QString Layout(QStringView text)
{
    QString out(text.size() + text.size() / kLine * 2 + 2, Qt::Uninitialized);
    QChar* const start = out.data();
    QChar* o = start;
    int onLine = 0;
    for (QChar c : text) {
        if (passedOver(c.unicode())) continue;
        *o++ = QChar(laidOut(c.unicode()));
        if (++onLine == kLine) {
            *o++ = u'\r';
            *o++ = u'\n';
            onLine = 0;
        }
    }
    out.truncate(o - start);
    return out;
}

platform::gdi::Picture Decode(QStringView text)
{
    const QByteArray bytes = Base64::DecodeBase64(text);
    platform::imaging::Decoded decoded = platform::imaging::decode(bytes, platform::imaging::maxPicturePixels());
    if (decoded.tooLarge)
        throw platform::RuntimeError(platform::err::OutOfMemory, QStringLiteral("GDI+ Module"),
                                     QStringLiteral("The picture ") + platform::imaging::tooLargeReason(decoded.size) + u'.');
    if (decoded.beyondWork)
        throw platform::RuntimeError(999, QStringLiteral("GDI+ Module"),
                                     QStringLiteral("The picture ") + platform::imaging::beyondWorkReason() + u'.');
    if (!decoded.image || decoded.image->isNull()) loadingError();
    return pictureOf(std::move(*decoded.image));
}

// ---------------------------------------------------------------- readings

struct Reading::State {
    std::int64_t pixelsLeft = 0;
    // The blocks read so far, by a hash of their bytes.
    std::unordered_multimap<std::uint64_t, HeldPtr> blocks;
    // Placeholders made, and what the first met.
    int unshown = 0;
    Unshown firstWhy = Unshown::No;
    QSize firstSize;
};

namespace {
// The outermost reading open on this thread.
thread_local Reading::State* g_reading = nullptr;
}

std::int64_t DefaultReadingPixels()
{
    return platform::sys::pictureMemoryBytes() / 4;
}

Reading::Reading() : Reading(DefaultReadingPixels()) {}

Reading::Reading(std::int64_t pixels)
{
    if (g_reading) return;
    m_state = std::make_unique<State>();
    m_state->pixelsLeft = std::max<std::int64_t>(pixels, 0);
    g_reading = m_state.get();
}

Reading::~Reading()
{
    if (m_state) g_reading = nullptr;
}

std::int64_t Reading::PixelsLeft() const
{
    return g_reading ? g_reading->pixelsLeft : 0;
}

QString Reading::TakeUnshownMessage()
{
    State* const r = g_reading;
    if (!r || r->unshown == 0) return QString();
    QString why;
    if (r->firstWhy == Unshown::Work) {
        why = QStringLiteral("the picture ") + platform::imaging::beyondWorkReason();
    } else if (r->firstWhy == Unshown::Reading) {
        why = QStringLiteral("together with the other pictures read, it is larger than this computer's memory allows");
    } else if (r->firstSize.isValid()) {
        why = QStringLiteral("the picture ") + platform::imaging::tooLargeReason(r->firstSize);
    } else {
        why = QStringLiteral("the picture is larger than this computer's memory allows");
    }
    const bool one = r->unshown == 1;
    const QString head = one ? QStringLiteral("One picture is not shown: ")
                             : QString::number(r->unshown) + QStringLiteral(" pictures are not shown; the first: ");
    r->unshown = 0;
    return head + why +
           (one ? QStringLiteral(".\r\nIt stays in the drawing as a crossed box and is saved as it was read.")
                : QStringLiteral(".\r\nThey stay in the drawing as crossed boxes and are saved as they were read."));
}

namespace {

// Whether the bytes are the very file writeBmp writes for the picture,
// compared a run at a time as it is written.
bool writtenFrom(const QByteArray& bytes, const platform::gdi::Picture& picture)
{
    if (!bytes.startsWith("BM") || bytes.size() != bmpFileSize(picture.pixelSize())) return false;
    qsizetype at = 0;
    bool same = true;
    writeBmp(picture.image(), [&](QByteArrayView run) {
        same = same && std::memcmp(bytes.constData() + at, run.data(), std::size_t(run.size())) == 0;
        at += run.size();
    });
    return same && at == bytes.size();
}

// Whether the block held is the one whose bytes (or, not plain Base64, text)
// are given.
template <class Char>
bool sameBlock(const Held& held, const QByteArray& bytes, bool plain, Chars<Char> text)
{
    switch (held.HeldAs()) {
    case Held::Form::Picture:
        return plain && writtenFrom(bytes, platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(Making::image(held))));
    case Held::Form::FileBytes: return plain && Making::data(held) == bytes;
    case Held::Form::Text: return !plain && sameLaidOut(Making::data(held), text);
    }
    return false;
}

// The size a picture file's header gives; invalid where none does.
QSize claimedSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    return reader.size();
}

} // namespace

namespace {

thread_local CutBlocks* g_cut = nullptr;

// Reads the bytes a block's characters gave; `plain` when the characters
// are their plain Base64 (the characters are then not looked at).
template <class Char>
HeldPtr readBytes(QByteArray bytes, bool plain, Chars<Char> text)
{
    // A reading of its own where none is open.
    std::optional<Reading> own;
    if (!g_reading) own.emplace();
    Reading::State& reading = *g_reading;

    const std::uint64_t hash = hashOf(bytes);
    for (auto [it, end] = reading.blocks.equal_range(hash); it != end; ++it)
        if (sameBlock(*it->second, bytes, plain, text)) return it->second;

    const auto keep = [&](std::shared_ptr<Held> held) {
        reading.blocks.emplace(hash, held);
        return HeldPtr(std::move(held));
    };
    const auto placeholder = [&](Unshown why, QSize size) {
        std::shared_ptr<Held> held = plain ? Making::ofBytes(std::move(bytes)) : Making::ofText(text);
        Making::placeholder(*held, why, size);
        if (reading.unshown++ == 0) {
            reading.firstWhy = why;
            reading.firstSize = size;
        }
        return keep(std::move(held));
    };

    // With the budget spent, no picture fits: nothing is decoded any more.
    if (reading.pixelsLeft < 1) return placeholder(Unshown::Reading, claimedSize(bytes));
    platform::imaging::Decoded decoded = platform::imaging::decode(bytes, reading.pixelsLeft);
    if (decoded.tooLarge) {
        const bool alone = !decoded.size.isValid() || pixelsOf(decoded.size) > platform::imaging::maxPicturePixels() ||
                           !platform::gdi::bitmapSizeOk(decoded.size.width(), decoded.size.height());
        return placeholder(alone ? Unshown::Picture : Unshown::Reading, decoded.size);
    }
    if (decoded.beyondWork) {
        // Well formed, but beyond what a picture may draw: kept as read. Its
        // drawing took the work of its pixels, as a broken one's does.
        reading.pixelsLeft -= decoded.started;
        return placeholder(Unshown::Work, decoded.size);
    }
    if (!decoded.image || decoded.image->isNull()) {
        // A picture that fails once its pixels were allocated took the work
        // of one: broken copies must not decode without end.
        reading.pixelsLeft -= decoded.started;
        loadingError();
    }
    platform::gdi::Picture picture;
    try {
        picture = pictureOf(std::move(*decoded.image));
    } catch (...) {
        reading.pixelsLeft -= decoded.started;
        throw;
    }
    reading.pixelsLeft -= std::max(decoded.started, pixelsOf(picture.pixelSize()));

    // Held in the least memory that gives the text back.
    std::shared_ptr<Held> held;
    if (plain && writtenFrom(bytes, picture)) {
        bytes = QByteArray();
        held = std::const_pointer_cast<Held>(Making::ofPicture(picture));
    } else {
        held = plain ? Making::ofBytes(std::move(bytes)) : Making::ofText(text);
        Making::show(*held, picture);
    }
    return keep(std::move(held));
}

template <class Char>
HeldPtr readBlock(Chars<Char> text)
{
    QByteArray bytes = decodeBase64(text);
    const bool plain = isPlainBase64Of(text, bytes);
    return readBytes(std::move(bytes), plain, text);
}

// What a character of a block is, by its byte: a letter's value (0-63),
// kPad for "=", kSkip for what is passed over, kOther for anything else.
constexpr unsigned char kPad = 64, kSkip = 65, kOther = 255;
struct LetterTable {
    unsigned char of[256];
    constexpr LetterTable() : of()
    {
        for (int c = 0; c < 256; ++c) of[c] = kOther;
        for (int v = 0; v < 64; ++v) of[uchar(kAlphabet[v])] = uchar(v);
        of[uchar('=')] = kPad;
        of[uchar(' ')] = of[uchar('\r')] = of[uchar('\n')] = kSkip;
    }
};
constexpr LetterTable kLetters;

// A whole line as the program writes it: 72 letters, then CR LF.
bool wholeLine(const unsigned char* p, const unsigned char* end)
{
    if (end - p < kLine + 2 || p[kLine] != '\r' || p[kLine + 1] != '\n') return false;
    unsigned char any = 0;
    for (int k = 0; k < kLine; ++k) any |= kLetters.of[p[k]];
    // Only letters have no bit of 64 and above.
    return any < 64;
}

// Whether the characters are the plain Base64 of some bytes: letters of the
// alphabet between line breaks and blanks, a multiple of four of them, "="
// only as the padding at the end, and the bits the padding leaves unused 0.
bool plainLetters(QByteArrayView chars)
{
    const auto* p = reinterpret_cast<const unsigned char*>(chars.data());
    const auto* const end = p + chars.size();
    qsizetype n = 0;
    int padding = 0;
    unsigned last = 0; // the value of the last letter
    while (p != end) {
        if (padding == 0 && wholeLine(p, end)) {
            last = kLetters.of[p[kLine - 1]];
            p += kLine + 2;
            n += kLine;
            continue;
        }
        const unsigned char t = kLetters.of[*p++];
        if (t == kSkip) continue;
        if (t == kOther) return false;
        if (t == kPad) {
            if (++padding > 2) return false;
        } else {
            if (padding > 0) return false;
            last = t;
        }
        ++n;
    }
    if (n == 0 || n % 4 != 0) return false;
    if (padding == 1) return (last & 3) == 0;
    if (padding == 2) return (last & 15) == 0;
    return true;
}

// The bytes plain Base64 characters give, made in their own memory: each
// four letters become three bytes behind them.
void decodeInPlace(platform::sys::PageBlock& chars)
{
    unsigned char* const d = reinterpret_cast<unsigned char*>(chars.data());
    const unsigned char* p = d;
    const unsigned char* const end = d + chars.size();
    unsigned char* out = d;
    int padding = 0;
    unsigned v = 0;
    int inGroup = 0;
    while (p != end) {
        if (inGroup == 0 && wholeLine(p, end)) {
            // Eighteen groups of four letters, three bytes each.
            for (int g = 0; g < kLine; g += 4, out += 3) {
                const unsigned w = unsigned(kLetters.of[p[g]]) << 18 | unsigned(kLetters.of[p[g + 1]]) << 12 |
                                   unsigned(kLetters.of[p[g + 2]]) << 6 | kLetters.of[p[g + 3]];
                out[0] = uchar(w >> 16);
                out[1] = uchar(w >> 8);
                out[2] = uchar(w);
            }
            p += kLine + 2;
            continue;
        }
        const unsigned char t = kLetters.of[*p++];
        if (t == kSkip) continue;
        if (t == kPad) ++padding;
        v = (v << 6) | (t < 64 ? t : 0u);
        if (++inGroup < 4) continue;
        *out++ = uchar(v >> 16);
        *out++ = uchar(v >> 8);
        *out++ = uchar(v);
        v = 0;
        inGroup = 0;
    }
    chars.resize(std::size_t(out - d) - std::size_t(padding));
}

quint32 le32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}
quint16 le16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

// A picture file exactly as writeBmp writes one: its size and resolution.
struct OwnBitmap {
    int width = 0, height = 0, dpmX = 0, dpmY = 0;
};
// Whether the bytes are a file writeBmp would write again as they are: its
// header, rows padded with zeros, and a resolution given. Pictures narrower
// than 64 pixels are left to the readers (see toPixelsInPlace).
std::optional<OwnBitmap> ownBitmap(QByteArrayView bytes)
{
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const char* h = bytes.data();
    const qint64 w = qint32(le32(h + 18)), rows = qint32(le32(h + 22));
    if (w < 64 || rows < 1 || !platform::gdi::bitmapSizeOk(w, rows)) return std::nullopt;
    const qsizetype rowBytes = qsizetype((w * 24 + 31) / 32 * 4);
    const qsizetype pixelBytes = rowBytes * rows;
    if (bytes.size() != 54 + pixelBytes || le32(h + 2) != quint32(54 + pixelBytes) || le32(h + 6) != 0 ||
        le32(h + 10) != 54 || le32(h + 14) != 40 || le16(h + 26) != 1 || le16(h + 28) != 24 || le32(h + 30) != 0 ||
        le32(h + 34) != quint32(pixelBytes) || le32(h + 46) != 0 || le32(h + 50) != 0)
        return std::nullopt;
    const qint32 dpmX = qint32(le32(h + 38)), dpmY = qint32(le32(h + 42));
    if (dpmX <= 0 || dpmY <= 0) return std::nullopt;
    const qsizetype pad = rowBytes - qsizetype(w) * 3;
    for (qsizetype y = 0; pad > 0 && y < rows; ++y) {
        const char* end = h + 54 + (y + 1) * rowBytes;
        for (qsizetype k = 1; k <= pad; ++k)
            if (end[-k] != 0) return std::nullopt;
    }
    return OwnBitmap{int(w), int(rows), dpmX, dpmY};
}

// Turns the file in the block into the picture's 32-bit pixels where they
// lie: each row of three bytes a pixel widened from the last row on (the
// widened rows never reach a row still to be read once a picture is at
// least 64 pixels wide; the first row is read from a copy), then the rows
// put top down. False, with the block as it was, when it cannot grow.
bool toPixelsInPlace(platform::sys::PageBlock& block, const OwnBitmap& b)
{
    const std::size_t w = std::size_t(b.width), h = std::size_t(b.height);
    const std::size_t rowBytes = (w * 24 + 31) / 32 * 4, outRow = w * 4;
    if (!block.resize(std::max(block.size(), outRow * h))) return false;
    char* const d = block.data();
    std::vector<char> first(d + 54, d + 54 + w * 3);
    for (std::size_t i = h; i-- > 0;) {
        const unsigned char* in = i == 0 ? reinterpret_cast<const unsigned char*>(first.data())
                                         : reinterpret_cast<const unsigned char*>(d + 54 + i * rowBytes);
        QRgb* out = reinterpret_cast<QRgb*>(d + i * outRow);
        for (std::size_t x = w; x-- > 0;) out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
    }
    std::vector<char> swap(outRow);
    for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), d + top * outRow, outRow);
        std::memcpy(d + top * outRow, d + bottom * outRow, outRow);
        std::memcpy(d + bottom * outRow, swap.data(), outRow);
    }
    return block.resize(outRow * h);
}

void releasePages(void* pages)
{
    platform::sys::PageBlock::release(pages);
}

// A block cut out of a file that is plain Base64 of a picture file as the
// program writes it: its pixels are made where its characters lie, within
// the reading's budget, so that the file, its bytes and its picture are
// never held side by side. Null, the block untouched, where another way
// must read it.
HeldPtr readOwnBitmapInPlace(platform::sys::PageBlock& block)
{
    const QByteArrayView bytes(block.data(), qsizetype(block.size()));
    const std::optional<OwnBitmap> own = ownBitmap(bytes);
    if (!own || !g_reading) return nullptr;
    Reading::State& reading = *g_reading;
    const std::uint64_t hash = hashOf(bytes);
    const QByteArray view = QByteArray::fromRawData(block.data(), qsizetype(block.size()));
    for (auto [it, end] = reading.blocks.equal_range(hash); it != end; ++it)
        if (sameBlock(*it->second, view, true, Chars<char>{})) return it->second;
    const std::int64_t pixels = std::int64_t(own->width) * own->height;
    if (pixels > reading.pixelsLeft || pixels > platform::imaging::maxPicturePixels()) return nullptr;
    if (!toPixelsInPlace(block, *own)) return nullptr;
    char* const pixelsAt = block.take();
    QImage image(reinterpret_cast<uchar*>(pixelsAt), own->width, own->height, qsizetype(own->width) * 4,
                 QImage::Format_RGB32, releasePages, pixelsAt);
    image.setDotsPerMeterX(own->dpmX);
    image.setDotsPerMeterY(own->dpmY);
    reading.pixelsLeft -= pixels;
    const platform::gdi::Picture picture = platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(std::move(image)));
    HeldPtr held = Making::ofPicture(picture);
    reading.blocks.emplace(hash, held);
    return held;
}

// A block cut out of a file: plain Base64 (as the program writes it) is
// decoded where its characters lie.
HeldPtr readCut(platform::sys::PageBlock chars)
{
    if (!plainLetters(QByteArrayView(chars.data(), qsizetype(chars.size()))))
        return readBlock(Chars<char>{chars.data(), qsizetype(chars.size())});
    decodeInPlace(chars);
    // A reading of its own where none is open.
    std::optional<Reading> own;
    if (!g_reading) own.emplace();
    if (HeldPtr held = readOwnBitmapInPlace(chars)) return held;
    return readBytes(QByteArray::fromRawData(chars.data(), qsizetype(chars.size())), true, Chars<char>{});
}

} // namespace

HeldPtr ReadBlock(QStringView text)
{
    if (CutBlocks::Cut* cut = g_cut ? g_cut->Find(text) : nullptr) {
        // A path read twice takes what it gave the first time.
        if (cut->made) return cut->made;
        if (!cut->chars) loadingError();
        cut->taken = true;
        platform::sys::PageBlock chars = std::move(*cut->chars);
        cut->chars.reset();
        cut->made = readCut(std::move(chars));
        return cut->made;
    }
    return readBlock(charsOf(text));
}

// ---------------------------------------------------------------- blocks cut out of a file

CutBlocks::CutBlocks()
{
    // A number no file can know beforehand.
    QRandomGenerator64* random = QRandomGenerator64::system();
    m_lead = QStringLiteral("~QuorvelPictureBlock-%1%2-").arg(random->generate(), 16, 16, QChar(u'0')).arg(random->generate(), 16, 16, QChar(u'0'));
    m_outer = g_cut;
    g_cut = this;
}

CutBlocks::~CutBlocks()
{
    g_cut = m_outer;
}

QString CutBlocks::Add(platform::sys::PageBlock chars)
{
    m_bytes += qint64(chars.size());
    m_cuts.push_back({std::move(chars), nullptr, false});
    return m_lead + QString::number(m_cuts.size() - 1) + u'~';
}

CutBlocks::Cut* CutBlocks::Find(QStringView text)
{
    text = text.trimmed();
    if (!text.startsWith(m_lead) || !text.endsWith(u'~')) return nullptr;
    bool ok = false;
    const qsizetype i = text.sliced(m_lead.size()).chopped(1).toLongLong(&ok);
    if (!ok || i < 0 || i >= qsizetype(m_cuts.size())) return nullptr;
    return &m_cuts[std::size_t(i)];
}

void CutBlocks::CheckAllTaken()
{
    if (!g_cut) return;
    for (const Cut& cut : g_cut->m_cuts)
        if (!cut.taken) throw NotTaken{};
}

}
