// Document state: the selection routines, committing a shape, the undo list,
// removing the selection, the style setters and the small shared helpers.
#include "DocumentFixture.h"
#include "FakeShape.h"
#include "model/PathShape.h"

#include <QStringList>
#include <gtest/gtest.h>

using Document::ShapePtr;

namespace {

// Records every call of the canvas and the main window with the state the
// model had at that moment.
struct HookLog : CanvasHooks, MainWindowHooks {
    // Each entry is one hook call, with the selection count, undo index and dirty flag the model
    // had when it was made.
    QStringList calls;

    void note(const char* what)
    {
        calls << QStringLiteral("%1 sel=%2 undo=%3 dirty=%4")
                     .arg(QLatin1StringView(what))
                     .arg(Document::Selection.Count())
                     .arg(Document::UndoIndex)
                     .arg(Document::IsDirty ? 1 : 0);
    }

    // Hooks whose calls these tests never check do nothing and return empty values.
    platform::Surface* PicCanvas() override { return nullptr; }
    void SelectTool(short) override { note("SelectTool"); }
    QString Pattern() const override { return QString(); }
    void SetPattern(const QString&) override {}
    void Redraw() override { note("Redraw"); }
    void NewDraw(bool) override { note("NewDraw"); }
    void PrepareToEdit() override { note("PrepareToEdit"); }

    void TheCanvas_EnableMenusForSelection() override { note("EnableMenusForSelection"); }
    void SelectArrowTool() override { note("SelectArrowTool"); }
    void ShowModified() override { note("ShowModified"); }
};

// The label becomes the shape's TextDraw, so that labelsOf can spell a list's order as a string: A
// then B gives "AB".
std::shared_ptr<FakeShape> fake(const char* label)
{
    auto f = std::make_shared<FakeShape>();
    f->textDraw = QString::fromLatin1(label);
    return f;
}

QString labelsOf(const Document::ShapeCollection& list)
{
    QString out;
    for (const ShapePtr& s : list) out += s->TextDraw();
    return out;
}

// The first SaveUndoState stores the starting snapshot, which leaves UndoIndex at 1.
void startUndoList()
{
    Document::UndoList = std::make_shared<UndoHistory>();
    Document::UndoIndex = 0;
    Document::SaveUndoState();
}

} // namespace

using DocumentTest = DocumentFixture;

// SelectObject sets the selected flag and SelectForEdit sets editPoint instead. A repeated call
// adds no second entry.
TEST_F(DocumentTest, SelectingTwiceListsTheShapeOnce)
{
    auto a = fake("A"), b = fake("B");
    Document::SelectObject(a);
    Document::SelectObject(a);
    Document::SelectForEdit(b);
    Document::SelectForEdit(b);
    EXPECT_EQ(labelsOf(Document::Selection), "AB");
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->editPoint);
    EXPECT_FALSE(b->selected);

    Document::DeselectAll();
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->editPoint);
}

TEST_F(DocumentTest, DeselectObjectRemovesOnlyTheFirstOccurrence)
{
    auto a = fake("A"), b = fake("B");
    // The list is set directly so that it can hold a twice, which the select routines would not
    // allow.
    Document::Selection = {a, b, a};
    a->selected = true;
    Document::DeselectObject(a);
    EXPECT_EQ(labelsOf(Document::Selection), "BA");
    EXPECT_FALSE(a->selected);

    auto c = fake("C");
    c->selected = true;
    Document::DeselectObject(c); // not listed: only its flag goes
    EXPECT_FALSE(c->selected);
    EXPECT_EQ(labelsOf(Document::Selection), "BA");
}

// AddObject clears the old selection and the tool shape, puts the shape in the scene and takes a
// snapshot. The log below pins the order of these steps against the window hooks.
TEST_F(DocumentTest, AddObjectCommitsInOrderAndMarksTheDrawingModified)
{
    HookLog log;
    Document::SetCanvasHooks(&log);
    Document::SetMainWindowHooks(&log);
    startUndoList();
    ASSERT_EQ(Document::UndoIndex, 1);

    auto old = fake("A");
    Document::TheScene->SceneObjects.Add(old);
    Document::SelectObject(old);
    auto tool = fake("B");
    Document::ToolObject = tool;

    Document::AddObject(tool);

    // The arrow tool is chosen before the snapshot, with the selection already cleared. The
    // snapshot raises the undo index to 2 before the menus and redraw. The dirty flag is set only
    // by the time ShowModified runs.
    EXPECT_EQ(log.calls, (QStringList{
                             "SelectArrowTool sel=0 undo=1 dirty=0",
                             "EnableMenusForSelection sel=0 undo=2 dirty=0",
                             "Redraw sel=0 undo=2 dirty=0",
                             "ShowModified sel=0 undo=2 dirty=1",
                         }));
    EXPECT_EQ(Document::ToolObject, nullptr);
    EXPECT_FALSE(old->selected);
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 2);
    // Collection indexes start at 1.
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(2), tool); // on top
    EXPECT_EQ(Document::UndoList->Count(), 2);
    // The new snapshot is the scene's serialization taken after the shape was added.
    EXPECT_EQ(Document::UndoList->Item(2), Document::TheScene->Serialization());
    EXPECT_TRUE(Document::IsDirty);
}

// The fixture registers no hooks and leaves UndoList null, so AddObject must commit without
// either.
TEST_F(DocumentTest, AddObjectWorksWithoutRegisteredWindows)
{
    auto p = std::make_shared<PathShape>();
    Document::AddObject(p);
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 1);
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_EQ(Document::UndoList, nullptr); // no list yet: no snapshot
}

TEST_F(DocumentTest, UndoPushDropsRedoEntriesAndKeepsAtMost500)
{
    // No list: nothing happens.
    Document::SaveUndoState();
    EXPECT_EQ(Document::UndoIndex, 0);

    // Five snapshots, two undos, then a push: the first two and the new one.
    startUndoList();
    // Four more snapshots after the starting one make five.
    for (int i = 2; i <= 5; ++i) {
        Document::TheScene->SceneObjects.Add(fake("x"));
        Document::SaveUndoState();
    }
    ASSERT_EQ(Document::UndoList->Count(), 5);
    const QString first = Document::UndoList->Item(1), second = Document::UndoList->Item(2);
    // Setting the index back to 2 stands for two undos. The next push drops entries 3 to 5 and
    // appends one, so three are left.
    Document::UndoIndex = 2;
    Document::SaveUndoState();
    EXPECT_EQ(Document::UndoList->Count(), 3);
    EXPECT_EQ(Document::UndoIndex, 3);
    EXPECT_EQ(Document::UndoList->Item(1), first);
    EXPECT_EQ(Document::UndoList->Item(2), second);

    // Pushes up to 500 keep everything; the 501st drops the 50 oldest.
    auto marker = fake("m");
    Document::TheScene->SceneObjects = {marker};
    startUndoList();
    // Entry k holds the marker's serialization k for k from 2 up, so 499 pushes after the starting
    // snapshot make exactly 500.
    for (int i = 2; i <= 500; ++i) {
        marker->serialization = QString::number(i);
        Document::SaveUndoState();
    }
    EXPECT_EQ(Document::UndoList->Count(), 500);
    EXPECT_EQ(Document::UndoIndex, 500);
    marker->serialization = QStringLiteral("501");
    Document::SaveUndoState();
    // The push makes 501 entries and then drops the 50 oldest, leaving 451. The oldest kept is the
    // old entry 51, whose marker text was "51". The scene wraps each child on its own indented
    // line.
    EXPECT_EQ(Document::UndoList->Count(), 451);
    EXPECT_EQ(Document::UndoIndex, 451);
    EXPECT_EQ(Document::UndoList->Item(1), "Scene(\r\n  51\r\n  )");
    EXPECT_EQ(Document::UndoList->Item(451), "Scene(\r\n  501\r\n  )");
}

// NoteChangeWithoutSnapshot raises ChangedSinceSnapshot, so Undo can take back work that no
// snapshot holds yet.
TEST_F(DocumentTest, AChangeWithoutASnapshotOffersUndoAndEndsRedo)
{
    // No list: nothing to undo, whatever changed.
    Document::NoteChangeWithoutSnapshot();
    EXPECT_FALSE(Document::CanUndo());
    EXPECT_FALSE(Document::CanRedo());

    // At the first snapshot, a change is what Undo can take back.
    startUndoList();
    EXPECT_FALSE(Document::ChangedSinceSnapshot);
    EXPECT_FALSE(Document::CanUndo());
    // At the only snapshot there is nothing older to go back to, so only the unsaved change makes
    // Undo possible.
    Document::NoteChangeWithoutSnapshot();
    EXPECT_TRUE(Document::CanUndo());
    Document::SaveUndoState();
    EXPECT_FALSE(Document::ChangedSinceSnapshot);
    EXPECT_EQ(Document::UndoIndex, 2);

    // After a step back, a change drops the snapshots Redo offered.
    Document::UndoIndex = 1;
    EXPECT_TRUE(Document::CanRedo());
    // The change cuts the list at the current index, so the count drops to 1. Undo stays possible
    // because of the unsaved change.
    Document::NoteChangeWithoutSnapshot();
    EXPECT_FALSE(Document::CanRedo());
    EXPECT_TRUE(Document::CanUndo());
    EXPECT_EQ(Document::UndoList->Count(), 1);
}

TEST_F(DocumentTest, RemovingTheSelectionLeavesNothingPointingAtRemovedShapes)
{
    auto a = fake("A"), b = fake("B"), c = fake("C");
    Document::TheScene->SceneObjects = {a, b, c};
    Document::RemoveSelected(); // nothing selected: nothing happens
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 3);

    Document::SelectObject(c);
    Document::SelectObject(a);
    // Both selected shapes go, whatever order they were selected in, and the selection empties
    // with their flags cleared.
    Document::RemoveSelected();
    EXPECT_EQ(labelsOf(Document::TheScene->SceneObjects), "B");
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_FALSE(a->selected);

    // After the drawing was rebuilt the selection forgets shapes that left it.
    Document::SelectObject(b);
    Document::SelectForEdit(a);
    // a was already removed from the scene, so it leaves the selection and loses its edit flag. b
    // is still in the scene and stays.
    Document::ForgetRemovedShapes();
    EXPECT_EQ(labelsOf(Document::Selection), "B");
    EXPECT_FALSE(a->editPoint);
}

TEST_F(DocumentTest, FindObjectAtAsksTheRoot)
{
    // An empty scene finds nothing, and a missing scene gives the same answer instead of failing.
    EXPECT_EQ(Document::FindObjectAt(5, 5), nullptr);
    Document::TheScene = nullptr;
    EXPECT_EQ(Document::FindObjectAt(5, 5), nullptr);
}

TEST_F(DocumentTest, StyleSettersReachOnlyFlaggedShapes)
{
    auto sel = fake("S"), edit = fake("E"), neither = fake("N");
    sel->selected = true;
    edit->editPoint = true;
    // neither is listed but has no flag set, so the setters must check each shape's flags rather
    // than its place in the list.
    Document::Selection = {sel, edit, neither};

    Document::SetSelectionFillColor(255, 1);
    // The second argument picks the colour slot: 1 is fillColor and 2 is fillColor2.
    Document::SetSelectionFillColor(0xFF00, 2);
    Document::SetSelectionForeColor(0x123456);
    Document::SetSelectionFillStyle(6);
    Document::SetSelectionBlend(128);
    Document::SetSelectionDrawWidth(4);
    Document::SetSelectionDrawStyle(3);
    Document::SetSelectionPattern(QStringLiteral("dots.bmp"));
    Document::SetSelectionGradient(11);

    for (const auto& s : {sel, edit}) {
        EXPECT_EQ(s->fillColor, 255);
        EXPECT_EQ(s->fillColor2, 0xFF00);
        EXPECT_EQ(s->foreColor, 0x123456);
        EXPECT_EQ(s->fillStyle, 6);
        EXPECT_EQ(s->blend, 128);
        EXPECT_EQ(s->drawWidth, 4);
        EXPECT_EQ(s->drawStyle, 3);
        EXPECT_EQ(s->pattern, "dots.bmp");
        EXPECT_EQ(s->gradient, 11);
    }
    // The unflagged shape keeps the FakeShape defaults of zero and an empty pattern.
    EXPECT_EQ(neither->fillColor, 0);
    EXPECT_EQ(neither->pattern, QString());
    EXPECT_EQ(neither->drawWidth, 0);
}

TEST_F(DocumentTest, DrawingTextIsRecognisedByItsRecordNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"Scene(\r\n  )", false},
        {"Curve(", false},
        {"some TextFrame", true},
        {"xPolyDrawx", true},
        {"RectAngle", true},
        {"rectangle", false},
        {"TextPath", true},
        {"Text", true},
        {"", false},
    };
    // Record names count anywhere in the text, as "xPolyDrawx" shows, and case matters, so
    // "rectangle" fails while "RectAngle" passes.
    for (auto [text, expected] : cases) EXPECT_EQ(Document::IsDrawingText(QString::fromLatin1(text)), expected) << text;
    ShapeGroup empty;
    // The scene wrapper alone, as an empty group serialises, is not drawing text.
    EXPECT_FALSE(Document::IsDrawingText(empty.Serialization()));
}

TEST_F(DocumentTest, PickColorKeepsTheColourOnCancel)
{
    // A stub dialog that records the colour PickColor offered and the centring it asked for, and
    // then either cancels or answers green.
    struct Dialog : ColorDialogHooks {
        bool cancel = false;
        int offered = -1;
        bool centredOnOwner = true;
        bool ChooseColor(QWidget*, bool centreOnOwner, int& colour) override
        {
            offered = colour;
            centredOnOwner = centreOnOwner;
            if (cancel) return false;
            colour = 0x00FF00;
            return true;
        }
    } dialog;

    int colour = 0x0000FF;
    // With no dialog registered, PickColor reports no choice and leaves the colour untouched.
    EXPECT_FALSE(Document::PickColor(nullptr, colour)); // no dialog registered
    EXPECT_EQ(colour, 0x0000FF);

    Document::SetColorDialogHooks(&dialog);
    dialog.cancel = true;
    // On cancel the caller's colour is kept, though the dialog was still offered it.
    EXPECT_FALSE(Document::PickColor(nullptr, colour));
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(dialog.offered, 0x0000FF);
    EXPECT_FALSE(dialog.centredOnOwner); // centred on the screen

    dialog.cancel = false;
    EXPECT_TRUE(Document::PickColor(nullptr, colour));
    EXPECT_EQ(colour, 0x00FF00);
}
