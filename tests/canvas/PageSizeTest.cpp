// The "Page Size" dialog through its real widgets: the presets, units and
// orientations and the sizes they hand back, the stored page unit and
// orientation, the colour swatch, and ShowForm run modally from a timer.
#include "canvas/PageSizeDialog.h"

#include "model/Document.h"
#include "model/DocumentHooks.h"

#include "platform/Runtime.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Answers colour dialogs from a queue; an empty queue counts as cancel.
struct ScriptedColors : ColorDialogHooks {
    // Colours handed out one per call, front first.
    QList<int> answers;
    // How many times a colour dialog was asked for, answered or not.
    int asked = 0;
    // The colour passed in on the last call; -1 until the first call.
    int lastOffered = -1;
    // Records the call and the offered colour. With no answer left it returns false and leaves
    // `colour` as passed in; otherwise it overwrites `colour` with the next answer and returns
    // true.
    bool ChooseColor(QWidget*, bool, int& colour) override
    {
        ++asked;
        lastOffered = colour;
        if (answers.isEmpty())
            return false;
        colour = answers.takeFirst();
        return true;
    }
};

// The page unit as stored in the settings, which the tests compare after ShowForm to see whether
// Ok stored a unit.
QString storedUnit()
{
    return platform::sys::Settings::get(QStringLiteral("Main"), QStringLiteral("ScaleMode"));
}

class PageSizeTest : public ::testing::Test {
protected:
    // Each test starts from unit 3 and orientation 1 with the Main settings group removed, so no
    // unit is stored. The previous values and locale are kept for TearDown.
    void SetUp() override
    {
        savedLocale = platform::Locale::user();
        savedUnit = Document::UnitScaleMode;
        savedOrientation = Document::PrinterOrientation;
        Document::UnitScaleMode = 3;
        Document::PrinterOrientation = 1;
        platform::sys::Settings::remove(QStringLiteral("Main"));
        // The hooks point at the fixture's own member, so TearDown must clear them before the
        // fixture is destroyed.
        Document::SetColorDialogHooks(&colours);
    }
    void TearDown() override
    {
        Document::SetColorDialogHooks(nullptr);
        platform::sys::Settings::remove(QStringLiteral("Main"));
        Document::UnitScaleMode = savedUnit;
        Document::PrinterOrientation = savedOrientation;
        platform::Locale::setForTests(savedLocale);
    }

    // Looks a widget up by object name and records a failure naming it when it is not found.
    template <class T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QStringList boxes(QWidget* form)
    {
        return {child<QLineEdit>(form, "TxtWidth")->text(), child<QLineEdit>(form, "TxtHeight")->text()};
    }
    // A real mouse click rather than a direct call, so the dialog reacts through its own signal
    // handling.
    static void click(QWidget* form, const char* name)
    {
        QAbstractButton* b = child<QAbstractButton>(form, name);
        // Option buttons take the click at their indicator, at the left edge.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Clicks the centre of the row's rectangle in the viewport, so the list selects it as a user's
    // click would.
    static void choosePreset(QWidget* form, int row)
    {
        QListWidget* list = child<QListWidget>(form, "PaperList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Index of the checked unit button, 0 to 2 (Pixels, Inches, Millimeters by their texts), or -1
    // when none is checked.
    static int checkedUnit(QWidget* form)
    {
        for (int i = 0; i < 3; ++i)
            if (child<QRadioButton>(form, QStringLiteral("OptionType%1").arg(i).toLatin1().constData())->isChecked())
                return i;
        return -1;
    }

    ScriptedColors colours;
    platform::Locale savedLocale;
    short savedUnit = 0;
    short savedOrientation = 0;
};

// Runs ShowForm with `drive` working the dialog once it is shown; `drive`
// ends with "Ok" or "Cancel".
bool runDialog(float& w, float& h, int& colour, const std::function<void(PageSizeDialog*)>& drive)
{
    // Shared so that the timer's copy and this frame both see the same flag; false afterwards
    // means the timer never found the shown dialog.
    auto driven = std::make_shared<bool>(false);
    // A zero timer fires only once ShowForm's modal loop processes events, so `drive` runs while
    // the dialog is on screen.
    QTimer::singleShot(0, [driven, drive] {
        PageSizeDialog* form = nullptr;
        // Takes the visible PageSizeDialog among the top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<PageSizeDialog*>(top); f && f->isVisible())
                form = f;
        if (!form) {
            ADD_FAILURE() << "the dialog is not shown";
            return;
        }
        *driven = true;
        drive(form);
        // A dialog that `drive` left open is rejected, so ShowForm returns instead of waiting
        // forever.
        if (form->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            form->reject();
        }
    });
    // Starts non-empty, so the check below shows ShowForm clears it.
    QString image = QStringLiteral("ignored");
    // ShowForm returns true when the dialog was cancelled, by button or Escape.
    const bool cancelled = PageSizeDialog::ShowForm(w, h, image, colour);
    EXPECT_TRUE(*driven);
    EXPECT_TRUE(image.isEmpty());
    return cancelled;
}

}

TEST_F(PageSizeTest, OpensOnA4InMillimetresWithTheNamedControls)
{
    PageSizeDialog form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Page Size");
    QListWidget* list = child<QListWidget>(&form, "PaperList");
    // The list holds exactly the two presets, with A4 chosen on opening.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Page A4");
    EXPECT_EQ(list->item(1)->text(), "Page 8.5''x11''");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(child<QLabel>(&form, "LabelSize")->text(), "Size :");
    EXPECT_EQ(child<QRadioButton>(&form, "OptionType0")->text(), "Pixels");
    EXPECT_EQ(child<QRadioButton>(&form, "OptionType1")->text(), "Inches");
    EXPECT_EQ(child<QRadioButton>(&form, "OptionType2")->text(), "Millimeters");
    EXPECT_EQ(child<QToolButton>(&form, "cmdColor")->toolTip(), "Select page color");
    EXPECT_EQ(child<QPushButton>(&form, "ComOk")->text(), "Ok");
    EXPECT_EQ(child<QPushButton>(&form, "CmdCancel")->text(), "Cancel");
    EXPECT_TRUE(child<QLineEdit>(&form, "TxtWidth")->isReadOnly());
    EXPECT_FALSE(child<QRadioButton>(&form, "OptionColor")->isVisible());

    // A4 comes back through whole millimetres.
    EXPECT_EQ(boxes(&form), QStringList({"210", "297"}));
    EXPECT_EQ(checkedUnit(&form), 2);
    // These match 210 and 297 mm at 96 per 25.4 mm, to two decimals: 210 * 96 / 25.4 = 793.7008
    // and 297 * 96 / 25.4 = 1122.5197.
    EXPECT_FLOAT_EQ(form.PageWidth, 793.7f);
    EXPECT_FLOAT_EQ(form.PageHeight, 1122.52f);
    // In these tests ChosenUnit is 6 for millimetres, 5 for inches and 3 for pixels.
    EXPECT_EQ(form.ChosenUnit, 6);
    // Loading alone stores no page unit.
    EXPECT_EQ(Document::UnitScaleMode, 3);
    EXPECT_EQ(storedUnit(), "");
    EXPECT_TRUE(child<QRadioButton>(&form, "optOrien0")->isChecked());
    // 0 is portrait; landscape shows 1.
    EXPECT_EQ(form.PageShown(), 0);
    EXPECT_EQ(child<platform::Surface>(&form, "PicColor")->BackColor(), 0xFFFFFF);
    // Opening alone does not store an orientation.
    EXPECT_EQ(Document::PrinterOrientation, 1);
}

TEST_F(PageSizeTest, LetterShowsInchesInTheUsersDecimalSeparator)
{
    struct Case {
        QChar decimal, thousands;
        const char* width;
    };
    for (const Case& c : {Case{u'.', u',', "8.5"}, Case{u',', u'.', "8,5"}}) {
        platform::Locale loc;
        loc.decimal = c.decimal;
        loc.thousands = c.thousands;
        platform::Locale::setForTests(loc);
        PageSizeDialog form;
        form.show();
        choosePreset(&form, 1);
        EXPECT_EQ(boxes(&form), QStringList({c.width, "11"}));
        EXPECT_EQ(checkedUnit(&form), 1);
        // Letter's 8.5 by 11 inches at 96 per inch: 816 and 1056, whatever the separator.
        EXPECT_FLOAT_EQ(form.PageWidth, 816.f);
        EXPECT_FLOAT_EQ(form.PageHeight, 1056.f);
        EXPECT_EQ(form.ChosenUnit, 5);
    }
}

TEST_F(PageSizeTest, OrientationTurnsThePortraitSizeAndUnitsRewriteTheBoxes)
{
    PageSizeDialog form;
    form.show();
    click(&form, "optOrien1");
    // Landscape swaps the boxes and stores orientation 2 at once, unlike the unit, which only Ok
    // stores.
    EXPECT_EQ(boxes(&form), QStringList({"297", "210"}));
    EXPECT_EQ(form.PageShown(), 1);
    EXPECT_EQ(Document::PrinterOrientation, 2);

    click(&form, "OptionType0");
    // Pixels round the held landscape size to whole pixels: 1122.52 becomes 1123 and 793.7 becomes
    // 794, and those whole values become the page size.
    EXPECT_EQ(boxes(&form), QStringList({"1123", "794"}));
    EXPECT_FLOAT_EQ(form.PageWidth, 1123.f);
    EXPECT_FLOAT_EQ(form.PageHeight, 794.f);
    EXPECT_EQ(form.ChosenUnit, 3);

    // Back to portrait, pixels show the portrait size as it is held.
    click(&form, "optOrien0");
    EXPECT_EQ(boxes(&form), QStringList({"793.7", "1122.52"}));
    EXPECT_EQ(form.PageShown(), 0);
    EXPECT_EQ(Document::PrinterOrientation, 1);

    click(&form, "OptionType1");
    // 793.7 / 96 = 8.2677, shown as 8.27; 1122.52 / 96 = 11.693, shown as 11.69. The size is then
    // taken back from the boxes: 8.27 * 96 = 793.92 and 11.69 * 96 = 1122.24.
    EXPECT_EQ(boxes(&form), QStringList({"8.27", "11.69"}));
    EXPECT_FLOAT_EQ(form.PageWidth, 793.92f);
    EXPECT_FLOAT_EQ(form.PageHeight, 1122.24f);

    // A preset always returns to portrait.
    click(&form, "optOrien1");
    ASSERT_EQ(Document::PrinterOrientation, 2);
    // Letter is chosen while landscape is checked.
    choosePreset(&form, 1);
    EXPECT_TRUE(child<QRadioButton>(&form, "optOrien0")->isChecked());
    EXPECT_EQ(Document::PrinterOrientation, 1);
    EXPECT_EQ(boxes(&form), QStringList({"8.5", "11"}));
    EXPECT_FLOAT_EQ(form.PortraitWidth, 816.f);
    EXPECT_FLOAT_EQ(form.PortraitHeight, 1056.f);
}

TEST_F(PageSizeTest, ColourButtonOffersTheSwatchAndKeepsItOnCancel)
{
    PageSizeDialog form;
    form.show();
    auto* swatch = child<platform::Surface>(&form, "PicColor");
    colours.answers = {0x123456};
    // The first click offers the swatch's white and takes 0x123456 from the queue.
    click(&form, "cmdColor");
    EXPECT_EQ(colours.lastOffered, 0xFFFFFF);
    EXPECT_EQ(swatch->BackColor(), 0x123456);
    // The queue is now empty, so this dialog counts as cancelled: the swatch keeps 0x123456, which
    // is also what it offered.
    click(&form, "cmdColor");
    EXPECT_EQ(colours.asked, 2);
    EXPECT_EQ(colours.lastOffered, 0x123456);
    EXPECT_EQ(swatch->BackColor(), 0x123456);
}

TEST_F(PageSizeTest, OkReturnsTheCallersPageThroughMillimetres)
{
    // Millimetres stored: 794 px is 794 * 25.4 / 96 = 210.08 mm, shown as 210, and 1124 px is
    // 297.39 mm, shown as 297.
    Document::UnitScaleMode = 6;
    float w = 794, h = 1124;
    int colour = 0x00FF00;
    const bool cancelled = runDialog(w, h, colour, [](PageSizeDialog* form) {
        EXPECT_EQ(boxes(form), QStringList({"210", "297"}));
        EXPECT_EQ(child<platform::Surface>(form, "PicColor")->BackColor(), 0x00FF00);
        click(form, "ComOk");
    });
    EXPECT_FALSE(cancelled);
    EXPECT_FLOAT_EQ(w, 793.7f);
    EXPECT_FLOAT_EQ(h, 1122.52f);
    // The caller's 794 by 1124 comes back as 794 by 1123 once the millimetre values are rounded.
    EXPECT_EQ(platform::rt::roundHalfEven(w), 794);
    EXPECT_EQ(platform::rt::roundHalfEven(h), 1123);
    // No colour dialog was used, so the caller's colour passes through unchanged.
    EXPECT_EQ(colour, 0x00FF00);
}

TEST_F(PageSizeTest, OpeningTakesTheCallersSizeAndTheStoredOrientation)
{
    struct Case {
        short orientation;
        QStringList shown;
        float width, height;
        int page;
    };
    // A caller's page of 100 x 200 mm; a stored landscape turns A4 instead.
    const float w100 = float(100 * 96 / 25.4), h200 = float(200 * 96 / 25.4);
    // Orientation 1 keeps the caller's 100 by 200 mm page; 2 and 0 show A4 in landscape instead,
    // and 0 ends stored as 2.
    for (const Case& c : {Case{1, {"100", "200"}, 377.95f, 755.91f, 0},
                          Case{2, {"297", "210"}, 1122.52f, 793.7f, 1},
                          Case{0, {"297", "210"}, 1122.52f, 793.7f, 1}}) {
        Document::PrinterOrientation = c.orientation;
        Document::UnitScaleMode = 6;
        float w = w100, h = h200;
        int colour = 0;
        const bool cancelled = runDialog(w, h, colour, [&c](PageSizeDialog* form) {
            EXPECT_EQ(boxes(form), c.shown);
            EXPECT_EQ(checkedUnit(form), 2);
            EXPECT_EQ(form->PageShown(), c.page);
            click(form, "ComOk");
        });
        EXPECT_FALSE(cancelled);
        EXPECT_FLOAT_EQ(w, c.width) << c.orientation;
        EXPECT_FLOAT_EQ(h, c.height) << c.orientation;
        // The unit shown was the stored one, so nothing is stored again.
        EXPECT_EQ(Document::UnitScaleMode, 6);
        EXPECT_EQ(storedUnit(), "");
        EXPECT_EQ(Document::PrinterOrientation, c.orientation == 1 ? 1 : 2);
    }
}

TEST_F(PageSizeTest, OpeningShowsTheStoredUnitAndKeepsIt)
{
    // Pixels stored: the caller's page shows in whole pixels and stays pixels.
    float w = 794, h = 1124;
    int colour = 0;
    // Unit 3 from SetUp is the pixels button, index 0.
    EXPECT_FALSE(runDialog(w, h, colour, [](PageSizeDialog* form) {
        EXPECT_EQ(checkedUnit(form), 0);
        EXPECT_EQ(boxes(form), QStringList({"794", "1123"}));
        click(form, "ComOk");
    }));
    EXPECT_FLOAT_EQ(w, 794.f);
    EXPECT_FLOAT_EQ(h, 1123.f);
    EXPECT_EQ(Document::UnitScaleMode, 3);
    EXPECT_EQ(storedUnit(), "");
}

TEST_F(PageSizeTest, OnlyOkStoresAnotherUnit)
{
    float w = 500, h = 600;
    int colour = 0xFFFFFF;
    colours.answers = {0x0000FF};
    // Cancel after picking a colour and inches: the unit stays 3 and nothing is stored.
    const bool cancelled = runDialog(w, h, colour, [](PageSizeDialog* form) {
        click(form, "cmdColor");
        click(form, "OptionType1");
        click(form, "CmdCancel");
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Document::UnitScaleMode, 3);
    EXPECT_EQ(storedUnit(), "");
    // The values still come back; the caller ignores them after a cancel.
    EXPECT_EQ(colour, 0x0000FF);

    // Ok with inches stores unit 5, both in Document and in the settings.
    EXPECT_FALSE(runDialog(w, h, colour, [](PageSizeDialog* form) {
        click(form, "OptionType1");
        click(form, "ComOk");
    }));
    EXPECT_EQ(Document::UnitScaleMode, 5);
    EXPECT_EQ(storedUnit(), "5");

    // Escape counts as a cancel too.
    w = 500;
    const bool escaped = runDialog(w, h, colour, [](PageSizeDialog* form) { QTest::keyClick(form, Qt::Key_Escape); });
    EXPECT_TRUE(escaped);
}

TEST_F(PageSizeTest, UnusableCallerSizesStillGiveFiniteSizes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities, a negative, a value near the float maximum and zero; only finite
    // results are checked, not the cancel flag.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -5.f, 3.4e38f, 0.f}) {
        float w = bad, h = bad;
        int colour = 0;
        runDialog(w, h, colour, [](PageSizeDialog* form) { click(form, "ComOk"); });
        EXPECT_TRUE(std::isfinite(w)) << bad;
        EXPECT_TRUE(std::isfinite(h)) << bad;
    }
}
