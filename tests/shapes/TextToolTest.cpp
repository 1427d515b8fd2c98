// The text tool on a real drawing surface: a click opens the real "Edit Text"
// dialog, worked through its widgets; OK commits the traced outline into the
// drawing. Records go through the real group reader, as files, pastes and
// undo steps do.
#include "shapes/TextShape.h"

#include "TextDialogDriver.h"

#include "model/Collection.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using texttest::DialogControls;

namespace {

// White as a 24-bit integer colour, 16777215 in decimal, which is the fill colour the commit
// writes.
constexpr int kWhite = 0xFFFFFF;

// A copy of a shape's traced points with their bounding box; width and height are taken over every
// point, so they are the extents of the whole outline.
struct Points {
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    float minX() const { return *std::min_element(x.begin(), x.end()); }
    float minY() const { return *std::min_element(y.begin(), y.end()); }
    float width() const { return *std::max_element(x.begin(), x.end()) - minX(); }
    float height() const { return *std::max_element(y.begin(), y.end()) - minY(); }
    // Two traces are equal only when the count and every coordinate and point type match, element
    // by element.
    bool operator==(const Points& o) const
    {
        return n == o.n && std::equal(x.begin(), x.end(), o.x.begin(), o.x.end()) &&
               std::equal(y.begin(), y.end(), o.y.begin(), o.y.end()) &&
               std::equal(t.begin(), t.end(), o.t.begin(), o.t.end());
    }
};

Points pointsOf(Shape& shape)
{
    Points p;
    // ReadTrPoint fills the count and the three one-based arrays together.
    shape.ReadTrPoint(p.n, p.x, p.y, p.t);
    return p;
}


// A drawing's record read back into a new root, as opening it does.
std::shared_ptr<ShapeGroup> reopen(const ShapeGroup& scene)
{
    // The root's record is an outer "Scene(" around the children; only its value is read, so the
    // new root holds the shapes directly.
    QString text = scene.Serialization(), name, value;
    RecordTokens::ParseToken(text, name, value);
    EXPECT_EQ(name, "Scene");
    auto root = std::make_shared<ShapeGroup>();
    root->SetSerialization(value);
    return root;
}

// A 400 x 300 surface alone in a window, without the fixture canvas's hooks or focus box.
class TextTool : public ::testing::Test {
protected:
    QWidget window;
    platform::Surface* surface = nullptr;

    void SetUp() override
    {
        using namespace Document;
        // resetDocument also clears the undo list and the factory, so both are set up again below
        // it.
        resetDocument();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new platform::Surface;
        surface->setFixedSize(400, 300);
        layout->addWidget(surface);
        surface->SetAutoRedraw(true);
        surface->SetBackColor(kWhite);
        surface->Scale(0, 0, 400, 300); // world units = pixels
        window.show();
        // Clicks and surface images are only meaningful once the window is shown on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A fresh history plus one saved state gives an undo count of 1 before any commit.
        UndoList = std::make_shared<UndoHistory>();
        SaveUndoState();
        // Install must follow the reset, which sets the group's shape factory to null.
        ShapeFactory::Install();
    }
    void TearDown() override { resetDocument(); }

    static void resetDocument()
    {
        using namespace Document;
        TheScene = std::make_shared<ShapeGroup>();
        ToolObject = nullptr;
        Selection = ShapeCollection();
        UndoList = nullptr;
        UndoIndex = 0;
        IsDirty = false;
        ShapeGroup::SetShapeFactory(nullptr);
    }

    // The text tool as the canvas makes it, with its presets and the surface.
    std::shared_ptr<TextShape> selectTextTool()
    {
        // The presets give a solid outline of width 1, black pen, white fill with fill style 1, no
        // shade, and kind 6.
        auto t = std::make_shared<TextShape>();
        t->IsBox = true;
        t->PresetsForSet().m_DrawStyle = 0;
        t->PresetsForSet().m_DrawWidth = 1;
        t->PresetsForSet().m_FillColor = kWhite;
        t->PresetsForSet().m_FillStyle = 1;
        t->PresetsForSet().m_ForeColor = 0;
        t->m_TypeDraw = 6;
        t->PresetsForSet().m_Shade = false;
        // The tool becomes the document's tool object before it takes the surface.
        Document::ToolObject = t;
        t->SetCanvas(surface);
        return t;
    }

    // A click at a world point while `drive` works the dialog it opens.
    void clickWithDialog(float x, float y, const std::function<void(DialogControls&)>& drive,
                         Qt::MouseButton button = Qt::LeftButton)
    {
        // The dialog is modal and blocks inside the click, so the driver is scheduled first and
        // runs from the dialog's own event loop.
        const auto driven = texttest::driveNextDialog(drive);
        QTest::mouseClick(surface, button, {}, surface->toPixel(x, y));
        // The flag is only set when the timer found the shown dialog, so a click that opened
        // nothing fails here.
        EXPECT_TRUE(*driven);
    }

    // Places a text at a world point with OK, after `extra` on the dialog.
    std::shared_ptr<Shape> placeText(float x, float y, const QString& text,
                                         const std::function<void(DialogControls&)>& extra = {})
    {
        selectTextTool();
        const int before = Document::TheScene->SceneObjects.Count();
        clickWithDialog(x, y, [&](DialogControls& c) {
            QTest::keyClicks(c.text, text);
            if (extra)
                extra(c);
            QTest::mouseClick(c.ok, Qt::LeftButton);
        });
        const auto& objects = Document::TheScene->SceneObjects;
        EXPECT_EQ(objects.Count(), before + 1);
        // Returns the last child, the one just committed, or null when the click added nothing.
        return objects.Count() > before ? objects.Item(objects.Count()) : nullptr;
    }
};

}

TEST_F(TextTool, PlacingHelloAddsATextWhoseOutlineStartsAtTheClick)
{
    // The fixture's SetUp runs once per test, so each button's pass rebuilds the document, the
    // undo history and the factory itself.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(int(button));
        resetDocument();
        Document::UndoList = std::make_shared<UndoHistory>();
        Document::SaveUndoState();
        ShapeFactory::Install();

        auto tool = selectTextTool();
        tool->PresetsForSet().m_ForeColor = 0x0000FF; // the commit sets black and white whatever the presets
        tool->PresetsForSet().m_FillColor = 0x00FF00;
        bool opened = false;
        clickWithDialog(
            120, 80,
            [&](DialogControls& c) {
                opened = true;
                // These are the dialog's defaults for a new text: Arial at 20, empty, and neither
                // bold nor italic.
                EXPECT_EQ(c.name->currentText(), "Arial");
                EXPECT_EQ(c.size->currentText(), "20");
                EXPECT_TRUE(c.text->toPlainText().isEmpty());
                EXPECT_FALSE(c.button("Bold")->isChecked());
                EXPECT_FALSE(c.button("Italic")->isChecked());
                QTest::keyClicks(c.text, "Hello");
                QTest::mouseClick(c.ok, Qt::LeftButton);
            },
            button);
        ASSERT_TRUE(opened);

        ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 1);
        Shape& shape = *Document::TheScene->SceneObjects.Item(1);
        // The committed shape is the tool object itself, not a copy.
        EXPECT_EQ(&shape, tool.get());
        EXPECT_EQ(tool->Canvas(), nullptr);
        EXPECT_EQ(Document::ToolObject, nullptr);
        // One snapshot from the reset and one from the commit.
        EXPECT_EQ(Document::UndoList->Count(), 2);

        EXPECT_EQ(shape.TypeDraw(), 6);
        EXPECT_EQ(shape.TextDraw(), "Hello");
        EXPECT_EQ(shape.Name(), "Arial");
        EXPECT_EQ(shape.Size(), 20);
        EXPECT_EQ(shape.Weight(), 400);
        EXPECT_EQ(shape.FillColor(), kWhite);
        EXPECT_EQ(shape.ForeColor(), 0);
        EXPECT_EQ(shape.FillStyle(), 1);
        // With one world unit per pixel, the anchor is the click point exactly.
        EXPECT_EQ(shape.CurrentX(), 120.0f);
        EXPECT_EQ(shape.CurrentY(), 80.0f);

        const Points p = pointsOf(shape);
        ASSERT_GT(p.n, 20);
        // The outline's top-left corner lies exactly on the anchor.
        EXPECT_EQ(p.minX(), 120.0f);
        EXPECT_EQ(p.minY(), 80.0f);
        // "Hello" at 20 points is about 27 pixels high and twice as wide.
        EXPECT_GT(p.width(), 40.0f);
        EXPECT_GT(p.height(), 10.0f);
        EXPECT_LT(p.height(), 40.0f);

        // Figures start with a move and end closed.
        EXPECT_EQ(p.t(1), 6);
        for (int i = 1; i <= p.n; ++i) {
            // The short-circuit on i == p.n keeps p.t(i + 1) from being read past the last point.
            const bool lastOfFigure = i == p.n || p.t(i + 1) == 6;
            if (lastOfFigure) {
                EXPECT_EQ(p.t(i) & 1, 1) << "point " << i;
            }
            // Apart from moves, a point with bit 1 cleared must be type 2 or 4.
            if (i > 1 && p.t(i) != 6) {
                EXPECT_TRUE((p.t(i) & ~1) == 2 || (p.t(i) & ~1) == 4) << "point " << i;
            }
        }

        const QString record = shape.Serialization();
        // The record name is followed by two blanks before IsBox.
        EXPECT_TRUE(record.startsWith("Text(  IsBox(True) Text(")) << record.left(40).toStdString();
        EXPECT_TRUE(record.contains("TextDraw(Hello)"));
    }
}

TEST_F(TextTool, ZoomDoesNotScaleTheOutline)
{
    // Placed at scale 1:1, world units equal pixels.
    const Points atOne = pointsOf(*placeText(40, 40, "Zoom"));
    // Half the world on the same surface: every world unit is two pixels.
    surface->Scale(0, 0, 200, 150);
    const Points atTwo = pointsOf(*placeText(100, 60, "Zoom"));
    EXPECT_EQ(atTwo.minX(), 100.0f);
    EXPECT_EQ(atTwo.minY(), 60.0f);
    // Equal extents at both scales show that the outline's size in world units does not depend on
    // the surface's world window.
    EXPECT_EQ(atTwo.width(), atOne.width());
    EXPECT_EQ(atTwo.height(), atOne.height());
}

TEST_F(TextTool, AlignmentIsStoredButDoesNotMoveTheOutline)
{
    const Points left = pointsOf(*placeText(50, 50, "Mid"));
    struct Case {
        const char* button;
        short align;
    };
    // The center button stores 2 and the right button stores 1.
    for (const Case& k : {Case{"TextCenter", 2}, Case{"TextRight", 1}}) {
        SCOPED_TRACE(k.button);
        auto shape = placeText(50, 50, "Mid", [&](DialogControls& c) { QTest::mouseClick(c.button(k.button), Qt::LeftButton); });
        EXPECT_EQ(shape->AlignText(), k.align);
        // Every point equals the left-aligned trace at the same anchor.
        EXPECT_TRUE(pointsOf(*shape) == left);
    }
}

TEST_F(TextTool, CancelOrATextWithoutGlyphsAddsNothing)
{
    struct Case {
        const char* what;
        std::function<void(DialogControls&)> drive;
    };
    // Each case ends with no shape: a cancel, or an OK on a text with no glyph to trace.
    const Case cases[] = {
        {"cancel", [](DialogControls& c) {
             QTest::keyClicks(c.text, "Hello");
             QTest::mouseClick(c.cancel, Qt::LeftButton);
         }},
        {"empty", [](DialogControls& c) { QTest::mouseClick(c.ok, Qt::LeftButton); }},
        {"blank", [](DialogControls& c) {
             // Only blanks and a line break, so nothing is traced.
             QTest::keyClicks(c.text, "   ");
             QTest::keyClick(c.text, Qt::Key_Return);
             QTest::keyClicks(c.text, " ");
             QTest::mouseClick(c.ok, Qt::LeftButton);
         }},
        {"blank underlined", [](DialogControls& c) {
             QTest::keyClicks(c.text, "  ");
             // Underlining a blank text still traces nothing.
             QTest::mouseClick(c.button("Underline"), Qt::LeftButton);
             QTest::mouseClick(c.ok, Qt::LeftButton);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto tool = selectTextTool();
        // The image is compared afterwards to show that nothing was drawn on the surface.
        const QImage before = surface->image();
        clickWithDialog(30, 30, k.drive);
        EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 0);
        // Only the snapshot from SetUp remains, so no commit happened.
        EXPECT_EQ(Document::UndoList->Count(), 1);
        EXPECT_FALSE(Document::IsDirty);
        EXPECT_EQ(tool->Canvas(), nullptr) << "the surface is given up";
        EXPECT_EQ(Document::ToolObject, tool) << "the tool stays, inert";
        EXPECT_EQ(surface->image(), before);
    }
}

TEST_F(TextTool, MultiLineTextStartsEveryLineAtTheAnchor)
{
    auto shape = placeText(200, 100, "ab", [](DialogControls& c) {
        QTest::keyClick(c.text, Qt::Key_Return);
        QTest::keyClicks(c.text, "ab");
    });
    // The Return key is stored as CR LF in the text.
    EXPECT_EQ(shape->TextDraw(), "ab\r\nab");
    const Points p = pointsOf(*shape);
    // Two equal lines, one under the other: as wide as one, at the anchor.
    const Points one = pointsOf(*placeText(200, 100, "ab"));
    EXPECT_EQ(p.minX(), 200.0f);
    EXPECT_EQ(p.width(), one.width());
    // Two stacked lines must be more than twice as tall as one line.
    EXPECT_GT(p.height(), 2 * one.height());
    // Doubling the same line doubles the point count exactly.
    EXPECT_EQ(p.n, 2 * one.n);
}

TEST_F(TextTool, AReopenedTextIsRetracedInPlace)
{
    auto placed = placeText(123, 77, "Hello", [](DialogControls& c) {
        // typeInto clears the combo box before typing, so the font name is replaced rather than
        // appended to.
        texttest::typeInto(c.name, "Liberation Serif");
        QTest::mouseClick(c.button("Italic"), Qt::LeftButton);
        QTest::mouseClick(c.button("TextCenter"), Qt::LeftButton);
    });
    // The charset is set after the commit, to check that it survives the record.
    placed->SetCharset(1);
    const Points original = pointsOf(*placed);

    // Through the record, as saving and opening, pasting or undoing does.
    const auto root = reopen(*Document::TheScene);
    ASSERT_EQ(root->SceneObjects.Count(), 1);
    Shape& text = *root->SceneObjects.Item(1);
    ASSERT_NE(dynamic_cast<TextShape*>(&text), nullptr);
    EXPECT_EQ(text.TextDraw(), "Hello");
    EXPECT_EQ(text.CurrentX(), 123.0f);
    EXPECT_EQ(text.CurrentY(), 77.0f);
    EXPECT_EQ(text.Charset(), 1);
    EXPECT_EQ(text.AlignText(), 2);
    EXPECT_TRUE(text.Italic());
    EXPECT_EQ(text.Name(), "Liberation Serif");
    EXPECT_TRUE(static_cast<TextShape&>(text).IsBox);
    EXPECT_TRUE(pointsOf(text) == original);
    EXPECT_EQ(text.Serialization(), placed->Serialization());

    // The edit: the text traced again in its font at its anchor.
    platform::text::StdFont& f = surface->Font();
    // The surface's font takes every font field from the reopened shape before the text is traced,
    // as an edit would.
    f.SetCharset(text.Charset());
    f.SetItalic(text.Italic());
    f.SetName(text.Name());
    f.SetSize(text.Size());
    f.SetStrikethrough(text.Strikethrough());
    f.SetUnderline(text.Underline());
    f.SetWeight(text.Weight());
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    // TextToPath gives an outline for the text, and PlaceOutline puts it at the anchor and fills
    // the arrays, returning their count.
    const TextShape::Outline outline = TextShape::TextToPath(*surface, text.TextDraw(), text.CurrentX(), text.CurrentY());
    const int n = TextShape::PlaceOutline(outline, text.CurrentX(), text.CurrentY(), x, y, t);
    // ASSERT stops the test before NewPoint is given arrays whose count differs from the original.
    ASSERT_EQ(n, original.n);
    text.NewPoint(n, x, y, t);
    EXPECT_TRUE(pointsOf(text) == original);
}

TEST_F(TextTool, UnmatchedParenthesesKeepTheDrawingReadable)
{
    // A record's text sits inside parentheses, so an unmatched one reads back as a bracket while a
    // balanced pair stays.
    placeText(20, 20, "f(x");
    placeText(20, 120, "g)");
    placeText(20, 220, "(ok)");
    const auto root = reopen(*Document::TheScene);
    ASSERT_EQ(root->SceneObjects.Count(), 3);
    EXPECT_EQ(root->SceneObjects.Item(1)->TextDraw(), "f[x");
    EXPECT_EQ(root->SceneObjects.Item(2)->TextDraw(), "g]");
    EXPECT_EQ(root->SceneObjects.Item(3)->TextDraw(), "(ok)");
    // The third record still reads in full, with its anchor, after the two unbalanced texts.
    EXPECT_EQ(root->SceneObjects.Item(3)->CurrentY(), 220.0f);
}

TEST(TextRecord, ReaderTakesItemsInAnyOrderAndSkipsOthers)
{
    // A text frame: a rectangle carrying a text, as only records make it.
    PathShape frame;
    // A path of kind 11 carrying a text is written under the record name "TextFrame".
    frame.SetTypeDraw(11);
    frame.SetTextDraw(QStringLiteral("Note"));
    frame.SetNumPoints(4);
    const int corners[4][2] = {{10, 10}, {90, 10}, {90, 40}, {10, 40}};
    for (int i = 1; i <= 4; ++i) {
        frame.SetX(i, float(corners[i - 1][0]));
        frame.SetY(i, float(corners[i - 1][1]));
        // The first corner starts the figure with type 6, and the other corners are line points of
        // type 2.
        frame.SetTypePoint(i, i == 1 ? 6 : 2);
    }
    QString inner = frame.Serialization(), name, value;
    RecordTokens::ParseToken(inner, name, value);
    ASSERT_EQ(name, "TextFrame");

    struct Case {
        const char* what;
        QString body;
        bool isBox;
        float currentX;
        short align;
        int points;
    };
    // Traced from the rows: IsBox(-1) reads as true, "CurrentX(7,5)" reads as 7.5, and a missing
    // IsBox leaves it false. An inner record under another name leaves no points and kind 0.
    const Case cases[] = {
        {"plain", "  IsBox(False) TextFrame(" + value + ")", false, 0, 0, 4},
        {"reordered, unknown items", "Odd(1) AlingText(1) TextFrame(" + value + ") CurrentX(7,5) IsBox(-1)", true,
         7.5f, 1, 4},
        {"inner record under a foreign name", "Frame(" + value + ") IsBox(0)", false, 0, 0, 0},
        {"no IsBox", "TextFrame(" + value + ")", false, 0, 0, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TextShape t;
        t.SetSerialization(k.body);
        // Each row reads into a fresh TextShape, so no value carries over from the row before.
        EXPECT_EQ(t.IsBox, k.isBox);
        EXPECT_EQ(t.CurrentX(), k.currentX);
        EXPECT_EQ(t.AlignText(), k.align);
        EXPECT_EQ(pointsOf(t).n, k.points);
        if (k.points) {
            // Whenever the inner record reads, its kind and text come back from it.
            EXPECT_EQ(t.TypeDraw(), 11);
            EXPECT_EQ(t.TextDraw(), "Note");
            EXPECT_TRUE(t.Serialization().startsWith(QStringLiteral("TextFrame(  IsBox(%1) TextFrame(")
                                                         .arg(k.isBox ? "True" : "False")));
        } else {
            EXPECT_EQ(t.Serialization(), "") << "a path of kind 0 has no text record";
        }
        // The common block stays as a new object has it.
        EXPECT_TRUE(t.Presets().m_TextDraw.isEmpty());
        // The tool kind stays 0 too, whatever the record holds.
        EXPECT_EQ(t.m_TypeDraw, 0);
    }

    TextShape bad;
    // A TextShape read on its own throws on a bad boolean, whereas the group reader records the
    // error and skips the shape.
    EXPECT_THROW(bad.SetSerialization(QStringLiteral("IsBox(maybe)")), platform::RuntimeError);
}
