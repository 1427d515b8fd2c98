/*
 * Reads and writes a shape's record text, which is a run of "Key(value)" tokens. ParseToken and
 * NextToken split tokens off the front of a view and advance it. WriteTextValue balances
 * parentheses so a written value parses back whole. WriteStyleText writes every style property as
 * " Key(value)", and ReadStyleValue applies one parsed pair through a key table. The matrix is
 * written and read in the same column order, and SanitizeText turns control characters into
 * blanks.
 */
#include "model/zrvStuff.h"

#include "model/zrvObject.h"
#include "platform/Runtime.h"

#include <vector>

namespace zrvStuff {

namespace {

using platform::rt::cbool;
using platform::rt::cint;
using platform::rt::clng;
using platform::rt::csng;

// Trimming in record text removes blanks only: a CR LF before a key stays.
QStringView trimBlanks(QStringView s)
{
    // b and e close in from both ends, so a text of blanks only gives an empty view: "  ab " gives
    // "ab".
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.sliced(b, e - b);
}

QString bool2text(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The format is given Locale::c() explicitly rather than the user's locale, so written numbers do
// not depend on the machine's settings.
QString single2text(float v)
{
    return platform::rt::generalFormat(v, platform::rt::NumberKind::Single, platform::Locale::c());
}

// Leading-number reading that also takes "," as the decimal point.
double leadingNumber(QStringView text)
{
    // Every comma is replaced, not only the first: "1,5" reads as 1.5, and "1,234" reads as 1.234
    // rather than 1234.
    QString t = text.toString();
    t.replace(u',', u'.');
    return platform::rt::val(t);
}

QString trimmedText(QStringView v)
{
    return trimBlanks(v).toString();
}

} // namespace

// Splits the first token off text and advances text past it. "Bold(True) Size(20)" gives name
// "Bold", value "True" and text "Size(20)". "A(f(x)) B" gives value "f(x)", because nested
// parentheses are counted. Without any "(", the whole trimmed text is the name, and value and text
// become empty.
void ParseToken(QStringView& text, QStringView& name, QStringView& value)
{
    // Name, value and the rest are all taken from the copy t, so writing the out-parameters does
    // not disturb the text being read.
    const QStringView t = text;
    const qsizetype p = t.indexOf(u'(');
    if (p < 0) {
        name = trimBlanks(t);
        value = QStringView();
        text = QStringView();
        return;
    }
    // Scan to the matching ")"; without one, i ends one behind the last character.
    qsizetype i = p + 1;
    for (qsizetype depth = 1; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0) break;
        }
    }
    // With no matching ")", i equals the size and the value runs to the end: "A(bc" gives value
    // "bc" and an empty rest.
    const QStringView n = trimBlanks(t.first(p));
    const QStringView v = trimBlanks(t.sliced(p + 1, i - p - 1));
    // The check keeps the slice inside the text: a ")" in the last position leaves an empty rest.
    const QStringView rest = i + 1 < t.size() ? trimBlanks(t.sliced(i + 1)) : QStringView();
    name = n;
    value = v;
    text = rest;
}

// The views t, n and v look into text's characters. All three are copied into strings before text
// is reassigned, since assigning first could free what they point at.
void ParseToken(QString& text, QString& name, QString& value)
{
    QStringView t(text), n, v;
    ParseToken(t, n, v);
    QString ns = n.toString(), vs = v.toString(), ts = t.toString();
    name = std::move(ns);
    value = std::move(vs);
    text = std::move(ts);
}

// Characters 1 to 31 and 127 become blanks one for one, so the length is kept; character 0 is left
// as it is.
QString SanitizeText(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u >= 1 && u <= 31) || u == 127) c = u' ';
    }
    return text;
}

// The head is what comes before the first separator, trimmed, and text is advanced past the
// separator and trimmed. With no separator, the whole trimmed text is returned and text becomes
// empty.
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

// The head is made its own string before text is reassigned, because the view it comes from looks
// into text.
QString NextToken(QString& text, const QString& separator)
{
    QStringView t(text);
    const QString head = NextToken(t, QStringView(separator)).toString();
    text = t.toString();
    return head;
}

// An unmatched ")" becomes "]" and an unmatched "(" becomes "[", so ParseToken's depth count ends
// at the value's own closing parenthesis. "a)b(c" becomes "a]b[c", and "(x)" is kept.
QString WriteTextValue(const QString& text)
{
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

// Only these properties are reset. FillColor2, Gradient, Blend, Shade, ObjLock, TypeDraw and the
// current position keep their values.
void SetDefaultStyle(zrvObject& shape)
{
    shape.SetDrawWidth(1);
    shape.SetDrawStyle(DrawStyle::Solid);
    shape.SetForeColor(0);
    shape.SetFillColor(0);
    shape.SetFillStyle(FillStyle::Transparent);
    shape.SetFillMode(FillMode::Alternate);
    shape.SetTextDraw(QString());
    shape.SetTypeFill(0);
    shape.SetBold(false);
    shape.SetCharset(0);
    shape.SetItalic(false);
    shape.SetName(QStringLiteral("Arial"));
    shape.SetSize(20);
    shape.SetStrikethrough(false);
    shape.SetUnderline(false);
    shape.SetWeight(400);
    shape.SetAngle(0);
    shape.SetPattern(QString());
}

// Every item is written as a blank then "Key(value)", e.g. " DrawWidth(1) DrawStyle(0)", and the
// run ends with CR LF and four blanks. Text values pass through WriteTextValue so they survive
// ParseToken, and Pattern is trimmed of blanks first. The reserve of 420 only saves regrowth and
// does not bound the output.
QString WriteStyleText(const zrvObject& shape)
{
    QString out;
    out.reserve(420);
    auto item = [&out](QLatin1StringView key, const QString& value) {
        out += u' ';
        out += key;
        out += u'(';
        out += value;
        out += u')';
    };
    const auto num = [](auto v) { return QString::number(v); };
    item(QLatin1StringView("DrawWidth"), num(shape.DrawWidth()));
    item(QLatin1StringView("DrawStyle"), num(shape.DrawStyle()));
    item(QLatin1StringView("ForeColor"), num(shape.ForeColor()));
    item(QLatin1StringView("FillColor"), num(shape.FillColor()));
    item(QLatin1StringView("FillColor2"), num(shape.FillColor2()));
    item(QLatin1StringView("FillMode"), num(shape.FillMode()));
    item(QLatin1StringView("Pattern"), WriteTextValue(trimmedText(shape.Pattern())));
    item(QLatin1StringView("Gradient"), num(shape.Gradient()));
    item(QLatin1StringView("FillStyle"), num(shape.FillStyle()));
    item(QLatin1StringView("TextDraw"), WriteTextValue(shape.TextDraw()));
    item(QLatin1StringView("TypeDraw"), num(shape.TypeDraw()));
    item(QLatin1StringView("CurrentX"), single2text(shape.CurrentX()));
    item(QLatin1StringView("CurrentY"), single2text(shape.CurrentY()));
    item(QLatin1StringView("TypeFill"), num(shape.TypeFill()));
    item(QLatin1StringView("Shade"), bool2text(shape.Shade()));
    item(QLatin1StringView("ObjLock"), bool2text(shape.ObjLock()));
    item(QLatin1StringView("Blend"), num(shape.Blend()));
    item(QLatin1StringView("Bold"), bool2text(shape.Bold()));
    item(QLatin1StringView("Charset"), num(shape.Charset()));
    item(QLatin1StringView("Italic"), bool2text(shape.Italic()));
    item(QLatin1StringView("Name"), WriteTextValue(shape.Name()));
    item(QLatin1StringView("Size"), num(shape.Size()));
    item(QLatin1StringView("Strikethrough"), bool2text(shape.Strikethrough()));
    item(QLatin1StringView("Underline"), bool2text(shape.Underline()));
    item(QLatin1StringView("Weight"), num(shape.Weight()));
    item(QLatin1StringView("Angle"), single2text(shape.Angle()));
    out += QLatin1StringView("\r\n    ");
    return out;
}

// The key must match exactly, case included. "Opacity" sets the same Blend as "Blend", and
// "AlingText" is read here although WriteStyleText never writes it.
void ReadStyleValue(zrvObject& shape, QStringView key, QStringView value)
{
    using Apply = void (*)(zrvObject&, QStringView);
    struct Entry {
        QLatin1StringView key;
        Apply apply;
    };
    // Each value is converted before the property is touched, so a failing
    // conversion leaves the shape as it was.
    static const Entry table[] = {
        {QLatin1StringView("DrawWidth"), [](zrvObject& s, QStringView v) { s.SetDrawWidth(cint(v.toString())); }},
        {QLatin1StringView("DrawStyle"), [](zrvObject& s, QStringView v) { s.SetDrawStyle(cint(v.toString())); }},
        {QLatin1StringView("ForeColor"), [](zrvObject& s, QStringView v) { s.SetForeColor(clng(v.toString())); }},
        {QLatin1StringView("FillColor"), [](zrvObject& s, QStringView v) { s.SetFillColor(clng(v.toString())); }},
        {QLatin1StringView("FillColor2"), [](zrvObject& s, QStringView v) { s.SetFillColor2(clng(v.toString())); }},
        {QLatin1StringView("FillMode"), [](zrvObject& s, QStringView v) { s.SetFillMode(clng(csng(v.toString()))); }},
        {QLatin1StringView("Pattern"), [](zrvObject& s, QStringView v) { s.SetPattern(trimmedText(v)); }},
        {QLatin1StringView("Gradient"), [](zrvObject& s, QStringView v) { s.SetGradient(cint(v.toString())); }},
        {QLatin1StringView("FillStyle"), [](zrvObject& s, QStringView v) { s.SetFillStyle(cint(v.toString())); }},
        {QLatin1StringView("TextDraw"), [](zrvObject& s, QStringView v) { s.SetTextDraw(trimmedText(v)); }},
        {QLatin1StringView("TypeDraw"), [](zrvObject& s, QStringView v) { s.SetTypeDraw(cint(v.toString())); }},
        {QLatin1StringView("CurrentX"), [](zrvObject& s, QStringView v) { s.SetCurrentX(csng(v.toString())); }},
        {QLatin1StringView("CurrentY"), [](zrvObject& s, QStringView v) { s.SetCurrentY(csng(v.toString())); }},
        {QLatin1StringView("TypeFill"), [](zrvObject& s, QStringView v) { s.SetTypeFill(cint(v.toString())); }},
        {QLatin1StringView("Shade"), [](zrvObject& s, QStringView v) { s.SetShade(cbool(v.toString())); }},
        {QLatin1StringView("ObjLock"), [](zrvObject& s, QStringView v) { s.SetObjLock(cbool(v.toString())); }},
        {QLatin1StringView("Blend"), [](zrvObject& s, QStringView v) { s.SetBlend(cint(leadingNumber(v))); }},
        {QLatin1StringView("Opacity"), [](zrvObject& s, QStringView v) { s.SetBlend(cint(leadingNumber(v))); }},
        {QLatin1StringView("Bold"), [](zrvObject& s, QStringView v) { s.SetBold(cbool(v.toString())); }},
        {QLatin1StringView("Charset"), [](zrvObject& s, QStringView v) { s.SetCharset(cint(v.toString())); }},
        {QLatin1StringView("Italic"), [](zrvObject& s, QStringView v) { s.SetItalic(cbool(v.toString())); }},
        {QLatin1StringView("Name"), [](zrvObject& s, QStringView v) { s.SetName(trimmedText(v)); }},
        {QLatin1StringView("Size"), [](zrvObject& s, QStringView v) { s.SetSize(cint(v.toString())); }},
        {QLatin1StringView("Strikethrough"), [](zrvObject& s, QStringView v) { s.SetStrikethrough(cbool(v.toString())); }},
        {QLatin1StringView("Underline"), [](zrvObject& s, QStringView v) { s.SetUnderline(cbool(v.toString())); }},
        {QLatin1StringView("Weight"), [](zrvObject& s, QStringView v) { s.SetWeight(cint(clng(v.toString()))); }},
        {QLatin1StringView("Angle"), [](zrvObject& s, QStringView v) { s.SetAngle(csng(v.toString())); }},
        {QLatin1StringView("AlingText"), [](zrvObject& s, QStringView v) { s.SetAlingText(cint(csng(v.toString()))); }},
    };
    // The search is linear and the first match wins; an unknown key changes nothing.
    for (const Entry& e : table) {
        if (key == e.key) {
            e.apply(shape, value);
            return;
        }
    }
}

// The order is column by column (M11, M21, M31, M12, ...) and each number is followed by a blank,
// so the text ends "v )". For example, "Transformation(1 0 0 0 1 0 0 0 1 )".
QString WriteMatrixText(const M2Ops::TransformMatrix& matrix)
{
    const float columnOrder[9] = {matrix.M11, matrix.M21, matrix.M31, matrix.M12, matrix.M22,
                                  matrix.M32, matrix.M13, matrix.M23, matrix.M33};
    QString out = QStringLiteral("Transformation(");
    for (float v : columnOrder) {
        out += single2text(v);
        out += u' ';
    }
    out += u')';
    return out;
}

// value is the text inside the parentheses. Its nine blank-separated words are read in the same
// column order that WriteMatrixText writes.
void ReadMatrixText(QStringView value, M2Ops::TransformMatrix& matrix)
{
    float* const columnOrder[9] = {&matrix.M11, &matrix.M21, &matrix.M31, &matrix.M12, &matrix.M22,
                                   &matrix.M32, &matrix.M13, &matrix.M23, &matrix.M33};
    float read[9];
    QStringView rest = value;
    // Each word goes through leadingNumber, so a comma is accepted as the decimal point.
    for (float& v : read) v = csng(leadingNumber(NextToken(rest, u" ")));
    // Stored only once every word has converted, so an overflow leaves the old matrix.
    for (int i = 0; i < 9; ++i) *columnOrder[i] = read[i];
}

}
