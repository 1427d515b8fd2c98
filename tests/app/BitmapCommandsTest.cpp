// The Bitmap menu on a real main window: each item runs its effect on the
// current picture shape exactly as the engine does directly, as one undo
// step; the colour and block-size questions; failures and cancels change
// nothing; while an effect runs no other command gets through.
#include "CommandWindowFixture.h"

#include "effects/FilterDialog.h"
#include "panels/ImageToolbar.h"
#include "platform/rt/Random.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace apptest;
namespace mb = platform::mb;

namespace {

// Both helpers register a stack-local platform::Random with FilterEngine only for the length of
// one call. Comparing run() with direct() therefore relies on two freshly built sources giving the
// same sequence.
class BitmapCommandsTest : public CommandWindowFixture {
protected:
    // The engine's own result on a copy, from the same random numbers.
    static QImage direct(const QImage& from, int id, int parameter)
    {
        platform::Random random;
        FilterEngine::SetRandomSource(&random);
        // The effect works on a copy, so the caller's image stays as it was. The progress counter
        // is required by the call but ignored.
        QImage copy = from.copy();
        int progress = 0;
        FilterEngine::ApplyFilter(id, copy, parameter, progress);
        // The source is cleared before returning so the engine is not left pointing at a Random
        // that is about to be destroyed.
        FilterEngine::SetRandomSource(nullptr);
        return copy;
    }
    // Triggers a Bitmap item with fresh random numbers; the shape's picture after it.
    QImage run(const char* item)
    {
        platform::Random random;
        FilterEngine::SetRandomSource(&random);
        trigger(item);
        FilterEngine::SetRandomSource(nullptr);
        const Document::ShapePtr s = pictureShape();
        // Without a picture shape a null QImage is returned, so comparisons fail instead of
        // dereferencing nothing.
        return s ? s->Picture().image() : QImage();
    }
};

} // namespace

TEST_F(BitmapCommandsTest, EveryItemRunsItsEffectAsOneUndoStep)
{
    // Ask says which question an item raises before it runs. Colour expects the colour dialog, and
    // Block expects the text prompt whose answer "5" matches the parameter 5 in the Pixelize row.
    enum Ask { None, Colour, Block };
    struct Item {
        const char* name;
        int id;
        int parameter;
        Ask ask = None;
    };
    // The caption's effect for every item; Wave, Crease, Stranges and Fog
    // with the filter dialog's defaults.
    const Item items[] = {
        {"mnu_Definition1", 5, 0},      {"mnu_Definition2", 3, 0},      {"mnu_Definition3", 1, 2},
        {"mnu_Definition4", 1, 0},      {"mnu_Definition5", 4, 6},      {"mnu_Definition6", 4, 12},
        {"mnu_Definition7", 15, 5, Block}, {"mnu_Definition8", 45, 0},  {"mnu_Definition9", 40, 50},
        {"mnu_Edges1", 8, 0x336699, Colour}, {"mnu_Edges2", 9, 0x336699, Colour}, {"mnu_Edges3", 10, 0x336699, Colour},
        {"mnu_Edges4", 11, 0x336699, Colour}, {"mnu_Edges5", 13, 0},    {"mnu_Edges6", 6, 2},
        {"mnu_Edges7", 7, 0x336699, Colour}, {"mnu_Edges8", 27, 0},     {"mnu_Edges9", 32, 0},
        {"mnu_Edges10", 38, 0},         {"mnu_Edges11", 42, 5},         {"mnu_Edges12", 43, 512},
        {"mnu_Edges13", 39, 50},        {"mnu_Colors1", 12, 0},         {"mnu_Colors21", 18, 0xB4B4B4},
        {"mnu_Colors22", 19, 0},        {"mnu_Colors23", 20, 0},        {"mnu_Colors24", 21, 15},
        {"mnu_Colors25", 22, 15},       {"mnu_Colors26", 23, 15},       {"mnu_Colors3", 2, 0},
        {"mnu_Colors41", 16, 1},        {"mnu_Colors42", 16, 2},        {"mnu_Colors43", 16, 3},
        {"mnu_Colors44", 16, 4},        {"mnu_Colors45", 16, 5},        {"mnu_Colors5", 24, 0},
        {"mnu_Colors6", 29, 50},        {"mnu_Colors7", 31, 40},        {"mnu_Colors8", 44, 0},
        {"mnu_Colors9", 47, 0},         {"mnu_Colors10", 46, 0},        {"mnu_Intensity1", 14, 10},
        {"mnu_Intensity2", 14, -10},    {"mnu_Intensity3", 17, 20},     {"mnu_Intensity4", 17, -20},
        {"mnu_Intensity5", 25, 0},      {"mnu_Intensity6", 26, 0},      {"mnu_Intensity7", 28, 0},
        {"mnu_Intensity8", 30, 50},     {"mnu_Intensity9", 30, -50},    {"mnu_Other1", 33, 20},
        {"mnu_Other2", 34, 0},          {"mnu_Other3", 35, 0},          {"mnu_Other4", 36, 0},
        {"mnu_Other5", 37, 0},
    };
    const QImage base = samplePicture();
    addPictureShape(base);
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        QAction* action = window->MenuItem(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        // Each item starts from the same picture.
        canvas().SetObjPicture(platform::gdi::Picture::fromImage(base));
        const QImage before = pictureShape()->Picture().image();
        // The undo index is recorded so the check after the run can demand exactly one new step.
        const int undoBefore = Document::UndoIndex;
        dialogs->requests.clear();
        // A colour item is answered with its own parameter, so the engine receives the same value
        // direct() is given.
        if (item.ask == Colour) dialogs->answerColour(item.parameter);
        if (item.ask == Block) prompter->answerText(QStringLiteral("5"));

        const QImage after = run(item.name);
        // The copy from direct() is converted to the shape image's format, so only the pixel
        // content is compared.
        EXPECT_EQ(after, direct(before, item.id, item.parameter).convertToFormat(after.format()));
        EXPECT_EQ(Document::UndoIndex, undoBefore + 1);
        if (item.ask == Colour) {
            // The question starts from RGB(180, 180, 180) every time.
            ASSERT_EQ(dialogs->requests.size(), 1);
            EXPECT_EQ(dialogs->requests[0].colour, 0xB4B4B4);
        }
    }
    // Every item of the table is in the menus, and every effect item of the menus in the table.
    int inMenus = 0;
    // Leaf actions are counted: names starting with "mnu_" and having no submenu. Commands such as
    // mnuDelete have no underscore, so they stay out of the count.
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName().startsWith(QLatin1String("mnu_")) && !a->menu()) ++inMenus;
    EXPECT_EQ(inMenus, int(std::size(items)));
}

TEST_F(BitmapCommandsTest, UndoBringsThePictureBeforeTheEffectBack)
{
    const QImage base = samplePicture();
    addPictureShape(base);
    // One effect must change the picture, set the dirty flag and put an asterisk in the title.
    const QImage negative = run("mnu_Colors3");
    EXPECT_NE(negative, base);
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_TRUE(window->windowTitle().contains(u'*'));
    // Undo restores the base picture exactly, and redo reproduces the effect's result without new
    // random numbers being set.
    trigger("mnuEditUndo");
    ASSERT_NE(pictureShape(), nullptr);
    EXPECT_EQ(pictureShape()->Picture().image(), base);
    trigger("mnuEditRedo");
    EXPECT_EQ(pictureShape()->Picture().image(), negative);
}

TEST_F(BitmapCommandsTest, CancelledColourQuestionRunsNothing)
{
    addPictureShape(samplePicture());
    const QImage before = pictureShape()->Picture().image();
    const int undo = Document::UndoIndex;
    // A cancelled colour question leaves the picture, undo index and dirty flag unchanged, and no
    // override cursor is left set.
    dialogs->answerColourCancel();
    trigger("mnu_Edges3"); // Engrave
    EXPECT_EQ(pictureShape()->Picture().image(), before);
    EXPECT_EQ(Document::UndoIndex, undo);
    EXPECT_FALSE(Document::IsDirty);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BitmapCommandsTest, PixelizeTakesTheAnswersLeadingNumber)
{
    const QImage base = samplePicture();
    addPictureShape(base);
    struct Case {
        const char* answer;
        int block; // 0: nothing runs
    };
    // Traced answers: "2.5" gives 2 and "3.5" gives 4, so halves go to the even neighbour; "12abc"
    // keeps 12 and " 7" skips the space. Zero, negative, non-numeric, empty and the overflowing
    // 99999999999 run nothing.
    for (const Case c : {Case{"2.5", 2}, Case{"3.5", 4}, Case{"12abc", 12}, Case{" 7", 7}, Case{"0", 0},
                         Case{"-3", 0}, Case{"abc", 0}, Case{"", 0}, Case{"99999999999", 0}}) {
        SCOPED_TRACE(c.answer);
        canvas().SetObjPicture(platform::gdi::Picture::fromImage(base));
        const int undo = Document::UndoIndex;
        prompter->requests.clear();
        prompter->answerText(QString::fromLatin1(c.answer));
        const QImage after = run("mnu_Definition7");
        // Every trigger asks exactly once, with an input prompt carrying this text and title, even
        // when the answer is then refused.
        ASSERT_EQ(prompter->requests.size(), 1);
        EXPECT_TRUE(prompter->requests[0].input);
        EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Number pixel"));
        EXPECT_EQ(prompter->requests[0].title, QStringLiteral("Pixelize"));
        if (c.block > 0) {
            // Comparing against direct(base, ...) is valid because the picture was reset to base
            // at the top of this iteration.
            EXPECT_EQ(after, direct(base, 15, c.block));
            EXPECT_EQ(Document::UndoIndex, undo + 1);
        } else {
            EXPECT_EQ(after, base);
            EXPECT_EQ(Document::UndoIndex, undo);
        }
    }
}

TEST_F(BitmapCommandsTest, FailedEffectChangesAndMarksNothing)
{
    // Contrast Stretch fails on a picture whose channels are constant.
    QImage flat(6, 4, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    addPictureShape(flat);
    const int undo = Document::UndoIndex;
    // The error message is answered with OK. Afterwards the picture, undo index and dirty flag
    // must all be untouched.
    prompter->answer(mb::OK);
    const QImage after = run("mnu_Intensity7");
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_EQ(prompter->requests[0].text, QStringLiteral("Filter Error"));
    EXPECT_EQ(after, flat);
    EXPECT_EQ(Document::UndoIndex, undo);
    EXPECT_FALSE(Document::IsDirty);
}

TEST_F(BitmapCommandsTest, NoOtherCommandGetsThroughWhileAnEffectRuns)
{
    const QImage base = samplePicture();
    const Document::ShapePtr shape = addPictureShape(base);
    Document::SelectObject(shape);
    bool tried = false, runningSeen = false;
    // The engine calls this hook while the effect runs. The tried flag makes the commands fire
    // only on the first call, so later yields do not repeat them.
    FilterEngine::SetYieldHook([&] {
        if (tried) return;
        tried = true;
        runningSeen = window->EffectRunning();
        // A menu command, a toolbar button and the Delete key on the canvas.
        trigger("mnuDelete");
        trigger("mnuFileNew");
        // The toolbar's signal is emitted directly, bypassing the widget, so the window's own
        // guard has to refuse it.
        emit window->editToolbar->ButtonClick(11, 1, 0, 0);
        QTest::keyClick(canvas().PicCanvas(), Qt::Key_Delete);
        // A second effect is refused as well.
        trigger("mnu_Colors3");
    });
    const QImage after = run("mnu_Other2");
    // An empty function clears the hook so later tests run without it.
    FilterEngine::SetYieldHook({});
    EXPECT_TRUE(tried);
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(window->EffectRunning());
    // The shape is still current and its picture equals the effect alone, so the second effect was
    // not applied on top. One scene object shows that Delete and New were refused.
    ASSERT_EQ(pictureShape(), shape);
    EXPECT_EQ(after, direct(base, 34, 0));
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 1);
    // After the effect the window takes commands again.
    trigger("mnuDelete");
    // The shape selected before the run is now deleted, so the refusal lasted only while the
    // effect ran.
    EXPECT_EQ(Document::TheScene->SceneObjects.Count(), 0);
}

TEST_F(BitmapCommandsTest, WithoutAPictureShapeNothingRuns)
{
    const int undo = Document::UndoIndex;
    // With no picture shape, neither an effect item nor the filter dialog item adds an undo step
    // or marks the document dirty.
    trigger("mnu_Colors3");
    trigger("mnuFilter");
    EXPECT_EQ(Document::UndoIndex, undo);
    EXPECT_FALSE(Document::IsDirty);
    // The Bitmap menu itself is off until a picture shape is current.
    EXPECT_FALSE(window->MenuItem(QStringLiteral("mnuBitMap"))->isEnabled());
}

TEST_F(BitmapCommandsTest, FilterDialogHandsItsResultBackAsOneUndoStep)
{
    const QImage base = samplePicture();
    addPictureShape(base);
    const auto press = [](QWidget* dlg, const char* name) {
        dlg->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    };

    // Cancel, and OK with nothing tried: no change, no undo step.
    for (const char* leave : {"ComCancel", "ComOK"}) {
        // The filter dialog runs modally, so the timer is queued before the trigger. It fires
        // inside the dialog's event loop and finds the dialog as the active modal widget.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dlg = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            press(dlg, leave);
        });
        const int undo = Document::UndoIndex;
        trigger("mnuFilter");
        EXPECT_EQ(pictureShape()->Picture().image(), base) << leave;
        EXPECT_EQ(Document::UndoIndex, undo) << leave;
        EXPECT_FALSE(Document::IsDirty) << leave;
    }

    // An effect tried, copied into the original and taken with OK.
    QImage tried;
    QTimer::singleShot(0, window.get(), [&] {
        auto* dlg = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* groups = dlg->findChild<QComboBox*>(QStringLiteral("GroupList"));
        auto* effects = dlg->findChild<QComboBox*>(QStringLiteral("FilterList"));
        groups->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // signal is emitted by hand to run the dialog's handlers.
        emit groups->activated(0);
        effects->setCurrentIndex(0);
        emit effects->activated(0);
        press(dlg, "CommandEffect");
        press(dlg, "CommandCopyToOriginal");
        // The effect is applied, then copied into the dialog's original picture, which is what OK
        // hands back. That picture is captured before OK closes the dialog.
        tried = dlg->OriginalPicture().image();
        press(dlg, "ComOK");
    });
    const int undo = Document::UndoIndex;
    trigger("mnuFilter");
    // A non-null picture here proves the timer callback actually ran.
    ASSERT_FALSE(tried.isNull());
    EXPECT_NE(tried, base);
    EXPECT_EQ(pictureShape()->Picture().image(), tried);
    EXPECT_EQ(Document::UndoIndex, undo + 1);
}

TEST_F(BitmapCommandsTest, ShowColorAsksFromTheGivenColour)
{
    int colour = 0x123456;
    dialogs->answerColourCancel();
    // ShowColor takes the colour by reference. A cancel returns false and leaves 0x123456, so the
    // second question also starts from 0x123456 and only the accepted answer writes 0x00FF00.
    EXPECT_FALSE(window->ShowColor(colour));
    EXPECT_EQ(colour, 0x123456);
    dialogs->answerColour(0x00FF00);
    EXPECT_TRUE(window->ShowColor(colour));
    EXPECT_EQ(colour, 0x00FF00);
    ASSERT_EQ(dialogs->requests.size(), 2);
    EXPECT_EQ(dialogs->requests[0].colour, 0x123456);
    EXPECT_EQ(dialogs->requests[1].colour, 0x123456);
    EXPECT_EQ(dialogs->requests[0].placement, platform::Placement::OnScreen);
    // The filter dialog asks through the same routine.
    EXPECT_EQ(FilterDialogHooks::instance(), static_cast<FilterDialogHooks*>(window.get()));
}
