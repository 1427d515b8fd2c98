// A drawing tool stays armed whichever way a pen or fill arrives while it
// is: the colour strip's cells (the no-colour cell too), the Pen and Fill
// windows with their Apply buttons and droppers, the Pen window's width and
// dash lists, and the Transform window. The value goes to the selected
// shapes and to the shape the tool draws, and the next gesture on the page
// draws that shape.
#include "MainWindowFixture.h"

#include "canvas/CanvasToolWindows.h"
#include "model/CommonDialogColorHooks.h"
#include "panels/FillPanel.h"
#include "panels/ToolWindow.h"
#include "panels/TransformPanel.h"

#include <QAbstractItemView>
#include <QToolButton>
#include <optional>

using namespace mainwindowtest;

namespace {

// What a shape's pen and fill must be; an empty field is not looked at.
struct Style {
    std::optional<short> fillStyle;
    std::optional<int> fillColor;
    std::optional<short> drawStyle;
    std::optional<short> drawWidth;
    std::optional<int> foreColor;
};

void expectStyle(const Shape& s, const Style& want)
{
    EXPECT_EQ(s.FillStyle(), want.fillStyle.value_or(s.FillStyle()));
    EXPECT_EQ(s.FillColor(), want.fillColor.value_or(s.FillColor()));
    EXPECT_EQ(s.DrawStyle(), want.drawStyle.value_or(s.DrawStyle()));
    EXPECT_EQ(s.DrawWidth(), want.drawWidth.value_or(s.DrawWidth()));
    EXPECT_EQ(s.ForeColor(), want.foreColor.value_or(s.ForeColor()));
}

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
// The pen and fill of the shape the droppers pick.
constexpr int kSampleFill = 0x804020;
constexpr int kSamplePen = 0x102030;

} // namespace

class ToolKeepsDrawing : public MainWindowFixture {
public:
    // Selected (Select All) while the tool is armed: the style reaches it.
    Document::ShapePtr target;
    // What the droppers pick: its own pen and fill.
    Document::ShapePtr sample;

    using MainWindowFixture::clickButton;
    using MainWindowFixture::clickCell;
    using MainWindowFixture::trigger;
    using MainWindowFixture::w;
    using MainWindowFixture::dialogs;
    using MainWindowFixture::drag;
    using MainWindowFixture::move;
    using MainWindowFixture::press;
    using MainWindowFixture::release;

    const canvas::CanvasToolWindows& windows() const { return canvas()->ToolWindows(); }

    template <class T>
    T* control(QWidget* window, const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    // A click on a control of a tool window, as the user's hand gives it.
    static void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // An entry of one of the Pen window's lists, chosen with the mouse and
    // the keys in its drop-down list.
    void chooseInList(QComboBox* list, int index)
    {
        clickOn(list);
        QApplication::processEvents();
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible());
        view->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(list->currentIndex(), index);
    }

    // A box of the transform panel, typed into as the user does.
    void typeInto(QLineEdit* box, const QString& text)
    {
        clickOn(box);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // A dropper, then the sample picked with it on the page.
    void pickSampleWith(QToolButton* dropper)
    {
        clickOn(dropper);
        click(70, 165);
    }

    void clickAt(float x, float y) { click(x, y); }
    void rightClickAt(float x, float y)
    {
        move(x, y);
        press(x, y, Qt::RightButton);
        release(x, y, Qt::RightButton);
    }

protected:
    // The colour dialogs of the Pen and Fill windows, answered by the
    // scripted dialogs as the program's own adapter asks them.
    CommonDialog::ColorDialogAdapter colourDialog;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Document::SetColorDialogHooks(&colourDialog);
        openWindow();
        // The windows the styles come from, open.
        trigger("mnupenform");
        trigger("mnufillform");
        trigger("mnutransformform");
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        Document::SetColorDialogHooks(nullptr);
    }

    // The arrow tool on a drawing of the target and the sample alone.
    void freshDrawing()
    {
        clickButton(w->drawToolbar, 1);
        canvas()->DeselectAll();
        canvas()->Obj = nullptr;
        Document::TheScene->SceneObjects.Clear();
        ASSERT_TRUE(windows().PenWindow->isVisible());
        ASSERT_TRUE(windows().FillWindow->isVisible());
        ASSERT_TRUE(windows().TransformWindow->isVisible());
        target = addRectangle(40, 40, 100, 90);
        target->SetFillStyle(0);
        target->SetFillColor(0xFFFFFF);
        sample = addRectangle(40, 140, 100, 190);
        sample->SetFillStyle(0);
        sample->SetFillColor(kSampleFill);
        sample->SetForeColor(kSamplePen);
        sample->SetDrawWidth(4);
        sample->SetDrawStyle(2);
        canvas()->Redraw();
    }
};

namespace {

struct Source {
    const char* name;
    std::function<void(ToolKeepsDrawing&)> give;
    // The shape the tool draws afterwards.
    Style drawn;
    // The target, selected before; nullopt: the target is as it was.
    std::optional<Style> onTarget;
    // A command of the edit toolbar, which commits a held shape first.
    bool command = false;
};

struct Tool {
    const char* name;
    int button;
    // Draws on the page, clear of the target and the sample.
    std::function<void(ToolKeepsDrawing&)> draw;
};

std::vector<Source> sources()
{
    const int cell1 = stripColours()[0], cell2 = stripColours()[1];
    return {
        {"fill cell", [](ToolKeepsDrawing& f) { f.clickCell(1, Qt::LeftButton); },
         Style{0, cell1, {}, {}, {}}, Style{0, cell1, {}, {}, {}}},
        {"pen cell", [](ToolKeepsDrawing& f) { f.clickCell(2, Qt::RightButton); },
         Style{{}, {}, 0, {}, cell2}, Style{{}, {}, 0, {}, cell2}},
        {"no-colour cell, left", [](ToolKeepsDrawing& f) { f.clickCell(0, Qt::LeftButton); },
         Style{1, {}, {}, {}, {}}, Style{1, {}, {}, {}, {}}},
        {"no-colour cell, right", [](ToolKeepsDrawing& f) { f.clickCell(0, Qt::RightButton); },
         Style{{}, {}, 5, {}, {}}, Style{{}, {}, 5, {}, {}}},
        {"width and dash lists",
         [](ToolKeepsDrawing& f) {
             f.chooseInList(f.windows().icbDrawWidth, 2);
             f.chooseInList(f.windows().icbDrawStyle, 1);
         },
         Style{{}, {}, 0, 1, 0}, std::nullopt},
        {"Pen window's Apply",
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.dialogs->answerColour(kRed);
             h.clickOn(h.windows().cmdSysColorsPen);
             h.chooseInList(h.windows().icbDrawWidth, 2);
             h.chooseInList(h.windows().icbDrawStyle, 1);
             h.clickOn(h.windows().CommandPen);
         },
         Style{{}, {}, 1, 3, kRed}, Style{{}, {}, 1, 3, kRed}},
        {"Fill window's Apply",
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.dialogs->answerColour(kGreen);
             h.clickOn(h.control<QToolButton>(h.windows().PanelFill, "cmdSysColorsFill"));
             h.clickOn(h.control<QPushButton>(h.windows().PanelFill, "CommandFill"));
         },
         Style{0, kGreen, {}, {}, {}}, Style{0, kGreen, {}, {}, {}}},
        {"pen dropper, then Apply",
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.pickSampleWith(h.windows().ComDropperPen);
             h.clickOn(h.windows().CommandPen);
         },
         // The dropper's pick leaves nothing selected.
         Style{{}, {}, 2, 4, kSamplePen}, std::nullopt},
        {"fill dropper, then Apply",
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.pickSampleWith(h.windows().ComDropperFill);
             h.clickOn(h.control<QPushButton>(h.windows().PanelFill, "CommandFill"));
         },
         Style{0, kSampleFill, {}, {}, {}}, std::nullopt},
        {"the Pen window's button", [](ToolKeepsDrawing& f) { f.clickButton(f.w->editToolbar, 13); },
         Style{1, 0xFFFFFF, 0, 1, 0}, std::nullopt, true},
        {"the Fill window's menu item", [](ToolKeepsDrawing& f) { f.trigger("mnufillform"); },
         Style{1, 0xFFFFFF, 0, 1, 0}, std::nullopt, true},
        {"Transform window",
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.typeInto(h.control<QLineEdit>(h.windows().PanelTransform, "TextHor"), QStringLiteral("7"));
             h.clickOn(h.control<QPushButton>(h.windows().PanelTransform, "CommandMove"));
         },
         // A new shape's own look.
         Style{1, 0xFFFFFF, 0, 1, 0}, std::nullopt},
    };
}

std::vector<Tool> tools()
{
    return {
        {"rectangle", 8,
         [](ToolKeepsDrawing& f) {
             f.drag({200, 300}, {300, 380});
             f.clickAt(450, 450);
         }},
        {"ellipse", 10, [](ToolKeepsDrawing& f) { f.drag({200, 300}, {300, 380}); }},
        {"regular polygon", 9, [](ToolKeepsDrawing& f) { f.drag({250, 340}, {300, 340}); }},
        {"polyline", 3,
         [](ToolKeepsDrawing& f) {
             f.clickAt(200, 300);
             f.clickAt(300, 300);
             f.rightClickAt(300, 380);
         }},
        {"free line", 5,
         [](ToolKeepsDrawing& f) {
             auto& h = f;
             h.move(200, 300);
             h.press(200, 300);
             for (int i = 1; i <= 10; ++i) h.move(float(200 + 10 * i), i % 2 ? 320.f : 300.f);
             h.release(300, 300);
         }},
    };
}

} // namespace

TEST_F(ToolKeepsDrawing, EveryStyleSourceLeavesTheArmedToolDrawingWithTheStyle)
{
    for (const Tool& tool : tools()) {
        for (const Source& source : sources()) {
            SCOPED_TRACE(std::string(source.name) + " with the " + tool.name + " tool");
            freshDrawing();
            clickButton(w->drawToolbar, tool.button);
            const short mode = canvas()->DrawingMode;
            // Select All leaves the tool armed; the style then reaches the target.
            clickButton(w->arrangeToolbar, 1);
            ASSERT_TRUE(target->Selected());
            const QRectF targetBox = [&] {
                float x1, y1, x2, y2;
                target->Bound(x1, y1, x2, y2);
                return QRectF(QPointF(x1, y1), QPointF(x2, y2));
            }();
            const std::string targetBefore = target->Serialization().toStdString();

            source.give(*this);
            EXPECT_EQ(canvas()->DrawingMode, mode);
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(tool.button));
            if (source.onTarget) {
                expectStyle(*target, *source.onTarget);
            } else if (std::string(source.name) == "Transform window") {
                float x1, y1, x2, y2;
                target->Bound(x1, y1, x2, y2);
                EXPECT_EQ(QRectF(QPointF(x1, y1), QPointF(x2, y2)), targetBox.translated(7, 0));
            } else {
                EXPECT_EQ(target->Serialization().toStdString(), targetBefore);
            }

            const int before = shapeCount();
            tool.draw(*this);
            ASSERT_EQ(shapeCount(), before + 1) << "nothing was drawn";
            expectStyle(*shape(shapeCount()), source.drawn);
            // The commit returns to the arrow, which picks as it should.
            EXPECT_EQ(canvas()->DrawingMode, 1);
            click(70, 165);
            EXPECT_EQ(canvas()->Obj, sample);
        }
    }
}

// A style that arrives while the tool still holds its shape (a rectangle
// waiting for its corners to be edited, a polyline whose points are clicked
// but not finished) is the held shape's too: the tool goes on with it, and
// the shape it then commits has the style.
TEST_F(ToolKeepsDrawing, AHeldShapeTakesTheStyleAndTheToolGoesOn)
{
    const std::vector<Source> all = sources();
    const struct {
        const char* name;
        int button;
        std::function<void(ToolKeepsDrawing&)> begin, finish;
        int points; // of the committed shape
    } held[] = {
        {"rectangle", 8, [](ToolKeepsDrawing& f) { f.drag({200, 300}, {300, 380}); },
         [](ToolKeepsDrawing& f) { f.clickAt(450, 450); }, 5},
        {"polyline", 3,
         [](ToolKeepsDrawing& f) {
             f.clickAt(200, 300);
             f.clickAt(300, 300);
         },
         [](ToolKeepsDrawing& f) {
             f.clickAt(300, 380);
             f.rightClickAt(300, 380);
         },
         3},
    };
    for (const auto& tool : held) {
        for (const Source& source : all) {
            if (source.command) continue;
            SCOPED_TRACE(std::string(source.name) + " with a " + tool.name + " held");
            freshDrawing();
            clickButton(w->drawToolbar, tool.button);
            tool.begin(*this);
            ASSERT_EQ(shapeCount(), 2);

            source.give(*this);
            EXPECT_EQ(shapeCount(), 2) << "the held shape was committed";
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(tool.button));
            // Still in view: the top edge from (200, 300) to (300, 300); and
            // the page, painted again around it, as it is.
            EXPECT_EQ(surface()->image().pixel(pixel(250, 300)) & 0xFFFFFF, 0u);
            EXPECT_EQ(surface()->image().pixel(pixel(450, 250)) & 0xFFFFFF, 0xFFFFFFu);
            tool.finish(*this);
            ASSERT_EQ(shapeCount(), 3) << "the held shape was lost";
            const Document::ShapePtr drawn = shape(3);
            expectStyle(*drawn, source.drawn);
            int n = 0;
            OneBasedArray<float> x, y;
            OneBasedArray<unsigned char> t;
            drawn->ReadPoint(n, x, y, t);
            EXPECT_EQ(n, tool.points);
        }
    }
}

// A gradient's two colours given while a tool is armed, or holds its shape,
// both reach the shape it draws, each as itself.
TEST_F(ToolKeepsDrawing, BothColoursOfAGradientReachTheShapeTheToolDraws)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a rectangle held" : "the rectangle tool armed");
        freshDrawing();
        clickButton(w->drawToolbar, 8);
        if (held) drag({200, 300}, {300, 380});
        FillPanel* fill = windows().PanelFill;
        clickOn(control<QToolButton>(fill, "PageButton3"));
        dialogs->answerColour(kRed);
        clickOn(control<QToolButton>(fill, "CommandGrd1"));
        dialogs->answerColour(kGreen);
        clickOn(control<QToolButton>(fill, "CommandGrd2"));
        clickOn(control<QPushButton>(fill, "CommandGrd"));
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(8));
        if (!held) drag({200, 300}, {300, 380});
        clickAt(450, 450);
        ASSERT_EQ(shapeCount(), 3) << "nothing was drawn";
        const Document::ShapePtr drawn = shape(3);
        EXPECT_EQ(drawn->FillStyle(), 9);
        EXPECT_EQ(drawn->FillColor(), kRed);
        EXPECT_EQ(drawn->FillColor2(), kGreen);
    }
}

// A dropper armed a second time before its pick, the same one or the other,
// still gives the drawing tool back after the pick, with the shape it holds.
TEST_F(ToolKeepsDrawing, ADropperArmedTwiceGivesTheToolBackAfterItsPick)
{
    const struct {
        const char* name;
        QToolButton* canvas::CanvasToolWindows::*first;
        QToolButton* canvas::CanvasToolWindows::*second;
    } droppers[] = {
        {"fill dropper twice", &canvas::CanvasToolWindows::ComDropperFill, &canvas::CanvasToolWindows::ComDropperFill},
        {"pen dropper, then fill dropper", &canvas::CanvasToolWindows::ComDropperPen,
         &canvas::CanvasToolWindows::ComDropperFill},
    };
    for (const auto& d : droppers) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (held ? ", a polyline held" : ", the polyline tool armed"));
            freshDrawing();
            clickButton(w->drawToolbar, 3);
            const short mode = canvas()->DrawingMode;
            if (held) {
                clickAt(200, 300);
                clickAt(300, 300);
            }
            clickOn(windows().*d.first);
            clickOn(windows().*d.second);
            click(70, 165);
            EXPECT_EQ(canvas()->DrawingMode, mode);
            EXPECT_TRUE(w->drawToolbar->IsButtonChecked(3));
            if (!held) {
                clickAt(200, 300);
                clickAt(300, 300);
            }
            clickAt(300, 380);
            rightClickAt(300, 380);
            ASSERT_EQ(shapeCount(), 3) << "nothing was drawn";
            int n = 0;
            OneBasedArray<float> x, y;
            OneBasedArray<unsigned char> t;
            shape(3)->ReadPoint(n, x, y, t);
            EXPECT_EQ(n, 3);
        }
    }
}
