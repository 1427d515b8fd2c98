/*
 * Tests how a shape's style is written as one line of Key(value) items and read back.
 * WriteStyleText makes the block, ReadStyleValue applies one key and value to a shape, and
 * readBlock feeds it the items ParseToken splits off, the way a path record reader does.
 * SetDefaultStyle sets the properties a new record starts from. WriteMatrixText and ReadMatrixText
 * do the same for the nine numbers of a transformation. Separate cases cover locale, rounding,
 * bracket escaping, error numbers and unknown keys.
 */
#include "FakeShape.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Items come in a fixed order, each after one blank, and the block ends with a line break and four
// blanks; AlingText has no item.
const QString kDefaultBlockOfARectangle = QStringLiteral(
    " DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(0) FillColor2(0) FillMode(1) Pattern() Gradient(0)"
    " FillStyle(1) TextDraw() TypeDraw(4) CurrentX(0) CurrentY(0) TypeFill(0) Shade(False) ObjLock(False)"
    " Blend(0) Bold(False) Charset(0) Italic(False) Name(Arial) Size(20) Strikethrough(False)"
    " Underline(False) Weight(400) Angle(0)\r\n    ");

// SetDefaultStyle leaves typeDraw alone, so the kind is set afterwards to get the TypeDraw(4) of
// kDefaultBlockOfARectangle.
FakeShape defaultRectangle()
{
    FakeShape s;
    RecordTokens::SetDefaultStyle(s);
    s.typeDraw = 4;
    return s;
}

// Reads a style block back the way a path record reader does.
void readBlock(const QString& block, Shape& shape)
{
    // Each ParseToken call cuts the first item off rest, so the loop ends once every item is
    // consumed; keys that name no property change nothing.
    QStringView rest(block), key, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, key, value);
        RecordTokens::ReadStyleValue(shape, key, value);
    }
}

using testsupport::errorOf;

TEST(StyleBlock, DefaultStyleOfARectangleIsWrittenExactly)
{
    EXPECT_EQ(RecordTokens::WriteStyleText(defaultRectangle()), kDefaultBlockOfARectangle);
}

TEST(StyleBlock, APathRecordResetsWhatTheDefaultStyleSets)
{
    // Every value the default style sets, changed, then a record that says
    // none of them: the path's style is the default one, rare fields too.
    PathShape changed;
    changed.SetDrawWidth(5);
    changed.SetDrawStyle(2);
    changed.SetForeColor(9);
    changed.SetFillColor(8);
    changed.SetFillStyle(0);
    changed.SetFillMode(2);
    changed.SetTextDraw(QStringLiteral("t"));
    changed.SetTypeFill(3);
    changed.SetBold(true);
    changed.SetCharset(2);
    changed.SetItalic(true);
    changed.SetName(QStringLiteral("Courier"));
    changed.SetSize(9);
    changed.SetStrikethrough(true);
    changed.SetUnderline(true);
    changed.SetWeight(700);
    changed.SetAngle(45);
    changed.SetPattern(QStringLiteral("p.bmp"));
    // The record names no style item, yet every value changed above returns to the default.
    changed.ReadRecord(u"NumPoints(0)");
    PathShape expected;
    RecordTokens::SetDefaultStyle(expected);
    EXPECT_EQ(RecordTokens::WriteStyleText(changed), RecordTokens::WriteStyleText(expected));
    EXPECT_EQ(RecordTokens::WriteStyleText(PathShape()), RecordTokens::WriteStyleText(expected));
}

TEST(StyleBlock, DefaultStyleLeavesTheOtherPropertiesAlone)
{
    FakeShape s;
    s.fillColor2 = 7;
    s.gradient = 3;
    s.blend = 90;
    s.shade = true;
    s.objLock = true;
    s.typeDraw = 11;
    s.currentX = 4;
    s.currentY = 5;
    s.alingText = 2;
    s.fillColor = 99;
    s.pattern = "x.bmp";
    RecordTokens::SetDefaultStyle(s);
    EXPECT_EQ(s.fillColor2, 7);
    EXPECT_EQ(s.gradient, 3);
    EXPECT_EQ(s.blend, 90);
    EXPECT_TRUE(s.shade);
    EXPECT_TRUE(s.objLock);
    EXPECT_EQ(s.typeDraw, 11);
    EXPECT_EQ(s.currentX, 4);
    EXPECT_EQ(s.currentY, 5);
    EXPECT_EQ(s.alingText, 2);
    // fillColor and pattern are the exceptions: the default style resets them to 0 and an empty
    // text.
    EXPECT_EQ(s.fillColor, 0);
    EXPECT_EQ(s.pattern, QString());
}

TEST(StyleBlock, NumbersAreWrittenWithAPointInEveryLocale)
{
    platform::Locale comma;
    comma.decimal = u',';
    comma.thousands = u'.';
    // A comma decimal mark must not reach the written numbers.
    platform::Locale::setForTests(comma);
    FakeShape s = defaultRectangle();
    s.currentX = 1.5f;
    s.currentY = -0.25f;
    // 12345678 has more digits than the writer keeps, so it is written in exponent form with seven
    // significant digits.
    s.angle = 12345678.0f;
    const QString block = RecordTokens::WriteStyleText(s);
    // The C locale is put back before any check, so later tests never run with the comma locale.
    platform::Locale::setForTests(platform::Locale::c());
    EXPECT_TRUE(block.contains(QStringLiteral(" CurrentX(1.5) CurrentY(-0.25) "))) << qPrintable(block);
    EXPECT_TRUE(block.contains(QStringLiteral(" Angle(1.234568E+07)"))) << qPrintable(block);
}

TEST(StyleBlock, TextValuesStayReadable)
{
    // Unmatched parentheses would make the reader swallow or cut short the
    // items after the value; they are written as brackets instead.
    const struct {
        QString in, written;
    } cases[] = {
        {"a(b", "a[b"},
        {"a)b", "a]b"},
        {")(", "]["},
        {"f(x) = (y", "f(x) = [y"},
        {"((a)", "[(a)"},
        {"(a))", "(a)]"},
        {"(a (b) c)", "(a (b) c)"},
        {" a ", " a "},
        {"", ""},
    };
    // Only an unmatched parenthesis is replaced: in "((a)" the first ( has no partner and becomes
    // [, in "(a))" the last ) becomes ]; balanced pairs and blanks stay.
    for (const auto& c : cases) {
        EXPECT_EQ(RecordTokens::WriteTextValue(c.in), c.written) << qPrintable(c.in);

        FakeShape s = defaultRectangle();
        s.textDraw = c.in;
        s.name = c.in;
        s.pattern = c.in;
        const QString block = RecordTokens::WriteStyleText(s);
        EXPECT_TRUE(block.contains(" TextDraw(" + c.written + ") TypeDraw(4)")) << qPrintable(block);
        EXPECT_TRUE(block.contains(" Name(" + c.written + ") Size(20)")) << qPrintable(block);

        // Every item after the texts still reads back.
        FakeShape back;
        readBlock(block, back);
        // The reader trims texts, so " a " comes back as "a".
        EXPECT_EQ(back.textDraw, c.written.trimmed()) << qPrintable(c.in);
        EXPECT_EQ(back.name, c.written.trimmed()) << qPrintable(c.in);
        // Pattern is trimmed before it is escaped when written.
        EXPECT_EQ(back.pattern, RecordTokens::WriteTextValue(c.in.trimmed())) << qPrintable(c.in);
        // These items follow the texts in the block, so reading them shows an escaped text did not
        // swallow what comes after.
        EXPECT_EQ(back.typeDraw, 4) << qPrintable(c.in);
        EXPECT_EQ(back.size, 20) << qPrintable(c.in);
        EXPECT_EQ(back.weight, 400) << qPrintable(c.in);
    }
}

TEST(StyleBlock, PatternIsTrimmedWhenWrittenAndTextsWhenRead)
{
    FakeShape s = defaultRectangle();
    s.pattern = " a.bmp ";
    s.textDraw = " a ";
    const QString block = RecordTokens::WriteStyleText(s);
    // Pattern loses its blanks on writing; TextDraw keeps them inside the parentheses and loses
    // them only on reading.
    EXPECT_TRUE(block.contains(" Pattern(a.bmp) ")) << qPrintable(block);
    EXPECT_TRUE(block.contains(" TextDraw( a ) ")) << qPrintable(block);
    FakeShape back;
    readBlock(block, back);
    EXPECT_EQ(back.textDraw, "a");
    EXPECT_EQ(back.pattern, "a.bmp");
}

TEST(StyleBlock, WrittenBlockReadsBackEveryProperty)
{
    FakeShape s;
    s.drawWidth = 7;
    s.drawStyle = 3;
    s.foreColor = 0xFFFFFF;
    s.fillColor = 0x123456;
    s.fillColor2 = -1;
    s.fillMode = 2;
    s.pattern = "Bricks.bmp";
    s.gradient = -11;
    s.fillStyle = 9;
    s.textDraw = "Hello (world)";
    s.typeDraw = 13;
    s.currentX = -3.25f;
    s.currentY = 1e-5f;
    s.typeFill = 3;
    s.shade = true;
    s.objLock = true;
    s.blend = 127;
    s.bold = true;
    s.charset = 2;
    s.italic = true;
    s.name = "Times New Roman";
    s.size = 36;
    s.strikethrough = true;
    s.underline = true;
    s.weight = 700;
    s.angle = 33.5f;
    const QString block = RecordTokens::WriteStyleText(s);

    FakeShape back;
    readBlock(block, back);
    // Writing the read-back shape again must give the same block, which checks every property at
    // once.
    EXPECT_EQ(RecordTokens::WriteStyleText(back), block);
    EXPECT_EQ(back.currentY, 1e-5f);
    // AlingText has no item in the block, so the read-back shape keeps its initial 0.
    EXPECT_EQ(back.alingText, 0);
}

TEST(StyleBlock, ReadStyleValueConvertsEachKey)
{
    using Check = std::function<bool(const FakeShape&)>;
    // Keys that hold whole numbers round halves to even: Blend 12.5 gives 12 and 13.5 gives 14,
    // DrawWidth 3.5 gives 4. A comma counts as a decimal mark. Blend alone is lenient: "abc" and
    // an empty Opacity give 0 and " 9 x" gives 9, where other keys raise an error. Opacity is read
    // into blend.
    const struct {
        const char* key;
        const char* value;
        Check check;
    } cases[] = {
        {"Opacity", "128", [](const FakeShape& s) { return s.blend == 128; }},
        {"Blend", "12.5", [](const FakeShape& s) { return s.blend == 12; }},
        {"Blend", "13.5", [](const FakeShape& s) { return s.blend == 14; }},
        {"Blend", "abc", [](const FakeShape& s) { return s.blend == 0; }},
        {"Blend", " 9 x", [](const FakeShape& s) { return s.blend == 9; }},
        {"Blend", "13,5", [](const FakeShape& s) { return s.blend == 14; }},
        {"Opacity", "", [](const FakeShape& s) { return s.blend == 0; }},
        {"Shade", "True", [](const FakeShape& s) { return s.shade; }},
        {"Shade", "false", [](const FakeShape& s) { return !s.shade; }},
        {"ObjLock", "-1", [](const FakeShape& s) { return s.objLock; }},
        {"AlingText", "2", [](const FakeShape& s) { return s.alingText == 2; }},
        {"AlingText", "2.5", [](const FakeShape& s) { return s.alingText == 2; }},
        {"DrawWidth", "2.5", [](const FakeShape& s) { return s.drawWidth == 2; }},
        {"DrawWidth", " 3.5 ", [](const FakeShape& s) { return s.drawWidth == 4; }},
        {"FillMode", "1.5", [](const FakeShape& s) { return s.fillMode == 2; }},
        {"FillMode", "2,5", [](const FakeShape& s) { return s.fillMode == 2; }},
        {"ForeColor", "16777215", [](const FakeShape& s) { return s.foreColor == 16777215; }},
        {"FillColor2", "-1", [](const FakeShape& s) { return s.fillColor2 == -1; }},
        {"TypeDraw", "13", [](const FakeShape& s) { return s.typeDraw == 13; }},
        {"TypeFill", "4", [](const FakeShape& s) { return s.typeFill == 4; }},
        {"CurrentX", "1,5", [](const FakeShape& s) { return s.currentX == 1.5f; }},
        {"CurrentY", "-2.25", [](const FakeShape& s) { return s.currentY == -2.25f; }},
        {"Angle", "1.5E+2", [](const FakeShape& s) { return s.angle == 150.0f; }},
        {"Weight", "700", [](const FakeShape& s) { return s.weight == 700; }},
        {"Size", "36", [](const FakeShape& s) { return s.size == 36; }},
        {"Charset", "2", [](const FakeShape& s) { return s.charset == 2; }},
        {"Gradient", "-3", [](const FakeShape& s) { return s.gradient == -3; }},
        {"TextDraw", "  two words  ", [](const FakeShape& s) { return s.textDraw == "two words"; }},
        {"Name", " Courier New ", [](const FakeShape& s) { return s.name == "Courier New"; }},
        {"Pattern", " C:\\p.bmp ", [](const FakeShape& s) { return s.pattern == "C:\\p.bmp"; }},
    };
    for (const auto& c : cases) {
        FakeShape s;
        // blend starts at 77, so a case that expects 0 proves the reader stored a value.
        s.blend = 77;
        RecordTokens::ReadStyleValue(s, QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_TRUE(c.check(s)) << c.key << "(" << c.value << ")";
    }
}

TEST(StyleBlock, ReadAlignTextIsNeverWritten)
{
    FakeShape s = defaultRectangle();
    // AlingText is read into the shape, yet the written block still equals the default one.
    RecordTokens::ReadStyleValue(s, u"AlingText", u"2");
    EXPECT_EQ(s.alingText, 2);
    EXPECT_EQ(RecordTokens::WriteStyleText(s), kDefaultBlockOfARectangle);
}

TEST(StyleBlock, BadValuesRaiseTheirErrorAndChangeNothing)
{
    // Text that is no number or boolean is paired with error 13; a number beyond the property's
    // range, such as 40000 for DrawWidth or 1E+39 for CurrentX, with error 6.
    const struct {
        const char* key;
        const char* value;
        int error;
    } cases[] = {
        {"DrawWidth", "x", 13},
        {"DrawWidth", "", 13},
        {"DrawWidth", "40000", 6},
        {"ForeColor", "1 2", 13},
        {"ForeColor", "2147483648", 6},
        {"Weight", "40000", 6},
        {"Weight", "2147483648", 6},
        {"TypeDraw", "70000", 6},
        {"Shade", "maybe", 13},
        {"CurrentX", "1E+39", 6},
        {"FillMode", "abc", 13},
        {"Blend", "99999", 6},
        {"AlingText", "x", 13},
    };
    for (const auto& c : cases) {
        FakeShape s = defaultRectangle();
        const QString before = RecordTokens::WriteStyleText(s);
        EXPECT_EQ(errorOf([&] { RecordTokens::ReadStyleValue(s, QString::fromLatin1(c.key), QString::fromLatin1(c.value)); }), c.error)
            << c.key << "(" << c.value << ")";
        // Equal blocks show that a rejected value left every property as it was.
        EXPECT_EQ(RecordTokens::WriteStyleText(s), before) << c.key;
    }
}

TEST(StyleBlock, UnknownKeysChangeNothing)
{
    // Keys must match exactly: another case, a trailing blank, an empty key or Transformation
    // leaves the style untouched.
    for (const char* key : {"Colour", "drawwidth", "DrawWidth ", "", "Transformation"}) {
        FakeShape s = defaultRectangle();
        RecordTokens::ReadStyleValue(s, QString::fromLatin1(key), u"5");
        EXPECT_EQ(RecordTokens::WriteStyleText(s), kDefaultBlockOfARectangle) << key;
    }
}

TEST(MatrixText, WritesColumnByColumn)
{
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    // Each number is followed by a blank, the last one too.
    EXPECT_EQ(RecordTokens::WriteMatrixText(m), "Transformation(1 0 0 0 1 0 0 0 1 )");
    Geometry::Skew(m, 0.5f, 1);
    // Skew puts 0.5 in row 1, column 2, the fourth number in column order.
    EXPECT_EQ(RecordTokens::WriteMatrixText(m), "Transformation(1 0 0 0.5 1 0 0 0 1 )");
    Geometry::Translate(m, -12.5f, 1e-6f);
    // The translation is the seventh and eighth numbers, and 1e-6 is written as 1E-06.
    EXPECT_EQ(RecordTokens::WriteMatrixText(m), "Transformation(1 0 0 0 1 0 -12.5 1E-06 1 )");
}

TEST(MatrixText, ReadsNineNumbersInColumnOrder)
{
    using M = Geometry::TransformMatrix;
    // Columns come first: in "2 0 0 0 3 0 10 20 1" the last three are column 3, giving row 1 as 2
    // 0 10. Numbers past nine are ignored, runs of blanks are one separator, and "x" reads as 0.
    const struct {
        QString value;
        M expected; // row by row
    } cases[] = {
        {"2 0 0 0 3 0 10 20 1", {2, 0, 10, 0, 3, 20, 0, 0, 1}},
        {"1,5 0 0 0 1 0 0 0 1", {1.5f, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"1 0 0", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"1   2  3 4 5 6 7 8 9 10 11", {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        {"x 1 0 0 1 0 0 0 1", {0, 0, 0, 1, 1, 0, 0, 0, 1}},
        {"-0.5 1e2 0 0 1 0 0 0 1", {-0.5f, 0, 0, 100, 1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Every entry starts at 9, so each expected 0 shows the reader wrote 0 where a number was
        // missing or unreadable.
        M m{9, 9, 9, 9, 9, 9, 9, 9, 9};
        RecordTokens::ReadMatrixText(c.value, m);
        EXPECT_EQ(m, c.expected) << qPrintable(c.value);
    }
}

TEST(MatrixText, ReadBackOfAWrittenMatrixIsCloseAndOutOfRangeIsAnError)
{
    Geometry::TransformMatrix written, read;
    // The read-back is compared only within 1e-4, not exactly.
    Geometry::RotateAbout(written, 0.3f, 123.4f, -56.7f);
    QString item = RecordTokens::WriteMatrixText(written);
    QString name, value;
    RecordTokens::ParseToken(item, name, value);
    EXPECT_EQ(name, "Transformation");
    RecordTokens::ReadMatrixText(value, read);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_NEAR(read.m(r, c), written.m(r, c), 1e-4) << r << c;

    const Geometry::TransformMatrix before = read;
    // 1E+39 is beyond float range: error 6, and the matrix keeps its earlier numbers, so nothing
    // is stored once a number fails.
    EXPECT_EQ(errorOf([&] { RecordTokens::ReadMatrixText(u"1 0 0 0 1E+39 0 0 0 1", read); }), 6);
    EXPECT_EQ(read, before);
}

}
