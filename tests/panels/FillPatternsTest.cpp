// The fill panel's pattern page on real bitmap files in a private "Pattern"
// folder: listing, loading, the colour scan, recolouring, tiling, the look-up
// by name and Apply.
#include "FillFixture.h"

#include "support/TestSupport.h"
#include "tests/platform/WmfTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>

using namespace filltest;

namespace {

constexpr int kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x808080, kWhite = 0xFFFFFF;

// A checker of two colours in 2-pixel squares, starting with `a` at the top left.
auto checker(int a, int b)
{
    return [a, b](int x, int y) { return ((x / 2 + y / 2) % 2 == 0) ? a : b; };
}

class FillPatterns : public FillPanelTest {
protected:
    QComboBox* list() { return child<QComboBox>("PatternList"); }
    QImage image1() { return surface("PatternImage")->image(); }
    void pickPatternColour(int which, int colour)
    {
        colours.answers = {colour};
        click(which == 1 ? "CommandColor1" : "CommandColor2");
    }
};

TEST_F(FillPatterns, ListsBitmapsByLowerCaseNameAndFindsThemByFileName)
{
    writePattern("Brick.BMP", checker(kRed, kWhite));
    writePattern("x.bmp.bmp", checker(kGreen, kWhite));
    writePattern("a.bmp", checker(kBlue, kWhite));
    writePattern("notes.png", checker(kBlue, kWhite));
    FillPanel& fill = make();

    QStringList names;
    for (int i = 0; i < list()->count(); ++i)
        names << list()->itemText(i);
    EXPECT_EQ(names, QStringList({"a", "brick", "x"}));
    // The first entry is loaded at start.
    EXPECT_EQ(list()->currentIndex(), 0);
    EXPECT_EQ(fill.Color1(), kBlue);
    EXPECT_EQ(fill.Color2(), kWhite);

    struct Case {
        QString name;
        int entry;
    };
    const Case cases[] = {
        {"brick.bmp", 1},
        {"BRICK.bmp", 1},
        {"x.bmp.bmp", 2},
        {"brick", 2},                      // not a file name: the selection stays
        {"../Pattern/Brick.BMP", 2},       // only bare names inside the folder
        {patternFolder() + "/a.bmp", 2},
        {"a.bmp", 0},
    };
    fill.SetTypeFill(2);
    for (const Case& c : cases) {
        fill.SetNamePattern(c.name);
        EXPECT_EQ(list()->currentIndex(), c.entry) << c.name.toStdString();
    }
    // A pattern found by name brings its own colours.
    fill.SetNamePattern("Brick.bmp");
    EXPECT_EQ(fill.Color1(), kRed);

    // Apply sends the file name as the folder holds it.
    click("CommandPattern");
    EXPECT_EQ(raised.count, 1);
    EXPECT_EQ(raised.typeFill, 2);
    EXPECT_EQ(raised.fillStyle, 8);
    EXPECT_EQ(raised.pattern, "Brick.BMP");
    EXPECT_EQ(raised.color1, kRed);
    EXPECT_EQ(raised.color2, kWhite);
}

TEST_F(FillPatterns, PreviewTilesThePatternFromTheTopLeft)
{
    const auto cell = [](int x, int y) { return x == 0 ? kRed : (y == 7 ? kBlue : kWhite); };
    writePattern("p.bmp", cell);
    FillPanel& fill = make();
    fill.SetTypeFill(2);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(colourOf(image1().pixel(x, y)), cell(x, y)) << x << "," << y;
            ASSERT_EQ(fill.PatternPixels[x][y], cell(x, y));
        }
    // Scan order: row by row from the top, each from the left.
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kRed, kWhite, kBlue}));

    const QImage preview = surface("PicturePattern")->image();
    for (int ty = 0; ty + 8 <= preview.height(); ty += 8)
        for (int tx = 0; tx + 8 <= preview.width(); tx += 8)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(colourOf(preview.pixel(tx + x, ty + y)), cell(x, y)) << tx + x << "," << ty + y;
    EXPECT_EQ(fill.Image().image().pixel(8, 7), rgbOf(kRed));
}

TEST_F(FillPatterns, RecolouringChangesThePreviewAndApplyButNotTheFile)
{
    writePattern("a.bmp", [](int x, int) { return x < 3 ? kRed : (x < 6 ? kWhite : kGrey); });
    writePattern("b.bmp", checker(kGreen, kBlue));
    const QByteArray fileBefore = [&] {
        QFile f(patternFolder() + "/a.bmp");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    FillPanel& fill = make();
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kRed, kWhite, kGrey}));

    pickPatternColour(1, kGreen);
    pickPatternColour(2, kBlue);
    EXPECT_EQ(colourOf(image1().pixel(0, 0)), kGreen);
    EXPECT_EQ(colourOf(image1().pixel(4, 0)), kBlue);
    EXPECT_EQ(colourOf(image1().pixel(7, 0)), kGrey) << "only the first two colours have buttons";
    EXPECT_EQ(colourOf(surface("PicturePattern")->image().pixel(8, 0)), kGreen);
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kGreen, kBlue, kGrey}));
    fill.SetTypeFill(2);
    click("CommandPattern");
    EXPECT_EQ(raised.color1, kGreen);
    EXPECT_EQ(raised.color2, kBlue);
    EXPECT_EQ(raised.pattern.toStdString(), "a.bmp");

    QFile f(patternFolder() + "/a.bmp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fileBefore);

    // Another entry and back: the file's own colours.
    choose("PatternList", 1);
    choose("PatternList", 0);
    EXPECT_EQ(fill.Color1(), kRed);
    EXPECT_EQ(colourOf(image1().pixel(0, 0)), kRed);
}

TEST_F(FillPatterns, MergedColoursRecolourTogether)
{
    writePattern("a.bmp", checker(kRed, kWhite));
    FillPanel& fill = make();
    pickPatternColour(1, kWhite); // the first colour takes the second's value
    pickPatternColour(2, kBlue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(colourOf(image1().pixel(x, y)), kBlue);
    // The first colour's old value is gone from the pixels.
    pickPatternColour(1, kGreen);
    EXPECT_EQ(colourOf(image1().pixel(0, 0)), kBlue);
    EXPECT_EQ(fill.Color1(), kGreen);

    // The same colour again, or a cancel, changes nothing.
    pickPatternColour(2, kBlue);
    colours.answers.clear();
    click("CommandColor1");
    EXPECT_EQ(fill.Color1(), kGreen);
}

TEST_F(FillPatterns, OneColourPatternsAndOddSizes)
{
    writePattern("one.bmp", [](int, int) { return kRed; });
    writePattern("small.bmp", [](int, int) { return kGreen; }, 4, 4);
    writePattern("wide.bmp", [](int x, int y) { return x < 8 && y < 8 ? kBlue : kRed; }, 16, 16);
    FillPanel& fill = make();

    // "one": its colour, and the second colour stays.
    choose("PatternList", 1);
    fill.SetColor2(kGrey);
    choose("PatternList", 0);
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kRed}));
    EXPECT_EQ(fill.Color1(), kRed);
    EXPECT_EQ(fill.Color2(), kGrey);
    pickPatternColour(2, kBlue);
    EXPECT_EQ(fill.Color2(), kBlue);
    EXPECT_EQ(surface("PicturePat2")->BackColor(), kBlue);
    EXPECT_EQ(colourOf(image1().pixel(5, 5)), kRed);
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kRed}));

    // A smaller bitmap leaves the rest in the box's background colour,
    // which then counts as a colour.
    choose("PatternList", 1);
    EXPECT_EQ(fill.PatternColors.size(), 3);
    EXPECT_EQ(fill.Color1(), kGreen);
    EXPECT_EQ(fill.Color2(), platform::resolveColour(int(0x8000000F)));

    // A larger one counts with its top-left 8x8 pixels.
    choose("PatternList", 2);
    EXPECT_EQ(fill.PatternColors, QList<int>({0, kBlue}));
}

TEST_F(FillPatterns, SelectingTheSameEntryKeepsAHostsColours)
{
    writePattern("a.bmp", checker(kRed, kWhite));
    writePattern("b.bmp", checker(kGreen, kBlue));
    FillPanel& fill = make();
    // The dropper on a shape with pattern "a.bmp" in other colours.
    fill.SetColor1(kGrey);
    fill.SetColor2(kBlue);
    fill.SetFillStyle(8);
    fill.SetNamePattern("a.bmp");
    EXPECT_EQ(fill.VisiblePage(), 2);
    EXPECT_EQ(fill.Color1(), kGrey);
    EXPECT_EQ(fill.Color2(), kBlue);
    // Another pattern's name: loaded, its colours win.
    fill.SetNamePattern("b.bmp");
    EXPECT_EQ(fill.Color1(), kGreen);
    EXPECT_EQ(fill.Color2(), kBlue);
}

TEST_F(FillPatterns, EmptyFolderAndUnreadableBitmaps)
{
    FillPanel& fill = make();
    pickPatternColour(1, kRed);
    EXPECT_EQ(fill.Color1(), kRed);
    EXPECT_EQ(fill.PatternColors, QList<int>({0}));
    click("CommandPattern");
    EXPECT_EQ(raised.pattern, "");
    EXPECT_EQ(raised.typeFill, 2);
    panel.reset();

    writePattern("a.bmp", checker(kRed, kWhite));
    QFile broken(patternFolder() + "/b.bmp");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really");
    broken.close();
    FillPanel& again = make();
    prompter.answer(platform::mb::OK);
    choose("PatternList", 1);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_TRUE(prompter.requests[0].text.contains("b.bmp"));
    // The page keeps the pattern it showed, and its list and Apply go back to it.
    EXPECT_EQ(again.PatternColors, QList<int>({0, kRed, kWhite}));
    EXPECT_EQ(colourOf(image1().pixel(0, 0)), kRed);
    EXPECT_EQ(list()->currentText().toStdString(), "a");
    click("CommandPattern");
    EXPECT_EQ(raised.pattern.toStdString(), "a.bmp");
    // Chosen again, it is told again.
    prompter.answer(platform::mb::OK);
    choose("PatternList", 1);
    EXPECT_EQ(prompter.requests.size(), 2);
    EXPECT_EQ(list()->currentText().toStdString(), "a");

    // A folder whose only pattern cannot be read: nothing stays selected,
    // and Apply sends no name of a file it could not show.
    panel.reset();
    QFile::remove(patternFolder() + "/a.bmp");
    prompter.answer(platform::mb::OK);
    make();
    EXPECT_EQ(prompter.requests.size(), 3);
    EXPECT_EQ(list()->currentIndex(), -1);
    click("CommandPattern");
    EXPECT_EQ(raised.pattern.toStdString(), "");
}

// A good picture in the folder that a limit refuses is told as that limit,
// not as a file that cannot be read; the page keeps the pattern it showed,
// and its list and Apply go back to it.
TEST_F(FillPatterns, APatternBeyondALimitSaysWhichAndThePageKeepsWhatItShowed)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString words; // after the file's name
        std::int64_t picturePixels; // 0: a machine of 8 GB
    };
    const QString cannotShow =
        QStringLiteral(" is larger than the program can show (268 million pixels, 65535 pixels a side).");
    const Case cases[] = {
        {"b-wide.bmp", testsupport::blankPng(70000, 3), QStringLiteral(" (70000 x 3 pixels)") + cannotShow, 0},
        {"c-photo.bmp", testsupport::blankPng(2000, 1000),
         QStringLiteral(" (2000 x 1000 pixels) is larger than this computer's memory allows."), 1000 * 1000},
        {"d-busy.bmp", wmftest::wholeFills(), QStringLiteral(" takes more drawing than the program allows a picture."),
         0},
    };
    writePattern("a.bmp", checker(kRed, kWhite));
    for (const Case& c : cases) ASSERT_TRUE(testsupport::writeFile(patternFolder() + "/" + c.name, c.bytes));
    FillPanel& fill = make();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        using testsupport::MachineMemory;
        MachineMemory memory(c.picturePixels ? MachineMemory::ForPicturePixels(c.picturePixels) : std::int64_t(8) << 30);
        prompter.requests.clear();
        prompter.answer(platform::mb::OK);
        choose("PatternList", i + 1);
        ASSERT_EQ(prompter.requests.size(), 1);
        const QString file = QDir(patternFolder()).filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(prompter.requests[0].text.toStdString(), ("The pattern file " + file + c.words).toStdString());
        EXPECT_EQ(fill.PatternColors, QList<int>({0, kRed, kWhite}));
        EXPECT_EQ(colourOf(image1().pixel(0, 0)), kRed);
        EXPECT_EQ(list()->currentText().toStdString(), "a");
        click("CommandPattern");
        EXPECT_EQ(raised.pattern.toStdString(), "a.bmp");
    }
}

}
