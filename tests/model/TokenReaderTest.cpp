/*
 * Tests the helpers that cut record text apart: ParseToken takes one Name(value) item off the
 * front, NextToken one word up to a separator, and SanitizeText blanks control characters.
 * ParseToken and NextToken each have a QString and a QStringView form, and the view form must give
 * the same splits while pointing into the caller's text.
 */
#include "model/RecordTokens.h"

#include <gtest/gtest.h>

namespace {

// One input and the name, value and remaining text ParseToken should leave.
struct Split {
    QString text;
    QString name, value, rest;
};

// The value runs to the parenthesis that balances the first one, or to the end when none does, as
// in "Text(a(b)"; text without parentheses is all name, and text starting with ( has an empty
// name.
const Split kSplits[] = {
    {"Scene( Polygon( X(1) ) )", "Scene", "Polygon( X(1) )", ""},
    {"DrawWidth(1) DrawStyle(0)", "DrawWidth", "1", "DrawStyle(0)"},
    {"  X (5)  tail", "X", "5", "tail"},
    {"abc", "abc", "", ""},
    {"  abc  ", "abc", "", ""},
    {"Text(a(b)", "Text", "a(b)", ""},
    {"Name()", "Name", "", ""},
    {"", "", "", ""},
    {"A(1)B(2)", "A", "1", "B(2)"},
    {"(v) B(2)", "", "v", "B(2)"},
    {"Key( spaced value )  ", "Key", "spaced value", ""},
    // Trimming takes blanks only: a line break before a key stays with it.
    {"\r\n    X(1) Y(2)", "\r\n    X", "1", "Y(2)"},
    {"\tP(6)", "\tP", "6", ""},
    // A stray ")" behind an item is left for the next call.
    {"A(1)) B(2)", "A", "1", ") B(2)"},
    {"Image (\r\nQk0=\r\n )", "Image", "\r\nQk0=\r\n", ""},
};

TEST(TokenReader, ParseTokenSplitsOneItem)
{
    for (const Split& c : kSplits) {
        // name and value start as "old", so an expected empty result shows each was overwritten.
        QString text = c.text, name = "old", value = "old";
        RecordTokens::ParseToken(text, name, value);
        EXPECT_EQ(name, c.name) << qPrintable(c.text);
        EXPECT_EQ(value, c.value) << qPrintable(c.text);
        EXPECT_EQ(text, c.rest) << qPrintable(c.text);
    }
}

TEST(TokenReader, ViewFormGivesTheSameSplitsWithoutCopying)
{
    for (const Split& c : kSplits) {
        const QString source = c.text;
        QStringView text(source), name, value;
        RecordTokens::ParseToken(text, name, value);
        EXPECT_EQ(name.toString(), c.name) << qPrintable(c.text);
        EXPECT_EQ(value.toString(), c.value) << qPrintable(c.text);
        EXPECT_EQ(text.toString(), c.rest) << qPrintable(c.text);
        // Non-empty results look into the caller's own text.
        for (QStringView part : {name, value, text}) {
            if (part.isEmpty()) continue;
            // Each non-empty part lies within source's characters, so nothing was copied.
            EXPECT_GE(part.data(), source.constData()) << qPrintable(c.text);
            EXPECT_LE(part.data() + part.size(), source.constData() + source.size()) << qPrintable(c.text);
        }
    }
}

TEST(TokenReader, ReadingLoopVisitsEveryItemOfALongBodyOnce)
{
    // The body of a large group: nested records, line breaks already blanked.
    QString body;
    const int count = 10000;
    for (int i = 1; i <= count; ++i)
        body += QStringLiteral("  Shape%1( IsBox(False) Inner( X(%1) Text(a(b)c) ) )").arg(i);

    QStringView rest(body), name, value;
    int seen = 0;
    // A call that failed to shorten rest would repeat a name and stop at the ASSERT instead of
    // looping forever.
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, name, value);
        ++seen;
        ASSERT_EQ(name.toString(), QStringLiteral("Shape%1").arg(seen));
        QStringView inner = value, key, v;
        RecordTokens::ParseToken(inner, key, v);
        ASSERT_EQ(key, u"IsBox");
        RecordTokens::ParseToken(inner, key, v);
        ASSERT_EQ(key, u"Inner");
        // The nested value comes back whole, with its inner balanced parentheses.
        ASSERT_EQ(v.toString(), QStringLiteral("X(%1) Text(a(b)c)").arg(seen));
        ASSERT_TRUE(inner.isEmpty());
    }
    EXPECT_EQ(seen, count);
}

TEST(TokenReader, SanitizeTextBlanksOnlyControlCharacters)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"a\r\nb\tc", "a  b c"},
        {"x\x01y\x1Fz\x7F", "x y z "},
        // Kept: "~", accented letters, the euro sign, quotes and C1 codes.
        {QString::fromUtf8("~caf\u00e9 \u00a0\u20ac\u201c\u00ff"), QString::fromUtf8("~caf\u00e9 \u00a0\u20ac\u201c\u00ff")},
        {QString(QChar(0x81)) + QChar(0x9D), QString(QChar(0x81)) + QChar(0x9D)},
        {"Polygon( X(1) )", "Polygon( X(1) )"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString got = RecordTokens::SanitizeText(c.in);
        EXPECT_EQ(got, c.out) << qPrintable(c.in);
        // Characters below 0x20 and 0x7F each become one blank, so the length never changes.
        EXPECT_EQ(got.size(), c.in.size());
    }
}

TEST(TokenReader, NextTokenSplitsOneWord)
{
    const struct {
        QString text, separator, head, rest;
    } cases[] = {
        {"1   0 0", " ", "1", "0 0"},
        {"5", " ", "5", ""},
        {"", " ", "", ""},
        {"  7  ", " ", "", "7"},
        {" a ,b ", ",", "a", "b"},
        {"ab--cd--ef", "--", "ab", "cd--ef"},
    };
    // Head and rest are trimmed of blanks; a separator at the very start gives an empty head, as "
    // 7  " does.
    for (const auto& c : cases) {
        QString text = c.text;
        EXPECT_EQ(RecordTokens::NextToken(text, c.separator), c.head) << qPrintable(c.text);
        EXPECT_EQ(text, c.rest) << qPrintable(c.text);

        QStringView view(c.text);
        EXPECT_EQ(RecordTokens::NextToken(view, c.separator).toString(), c.head) << qPrintable(c.text);
        EXPECT_EQ(view.toString(), c.rest) << qPrintable(c.text);
    }
}

}
