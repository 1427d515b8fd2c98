// The transform panel driven as a user drives it: typing into its boxes,
// leaving them, scrolling the bars, pressing the pages' buttons.
#include "panels/TransformPanel.h"

#include "platform/ui/Surface.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fixture giving each test a freshly shown, active panel, with `got` recording whichever transform
// signal was raised last.
class TransformPanelTest : public ::testing::Test {
protected:
    // The panel must be shown and active before any test runs, or the focus changes made by type
    // and leave would not reach its boxes; if it never becomes active, the ASSERT ends the test
    // here.
    void SetUp() override
    {
        panel.show();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        connect();
    }

    // Looks a child up by object name; a missing name is reported as a test failure and nullptr is
    // returned.
    template <class T = QWidget>
    T* child(const char* name)
    {
        auto* w = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Replaces a box's text the way a user does, then moves the focus on.
    void type(const char* box, const QString& text)
    {
        auto* edit = child<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        // With all the text selected, Delete empties the box, so the keystrokes that follow
        // replace the old value rather than append to it.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Taking the focus away is what makes the panel read the box and move its bar; typing alone
    // leaves the bar where it was.
    void leave(const char* box) { child<QLineEdit>(box)->clearFocus(); }

    // Clicks at the button's centre; QAbstractButton covers push buttons, tool buttons and check
    // boxes alike.
    void press(const char* button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }

    // Each handler overwrites got, so only the last signal counts. Rotate folds its four centre
    // values into one sum in b, so the tests only check that sum.
    void connect()
    {
        QObject::connect(&panel, &TransformPanel::TransformMove, [this](float& x, float& y) { got = {"Move", x, y}; });
        QObject::connect(&panel, &TransformPanel::TransformScale, [this](float& x, float& y) { got = {"Scale", x, y}; });
        QObject::connect(&panel, &TransformPanel::TransformSkew, [this](float& x, float& y) { got = {"Skew", x, y}; });
        QObject::connect(&panel, &TransformPanel::TransformMirror,
                         [this](short& x, short& y) { got = {"Mirror", float(x), float(y)}; });
        QObject::connect(&panel, &TransformPanel::TransformRotate,
                         [this](float& a, float& x1, float& y1, float& x2, float& y2) {
                             got = {"Rotate", a, x1 + y1 + x2 + y2};
                         });
    }

    // An empty event means that no signal arrived; Mirror's two shorts are stored as floats.
    struct Raised {
        QString event;
        float a = 0, b = 0;
    };

    TransformPanel panel;
    Raised got;
};

TEST_F(TransformPanelTest, ApplySendsTheBoxesRoundedToOneDecimal)
{
    struct Case {
        int page;
        const char* box1;
        QString text1;
        const char* box2;
        QString text2;
        const char* button;
        Raised expected;
    };
    // All cases share one panel, so the untouched pages come first, before any typing. Worked
    // example: skew "-0.25" plus 100 gives 99.75, which rounds to 99.8; "0.04" gives 100.04, which
    // rounds to 100.0; move "2500.25" is a tie and goes to the even digit, 2500.2.
    const Case cases[] = {
        // Untouched pages.
        {2, nullptr, {}, nullptr, {}, "CommandScale", {"Scale", 100, 100}},
        {3, nullptr, {}, nullptr, {}, "CommandSkew", {"Skew", 100, 100}},
        // Leading numbers; nothing numeric reads as 0, so skew sends 100.
        {0, "TextHor", "12abc", "TextVer", "", "CommandMove", {"Move", 12, 0}},
        {3, "TextHSkew", "12.5", "TextVSkew", "x", "CommandSkew", {"Skew", 112.5f, 100}},
        // Halves go to even at one decimal (boxes beyond their bars' range
        // keep what was typed); 100 is added before rounding.
        {0, "TextHor", "2500.25", "TextVer", "-2000.75", "CommandMove", {"Move", 2500.2f, -2000.8f}},
        {1, "TextRotate", "-200.25", nullptr, {}, "CommandRotate", {"Rotate", -200.2f, 0}},
        {3, "TextHSkew", "-0.25", "TextVSkew", "0.04", "CommandSkew", {"Skew", 99.8f, 100}},
        // Outside the bar's range: the box keeps the text and Apply sends it.
        {1, "TextRotate", "200", nullptr, {}, "CommandRotate", {"Rotate", 200, 0}},
        {2, "TextHScale", "1500", "TextVScale", "1e2", "CommandScale", {"Scale", 1500, 100}},
    };
    for (const Case& c : cases) {
        panel.SetTypeTransform(short(c.page));
        if (c.box1)
            type(c.box1, c.text1);
        if (c.box2)
            type(c.box2, c.text2);
        // Clearing got first means a button that raises nothing leaves event empty and fails the
        // check.
        got = {};
        press(c.button);
        EXPECT_EQ(got.event, c.expected.event) << c.button;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.button << " " << c.text1.toStdString();
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.button << " " << c.text2.toStdString();
    }
}

TEST_F(TransformPanelTest, LeavingABoxMovesItsBarWithinTheMirroredRange)
{
    struct Case {
        int page;
        const char* box;
        const char* bar;
        QString typed;
        int bar_after;
        QString text_after;
    };
    // Each bar holds ten times its box's value, except the move bars: "45.27" becomes 45.3 and
    // then bar value 453. Cases run in order, so an out-of-range entry leaves the bar at the value
    // the previous case set, such as 453 or 1000.
    const Case cases[] = {
        {1, "TextRotate", "BarRotate", "45.27", 453, "45.3"},
        {1, "TextRotate", "BarRotate", "200", 453, "200"},      // beyond 180: nothing moves
        {1, "TextRotate", "BarRotate", "-180", -1800, "-180.0"}, // the limit itself is mirrored
        {2, "TextHScale", "BarHScale", "1500", 1000, "1500"},
        {2, "TextHScale", "BarHScale", "250", 2500, "250.0"},
        {0, "TextHor", "BarHor", "12.45", 12, "12.0"},        // whole pixels for the move bars
        {3, "TextVSkew", "BarVSkew", "190", 0, "190"},         // its bar reaches 200 but the box only 180
    };
    for (const Case& c : cases) {
        panel.SetTypeTransform(short(c.page));
        type(c.box, c.typed);
        leave(c.box);
        EXPECT_EQ(child<QScrollBar>(c.bar)->value(), c.bar_after) << c.box << " " << c.typed.toStdString();
        EXPECT_EQ(child<QLineEdit>(c.box)->text(), c.text_after) << c.box << " " << c.typed.toStdString();
    }
}

// The move bar counts whole pixels, so one single step from 0 shows "1.0". The vertical skew bar
// reaches 200, the horizontal one only 180.
TEST_F(TransformPanelTest, ScrollingABarRewritesItsBox)
{
    auto* move = child<QScrollBar>("BarHor");
    move->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(child<QLineEdit>("TextHor")->text(), "1.0");

    auto* vskew = child<QScrollBar>("BarVSkew");
    vskew->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(child<QLineEdit>("TextVSkew")->text(), "200.0");
    auto* hskew = child<QScrollBar>("BarHSkew");
    hskew->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(child<QLineEdit>("TextHSkew")->text(), "180.0");

    // A bar's value goes out as its box shows it.
    panel.SetTypeTransform(3);
    press("CommandSkew");
    EXPECT_EQ(got.event, "Skew");
    EXPECT_FLOAT_EQ(got.a, 280);
    EXPECT_FLOAT_EQ(got.b, 300);
}

TEST_F(TransformPanelTest, MirrorSendsTheLowerBoxFirstAndNeedsACheck)
{
    // Apply stays disabled until at least one reflect box is checked, and unchecking the last one
    // disables it again.
    panel.SetTypeTransform(4);
    auto* apply = child<QPushButton>("CommandReflect");
    EXPECT_FALSE(apply->isEnabled());

    press("CheckHReflect"); // the upper box
    EXPECT_TRUE(apply->isEnabled());
    // The horizontal box is sent second (b) and the vertical box first (a).
    press("CommandReflect");
    EXPECT_EQ(got.event, "Mirror");
    EXPECT_EQ(got.a, 0);
    EXPECT_EQ(got.b, 1);

    press("CheckHReflect");
    EXPECT_FALSE(apply->isEnabled());
    press("CheckVReflect");
    press("CommandReflect");
    EXPECT_EQ(got.a, 1);
    EXPECT_EQ(got.b, 0);
    press("CheckHReflect");
    press("CommandReflect");
    EXPECT_EQ(got.a, 1);
    EXPECT_EQ(got.b, 1);
}

TEST_F(TransformPanelTest, PagesFollowTheButtonsAndTypeTransform)
{
    EXPECT_EQ(panel.VisiblePage(), 0);
    // A page button only changes the visible page; the stored TypeTransform stays 0.
    press("PageButton_2");
    EXPECT_EQ(panel.VisiblePage(), 2);
    EXPECT_EQ(panel.TypeTransform(), 0) << "a click does not change the stored page";

    QSignalSpy announced(&panel, &TransformPanel::PropertyChanged);
    panel.SetTypeTransform(4);
    EXPECT_EQ(panel.VisiblePage(), 4);
    EXPECT_TRUE(panel.PageButton(4)->isChecked());
    // 5 is stored and announced, but there is no page 5, so page 4 stays in view.
    panel.SetTypeTransform(5);
    EXPECT_EQ(panel.TypeTransform(), 5);
    EXPECT_EQ(panel.VisiblePage(), 4);
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.at(1).at(0).toString(), "TypeTransform");
    // All five pages share one geometry, stacked in the same place.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel.Page(i)->geometry(), panel.Page(0)->geometry());
}

TEST_F(TransformPanelTest, StoredPropertiesRoundTripWithDefaultsLeftOut)
{
    platform::PropertyBag bag;
    // A panel left at its defaults writes no keys at all.
    panel.WriteProperties(bag);
    EXPECT_TRUE(bag.keys().isEmpty());

    panel.SetBackColor(0xF1E2DC);
    panel.SetTypeTransform(3);
    panel.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"BackColor", "TypeTransform"}));

    TransformPanel other;
    QSignalSpy announced(&other, &TransformPanel::PropertyChanged);
    // Reading the bag announces only BackColor, passes the colour on to every page and stores the
    // page number without showing that page.
    other.ReadProperties(bag);
    EXPECT_EQ(other.BackColor(), 0xF1E2DC);
    EXPECT_EQ(other.Page(4)->BackColor(), 0xF1E2DC);
    // The stored page is only a number until someone sets it.
    EXPECT_EQ(other.TypeTransform(), 3);
    EXPECT_EQ(other.VisiblePage(), 0);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), "BackColor");

    platform::PropertyBag empty;
    TransformPanel fresh;
    // With an empty bag, every property falls back to its default.
    fresh.ReadProperties(empty);
    EXPECT_EQ(fresh.BackColor(), TransformPanel::kDefaultBackColor);
    EXPECT_EQ(fresh.TypeTransform(), 0);
}

}
