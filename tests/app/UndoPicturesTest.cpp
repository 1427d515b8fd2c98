// Undo on a real main window brings back every picture the drawing held,
// even when together they are more than a drawing opened from outside may
// decode: a step holds only pictures the drawing had in memory.
#include "CommandWindowFixture.h"

#include "model/PictureBlock.h"

using namespace apptest;

namespace {

class UndoPictures : public CommandWindowFixture {
protected:
    void TearDown() override
    {
        PictureBlock::testing::SetDefaultReadingPixels(0);
        CommandWindowFixture::TearDown();
    }
};

} // namespace

TEST_F(UndoPictures, UndoOfADeleteBringsBackPicturesBeyondTheBudgetOfAnOpen)
{
    // Each picture alone is more than a text from outside may bring in.
    PictureBlock::testing::SetDefaultReadingPixels(100);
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
