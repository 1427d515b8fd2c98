// The object menu's commands on the current shape: the conversion to a
// general path, the fill rule and the property box.
#include "CanvasFixture.h"

#include "platform/sys/Clipboard.h"
#include "platform/ui/PopupMenu.h"
#include "shapes/PolylineShape.h"

using namespace canvastest;

class ObjectMenu : public CanvasFixture {};

TEST_F(ObjectMenu, ARectangleBecomesAPathInItsPlaceWithItsStyle)
{
    // A second shape that stays, so the test can see that only the converted shape is replaced and
    // that the order of the scene's list survives.
    const auto keep = addRectangle(300, 10, 350, 40);
    const auto rect = addRectangle(10, 10, 60, 40);
    // The style set here shows up in the record as decimal numbers: 0x0000FF is ForeColor(255) and
    // 0x00FF00 is FillColor(65280).
    rect->SetForeColor(0x0000FF);
    rect->SetFillStyle(0);
    rect->SetFillColor(0x00FF00);
    Document::SelectObject(keep);
    Document::SelectObject(rect);
    // MakeCurve takes no shape and converts the canvas's current object, which is set here.
    canvas->Obj = rect;
    // Moving by (5, 7) puts the corner at (10 + 5, 10 + 7) = (15, 17), which the record's points
    // and the new path's bound must both show.
    canvas->MoveSelection(5, 7);
    // Cleared so that the SetDirty count at the end sees only the conversion.
    host.events.clear();
    // A known text, so the test can tell afterwards that the conversion did not go through the
    // clipboard.
    platform::sys::Clipboard::setText(QStringLiteral("the user's clipboard"));

    const QString record = DrawControl::CurveRecord(*rect);
    EXPECT_TRUE(record.startsWith("PolyDraw(PolyDraw( DrawWidth(1) DrawStyle(0) ForeColor(255) FillColor(65280)"));
    // The record's transformation is the identity because the move is already in the points; five
    // points for four corners, the first repeated as the last.
    EXPECT_TRUE(record.contains("\rTransformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(5)"));
    // The transformed points: the curve stays where the shape was moved to.
    EXPECT_TRUE(record.contains("\r\n    X(15) Y(17) P(6)\r\n    X(65) Y(17) P(2)"));
    EXPECT_TRUE(record.endsWith("\r\n    X(15) Y(17) P(3)))"));

    canvas->MakeCurve();
    ASSERT_EQ(shapeCount(), 2);
    // Positions count from 1; the path is at position 2, where the rectangle was, rather than on
    // top of the old list.
    const auto path = Document::TheScene->SceneObjects.Item(2);
    EXPECT_NE(path, rect);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(1), keep); // only the converted shape left
    EXPECT_TRUE(std::dynamic_pointer_cast<PolylineShape>(path));
    EXPECT_EQ(path->TypeDraw(), 9);
    // 50 by 30 is the original 10..60 by 10..40 rectangle, shifted to (15, 17).
    EXPECT_EQ(boundOf(*path), QRectF(15, 17, 50, 30));
    EXPECT_EQ(path->ForeColor(), 0x0000FF);
    EXPECT_EQ(path->FillColor(), 0x00FF00);
    // The new path becomes the current object and is selected in place of the old shape.
    EXPECT_EQ(canvas->Obj, path);
    EXPECT_TRUE(path->Selected());
    // One step for the conversion, so that one Undo brings the shape back;
    // the clipboard untouched.
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    EXPECT_EQ(platform::sys::Clipboard::text(), "the user's clipboard");
}

TEST_F(ObjectMenu, KindsWithoutAConversionAndLockedShapes)
{
    const auto rect = addRectangle(10, 10, 60, 40);
    rect->SetObjLock(true);
    EXPECT_TRUE(DrawControl::CurveRecord(*rect).contains(" ObjLock(True)"));
    canvas->Obj = rect;
    // Whatever MakeCurve does with a locked shape, the shape at position 1 afterwards still
    // carries the lock.
    canvas->MakeCurve();
    EXPECT_TRUE(Document::TheScene->SceneObjects.Item(1)->ObjLock());

    // A text frame has no conversion.
    const auto frame = addRectangle(100, 10, 160, 40);
    frame->SetTypeDraw(11);
    canvas->Obj = frame;
    // Cleared so that an empty list shows MakeCurve raised no event for this kind.
    host.events.clear();
    canvas->MakeCurve();
    EXPECT_EQ(shapeCount(), 2);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(ObjectMenu, FillRuleAndPropertyBox)
{
    const auto rect = addRectangle(10, 20, 110, 70);
    canvas->Obj = rect;
    // Baseline for the repaints caused by the two SetObjFillMode calls.
    const int painted = canvas->RedrawCount();
    canvas->SetObjFillMode(2);
    EXPECT_EQ(rect->FillMode(), 2);
    // The fill rule marks the document dirty directly, without the SetDirty event that the
    // conversion raises.
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    canvas->SetObjFillMode(2); // the same rule still repaints
    // Each call repaints once, even when the rule is unchanged, so the count is painted + 2.
    EXPECT_EQ(canvas->RedrawCount(), painted + 2);

    // The answer is queued before the property box opens, because the prompter is asked while
    // ShowObjProperties runs.
    prompter->answer(platform::mb::OK);
    canvas->ShowObjProperties();
    const QStringList lines = prompter->requests.last().text.split(u'\r');
    ASSERT_EQ(lines.size(), 11);
    // The first two lines give the rectangle's corners as added, (10, 20) and (110, 70); Max
    // Points matches the five points in its record.
    EXPECT_EQ(lines[0], "StartX: 10 - StartY: 20");
    EXPECT_EQ(lines[1], "EndX: 110 - EndY: 70");
    EXPECT_EQ(lines[2], "Max Points: 5");
    EXPECT_EQ(lines[6], "FillMode: 2");
    EXPECT_EQ(lines[10], "Pattern:");
    EXPECT_EQ(prompter->requests.last().style, platform::mb::OKOnly + platform::mb::Information);
}

TEST_F(ObjectMenu, ARightPressOffersWhatTheShapeCanDo)
{
    const auto rect = addRectangle(10, 10, 60, 40);
    // A drag with tool 9 adds a second shape at position 2; tool 1 is chosen again for the
    // right-clicks.
    canvas->SelectTool(9);
    drag({{200, 100}, {230, 100}});
    const auto polygon = Document::TheScene->SceneObjects.Item(2);
    canvas->SelectTool(1);

    QStringList shown;
    int answer = 0;
    // The chooser records the texts of the non-separator items and marks the greyed ones. It
    // returns `answer`, which is read by reference each time a menu opens. installChooser hands
    // back the previous chooser, and the test restores it at the end.
    const auto previous = platform::PopupMenu::installChooser([&](const QList<platform::PopupMenu::Item>& items) {
        shown.clear();
        for (const auto& item : items) {
            if (item.separator) continue;
            shown << item.text + (item.grayed ? QStringLiteral(" (grey)") : QString());
        }
        return answer;
    });
    // (10, 25) lies on the rectangle's left edge, between its top at 10 and its bottom at 40.
    click(10, 25, Qt::RightButton);
    EXPECT_EQ(canvas->Obj, rect);
    EXPECT_FALSE(rect->Selected()); // the right button picks without selecting
    // For the rectangle, Make Curve is offered and FillMode is greyed; UnLock is greyed because
    // the shape is not locked.
    EXPECT_EQ(shown, QStringList({"Clear Transform", "Make Curve", "FillMode (grey)", "Lock", "UnLock (grey)", "Property"}));

    click(230, 100, Qt::RightButton);
    EXPECT_EQ(canvas->Obj, polygon);
    // The drawn polygon gets no Make Curve, but it gets an enabled FillMode and Edit points.
    EXPECT_EQ(shown, QStringList({"Clear Transform", "FillMode", "Lock", "UnLock (grey)", "Edit points", "Property"}));

    // Lock from the menu, then UnLock.
    answer = 5;
    click(230, 100, Qt::RightButton);
    EXPECT_TRUE(polygon->ObjLock());
    EXPECT_TRUE(canvas->LockObject());
    answer = 6;
    click(230, 100, Qt::RightButton);
    // shown holds the menu as it opened, before UnLock was picked: Lock was greyed then because
    // the polygon was locked.
    EXPECT_TRUE(shown.contains("Lock (grey)"));
    EXPECT_FALSE(polygon->ObjLock());
    EXPECT_FALSE(canvas->LockObject());
    platform::PopupMenu::installChooser(previous);
}
