// The symbol picker and the symbols window, driven as the user drives them:
// font files in the program's fonts folder, clicks and arrow keys in the glyph
// box, the "Insert" button.
#include "panels/RecordInsertHooks.h"
#include "panels/SymbolPicker.h"
#include "panels/SymbolsWindow.h"

#include "FontPreviewFixture.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/sys/AppPaths.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace fontfixture;

namespace {

// Each test starts with an empty fonts folder under the program folder and removes it afterwards,
// so font files written by one test never reach another test's font list.
class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fonts = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("fonts"));
        // Removing before creating clears files left by a test that stopped early; mkpath then
        // recreates the folder empty.
        QDir(fonts).removeRecursively();
        QDir().mkpath(fonts);
    }
    void TearDown() override { QDir(fonts).removeRecursively(); }

    // A failed ASSERT_TRUE in a void helper ends only the helper, so the calling test keeps
    // running after a failed write.
    void addFont(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(writeFile(fonts + "/" + name, bytes)); }

    // A picker loaded the way the symbols window loads it.
    static void load(SymbolPicker& c)
    {
        platform::text::StdFont f;
        f.SetName("Webdings");
        f.SetSize(24);
        f.SetCharset(2);
        platform::PropertyBag bag;
        bag.WriteProperty("Font", QVariant::fromValue(f));
        // The font arrives through ReadProperties from a bag, the same path a stored control
        // takes, rather than through a setter.
        c.ReadProperties(bag);
    }
    static QComboBox* combo(QWidget& w) { return w.findChild<QComboBox*>("cboFont"); }
    static QPlainTextEdit* glyphs(QWidget& w) { return w.findChild<QPlainTextEdit*>("txtSymbol"); }
    static QString pointLine(QWidget& w) { return w.findChild<QLabel*>("LabelInfo")->text(); }
    // Clicks at the very start of the glyph box: the caret goes before the first character.
    static void clickFirst(QWidget& w)
    {
        // Scrolling to the top first makes the viewport point (1, 3) fall on the first line,
        // whatever was shown before.
        QWidget* vp = glyphs(w)->viewport();
        glyphs(w)->verticalScrollBar()->setValue(0);
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(1, 3));
    }
    static void keys(QWidget& w, Qt::Key key, int times, Qt::KeyboardModifiers mods = {})
    {
        for (int i = 0; i < times; ++i) QTest::keyClick(glyphs(w), key, mods);
    }

    QString fonts;
};

TEST_F(SymbolTest, ListsSymbolFontsThenNamedFontFiles)
{
    // a.ttf carries only head and OS/2 tables and c.txt is no font. Of the three files, only b.ttf
    // gets an entry in the box. It is shown by its name record 4, "Bee Symbols", while CurrentFace
    // reports its family, record 1.
    addFont("a.ttf", buildSfnt({{"head", headTable()}, {"OS/2", os2Table(0)}}));
    addFont("b.ttf", renamedFont(kRealFont, {win(1, "Quorvel Bee Sym"), win(2, "Regular"), win(4, "Bee Symbols")}));
    addFont("c.txt", QByteArray("not a font"));
    SymbolPicker c;
    load(c);

    QComboBox* list = combo(c);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(0), "Webdings");
    EXPECT_EQ(list->itemText(3), "Wingdings 3");
    EXPECT_EQ(list->itemText(4), "Bee Symbols");
    EXPECT_EQ(c.FontPaths().size(), 6); // two files listed, four symbol fonts
    EXPECT_EQ(c.FontPaths()[4], fonts + "/b.ttf");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(c.CurrentFace(), "Webdings");
    // The listing readers have let their fonts go again.
    EXPECT_FALSE(platform::text::hasFamily("Quorvel Bee Sym"));

    // The absent symbol fonts are greyed; choosing one anyway changes nothing.
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    EXPECT_TRUE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(2)->isEnabled());
    EXPECT_FALSE(model->item(3)->isEnabled());
    // Index 2 is greyed: choosing it empties CurrentFace while Font keeps the previous face,
    // Webdings.
    list->setCurrentIndex(2);
    EXPECT_EQ(c.CurrentFace(), "");
    EXPECT_EQ(c.Font().Name(), "Webdings");

    // Choosing the file entry opens it through FontReader and registers its family. Returning to
    // index 0 releases it, so hasFamily follows the selection.
    list->setCurrentIndex(4);
    EXPECT_EQ(c.CurrentFace(), "Quorvel Bee Sym");
    EXPECT_EQ(c.Font().Name(), "Quorvel Bee Sym");
    EXPECT_EQ(c.FontReader()->FontFile(), fonts + "/b.ttf");
    EXPECT_TRUE(platform::text::hasFamily("Quorvel Bee Sym"));
    list->setCurrentIndex(0);
    EXPECT_FALSE(platform::text::hasFamily("Quorvel Bee Sym"));
}

TEST_F(SymbolTest, EmptyOrMissingFontsFolder)
{
    // The same checks run first with the folder empty and then with it deleted; both leave only
    // the four symbol fonts.
    for (bool missing : {false, true}) {
        if (missing) QDir(fonts).removeRecursively();
        SymbolPicker c;
        load(c);
        EXPECT_EQ(combo(c)->count(), 4);
        EXPECT_EQ(combo(c)->currentText(), "Webdings");
        // The box holds the codes 33 to 255: 255 - 33 + 1 = 223 characters.
        EXPECT_EQ(glyphs(c)->toPlainText().size(), 223);
        // The font keeps its loaded size of 24 while the size bar and its text box start at 36, so
        // the size bar's value is separate from the glyph box font.
        EXPECT_EQ(c.Font().Size(), 24);
        EXPECT_EQ(c.findChild<QScrollBar*>("SymbolBar")->value(), 36);
        EXPECT_EQ(c.findChild<QLineEdit*>("TextSize")->text(), "36");
    }
}

TEST_F(SymbolTest, ClicksAndArrowKeysPickSymbols)
{
    SymbolPicker c;
    load(c);
    // Clicks and key presses need a shown, exposed viewport to place the caret.
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));

    // Before the first character: code 33.
    clickFirst(c);
    EXPECT_EQ(c.Symbol(), "!");
    // ExportSymbol writes the symbol's point count into its argument, and the info line shows the
    // same count.
    int first = -1;
    c.ExportSymbol(first);
    EXPECT_EQ(pointLine(c), "Point : " + QString::number(first));

    // Right arrow fifteen times reaches "0" (code 48), which has an outline.
    keys(c, Qt::Key_Right, 15);
    EXPECT_EQ(c.Symbol(), "0");
    int n = -1;
    c.ExportSymbol(n);
    ASSERT_GT(n, 3);
    EXPECT_EQ(pointLine(c), "Point : " + QString::number(n));
    // Each pick also selects the picked character in the glyph box.
    EXPECT_EQ(glyphs(c)->textCursor().selectedText(), "0");

    // The outline: pixels of a 100-point cell at the origin, path point types.
    int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        c.GetPointCoods(i, x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        const unsigned char t = c.GetPointType(i);
        // The mask (t & ~1) drops the low bit, so the accepted types are 2, 3, 4, 5 and 6.
        EXPECT_TRUE(t == 6 || (t & ~1) == 2 || (t & ~1) == 4) << int(t);
    }
    int zero = 0;
    // The outline's first point has type 6.
    EXPECT_EQ(c.GetPointType(zero), 6);
    EXPECT_GE(minX, 0);
    EXPECT_GE(minY, 0);
    // Points lie in the 100-point cell placed at the origin: no negative coordinates, heights up
    // to 180, and a width over 20 pixels for "0".
    EXPECT_LE(maxY, 180);
    EXPECT_GT(maxX - minX, 20);

    // Past the end of the outline nothing is read.
    int past = n, x = 77, y = 88;
    c.GetPointCoods(past, x, y);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 88);
    EXPECT_EQ(c.GetPointType(past), 0);
    int before = -1;
    EXPECT_EQ(c.GetPointType(before), 0);

    // Keys other than the arrows pick nothing.
    keys(c, Qt::Key_Home, 1);
    keys(c, Qt::Key_A, 1);
    EXPECT_EQ(c.Symbol(), "0");
    keys(c, Qt::Key_Left, 1);
    EXPECT_EQ(c.Symbol(), "/");
}

TEST_F(SymbolTest, CaretAfterTheLastCharacterOnlyPreviews)
{
    SymbolPicker c;
    load(c);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    clickFirst(c);
    keys(c, Qt::Key_Right, 15);
    ASSERT_EQ(c.Symbol(), "0");
    const QString line = pointLine(c);

    // Ctrl+End puts the caret after the last character. The size change then picks again, but with
    // no character after the caret the symbol and the point line stay as they were, and only the
    // size text follows.
    keys(c, Qt::Key_End, 1, Qt::ControlModifier);
    c.findChild<QScrollBar*>("SizeBar")->setValue(50); // every size change picks again
    EXPECT_EQ(c.Symbol(), "0");
    EXPECT_EQ(pointLine(c), line);
    EXPECT_EQ(c.findChild<QLineEdit*>("TextSize")->text(), "50");

    // The preview reports its size when the pointer passes over it.
    auto* preview = c.findChild<platform::Surface*>("Picturefont");
    // The tooltip text is built when the pointer moves over the preview, from the size last set,
    // 50.
    QTest::mouseMove(preview, QPoint(10, 10));
    EXPECT_EQ(preview->ToolTipText(), "Preview symbol size= 50");
}

TEST_F(SymbolTest, ExportKeepsTheCountWithoutSymbolAndFollowsTheFont)
{
    SymbolPicker c;
    load(c);
    // With no symbol picked, ExportSymbol leaves the count untouched, so 42 survives.
    int n = 42;
    c.ExportSymbol(n);
    EXPECT_EQ(n, 42);

    // SetSymbol picks "0" without any caret movement.
    c.SetSymbol("0");
    c.ExportSymbol(n);
    ASSERT_GT(n, 0);
    std::vector<int> webdings;
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        c.GetPointCoods(i, x, y);
        // Each point is packed as x * 1000 + y so the two outlines compare as plain vectors.
        webdings.push_back(x * 1000 + y);
    }
    // The same code in another face gives that face's outline.
    combo(c)->setCurrentIndex(1);
    ASSERT_EQ(c.CurrentFace(), "Wingdings");
    EXPECT_EQ(c.Symbol(), "0");
    int m = 0;
    c.ExportSymbol(m);
    std::vector<int> wingdings;
    for (int i = 0; i < m; ++i) {
        int x = 0, y = 0;
        c.GetPointCoods(i, x, y);
        wingdings.push_back(x * 1000 + y);
    }
    EXPECT_NE(webdings, wingdings);
}

TEST_F(SymbolTest, StoredPropertiesRoundTrip)
{
    // After InitProperties the glyph box font differs from the container's, so Font is written.
    // Once the ambient font is set to that same font, nothing is written at all.
    SymbolPicker fresh;
    fresh.InitProperties();
    platform::PropertyBag empty;
    fresh.WriteProperties(empty);
    // No symbol yet: only the glyph box's own font differs from the container's.
    EXPECT_FALSE(empty.contains("Symbol"));
    EXPECT_TRUE(empty.contains("Font"));
    fresh.SetAmbientFont(fresh.Font());
    platform::PropertyBag none;
    fresh.WriteProperties(none);
    EXPECT_EQ(none.count(), 0);

    QStringList announced;
    // PropertyChanged fires once per setter, in call order: Symbol, then Font.
    QObject::connect(&fresh, &SymbolPicker::PropertyChanged, [&](const QString& n) { announced << n; });
    fresh.SetSymbol("J");
    platform::text::StdFont f;
    f.SetName("Wingdings");
    f.SetSize(30);
    fresh.SetFont(f);
    EXPECT_EQ(announced, QStringList({"Symbol", "Font"}));
    platform::PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty("Symbol").toString(), "J");

    SymbolPicker again;
    // A fresh picker reading the bag gets the symbol back without an InitProperties call.
    again.ReadProperties(bag);
    EXPECT_EQ(again.Symbol(), "J");
}

// Stands in for the canvas: keeps what it is asked to insert.
struct Inserted : RecordInsertHooks {
    QStringList records;
    // Each insert request is kept as one string, in order, instead of going into a drawing.
    void InsertRecordText(const QString& text) override { records << text; }
};

class SymbolsWindowTest : public SymbolTest {
protected:
    void SetUp() override
    {
        SymbolTest::SetUp();
        // The hooks are set before each test and cleared before the base TearDown, so RecordInsert
        // holds no pointer to canvas once the fixture is gone.
        RecordInsert::SetHooks(&canvas);
    }
    void TearDown() override
    {
        RecordInsert::SetHooks(nullptr);
        SymbolTest::TearDown();
    }
    Inserted canvas;
};

TEST_F(SymbolsWindowTest, RecordTextOfASymbolPath)
{
    // Point k takes its X from the first pair, its Y from the second and its type from the third:
    // X(0) Y(7) P(6), then X(-12) Y(30) P(3), giving NumPoints(2). The header line ends with a
    // lone CR and the point lines with CR LF.
    const QString r = SymbolsWindow::SymbolPathRecord({0, -12}, {7, 30}, {6, 3}, 1);
    EXPECT_EQ(r, "PolyDraw(PolyDraw( DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(0) FillStyle(0) TextDraw()"
                 " TypeDraw(9) CurrentX(0) CurrentY(0) TypeFill(0) Pattern() Shade(False) Bold(0) Charset(0)"
                 " Italic(0) Name() Size(0) Strikethrough(0) Underline(0) Weight(400) Angle(0)\r"
                 "Transformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(2)\r\n"
                 "    X(0) Y(7) P(6)\r\n"
                 "    X(-12) Y(30) P(3)))");
}

TEST_F(SymbolsWindowTest, InsertAddsThePickedOutlineAndLeavesTheClipboard)
{
    // The clipboard holds known text so the check below shows that Insert does not replace it.
    QGuiApplication::clipboard()->setText("the user's own text");
    // The flag is set before the window opens; closing the window clears it again.
    Document::SymbolsShown = true;
    {
        // The window lives in its own scope so it is destroyed while the hooks still point at
        // canvas.
        SymbolsWindow w;
        EXPECT_EQ(w.windowTitle(), "Symbols");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto* insert = w.findChild<QPushButton*>("CommandInsert");
        ASSERT_EQ(insert->text(), "Insert");

        // Nothing picked yet: nothing inserted.
        QTest::mouseClick(insert, Qt::LeftButton);
        EXPECT_TRUE(canvas.records.isEmpty());

        clickFirst(w);
        keys(w, Qt::Key_Right, 15);
        const QString line = pointLine(w);
        QTest::mouseClick(insert, Qt::LeftButton);
        ASSERT_EQ(canvas.records.size(), 1);

        // The record reads back as a closed, black-filled path of those points.
        QString text = canvas.records[0], name, value;
        // The record is nested: the outer PolyDraw token's value holds a second PolyDraw token,
        // whose value is the path's serialization.
        RecordTokens::ParseToken(text, name, value);
        ASSERT_EQ(name, "PolyDraw");
        QString inner = value, innerName, innerValue;
        RecordTokens::ParseToken(inner, innerName, innerValue);
        ASSERT_EQ(innerName, "PolyDraw");
        PathShape path;
        path.SetSerialization(RecordTokens::SanitizeText(innerValue)); // as the drawing's reader does
        // The path counts its points from 1 while the picker counts from 0. So path point 1 is
        // picker point 0: type 6, with the same x and y.
        EXPECT_EQ(line, "Point : " + QString::number(path.NumPoints()));
        EXPECT_EQ(path.TypeDraw(), 9);
        EXPECT_EQ(path.FillStyle(), 0);
        EXPECT_TRUE(path.IsClosed);
        EXPECT_EQ(path.TypePoint(1), 6);
        int i = 0, x = 0, y = 0;
        w.Picker()->GetPointCoods(i, x, y);
        EXPECT_EQ(path.X(1), x);
        EXPECT_EQ(path.Y(1), y);

        // The record went through the hooks, and the clipboard still has the user's text.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own text");
        w.close();
        EXPECT_FALSE(Document::SymbolsShown);
    }
}

TEST_F(SymbolsWindowTest, OpensAtTheRightEdgeOfTheScreen)
{
    SymbolsWindow w;
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    // The window sits flush with the screen's right edge: QRect::right() is left + width - 1, so
    // the outer edge is right() + 1. It is centred vertically; on a 1080-pixel screen, y is top +
    // (1080 - 474) / 2 = top + 303.
    EXPECT_EQ(w.size(), QSize(200, 474));
    EXPECT_EQ(w.x() + w.width(), s.right() + 1);
    EXPECT_EQ(w.y(), s.top() + (s.height() - w.height()) / 2);
    // Stay-on-top holds only while the window is open; closing removes the flag.
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    w.close();
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

}
