#pragma once
// Record text: the token reader every record reader is built on, the common
// style block and the matrix item.
//
// A record is: name, optional blanks, "(", body, ")"; a body is a run of items
// key(value), separated by blanks or line breaks or nothing at all. There is
// no quoting: parentheses are matched by counting alone. Keys are compared
// exactly, letter case included. "Trimming" below removes blanks (U+0020)
// only; tabs and line breaks stay.
#include "model/Geometry.h"
#include "model/Shape.h"

#include <QString>
#include <QStringView>

class Shape;

namespace RecordTokens {

// Splits one item off the front of text: name = the text before the first "("
// (trimmed), value = what lies between that "(" and its matching ")"
// (trimmed), text = the rest behind it (trimmed). Without a "(" the whole
// trimmed text is the name and the rest is empty; without a matching ")" the
// value runs to the end. Never fails, and always consumes something, so a
// reading loop "while text is not empty" ends.
void ParseToken(QString& text, QString& name, QString& value);

// The same on views into the caller's text, with nothing copied: a reader
// loops over a whole drawing in time linear in its size. The views stay valid
// while the text they look into does.
void ParseToken(QStringView& text, QStringView& name, QStringView& value);

// The value of a plain whole number: an optional sign and one to nine ASCII
// digits, nothing else (the token reader has trimmed the blanks). For such a
// text it is what the number readers give; false, and `value` untouched, for
// any other text, which the caller reads the long way. Drawings are mostly
// such numbers: this keeps reading them free of allocations.
inline bool PlainInteger(QStringView text, int& value)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const bool negative = p != end && *p == u'-';
    if (p != end && (*p == u'-' || *p == u'+')) ++p;
    const qsizetype digits = end - p;
    if (digits < 1 || digits > 9) return false;
    int n = 0;
    for (; p != end; ++p) {
        const unsigned d = unsigned(*p) - u'0';
        if (d > 9) return false;
        n = n * 10 + int(d);
    }
    value = negative ? -n : n;
    return true;
}

// From `from` on, the position of the ")" that closes the `depth`
// parentheses open there, or the text's size when none does; `depth` counts
// as it goes, so that a reader that looks at a text piece by piece carries it
// from one piece to the next. The token reader is built on it.
qsizetype FindClosing(QStringView text, qsizetype from, qsizetype& depth);

// Control characters (U+0001-U+001F and U+007F; CR, LF and tab among them)
// become blanks; everything else stays, "~" and letters beyond ASCII included.
// The length never changes, and a text without control characters is given
// back as it is, without a copy.
QString SanitizeText(QString text);

// Splits the head off text at the first separator: returns it trimmed and
// leaves the trimmed rest in text, so runs of blanks count as one separator.
// Without a separator the whole trimmed text is returned and text becomes "".
QString NextToken(QString& text, const QString& separator);
QStringView NextToken(QStringView& text, QStringView separator);

// A text value (TextDraw, Name, Pattern) as writers put it into a record: a
// "(" or ")" without a partner becomes "[" or "]" so that the value cannot
// swallow or cut short the items after it; balanced parentheses stay.
QString WriteTextValue(const QString& text);

// The default style of a new path and of a path record before it is read.
// FillColor2, Gradient, Blend, Shade, ObjLock, TypeDraw, CurrentX, CurrentY
// and AlignText are left as they are. Through the setters of the class the
// shape is given as: a path, whose setters are final, calls its own at once
// (every path read is set so twice, when made and when its record is read).
template <class S>
void SetDefaultStyleOf(S& shape)
{
    shape.SetDrawWidth(1);
    shape.SetDrawStyle(DrawStyle::Solid);
    shape.SetForeColor(0);
    shape.SetFillColor(0);
    shape.SetFillStyle(FillStyle::Transparent);
    shape.SetFillMode(FillMode::Alternate);
    shape.SetTypeFill(0);
    shape.SetAngle(0);
    // A path without a block of its rare fields holds their defaults.
    if constexpr (requires { shape.HoldsRareFields(); }) {
        if (!shape.HoldsRareFields()) return;
    }
    shape.SetTextDraw(QString());
    shape.SetBold(false);
    shape.SetCharset(0);
    shape.SetItalic(false);
    shape.SetName(QStringLiteral("Arial"));
    shape.SetSize(20);
    shape.SetStrikethrough(false);
    shape.SetUnderline(false);
    shape.SetWeight(400);
    shape.SetPattern(QString());
}
void SetDefaultStyle(Shape& shape);

// The common style block: 26 items " Key(value)" in a fixed order, then CR LF
// and four blanks so that what follows stands indented on its own line.
// Numbers are written with "." whatever the user's locale.
QString WriteStyleText(const Shape& shape);
// The same appended to `out`.
void AppendStyleText(QString& out, const Shape& shape);

// Applies one item of the style block (also "Opacity" for Blend and
// "AlingText"); unknown keys change nothing. A value that does not convert
// raises error 13 (not a number) or 6 (out of range) and sets nothing.
// Numbers are read with "." or "," as the decimal point.
void ReadStyleValue(Shape& shape, QStringView key, QStringView value);

// A record's number: what the number reader gives for the text ("." the
// decimal point, "," grouping), error 13 when it is none; a plain whole
// number reads as that integer, so "-0" is 0. Plain numbers are read
// straight from the text, without a copy.
double ReadNumber(QStringView value);
// A record's Boolean: "True" or "False" in any letter case, blanks around
// allowed, or a number (non-zero is true); else error 13.
bool ReadBoolean(QStringView value);

// The whole matrix item: "Transformation(" then the nine values column by
// column (M11 M21 M31 M12 M22 M32 M13 M23 M33), each followed by a blank, ")".
QString WriteMatrixText(const Geometry::TransformMatrix& matrix);
void AppendMatrixText(QString& out, const Geometry::TransformMatrix& matrix);

// Fills the matrix from the item's value: nine blank-separated numbers in
// column order, "," read as the decimal point; missing or non-numeric words
// give 0, words after the ninth are ignored. A number beyond the single range
// raises error 6 and leaves the matrix unchanged.
void ReadMatrixText(QStringView value, Geometry::TransformMatrix& matrix);

}
