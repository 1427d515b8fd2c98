#include "model/RecordTokens.h"

#include "model/Shape.h"
#include "platform/Runtime.h"

#include <array>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

namespace RecordTokens {

namespace {

using platform::rt::cbool;
using platform::rt::cint;
using platform::rt::clng;
using platform::rt::csng;

// Trimming in record text removes blanks only: a CR LF before a key stays.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.sliced(b, e - b);
}

// A whole number below ten million has no other text than its digits.
bool wholeSingle(float v, int& n)
{
    if (!(v > -1e7f && v < 1e7f)) return false;
    n = static_cast<int>(v);
    return static_cast<float>(n) == v;
}

// Writes Latin-1 text into a buffer and widens it into the QString in one go
// (when the buffer fills, for a wide value, and at the end): a record's style
// block and matrix are dozens of short items.
class Latin1Run {
public:
    explicit Latin1Run(QString& out) : m_out(out) {}
    ~Latin1Run() { Flush(); }
    Latin1Run(const Latin1Run&) = delete;
    Latin1Run& operator=(const Latin1Run&) = delete;

    void Char(char c)
    {
        Room(1);
        *m_p++ = c;
    }
    void Text(QLatin1StringView s)
    {
        if (s.size() > kSize) {
            Flush();
            m_out += s;
            return;
        }
        Room(s.size());
        std::memcpy(m_p, s.data(), std::size_t(s.size()));
        m_p += s.size();
    }
    // " key(" of an item.
    void Key(QLatin1StringView k)
    {
        Room(k.size() + 2);
        *m_p++ = ' ';
        std::memcpy(m_p, k.data(), std::size_t(k.size()));
        m_p += k.size();
        *m_p++ = '(';
    }
    // A whole item " key(number)", with one look at the room left: a style
    // block is mostly such items.
    void NumberItem(QLatin1StringView k, qint64 v)
    {
        Room(k.size() + 2 + 21);
        *m_p++ = ' ';
        std::memcpy(m_p, k.data(), std::size_t(k.size()));
        m_p += k.size();
        *m_p++ = '(';
        m_p = std::to_chars(m_p, m_p + 20, v).ptr;
        *m_p++ = ')';
    }
    // Shortest decimal text, as QString::number gives it.
    void Number(qint64 v)
    {
        Room(24);
        m_p = std::to_chars(m_p, m_p + 24, v).ptr;
    }
    // As the general number format writes a single.
    void Single(float v)
    {
        int n = 0;
        if (wholeSingle(v, n)) {
            Number(n);
            return;
        }
        Flush();
        m_out += platform::rt::generalFormat(v, platform::rt::NumberKind::Single, platform::Locale::c());
    }
    // A text value: short Latin-1 ones go into the buffer, others straight on.
    void Value(const QString& v)
    {
        if (v.size() <= 64) {
            Room(v.size());
            char* p = m_p;
            bool latin1 = true;
            for (QChar c : v) {
                if (c.unicode() > 0xFF) {
                    latin1 = false;
                    break;
                }
                *p++ = char(c.unicode());
            }
            if (latin1) {
                m_p = p;
                return;
            }
        }
        Flush();
        m_out += v;
    }
    void Flush()
    {
        if (m_p != m_buffer) m_out += QLatin1StringView(m_buffer, m_p - m_buffer);
        m_p = m_buffer;
    }

private:
    static constexpr qsizetype kSize = 512;
    void Room(qsizetype n)
    {
        if (m_buffer + kSize - m_p < n) Flush();
    }

    QString& m_out;
    char m_buffer[kSize];
    char* m_p = m_buffer;
};

// A decimal number written plainly: an optional sign, digits with at most
// one ".", and an optional exponent "e" or "E" with its own optional sign
// and digits, nothing else; its value, read as the number readers read such
// a text (correctly rounded). False for any other text and for magnitudes
// beyond the range of a double or below its smallest, which the caller reads
// the long way.
bool plainDecimal(QStringView v, double& out)
{
    constexpr qsizetype kLongest = 48;
    const qsizetype n = v.size();
    if (n == 0 || n > kLongest) return false;
    const char16_t* const s = v.utf16();
    char ascii[kLongest];
    char* a = ascii;
    qsizetype i = 0;
    if (s[0] == u'+') {
        i = 1;
    } else if (s[0] == u'-') {
        *a++ = '-';
        i = 1;
    }
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            *a++ = char(c);
            ++digits;
        } else if (c == u'.' && !point) {
            *a++ = '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < n) {
        if (s[i] != u'e' && s[i] != u'E') return false;
        *a++ = 'e';
        if (++i < n && (s[i] == u'+' || s[i] == u'-')) *a++ = char(s[i++]);
        const qsizetype exponentFrom = i;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) *a++ = char(s[i]);
        if (i == exponentFrom || i != n) return false;
    }
    double value = 0;
    const std::from_chars_result r = std::from_chars(ascii, a, value);
    if (r.ec != std::errc() || r.ptr != a) return false;
    out = value;
    return true;
}

// The numbers of a record, with the shortcuts for whole and plain decimal
// numbers: the same values and the same errors as the number readers.
double number(QStringView v)
{
    int n = 0;
    if (PlainInteger(v, n)) return n;
    double d = 0;
    if (plainDecimal(v, d)) return d;
    return platform::rt::parseNumber(v.toString());
}

short intValue(QStringView v)
{
    return cint(number(v));
}

int longValue(QStringView v)
{
    return clng(number(v));
}

float singleValue(QStringView v)
{
    return csng(number(v));
}

// "True" or "False" in any letter case, as the Boolean reader takes them.
bool boolValue(QStringView v)
{
    const auto spelled = [v](QLatin1StringView word) {
        if (v.size() != word.size()) return false;
        for (qsizetype i = 0; i < v.size(); ++i) {
            const char16_t c = v[i].unicode();
            const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            if (lower != char16_t(word[i].unicode())) return false;
        }
        return true;
    };
    if (spelled(QLatin1StringView("true"))) return true;
    if (spelled(QLatin1StringView("false"))) return false;
    return cbool(v.toString());
}

// Leading-number reading that also takes "," as the decimal point.
double leadingNumber(QStringView text)
{
    int n = 0;
    if (PlainInteger(text, n)) return n;
    // A whole plain decimal is its own leading number.
    double d = 0;
    if (plainDecimal(text, d)) return d;
    QString t = text.toString();
    t.replace(u',', u'.');
    return platform::rt::val(t);
}

QString trimmedText(QStringView v)
{
    return trimBlanks(v).toString();
}

#if defined(__GNUC__) && defined(__x86_64__)
#define QRV_WIDE_PAREN_SCAN 1
// The same count sixteen characters at a time, where the processor can:
// the group readers scan whole records for their end. Moves `i` on by
// sixteens while nothing closes; the position of the ")" that closes, or -1.
__attribute__((target("avx2"))) qsizetype closingParenWide(const char16_t* s, qsizetype& i, qsizetype size, qsizetype& depth)
{
    const __m256i open = _mm256_set1_epi16(short(u'('));
    const __m256i close = _mm256_set1_epi16(short(u')'));
    for (; i + 16 <= size && depth > 0; i += 16) {
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i opens = _mm256_cmpeq_epi16(chars, open);
        const __m256i closes = _mm256_cmpeq_epi16(chars, close);
        const __m256i any = _mm256_or_si256(opens, closes);
        if (_mm256_testz_si256(any, any)) continue;
        // The running sum within each half, then the low half's total
        // carried into the high half.
        __m256i sum = _mm256_sub_epi16(closes, opens);
        sum = _mm256_add_epi16(sum, _mm256_slli_si256(sum, 2));
        sum = _mm256_add_epi16(sum, _mm256_slli_si256(sum, 4));
        sum = _mm256_add_epi16(sum, _mm256_slli_si256(sum, 8));
        __m256i carry = _mm256_permute2x128_si256(sum, sum, 0x08);
        carry = _mm256_shufflehi_epi16(carry, 0xFF);
        carry = _mm256_unpackhi_epi64(carry, carry);
        sum = _mm256_add_epi16(sum, carry);
        if (depth <= 16) {
            const unsigned met = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(sum, _mm256_set1_epi16(short(-depth)))));
            if (met) {
                depth = 0;
                return i + __builtin_ctz(met) / 2;
            }
        }
        depth += short(_mm256_extract_epi16(sum, 15));
    }
    return -1;
}

bool wideScan()
{
    static const bool can = __builtin_cpu_supports("avx2");
    return can;
}
#endif

#if defined(__SSE2__)
// One window of eight characters from i, at a depth above none: the
// position of the ")" that closes, or -1 with the depth counted on.
inline qsizetype closingIn8(const char16_t* s, qsizetype i, qsizetype& depth)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i opens = _mm_cmpeq_epi16(chars, _mm_set1_epi16(short(u'(')));
    const __m128i closes = _mm_cmpeq_epi16(chars, _mm_set1_epi16(short(u')')));
    if (!_mm_movemask_epi8(_mm_or_si128(opens, closes))) return -1;
    // +1 for "(" and -1 for ")", then the running sum over the eight.
    __m128i sum = _mm_sub_epi16(closes, opens);
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 2));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 8));
    // The first time the sum meets the depth, a ")" closes it; eight
    // characters cannot close more than eight.
    if (depth <= 8) {
        const unsigned met = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(sum, _mm_set1_epi16(short(-depth)))));
        if (met) {
            depth = 0;
            return i + __builtin_ctz(met) / 2;
        }
    }
    depth += short(_mm_extract_epi16(sum, 7));
    return -1;
}
#endif

// The position of the ")" that brings `depth` open parentheses to none, or
// `size` when none does (`depth` counts as it goes). Every reader of a
// drawing scans its records for this, level by level, so it looks at eight
// characters at a time (sixteen on a long scan, where the processor can):
// the running count of the window is summed across it at once, and the
// window is looked into only when that count falls to the depth. Record text
// is dense with parentheses (an item every dozen characters), so this takes
// no branch a character.
qsizetype closingParen(const char16_t* s, qsizetype from, qsizetype size, qsizetype& depth)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // A record of a few characters ends in its first eight.
    if (i + 8 <= size && depth > 0) {
        const qsizetype at = closingIn8(s, i, depth);
        if (at >= 0) return at;
        i += 8;
    }
#endif
#if defined(QRV_WIDE_PAREN_SCAN)
    // Short scans (most items' values) are not worth the call.
    if (size - i >= 64 && depth > 0 && wideScan()) {
        const qsizetype at = closingParenWide(s, i, size, depth);
        if (at >= 0) return at;
    }
#endif
#if defined(__SSE2__)
    for (; i + 8 <= size && depth > 0; i += 8) {
        const qsizetype at = closingIn8(s, i, depth);
        if (at >= 0) return at;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = s[i];
        if ((c | 1) != u')') continue;
        if (c == u'(')
            ++depth;
        else if (--depth == 0)
            return i;
    }
    return size;
}

} // namespace

qsizetype FindClosing(QStringView text, qsizetype from, qsizetype& depth)
{
    if (from >= text.size()) return text.size();
    return closingParen(text.utf16(), std::max<qsizetype>(from, 0), text.size(), depth);
}

void ParseToken(QStringView& text, QStringView& name, QStringView& value)
{
    const QStringView t = text;
    const char16_t* const s = t.utf16();
    const qsizetype size = t.size();
    // Keys are short: a plain loop finds their "(" sooner than a call would.
    qsizetype p = 0;
    while (p < size && s[p] != u'(') ++p;
    if (p == size) {
        name = trimBlanks(t);
        value = QStringView();
        text = QStringView();
        return;
    }
    // The matching ")"; without one, i ends one behind the last character.
    // Most values are a few characters without parentheses: looked at one
    // by one before the scan that counts them is called.
    qsizetype i = p + 1;
    const qsizetype shortEnd = std::min(size, p + 1 + 24);
    while (i < shortEnd && (s[i] | 1) != u')') ++i;
    if (i == shortEnd || s[i] == u'(') {
        qsizetype depth = 1;
        i = closingParen(s, i, size, depth);
    }
    const QStringView n = trimBlanks(t.first(p));
    const QStringView v = trimBlanks(t.sliced(p + 1, i - p - 1));
    const QStringView rest = i + 1 < t.size() ? trimBlanks(t.sliced(i + 1)) : QStringView();
    name = n;
    value = v;
    text = rest;
}

void ParseToken(QString& text, QString& name, QString& value)
{
    QStringView t(text), n, v;
    ParseToken(t, n, v);
    QString ns = n.toString(), vs = v.toString(), ts = t.toString();
    name = std::move(ns);
    value = std::move(vs);
    text = std::move(ts);
}

QString SanitizeText(QString text)
{
    const auto isControl = [](char16_t u) { return (u >= 1 && u <= 31) || u == 127; };
    const char16_t* const s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    // Eight characters at a time where it can; the eight that hold one are
    // looked at again one by one.
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi16(1), thirty = _mm_set1_epi16(30), del = _mm_set1_epi16(127);
    for (; first + 8 <= size; first += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + first));
        // 1..31 are the codes whose value less one does not exceed 30.
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chars, one), thirty), _mm_setzero_si128());
        if (_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi16(chars, del)))) break;
    }
#endif
    while (first < size && !isControl(s[first])) ++first;
    // Nothing to clean: the caller's text is shared, not copied.
    if (first == size) return text;
    QChar* const d = text.data();
    qsizetype i = first;
#if defined(__SSE2__)
    // A file's line breaks come every line: the rest is cleaned eight at a
    // time as well, each control character blended into a blank.
    const __m128i blank = _mm_set1_epi16(short(u' '));
    for (; i + 8 <= size; i += 8) {
        __m128i* const at = reinterpret_cast<__m128i*>(d + i);
        const __m128i chars = _mm_loadu_si128(at);
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chars, one), thirty), _mm_setzero_si128());
        const __m128i control = _mm_or_si128(low, _mm_cmpeq_epi16(chars, del));
        _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(control, chars), _mm_and_si128(control, blank)));
    }
#endif
    for (; i < size; ++i) {
        if (isControl(d[i].unicode())) d[i] = u' ';
    }
    return text;
}

QStringView NextToken(QStringView& text, QStringView separator)
{
    const qsizetype p = text.indexOf(separator);
    if (p < 0) {
        const QStringView head = trimBlanks(text);
        text = QStringView();
        return head;
    }
    const QStringView head = trimBlanks(text.first(p));
    text = trimBlanks(text.sliced(p + separator.size()));
    return head;
}

QString NextToken(QString& text, const QString& separator)
{
    QStringView t(text);
    const QString head = NextToken(t, QStringView(separator)).toString();
    text = t.toString();
    return head;
}

QString WriteTextValue(const QString& text)
{
    if (!text.contains(u'(') && !text.contains(u')')) return text;
    QString out = text;
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'(') {
            open.push_back(i);
        } else if (out[i] == u')') {
            if (open.empty())
                out[i] = u']';
            else
                open.pop_back();
        }
    }
    for (qsizetype i : open) out[i] = u'[';
    return out;
}

void SetDefaultStyle(Shape& shape)
{
    SetDefaultStyleOf(shape);
}

QString WriteStyleText(const Shape& shape)
{
    QString out;
    AppendStyleText(out, shape);
    return out;
}

void AppendStyleText(QString& out, const Shape& shape)
{
    Latin1Run run(out);
    const auto num = [&run](QLatin1StringView k, qint64 v) { run.NumberItem(k, v); };
    const auto single = [&run](QLatin1StringView k, float v) {
        run.Key(k);
        run.Single(v);
        run.Char(')');
    };
    const auto boolean = [&run](QLatin1StringView k, bool v) {
        run.Key(k);
        run.Text(v ? QLatin1StringView("True)") : QLatin1StringView("False)"));
    };
    const auto text = [&run](QLatin1StringView k, const QString& v) {
        run.Key(k);
        run.Value(WriteTextValue(v));
        run.Char(')');
    };
    num(QLatin1StringView("DrawWidth"), shape.DrawWidth());
    num(QLatin1StringView("DrawStyle"), shape.DrawStyle());
    num(QLatin1StringView("ForeColor"), shape.ForeColor());
    num(QLatin1StringView("FillColor"), shape.FillColor());
    num(QLatin1StringView("FillColor2"), shape.FillColor2());
    num(QLatin1StringView("FillMode"), shape.FillMode());
    text(QLatin1StringView("Pattern"), trimmedText(shape.Pattern()));
    num(QLatin1StringView("Gradient"), shape.Gradient());
    num(QLatin1StringView("FillStyle"), shape.FillStyle());
    text(QLatin1StringView("TextDraw"), shape.TextDraw());
    num(QLatin1StringView("TypeDraw"), shape.TypeDraw());
    single(QLatin1StringView("CurrentX"), shape.CurrentX());
    single(QLatin1StringView("CurrentY"), shape.CurrentY());
    num(QLatin1StringView("TypeFill"), shape.TypeFill());
    boolean(QLatin1StringView("Shade"), shape.Shade());
    boolean(QLatin1StringView("ObjLock"), shape.ObjLock());
    num(QLatin1StringView("Blend"), shape.Blend());
    boolean(QLatin1StringView("Bold"), shape.Bold());
    num(QLatin1StringView("Charset"), shape.Charset());
    boolean(QLatin1StringView("Italic"), shape.Italic());
    text(QLatin1StringView("Name"), shape.Name());
    num(QLatin1StringView("Size"), shape.Size());
    boolean(QLatin1StringView("Strikethrough"), shape.Strikethrough());
    boolean(QLatin1StringView("Underline"), shape.Underline());
    num(QLatin1StringView("Weight"), shape.Weight());
    single(QLatin1StringView("Angle"), shape.Angle());
    run.Text(QLatin1StringView("\r\n    "));
}

double ReadNumber(QStringView value)
{
    return number(value);
}

bool ReadBoolean(QStringView value)
{
    return boolValue(value);
}

namespace {

// A key read against one of the record's names: both are ASCII, and most
// keys differ from a name of their length in the first character or two.
bool sameKey(QStringView key, QLatin1StringView name)
{
    if (key.size() != name.size()) return false;
    const char16_t* const k = key.utf16();
    const char* const n = name.data();
    for (qsizetype i = 0; i < key.size(); ++i)
        if (k[i] != char16_t(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// A text item's value: a shape that holds it already is not given a copy.
template <class Get, class Set>
void setText(Shape& s, QStringView v, Get get, Set set)
{
    const QStringView t = trimBlanks(v);
    if (!t.isEmpty() && t == (s.*get)()) return;
    (s.*set)(t.toString());
}

using Apply = void (*)(Shape&, QStringView);
struct StyleItem {
    QLatin1StringView key;
    Apply apply;
};

// Each value is converted before the property is touched, so a failing
// conversion leaves the shape as it was.
const StyleItem kStyleItems[] = {
    {QLatin1StringView("Bold"), [](Shape& s, QStringView v) { s.SetBold(boolValue(v)); }},
    {QLatin1StringView("Name"), [](Shape& s, QStringView v) { setText(s, v, &Shape::Name, &Shape::SetName); }},
    {QLatin1StringView("Size"), [](Shape& s, QStringView v) { s.SetSize(intValue(v)); }},
    {QLatin1StringView("Shade"), [](Shape& s, QStringView v) { s.SetShade(boolValue(v)); }},
    {QLatin1StringView("Blend"), [](Shape& s, QStringView v) { s.SetBlend(cint(leadingNumber(v))); }},
    {QLatin1StringView("Angle"), [](Shape& s, QStringView v) { s.SetAngle(singleValue(v)); }},
    {QLatin1StringView("Italic"), [](Shape& s, QStringView v) { s.SetItalic(boolValue(v)); }},
    {QLatin1StringView("Weight"), [](Shape& s, QStringView v) { s.SetWeight(cint(longValue(v))); }},
    {QLatin1StringView("Pattern"), [](Shape& s, QStringView v) { setText(s, v, &Shape::Pattern, &Shape::SetPattern); }},
    {QLatin1StringView("ObjLock"), [](Shape& s, QStringView v) { s.SetObjLock(boolValue(v)); }},
    {QLatin1StringView("Opacity"), [](Shape& s, QStringView v) { s.SetBlend(cint(leadingNumber(v))); }},
    {QLatin1StringView("Charset"), [](Shape& s, QStringView v) { s.SetCharset(intValue(v)); }},
    {QLatin1StringView("FillMode"), [](Shape& s, QStringView v) { s.SetFillMode(clng(singleValue(v))); }},
    {QLatin1StringView("Gradient"), [](Shape& s, QStringView v) { s.SetGradient(intValue(v)); }},
    {QLatin1StringView("TextDraw"), [](Shape& s, QStringView v) { setText(s, v, &Shape::TextDraw, &Shape::SetTextDraw); }},
    {QLatin1StringView("TypeDraw"), [](Shape& s, QStringView v) { s.SetTypeDraw(intValue(v)); }},
    {QLatin1StringView("CurrentX"), [](Shape& s, QStringView v) { s.SetCurrentX(singleValue(v)); }},
    {QLatin1StringView("CurrentY"), [](Shape& s, QStringView v) { s.SetCurrentY(singleValue(v)); }},
    {QLatin1StringView("TypeFill"), [](Shape& s, QStringView v) { s.SetTypeFill(intValue(v)); }},
    {QLatin1StringView("DrawWidth"), [](Shape& s, QStringView v) { s.SetDrawWidth(intValue(v)); }},
    {QLatin1StringView("DrawStyle"), [](Shape& s, QStringView v) { s.SetDrawStyle(intValue(v)); }},
    {QLatin1StringView("ForeColor"), [](Shape& s, QStringView v) { s.SetForeColor(longValue(v)); }},
    {QLatin1StringView("FillColor"), [](Shape& s, QStringView v) { s.SetFillColor(longValue(v)); }},
    {QLatin1StringView("FillStyle"), [](Shape& s, QStringView v) { s.SetFillStyle(intValue(v)); }},
    {QLatin1StringView("Underline"), [](Shape& s, QStringView v) { s.SetUnderline(boolValue(v)); }},
    {QLatin1StringView("AlingText"), [](Shape& s, QStringView v) { s.SetAlignText(cint(singleValue(v))); }},
    {QLatin1StringView("FillColor2"), [](Shape& s, QStringView v) { s.SetFillColor2(longValue(v)); }},
    {QLatin1StringView("Strikethrough"), [](Shape& s, QStringView v) { s.SetStrikethrough(boolValue(v)); }},
};

// The names differ in their length, second and last characters taken
// together, so a key is looked up by those in a small open table and then
// compared in full once.
constexpr std::size_t kStyleSlots = 128;

std::size_t styleSlot(qsizetype size, char16_t second, char16_t last)
{
    return (std::size_t(size) * 37 + std::size_t(second) * 7 + std::size_t(last) * 3) % kStyleSlots;
}

// Slot -> item + 1 (0 for none), filled with linear probing.
const std::array<unsigned char, kStyleSlots> kStyleTable = [] {
    std::array<unsigned char, kStyleSlots> t{};
    for (std::size_t i = 0; i < std::size(kStyleItems); ++i) {
        const QLatin1StringView k = kStyleItems[i].key;
        std::size_t slot = styleSlot(k.size(), char16_t(k[1].unicode()), char16_t(k.back().unicode()));
        while (t[slot]) slot = (slot + 1) % kStyleSlots;
        t[slot] = static_cast<unsigned char>(i + 1);
    }
    return t;
}();

} // namespace

void ReadStyleValue(Shape& shape, QStringView key, QStringView value)
{
    if (key.size() < 2) return;
    const char16_t second = key[1].unicode(), last = key.back().unicode();
    for (std::size_t slot = styleSlot(key.size(), second, last); kStyleTable[slot]; slot = (slot + 1) % kStyleSlots) {
        const StyleItem& item = kStyleItems[kStyleTable[slot] - 1];
        if (sameKey(key, item.key)) {
            item.apply(shape, value);
            return;
        }
    }
}

QString WriteMatrixText(const Geometry::TransformMatrix& matrix)
{
    QString out;
    AppendMatrixText(out, matrix);
    return out;
}

void AppendMatrixText(QString& out, const Geometry::TransformMatrix& matrix)
{
    const float columnOrder[9] = {matrix.M11, matrix.M21, matrix.M31, matrix.M12, matrix.M22,
                                  matrix.M32, matrix.M13, matrix.M23, matrix.M33};
    Latin1Run run(out);
    run.Text(QLatin1StringView("Transformation("));
    for (float v : columnOrder) {
        run.Single(v);
        run.Char(' ');
    }
    run.Char(')');
}

void ReadMatrixText(QStringView value, Geometry::TransformMatrix& matrix)
{
    float* const columnOrder[9] = {&matrix.M11, &matrix.M21, &matrix.M31, &matrix.M12, &matrix.M22,
                                   &matrix.M32, &matrix.M13, &matrix.M23, &matrix.M33};
    float read[9];
    QStringView rest = value;
    for (float& v : read) {
        // The word before the next blank, as NextToken(rest, " ") splits it.
        qsizetype blank = 0;
        while (blank < rest.size() && rest[blank] != u' ') ++blank;
        const QStringView word = rest.first(blank);
        rest = blank < rest.size() ? trimBlanks(rest.sliced(blank + 1)) : QStringView();
        v = csng(leadingNumber(word));
    }
    // Stored only once every word has converted, so an overflow leaves the old matrix.
    for (int i = 0; i < 9; ++i) *columnOrder[i] = read[i];
}

}
