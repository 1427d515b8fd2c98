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
