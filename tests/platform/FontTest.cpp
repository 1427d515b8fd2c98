/*
 * Tests of font lookup and of the StdFont value type. Classic face names must draw through
 * installed substitutes, and hasFamily must match whole names in any case. Look-alike fonts are
 * registered once at start, and families() lists each name once and in order. A FontFile keeps its
 * family registered only while it, or the object it was moved into, lives. StdFont keeps bold tied
 * to weight, rounds sizes, and turns points into pixels.
 */
#include "platform/Runtime.h"
#include "platform/text/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::text;

namespace {

// Any folder holding wingding.ttf counts as the look-alike set being present, so the registration
// test can skip instead of failing.
bool lookAlikesInstalled()
{
    for (const QString& folder : lookAlikeFontFolders())
        if (QFile::exists(QDir(folder).filePath("wingding.ttf"))) return true;
    return false;
}

}

TEST(Fonts, ClassicFacesDrawWithTheirSubstitutes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
    };
    for (auto [face, sub] : cases) {
        // A missing substitute is reported for its face alone, and the remaining faces are still
        // checked.
        if (!hasFamily(sub)) {
            ADD_FAILURE() << sub << " is not installed";
            continue;
        }
        EXPECT_EQ(QFontInfo(QFont(face)).family(), QString::fromLatin1(sub)) << face;
    }
}

TEST(Fonts, HasFamilyIsExactAndIgnoresCase)
{
    EXPECT_TRUE(hasFamily("Liberation Sans"));
    EXPECT_TRUE(hasFamily("liberation SANS"));
    EXPECT_FALSE(hasFamily("Liberation"));
    EXPECT_FALSE(hasFamily("Arial")); // drawn through a substitute, not installed
    EXPECT_FALSE(hasFamily("Wingdings 2"));
    EXPECT_FALSE(hasFamily("Wingdings 3"));
    EXPECT_FALSE(hasFamily("No Such Family 12345"));
    EXPECT_FALSE(hasFamily(""));
}

TEST(Fonts, LookAlikesAreRegisteredAtStart)
{
    if (!lookAlikesInstalled())
        GTEST_SKIP() << "the look-alike fonts are not installed: "
                        "install Debian's fonts-wine (bash scripts/setup.sh test does)";
    for (const char* f : {"Webdings", "Wingdings", "Symbol", "Small Fonts", "MS Sans Serif", "Tahoma", "Marlett"})
        EXPECT_TRUE(hasFamily(f)) << f;
    EXPECT_EQ(QFontInfo(QFont("Wingdings")).family(), QStringLiteral("Wingdings"));
    EXPECT_TRUE(installFonts().isEmpty()); // a second call does nothing
}

TEST(Fonts, FamiliesAreSortedOncePerFamily)
{
    const QStringList all = families();
    ASSERT_FALSE(all.isEmpty());
    // Each neighbour must compare strictly less, ignoring case, which proves the list is sorted
    // and holds no two names differing only in case.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].compare(all[i], Qt::CaseInsensitive), 0) << all[i - 1].toStdString() << " / " << all[i].toStdString();
    // No name may carry a bracketed suffix, so a family offered more than once still appears as
    // one plain entry.
    for (const QString& f : all) EXPECT_FALSE(f.contains(QLatin1Char('['))) << f.toStdString();
}

TEST(Fonts, FontFileLivesWithItsObject)
{
    QString source;
    for (const QString& folder : lookAlikeFontFolders())
        if (QFile::exists(QDir(folder).filePath("fixedsys.ttf"))) source = QDir(folder).filePath("fixedsys.ttf");
    if (source.isEmpty())
        GTEST_SKIP() << "no fixedsys.ttf to load apart: install Debian's fonts-wine (bash scripts/setup.sh test does)";
    QTemporaryDir dir;
    const QString copy = dir.filePath("spare.ttf");
    ASSERT_TRUE(QFile::copy(source, copy));
    // Without this precondition, the check after the block could pass on an already registered
    // family.
    ASSERT_FALSE(hasFamily("Fixedsys"));
    {
        auto file = FontFile::add(copy);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->families(), QStringList{"Fixedsys"});
        EXPECT_TRUE(hasFamily("fixedsys"));
        // Moving out and resetting the original shows that registration follows the moved-to
        // object and ends only when it leaves scope.
        FontFile moved = std::move(*file);
        file.reset();
        EXPECT_TRUE(hasFamily("Fixedsys"));
    }
    EXPECT_FALSE(hasFamily("Fixedsys"));

    const QString text = dir.filePath("text.ttf");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a font");
    t.close();
    // Text that is not a font, and a path with no file, both give an empty result.
    EXPECT_FALSE(FontFile::add(text));
    EXPECT_FALSE(FontFile::add(dir.filePath("missing.ttf")));
}

TEST(StdFont, BoldFollowsWeightAndSizesKeepFourDecimals)
{
    StdFont f;
    EXPECT_EQ(f.Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(f.Size(), 8.25);
    EXPECT_FALSE(f.Bold());
    EXPECT_EQ(f.Weight(), 400);

    f.SetBold(true);
    EXPECT_EQ(f.Weight(), 700);
    f.SetWeight(400);
    EXPECT_FALSE(f.Bold());
    f.SetWeight(800);
    EXPECT_TRUE(f.Bold());
    f.SetBold(false);
    EXPECT_EQ(f.Weight(), 400);

    // Sizes keep four decimals: 8.123456 becomes 8.1235, 0.00004 becomes 0, and 10.99996 becomes
    // 11.
    const std::pair<double, double> sizes[] = {{8.123456, 8.1235}, {20, 20}, {0.00004, 0}, {10.99996, 11}};
    for (auto [in, out] : sizes) {
        f.SetSize(in);
        EXPECT_DOUBLE_EQ(f.Size(), out) << in;
    }
    // Negative, NaN and huge sizes throw, and each leaves the earlier size of 12 in place.
    for (double bad : {-1.0, std::nan(""), 1e300}) {
        f.SetSize(12);
        EXPECT_THROW(f.SetSize(bad), RuntimeError);
        EXPECT_DOUBLE_EQ(f.Size(), 12);
    }
}

TEST(StdFont, EmPixelsRoundHalfAwayFromZero)
{
    // The pairs fit size times four thirds rounded half away from zero: 7.875 gives 10.5, hence
    // 11, while 7.8 gives 10.4, hence 10.
    const std::pair<double, int> cases[] = {{8.25, 11}, {8, 11}, {7.875, 11}, {7.8, 10}, {9, 12}, {10, 13}, {12, 16}, {20, 27}, {0, 0}};
    StdFont f;
    for (auto [size, px] : cases) {
        f.SetSize(size);
        EXPECT_EQ(f.emPixels(), px) << size;
    }
    f.SetSize(12);
    f.SetName("Liberation Serif");
    f.SetItalic(true);
    f.SetBold(true);
    const QFont q = f.toQFont();
    // Here 12 points times four thirds gives 16 pixels.
    EXPECT_EQ(q.pixelSize(), 16);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.styleStrategy() & QFont::NoAntialias);
}
