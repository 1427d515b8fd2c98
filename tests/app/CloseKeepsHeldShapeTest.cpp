// Closing the window, by its close box or File > Exit, first commits the
// shape a drawing tool still holds (a rectangle waiting for its corners to
// be edited, a polyline whose points are clicked but not finished), then
// asks to save: Yes writes the shape into the file, No closes without it,
// Cancel keeps the window with the shape in the drawing. Opening a recent
// file does the same.
#include "MainWindowFixture.h"

using namespace mainwindowtest;

class CloseKeepsHeldShape : public MainWindowFixture {};

TEST_F(CloseKeepsHeldShape, ClosingCommitsTheHeldShapeThenAsksToSave)
{
    const struct {
        const char* name;
        int button;   // on the tool palette
        int typeDraw; // of the committed shape
    } tools[] = {{"rectangle", 8, 4}, {"polyline", 3, 9}};
    const struct {
        const char* how;
        bool exitItem;
    } ways[] = {{"close box", false}, {"File > Exit", true}};
    const struct {
        const char* name;
        int answer;
    } answers[] = {{"Yes", mb::Yes}, {"No", mb::No}, {"Cancel", mb::Cancel}};
    const QString doc = path("doc.qrvl");

    for (const auto& tool : tools) {
        for (const auto& way : ways) {
            for (const auto& answer : answers) {
                SCOPED_TRACE(std::string(way.how) + ", " + answer.name + ", with a " + tool.name + " held");
                w.reset();
                resetModel();
                prompter.reset();
                prompter = std::make_unique<platform::testing::ScriptedPrompter>();
                openWindow();
                // doc.qrvl, opened clean: one rectangle.
                writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
                w->OpenDraw(doc, "doc.qrvl");
                ASSERT_FALSE(Document::IsDirty);

                clickButton(w->drawToolbar, tool.button);
                if (tool.button == 8) {
                    drag({300, 300}, {400, 380});
                } else {
                    click(300, 300);
                    click(400, 300);
                    click(400, 380);
                }
                // Held: not in the drawing yet, no change mark.
                ASSERT_EQ(shapeCount(), 1);
                ASSERT_EQ(caption(), "Quorvel [doc.qrvl]");

                prompter->answer(answer.answer);
                if (way.exitItem)
                    trigger("mnuFileExit");
                else
                    w->close();

                ASSERT_EQ(prompter->requests.size(), 1) << "closing did not ask";
                EXPECT_EQ(prompter->requests.at(0).text,
                          "The data has been modified. Do you want to save the changes?");
                const QByteArray saved = readAll(doc);
                const int inFile = saved.count("TypeDraw(4)") + saved.count("TypeDraw(9)");
                if (answer.answer == mb::Cancel) {
                    EXPECT_TRUE(w->isVisible());
                    ASSERT_EQ(shapeCount(), 2);
                    EXPECT_EQ(shape(2)->TypeDraw(), tool.typeDraw);
                    EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
                    EXPECT_EQ(inFile, 1);
                } else {
                    EXPECT_FALSE(w->isVisible());
                    EXPECT_EQ(inFile, answer.answer == mb::Yes ? 2 : 1);
                }
            }
        }
    }
}

// With nothing held, a clean drawing closes without a question, whichever
// tool is chosen.
TEST_F(CloseKeepsHeldShape, ACleanDrawingWithAnArmedToolClosesWithoutAQuestion)
{
    for (int button : {1, 8, 3}) {
        SCOPED_TRACE(button);
        w.reset();
        resetModel();
        prompter.reset();
        prompter = std::make_unique<platform::testing::ScriptedPrompter>();
        openWindow();
        clickButton(w->drawToolbar, button);
        w->close();
        EXPECT_TRUE(prompter->requests.isEmpty());
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(CloseKeepsHeldShape, ARecentFileAsksForTheHeldShapeFirst)
{
    openWindow();
    const QString doc = path("doc.qrvl"), other = path("other.qrvl");
    writeDrawing(doc, {QRect(QPoint(10, 10), QPoint(60, 40))});
    writeDrawing(other, {QRect(QPoint(10, 10), QPoint(60, 40)), QRect(QPoint(80, 10), QPoint(120, 40))});
    w->OpenDraw(other, "other.qrvl");
    w->OpenDraw(doc, "doc.qrvl");
    ASSERT_EQ(storedRecentFiles().at(1), other);

    clickButton(w->drawToolbar, 8);
    drag({300, 300}, {400, 380});
    ASSERT_EQ(shapeCount(), 1);
    prompter->answer(mb::Cancel);
    trigger("mnuFileMRU2");
    ASSERT_EQ(prompter->requests.size(), 1) << "the recent file replaced the drawing without a question";
    ASSERT_EQ(shapeCount(), 2);
    EXPECT_EQ(shape(2)->TypeDraw(), 4);
    EXPECT_EQ(caption(), "Quorvel*[doc.qrvl]");
}
