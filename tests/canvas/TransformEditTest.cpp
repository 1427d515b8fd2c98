// Transformations of the selection (directly and from the transform panel),
// clearing them, and the edit commands through the clipboard's text.
#include "CanvasFixture.h"

#include "panels/RecordInsertHooks.h"
#include "panels/SymbolsWindow.h"
#include "panels/TransformPanel.h"
#include "platform/sys/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <limits>

using namespace canvastest;

class TransformEdit : public CanvasFixture {
protected:
    void select(const Document::ShapePtr& s, bool current = true)
    {
        Document::SelectObject(s);
        if (current) {
            canvas->Obj = s;
            canvas->XminBox = float(boundOf(*s).left());
            canvas->YminBox = float(boundOf(*s).top());
            canvas->XmaxBox = float(boundOf(*s).right());
            canvas->YmaxBox = float(boundOf(*s).bottom());
        }
    }
};

TEST_F(TransformEdit, ThePanelScalesSkewsRotatesMovesAndMirrors)
{
    TransformPanel panel;
    canvas->ConnectTransformPanel(&panel);
    const auto a = addRectangle(0, 0, 100, 50);
    const auto b = addRectangle(200, 0, 300, 50);
    const auto locked = addRectangle(0, 100, 100, 150);
    locked->SetObjLock(true);
    select(a);
    select(b, false);
    select(locked, false);

    // 50 % about the box centre (the current shape's box): the locked one
    // stays. The points are rounded halves to even: 12.5 to 12, 37.5 to 38.
    float x = 50, y = 50;
    emit panel.TransformScale(x, y);
    EXPECT_EQ(boundOf(*a), QRectF(25, 12, 50, 26));
    EXPECT_EQ(boundOf(*locked), QRectF(0, 100, 100, 50));
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    EXPECT_TRUE(host.events.contains("MsgControl Scale X:50.0 Y:50.0"));

    // The matrices compose before the points are rounded: 12.5 - 5 is 7.5, so 8.
    float dx = 10, dy = -5;
    emit panel.TransformMove(dx, dy);
    EXPECT_EQ(boundOf(*a).topLeft(), QPointF(35, 8));

    // 90 degrees turns clockwise about the centre of the current shape's box.
    float angle = 90, l = 0, t = 0, r = 0, bt = 0;
    emit panel.TransformRotate(angle, l, t, r, bt);
    EXPECT_NEAR(a->Angle(), 90, 1e-4);
    EXPECT_EQ(boundOf(*a).size(), QSizeF(25, 50));
    emit panel.TransformRotate(angle, l, t, r, bt);
    EXPECT_NEAR(a->Angle(), 180, 1e-4);

    // The skew the panel sends is 100 plus what the user typed.
    const QRectF before = boundOf(*a);
    float sx = 100, sy = 100;
    emit panel.TransformSkew(sx, sy);
    EXPECT_EQ(boundOf(*a), before);

    // Mirror: no direction does nothing; one flag turns upside down and a
    // second mirror with it restores the shapes.
    short none = 0, up = 1;
    const int dirty = host.only("SetDirty").size();
    emit panel.TransformMirror(none, none);
    EXPECT_EQ(host.only("SetDirty").size(), dirty);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    a->StartBound(x0, y0);
    emit panel.TransformMirror(up, none);
    EXPECT_EQ(boundOf(*a), before);
    emit panel.TransformMirror(up, none);
    a->StartBound(x1, y1);
    EXPECT_EQ(QPointF(x1, y1), QPointF(x0, y0));
}

TEST_F(TransformEdit, NothingToTransformChangesNothing)
{
    const auto a = addRectangle(0, 0, 100, 50);
    float x = 200, y = 200;
    canvas->ScaleSelection(x, y); // nothing selected
    EXPECT_EQ(boundOf(*a), QRectF(0, 0, 100, 50));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(host.events.contains("MsgControl Scale X:200.0 Y:200.0"));

    a->SetObjLock(true);
    select(a);
    canvas->MoveSelection(5, 5);
    short up = 1, none = 0;
    canvas->MirrorSelection(up, none);
    EXPECT_EQ(boundOf(*a), QRectF(0, 0, 100, 50));
    EXPECT_TRUE(host.only("SetDirty").isEmpty());

    // Values no page can hold move nothing either.
    a->SetObjLock(false);
    float huge = std::numeric_limits<float>::infinity(), one = 100;
    canvas->ScaleSelection(huge, one);
    canvas->MoveSelection(std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(boundOf(*a), QRectF(0, 0, 100, 50));

    // A zero move of an unlocked shape is still a move.
    canvas->MoveSelection(0, 0);
    EXPECT_EQ(host.only("SetDirty").size(), 1);
}

TEST_F(TransformEdit, ClearTransformResetsSelectedShapesLockedOnesToo)
{
    const auto a = addRectangle(0, 0, 100, 50);
    select(a);
    canvas->RotateSelection(30, 0, 0, 100, 50);
    canvas->RotateSelection(200, 0, 0, 100, 50);
    EXPECT_NEAR(a->Angle(), 230, 1e-4);
    a->SetObjLock(true);
    host.events.clear();
    canvas->ClearTransform();
    EXPECT_EQ(boundOf(*a), QRectF(0, 0, 100, 50));
    EXPECT_EQ(a->Angle(), 0);
    EXPECT_EQ(host.only("SetDirty").size(), 1);

    // Nothing selected: no change of the drawing.
    Document::DeselectAll();
    host.events.clear();
    canvas->ClearTransform();
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(TransformEdit, CopyAndPasteAddAnIdenticalShapeOnTop)
{
    const auto a = addRectangle(10, 10, 60, 40);
    select(a);
    canvas->CopyObject();
    EXPECT_EQ(platform::sys::Clipboard::text(), a->Serialization());
    EXPECT_EQ(canvas->OwnClipboardText(), a->Serialization());
    // Copying changes nothing in the drawing.
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_FALSE(Document::IsDirty);

    canvas->PasteObject();
    ASSERT_EQ(shapeCount(), 2);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(1), a); // the shape there is stays
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(2)->Serialization(), a->Serialization());
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    EXPECT_EQ(canvas->Obj, a);
}

// Cut keeps every shape it takes away, in stacking order, whichever of them
// is current: Paste gives them all back.
TEST_F(TransformEdit, CutTakesEverySelectedShapeAndKeepsThemAll)
{
    const auto a = addRectangle(10, 10, 60, 40);
    const auto b = addRectangle(100, 10, 160, 40);
    const auto c = addRectangle(200, 10, 260, 40);
    select(b);
    select(c, false);
    select(a, false);
    canvas->CutObject();
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_EQ(platform::sys::Clipboard::text(),
              a->Serialization() + "\r\n" + b->Serialization() + "\r\n" + c->Serialization());
    // The shapes that left the drawing are neither selected nor current.
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_TRUE(Document::Selection.IsEmpty());
    canvas->PasteObject();
    ASSERT_EQ(shapeCount(), 3);
    EXPECT_EQ(boundOf(*Document::TheScene->SceneObjects.Item(1)), boundOf(*a));
    EXPECT_EQ(boundOf(*Document::TheScene->SceneObjects.Item(2)), boundOf(*b));
    EXPECT_EQ(boundOf(*Document::TheScene->SceneObjects.Item(3)), boundOf(*c));

    // Cut with neither a selection nor a current shape does nothing.
    host.events.clear();
    canvas->CutObject();
    EXPECT_EQ(shapeCount(), 3);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(TransformEdit, PastingWhatIsNoDrawingAddsNothingAndChangesNothing)
{
    const auto a = addRectangle(10, 10, 60, 40);
    const QString before = sceneText();
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"foreign text", QStringLiteral("Dear user, (this is a letter) with Text in it")},
        {"a record with bad values", QStringLiteral("Polyline( IsClosed(False) PolyDraw( NumPoints(abc) X(1)))")},
        {"a huge text", QString(2'000'000, u'x')},
    };
    prompter->strict = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::sys::Clipboard::setText(c.text);
        host.events.clear();
        canvas->PasteObject();
        EXPECT_EQ(sceneText(), before);
        EXPECT_TRUE(host.only("SetDirty").isEmpty());
    }
    // A picture on the clipboard: no text, nothing added.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    platform::sys::Clipboard::setImage(picture);
    canvas->PasteObject();
    EXPECT_EQ(sceneText(), before);

    // Of a record with one good and one bad shape, the good one comes in.
    platform::sys::Clipboard::setText(a->Serialization() + QStringLiteral("\r\nPicture(  IsBox(True) Picture( TypeDraw(10) "
                                                                          "NumPoints(1) X(0) Y(0) P(6)\r\n Image (\r\n!!\r\n )))"));
    canvas->PasteObject();
    EXPECT_EQ(shapeCount(), 2);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(1), a);
}

TEST_F(TransformEdit, InsertedRecordsLeaveTheClipboardAlone)
{
    platform::sys::Clipboard::setText(QStringLiteral("the user's own words"));
    ASSERT_EQ(RecordInsert::Hooks(), canvas);
    const QString record = SymbolsWindow::SymbolPathRecord({0, 10, 10}, {0, 0, 10}, {6, 2, 2}, 2);
    RecordInsert::Hooks()->InsertRecordText(record);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(platform::sys::Clipboard::text(), "the user's own words");
    EXPECT_EQ(host.only("SetDirty").size(), 1);

    canvas->ClearObject();
    EXPECT_EQ(platform::sys::Clipboard::text(), "");
}

TEST_F(TransformEdit, ThePictureOfTheCurrentPictureShape)
{
    const auto rect = addRectangle(10, 10, 60, 40);
    canvas->Obj = rect;
    EXPECT_TRUE(canvas->ObjPicture().isNull());
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    canvas->SetObjPicture(platform::gdi::Picture::fromImage(img));
    EXPECT_TRUE(host.only("SetDirty").isEmpty()); // not a picture shape

    rect->SetTypeDraw(10);
    canvas->SetObjPicture(platform::gdi::Picture::fromImage(img));
    EXPECT_EQ(canvas->ObjPicture().pixelSize(), QSize(3, 2));
    EXPECT_EQ(host.only("SetDirty").size(), 1);
}
