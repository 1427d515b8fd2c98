// Undo and Redo in the real main window: a change that takes no undo step of
// its own (fill, pen, blend, lock, fill rule, a node command, a text edit)
// is recorded by Undo, so that Redo brings it back; a change after Undo ends
// what Redo offered; the history keeps its limits; and the drawing tool the
// user chose still draws after Undo and Redo.
#include "MainWindowFixture.h"

#include "panels/FillPanel.h"
#include "platform/ui/PopupMenu.h"
#include "shapes/TextDialogDriver.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

using namespace mainwindowtest;

class UndoKeepsChanges : public MainWindowFixture {
public:
    // ---- shapes drawn with the tool palette and the mouse ----

    Document::ShapePtr drawnRectangle()
    {
        drawRectangle({100, 100}, {300, 250});
        return lastShape();
    }
    Document::ShapePtr drawnPolygon()
    {
        clickButton(w->drawToolbar, 9);
        drag({200, 200}, {280, 200});
        return lastShape();
    }
    Document::ShapePtr drawnFreeLine()
    {
        clickButton(w->drawToolbar, 5);
        // Enough points for the tool to keep the stroke.
        move(100, 300);
        press(100, 300);
        for (int i = 1; i <= 10; ++i) move(float(100 + 20 * i), i % 2 ? 320.f : 300.f);
        release(300, 300);
        return lastShape();
    }
    // Taken into node editing with the Point tool, which takes its own step.
    Document::ShapePtr freeLineInNodeEditing()
    {
        const Document::ShapePtr s = drawnFreeLine();
        if (!s) return s;
        pick(s);
        clickButton(w->drawToolbar, 2);
        EXPECT_EQ(canvas()->DrawingMode, 2);
        return s;
    }
    Document::ShapePtr drawnText()
    {
        clickButton(w->drawToolbar, 11);
        const auto driven = texttest::driveNextDialog([](texttest::DialogControls& c) {
            QTest::keyClicks(c.text, QStringLiteral("Ab"));
            QTest::mouseClick(c.ok, Qt::LeftButton);
        });
        click(150, 150);
        EXPECT_TRUE(*driven);
        return lastShape();
    }

    // ---- changes that take no undo step, made as the user makes them ----

    void fillFromTheStrip(const Document::ShapePtr& s)
    {
        pick(s);
        clickCell(1, Qt::LeftButton);
        EXPECT_EQ(lastShape()->FillColor(), stripColours()[0]);
    }
    void penFromTheStrip(const Document::ShapePtr& s)
    {
        pick(s);
        clickCell(2, Qt::RightButton);
        EXPECT_EQ(lastShape()->ForeColor(), stripColours()[1]);
    }
    void blendFromTheFillWindow(const Document::ShapePtr& s)
    {
        // The window first: opening it leaves no shape selected.
        clickButton(w->editToolbar, 14);
        pick(s);
        FillPanel* fill = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* f = qobject_cast<FillPanel*>(widget); f && f->isVisible()) fill = f;
        ASSERT_TRUE(fill);
        auto* slider = fill->findChild<QScrollBar*>(QStringLiteral("BlendBar"));
        auto* apply = fill->findChild<QPushButton*>(QStringLiteral("CommandFill"));
        ASSERT_TRUE(slider && apply);
        QTest::keyClick(slider, Qt::Key_End);
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(lastShape()->Blend(), 254);
    }
    void lockFromTheToolbar(const Document::ShapePtr& s)
    {
        pick(s);
        clickButton(w->arrangeToolbar, 7);
        EXPECT_TRUE(lastShape()->ObjLock());
    }
    void fillRuleFromTheShapesMenu(const Document::ShapePtr& s)
    {
        const int other = s->FillMode() == 2 ? 1 : 2;
        menuChoice = other == 2 ? QStringLiteral("Winding") : QStringLiteral("Alternate");
        const QPointF p = onOutline(s);
        rightClick(float(p.x()), float(p.y()));
        EXPECT_EQ(lastShape()->FillMode(), other);
    }
    void closeFigureFromTheNodeMenu(const Document::ShapePtr& s)
    {
        menuChoice = QStringLiteral("Auto Close");
        const QPointF p = onOutline(s);
        rightClick(float(p.x()), float(p.y()));
        // A closed figure ends in a close-figure point.
        int n = 0;
        OneBasedArray<float> x, y;
        OneBasedArray<unsigned char> t;
        lastShape()->ReadPoint(n, x, y, t);
        ASSERT_GT(n, 0);
        EXPECT_EQ(t(n), 3);
    }
    void textFromTheTextMenu(const Document::ShapePtr& s)
    {
        pick(s);
        const auto driven = texttest::driveNextDialog([](texttest::DialogControls& c) {
            QTest::keyClick(c.text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(c.text, QStringLiteral("Cd"));
            QTest::mouseClick(c.ok, Qt::LeftButton);
        });
        trigger("mnuedittext");
        EXPECT_TRUE(*driven);
        EXPECT_EQ(lastShape()->TextDraw(), "Cd");
    }

protected:
    // The item of the next shape or node menu the user picks, by its text.
    QString menuChoice;
    platform::PopupMenu::Chooser previousChooser;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
        previousChooser = platform::PopupMenu::installChooser([this](const QList<platform::PopupMenu::Item>& items) {
            return find(items, menuChoice);
        });
    }
    void TearDown() override
    {
        platform::PopupMenu::installChooser(previousChooser);
        MainWindowFixture::TearDown();
    }

    static int find(const QList<platform::PopupMenu::Item>& items, const QString& text)
    {
        for (const auto& item : items) {
            if (!item.separator && item.text == text) return item.id;
            if (const int id = find(item.children, text)) return id;
        }
        return 0;
    }

    // The whole drawing as its record text.
    std::string drawing() const { return Document::TheScene->Serialization().toStdString(); }
    Document::ShapePtr lastShape() const { return shapeCount() > 0 ? shape(shapeCount()) : nullptr; }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(Qt::Key_Y, Qt::ControlModifier); }
    bool canUndo() const { return enabled("mnuEditUndo") && w->editToolbar->IsButtonEnabled(9); }
    bool canRedo() const { return enabled("mnuEditRedo") && w->editToolbar->IsButtonEnabled(10); }
    bool undoShownOff() const { return !enabled("mnuEditUndo") && !w->editToolbar->IsButtonEnabled(9); }
    bool redoShownOff() const { return !enabled("mnuEditRedo") && !w->editToolbar->IsButtonEnabled(10); }

    void rightClick(float x, float y)
    {
        move(x, y);
        press(x, y, Qt::RightButton);
        release(x, y, Qt::RightButton);
    }
};

// ---------------------------------------------------------------- a change without a step

namespace {

struct Change {
    const char* name;
    Document::ShapePtr (UndoKeepsChanges::*draw)();
    void (UndoKeepsChanges::*make)(const Document::ShapePtr&);
};

std::ostream& operator<<(std::ostream& os, const Change& c)
{
    return os << c.name;
}

} // namespace

class UndoKeepsAChangeWithoutAStep : public UndoKeepsChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(UndoKeepsAChangeWithoutAStep, UndoReturnsToTheStepBeforeItAndRedoBringsItBack)
{
    const Change& c = GetParam();
    const Document::ShapePtr s = (this->*c.draw)();
    ASSERT_TRUE(s);
    const std::string before = drawing();
    const int steps = undoCount();
    (this->*c.make)(s);
    const std::string after = drawing();
    ASSERT_NE(after, before);
    // The change itself still takes no step.
    EXPECT_EQ(undoCount(), steps);
    EXPECT_TRUE(canUndo());

    undo();
    EXPECT_EQ(drawing(), before);
    EXPECT_TRUE(canRedo());
    redo();
    EXPECT_EQ(drawing(), after);
    EXPECT_TRUE(redoShownOff());
    EXPECT_TRUE(Document::IsDirty);

    // Recorded once, it is a step like any other: no further snapshot.
    undo();
    EXPECT_EQ(drawing(), before);
    redo();
    EXPECT_EQ(drawing(), after);
    EXPECT_EQ(undoCount(), steps + 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, UndoKeepsAChangeWithoutAStep,
    ::testing::Values(Change{"fill", &UndoKeepsChanges::drawnRectangle, &UndoKeepsChanges::fillFromTheStrip},
                      Change{"pen", &UndoKeepsChanges::drawnRectangle, &UndoKeepsChanges::penFromTheStrip},
                      Change{"blend", &UndoKeepsChanges::drawnRectangle, &UndoKeepsChanges::blendFromTheFillWindow},
                      Change{"lock", &UndoKeepsChanges::drawnRectangle, &UndoKeepsChanges::lockFromTheToolbar},
                      Change{"fillRule", &UndoKeepsChanges::drawnPolygon, &UndoKeepsChanges::fillRuleFromTheShapesMenu},
                      Change{"nodeCommand", &UndoKeepsChanges::freeLineInNodeEditing,
                             &UndoKeepsChanges::closeFigureFromTheNodeMenu},
                      Change{"textEdit", &UndoKeepsChanges::drawnText, &UndoKeepsChanges::textFromTheTextMenu}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(UndoKeepsChanges, AChangeWithoutAStepThenAMoveAreUndoneOneAtATime)
{
    const Document::ShapePtr s = drawnRectangle();
    ASSERT_TRUE(s);
    const std::string drawn = drawing();
    fillFromTheStrip(s);
    const std::string filled = drawing();
    ASSERT_NE(filled, drawn);
    // Moved by its centre mark, which takes a step of its own.
    drag({200, 175}, {260, 215});
    const std::string moved = drawing();
    ASSERT_NE(moved, filled);

    undo();
    EXPECT_EQ(drawing(), filled) << "the move alone is undone";
    undo();
    EXPECT_EQ(drawing(), drawn);
    redo();
    EXPECT_EQ(drawing(), filled);
    redo();
    EXPECT_EQ(drawing(), moved);
}

// Commands from the menus and their keys take their own step as the canvas
// gestures do: the change before them stays a step of its own.
TEST_F(UndoKeepsChanges, AChangeWithoutAStepThenACommandAreUndoneOneAtATime)
{
    const std::vector<const char*> commands = {"mnuDelete", "mnupaste", "mnuTransformClear"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        trigger("mnuselectall");
        trigger("mnuDelete");
        const Document::ShapePtr s = drawnRectangle();
        ASSERT_TRUE(s);
        // Turned, so that clearing the transform changes it.
        pick(s);
        canvas()->RotateSelection(30, 100, 100, 300, 250);
        pick(s);
        trigger("MnuCopy");
        const std::string drawn = drawing();
        fillFromTheStrip(s);
        const std::string filled = drawing();
        ASSERT_NE(filled, drawn);
        trigger(command);
        const std::string commanded = drawing();
        ASSERT_NE(commanded, filled);

        undo();
        EXPECT_EQ(drawing(), filled) << "the command alone is undone";
        undo();
        EXPECT_EQ(drawing(), drawn);
        redo();
        redo();
        EXPECT_EQ(drawing(), commanded);
    }
}

// Make Curve takes one step: a single Undo brings the shape back as it was,
// not a drawing without it.
TEST_F(UndoKeepsChanges, MakeCurveIsUndoneInOneStep)
{
    const Document::ShapePtr s = drawnRectangle();
    ASSERT_TRUE(s);
    const std::string drawn = drawing();
    const int steps = undoCount();
    menuChoice = QStringLiteral("Make Curve");
    const QPointF p = onOutline(s);
    rightClick(float(p.x()), float(p.y()));
    const std::string curved = drawing();
    ASSERT_NE(curved, drawn);
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_EQ(undoCount(), steps + 1);

    undo();
    EXPECT_EQ(drawing(), drawn);
    redo();
    EXPECT_EQ(drawing(), curved);
}

// Two copies pasted one over the other write the same record until the one
// on top takes the other fill rule: Undo and Redo give each its own rule
// back, not its neighbour's.
TEST_F(UndoKeepsChanges, NeighboursThatDifferOnlyInTheirFillRuleKeepTheirOwn)
{
    const Document::ShapePtr s = drawnPolygon();
    ASSERT_TRUE(s);
    pick(s);
    trigger("mnuCut");
    trigger("mnupaste");
    trigger("mnupaste");
    ASSERT_EQ(shapeCount(), 2);
    ASSERT_EQ(shape(1)->Serialization(), shape(2)->Serialization()) << "the copies lie one over the other";
    const std::string pasted = drawing();

    fillRuleFromTheShapesMenu(shape(2));
    const int below = shape(1)->FillMode(), top = shape(2)->FillMode();
    ASSERT_NE(below, top);
    const std::string ruled = drawing();

    undo();
    EXPECT_EQ(drawing(), pasted);
    redo();
    EXPECT_EQ(drawing(), ruled);
    EXPECT_EQ(shape(1)->FillMode(), below);
    EXPECT_EQ(shape(2)->FillMode(), top);

    // Back to the rule they shared, when the two records are equal again.
    fillRuleFromTheShapesMenu(shape(2));
    ASSERT_EQ(shape(2)->FillMode(), below);
    const std::string again = drawing();
    undo();
    EXPECT_EQ(drawing(), ruled);
    redo();
    EXPECT_EQ(drawing(), again);
}

// ---------------------------------------------------------------- where the history begins and ends

TEST_F(UndoKeepsChanges, AtTheFirstSnapshotUndoRecordsTheChangeBeforeItStepsBack)
{
    const QString plan = path("plan.qrvl");
    writeDrawing(plan, {QRect(QPoint(100, 100), QPoint(300, 250))});
    dialogs->answerFiles({plan});
    trigger("mnuFileOpen");
    ASSERT_EQ(shapeCount(), 1);
    const std::string opened = drawing();
    EXPECT_TRUE(undoShownOff());

    fillFromTheStrip(shape(1));
    const std::string filled = drawing();
    EXPECT_TRUE(canUndo());
    undo();
    EXPECT_EQ(drawing(), opened);
    EXPECT_TRUE(undoShownOff());
    EXPECT_TRUE(canRedo());
    redo();
    EXPECT_EQ(drawing(), filled);
    EXPECT_EQ(undoCount(), 2);

    // Opening again starts a history with nothing to record.
    penFromTheStrip(shape(1));
    prompter->answer(mb::No);
    dialogs->answerFiles({plan});
    trigger("mnuFileOpen");
    EXPECT_EQ(drawing(), opened);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_TRUE(undoShownOff());
    undo();
    EXPECT_EQ(drawing(), opened);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(UndoKeepsChanges, AChangeAfterUndoEndsWhatRedoOffered)
{
    drawnRectangle();
    drawRectangle({400, 400}, {500, 450});
    ASSERT_EQ(shapeCount(), 2);
    undo();
    ASSERT_EQ(shapeCount(), 1);
    ASSERT_TRUE(canRedo());

    fillFromTheStrip(shape(1));
    const std::string filled = drawing();
    EXPECT_TRUE(redoShownOff());
    // Redo has nothing to bring back that would drop the fill.
    redo();
    EXPECT_EQ(drawing(), filled);

    undo();
    EXPECT_NE(drawing(), filled);
    EXPECT_EQ(shapeCount(), 1);
    redo();
    EXPECT_EQ(drawing(), filled);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(undoCount(), 3);
}

TEST_F(UndoKeepsChanges, TheRecordedChangeKeepsTheHistoryWithinItsLimits)
{
    drawnRectangle();
    // A history as full as it may be: the recorded change pushes the oldest out.
    while (undoCount() < Document::MaxUndoStates) Document::SaveUndoState();
    w->TheCanvas_EnableMenusForSelection();
    const std::string before = drawing();
    fillFromTheStrip(shape(1));
    const std::string after = drawing();
    undo();
    EXPECT_EQ(drawing(), before);
    EXPECT_LE(undoCount(), Document::MaxUndoStates);
    redo();
    EXPECT_EQ(drawing(), after);

    // A memory budget that holds one snapshot: Undo records the change and
    // has nothing older to go back to, so the drawing stays as it is.
    Document::UndoList->SetBudget(1);
    penFromTheStrip(shape(1));
    const std::string penned = drawing();
    undo();
    EXPECT_EQ(drawing(), penned);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_TRUE(undoShownOff());
    EXPECT_TRUE(redoShownOff());
}

// ---------------------------------------------------------------- the drawing tool after Undo and Redo

TEST_F(UndoKeepsChanges, TheChosenToolDrawsAfterUndoAndAfterRedo)
{
    const struct {
        int button;
        int kind;
    } tools[] = {{8, 4}, {10, 5}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.button);
        const int start = shapeCount();
        drawRectangle({100, 100}, {300, 250});
        ASSERT_EQ(shapeCount(), start + 1);

        // Chosen, then Undo: the next drag draws with the tool.
        clickButton(w->drawToolbar, tool.button);
        undo();
        EXPECT_EQ(shapeCount(), start);
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(tool.button));
        drag({400, 300}, {550, 420});
        click(700, 600);
        ASSERT_EQ(shapeCount(), start + 1);
        EXPECT_EQ(lastShape()->TypeDraw(), tool.kind);

        // Chosen, then Undo and Redo: the same.
        clickButton(w->drawToolbar, tool.button);
        undo();
        redo();
        EXPECT_EQ(shapeCount(), start + 1);
        drag({400, 450}, {550, 560});
        click(700, 650);
        ASSERT_EQ(shapeCount(), start + 2);
        EXPECT_EQ(lastShape()->TypeDraw(), tool.kind);
        EXPECT_TRUE(w->drawToolbar->IsButtonChecked(1));
    }
}
