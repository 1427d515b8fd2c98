// Pictures through undo on a real main window: undo brings back every picture
// the drawing held, even when together they are more than a drawing opened
// from outside may decode (a step holds the blocks with their pictures); and
// a picture kept as read for a limit (shown as a crossed box) moves, copies,
// deletes and undoes like any shape, its block written back byte for byte
// by every save, and effects tell why they leave it alone.
#include "CommandWindowFixture.h"

#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "platform/sys/Clipboard.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>

using namespace apptest;

namespace {

class UndoPictures : public CommandWindowFixture {
protected:
    void TearDown() override
    {
        memory.reset();
        CommandWindowFixture::TearDown();
    }
    // Pictures may take this many pixels: half the memory, at 4 bytes a pixel.
    void setBudget(std::int64_t pixels)
    {
        memory.reset();
        if (pixels > 0) memory = std::make_unique<testsupport::MachineMemory>(testsupport::MachineMemory::ForPicturePixels(pixels));
    }
    std::unique_ptr<testsupport::MachineMemory> memory;

    std::vector<Document::ShapePtr> pictureShapes() const
    {
        std::vector<Document::ShapePtr> out;
        for (const Document::ShapePtr& s : Document::TheScene->SceneObjects)
            if (s->TypeDraw() == 10) out.push_back(s);
        return out;
    }
};

} // namespace

TEST_F(UndoPictures, UndoOfADeleteBringsBackPicturesBeyondTheBudgetOfAnOpen)
{
    // Each picture alone is more than a text from outside may bring in.
    setBudget(100);
    std::vector<QImage> images;
    for (int i = 0; i < 3; ++i) {
        images.push_back(samplePicture(12 + i, 10));
        addPictureShape(images.back());
    }
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 3);
    for (const Document::ShapePtr& s : Document::TheScene->SceneObjects) Document::SelectObject(s);
    trigger("mnuDelete");
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 0);

    trigger("mnuEditUndo");
    EXPECT_TRUE(prompter->requests.isEmpty());
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Document::TheScene->SceneObjects.Item(i + 1)->Picture().image(), images[std::size_t(i)]) << i;
    trigger("mnuEditRedo");
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 0);
}

TEST_F(UndoPictures, APictureKeptAsReadMovesCopiesDeletesAndUndoesAndIsSavedByteForByte)
{
    // A drawing with a picture of 120 pixels, opened where pictures may take 100.
    const QString block = testsupport::pngBlock(samplePicture(12, 10));
    const QByteArray laidOut = PictureBlock::Layout(block).toLatin1().trimmed();
    const QString file = path(QStringLiteral("kept.qrvl"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Page (W(794)  H(1124) C(16777215))\r\nScene(\r\n  Picture(  IsBox(True) Picture( TypeDraw(10) "
                "NumPoints(5)\r\n    X(100) Y(100) P(6) X(300) Y(100) P(2) X(300) Y(260) P(2) X(100) Y(260) P(2) X(100) "
                "Y(100) P(3)\r\n Image (\r\n" +
                block.toLatin1() + "\r\n )))\r\n  )\r\n");
    }
    setBudget(100);
    prompter->answer(platform::mb::OK);
    window->OpenDraw(file, QStringLiteral("kept.qrvl"));
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("larger than this computer's memory allows")));
    prompter->requests.clear();
    ASSERT_EQ(pictureShapes().size(), 1u);
    const Document::ShapePtr kept = pictureShapes().front();
    ASSERT_TRUE(kept->Picture().isNull());
    ASSERT_TRUE(kept->HeldPictureBlock() && kept->HeldPictureBlock()->IsPlaceholder());
    const QString saved = path(QStringLiteral("saved.qrvl"));
    const auto savedBlocks = [&] {
        EXPECT_TRUE(canvas().SaveDraw(saved, QStringLiteral("saved.qrvl")));
        return testsupport::blocksIn(saved);
    };
    const std::vector<QByteArray> one{laidOut};
    EXPECT_EQ(savedBlocks(), one);

    // Effects have no pixels to work on: the menu is off, and a command says why.
    canvas().Obj = kept;
    Document::SelectObject(kept);
    canvas().ChangeMenu();
    EXPECT_FALSE(window->MenuItem(QStringLiteral("mnuBitMap"))->isEnabled());
    prompter->answer(platform::mb::OK);
    trigger("mnu_Colors1");
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("not shown")));
    prompter->requests.clear();
    EXPECT_FALSE(Document::IsDirty);

    // Moved with the selection tool: the box goes, the block stays.
    Document::DeselectAll();
    canvas().Obj = nullptr;
    canvas().SelectTool(1);
    QApplication::processEvents();
    const QString before = kept->Serialization();
    drag({200, 180}, {260, 230});
    const QString moved = Document::TheScene->Serialization();
    ASSERT_NE(moved, before);
    EXPECT_TRUE(moved.contains(QString::fromLatin1(laidOut)));
    EXPECT_EQ(savedBlocks(), one);

    // Copied and pasted where memory is still short: a second placeholder of
    // the same block, and the paste, a reading of its own, tells once.
    Document::DeselectAll();
    Document::SelectObject(pictureShapes().front());
    prompter->answer(platform::mb::OK);
    trigger("MnuCopy");
    trigger("mnupaste");
    ASSERT_EQ(pictureShapes().size(), 2u);
    EXPECT_TRUE(pictureShapes().back()->Picture().isNull());
    EXPECT_EQ(prompter->requests.size(), 1);
    prompter->requests.clear();
    EXPECT_EQ(savedBlocks(), std::vector<QByteArray>(2, laidOut));

    // Deleted, then undone and redone step by step.
    for (const Document::ShapePtr& s : pictureShapes()) Document::SelectObject(s);
    trigger("mnuDelete");
    EXPECT_TRUE(pictureShapes().empty());
    EXPECT_TRUE(savedBlocks().empty());
    trigger("mnuEditUndo");
    EXPECT_EQ(savedBlocks(), std::vector<QByteArray>(2, laidOut));
    trigger("mnuEditUndo");
    EXPECT_EQ(savedBlocks(), one);
    EXPECT_EQ(Document::TheScene->Serialization(), moved);
    trigger("mnuEditUndo");
    EXPECT_EQ(savedBlocks(), one);
    EXPECT_EQ(pictureShapes().front()->Serialization(), before);
    for (int i = 0; i < 3; ++i) trigger("mnuEditRedo");
    EXPECT_TRUE(pictureShapes().empty());
    trigger("mnuEditUndo");
    EXPECT_EQ(savedBlocks(), std::vector<QByteArray>(2, laidOut));
    for (const Document::ShapePtr& s : pictureShapes()) {
        EXPECT_TRUE(s->Picture().isNull());
        EXPECT_TRUE(s->HeldPictureBlock() && s->HeldPictureBlock()->IsPlaceholder());
    }
    // No undo step asked the user again: they read nothing anew.
    EXPECT_TRUE(prompter->requests.isEmpty());
}
