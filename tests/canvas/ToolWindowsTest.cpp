// The canvas's tool windows through their real controls: showing and
// docking, the Pen window, the fill panel's requests, the Object Point
// window, the droppers, and editing a text or regular polygon again.
#include "CanvasFixture.h"

#include "canvas/CanvasToolWindows.h"
#include "model/PathShape.h"
#include "panels/FillPanel.h"
#include "panels/ToolWindow.h"
#include "panels/TransformPanel.h"
#include "shapes/PolylineShape.h"
#include "shapes/RegularPolygonShape.h"
#include "shapes/TextDialogDriver.h"
#include "shapes/TextShape.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace canvastest;

namespace {

// Answers colour dialogs from a queue.
struct Colours : ColorDialogHooks {
    QList<int> answers;
    // Takes the front of the queue into colour and returns true; an empty queue returns false and
    // leaves colour unchanged.
    bool ChooseColor(QWidget*, bool, int& colour) override
    {
        if (answers.isEmpty()) return false;
        colour = answers.takeFirst();
        return true;
    }
};

} // namespace

class ToolWindows : public CanvasFixture {
protected:
    // Returns the canvas's tool windows by const reference, so every test reads the same windows
    // the canvas itself uses.
    const canvas::CanvasToolWindows& w() const { return canvas->ToolWindows(); }
    // Queue of answers that colour dialogs consume in order while this fixture's hooks are
    // installed.
    Colours colours;
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Installed after the base SetUp, so each colour dialog opened during the test reads from
        // colours.answers.
        Document::SetColorDialogHooks(&colours);
    }
    void TearDown() override
    {
        // Removed before the base TearDown so Document does not keep a pointer to this fixture's
        // colours member after the fixture is destroyed.
        Document::SetColorDialogHooks(nullptr);
        CanvasFixture::TearDown();
    }
};

TEST_F(ToolWindows, ShowingDocksEachWindowOnceAtTheRightEdge)
{
    EXPECT_TRUE(w().PenWindow->isHidden());
    EXPECT_EQ(w().PenWindow->Caption(), "Pen");
    EXPECT_EQ(w().PointWindow->Caption(), "Object Point");
    canvas->SelectTool(12);
    EXPECT_TRUE(w().PenWindow->isVisible());
    // Expected x puts the window's right edge against the vertical scroll bar, one unit further
    // right than flush.
    const int x = kClientW - w().PenWindow->width() + 1 - canvas->VScrollBar()->sizeHint().width();
    EXPECT_EQ(w().PenWindow->pos(), QPoint(x, 0));
    canvas->SelectTool(13);
    // The Fill window docks at the same x, directly under the Pen window.
    EXPECT_EQ(w().FillWindow->pos(), QPoint(x, w().PenWindow->height()));

    // Moved by the user, it stays where it was left when shown again.
    w().FillWindow->move(10, 10);
    // Hiding and showing through the flag must not dock the window again.
    canvas->SetShowFillProperty(false);
    canvas->SetShowFillProperty(true);
    EXPECT_EQ(w().FillWindow->pos(), QPoint(10, 10));

    // The close button hides it and clears the flag.
    emit w().FillWindow->Hide();
    EXPECT_TRUE(w().FillWindow->isHidden());
    EXPECT_FALSE(canvas->ShowFillProperty());

    // The Transform window opens on the page asked for.
    canvas->ViewTransform(3);
    EXPECT_TRUE(w().TransformWindow->isVisible());
    EXPECT_TRUE(canvas->ShowTransformProperty());
    EXPECT_EQ(w().PanelTransform->TypeTransform(), 3);
}

TEST_F(ToolWindows, PenApplyGivesTheSelectionStyleWidthAndColour)
{
    // Index i of the width list means a width of i + 1 points, so index 2 later gives DrawWidth 3.
    EXPECT_EQ(w().icbDrawWidth->count(), 10);
    EXPECT_EQ(w().icbDrawWidth->itemText(9), " 10 point");
    EXPECT_EQ(w().icbDrawStyle->itemText(3), "Dash-Dot");
    // Every drawing starts on the first entries.
    EXPECT_EQ(w().icbDrawWidth->currentIndex(), 0);
    EXPECT_EQ(w().icbDrawStyle->currentIndex(), 0);

    const auto a = addRectangle();
    Document::SelectObject(a);
    colours.answers = {0x0000FF};
    // The click takes 0x0000FF from the queue; it only colours the pen picture, not the shape.
    w().cmdSysColorsPen->click();
    EXPECT_EQ(w().PicPenColor->BackColor(), 0x0000FF);
    EXPECT_EQ(a->ForeColor(), 0); // nothing applied yet
    w().icbDrawStyle->setCurrentIndex(1);
    w().icbDrawWidth->setCurrentIndex(2);
    // Cleared so the check below sees only the events raised by Apply.
    host.events.clear();
    w().CommandPen->click();
    EXPECT_EQ(a->DrawStyle(), 1);
    EXPECT_EQ(a->DrawWidth(), 3);
    EXPECT_EQ(a->ForeColor(), 0x0000FF);
    // The event carries the applied colour 0x0000FF as decimal 255.
    EXPECT_TRUE(host.events.contains("ColorSelected 2 255"));
    EXPECT_TRUE(Document::IsDirty);
}

TEST_F(ToolWindows, FillRequestsSetOnlyWhatTheirKindCarries)
{
    const auto a = addRectangle();
    Document::SelectObject(a);
    a->SetFillColor2(0x111111);
    a->SetPattern("keep.bmp");
    // Kind 1 is expected to set colour 1 and the blend but leave colour 2 and the pattern; kind 5
    // below changes the blend but not colour 1.
    short kind = 1, style = 0, gradient = 5, blend = 40;
    int c1 = 0x00FF00, c2 = 0x0000FF;
    QString pattern = QStringLiteral("other.bmp");
    emit w().PanelFill->Apply(kind, style, c1, c2, pattern, gradient, blend);
    EXPECT_EQ(a->FillColor(), 0x00FF00);
    EXPECT_EQ(a->FillColor2(), 0x111111);
    EXPECT_EQ(a->Pattern(), "keep.bmp");
    EXPECT_EQ(a->Blend(), 40);
    kind = 5;
    blend = 60;
    c1 = 0x123456;
    emit w().PanelFill->Apply(kind, style, c1, c2, pattern, gradient, blend);
    EXPECT_EQ(a->FillColor(), 0x00FF00);
    EXPECT_EQ(a->Blend(), 60);

    // A picture fill needs a current shape.
    short image = 4, pictureStyle = 10;
    platform::gdi::Picture picture;
    // No current shape is set yet, so ApplyImage must leave the canvas fill style as it was.
    const short before = canvas->FillStyle();
    emit w().PanelFill->ApplyImage(image, pictureStyle, pattern, picture, blend);
    EXPECT_EQ(canvas->FillStyle(), before);
    // Making a the current shape lets the same request set its fill style and pattern.
    canvas->Obj = a;
    emit w().PanelFill->ApplyImage(image, pictureStyle, pattern, picture, blend);
    EXPECT_EQ(a->FillStyle(), 10);
    EXPECT_EQ(a->Pattern(), "other.bmp");
}

TEST_F(ToolWindows, ObjectPointShowsAndWritesOneNode)
{
    const auto a = addRectangle(10, 10, 60, 40);
    canvas->Obj = a;
    canvas->SetShowObjectPoint(true);
    canvas->SelectTool(2);
    QListWidget* list = w().PointList;
    // The rectangle's list has five rows; rows number nodes from one, so row 2 reads "3." with its
    // x and y.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(2)->text(), "3. 60- 40");
    // setCurrentRow does not emit itemClicked, so the click signal is sent by hand to load the
    // boxes.
    auto pick = [list](int row) {
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    };
    pick(2);
    EXPECT_EQ(w().LabelId->text(), "3");
    EXPECT_EQ(w().TextX->text(), "60");
    EXPECT_EQ(w().TextY->text(), "40");
    w().TextX->setText("10");
    w().TextY->setText("20");
    w().CommandSave->click();
    // Picking another row and then row 2 again reloads the boxes from the shape, proving that Save
    // wrote the node.
    pick(0);
    pick(2);
    EXPECT_EQ(w().TextX->text(), "10");
    EXPECT_EQ(w().TextY->text(), "20");

    // Boxes without numbers and a node that is not there change nothing.
    for (const char* bad : {"", "abc"}) {
        w().TextX->setText(QString::fromLatin1(bad));
        w().CommandSave->click();
        pick(2);
        EXPECT_EQ(w().TextX->text(), "10");
    }
    // The label is const through w(), hence the cast; 9 names a node past the five rows, so Save
    // changes nothing.
    const_cast<QLabel*>(w().LabelId)->setText("9");
    w().TextX->setText("1");
    w().CommandSave->click();
    pick(2);
    EXPECT_EQ(w().TextX->text(), "10");
}

TEST_F(ToolWindows, DroppersCopyAShapesPenOrFillAndGoBack)
{
    const auto a = addRectangle(100, 100, 200, 160);
    a->SetDrawWidth(3);
    a->SetDrawStyle(3);
    a->SetForeColor(0x00FF00);
    a->SetFillStyle(9);
    a->SetFillColor(0x0000FF);
    a->SetFillColor2(0xFF0000);
    a->SetGradient(4);
    canvas->Redraw();
    canvas->SelectTool(3); // the polyline tool is armed
    w().ComDropperPen->click();
    // Mode 21 is the pen dropper; after one click on a shape the canvas returns to the tool armed
    // before it.
    EXPECT_EQ(canvas->DrawingMode, 21);
    // (100, 130) lies on the rectangle's left edge, between its top at 100 and bottom at 160.
    click(100, 130);
    EXPECT_EQ(w().icbDrawWidth->currentIndex(), 2);
    EXPECT_EQ(w().icbDrawWidth->toolTip(), " 3 point");
    EXPECT_EQ(w().icbDrawStyle->toolTip(), "Dash-Dot");
    EXPECT_EQ(w().PicPenColor->BackColor(), 0x00FF00);
    EXPECT_EQ(a->DrawWidth(), 3); // the shape keeps its pen until Apply
    // Back to the polyline tool, with a new tool object.
    EXPECT_EQ(canvas->DrawingMode, 3);
    // Returning to the polyline tool also gives Document a fresh PolylineShape tool object.
    EXPECT_TRUE(std::dynamic_pointer_cast<PolylineShape>(Document::ToolObject));

    canvas->SelectTool(1);
    w().ComDropperFill->click();
    // Mode 20 is the fill dropper; it returns to tool 1 after the click.
    EXPECT_EQ(canvas->DrawingMode, 20);
    click(100, 130);
    EXPECT_EQ(w().PanelFill->FillStyle(), 9);
    EXPECT_EQ(w().PanelFill->Color1(), 0x0000FF);
    EXPECT_EQ(w().PanelFill->Color2(), 0xFF0000);
    EXPECT_EQ(w().PanelFill->TypeGradient(), 4);
    EXPECT_EQ(canvas->DrawingMode, 1);

    // Widths and styles the lists do not hold select nothing; empty paper copies nothing.
    a->SetDrawWidth(40);
    a->SetDrawStyle(9);
    w().ComDropperPen->click();
    click(100, 130);
    EXPECT_EQ(w().icbDrawWidth->currentIndex(), 2);
    w().ComDropperPen->click();
    // (400, 20) hits no shape: nothing is copied, but the canvas still goes back to tool 1.
    click(400, 20);
    EXPECT_EQ(canvas->DrawingMode, 1);
}

TEST_F(ToolWindows, ARegularPolygonIsRebuiltWithTheNumberOfCornersAsked)
{
    canvas->SelectTool(9);
    drag({{200, 100}, {230, 100}});
    ASSERT_EQ(shapeCount(), 1);
    const auto hexagon = Document::TheScene->SceneObjects.Item(1);
    canvas->Obj = hexagon;
    const QString before = hexagon->Serialization();
    // Empty, non-numeric, below 3, above 20 and the huge 1e9 answers all leave the shape as
    // serialized before.
    for (const char* bad : {"", "abc", "2", "21", "1e9"}) {
        prompter->answerText(QString::fromLatin1(bad));
        canvas->EditText();
        EXPECT_EQ(hexagon->Serialization(), before) << bad;
    }
    prompter->answerText("5");
    canvas->EditText();
    // The prompt names the accepted range of 3 to 20 corners.
    EXPECT_EQ(prompter->requests.last().text, "Number of points (3-20)");
    EXPECT_EQ(prompter->requests.last().title, "Polygon");
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    hexagon->ReadPoint(n, x, y, t);
    // Five corners give eleven points; the last x equals the first, so the outline closes.
    EXPECT_EQ(n, 11);
    EXPECT_EQ(t(1), 6);
    EXPECT_EQ(t(11), 3);
    EXPECT_EQ(x(11), x(1));
}

TEST_F(ToolWindows, EditingATextKeepsWhereItWasMovedAndRefusesAnEmptyText)
{
    canvas->SelectTool(11);
    // The callback drives the next text dialog that opens; the returned flag is checked true once
    // it has run.
    const auto placed = texttest::driveNextDialog([](texttest::DialogControls& c) {
        QTest::keyClicks(c.text, "Hello");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    // Clicking with the text tool at (100, 80) opens the dialog and places the text.
    click(100, 80);
    ASSERT_TRUE(*placed);
    ASSERT_EQ(shapeCount(), 1);
    const auto text = Document::TheScene->SceneObjects.Item(1);
    canvas->Obj = text;
    Document::SelectObject(text);
    // The text is moved by (50, 30); its bound after the move is what later edits must keep.
    canvas->MoveSelection(50, 30);
    const QRectF moved = boundOf(*text);

    // The same text again: it stays where it was moved to.
    const auto same = texttest::driveNextDialog([](texttest::DialogControls& c) {
        EXPECT_EQ(c.text->toPlainText(), "Hello");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    // Reset so the check below proves that editing, even with an unchanged text, marks the drawing
    // dirty.
    Document::IsDirty = false;
    canvas->EditText();
    ASSERT_TRUE(*same);
    EXPECT_EQ(boundOf(*text), moved);
    EXPECT_TRUE(Document::IsDirty);
    // After the edit the text is no longer selected.
    EXPECT_FALSE(text->Selected());

    // A text emptied in the dialog keeps the old one.
    const auto emptied = texttest::driveNextDialog([](texttest::DialogControls& c) {
        // Clearing the box and pressing OK must keep "Hello" and leave the text where it was
        // moved.
        c.text->clear();
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    canvas->EditText();
    ASSERT_TRUE(*emptied);
    EXPECT_EQ(text->TextDraw(), "Hello");
    EXPECT_EQ(boundOf(*text), moved);
}
