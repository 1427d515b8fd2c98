#include "PaletteFixture.h"

#include "panels/ColorPalette.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace palettetest;

class PaletteStrip : public PaletteTest {
protected:
    // A strip laid out at the given width, every event written into `log`.
    std::unique_ptr<ColorPalette> makeStrip(int width = 1000)
    {
        auto s = std::make_unique<ColorPalette>();
        ColorPalette* p = s.get();
        QObject::connect(p, &ColorPalette::ColorSelected, [this](short& b, int& c) { log << QString("Selected %1 %2").arg(b).arg(c); });
        QObject::connect(p, &ColorPalette::ColorOver, [this](int& c) { log << QString("Over %1").arg(c); });
        QObject::connect(p, &ColorPalette::MouseDown, [this](short& b, short& sh, float& x, float&) {
            log << QString("Down %1 %2 %3").arg(b).arg(sh).arg(x);
        });
        QObject::connect(p, &ColorPalette::MouseMove, [this](short&, short&, float& x, float&) { log << QString("Move %1").arg(x); });
        QObject::connect(p, &ColorPalette::MouseUp, [this](short& b, short&, float&, float&) { log << QString("Up %1").arg(b); });
        QObject::connect(p, &ColorPalette::Click, [this] { log << "Click"; });
        s->resize(width, 37);
        s->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s.get()));
        return s;
    }

    static void press(ColorPalette& s, int x, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        // Far apart in time, so that no two presses make a double click.
        QTest::mousePress(s.PicturePalette(), b, m, QPoint(x, 8), 1000);
        QTest::mouseRelease(s.PicturePalette(), b, m, QPoint(x, 8), 10);
    }
    static void move(ColorPalette& s, int x) { QTest::mouseMove(s.PicturePalette(), QPoint(x, 8)); }
    static int pixel(ColorPalette& s, int x, int y) { return s.PicturePalette()->Point(x, y); }

    QStringList log;
};

TEST_F(PaletteStrip, SeedsAMissingDefaultAndShowsIt)
{
    const std::vector<int> seed = ramp(40);
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::SeedPalettePath(), seed));
    auto s = makeStrip();
    EXPECT_EQ(readFile(PaletteFiles::DefaultPalettePath()), PaletteFiles::FormatPalette(seed));
    EXPECT_EQ(s->ColorCount(), 40);
    EXPECT_EQ(s->PaletteColors(), seed);

    QString chosen;
    s->LoadPalette(chosen);
    EXPECT_EQ(chosen, PaletteFiles::DefaultPalettePath());
    EXPECT_TRUE(s->FileNamePalette().isEmpty());
}

TEST_F(PaletteStrip, AWaitingPaletteReplacesTheDefaultOnlyWhenThereIsOne)
{
    const std::vector<int> waiting = ramp(5), old = ramp(7);
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::WaitingDefaultPath(), waiting));
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::SeedPalettePath(), ramp(3)));

    // No "Default.pal" yet: the seed fills in, the waiting file stays.
    auto s = makeStrip();
    EXPECT_EQ(s->ColorCount(), 3);
    EXPECT_TRUE(QFile::exists(PaletteFiles::WaitingDefaultPath()));

    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), old));
    QString none;
    s->LoadPalette(none);
    EXPECT_EQ(s->PaletteColors(), waiting);
    EXPECT_FALSE(QFile::exists(PaletteFiles::WaitingDefaultPath()));
    EXPECT_EQ(readFile(PaletteFiles::DefaultPalettePath()), PaletteFiles::FormatPalette(waiting));
}

TEST_F(PaletteStrip, DrawsTheNoColourCellAndTheColourCells)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(256)));
    auto s = makeStrip();
    EXPECT_EQ(s->PicturePalette()->innerSize(), QSize(18 * 257, 17));
    // Cell 0: a black cross on white, no outline.
    EXPECT_EQ(pixel(*s, 9, 9), 0);
    EXPECT_EQ(pixel(*s, 3, 3), 0);
    EXPECT_EQ(pixel(*s, 15, 3), 0);
    EXPECT_EQ(pixel(*s, 9, 2), 0xFFFFFF);
    // Cell k shows colour k - 1 inside a window-text outline; the 256th
    // colour fills the last cell of the picture.
    for (int k : {1, 2, 100, 256}) {
        EXPECT_EQ(pixel(*s, 18 * k + 9, 8), ramp(256)[size_t(k - 1)]) << k;
        EXPECT_EQ(pixel(*s, 18 * k, 8), 0) << k;
        EXPECT_EQ(pixel(*s, 18 * k + 9, 0), 0) << k;
    }
}

TEST_F(PaletteStrip, PressesAndMovesReportTheCellsColour)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(20)));
    auto s = makeStrip();

    press(*s, 9, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(log, QStringList({"Selected 2 -1", "Down 2 1 9", "Up 2", "Click"}));
    log.clear();
    press(*s, 18 * 3 + 4);
    EXPECT_EQ(log.value(0), QString("Selected 1 %1").arg(ramp(20)[2]));
    EXPECT_EQ(log.value(1), "Down 1 0 58");
    log.clear();
    // Past the last colour: only the release and the click.
    press(*s, 18 * 21 + 4);
    EXPECT_EQ(log, QStringList({"Up 1", "Click"}));
    log.clear();

    move(*s, 5);
    EXPECT_TRUE(log.isEmpty());
    move(*s, 18 * 20 + 1);
    EXPECT_EQ(log, QStringList({QString("Over %1").arg(ramp(20)[19]), "Move 361"}));
    log.clear();
    move(*s, 18 * 21 + 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PaletteStrip, NothingReadMeansNoColourEvents)
{
    // No palette and no seed.
    auto s = makeStrip();
    EXPECT_FALSE(s->PaletteLoaded());
    press(*s, 9);
    move(*s, 30);
    EXPECT_EQ(log, QStringList({"Up 1", "Click"}));
    log.clear();

    // Not a palette: also nothing, and the file stays as it is.
    writeFile(PaletteFiles::DefaultPalettePath(), "not a palette\r\n");
    QString none;
    s->LoadPalette(none);
    EXPECT_FALSE(s->PaletteLoaded());
    EXPECT_EQ(readFile(PaletteFiles::DefaultPalettePath()), QByteArray("not a palette\r\n"));

    // A count that is not a number: no colours, but cell 0 still picks "none".
    writeFile(PaletteFiles::DefaultPalettePath(), palText("many", {"1 2 3"}));
    s->LoadPalette(none);
    EXPECT_TRUE(s->PaletteLoaded());
    press(*s, 30);
    EXPECT_EQ(log, QStringList({"Up 1", "Click"}));
    log.clear();
    press(*s, 9);
    EXPECT_EQ(log.value(0), "Selected 1 -1");
}

TEST_F(PaletteStrip, ScrollingShowsLaterColoursAndReadsTheFileAgain)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(256)));
    auto s = makeStrip(1000);
    EXPECT_EQ(s->ScrollBar()->maximum(), 256 - 55 + 1);

    s->ScrollBar()->setValue(10);
    EXPECT_EQ(s->FirstIndex(), 10);
    EXPECT_EQ(pixel(*s, 27, 8), ramp(256)[10]);
    press(*s, 27);
    EXPECT_EQ(log.value(0), QString("Selected 1 %1").arg(ramp(256)[10]));
    // Cell 0 stays "none" at any scroll position.
    press(*s, 9);
    EXPECT_TRUE(log.contains("Selected 1 -1"));

    // The file is read at each step: a changed file shows at the next one.
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), std::vector<int>(256, rgb(1, 2, 3))));
    s->ScrollBar()->setValue(11);
    EXPECT_EQ(pixel(*s, 27, 8), rgb(1, 2, 3));

    // A palette shorter than the strip cannot scroll before its first colour.
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(16)));
    QString none;
    s->LoadPalette(none);
    EXPECT_EQ(s->ScrollBar()->maximum(), 0);
    EXPECT_EQ(s->FirstIndex(), 0);
    EXPECT_EQ(pixel(*s, 27, 8), ramp(16)[0]);
}

TEST_F(PaletteStrip, AGivenFileIsRecordedAndStored)
{
    const QString other = inFolder("other.pal");
    ASSERT_TRUE(PaletteFiles::WritePalette(other, ramp(9)));
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(4)));
    auto s = makeStrip();
    QStringList changed;
    QObject::connect(s.get(), &ColorPalette::PropertyChanged, [&](const QString& n) { changed << n; });

    QString path = other;
    s->LoadPalette(path);
    EXPECT_EQ(path, other);
    EXPECT_EQ(s->FileNamePalette(), other);
    EXPECT_EQ(changed, QStringList({"FileNamePalette"}));
    // Later loads without a name keep to the recorded file ...
    s->resize(900, 37);
    QApplication::processEvents();
    EXPECT_EQ(s->ColorCount(), 9);
    // ... until it is gone.
    QFile::remove(other);
    QString none;
    s->LoadPalette(none);
    EXPECT_EQ(s->ColorCount(), 4);

    platform::PropertyBag bag;
    ColorPalette fresh;
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.count() == 0); // defaults are not written
    s->SetAppearance(0);
    s->WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty("FileNamePalette").toString(), other);
    EXPECT_EQ(bag.ReadProperty("Appearance").toInt(), 0);
    fresh.ReadProperties(bag);
    EXPECT_EQ(fresh.FileNamePalette(), other);
    EXPECT_EQ(fresh.Appearance(), 0);
    s->SetAppearance(1);
    s->WriteProperties(bag);
    EXPECT_FALSE(bag.contains("Appearance"));
}

// Presses a button of the palette dialog once the open button has shown it.
void pressInDialog(const char* button, std::function<void()> before = {})
{
    QTimer::singleShot(0, [button, before] {
        auto* dlg = qobject_cast<PaletteDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        if (before) before();
        QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
    });
}

TEST_F(PaletteStrip, TheOpenButtonReadsTheDefaultAgainAfterOkOnly)
{
    ASSERT_TRUE(PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(4)));
    ASSERT_TRUE(PaletteFiles::WritePalette(inFolder("a.pal"), ramp(6)));
    auto s = makeStrip();
    ASSERT_EQ(s->ColorCount(), 4);

    // The file changes while the dialog is open; Cancel reads nothing.
    pressInDialog("CmdCancel", [] { PaletteFiles::WritePalette(PaletteFiles::DefaultPalettePath(), ramp(8)); });
    QTest::mouseClick(s->CommandOpen(), Qt::LeftButton);
    EXPECT_EQ(s->ColorCount(), 4);

    // "Default" makes a.pal the strip's palette; OK shows it.
    prompter.answer(platform::mb::Yes);
    pressInDialog("CmdOk", [] {
        auto* dlg = qobject_cast<PaletteDialog*>(QApplication::activeModalWidget());
        QTest::mouseClick(dlg->CmdDefault(), Qt::LeftButton);
    });
    QTest::mouseClick(s->CommandOpen(), Qt::LeftButton);
    EXPECT_EQ(s->PaletteColors(), ramp(6));
    EXPECT_EQ(s->FileNamePalette(), PaletteFiles::DefaultPalettePath());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}
