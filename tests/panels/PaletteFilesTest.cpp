/*
 * Checks PaletteFiles' text-palette handling without any dialog. It covers splitting bytes into
 * items, the JASC-PAL header and count rules, and how the Strip and Dialog readers turn colour
 * lines into colours. It also covers the exact text written, round trips through a file, CopyOver,
 * and the palette seeded from the shipped assets. colours() parses bytes with one reader and fails
 * the test when they are not a palette or when Count disagrees with the colour list.
 */
#include "PaletteFixture.h"

#include "platform/sys/AppPaths.h"

#include <QTemporaryDir>

namespace {

using namespace palettetest;
using PaletteFiles::Reader;

std::vector<int> colours(const QByteArray& bytes, Reader reader)
{
    const auto p = PaletteFiles::ParsePalette(bytes, reader);
    EXPECT_TRUE(p.has_value());
    // Returns an empty list after a failed parse, so the callers' size checks fail instead of
    // indexing past the end.
    if (!p) return {};
    EXPECT_EQ(size_t(p->Count), p->Colors.size());
    return p->Colors;
}

TEST(PaletteItems, LinesCommasQuotesAndLineEnds)
{
    struct Case {
        QByteArray bytes;
        QStringList items;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"  10 20 30  \r\n", {"10 20 30"}},
        {"10,20,30\r\n", {"10", "20", "30"}},
        {"\"JASC-PAL\" junk\r\n\"a, b\",c\r\n", {"JASC-PAL", "a, b", "c"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"", {}},
    };
    // CR, LF and CR LF each end a line, commas split items, and spaces at either end are trimmed.
    // Quotes keep their commas and drop any text after the closing quote, and an empty line is an
    // empty item.
    for (const Case& c : cases) EXPECT_EQ(PaletteFiles::ReadItems(c.bytes), c.items) << c.bytes.toStdString();
}

TEST(PaletteRead, HeaderAndCount)
{
    struct Case {
        QByteArray bytes;
        int count; // -1: not a palette
    } cases[] = {
        {palText("2", {"1 2 3", "4 5 6"}), 2},
        {palText("2", {"1 2 3", "4 5 6"}, "jasc-pal"), 2},
        {"JASC-PAL\r\n9999\r\n1\r\n0 0 0\r\n", 1}, // any version
        {palText("16.9", {}), 16},
        {palText("colours", {"1 2 3"}), 0},
        {palText("-3", {"1 2 3"}), 0},
        {palText("40000", {"1 2 3"}), 0},
        {"JASC-PAL\r\n0100\r\n", 0},
        {"", -1},
        {"RIFF\r\n0100\r\n2\r\n", -1},
        {"\r\nJASC-PAL\r\n0100\r\n1\r\n", -1},
    };
    // The header is matched without regard to case, and the version line is not checked. The count
    // is cut to its integer part; anything not a number, negative, or 40000 gives 0. Empty bytes,
    // another header, or a blank line before the header mean the bytes are not a palette.
    for (const Case& c : cases) {
        for (Reader r : {Reader::Strip, Reader::Dialog}) {
            const auto p = PaletteFiles::ParsePalette(c.bytes, r);
            if (c.count < 0) {
                EXPECT_FALSE(p.has_value()) << c.bytes.toStdString();
            } else {
                ASSERT_TRUE(p.has_value()) << c.bytes.toStdString();
                EXPECT_EQ(p->Count, c.count) << c.bytes.toStdString();
                EXPECT_EQ(p->Colors.size(), size_t(c.count));
            }
        }
    }
}

TEST(PaletteRead, MissingAndExtraColourLines)
{
    QList<QByteArray> sixteen, twenty;
    for (int k = 0; k < 20; ++k) (k < 16 ? sixteen : twenty) << QByteArray::number(k) + " 1 2";
    twenty = sixteen + twenty;

    const auto more = colours(palText("20", sixteen), Reader::Strip);
    ASSERT_EQ(more.size(), 20u);
    EXPECT_EQ(more[15], rgb(15, 1, 2));
    // Places with no line of their own are 0.
    for (int k = 16; k < 20; ++k) EXPECT_EQ(more[size_t(k)], 0);

    const auto fewer = colours(palText("16", twenty), Reader::Dialog);
    ASSERT_EQ(fewer.size(), 16u);
    EXPECT_EQ(fewer[15], rgb(15, 1, 2));
}

TEST(PaletteRead, ColourLinesInBothReaders)
{
    struct Case {
        QByteArray line;
        int strip;
        int dialog;
    } cases[] = {
        {"255 128 0", rgb(255, 128, 0), rgb(255, 128, 0)},
        {"10  20 30", rgb(10, 20, 30), rgb(10, 0, 20)},
        {"300 0 0", rgb(255, 0, 0), rgb(255, 0, 0)},
        {"40000 5 5", 0, 0},        // beyond 16 bits: no colour
        {"-5 7 7", rgb(0, 7, 7), rgb(0, 7, 7)},
        {"10.5 11.5 1.49", rgb(10, 12, 1), rgb(10, 12, 1)},
        {"1x 2 3", 0, rgb(1, 2, 3)},
        {"x 2 3", 0, rgb(0, 2, 3)},
        {"10 20", 0, 0},
        {"1 2 3 4 5", rgb(1, 2, 3), rgb(1, 2, 3)},
    };
    // Strip reads "10  20 30" as three numbers; Dialog reads 10, 0, 20, since the empty field
    // between the two spaces gives 0. Values clamp to 0..255, and fractions round halves to even
    // (10.5 to 10, 11.5 to 12). A number beyond 16 bits, fewer than three fields, or a non-number
    // for Strip makes the whole colour 0; Dialog takes a leading number, or 0 if there is none.
    for (const Case& c : cases) {
        const QByteArray file = palText("2", {c.line, "9 9 9"});
        const auto s = colours(file, Reader::Strip);
        const auto d = colours(file, Reader::Dialog);
        ASSERT_EQ(s.size(), 2u);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(s[0], c.strip) << c.line.toStdString();
        EXPECT_EQ(d[0], c.dialog) << c.line.toStdString();
        // A bad line costs only its own colour.
        EXPECT_EQ(s[1], rgb(9, 9, 9));
        EXPECT_EQ(d[1], rgb(9, 9, 9));
    }
}

TEST(PaletteRead, EmptyLinesAndCommasEachTakeAColourPlace)
{
    // Commas split "10,20,30" into three one-field items. So places 1 to 4 are the empty line,
    // "10", "20" and "30", each 0, and "2 2 2" falls past the count of 5.
    const QByteArray file = palText("5", {"1 1 1", "", "10,20,30", "2 2 2"});
    for (Reader r : {Reader::Strip, Reader::Dialog})
        EXPECT_EQ(colours(file, r), (std::vector<int>{rgb(1, 1, 1), 0, 0, 0, 0}));
}

TEST(PaletteWrite, ExactTextAndRoundTrip)
{
    // Colours are packed with red in the low byte. The top byte of 0x7F010203 is ignored, and it
    // is written as 3 2 1.
    const std::vector<int> c{rgb(255, 128, 0), rgb(0, 0, 0), 0x7F010203};
    EXPECT_EQ(PaletteFiles::FormatPalette(c), QByteArray("JASC-PAL\r\n0100\r\n3\r\n255 128 0\r\n0 0 0\r\n3 2 1\r\n"));
    EXPECT_EQ(PaletteFiles::FormatPalette({}), QByteArray("JASC-PAL\r\n0100\r\n0\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath("p.pal");
    const std::vector<int> many = ramp(300);
    ASSERT_TRUE(PaletteFiles::WritePalette(path, many));
    for (Reader r : {Reader::Strip, Reader::Dialog}) {
        const auto p = PaletteFiles::ReadPalette(path, r);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Colors, many);
    }
    // The header, version and count lines plus one line per colour: 3 + 300.
    EXPECT_EQ(readFile(path).count("\r\n"), 303);

    // No folder to write into: reported, nothing made.
    EXPECT_FALSE(PaletteFiles::WritePalette(dir.filePath("none/p.pal"), many));
    EXPECT_FALSE(QFile::exists(dir.filePath("none/p.pal")));
    EXPECT_FALSE(PaletteFiles::ReadPalette(dir.filePath("missing.pal"), Reader::Strip).has_value());
    // A folder path is not read as a palette.
    EXPECT_FALSE(PaletteFiles::ReadPalette(dir.path(), Reader::Strip).has_value());
}

TEST(PaletteWrite, CopyOverReplacesOnlyWhenTheSourceIsRead)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("a.pal"), to = dir.filePath("b.pal");
    writeFile(to, "old");
    // A missing source fails and leaves the target's bytes as they were.
    EXPECT_FALSE(PaletteFiles::CopyOver(from, to));
    EXPECT_EQ(readFile(to), QByteArray("old"));
    writeFile(from, "new");
    // The bytes are copied as they are, even though "new" is not a palette.
    EXPECT_TRUE(PaletteFiles::CopyOver(from, to));
    EXPECT_EQ(readFile(to), QByteArray("new"));
}

TEST(PaletteSeed, TheShippedPaletteSeedsTheProgramFolder)
{
    QTemporaryDir program;
    const QString assets = QStringLiteral(QUORVEL_TEST_DATA "/../../assets");
    // At least one file must be copied from the assets folder into the empty program folder.
    ASSERT_GE(platform::sys::AppPaths::seedMissing(assets, program.path()), 1);
    const auto p = PaletteFiles::ReadPalette(program.filePath("Palette/Quorvel.pal"), Reader::Strip);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Count, 256);
    // The file reads back exactly as this program writes palettes.
    EXPECT_EQ(readFile(program.filePath("Palette/Quorvel.pal")), PaletteFiles::FormatPalette(p->Colors));
    EXPECT_EQ(p->Colors[0], 0);
    EXPECT_EQ(p->Colors[1], rgb(255, 255, 255));
}

}
