// The "Filter effect" dialog, worked from inside its own modal loop through
// its real widgets, with the real filter engine.
#include "effects/FilterDialog.h"
#include "effects/FilterDialogHooks.h"
#include "effects/FilterEngine.h"
#include "effects/ScrolledPicture.h"

#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using platform::gdi::Picture;

// A picture with a different colour at every pixel, so every effect and every
// parameter leaves its own mark.
Picture testPicture(int w = 24, int h = 20)
{
    // Format_RGB32 stores each pixel as 0xffRRGGBB. Each channel is a different mix of x and y
    // taken modulo 256; for example, pixel (1, 0) is qRgb(37, 40, 90).
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (y * 23 + 40) % 256, (x * y * 7 + 90) % 256));
    return Picture::fromImage(img);
}

// What the engine makes of the image with this effect and parameter.
QImage filtered(const QImage& source, int effect, int param)
{
    // ApplyFilter takes the image by reference, and the result is read back from it, so working on
    // a copy leaves source intact for comparisons.
    QImage copy = source.copy();
    // The engine writes its progress here; the value is not used.
    int progress = 0;
    FilterEngine::ApplyFilter(effect, copy, param, progress);
    return copy;
}

struct Controls {
    // Borrowed, not owned; it is only valid while drive runs inside the dialog.
    FilterDialog* form;
    template <class T>
    T* get(const char* name) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        // A missing name records a non-fatal failure and returns null.
        if (!w) ADD_FAILURE() << "no control " << name;
        return w;
    }
    QComboBox* groups() const { return get<QComboBox>("GroupList"); }
    QComboBox* effects() const { return get<QComboBox>("FilterList"); }
    QScrollBar* bar() const { return get<QScrollBar>("ValueBar"); }
    QLabel* value() const { return get<QLabel>("LabelValue"); }
    ScrolledPicture* left() const { return get<ScrolledPicture>("ViewOriginal"); }
    ScrolledPicture* right() const { return get<ScrolledPicture>("ViewResult"); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }

    // Picks an entry as the user does from the list.
    void pick(QComboBox* box, const char* text) const
    {
        // findText returns -1 when the text is absent; ASSERT_GE then ends only pick, not the
        // calling test, and records a fatal failure.
        const int i = box->findText(QString::fromLatin1(text));
        ASSERT_GE(i, 0) << text;
        // setCurrentIndex on its own does not emit activated, which Qt emits only for user
        // interaction, so the signal is sent by hand to reach the dialog's handlers as a real pick
        // would.
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    void choose(const char* group, const char* effect) const
    {
        // The group goes first because picking a group refills the effect list, which then has no
        // current entry.
        pick(groups(), group);
        pick(effects(), effect);
    }
    // A real mouse press and release through the event system, so the button's clicked handlers
    // run as they do for a user.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // The right view shows the latest result and the left one the original.
    QImage rightImage() const { return right()->Picture().image(); }
    QImage leftImage() const { return left()->Picture().image(); }
};

// ShowForm runs modally and hands the test no pointer, so the dialog is found among the visible
// top-level widgets; null when none is shown.
FilterDialog* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FilterDialog*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Opens the dialog on pic and runs drive inside it; drive ends with OK or Cancel.
bool runDialog(Picture& pic, std::function<void(const Controls&)> drive)
{
    // Records that the timer fired at all, so a ShowForm that returns without entering its modal
    // loop is reported.
    bool driven = false;
    // A zero-delay single shot runs on the next pass of an event loop, here the dialog's modal
    // loop started by ShowForm below, so drive acts on a shown dialog.
    QTimer::singleShot(0, [&] {
        FilterDialog* f = shownDialog();
        driven = true;
        if (!f) {
            ADD_FAILURE() << "the dialog is not shown";
            return;
        }
        drive(Controls{f});
        // A dialog still open would keep ShowForm's loop running forever, so Cancel is clicked to
        // let the test end.
        if (f->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            Controls{f}.click("ComCancel");
        }
    });
    // ShowForm returns true when the dialog ends by Cancel or Esc, and also when there is no
    // picture.
    const bool cancelled = FilterDialog::ShowForm(pic);
    EXPECT_TRUE(driven);
    return cancelled;
}

// Lets a test act from inside the engine's yields, and puts the default back.
struct FilterDialogTest : ::testing::Test {
    // The yield hook is engine-wide state, so a hook left by a failing test would run in later
    // tests; an empty function clears it.
    void TearDown() override { FilterEngine::SetYieldHook({}); }
};

// ---- Opening -----------------------------------------------------------------------------

TEST_F(FilterDialogTest, OpensWithThePictureAndTheFirstGroup)
{
    Picture pic = testPicture();
    runDialog(pic, [&](const Controls& c) {
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("Filter effect"));
        EXPECT_EQ(c.form->size(), QSize(747, 302));
        EXPECT_EQ(c.leftImage(), pic.image());
        EXPECT_EQ(c.rightImage(), pic.image());
        EXPECT_EQ(c.left()->geometry(), QRect(8, 22, 260, 227));
        EXPECT_EQ(c.right()->geometry(), QRect(313, 22, 260, 227));

        QStringList groups;
        for (int i = 0; i < c.groups()->count(); ++i) groups << c.groups()->itemText(i);
        EXPECT_EQ(groups, QStringList({"Definition", "Edges", "Colors", "Intensity", "Effect"}));
        EXPECT_EQ(c.groups()->currentText(), QStringLiteral("Definition"));
        EXPECT_EQ(c.effects()->count(), 9);
        // No effect is chosen on opening, so nothing has run yet and both views show the original.
        EXPECT_EQ(c.effects()->currentIndex(), -1);
        EXPECT_EQ(c.effects()->itemData(3).toInt(), 101); // "Sharpen More" carries its own code

        for (const char* hidden : {"ValueBar", "CommandEffect", "ComCancelFilter", "PictureColor", "CommandColor", "LabelColor"})
            EXPECT_TRUE(c.form->findChild<QWidget*>(QString::fromLatin1(hidden))->isHidden()) << hidden;
        EXPECT_EQ(c.value()->text(), QString());
        // The swatch starts at 0xC0C0C0, which is 12632256, the parameter Emboss receives in the
        // run cases below.
        EXPECT_EQ(c.form->SwatchColor(), 0xC0C0C0);
        // The run-cancel button sits exactly where Apply Effect is.
        EXPECT_EQ(c.button("ComCancelFilter")->geometry(), c.button("CommandEffect")->geometry());
        c.click("ComOK");
    });
}

// With a null picture, ShowForm returns true without showing anything, so runDialog is not used:
// its timer would find no dialog.
TEST_F(FilterDialogTest, NoPictureShowsNothingAndCountsAsCancelled)
{
    Picture none;
    EXPECT_TRUE(FilterDialog::ShowForm(none));
    EXPECT_TRUE(none.isNull());
}

// ---- Which effect runs with which parameter --------------------------------------------------

struct RunCase {
    const char* group;
    const char* entry;
    bool apply; // pressed "Apply Effect" after picking
    // The effect code passed to FilterEngine::ApplyFilter.
    int effect;
    int param;
};

TEST_F(FilterDialogTest, EachEntryRunsItsEffectWithItsParameterOnTheOriginal)
{
    // Entries with apply false run as soon as they are picked; the others wait for Apply Effect.
    const RunCase cases[] = {
        {"Definition", "Smooth", false, 5, 0},
        {"Definition", "Sharpen", false, 1, 2},
        {"Definition", "Sharpen More", false, 1, 0},
        {"Definition", "Pixelize", true, 15, 5},
        {"Definition", "Rect", false, 45, 12},
        {"Edges", "Emboss", true, 8, 12632256},
        {"Edges", "Edge Enhance", true, 6, 1},
        {"Edges", "Crease", true, 43, 512},
        {"Edges", "Wave", true, 42, 5},
        {"Colors", "B&W Nearest Color", false, 18, 11842740},
        {"Colors", "B&W Floyd-Steinberg", false, 21, 15},
        {"Colors", "Swap Colors -> BGR", false, 16, 4},
        {"Colors", "Gamma Correction", true, 31, 50},
        {"Intensity", "Brighter", true, 14, 10},
        {"Intensity", "Darker", true, 14, -10},
        {"Intensity", "Decrease Contrast", true, 17, -10},
        {"Intensity", "Decrease Saturation", true, 30, -20},
        {"Effect", "3d Grid", true, 33, 50},
        {"Effect", "MirrorDT", false, 36, 0},
    };
    Picture pic = testPicture();
    runDialog(pic, [&](const Controls& c) {
        for (const RunCase& rc : cases) {
            SCOPED_TRACE(rc.entry);
            c.choose(rc.group, rc.entry);
            // Apply Effect is shown only for entries that wait for it.
            EXPECT_EQ(c.button("CommandEffect")->isHidden(), !rc.apply);
            if (rc.apply) {
                // Picked with a parameter: the original is back on the right
                // until "Apply Effect".
                EXPECT_EQ(c.rightImage(), pic.image());
                c.click("CommandEffect");
            }
            // Every expectation starts from the original picture, not from the previous case's
            // result, because nothing is copied to the original here.
            const QImage expected = filtered(pic.image(), rc.effect, rc.param);
            // Each case must change the test picture; otherwise an equal result would not show
            // which effect ran.
            ASSERT_NE(expected, pic.image());
            EXPECT_EQ(c.rightImage(), expected);
            // WorkPicture holds the last run's result, which Copy to Original commits.
            EXPECT_EQ(c.form->WorkPicture().image(), expected);
            EXPECT_EQ(c.leftImage(), pic.image());
            EXPECT_EQ(c.form->Progress(), 100);
        }
        c.click("ComOK");
    });
}

TEST_F(FilterDialogTest, BarEntriesSetTheirRangeAndTheLabelFollowsTheBar)
{
    Picture pic = testPicture();
    runDialog(pic, [&](const Controls& c) {
        QScrollBar* bar = c.bar();
        c.choose("Edges", "Crease");
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->minimum(), 64);
        EXPECT_EQ(bar->maximum(), 1024);
        EXPECT_EQ(bar->value(), 512);
        EXPECT_EQ(bar->singleStep(), 10);
        EXPECT_EQ(bar->pageStep(), 100);
        EXPECT_EQ(c.value()->text(), QStringLiteral("512"));

        // One single step adds 10 and one page step subtracts 100: 512 + 10 = 522, then 522 - 100
        // = 422.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(c.value()->text(), QStringLiteral("522"));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(c.value()->text(), QStringLiteral("422"));
        // The label waits for the thumb to be let go.
        bar->setSliderDown(true);
        bar->setSliderPosition(900);
        EXPECT_EQ(c.value()->text(), QStringLiteral("422"));
        bar->setSliderDown(false);
        EXPECT_EQ(c.value()->text(), QStringLiteral("900"));
        c.click("CommandEffect");
        EXPECT_EQ(c.rightImage(), filtered(pic.image(), 43, 900));

        // Another group resets the side panel and the steps.
        c.pick(c.groups(), "Intensity");
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(c.button("CommandEffect")->isHidden());
        EXPECT_EQ(c.value()->text(), QString());
        // The steps fall back to 1 and 10, so Crease's 10 and 100 do not carry into the next
        // entry.
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 10);
        EXPECT_EQ(c.rightImage(), pic.image());
        EXPECT_EQ(c.effects()->currentIndex(), -1);

        c.pick(c.effects(), "Darker");
        // The bar reads 10 here, while the run cases show Darker running with -10.
        EXPECT_EQ(bar->value(), 10);
        EXPECT_EQ(c.value()->text(), QStringLiteral("10"));
        c.click("ComCancel");
    });
}

// ---- The colour swatch ----------------------------------------------------------------------

struct FakeMainWindow : FilterDialogHooks {
    std::optional<int> answer; // nothing: the user cancels
    int asked = 0;
    int lastShown = -1;
    bool hourglass = false;
    // Records the colour offered and whether the wait cursor was up during the call; the colour is
    // written back only when an answer is set.
    bool ShowColor(int& colour) override
    {
        ++asked;
        lastShown = colour;
        // overrideCursor returns null when no override cursor is active.
        hourglass = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (!answer) return false;
        colour = *answer;
        return true;
    }
    // Registers this object as the dialog's hooks; the destructor removes it, so later tests
    // cannot reach a destroyed fake.
    FakeMainWindow() { FilterDialogHooks::install(this); }
    ~FakeMainWindow() override { FilterDialogHooks::install(nullptr); }
};

TEST_F(FilterDialogTest, ColourEntriesUseTheSwatchWhichOnlyTheColourButtonChanges)
{
    FakeMainWindow main;
    Picture pic = testPicture();
    runDialog(pic, [&](const Controls& c) {
        // Contour takes the swatch colour, so the colour controls appear instead of the bar.
        c.choose("Edges", "Contour");
        for (const char* shown : {"PictureColor", "CommandColor", "LabelColor", "CommandEffect"})
            EXPECT_FALSE(c.form->findChild<QWidget*>(QString::fromLatin1(shown))->isHidden()) << shown;
        EXPECT_TRUE(c.bar()->isHidden());

        c.click("CommandColor"); // cancelled: the swatch keeps its colour
        // The hook is handed the swatch's current value.
        EXPECT_EQ(main.lastShown, 0xC0C0C0);
        EXPECT_EQ(c.form->SwatchColor(), 0xC0C0C0);

        main.answer = 0x204080;
        c.click("CommandColor");
        EXPECT_TRUE(main.hourglass);
        // The wait cursor is up only around the colour request and is removed afterwards.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(c.form->SwatchColor(), 0x204080);
        // The swatch value keeps red in its low byte: 0x204080 paints red 0x80, green 0x40, blue
        // 0x20.
        EXPECT_EQ(c.form->findChild<platform::Surface*>(QStringLiteral("PictureColor"))->image().pixel(5, 5),
                  qRgb(0x80, 0x40, 0x20));

        // Kept across other choices.
        c.choose("Colors", "Negative");
        c.choose("Edges", "Engrave");
        EXPECT_EQ(c.form->SwatchColor(), 0x204080);
        c.click("CommandEffect");
        // Engrave, code 10, receives the swatch value itself as its parameter.
        EXPECT_EQ(c.rightImage(), filtered(pic.image(), 10, 0x204080));
        c.click("ComOK");
    });
    // Only the two clicks on the colour button ask the hook; picking entries does not.
    EXPECT_EQ(main.asked, 2);
}

// ---- A run: progress, cancel, errors ----------------------------------------------------------

TEST_F(FilterDialogTest, ProgressShowsInTheCaptionWhileTheControlsAreLocked)
{
    // Eight rows make eight per-row yields plus a final one.
    Picture pic = testPicture(16, 8);
    QStringList captions;
    int locked = 0;
    runDialog(pic, [&](const Controls& c) {
        QTimer* timer = c.form->findChild<QTimer*>(QStringLiteral("ProgressTimer"));
        ASSERT_TRUE(timer);
        // The hook runs inside the engine's run, while the dialog should be locked.
        FilterEngine::SetYieldHook([&] {
            // Each yield stands for the 500 ms tick coming due.
            if (timer->isActive()) {
                // A QTimerEvent carrying the timer's own id makes QTimer emit timeout at once, so
                // the caption updates without waiting 500 ms.
                QTimerEvent tick(timer->timerId());
                QCoreApplication::sendEvent(timer, &tick);
            }
            captions << c.form->windowTitle();
            if (!c.button("ComOK")->isEnabled() && !c.button("ComCancel")->isEnabled() &&
                !c.get<QFrame>("FrameFilter")->isEnabled() && !c.button("ComCancelFilter")->isHidden() &&
                c.button("ComCancelFilter")->isEnabled() && QGuiApplication::overrideCursor() &&
                QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
                ++locked;
        });
        c.choose("Colors", "Negative");
        // Cleared so that later clicks in this test do not run it.
        FilterEngine::SetYieldHook({});

        // Every yield saw the dialog fully locked.
        EXPECT_EQ(locked, captions.size());
        EXPECT_EQ(timer->interval(), 500);
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("Filter effect"));
        EXPECT_TRUE(c.button("ComOK")->isEnabled());
        EXPECT_TRUE(c.get<QFrame>("FrameFilter")->isEnabled());
        EXPECT_TRUE(c.button("ComCancelFilter")->isHidden());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        c.click("ComOK");
    });
    // One yield per row, then the last at 100 %, which puts the plain caption back.
    ASSERT_EQ(captions.size(), 9);
    // After the first of eight rows, 1/8 is 12.5 %, shown truncated as 12.
    EXPECT_EQ(captions.first(), QStringLiteral("Filter effect  12%"));
    // The fourth yield comes after four of eight rows: 50 %.
    EXPECT_EQ(captions[3], QStringLiteral("Filter effect  50%"));
    EXPECT_EQ(captions.last(), QStringLiteral("Filter effect"));
}

TEST_F(FilterDialogTest, CancellingARunKeepsTheOriginalOnTheRightAndThePartialResultForCopy)
{
    // Ten rows, so the run stops after three of ten.
    const Picture pic = testPicture(12, 10);
    Picture inout = pic;
    const bool cancelled = runDialog(inout, [&](const Controls& c) {
        int yields = 0;
        FilterEngine::SetYieldHook([&] {
            // Esc does nothing while Cancel is locked; the run-cancel button stops the run.
            if (++yields == 2) QTest::keyClick(c.form, Qt::Key_Escape);
            if (yields == 3) c.click("ComCancelFilter");
        });
        c.choose("Colors", "Grey Scale");
        FilterEngine::SetYieldHook({});

        EXPECT_TRUE(c.form->isVisible());
        EXPECT_EQ(c.rightImage(), pic.image());
        const QImage partial = c.form->WorkPicture().image();
        // Grey Scale is effect 12 with no parameter.
        const QImage full = filtered(pic.image(), 12, 0);
        // Three rows done, the rest as they were.
        for (int y : {0, 2}) EXPECT_EQ(partial.pixel(5, y), full.pixel(5, y)) << y;
        // Rows 3 and 9 are checked as untouched, standing for the rows the run never reached.
        for (int y : {3, 9}) EXPECT_EQ(partial.pixel(5, y), pic.image().pixel(5, y)) << y;
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("Filter effect"));
        EXPECT_TRUE(c.button("ComOK")->isEnabled());

        // Copy commits the partial work picture, not the unchanged right view.
        c.click("CommandCopyToOriginal");
        EXPECT_EQ(c.leftImage(), partial);
        EXPECT_EQ(c.form->OriginalPicture().image(), partial);
        c.click("ComOK");
    });
    EXPECT_FALSE(cancelled);
    // The engine's busy flag is cleared after a cancelled run.
    EXPECT_FALSE(FilterEngine::FilterBusy);
    ASSERT_FALSE(inout.isNull());
    // With OK after Copy, the caller receives the committed partial result.
    EXPECT_NE(inout.image(), pic.image());
}

TEST_F(FilterDialogTest, AFilterErrorEndsTheRunLikeAFinishedOne)
{
    // The prompter answers the next message box with OK and records each request, so the error box
    // does not block.
    platform::testing::ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    QImage flat(10, 6, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    Picture pic = Picture::fromImage(flat);
    runDialog(pic, [&](const Controls& c) {
        c.choose("Intensity", "Contrast Stretch"); // a constant picture cannot be stretched
        ASSERT_EQ(prompter.requests.size(), 1);
        EXPECT_EQ(prompter.requests[0].text, QStringLiteral("Filter Error"));
        // The right view keeps the original, as after a cancelled run.
        EXPECT_EQ(c.rightImage(), flat);
        EXPECT_FALSE(c.form->findChild<QTimer*>(QStringLiteral("ProgressTimer"))->isActive());
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("Filter effect"));
        EXPECT_TRUE(c.button("ComCancel")->isEnabled());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        c.click("ComCancel");
    });
}

// ---- Committing and leaving ---------------------------------------------------------------------

TEST_F(FilterDialogTest, OkWithoutCopyHandsBackThePictureGiven)
{
    const Picture pic = testPicture();
    Picture inout = pic;
    // OK without Copy returns false and leaves the caller holding the same picture it passed in.
    EXPECT_FALSE(runDialog(inout, [](const Controls& c) {
        c.choose("Colors", "Negative");
        c.click("ComOK");
    }));
    EXPECT_TRUE(inout.sameAs(pic));
}

TEST_F(FilterDialogTest, CancelAndEscEmptyTheCallersPicture)
{
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        Picture inout = testPicture();
        // Both ways of leaving return true and null the caller's picture, even after Copy
        // committed a result.
        EXPECT_TRUE(runDialog(inout, [esc](const Controls& c) {
            c.choose("Colors", "Negative");
            c.click("CommandCopyToOriginal");
            if (esc)
                QTest::keyClick(c.form, Qt::Key_Escape);
            else
                c.click("ComCancel");
        }));
        EXPECT_TRUE(inout.isNull());
    }
}

TEST_F(FilterDialogTest, CopyInOriginalStacksEffects)
{
    const Picture pic = testPicture();
    Picture inout = pic;
    runDialog(inout, [&](const Controls& c) {
        c.choose("Effect", "MirrorDT");
        // The MirrorDT result, effect 36.
        const QImage once = c.rightImage();
        c.click("CommandCopyToOriginal");
        EXPECT_EQ(c.leftImage(), once);
        EXPECT_EQ(c.rightImage(), once);

        // The next effect starts from the committed result.
        c.choose("Colors", "Negative");
        // Negative, effect 2, ran on the committed MirrorDT result.
        EXPECT_EQ(c.rightImage(), filtered(once, 2, 0));
        EXPECT_EQ(c.leftImage(), once);

        // After another choice the right view shows the original, yet Copy
        // commits the last run's result.
        c.choose("Intensity", "Brighter");
        EXPECT_EQ(c.rightImage(), once);
        c.click("CommandCopyToOriginal");
        // Copy takes Negative's result, though Brighter was picked since.
        EXPECT_EQ(c.leftImage(), filtered(once, 2, 0));
        c.click("ComOK");
    });
    // Both effects, in order, reach the caller.
    EXPECT_EQ(inout.image(), filtered(filtered(pic.image(), 36, 0), 2, 0));
    EXPECT_NE(inout.image(), pic.image());
}

// ---- The two views move together ---------------------------------------------------------------

TEST_F(FilterDialogTest, ScrollingEitherViewMovesTheOther)
{
    // A picture far larger than the 260 by 227 views, so both scroll bars appear.
    Picture pic = testPicture(400, 300);
    runDialog(pic, [&](const Controls& c) {
        ScrolledPicture* left = c.left();
        ScrolledPicture* right = c.right();
        QScrollBar* leftV = left->findChild<QScrollBar*>(QStringLiteral("vbar"));
        QScrollBar* rightH = right->findChild<QScrollBar*>(QStringLiteral("hbar"));
        ASSERT_FALSE(leftV->isHidden());

        // A page step on the left bar scrolls both views by the same amount.
        leftV->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_GT(left->Vscroll(), 0);
        EXPECT_EQ(right->Vscroll(), left->Vscroll());
        rightH->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_GT(right->Hscroll(), 0);
        EXPECT_EQ(left->Hscroll(), right->Hscroll());
        EXPECT_EQ(left->Vscroll(), right->Vscroll());

        // Dragging the right picture: the left follows on release.
        QWidget* content = right->findChild<QWidget*>(QStringLiteral("picInner"));
        // Hscroll and Vscroll return short.
        const short h = right->Hscroll();
        const short v = right->Vscroll();
        // The drag moves the mouse -10 in x and +20 in y; the expected scroll changes of +150 and
        // -300 are -15 times that movement.
        QTest::mousePress(content, Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(90, 120), content->mapToGlobal(QPointF(90, 120)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(content, &move);
        // During the drag the left view stays put; it follows only on release.
        EXPECT_EQ(left->Hscroll(), h);
        QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(90, 120));
        EXPECT_EQ(right->Hscroll(), h + 150);
        EXPECT_EQ(right->Vscroll(), v - 300);
        EXPECT_EQ(left->Hscroll(), right->Hscroll());
        EXPECT_EQ(left->Vscroll(), right->Vscroll());
        // Besides the scroll values, the two pictures' content offsets match exactly.
        EXPECT_DOUBLE_EQ(left->ContentLeft(), right->ContentLeft());
        EXPECT_DOUBLE_EQ(left->ContentTop(), right->ContentTop());
        c.click("ComOK");
    });
}

}
