// The record texts an undo snapshot keeps hold their characters and little
// more: the room a record reserved while it was written goes back, but a
// picture's block stays the one the shape holds, never a copy.
#include "SceneFixture.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "model/UndoHistory.h"
#include "platform/gdi/Picture.h"
#include "shapes/ShapeFactory.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QString pathRecord(int kind, int n, const platform::gdi::Picture& picture = {})
{
    PathShape p;
    p.SetTypeDraw(kind);
    p.SetNumPoints(n);
    for (int i = 1; i <= n; ++i) {
        p.SetX(i, float(i * 3));
        p.SetY(i, float((i % 5) * 4));
        p.SetTypePoint(i, i == 1 ? 6 : 2);
    }
    p.SetPicture(picture);
    return p.Serialization();
}

class UndoSnapshotText : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Document::UndoList = Document::NewUndoList();
    }
};

} // namespace

TEST_F(UndoSnapshotText, HoldTheirTextWithoutTheRoomReservedAndShareThePictureBlock)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    const platform::gdi::Picture picture = platform::gdi::Picture::fromImage(image);
    // Few and many points, a general path on its own, and a picture.
    Document::TheScene->SetSerialization(
        QStringLiteral("RectAngle(  IsBox(False) ") + pathRecord(TypeDraw::RectAngle, 5) +
        QStringLiteral(")\r\n  Scribble(  IsBox(False) ") + pathRecord(TypeDraw::Scribble, 400) +
        QStringLiteral(")\r\n  ") + pathRecord(TypeDraw::PolyDraw, 2) +
        QStringLiteral("\r\n  Picture(  IsBox(False) ") + pathRecord(TypeDraw::Picture, 5, picture) + u')');
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 4);
    Document::SaveUndoState();
    Document::TheScene->SceneObjects.Item(2)->SetFillColor(0x0000FF);
    Document::SaveUndoState(); // the changed record is written again

    QString block;
    platform::Picture held;
    ASSERT_TRUE(Document::TheScene->SceneObjects.Item(4)->HeldPictureBlock(block, held));
    for (int step : {1, 2}) {
        const RecordText records = Document::UndoList->Pieces(step);
        bool blockShared = false;
        for (const QString& p : records.Pieces()) {
            EXPECT_LE(p.capacity(), p.size() + p.size() / 16 + 16) << step << ": " << p.left(40).toStdString();
            blockShared |= p.isSharedWith(block);
        }
        EXPECT_TRUE(blockShared) << step;
    }
    EXPECT_EQ(Document::UndoList->Item(2), Document::TheScene->Serialization());
}

namespace {

// A closed triangle as an ellipse's inner path, with `extra` items read after
// the rest (a later item wins).
QString innerPath(const QString& extra = {}, const QString& name = QStringLiteral("Polygon"))
{
    return name + QStringLiteral("( TypeDraw(5) DrawWidth(2) ForeColor(255) NumPoints(3) "
                          "X(1) Y(2) P(6) X(50) Y(60) P(2) X(90) Y(10) P(2) ") +
           extra + u')';
}

QString ellipseRecord(const QString& extra = {}, bool isBox = false)
{
    return QStringLiteral("Ellipse(  IsBox(") + (isBox ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(") ") + innerPath(extra) +
           u')';
}

} // namespace

// A snapshot writes one record for a run of children that write the same
// one; a child that differs from the one before it in any item its record
// holds writes its own.
TEST_F(UndoSnapshotText, ChildrenWritingTheSameRecordShareItAndNoOtherDoes)
{
    const QString base = ellipseRecord();
    const struct {
        const char* what;
        QString first, twin;
    } cases[] = {
        {"IsBox", base, ellipseRecord({}, true)},
        {"pen width", base, ellipseRecord(QStringLiteral("DrawWidth(3)"))},
        {"colour", base, ellipseRecord(QStringLiteral("FillColor2(7)"))},
        {"blend", base, ellipseRecord(QStringLiteral("Blend(40)"))},
        {"angle", base, ellipseRecord(QStringLiteral("Angle(10)"))},
        {"a point", base, ellipseRecord(QStringLiteral("NumPoints(3) X(1) Y(2) P(6) X(50) Y(60) P(2) X(90) Y(11) P(2)"))},
        {"a point type", base, ellipseRecord(QStringLiteral("NumPoints(3) X(1) Y(2) P(6) X(50) Y(60) P(2) X(90) Y(10) P(3)"))},
        {"fewer points", base, ellipseRecord(QStringLiteral("NumPoints(2) X(1) Y(2) P(6) X(50) Y(60) P(2)"))},
        {"matrix", base, ellipseRecord(QStringLiteral("Transformation(1 0 0 0 1 0 5 0 1 )"))},
        {"closed", base, ellipseRecord(QStringLiteral("IsClosed(True)"))},
        {"font name", base, ellipseRecord(QStringLiteral("Name(Courier)"))},
        {"pattern", base, ellipseRecord(QStringLiteral("Pattern(tiles.bmp)"))},
        {"text", base, ellipseRecord(QStringLiteral("TextDraw(hello)"))},
        {"bold", base, ellipseRecord(QStringLiteral("Bold(True)"))},
        {"inner kind", base, ellipseRecord(QStringLiteral("TypeDraw(4)"))},
        {"shape class", base, QStringLiteral("Scribble(  IsBox(False) ") + innerPath() + u')'},
        {"rectangle kind", QStringLiteral("RectAngle(  IsBox(False) ") + innerPath() + u')',
         QStringLiteral("Polygon(  IsBox(False) ") + innerPath() + u')'},
        {"polyline closed", QStringLiteral("Polyline( IsClosed(False) ") + innerPath() + u')',
         QStringLiteral("Polyline( IsClosed(True) ") + innerPath() + u')'},
        {"general path", QStringLiteral("PolyDraw(") + innerPath(QStringLiteral("TypeDraw(9)"), QStringLiteral("PolyDraw")) + u')',
         QStringLiteral("PolyDraw(") + innerPath(QStringLiteral("TypeDraw(9) DrawStyle(2)"), QStringLiteral("PolyDraw")) + u')'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document::UndoList = Document::NewUndoList();
        Document::TheScene->SetSerialization(c.first + QStringLiteral("\r\n  ") + c.first + QStringLiteral("\r\n  ") +
                                             c.twin + QStringLiteral("\r\n  ") + c.twin + QStringLiteral("\r\n  ") +
                                             c.first);
        ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 5);
        ASSERT_NE(child(1).Serialization(), child(3).Serialization());
        Document::SaveUndoState();
        const QString first = Document::UndoList->Item(1);
        EXPECT_EQ(first, Document::TheScene->Serialization());
        const std::vector<QString> pieces = Document::UndoList->Pieces(1).Pieces();
        ASSERT_EQ(pieces.size(), 7u);
        EXPECT_TRUE(pieces[2].isSharedWith(pieces[1]));
        EXPECT_TRUE(pieces[4].isSharedWith(pieces[3]));
        EXPECT_NE(pieces[3], pieces[2]);

        // A child whose record was shared changes alone, and Undo brings back
        // the drawing as it was.
        child(2).SetFillColor(0x00FF00);
        Document::SaveUndoState();
        EXPECT_EQ(Document::UndoList->Item(2), Document::TheScene->Serialization());
        EXPECT_NE(Document::UndoList->Item(2), first);
        Document::TheScene->RestoreSnapshot(*Document::UndoList, 1);
        EXPECT_EQ(Document::TheScene->Serialization(), first);
    }
}

// A group's record written whole (as Serialization writes it) is the
// pieces a snapshot takes of it, joined: nested groups, a picture's block
// and all.
TEST_F(UndoSnapshotText, AGroupWrittenWholeIsItsPiecesJoined)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 30));
    const platform::gdi::Picture picture = platform::gdi::Picture::fromImage(image);
    ShapeGroup scene;
    scene.SetSerialization(QStringLiteral("Scene(\r\n  Picture(  IsBox(False) ") + pathRecord(TypeDraw::Picture, 5, picture) +
                           QStringLiteral(")\r\n  Scene(\r\n  RectAngle(  IsBox(False) ") +
                           pathRecord(TypeDraw::RectAngle, 5) + QStringLiteral(")\r\n  )\r\n  )\r\n  ") +
                           pathRecord(TypeDraw::PolyDraw, 3));
    ASSERT_EQ(scene.SceneObjects.Count(), 2);
    RecordText pieces;
    scene.AppendSerialization(pieces);
    ASSERT_GT(pieces.Pieces().size(), 5u);
    EXPECT_EQ(scene.Serialization(), pieces.Joined());

    RecordText whole = RecordText::Whole();
    scene.AppendSerialization(whole);
    whole.Break();
    whole.Append(pieces);
    EXPECT_EQ(whole.Pieces().size(), 1u);
    EXPECT_EQ(whole.Joined(), pieces.Joined() + pieces.Joined());
}
