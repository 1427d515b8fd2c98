/*
 * Checks the platform::rt numeric and text helpers against fixed expected values. It covers
 * rounding to even, integer conversions that throw RuntimeError on overflow or bad text, parsing
 * and Val, checked integer arithmetic, general, Str and pattern formatting, the cp1252 byte
 * mapping and the Random generator. Each test builds its own inputs and generators, so no test
 * depends on another or on the order they run in. Failures are checked through RuntimeError's
 * number and description fields.
 */
#include "platform/Runtime.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace platform;
using namespace platform::rt;

TEST(Runtime, RoundHalfEven)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.4999 is
    // no tie and rounds down.
    const std::pair<double, double> cases[] = {
        {2.5, 2}, {3.5, 4}, {-1.5, -2}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.5, -0}, {7.0, 7},
    };
    for (auto [in, out] : cases) EXPECT_EQ(roundHalfEven(in), out) << in;
    // cint and clng round the same way before converting, so 2.5 becomes 2 and -3.5 becomes -4.
    EXPECT_EQ(cint(2.5), 2);
    EXPECT_EQ(clng(-3.5), -4);
}

TEST(Runtime, IntegerConversionsOverflow)
{
    // The range check comes after rounding: 32767.4 rounds to 32767 and fits, 32767.5 rounds to
    // 32768 and throws, and -32768.5 rounds to the even -32768 and fits.
    EXPECT_EQ(cint(32767.4), 32767);
    EXPECT_EQ(cint(-32768.5), -32768);
    EXPECT_THROW(cint(32767.5), RuntimeError);
    EXPECT_THROW(clng(2147483647.5), RuntimeError);
    try {
        cint(40000.0);
        FAIL();
    } catch (const RuntimeError& e) {
        // Overflow carries number 6 and the description "Overflow".
        EXPECT_EQ(e.number, 6);
        EXPECT_EQ(e.description, QStringLiteral("Overflow"));
    }
    EXPECT_THROW(csng(1e40), RuntimeError);
}

TEST(Runtime, TextConversions)
{
    struct Case { const char* text; double value; };
    // With the default locale, surrounding spaces, a plus sign, an exponent, a leading point, "&H"
    // hex and "," as the decimal point are all accepted.
    const Case ok[] = {
        {"12", 12}, {"  -7 ", -7}, {"1.5", 1.5}, {"1,5", 1.5}, {"+3", 3}, {"1E3", 1000}, {"2.5e-1", 0.25}, {"&HFF", 255}, {".5", 0.5},
    };
    for (const auto& c : ok) EXPECT_DOUBLE_EQ(parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // The C locale groups with ",": "1,5" is fifteen there.
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("1,5"), Locale::c()), 15);

    // Empty or blank text, trailing letters, a doubled sign and a bare exponent all fail with
    // number 13.
    for (const char* bad : {"", "  ", "x", "1x", "--1", "1e", "True1"}) {
        try {
            parseNumber(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 13) << bad;
        }
    }
    EXPECT_EQ(cint(QStringLiteral("2.5")), 2);
    // "3,5" parses as 3.5 and rounds to the even 4; 40000 fits a clng but overflows a cint.
    EXPECT_EQ(cint(QStringLiteral("3,5")), 4);
    EXPECT_THROW(cint(QStringLiteral("40000")), RuntimeError);
    EXPECT_EQ(clng(QStringLiteral("40000")), 40000);
    EXPECT_FLOAT_EQ(csng(QStringLiteral("0,25")), 0.25f);
}

TEST(Runtime, BooleanConversion)
{
    EXPECT_TRUE(cbool(QStringLiteral("True")));
    EXPECT_TRUE(cbool(QStringLiteral("tRUE")));
    EXPECT_FALSE(cbool(QStringLiteral("FALSE")));
    // Numeric text is true when it is nonzero, so "-1" and "0.5" are true; the words match in any
    // case, and any other word throws.
    EXPECT_TRUE(cbool(QStringLiteral("-1")));
    EXPECT_TRUE(cbool(QStringLiteral("0.5")));
    EXPECT_FALSE(cbool(QStringLiteral("0")));
    EXPECT_THROW(cbool(QStringLiteral("yes")), RuntimeError);
}

TEST(Runtime, Val)
{
    struct Case { const char* text; double value; };
    // Val reads as far as it can and never throws: spaces between digits are skipped, "," or a
    // second point ends the number, "D" acts as an exponent like "E", and a dangling exponent is
    // dropped. Text without digits gives 0; "&HFFFF" gives -1, and "&O" reads octal.
    const Case cases[] = {
        {"12abc", 12}, {"  1 2 3", 123}, {"1,5", 1}, {"abc", 0}, {"", 0}, {"-3.25x", -3.25}, {"\t\n7", 7},
        {"1e2", 100}, {"1D2", 100}, {"1e", 1}, {"&H10", 16}, {"&HFFFF", -1}, {"&O17", 15}, {".5", 0.5}, {"1.2.3", 1.2},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Runtime, IntegerDivisionAndMod)
{
    // The result truncates toward zero, and mod takes the sign of the dividend.
    EXPECT_EQ(idiv(-7, 2), -3);
    EXPECT_EQ(idiv(7.5, 2), 4); // 7.5 rounds to 8 first
    EXPECT_EQ(mod(-7, 2), -1);
    EXPECT_EQ(mod(7, -2), 1);
    EXPECT_THROW(idiv(1, 0), RuntimeError);
    // The divisor is rounded before the zero check, so 0.4 counts as zero.
    EXPECT_THROW(idiv(1, 0.4), RuntimeError); // 0.4 rounds to 0
    EXPECT_THROW(add32(2147483647, 1), RuntimeError);
    // -46341 * 46340 = -2147441940 fits in 32 bits, but 46341 * 46341 = 2147488281 exceeds
    // 2147483647.
    EXPECT_EQ(mul32(-46341, 46340), -2147441940);
    EXPECT_THROW(mul32(46341, 46341), RuntimeError);
    EXPECT_THROW(toByte(256), RuntimeError);
    EXPECT_THROW(toByte(-1), RuntimeError);
    EXPECT_EQ(toByte(255), 255);
}

TEST(Runtime, GeneralFormat)
{
    struct Case { double v; NumberKind kind; const char* text; };
    // Single keeps seven significant digits and Double fifteen; 12345678 needs eight digits, so it
    // switches to a mantissa with an exponent of sign and two digits. Negative zero prints as "0".
    const Case cases[] = {
        {0, NumberKind::Single, "0"},
        {-0.0, NumberKind::Single, "0"},
        {1, NumberKind::Single, "1"},
        {-3, NumberKind::Single, "-3"},
        {0.5, NumberKind::Single, "0.5"},
        {-0.25, NumberKind::Single, "-0.25"},
        {1.1f, NumberKind::Single, "1.1"},
        {123.456f, NumberKind::Single, "123.456"},
        {1234567, NumberKind::Single, "1234567"},
        {12345678, NumberKind::Single, "1.234568E+07"},
        {0.0001f, NumberKind::Single, "0.0001"},
        {0.00001f, NumberKind::Single, "1E-05"},
        {1e20, NumberKind::Single, "1E+20"},
        {1.0 / 3.0, NumberKind::Single, "0.3333333"},
        {1.0 / 3.0, NumberKind::Double, "0.333333333333333"},
        {2147483647, NumberKind::Double, "2147483647"},
        {1234.5, NumberKind::Double, "1234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(generalFormat(c.v, c.kind), QString::fromLatin1(c.text)) << c.v;
    // With this locale the decimal point is printed as ",".
    EXPECT_EQ(generalFormat(1.5, NumberKind::Single, Locale{u',', u'.', QChar(), 1031}), QStringLiteral("1,5"));
}

TEST(Runtime, PlainNumberText)
{
    // str leaves a space where a nonnegative number's sign would go and drops the zero before the
    // point.
    EXPECT_EQ(str(0.5), QStringLiteral(" .5"));
    EXPECT_EQ(str(-0.5), QStringLiteral("-.5"));
    EXPECT_EQ(str(-3), QStringLiteral("-3"));
    EXPECT_EQ(str(12.25), QStringLiteral(" 12.25"));
    EXPECT_EQ(str(0), QStringLiteral(" 0"));
}

TEST(Runtime, FormatPatterns)
{
    struct Case { double v; const char* pattern; const char* text; };
    // Exact ties round to even (1.25 gives 1.2, 2.5 with "0" gives 2). 1.35 and 0.05 are stored
    // slightly above the tie and round up. -0.04 rounds to zero and loses its sign.
    const Case cases[] = {
        {1.25, "0.0", "1.2"}, {1.35, "0.0", "1.4"}, {0.05, "0.0", "0.1"}, {12, "0.0", "12.0"},
        {-0.04, "0.0", "0.0"}, {-2.26, "0.0", "-2.3"}, {123.456, "00000000.00", "00000123.46"},
        {-5, "00000000.00", "-00000005.00"}, {2.5, "0", "2"}, {3.5, "0", "4"}, {0.75, "#0.0", "0.8"}, {1.5, "0.00", "1.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(c.v, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text)) << c.v << " " << c.pattern;
}

TEST(Runtime, Cp1252RoundTripsEveryByte)
{
    QByteArray all;
    // All 256 bytes round-trip, so each byte maps to its own character. A character outside the
    // code page encodes as "?".
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const QString text = cp1252::decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(cp1252::asc(QChar(0x2014)), 0x97);
    EXPECT_EQ(cp1252::encode(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(Runtime, RandomSequenceIsTheToolkits)
{
    Random r;
    // x1 = (0x50000 * 0x43FD43FD + 0xC39EC3) mod 2^24
    const unsigned x1 = (0x50000u * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    EXPECT_FLOAT_EQ(r.rnd(), x1 / 16777216.0f);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.rnd();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}


TEST(Runtime, RandomBlocksAreTheSingleDraws)
{
    // Lengths around the generator's vector steps (64 numbers at a time, from
    // 128 on) and past them, one block after the other, reseeded on the way:
    // each block holds the numbers single draws give and leaves the
    // generator where they do, and nothing is written past its end.
    Random single;
    Random blocks;
    const std::size_t lengths[] = {0, 1, 5, 127, 128, 129, 191, 1000, 3, 100003, 64, 257};
    for (std::size_t k = 0; k < std::size(lengths); ++k) {
        // Both generators get the same seed before the blocks of 128 and 100003 numbers.
        if (k == 4 || k == 9) {
            single.randomize(1234.5 * static_cast<double>(k));
            blocks.randomize(1234.5 * static_cast<double>(k));
        }
        const std::size_t n = lengths[k];
        // One spare slot holding -1 catches any write past n.
        std::vector<float> got(n + 1, -1.0f);
        blocks.rndBlock(got.data(), n);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], single.rnd()) << "block " << k << " number " << i;
        EXPECT_EQ(got[n], -1.0f) << "block " << k;
    }
    // After all the blocks, both generators stand at the same point in the sequence.
    EXPECT_EQ(blocks.rnd(), single.rnd());
}

TEST(Runtime, RandomBlockOfAReplacedGeneratorTakesItsDraws)
{
    struct Counting : Random {
        // rndBlock draws through the overridden rnd, so the 300 slots get 1 to 300 and the next
        // draw is 301.
        float rnd() override { return next += 1.0f; }
        float next = 0.0f;
    };
    Counting counting;
    std::vector<float> got(300);
    counting.rndBlock(got.data(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(counting.rnd(), 301.0f);
}
