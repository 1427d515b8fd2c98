// The font-file reader: names and style bits from hand-made and real font
// files, damaged files, and the registration of fonts the program lacks.
#include "panels/FontFileInfo.h"

#include "FontPreviewFixture.h"
#include "platform/Runtime.h"
#include "platform/text/Fonts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fontfixture;

namespace {

// The system language is taken when a reader is created.
class LanguageGuard {
public:
    // Saves the current user locale, then installs a copy that differs only in its LCID. The guard
    // must be built before the FontFileInfo it governs, because the reader takes the language when
    // it is created.
    explicit LanguageGuard(int lcid) : saved_(platform::Locale::user())
    {
        platform::Locale l = saved_;
        l.lcid = lcid;
        platform::Locale::setForTests(l);
    }
    // Restores the saved locale, so one case's language never leaks into the next case or into
    // another test.
    ~LanguageGuard() { platform::Locale::setForTests(saved_); }

private:
    platform::Locale saved_;
};

class FontFileInfoTest : public ::testing::Test {
protected:
    // Writes the bytes into the temporary folder and returns the full path. A failed write is
    // reported, but the path is still returned and the test goes on.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Builds a minimal font of head, name and OS/2 tables. fsSelection goes straight into the OS/2
    // table, so the style getters can be checked without a real font.
    QString namesOnly(const QString& file, const std::vector<Name>& names, std::uint16_t fsSelection = 0)
    {
        return write(file, buildSfnt({{"head", headTable()}, {"name", nameTable(names)}, {"OS/2", os2Table(fsSelection)}}));
    }
    // Removed with the fixture, taking every written font file with it. Within one test, a file of
    // the same name is overwritten.
    QTemporaryDir dir;
};

// One row of the name-choice table. family and full are the expected FamilyName and FullName,
// empty when no record should be chosen.
struct NameCase {
    const char* what;
    int systemLanguage;
    std::vector<Name> names;
    const char* family;
    const char* full;
};

TEST_F(FontFileInfoTest, NamesFollowPlatformAndSystemLanguage)
{
    // The language codes are only compared. A Windows record matching the system language beats
    // the others, the first match wins, and with no match the last Windows record is kept. Any
    // Windows record replaces a Macintosh one in either order, but of Macintosh records only the
    // first is kept. An odd trailing UTF-16 byte is dropped, and a zero-length record does not
    // stop later ones being read.
    const NameCase cases[] = {
        {"system language wins", 1031, {win(4, "Full En", 1033), win(4, "Full De", 1031), win(1, "Fam", 1033)}, "Fam", "Full De"},
        {"first in system language", 1033, {win(4, "Full En", 1033), win(4, "Full De", 1031)}, "", "Full En"},
        {"otherwise the last Windows name", 1033, {win(4, "Fr", 1036), win(4, "It", 1040)}, "", "It"},
        {"Windows replaces Macintosh", 1033, {mac(1, "Mac Fam"), win(1, "Win Fam")}, "Win Fam", ""},
        {"Macintosh alone", 1033, {mac(1, "Mac Fam"), mac(1, "Later Mac")}, "Mac Fam", ""},
        {"Windows before Macintosh", 1033, {win(1, "Win Fam"), mac(1, "Mac Fam")}, "Win Fam", ""},
        {"UTF-16 with an odd byte", 1033, {{3, 1, 1033, 4, QByteArray("\0A\0B\0", 5)}}, "", "AB"},
        {"zero-length record", 1033, {{3, 1, 1033, 4, QByteArray()}, mac(1, "F")}, "F", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the reader, so it is also destroyed after it at the end of each pass.
        LanguageGuard lang(c.systemLanguage);
        FontFileInfo r;
        r.SetFontFile(namesOnly("names.ttf", c.names));
        // Every case has a good head table, so validity never depends on the names.
        EXPECT_TRUE(r.ValidTrueTypeFile());
        EXPECT_EQ(r.FamilyName(), QString::fromUtf8(c.family));
        EXPECT_EQ(r.FullName(), QString::fromUtf8(c.full));
    }
}

TEST_F(FontFileInfoTest, EveryNameGetterAndStyleBits)
{
    FontFileInfo r;
    // 0x21 sets bits 0 and 5 of fsSelection, which are italic and bold in the OpenType layout. The
    // 0x12 below sets bits 1 and 4, which are underscore and strikeout.
    r.SetFontFile(namesOnly("all.ttf",
                            {win(0, "(c) Us"), win(1, "Fam"), win(2, "Sub"), win(3, "Uid"), win(4, "Full"),
                             win(5, "Version 1"), win(6, "PsName"), win(7, "TM")},
                            0x21));
    EXPECT_EQ(r.Copyright(), "(c) Us");
    EXPECT_EQ(r.FamilyName(), "Fam");
    EXPECT_EQ(r.SubFamilyName(), "Sub");
    EXPECT_EQ(r.UniqueIdentifier(), "Uid");
    EXPECT_EQ(r.FullName(), "Full");
    EXPECT_EQ(r.VersionString(), "Version 1");
    EXPECT_EQ(r.PostscriptName(), "PsName");
    EXPECT_EQ(r.Trademark(), "TM");
    EXPECT_TRUE(r.Bold());
    EXPECT_TRUE(r.Italic());
    EXPECT_FALSE(r.Underlined());
    EXPECT_FALSE(r.StrikeOut());

    // Reloading the same reader replaces all four style bits, including the bold and italic of the
    // previous file.
    r.SetFontFile(namesOnly("under.ttf", {win(4, "U")}, 0x12));
    EXPECT_FALSE(r.Bold());
    EXPECT_FALSE(r.Italic());
    EXPECT_TRUE(r.Underlined());
    EXPECT_TRUE(r.StrikeOut());
}

TEST_F(FontFileInfoTest, InvalidFilesGiveNoNames)
{
    const std::vector<Name> names{win(1, "Fam"), win(4, "Full")};
    // "only the first head counts" puts a head with magic 0 ahead of a good one, so validity rests
    // on the first head alone. "directory past the end" keeps 20 bytes, which ends inside the
    // 16-byte entry that begins at byte 12.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"no head table", buildSfnt({{"name", nameTable(names)}})},
        {"wrong magic", buildSfnt({{"head", headTable(0x12345678)}, {"name", nameTable(names)}})},
        {"only the first head counts",
         buildSfnt({{"head", headTable(0)}, {"head", headTable()}, {"name", nameTable(names)}})},
        {"no tables", buildSfnt({})},
        {"directory past the end", buildSfnt({{"head", headTable()}}).left(20)},
    };
    // One reader serves all cases, so each bad file must clear whatever the good file before it
    // left.
    FontFileInfo r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good file first, so that nothing of it may show through.
        r.SetFontFile(namesOnly("good.ttf", names, 0x21));
        ASSERT_EQ(r.FullName(), "Full");
        const QString path = write("bad.ttf", c.bytes);
        r.SetFontFile(path);
        // The path is kept even when the file is rejected.
        EXPECT_EQ(r.FontFile(), path);
        EXPECT_FALSE(r.ValidTrueTypeFile());
        EXPECT_EQ(r.FamilyName(), "");
        EXPECT_EQ(r.FullName(), "");
        EXPECT_FALSE(r.Bold());
        EXPECT_EQ(r.FaceName(), "");
    }
}

TEST_F(FontFileInfoTest, DamagedNameTablesEndTheReadingWithoutHarm)
{
    // Name table layout: format at 0, count at 2, string-area offset at 4, then 12-byte records
    // from byte 6 with length at +8 and offset at +10. So 6 + 12 + 8 and 6 + 12 + 10 hit the
    // second record, the full name.
    QByteArray name = nameTable({win(1, "Fam"), win(4, "Full")});
    // Writes a big-endian 16-bit value in place, the byte order of every field in these tables.
    auto set16 = [](QByteArray& b, int at, std::uint16_t v) {
        b[at] = char(v >> 8);
        b[at + 1] = char(v & 0xFF);
    };
    struct Case {
        const char* what;
        int at;
        std::uint16_t value;
    } cases[] = {
        {"negative count", 2, 0x8000},
        {"count beyond the file", 2, 0x7FFF},
        {"string offset beyond the file", 4, 0x7FFF},
        {"string offset before the file", 4, 0x8000},
        {"record offset beyond the file", 6 + 12 + 10, 0x7FF0},
        {"negative record length", 6 + 12 + 8, 0xFFFF},
    };
    // 0x8000 and 0xFFFF only do harm when read as signed, which the "negative" cases check. 0x7FFF
    // and 0x7FF0 point far past the end of this small table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = name;
        set16(bad, c.at, c.value);
        FontFileInfo r;
        r.SetFontFile(write("damaged.ttf", buildSfnt({{"head", headTable()}, {"name", bad}})));
        // The file stays valid because its head table is fine; only the reading of names stops.
        EXPECT_TRUE(r.ValidTrueTypeFile());
        EXPECT_EQ(r.FullName(), ""); // the second record's string is never reached
    }

    // A table offset pointing far outside the file.
    QByteArray file = buildSfnt({{"head", headTable()}, {"OS/2", os2Table(1)}});
    // Byte 12 + 16 + 8 is the offset field of the second directory entry, OS/2. 0xFFFF in its
    // upper two bytes moves the table about four billion bytes past the end, so the style bits
    // stay unset and Italic is false despite fsSelection 1.
    set16(file, 12 + 16 + 8, 0xFFFF);
    FontFileInfo r;
    r.SetFontFile(write("far.ttf", file));
    EXPECT_TRUE(r.ValidTrueTypeFile());
    EXPECT_FALSE(r.Italic());
}

TEST_F(FontFileInfoTest, TruncatedAndScrambledCopiesOfARealFontNeverCrash)
{
    // kRealFont is an absolute path to an installed font, so this test needs that font on the
    // machine.
    QFile real(QString::fromLatin1(kRealFont));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray all = real.readAll();
    FontFileInfo whole;
    whole.SetFontFile(write("whole.ttf", all));
    // The uncut file is read first as the reference for what a cut copy may give.
    ASSERT_EQ(whole.FamilyName(), "Liberation Sans");

    // Cuts through the offset table, the directory, and the tables themselves.
    for (qsizetype cut : {qsizetype(1), qsizetype(11), qsizetype(13), qsizetype(100), qsizetype(300),
                          all.size() / 2, all.size() - 1}) {
        // Cuts 1 and 11 end inside the 12-byte offset table, 13 just inside the directory, and the
        // larger cuts inside table data. A cut copy may give no full name or the whole file's,
        // never a different one.
        FontFileInfo r;
        r.SetFontFile(write("cut.ttf", all.left(cut)));
        EXPECT_TRUE(r.FullName().isEmpty() || r.FullName() == whole.FullName()) << cut;
    }
    // Every directory field overwritten with large values.
    QByteArray scrambled = all;
    // Every third byte from 12 through 139, across the first eight 16-byte directory entries,
    // becomes 0xFF. Tags, checksums, offsets and lengths all turn into large values.
    for (int i = 12; i < 12 + 16 * 8 && i < scrambled.size(); i += 3) scrambled[i] = char(0xFF);
    FontFileInfo r;
    r.SetFontFile(write("scrambled.ttf", scrambled));
    // Nothing is checked on the result; reaching this line without a crash is the test.
    SUCCEED();
}

TEST_F(FontFileInfoTest, AFontTheSystemKnowsIsNeitherAddedNorRemoved)
{
    const QString copy = dir.filePath("known.ttf");
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kRealFont), copy));
    {
        FontFileInfo r;
        r.SetFontFile(copy);
        // Installed means the system already knew the family, so nothing is added.
        EXPECT_TRUE(r.Installed());
        EXPECT_FALSE(r.Added());
        EXPECT_EQ(r.FaceName(), "Liberation Sans");
    }
    // The family is still known after the reader is gone: since the reader did not add it, it does
    // not remove it.
    EXPECT_TRUE(platform::text::hasFamily("Liberation Sans"));
}

TEST_F(FontFileInfoTest, AnUnknownFontIsAddedWhileTheReaderHoldsIt)
{
    // Only the name table is swapped for new records, so the system has never seen this family.
    const QString path =
        write("bee.ttf", renamedFont(kRealFont, {win(1, "Quorvel Bee"), win(2, "Regular"), win(4, "Bee Symbols")}));
    ASSERT_FALSE(platform::text::hasFamily("Quorvel Bee"));
    {
        FontFileInfo r;
        r.SetFontFile(path);
        EXPECT_FALSE(r.Installed());
        EXPECT_TRUE(r.Added());
        EXPECT_EQ(r.FaceName(), "Quorvel Bee");
        EXPECT_TRUE(platform::text::hasFamily("Quorvel Bee"));
    }
    // Destroying the reader unregisters the font it added.
    EXPECT_FALSE(platform::text::hasFamily("Quorvel Bee"));
}

TEST_F(FontFileInfoTest, FamilyAndSubfamilyTogetherCanBeTheFace)
{
    // The family record is not in the system's language; the system knows the
    // font only under its typographic family, which is family + subfamily.
    const QString path = write(
        "dee.ttf", renamedFont(kRealFont, {win(1, "Quorvel Dee", 1031), win(2, "Wide"), win(4, "Dee Full"),
                                           win(16, "Quorvel Dee Wide")}));
    FontFileInfo r;
    r.SetFontFile(path);
    EXPECT_FALSE(r.Installed());
    EXPECT_EQ(r.FaceName(), "Quorvel Dee Wide");
}

TEST_F(FontFileInfoTest, AFolderReleasesTheAddedFontAndKeepsTheFile)
{
    const QString path = write("cee.ttf", renamedFont(kRealFont, {win(1, "Quorvel Cee"), win(4, "Cee Full")}));
    FontFileInfo r;
    r.SetFontFile(path);
    ASSERT_TRUE(platform::text::hasFamily("Quorvel Cee"));
    // Pointing at a folder releases the added font but keeps the old path. It also leaves the
    // reader invalid and without a face.
    r.SetFontFile(dir.path());
    EXPECT_FALSE(platform::text::hasFamily("Quorvel Cee"));
    EXPECT_EQ(r.FontFile(), path);
    EXPECT_EQ(r.FaceName(), "");
    EXPECT_FALSE(r.ValidTrueTypeFile());
    // A missing file likewise leaves the stored path unchanged.
    r.SetFontFile(dir.filePath("missing.ttf"));
    EXPECT_EQ(r.FontFile(), path);
}

TEST_F(FontFileInfoTest, AFontWithoutAUsableNameIsAddedButHasNoFace)
{
    // Registered with Qt under its real family, but none of the names it
    // declares matches that family.
    const QString path = write("nameless.ttf", renamedFont(kRealFont, {win(4, "Nobody Knows Me")}));
    FontFileInfo r;
    r.SetFontFile(path);
    EXPECT_FALSE(r.Installed());
    EXPECT_EQ(r.FaceName(), "");
}

}

// Reads the tables straight from a QBuffer through the static ReadTables, so the counts of names
// and held strings can be checked directly.
TEST_F(FontFileInfoTest, NamesThatShareTheirBytesCostNoMoreThanTheFile)
{
    // 2500 records that all point at one string of 30000 bytes: 75 MB if
    // each were read, so what is read stops at the size of the file.
    const int records = 2500, length = 30000;
    QByteArray name;
    put16(name, 0);
    put16(name, records);
    // The string area starts right after the 6-byte header and 2500 records of 12 bytes: 6 + 12 *
    // 2500 = 30006.
    put16(name, std::uint16_t(6 + 12 * records));
    for (int i = 0; i < records; ++i) {
        // Each record is platform 1, encoding 0, language 0, name ID 1 for the first and 4 for the
        // rest, length 30000, offset 0. So every record points at the same bytes.
        for (std::uint16_t v : {std::uint16_t(1), std::uint16_t(0), std::uint16_t(0), std::uint16_t(i == 0 ? 1 : 4),
                                std::uint16_t(length), std::uint16_t(0)})
            put16(name, v);
    }
    name.append(QByteArray(length, 'n'));
    const QByteArray file = buildSfnt({{"head", headTable()}, {"name", name}});

    QBuffer buffer;
    buffer.setData(file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const FontFileInfo::Tables t = FontFileInfo::ReadTables(buffer);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.names.size(), std::size_t(records));
    qsizetype held = 0;
    // Sums the characters of every held string. Copying each record would reach 75 million, but
    // the total must stay within the file's byte size.
    for (const QString& s : t.strings) held += s.size();
    EXPECT_LE(held, file.size());
    EXPECT_GE(t.strings.size(), 2);
    // The first string is the whole 30000-byte run, read one character per byte.
    EXPECT_EQ(t.strings.first(), QString(length, u'n'));

    // A directory naming the table again and again is read for the first one.
    Tables many{{"head", headTable()}, {"name", nameTable({win(1, "First")})}};
    // This makes 2001 name tables in all. The directory count is 16-bit, so 2002 entries still
    // fit.
    for (int i = 0; i < 2000; ++i) many.emplace_back("name", nameTable({win(1, "Later")}));
    FontFileInfo r;
    r.SetFontFile(write("many.ttf", buildSfnt(many)));
    EXPECT_EQ(r.FamilyName(), "First");
}
