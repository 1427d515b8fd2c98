#include "model/PictureBlock.h"

#include "platform/imaging/Imaging.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/Memory.h"
#include "services/Base64.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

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
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

QByteArray bmpBytesOf(const QImage& image)
{
    if (image.isNull()) return {};
    QByteArray bytes;
    // The whole file at once: a buffer that grows as the rows come would copy
    // a large picture's bytes over and over.
    bytes.reserve(54 + qsizetype(image.height()) * ((qsizetype(image.width()) * 3 + 3) & ~qsizetype(3)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Pictures are opaque; an alpha-free image is written with 24 bits per pixel.
    if (!writer.write(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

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

// Whether the text, laid out, is the plain Base64 of the bytes: then the
// bytes give the text back.
bool isPlainBase64Of(QStringView text, QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    const auto next = [&]() -> int {
        while (s != end && passedOver(*s)) ++s;
        return s == end ? -1 : int(laidOut(*s++));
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
        const std::shared_ptr<Held> held = make(Held::Form::FileBytes);
        held->m_textSize = base64TextSize(bytes.size());
        held->m_data = std::move(bytes);
        return held;
    }
    static std::shared_ptr<Held> ofText(QStringView text)
    {
        const std::shared_ptr<Held> held = make(Held::Form::Text);
        const QString laid = Layout(text);
        held->m_data = laid.toLatin1();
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
        const QByteArray bytes = bmpBytesOf(m_image);
        WriteBase64(bytes, sink);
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
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    bool same = true;
    // Compared as the block's reader and Layout see the other text: its line
    // breaks and blanks passed over, ours where Layout puts them.
    WriteText([&](QLatin1StringView piece) {
        for (const char c : piece) {
            if (!same) return;
            if (c == '\r' || c == '\n') continue;
            while (s != end && passedOver(*s)) ++s;
            if (s == end || laidOut(*s++) != char16_t(uchar(c))) same = false;
        }
    });
    while (s != end && passedOver(*s)) ++s;
    return same && s == end;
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
    // 54 bytes make one line of 72 letters; a run of whole lines at a time.
    constexpr qsizetype kLinesPerRun = 4096;
    constexpr qsizetype kRunBytes = 54 * kLinesPerRun;
    char out[(kLine + 2) * kLinesPerRun + 8];
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype first = 0; first < n; first += kRunBytes) {
        const qsizetype last = std::min(n, first + kRunBytes);
        char* o = out;
        int onLine = 0;
        for (qsizetype i = first; i < last; i += 3) {
            const unsigned v = (unsigned(b[i]) << 16) | (i + 1 < n ? unsigned(b[i + 1]) << 8 : 0u) |
                               (i + 2 < n ? unsigned(b[i + 2]) : 0u);
            o[0] = kAlphabet[(v >> 18) & 63];
            o[1] = kAlphabet[(v >> 12) & 63];
            o[2] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
            o[3] = i + 2 < n ? kAlphabet[v & 63] : '=';
            o += 4;
            if ((onLine += 4) == kLine) {
                *o++ = '\r';
                *o++ = '\n';
                onLine = 0;
            }
        }
        sink(QLatin1StringView(out, o - out));
    }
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
    if (r->firstWhy == Unshown::Reading) {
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

// Whether the bytes are the very file bmpBytesOf writes for the picture.
bool writtenFrom(const QByteArray& bytes, const platform::gdi::Picture& picture)
{
    if (!bytes.startsWith("BM") || bytes.size() != bmpFileSize(picture.pixelSize())) return false;
    return bytes == bmpBytesOf(picture.image());
}

// Whether the block held is the one whose bytes (or, not plain Base64, text)
// are given.
bool sameBlock(const Held& held, const QByteArray& bytes, bool plain, QStringView text)
{
    switch (held.HeldAs()) {
    case Held::Form::Picture: return plain && writtenFrom(bytes, platform::gdi::Picture::fromBitmap(platform::gdi::Bitmap(Making::image(held))));
    case Held::Form::FileBytes: return plain && Making::data(held) == bytes;
    case Held::Form::Text: return !plain && held.SameText(text);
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

HeldPtr ReadBlock(QStringView text)
{
    // A reading of its own where none is open.
    std::optional<Reading> own;
    if (!g_reading) own.emplace();
    Reading::State& reading = *g_reading;

    QByteArray bytes = Base64::DecodeBase64(text);
    const bool plain = isPlainBase64Of(text, bytes);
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

}
