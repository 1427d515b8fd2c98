// Undo and redo on drawings of the shape classes: every snapshot reads back
// into a drawing that writes it again exactly, also after an undo, and a
// picture read back from a snapshot shares its block with the steps before,
// in the history and in the shape.
#include "model/ModZorvan.h"
#include "model/PictureBlock.h"
#include "model/zrvDraw.h"
#include "model/zrvScene.h"
#include "model/zrvStuff.h"
#include "platform/gdi/Picture.h"
#include "shapes/ShapeFactory.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QString pointsRecord(int kind, int x, int y, int n, const platform::gdi::Picture& picture = {})
{
    zrvDraw p;
    p.SetTypeDraw(kind);
    p.SetNumPoints(n);
    for (int i = 1; i <= n; ++i) {
        p.SetX(i, float(x + i * 9));
        p.SetY(i, float(y + (i % 3) * 7));
        p.SetTypePoint(i, i == 1 ? 6 : 2);
    }
    p.SetPicture(picture);
    return p.Serialization();
}

class UndoRestore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShapeFactory::Install();
        ModZorvan::TheScene = std::make_shared<zrvScene>();
        ModZorvan::Selection = ModZorvan::ShapeCollection();
    }
    void TearDown() override
    {
        ModZorvan::TheScene = std::make_shared<zrvScene>();
        ModZorvan::UndoList = nullptr;
        ModZorvan::UndoIndex = 0;
        zrvScene::SetShapeFactory(nullptr);
    }

    // Undo or redo to snapshot i, as the main window does it.
    static void restore(int i)
    {
        ModZorvan::UndoIndex = short(i);
        QString text = ModZorvan::UndoList->Item(i), name, value;
        zrvStuff::ParseToken(text, name, value);
        ModZorvan::TheScene->SetSerialization(value);
    }
    static zrvObject& child(int i) { return *ModZorvan::TheScene->SceneObjects.Item(i); }
};

} // namespace

TEST_F(UndoRestore, EverySnapshotComesBackExactlyAndAPictureReadBackIsShared)
{
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QString drawing =
        QStringLiteral("Picture(  IsBox(False) ") +
        pointsRecord(TypeDraw::Picture, 10, 10, 5, platform::gdi::Picture::fromImage(image)) +
        QStringLiteral(")\r\n  RectAngle(  IsBox(False) ") + pointsRecord(TypeDraw::RectAngle, 100, 40, 5) +
        QStringLiteral(")\r\n  ") + pointsRecord(TypeDraw::PolyDraw, 5, 200, 12) +
        QStringLiteral("\r\n  Ellipse(  IsBox(False) ") + pointsRecord(TypeDraw::Ellipse, 60, 90, 13) +
        QStringLiteral(")\r\n  Scene(\r\n  Scribble(  IsBox(False) ") + pointsRecord(TypeDraw::Scribble, 0, 0, 30) +
        QStringLiteral(")\r\n  )");
    ModZorvan::TheScene->SetSerialization(drawing);
    ASSERT_EQ(ModZorvan::TheScene->SceneObjects.Count(), 5);
    ModZorvan::UndoList = ModZorvan::NewUndoList();
    ModZorvan::UndoIndex = 0;
    ModZorvan::SaveUndoState();

    M2Ops::TransformMatrix move;
    M2Ops::SetIdentity(move);
    M2Ops::Translate(move, 4, -3);
    child(1).AddTransformation(move);
    ModZorvan::SaveUndoState();
    child(2).SetFillColor(0x00FF00);
    child(3).SetDrawWidth(5);
    ModZorvan::SaveUndoState();
    ModZorvan::TheScene->SceneObjects.Remove(4);
    ModZorvan::SaveUndoState();
    ASSERT_EQ(ModZorvan::UndoList->Count(), 4);
    const qsizetype block = PictureBlock::Encode(child(1).Picture()).size();
    ASSERT_GT(block, 100000);

    // Undo to the start, redo to the end: each step writes its snapshot again.
    for (int i : {3, 2, 1, 2, 3, 4}) {
        restore(i);
        EXPECT_EQ(ModZorvan::TheScene->Serialization(), ModZorvan::UndoList->Item(i)) << i;
    }

    // An edit after an undo drops the redo steps; the picture, now a shape
    // read from the snapshot, shares its block with the kept steps.
    restore(2);
    child(2).SetFillColor(0x0000FF);
    ModZorvan::SaveUndoState();
    EXPECT_EQ(ModZorvan::UndoList->Count(), 3);
    EXPECT_EQ(ModZorvan::UndoIndex, 3);
    EXPECT_EQ(ModZorvan::UndoList->Item(3), ModZorvan::TheScene->Serialization());
    restore(3);
    EXPECT_EQ(ModZorvan::TheScene->Serialization(), ModZorvan::UndoList->Item(3));
    // The picture read back took the history's block as its own: it is
    // neither encoded again nor held twice.
    RecordText again;
    child(1).AppendSerialization(again);
    ASSERT_GE(again.Pieces().size(), 2u);
    const RecordText step = ModZorvan::UndoList->Pieces(3);
    bool held = false;
    for (const QString& piece : step.Pieces()) held |= piece.isSharedWith(again.Pieces()[1]);
    EXPECT_TRUE(held);
    const qsizetype pictures = [] {
        qsizetype n = 0;
        for (int i = 1; i <= ModZorvan::UndoList->Count(); ++i) n += ModZorvan::UndoList->Item(i).count(QStringLiteral("Image ("));
        return n;
    }();
    EXPECT_EQ(pictures, 3);
    // Three steps hold the picture, one block among them.
    EXPECT_LT(ModZorvan::UndoList->Bytes(), qint64(block) * 2 * 3 / 2);
}
