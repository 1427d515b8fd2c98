// Every value of a record item converts as the number, Boolean and text
// readers convert it, whatever shortcut the record reader takes: the same
// value for every odd text, and the same error with nothing set.
#include "FakeShape.h"

#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace platform::rt;

// The error number a call raises, or 0.
int errorOf(const std::function<void()>& f)
{
    // Only platform::RuntimeError is caught and turned into its number; any other exception
    // escapes and fails the test. A call that returns normally gives 0, so 0 here means "no
    // error".
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number;
    }
    return 0;
}

// The float's bit pattern in hex, so comparisons tell -0 from 0 and treat equal NaN patterns as
// equal, which == on floats would not: 1.0f gives "3f800000" and -0.0f gives "80000000".
QString bits(float v)
{
    return QString::number(std::bit_cast<quint32>(v), 16);
}

// Every field the style block reads, floats bit for bit.
QString describe(const FakeShape& s)
{
    // Putting every field into one string lets a single EXPECT_EQ compare whole shapes and print
    // all fields on a mismatch; texts are bracketed so blanks at their ends stay visible.
    return QStringList{QString::number(s.drawWidth), QString::number(s.drawStyle), QString::number(s.foreColor),
                       QString::number(s.fillColor), QString::number(s.fillColor2), QString::number(s.fillMode),
                       "[" + s.pattern + "]", QString::number(s.gradient), QString::number(s.fillStyle),
                       "[" + s.textDraw + "]", QString::number(s.typeDraw), bits(s.currentX), bits(s.currentY),
                       QString::number(s.typeFill), QString::number(s.shade), QString::number(s.objLock),
                       QString::number(s.blend), QString::number(s.bold), QString::number(s.charset),
                       QString::number(s.italic), "[" + s.name + "]", QString::number(s.size),
                       QString::number(s.strikethrough), QString::number(s.underline), QString::number(s.weight),
                       bits(s.angle), QString::number(s.alingText)}
        .join(u' ');
}

// A shape whose every field holds a value no item gives by chance.
FakeShape marked()
{
    // Each field holds 77, 77.25f, true or "marked". A reader that leaves a field alone keeps the
    // mark, and one that writes zero, false or an empty text shows up as a change.
    FakeShape s;
    s.drawWidth = s.drawStyle = s.gradient = s.fillStyle = s.blend = s.charset = s.size = s.weight = s.alingText = 77;
    s.foreColor = s.fillColor = s.fillColor2 = s.fillMode = s.typeDraw = s.typeFill = 77;
    s.currentX = s.currentY = s.angle = 77.25f;
    s.shade = s.objLock = s.bold = s.italic = s.strikethrough = s.underline = true;
    s.pattern = s.textDraw = s.name = QStringLiteral("marked");
    return s;
}

// Removes only U+0020 from both ends, unlike QString::trimmed, which also takes tabs and line
// breaks: " Arial " gives "Arial" but "\t1" keeps its tab.
QString trimmedBlanks(const QString& v)
{
    // b moves right past leading blanks and e moves left past trailing ones without crossing, so
    // an all-blank text gives an empty result.
    qsizetype b = 0, e = v.size();
    while (b < e && v[b] == u' ') ++b;
    while (e > b && v[e - 1] == u' ') --e;
    return v.mid(b, e - b);
}

// A plain whole number ("-0" among them) reads as that integer: zero
// without a sign, whatever the general reader gives.
bool plainWhole(const QString& v)
{
    // At most nine digits, so the value always fits an int and toInt cannot fail; "1234567890" has
    // ten digits and goes to the general reader instead. The pattern is static, so it is compiled
    // once for the many calls.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    return whole.match(v).hasMatch();
}

double number(const QString& v)
{
    // Whole numbers go through toInt, so "-0" gives integer 0 and then +0.0. Other texts go to
    // parseNumber, and any RuntimeError it raises reaches the caller's errorOf.
    return plainWhole(v) ? v.toInt() : parseNumber(v);
}

// Used by Blend, Opacity and the matrix word. Whole numbers are read as in number; otherwise
// commas become points before val reads the text, so "1,5" is read like "1.5".
double leading(QString v)
{
    if (plainWhole(v)) return v.toInt();
    v.replace(u',', u'.');
    return val(v);
}

// The style block's items read the long way: each through the general
// number, Boolean or text reader.
const std::map<QString, std::function<void(FakeShape&, const QString&)>>& longWay()
{
    // Each key maps to the conversion chain its field is expected to get. Chains such as
    // clng(double(csng(...))) convert to single before long, so both the rounding and any error
    // come in that order. Opacity writes the same field as Blend.
    static const std::map<QString, std::function<void(FakeShape&, const QString&)>> all = {
        {"DrawWidth", [](FakeShape& s, const QString& v) { s.drawWidth = cint(number(v)); }},
        {"DrawStyle", [](FakeShape& s, const QString& v) { s.drawStyle = cint(number(v)); }},
        {"ForeColor", [](FakeShape& s, const QString& v) { s.foreColor = clng(number(v)); }},
        {"FillColor", [](FakeShape& s, const QString& v) { s.fillColor = clng(number(v)); }},
        {"FillColor2", [](FakeShape& s, const QString& v) { s.fillColor2 = clng(number(v)); }},
        {"FillMode", [](FakeShape& s, const QString& v) { s.fillMode = clng(double(csng(number(v)))); }},
        {"Pattern", [](FakeShape& s, const QString& v) { s.pattern = trimmedBlanks(v); }},
        {"Gradient", [](FakeShape& s, const QString& v) { s.gradient = cint(number(v)); }},
        {"FillStyle", [](FakeShape& s, const QString& v) { s.fillStyle = cint(number(v)); }},
        {"TextDraw", [](FakeShape& s, const QString& v) { s.textDraw = trimmedBlanks(v); }},
        {"TypeDraw", [](FakeShape& s, const QString& v) { s.typeDraw = cint(number(v)); }},
        {"CurrentX", [](FakeShape& s, const QString& v) { s.currentX = csng(number(v)); }},
        {"CurrentY", [](FakeShape& s, const QString& v) { s.currentY = csng(number(v)); }},
        {"TypeFill", [](FakeShape& s, const QString& v) { s.typeFill = cint(number(v)); }},
        {"Shade", [](FakeShape& s, const QString& v) { s.shade = cbool(v); }},
        {"ObjLock", [](FakeShape& s, const QString& v) { s.objLock = cbool(v); }},
        {"Blend", [](FakeShape& s, const QString& v) { s.blend = cint(leading(v)); }},
        {"Opacity", [](FakeShape& s, const QString& v) { s.blend = cint(leading(v)); }},
        {"Bold", [](FakeShape& s, const QString& v) { s.bold = cbool(v); }},
        {"Charset", [](FakeShape& s, const QString& v) { s.charset = cint(number(v)); }},
        {"Italic", [](FakeShape& s, const QString& v) { s.italic = cbool(v); }},
        {"Name", [](FakeShape& s, const QString& v) { s.name = trimmedBlanks(v); }},
        {"Size", [](FakeShape& s, const QString& v) { s.size = cint(number(v)); }},
        {"Strikethrough", [](FakeShape& s, const QString& v) { s.strikethrough = cbool(v); }},
        {"Underline", [](FakeShape& s, const QString& v) { s.underline = cbool(v); }},
        {"Weight", [](FakeShape& s, const QString& v) { s.weight = cint(double(clng(number(v)))); }},
        {"Angle", [](FakeShape& s, const QString& v) { s.angle = csng(number(v)); }},
        {"AlingText", [](FakeShape& s, const QString& v) { s.alingText = cint(double(csng(number(v)))); }},
    };
    // Static, so the map is built once even though the tests call longWay() inside loops.
    return all;
}

// Texts a record may hold where a value stands: signs, blanks, decimals,
// exponents, grouping, radix prefixes, the edges of every range, Booleans
// spelled every way, digits of other scripts and plain words.
const QStringList& oddValues()
{
    // Built once by a lambda that is called immediately; every entry is tried under every key of
    // longWay().
    static const QStringList all = [] {
        QStringList v = {"", " ", "0", "-0", "+0", "00", "1", "-1", "+1", " 1", "1 ", " 1 ", "\t1", "1\t", "\r\n1",
                         "1.5", "2.5", "-2.5", "3.5", "0.5", "-0.5", ".5", "5.", "-.5", "+.5", ".", "-", "+", "--1",
                         "+-1", "1-", "1.5.5", "1,5", "1,000", "1,000.5", "1.000,5", ",5", "1 000", "1e3", "1E3",
                         "1d3", "1D3", "1e", "1e+", "1e-2", "1.5E+2", "2.5e-1", "-1e-1", "1e+03", "1e3x", "e3",
                         "&H10", "&h1f", "&HFFFF", "&HFFFFFFFF", "&H7FFFFFFF", "&O17", "&o777777", "&H", "&Q1",
                         "&H 1", "0x10", "1_000", "127", "128", "255", "256", "32767", "32767.5", "32768", "-32768",
                         "-32768.5", "-32769", "65535", "65536", "2147483647", "2147483647.4", "2147483648",
                         "-2147483648", "-2147483649", "9999999", "10000000", "16777216", "16777217",
                         "123456789", "-123456789", "1234567890", "9999999999", "99999999999",
                         "123456789012345678901234567890", "00000000000000000000001", "0.0000001", "1e38",
                         "3.4028235e38", "3.4028236e38", "3.5e38", "-3.5e38", "1e39", "1e308", "1e309", "1e-45",
                         "1e-46", "1e-400", "4.9e-324", "0.1", "0.3", "1.1", "123.456", "-0.0", "1.25", "7.75",
                         "True", "true", "TRUE", "tRuE", " True ", "True ", "False", "false", "FALSE", " False",
                         "yes", "no", "T", "F", "Truee", "NaN", "nan", "inf", "Infinity", "-inf", "x", "abc",
                         "12abc", "Arial", " Courier New ", "two  words", "(a)", "a)b", QString::fromUtf8("１"),
                         QString::fromUtf8("٣"), QString::fromUtf8("½"), QString::fromUtf8("Ärger"), "~"};
        return v;
    }();
    return all;
}

} // namespace

// Compares the record reader's style shortcut with the long way for every key and every odd value.
TEST(RecordConversions, StyleItemsConvertAsTheGeneralReaders)
{
    for (const auto& [key, read] : longWay()) {
        for (const QString& value : oddValues()) {
            // The expected shape starts as the mark and gets the long-way conversion applied.
            FakeShape expected = marked();
            const int expectedError = errorOf([&] { read(expected, value); });
            // If the long way raises, the expected shape is the untouched mark, so ReadStyleValue
            // must change no field when it raises.
            if (expectedError) expected = marked();
            FakeShape got = marked();
            // Both the error number and every field of the result must equal the long way's.
            const int error = errorOf([&] { RecordTokens::ReadStyleValue(got, key, value); });
            EXPECT_EQ(error, expectedError) << qPrintable(key) << "(" << qPrintable(value) << ")";
            EXPECT_EQ(describe(got), describe(expected)) << qPrintable(key) << "(" << qPrintable(value) << ")";
        }
    }
}

// A key that is not matched exactly must leave every field alone.
TEST(RecordConversions, KeysMatchExactlyOrChangeNothing)
{
    // Near misses of every key: letter case, blanks, a character more or
    // less, and keys other readers take.
    QStringList keys = {"", "X", "Y", "P", "D", "NumPoints", "IsClosed", "Transformation", "Image", "IsBox",
                        "Scene", "Opacit", "Opacityy", "AlignText"};
    for (const auto& [key, read] : longWay()) {
        // Eight near misses for each real key. "Size" gives "size", "SIZE", " Size", "Size ",
        // "Siz", "Sizes", "ize" and "Tize", where the last one comes from raising the first letter
        // by one code point.
        keys << key.toLower() << key.toUpper() << " " + key << key + " " << key.chopped(1) << key + "s"
             << key.sliced(1) << QString(key).replace(0, 1, QChar(key[0].unicode() + 1));
    }
    for (const QString& key : keys) {
        // Skips a near miss that is itself a real key, such as "FillColor", which comes from
        // chopping "FillColor2".
        if (longWay().count(key)) continue;
        FakeShape s = marked();
        // The call is not wrapped in errorOf, so a near miss that raises fails the test just as
        // one that changes a field does.
        RecordTokens::ReadStyleValue(s, key, u"5");
        EXPECT_EQ(describe(s), describe(marked())) << qPrintable(key);
    }
}

TEST(RecordConversions, PathItemsConvertAsTheGeneralReaders)
{
    for (const QString& value : oddValues()) {
        // The count, held to what the rest of the record could give.
        {
            // The expected count is clng of the number, and any count above 65535 is expected to
            // raise Overflow.
            std::optional<int> count;
            const int expectedError = errorOf([&] {
                count = clng(number(value));
                if (*count > 65535) throw platform::RuntimeError(platform::err::Overflow);
            });
            PathShape p;
            // A trailing item holding sixty blanks gives the record a fixed tail. With it, the
            // count is expected to be clamped to 0..21: "1" gives 1, "127" gives 21 and "-1" gives
            // 0.
            const QString record = "NumPoints(" + value + ") Z(" + QString(u' ').repeated(60) + ")";
            const int error = errorOf([&] { p.SetSerialization(record); });
            EXPECT_EQ(error, expectedError) << "NumPoints(" << qPrintable(value) << ")";
            // Values are compared only when neither side raised, since a mismatch in errors is
            // already reported.
            if (!error && !expectedError) {
                EXPECT_EQ(p.NumPoints(), std::clamp(*count, 0, 21)) << qPrintable(value);
            }
        }
        {
            std::optional<bool> closed;
            const int expectedError = errorOf([&] { closed = cbool(value); });
            PathShape p;
            // IsClosed starts as the opposite of the expected value (true when cbool raises), so a
            // reader that ignores the item is caught.
            p.IsClosed = !closed.value_or(false);
            const int error = errorOf([&] { p.SetSerialization("IsClosed(" + value + ")"); });
            EXPECT_EQ(error, expectedError) << "IsClosed(" << qPrintable(value) << ")";
            if (!error && !expectedError) {
                EXPECT_EQ(p.IsClosed, *closed) << qPrintable(value);
            }
        }
        // A point's coordinates and type.
        {
            std::optional<int> x;
            // Y is expected to go to single and then be rounded to long, so the stored coordinate
            // is a whole number held as a float.
            const int xError = errorOf([&] { x = clng(double(csng(number(value)))); });
            PathShape p;
            // X(3) comes first, so only Y's text varies; its error and value must match the
            // single-then-long chain.
            EXPECT_EQ(errorOf([&] { p.SetSerialization("NumPoints(1) X(3) Y(" + value + ")"); }), xError)
                << "Y(" << qPrintable(value) << ")";
            if (x) {
                EXPECT_EQ(p.Y(1), float(*x)) << qPrintable(value);
            }
            std::optional<int> type;
            // Point type goes from single to integer and then through toByte, and an error at any
            // step is the error the record reader must raise.
            const int typeError = errorOf([&] { type = toByte(cint(double(csng(number(value))))); });
            PathShape q;
            EXPECT_EQ(errorOf([&] { q.SetSerialization("NumPoints(1) P(" + value + ")"); }), typeError)
                << "P(" << qPrintable(value) << ")";
            if (type) {
                EXPECT_EQ(q.TypePoint(1), *type) << qPrintable(value);
            }
        }
        // One word of the matrix, "," read as the point.
        if (!value.trimmed().isEmpty() && !value.trimmed().contains(u' ')) {
            std::optional<float> m21;
            // The expected word has its outer blanks removed, commas read as points, and is then
            // made single.
            const int expectedError = errorOf([&] { m21 = csng(leading(trimmedBlanks(value))); });
            Geometry::TransformMatrix m;
            Geometry::SetIdentity(m);
            // The value is the second of nine words, and the test expects it in M21; the first
            // word is 2 so that M11 shows whether the matrix was written at all.
            const int error = errorOf([&] { RecordTokens::ReadMatrixText(QStringLiteral("2 ") + value + QStringLiteral(" 0 0 1 0 0 0 1"), m); });
            EXPECT_EQ(error, expectedError) << "Transformation(" << qPrintable(value) << ")";
            // After an error the matrix must still be the identity (M21 0, M11 1); without an
            // error M11 is 2 and M21 holds the value.
            EXPECT_EQ(bits(m.M21), bits(m21 && !error ? *m21 : 0.0f)) << qPrintable(value);
            EXPECT_EQ(bits(m.M11), bits(error ? 1.0f : 2.0f)) << qPrintable(value);
        }
    }
}

TEST(RecordConversions, DuplicateAndUnknownItemsReadAsBefore)
{
    // The last of two items wins, an unknown one is passed over, and an item
    // that fails leaves the items before it read.
    PathShape p;
    // Colour is not a key and is passed over. The second DrawWidth and Name overwrite the first
    // ones, and "+4" reads as 4.
    p.SetSerialization(QStringLiteral("DrawWidth(2) Colour(5) DrawWidth(+4) Name( Arial ) Name(Times) Weight(700)"));
    EXPECT_EQ(p.DrawWidth(), 4);
    EXPECT_EQ(p.Name(), QStringLiteral("Times"));
    EXPECT_EQ(p.Weight(), 700);
    PathShape q;
    // Size(99999) is expected to raise error 6. DrawWidth(3) has already been read and stays,
    // while Weight(700) comes after the failure and is never read, so Size and Weight keep 20 and
    // 400, the values a new PathShape is expected to hold.
    EXPECT_EQ(errorOf([&] { q.SetSerialization(QStringLiteral("DrawWidth(3) Size(99999) Weight(700)")); }), 6);
    EXPECT_EQ(q.DrawWidth(), 3);
    EXPECT_EQ(q.Size(), 20);
    EXPECT_EQ(q.Weight(), 400);
}
