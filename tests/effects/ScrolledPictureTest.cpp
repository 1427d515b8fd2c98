// The scrollable picture view: where the content lands, which bars appear with
// which ranges, scrolling with the bars and by dragging, and its saved properties.
#include "effects/ScrolledPicture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using platform::gdi::Picture;

// Builds a one-colour RGB32 picture of w x h pixels.
Picture solidPicture(int w, int h, QRgb colour = qRgb(200, 60, 20))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return Picture::fromImage(img);
}

// A view at its design size (2310 x 2175 twips, 154 x 145 pixels), shown.
struct ScrolledPictureView : ::testing::Test {
    // The parts are found by object name; SetUp asserts that all three exist before any test uses
    // them.
    std::unique_ptr<ScrolledPicture> view = std::make_unique<ScrolledPicture>();
    QScrollBar* hbar = view->findChild<QScrollBar*>(QStringLiteral("hbar"));
    QScrollBar* vbar = view->findChild<QScrollBar*>(QStringLiteral("vbar"));
    QWidget* content = view->findChild<QWidget*>(QStringLiteral("picInner"));
    // Each Scroll signal's (h, v) in the order raised.
    std::vector<std::pair<short, short>> scrolls;

    void SetUp() override
    {
        ASSERT_TRUE(hbar && vbar && content);
        // Shown, so that the layout and geometry checks apply to a visible widget.
        view->show();
        QObject::connect(view.get(), &ScrolledPicture::Scroll, [this](short& h, short& v) {
            scrolls.emplace_back(h, v);
            // Later tests check that these writes reach neither Hscroll nor ReadScroll.
            h = 999; // a host writing to the arguments changes nothing
            v = 999;
        });
    }

    // SetPicture alone does not lay the view out, which a later test shows, so Refresh follows.
    // Signals raised during the layout are dropped so that each test sees only its own.
    void load(int w, int h)
    {
        view->SetPicture(solidPicture(w, h));
        view->Refresh();
        scrolls.clear();
    }

    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The global position is mapped from the content widget, and sendEvent delivers the event
        // to that widget at once.
        QMouseEvent e(type, QPointF(local), content->mapToGlobal(QPointF(local)), button, buttons, mods);
        QApplication::sendEvent(content, &e);
    }

    // Presses at a point of the content, moves the pointer by (dx, dy) pixels
    // and, when asked, lets go.
    void drag(int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier, bool release = true)
    {
        const QPoint start(20, 20);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, mods);
        send(QEvent::MouseMove, start + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton, mods);
        if (release) send(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton, mods);
    }
};

// ---- Layout ---------------------------------------------------------------------------

struct LayoutCase {
    // Twips are 15 per pixel here: 154 pixels make the 2310-twip design width.
    const char* name;
    int w, h;                    // picture in pixels
    double left, top;            // content corner in twips
    bool hShown, vShown;
    // Small and large steps are a fifth of, and all of, the viewport length that remains after the
    // other bar.
    int hMax, hSmall, hLarge;    // twips, when shown
    int vMax, vSmall, vLarge;
};

TEST_F(ScrolledPictureView, PlacesContentAndShowsOnlyTheBarsItNeeds)
{
    // "small": 50 x 40 pixels is 750 x 600 twips, left (2310 - 750) / 2 = 780, top (2175 - 600) /
    // 2 = 787.5. "tall": centring uses the full width, (2310 - 1500) / 2 = 405, although the
    // vertical bar is shown. "nearly wide": 2160 fits 2310 but not 2310 - 255 = 2055, so both bars
    // appear. Their steps are 2055 / 5 = 411 and 1920 / 5 = 384.
    const LayoutCase cases[] = {
        // 750 x 600 twips fits: centred, no bars.
        {"small", 50, 40, 780, 787.5, false, false, 0, 0, 0, 0, 0, 0},
        // Wider than the view: top-left, horizontal bar over the full width.
        {"wide", 300, 40, 0, 0, true, false, 4500 - 2310, 462, 2310, 0, 0, 0},
        // Taller but narrower: centred both ways, its top above the viewport's.
        {"tall", 100, 300, 405, -1162.5, false, true, 0, 0, 0, 4500 - 2175, 435, 2175},
        // 150 twips narrower than the view but taller: the vertical bar takes
        // 255 twips of width, so the horizontal bar is needed after all.
        {"nearly wide, tall", 144, 300, 75, -1162.5, true, true, 2160 - 2055, 411, 2055, 4500 - 1920, 384, 1920},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.w, c.h);
        EXPECT_DOUBLE_EQ(view->ContentLeft(), c.left);
        EXPECT_DOUBLE_EQ(view->ContentTop(), c.top);
        EXPECT_EQ(!hbar->isHidden(), c.hShown);
        EXPECT_EQ(!vbar->isHidden(), c.vShown);
        if (c.hShown) {
            EXPECT_EQ(hbar->minimum(), 0);
            EXPECT_EQ(hbar->maximum(), c.hMax);
            EXPECT_EQ(hbar->singleStep(), c.hSmall);
            EXPECT_EQ(hbar->pageStep(), c.hLarge);
        }
        if (c.vShown) {
            EXPECT_EQ(vbar->maximum(), c.vMax);
            EXPECT_EQ(vbar->singleStep(), c.vSmall);
            EXPECT_EQ(vbar->pageStep(), c.vLarge);
        }
        // Layout leaves both bars at 0, even when the centred top is above the viewport.
        EXPECT_EQ(hbar->value(), 0);
        EXPECT_EQ(vbar->value(), 0);
    }
}

TEST_F(ScrolledPictureView, BarsShareTheViewWithoutOverlap)
{
    load(400, 400);
    QWidget* viewport = view->findChild<QWidget*>(QStringLiteral("picOuter"));
    ASSERT_TRUE(viewport);
    // Each bar is 17 pixels thick, that is 255 twips, and the viewport gives up that much on each
    // side. The bars stop short of the corner.
    EXPECT_EQ(viewport->geometry(), QRect(0, 0, 154 - 17, 145 - 17));
    EXPECT_EQ(hbar->geometry(), QRect(0, 145 - 17, 154 - 17, 17));
    EXPECT_EQ(vbar->geometry(), QRect(154 - 17, 0, 17, 145 - 17));
}

// The centred top of -1162.5 is not a bar value. The first change of the vertical bar places the
// content at exactly minus the bar value.
TEST_F(ScrolledPictureView, TallNarrowPictureMovesToTheBarValueOnItsFirstChange)
{
    load(100, 300);
    vbar->setValue(10);
    EXPECT_DOUBLE_EQ(view->ContentTop(), -10);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), 405);
    // 405 twips is 27 pixels. -10 twips, about -0.67 pixel, puts the content at -1 rather than 0.
    EXPECT_EQ(content->pos(), QPoint(27, -1));
}

// Before Refresh, the old 50 x 40 layout stays: still centred, no bars.
TEST_F(ScrolledPictureView, NewPictureWaitsForRefreshAndNoPictureIsIgnored)
{
    load(50, 40);
    const Picture first = view->Picture();
    view->SetPicture(solidPicture(400, 400));
    EXPECT_DOUBLE_EQ(view->ContentLeft(), 780);
    EXPECT_TRUE(hbar->isHidden());
    EXPECT_TRUE(vbar->isHidden());

    const Picture second = view->Picture();
    // An empty picture is refused: the view keeps the 400 x 400 one.
    view->SetPicture(Picture());
    EXPECT_TRUE(view->Picture().sameAs(second));
    EXPECT_FALSE(view->Picture().sameAs(first));

    view->Refresh();
    EXPECT_DOUBLE_EQ(view->ContentLeft(), 0);
    EXPECT_FALSE(hbar->isHidden());
    EXPECT_FALSE(vbar->isHidden());
}

TEST_F(ScrolledPictureView, ResizeLaysTheViewOut)
{
    // 200 pixels is 3000 twips, wider than the 2310-twip view.
    load(200, 40); // 3000 twips: wider than the view
    ASSERT_FALSE(hbar->isHidden());
    // A resize lays the view out again: 250 pixels is 3750 twips, so the picture fits and is
    // centred at (3750 - 3000) / 2 = 375.
    view->resize(250, 145);
    EXPECT_TRUE(hbar->isHidden());
    EXPECT_DOUBLE_EQ(view->ContentLeft(), (3750 - 3000) / 2.0);

    // Squeezed to nothing: both bars, no negative sizes, no failure.
    view->resize(0, 0);
    EXPECT_FALSE(hbar->isHidden());
    EXPECT_FALSE(vbar->isHidden());
    EXPECT_GE(hbar->width(), 0);
    // The range is taken from a viewport of 0 - 255 twips, giving 3000 + 255. The bar widget
    // itself still keeps a width of at least 0.
    EXPECT_EQ(hbar->maximum(), 3000 + 255);
}

// 3000 pixels is 45000 twips, but the bar's range stops at 32767, the largest short that Scroll
// carries. The rest of the picture cannot be reached.
TEST_F(ScrolledPictureView, ContentBeyondTheBarsRangeScrollsAsFarAsTheRangeReaches)
{
    load(3000, 10); // 45000 twips
    EXPECT_EQ(hbar->maximum(), 32767);
    view->SetHscroll(32767);
    EXPECT_EQ(view->Hscroll(), 32767);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -32767);
}

TEST_F(ScrolledPictureView, InTheDesignerOnlyTheEmptyViewportShows)
{
    load(400, 400);
    // With user mode off, the resize hides the bars and the content even though a large picture is
    // loaded.
    view->SetUserMode(false);
    view->resize(160, 150);
    EXPECT_TRUE(hbar->isHidden());
    EXPECT_TRUE(vbar->isHidden());
    EXPECT_TRUE(content->isHidden());
}

// AddControl moves each control onto the content and keeps its geometry. The content then reaches
// from its origin to the farthest edges: 10 + 100 = 110 pixels wide and 200 + 40 = 240 pixels
// tall, times 15 twips. 3600 twips needs the vertical bar; 1650 fits within 2310 - 255, so no
// horizontal bar.
TEST_F(ScrolledPictureView, ContentSpansTheControlsAHostPlacedOnIt)
{
    auto* a = new QWidget(view.get());
    a->setGeometry(10, 10, 100, 20);
    auto* b = new QWidget(view.get());
    b->setGeometry(30, 200, 50, 40);
    view->AddControl(a);
    view->AddControl(b);
    view->Refresh();
    EXPECT_EQ(a->parentWidget(), content);
    EXPECT_EQ(b->geometry(), QRect(30, 200, 50, 40));
    EXPECT_EQ(view->ContentWidth(), 110 * 15);
    EXPECT_EQ(view->ContentHeight(), 240 * 15);
    EXPECT_FALSE(vbar->isHidden());
    EXPECT_TRUE(hbar->isHidden());
}

// ---- Scrolling with the bars ---------------------------------------------------------------

TEST_F(ScrolledPictureView, EveryBarChangeMovesTheContentAndReportsBothValues)
{
    // Every change reports both bar values. The arrow step is 411, a fifth of the 2055-twip width
    // left beside the vertical bar, so 300 becomes 711. The trough click subtracts 1920 from 150
    // and stops at 0.
    load(400, 400);
    view->SetHscroll(300);
    view->SetVscroll(150);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // an arrow click
    vbar->triggerAction(QAbstractSlider::SliderPageStepSub);   // a trough click
    const std::vector<std::pair<short, short>> expected = {
        {300, 0}, {300, 150}, {300 + 411, 150}, {300 + 411, 0}};
    EXPECT_EQ(scrolls, expected);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -711);
    EXPECT_DOUBLE_EQ(view->ContentTop(), 0);
    EXPECT_EQ(view->Hscroll(), 711); // the host's writes to the arguments are ignored

    short h = -1, v = -1;
    view->ReadScroll(h, v);
    EXPECT_EQ(h, 711);
    EXPECT_EQ(v, 0);
}

TEST_F(ScrolledPictureView, TheValueABarAlreadyHasRaisesNothing)
{
    load(400, 400);
    view->SetHscroll(120);
    scrolls.clear();
    // Both calls set the value a bar already holds; neither raises Scroll.
    view->SetHscroll(120);
    view->SetVscroll(0);
    EXPECT_TRUE(scrolls.empty());
}

TEST_F(ScrolledPictureView, DraggingTheThumbScrollsWhileItMoves)
{
    load(400, 400);
    // While the thumb is held, each position change moves the content at once and raises one
    // Scroll, without waiting for the thumb to be released.
    hbar->setSliderDown(true);
    hbar->setSliderPosition(500);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -500);
    ASSERT_EQ(scrolls.size(), 1u);
    hbar->setSliderDown(false);
}

// ---- Dragging the content ------------------------------------------------------------------

TEST_F(ScrolledPictureView, DraggingMovesTheContentAndTheBarsCatchUpOnRelease)
{
    // Starting from 600, a drag of -10, -20 pixels is 150 and 300 twips, so the content goes to
    // -750, -900. The bars and Scroll wait for the release.
    load(400, 400);
    view->SetHscroll(600);
    view->SetVscroll(600);
    scrolls.clear();

    drag(-10, -20, Qt::NoModifier, false); // pull the picture up and left
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -750);
    EXPECT_DOUBLE_EQ(view->ContentTop(), -900);
    EXPECT_EQ(view->Hscroll(), 600);
    EXPECT_EQ(view->Vscroll(), 600);
    EXPECT_TRUE(scrolls.empty());
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);

    // The release point differs from the last move. The content stays where the move put it, so
    // the release adds no movement.
    send(QEvent::MouseButtonRelease, QPoint(10, 0), Qt::LeftButton, Qt::NoButton);
    // Vertical first, then horizontal.
    const std::vector<std::pair<short, short>> expected = {{600, 900}, {750, 900}};
    EXPECT_EQ(scrolls, expected);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -750);
    EXPECT_DOUBLE_EQ(view->ContentTop(), -900);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ScrolledPictureView, DraggingStopsAtTheBarsRange)
{
    // A drag of 50 pixels is 750 twips and would pass 0 from 30. Both axes stop at 0, and the bars
    // catch up vertical first, then horizontal.
    load(400, 400);
    view->SetHscroll(30);
    view->SetVscroll(30);
    scrolls.clear();
    drag(50, 50); // far beyond the top-left corner
    EXPECT_DOUBLE_EQ(view->ContentLeft(), 0);
    EXPECT_DOUBLE_EQ(view->ContentTop(), 0);
    const std::vector<std::pair<short, short>> expected = {{30, 0}, {0, 0}};
    EXPECT_EQ(scrolls, expected);

    // A drag the other way stops at each bar's maximum.
    drag(-1000, -1000);
    EXPECT_EQ(view->Hscroll(), hbar->maximum());
    EXPECT_EQ(view->Vscroll(), vbar->maximum());
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -hbar->maximum());
}

TEST_F(ScrolledPictureView, ModifierKeysOrOtherButtonsDoNotDrag)
{
    load(400, 400);
    view->SetHscroll(300);
    view->SetVscroll(300);
    scrolls.clear();
    // Any of these modifiers turns the left-button drag into nothing. The right button does not
    // drag either.
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        drag(-5, -5, mod);
        EXPECT_DOUBLE_EQ(view->ContentLeft(), -300);
        EXPECT_DOUBLE_EQ(view->ContentTop(), -300);
    }
    send(QEvent::MouseButtonPress, QPoint(20, 20), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), -300);
    EXPECT_TRUE(scrolls.empty());
}

TEST_F(ScrolledPictureView, ADirectionWithoutABarDoesNotMove)
{
    // The horizontal part of the drag is dropped because there is no horizontal bar. Only one
    // Scroll is raised, for the vertical change.
    load(100, 300); // vertical bar only; centred both ways, top at -1162.5
    drag(-30, -10);
    EXPECT_DOUBLE_EQ(view->ContentLeft(), 405);
    // The drag starts from where the centring put the top: 1162.5 + 150, halves to even.
    EXPECT_DOUBLE_EQ(view->ContentTop(), -1312);
    const std::vector<std::pair<short, short>> expected = {{0, 1312}};
    EXPECT_EQ(scrolls, expected);
}

// ---- Stored properties ------------------------------------------------------------------------

TEST(ScrolledPictureProperties, SetsAnnounceEachStoredProperty)
{
    // Each setter announces its property by name, once. The second SetPicture, with an empty
    // picture, is refused and adds no second "Picture".
    ScrolledPicture view;
    QStringList announced;
    QObject::connect(&view, &ScrolledPicture::PropertyChanged, [&](const QString& name) { announced << name; });
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Arial"));
    view.SetBackColor(0x123456);
    view.SetForeColor(0xFF);
    view.SetEnabled(true);
    view.SetFont(font);
    view.SetBackStyle(1);
    view.SetBorderStyle(1);
    view.SetHscroll(0);
    view.SetVscroll(0);
    view.SetPicture(solidPicture(4, 4));
    view.SetPicture(Picture());
    EXPECT_EQ(announced, QStringList({"BackColor", "ForeColor", "Enabled", "Font", "BackStyle", "BorderStyle",
                                      "Hscroll", "Vscroll", "Picture"}));
    EXPECT_EQ(view.BackColor(), 0x123456);
    EXPECT_EQ(view.ForeColor(), 0xFF);
    EXPECT_TRUE(view.Enabled());
    EXPECT_EQ(view.Font(), font);
}

TEST(ScrolledPictureProperties, SavedPropertiesComeBackInOrder)
{
    ScrolledPicture source;
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetBold(true);
    source.SetBackColor(0x00FF00);
    source.SetForeColor(0x0000FF);
    source.SetEnabled(true);
    source.SetFont(font);
    source.SetBackStyle(1);
    source.SetBorderStyle(2);
    source.SetPicture(solidPicture(400, 400, qRgb(1, 2, 3)));
    source.Refresh();
    source.SetHscroll(100);
    source.SetVscroll(200);

    platform::PropertyBag bag;
    // The keys come out in the same order as the announcements above.
    source.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"BackColor", "ForeColor", "Enabled", "Font", "BackStyle", "BorderStyle",
                                       "Hscroll", "Vscroll", "Picture"}));

    // A stored instance is laid out (bars with their ranges) before it reads
    // its scroll values, as a host's form would have it.
    ScrolledPicture copy;
    // The copy is laid out first, so its bars' ranges already admit 100 and 200 when
    // ReadProperties sets them.
    copy.SetPicture(solidPicture(400, 400));
    copy.Refresh();
    std::vector<std::pair<short, short>> scrolls;
    QObject::connect(&copy, &ScrolledPicture::Scroll, [&](short& h, short& v) { scrolls.emplace_back(h, v); });
    // The font comes from the bag, not from the ambient font passed here.
    copy.ReadProperties(bag, platform::text::StdFont());
    EXPECT_EQ(copy.BackColor(), 0x00FF00);
    EXPECT_EQ(copy.ForeColor(), 0x0000FF);
    EXPECT_TRUE(copy.Enabled());
    EXPECT_EQ(copy.Font(), font);
    EXPECT_EQ(copy.BackStyle(), 1);
    EXPECT_EQ(copy.BorderStyle(), 2);
    EXPECT_EQ(copy.Hscroll(), 100);
    EXPECT_EQ(copy.Vscroll(), 200);
    EXPECT_TRUE(copy.Picture().sameAs(source.Picture()));
    // Hscroll is read before Vscroll, so the first signal still shows v at 0.
    const std::vector<std::pair<short, short>> expected = {{100, 0}, {100, 200}};
    EXPECT_EQ(scrolls, expected);
}

TEST(ScrolledPictureProperties, MissingKeysReadAsDefaults)
{
    ScrolledPicture view;
    view.SetBackColor(7);
    view.SetEnabled(true);
    const Picture kept = solidPicture(3, 3);
    view.SetPicture(kept);
    platform::text::StdFont ambient;
    ambient.SetName(QStringLiteral("Tahoma"));

    platform::PropertyBag empty;
    // With no keys, colour and Enabled fall to their defaults and the font to the ambient one, but
    // the picture stays.
    view.ReadProperties(empty, ambient);
    EXPECT_EQ(view.BackColor(), 0);
    EXPECT_FALSE(view.Enabled());
    EXPECT_EQ(view.Font(), ambient);
    EXPECT_TRUE(view.Picture().sameAs(kept)); // no stored picture: the view keeps its own

    view.SetBackColor(9);
    // InitProperties resets what the setters changed and takes its font from the ambient one.
    view.InitProperties(ambient);
    EXPECT_EQ(view.BackColor(), 0);
    EXPECT_EQ(view.Font().Name(), QStringLiteral("Tahoma"));
}

}
