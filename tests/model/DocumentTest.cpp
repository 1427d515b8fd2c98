// Document state: the selection routines, committing a shape, the undo list,
// removing the selection, the style setters and the small shared helpers.
#include "DocumentFixture.h"
#include "FakeShape.h"
#include "model/zrvDraw.h"

#include <QStringList>
#include <gtest/gtest.h>

using ModZorvan::ShapePtr;

namespace {

// Records every call of the canvas and the main window with the state the
// model had at that moment.
struct HookLog : CanvasHooks, MainWindowHooks {
    QStringList calls;

    void note(const char* what)
    {
        calls << QStringLiteral("%1 sel=%2 undo=%3 dirty=%4")
                     .arg(QLatin1StringView(what))
                     .arg(ModZorvan::Selection.Count())
                     .arg(ModZorvan::UndoIndex)
                     .arg(ModZorvan::IsDirty ? 1 : 0);
    }

    platform::Surface* PicCanvas() override { return nullptr; }
    void SelectTool(short) override { note("SelectTool"); }
    QString Pattern() const override { return QString(); }
    void SetPattern(const QString&) override {}
    void Redraw() override { note("Redraw"); }
    void NewDraw(bool) override { note("NewDraw"); }
    void PrepareToEdit() override { note("PrepareToEdit"); }

    void DrawControl1_EnableMenusForSelection() override { note("EnableMenusForSelection"); }
    void SelectArrowTool() override { note("SelectArrowTool"); }
    void ShowModified() override { note("ShowModified"); }
};

std::shared_ptr<FakeShape> fake(const char* label)
{
    auto f = std::make_shared<FakeShape>();
    f->textDraw = QString::fromLatin1(label);
    return f;
}

QString labelsOf(const ModZorvan::ShapeCollection& list)
{
    QString out;
    for (const ShapePtr& s : list) out += s->TextDraw();
    return out;
}

void startUndoList()
{
    ModZorvan::UndoList = std::make_shared<UndoHistory>();
    ModZorvan::UndoIndex = 0;
    ModZorvan::SaveUndoState();
}

} // namespace

using DocumentTest = DocumentFixture;

TEST_F(DocumentTest, SelectingTwiceListsTheShapeOnce)
{
    auto a = fake("A"), b = fake("B");
    ModZorvan::SelectObject(a);
    ModZorvan::SelectObject(a);
    ModZorvan::SelectForEdit(b);
    ModZorvan::SelectForEdit(b);
    EXPECT_EQ(labelsOf(ModZorvan::Selection), "AB");
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->editPoint);
    EXPECT_FALSE(b->selected);

    ModZorvan::DeselectAll();
    EXPECT_TRUE(ModZorvan::Selection.IsEmpty());
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->editPoint);
}

TEST_F(DocumentTest, DeselectObjectRemovesOnlyTheFirstOccurrence)
{
    auto a = fake("A"), b = fake("B");
    ModZorvan::Selection = {a, b, a};
    a->selected = true;
    ModZorvan::DeselectObject(a);
    EXPECT_EQ(labelsOf(ModZorvan::Selection), "BA");
    EXPECT_FALSE(a->selected);

    auto c = fake("C");
    c->selected = true;
    ModZorvan::DeselectObject(c); // not listed: only its flag goes
    EXPECT_FALSE(c->selected);
    EXPECT_EQ(labelsOf(ModZorvan::Selection), "BA");
}

TEST_F(DocumentTest, AddObjectCommitsInOrderAndMarksTheDrawingModified)
{
    HookLog log;
    ModZorvan::SetCanvasHooks(&log);
    ModZorvan::SetMainWindowHooks(&log);
    startUndoList();
    ASSERT_EQ(ModZorvan::UndoIndex, 1);

    auto old = fake("A");
    ModZorvan::TheScene->SceneObjects.Add(old);
    ModZorvan::SelectObject(old);
    auto tool = fake("B");
    ModZorvan::ToolObject = tool;

    ModZorvan::AddObject(tool);

    EXPECT_EQ(log.calls, (QStringList{
                             "SelectArrowTool sel=0 undo=1 dirty=0",
                             "EnableMenusForSelection sel=0 undo=2 dirty=0",
                             "Redraw sel=0 undo=2 dirty=0",
                             "ShowModified sel=0 undo=2 dirty=1",
                         }));
    EXPECT_EQ(ModZorvan::ToolObject, nullptr);
    EXPECT_FALSE(old->selected);
    EXPECT_EQ(ModZorvan::TheScene->SceneObjects.Count(), 2);
    EXPECT_EQ(ModZorvan::TheScene->SceneObjects.Item(2), tool); // on top
    EXPECT_EQ(ModZorvan::UndoList->Count(), 2);
    EXPECT_EQ(ModZorvan::UndoList->Item(2), ModZorvan::TheScene->Serialization());
    EXPECT_TRUE(ModZorvan::IsDirty);
}

TEST_F(DocumentTest, AddObjectWorksWithoutRegisteredWindows)
{
    auto p = std::make_shared<zrvDraw>();
    ModZorvan::AddObject(p);
    EXPECT_EQ(ModZorvan::TheScene->SceneObjects.Count(), 1);
    EXPECT_TRUE(ModZorvan::IsDirty);
    EXPECT_EQ(ModZorvan::UndoList, nullptr); // no list yet: no snapshot
}

TEST_F(DocumentTest, UndoPushDropsRedoEntriesAndKeepsAtMost500)
{
    // No list: nothing happens.
    ModZorvan::SaveUndoState();
    EXPECT_EQ(ModZorvan::UndoIndex, 0);

    // Five snapshots, two undos, then a push: the first two and the new one.
    startUndoList();
    for (int i = 2; i <= 5; ++i) {
        ModZorvan::TheScene->SceneObjects.Add(fake("x"));
        ModZorvan::SaveUndoState();
    }
    ASSERT_EQ(ModZorvan::UndoList->Count(), 5);
    const QString first = ModZorvan::UndoList->Item(1), second = ModZorvan::UndoList->Item(2);
    ModZorvan::UndoIndex = 2;
    ModZorvan::SaveUndoState();
    EXPECT_EQ(ModZorvan::UndoList->Count(), 3);
    EXPECT_EQ(ModZorvan::UndoIndex, 3);
    EXPECT_EQ(ModZorvan::UndoList->Item(1), first);
    EXPECT_EQ(ModZorvan::UndoList->Item(2), second);

    // Pushes up to 500 keep everything; the 501st drops the 50 oldest.
    auto marker = fake("m");
    ModZorvan::TheScene->SceneObjects = {marker};
    startUndoList();
    for (int i = 2; i <= 500; ++i) {
        marker->serialization = QString::number(i);
        ModZorvan::SaveUndoState();
    }
    EXPECT_EQ(ModZorvan::UndoList->Count(), 500);
    EXPECT_EQ(ModZorvan::UndoIndex, 500);
    marker->serialization = QStringLiteral("501");
    ModZorvan::SaveUndoState();
    EXPECT_EQ(ModZorvan::UndoList->Count(), 451);
    EXPECT_EQ(ModZorvan::UndoIndex, 451);
    EXPECT_EQ(ModZorvan::UndoList->Item(1), "Scene(\r\n  51\r\n  )");
    EXPECT_EQ(ModZorvan::UndoList->Item(451), "Scene(\r\n  501\r\n  )");
}

TEST_F(DocumentTest, AChangeWithoutASnapshotOffersUndoAndEndsRedo)
{
    // No list: nothing to undo, whatever changed.
    ModZorvan::NoteChangeWithoutSnapshot();
    EXPECT_FALSE(ModZorvan::CanUndo());
    EXPECT_FALSE(ModZorvan::CanRedo());

    // At the first snapshot, a change is what Undo can take back.
    startUndoList();
    EXPECT_FALSE(ModZorvan::ChangedSinceSnapshot);
    EXPECT_FALSE(ModZorvan::CanUndo());
    ModZorvan::NoteChangeWithoutSnapshot();
    EXPECT_TRUE(ModZorvan::CanUndo());
    ModZorvan::SaveUndoState();
    EXPECT_FALSE(ModZorvan::ChangedSinceSnapshot);
    EXPECT_EQ(ModZorvan::UndoIndex, 2);

    // After a step back, a change drops the snapshots Redo offered.
    ModZorvan::UndoIndex = 1;
    EXPECT_TRUE(ModZorvan::CanRedo());
    ModZorvan::NoteChangeWithoutSnapshot();
    EXPECT_FALSE(ModZorvan::CanRedo());
    EXPECT_TRUE(ModZorvan::CanUndo());
    EXPECT_EQ(ModZorvan::UndoList->Count(), 1);
}

TEST_F(DocumentTest, RemovingTheSelectionLeavesNothingPointingAtRemovedShapes)
{
    auto a = fake("A"), b = fake("B"), c = fake("C");
    ModZorvan::TheScene->SceneObjects = {a, b, c};
    ModZorvan::RemoveSelected(); // nothing selected: nothing happens
    EXPECT_EQ(ModZorvan::TheScene->SceneObjects.Count(), 3);

    ModZorvan::SelectObject(c);
    ModZorvan::SelectObject(a);
    ModZorvan::RemoveSelected();
    EXPECT_EQ(labelsOf(ModZorvan::TheScene->SceneObjects), "B");
    EXPECT_TRUE(ModZorvan::Selection.IsEmpty());
    EXPECT_FALSE(a->selected);

    // After the drawing was rebuilt the selection forgets shapes that left it.
    ModZorvan::SelectObject(b);
    ModZorvan::SelectForEdit(a);
    ModZorvan::ForgetRemovedShapes();
    EXPECT_EQ(labelsOf(ModZorvan::Selection), "B");
    EXPECT_FALSE(a->editPoint);
}

TEST_F(DocumentTest, FindObjectAtAsksTheRoot)
{
    EXPECT_EQ(ModZorvan::FindObjectAt(5, 5), nullptr);
    ModZorvan::TheScene = nullptr;
    EXPECT_EQ(ModZorvan::FindObjectAt(5, 5), nullptr);
}

TEST_F(DocumentTest, StyleSettersReachOnlyFlaggedShapes)
{
    auto sel = fake("S"), edit = fake("E"), neither = fake("N");
    sel->selected = true;
    edit->editPoint = true;
    ModZorvan::Selection = {sel, edit, neither};

    ModZorvan::SetSelectionFillColor(255, 1);
    ModZorvan::SetSelectionFillColor(0xFF00, 2);
    ModZorvan::SetSelectionForeColor(0x123456);
    ModZorvan::SetSelectionFillStyle(6);
    ModZorvan::SetSelectionBlend(128);
    ModZorvan::SetSelectionDrawWidth(4);
    ModZorvan::SetSelectionDrawStyle(3);
    ModZorvan::SetSelectionPattern(QStringLiteral("dots.bmp"));
    ModZorvan::SetSelectionGradient(11);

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
    for (auto [text, expected] : cases) EXPECT_EQ(ModZorvan::IsDrawingText(QString::fromLatin1(text)), expected) << text;
    zrvScene empty;
    EXPECT_FALSE(ModZorvan::IsDrawingText(empty.Serialization()));
}

TEST_F(DocumentTest, PickColorKeepsTheColourOnCancel)
{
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
    EXPECT_FALSE(ModZorvan::PickColor(nullptr, colour)); // no dialog registered
    EXPECT_EQ(colour, 0x0000FF);

    ModZorvan::SetColorDialogHooks(&dialog);
    dialog.cancel = true;
    EXPECT_FALSE(ModZorvan::PickColor(nullptr, colour));
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(dialog.offered, 0x0000FF);
    EXPECT_FALSE(dialog.centredOnOwner); // centred on the screen

    dialog.cancel = false;
    EXPECT_TRUE(ModZorvan::PickColor(nullptr, colour));
    EXPECT_EQ(colour, 0x00FF00);
}
