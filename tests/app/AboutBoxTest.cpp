// The about box: its texts, the ways it closes, the link and the credits,
// driven step by step with a pinned clock.
#include "app/AboutBox.h"

#include "platform/sys/Shell.h"
#include "platform/sys/Time.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kYellow = 0xffffff00u;
constexpr QRgb kDarkBlue = 0xff0000c0u;

// Pins the tick count so the 25 ms rule of the credits is exact.
struct PinnedClock {
    qint64 now = 1000;
    PinnedClock()
    {
        platform::sys::setClock([this] { return now; });
    }
    ~PinnedClock() { platform::sys::setClock({}); }
};

// One tick of the credits after the given milliseconds.
void tick(AboutBox& f, PinnedClock& clock, int ms = 26)
{
    // The default of 26 ms is just over the 25 ms threshold, so each tick is one scroll step.
    clock.now += ms;
    f.ScrollTimer_Timer();
}

// Runs body while the box is modal inside ShowForm; returns ShowForm's result.
bool showModal(AboutBox& f, bool sView, const std::function<void()>& body)
{
    // The zero-delay timer fires inside ShowForm's modal loop, so body runs while the box is open.
    // Body must close the box, or ShowForm does not return.
    QTimer::singleShot(0, &f, body);
    return f.ShowForm(sView);
}

struct YellowSpan {
    int top = -1, bottom = -1, left = -1, right = -1; // inclusive; -1 when none
};

YellowSpan yellowIn(const QImage& img, int fromRow, int toRow)
{
    YellowSpan s;
    // Covers rows fromRow up to but not including toRow, clipped to the image.
    for (int y = std::max(0, fromRow); y < std::min(img.height(), toRow); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xff000000u) == kYellow) {
                if (s.top < 0) s.top = y;
                s.bottom = y;
                if (s.left < 0 || x < s.left) s.left = x;
                if (x > s.right) s.right = x;
            }
    return s;
}

int lineHeight(AboutBox& f)
{
    // A text with both an ascender and a descender gives the full height of one credits line.
    return int(std::lround(f.PictureCredits->TextHeight(QStringLiteral("Ag"))));
}

}

TEST(AboutBox, LoadSetsCaptionTextsAndControls)
{
    AboutBox f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("About Quorvel"));
    EXPECT_EQ(f.lblTitle->text(), QStringLiteral("Quorvel"));
    EXPECT_EQ(f.lblVersion->text(), QStringLiteral("Version %1.%2.%3").arg(AppInfo::Major).arg(AppInfo::Minor).arg(AppInfo::Revision));
    EXPECT_EQ(f.lblDescription->text(), QStringLiteral("Draw application"));
    EXPECT_EQ(f.LabelWebSite->text(), QStringLiteral("https://quorvel.example/"));
    EXPECT_EQ(f.LabelWebSite->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(f.CreditsTimer->interval(), 1000);
    EXPECT_FALSE(f.CreditsTimer->isActive());
    EXPECT_EQ(f.findChild<platform::Surface*>(QStringLiteral("PictureCredits")), f.PictureCredits);
    EXPECT_EQ(f.PictureCredits->image().pixel(5, 5), kDarkBlue);

    // The credits lines are joined by a carriage return alone; the odd entries are the empty lines
    // between them.
    const QStringList lines = f.CreditsText().split(QChar(13));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Quorvel "));
    EXPECT_EQ(lines[2], f.lblVersion->text());
    EXPECT_TRUE(lines[4].endsWith(AppInfo::LegalCopyright()));
    EXPECT_EQ(lines[4].left(4).toInt(), QDate::currentDate().year());
    EXPECT_EQ(lines[6], QStringLiteral("https://quorvel.example/"));
    for (int i : {1, 3, 5}) EXPECT_TRUE(lines[i].isEmpty()) << i;
}

TEST(AboutBox, EveryWayOfClosingStopsTheCreditsAndShowFormReturnsFalse)
{
    struct Case {
        const char* name;
        std::function<void(AboutBox&)> close;
    };
    const Case cases[] = {
        {"Esc", [](AboutBox& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Enter", [](AboutBox& f) { QTest::keyClick(&f, Qt::Key_Return); }},
        {"OK", [](AboutBox& f) { QTest::mouseClick(f.cmdOK, Qt::LeftButton); }},
        {"close box", [](AboutBox& f) { f.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinnedClock clock;
        AboutBox f;
        bool wasModal = false;
        // ShowForm's result is expected to be false for every way of closing.
        const bool cancelled = showModal(f, true, [&] {
            wasModal = f.isVisible() && f.isModal();
            EXPECT_TRUE(f.cmdOK->isVisible());
            // The credits wait for the timer's first tick.
            EXPECT_TRUE(f.CreditsTimer->isActive());
            EXPECT_FALSE(f.Running());
            // Fires the start timer by hand; it stops once the scrolling has begun.
            f.CreditsTimer_Timer();
            EXPECT_FALSE(f.CreditsTimer->isActive());
            EXPECT_TRUE(f.Running());
            // Forty steps make sure the credits are moving when the box closes.
            for (int i = 0; i < 40; ++i) tick(f, clock);
            c.close(f);
        });
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(cancelled);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Running());
        EXPECT_FALSE(f.CreditsTimer->isActive());
        EXPECT_FALSE(f.ScrollTimer->isActive());

        // Nothing is drawn once the box is closed, however the timer comes back.
        const QImage after = f.PictureCredits->image().copy();
        for (int i = 0; i < 50; ++i) tick(f, clock);
        EXPECT_EQ(f.PictureCredits->image(), after);
    }
}

TEST(AboutBox, CreditsEnterFromTheBottomAndStepOnlyAfterMoreThan25Ms)
{
    PinnedClock clock;
    AboutBox f;
    showModal(f, true, [&] {
        const int H = f.PictureCredits->innerSize().height();
        const int W = f.PictureCredits->innerSize().width();
        const int T = lineHeight(f);
        // The checks below use offsets of T and T + 1, which need a line taller than a few pixels
        // to tell the cases apart.
        ASSERT_GT(T, 4);
        f.CreditsTimer_Timer();
        const QImage blank = f.PictureCredits->image().copy();
        // The first line is taken after T + 1 empty steps and enters at the bottom edge.
        for (int i = 0; i < T + 1; ++i) tick(f, clock);
        EXPECT_EQ(f.PictureCredits->image(), blank);
        for (int i = 0; i < T; ++i) tick(f, clock);
        const YellowSpan title = yellowIn(f.PictureCredits->image(), 0, H);
        ASSERT_GE(title.top, 0);
        // The title must start within one line height of the bottom edge.
        EXPECT_GE(title.top, H - T - 1);
        EXPECT_LT(title.bottom, H - 1); // the bottom row is cleared after each step
        EXPECT_NEAR(title.left, W - 1 - title.right, 3); // centred

        // 25 ms after the last step nothing moves, however often the timer fires.
        const QImage still = f.PictureCredits->image().copy();
        // Exactly 25 ms since the last step is not enough for another step.
        clock.now += 25;
        for (int i = 0; i < 20; ++i) f.ScrollTimer_Timer();
        EXPECT_EQ(f.PictureCredits->image(), still);
        // One more millisecond: the text moves up by exactly one pixel.
        tick(f, clock, 1);
        const YellowSpan moved = yellowIn(f.PictureCredits->image(), 0, H);
        EXPECT_EQ(moved.top, title.top - 1);
        EXPECT_EQ(moved.left, title.left);
        f.cmdOK_Click();
    });
}

TEST(AboutBox, LastLineScrollsFullyIntoViewAndPassesRepeatEvenly)
{
    PinnedClock clock;
    AboutBox f;
    showModal(f, true, [&] {
        const int H = f.PictureCredits->innerSize().height();
        const int W = f.PictureCredits->innerSize().width();
        const int T = lineHeight(f);
        f.CreditsTimer_Timer();
        std::vector<int> stepsPerPass;
        int steps = 0;
        // The step bound makes a scroll that never completes a pass fail instead of hang.
        while (stepsPerPass.size() < 3 && steps < 100000) {
            tick(f, clock);
            ++steps;
            // Passes rises by one at each restart of the credits; steps counts the ticks since the
            // previous restart.
            if (f.Passes() == int(stepsPerPass.size()) + 1) {
                stepsPerPass.push_back(steps);
                if (stepsPerPass.size() == 1) {
                    // The address stands complete above the bottom row, centred.
                    const QImage img = f.PictureCredits->image();
                    // At the first restart, the last line must lie within the bottom line height
                    // of the picture.
                    const YellowSpan url = yellowIn(img, H - T - 1, H);
                    ASSERT_GE(url.top, 0);
                    EXPECT_LT(url.bottom, H - 1);
                    EXPECT_EQ(yellowIn(img, H - 1, H).top, -1);
                    const int width = int(std::lround(f.PictureCredits->TextWidth(QStringLiteral("https://quorvel.example/"))));
                    // The drawn width must match the measured text width to within a few pixels,
                    // so the line is not clipped.
                    EXPECT_NEAR(url.right - url.left + 1, width, 4);
                    EXPECT_NEAR(url.left, W - 1 - url.right, 3);
                }
                steps = 0;
            }
        }
        ASSERT_EQ(stepsPerPass.size(), 3u);
        // Seven lines, each T steps apart, after T + 1 empty steps; every
        // restart takes the same time, so nothing piles up.
        EXPECT_EQ(stepsPerPass[0], 7 * T + T + 1 + 1);
        EXPECT_EQ(stepsPerPass[1], stepsPerPass[0]);
        EXPECT_EQ(stepsPerPass[2], stepsPerPass[0]);
        EXPECT_TRUE(f.Running());
        EXPECT_TRUE(f.isVisible());
        f.cmdOK_Click();
    });
}

TEST(AboutBox, WithoutViewTheBoxHidesOKAndClosesItselfAfterOnePass)
{
    PinnedClock clock;
    AboutBox f;
    bool okVisible = true;
    int steps = 0;
    const bool cancelled = showModal(f, false, [&] {
        okVisible = f.cmdOK->isVisible();
        f.CreditsTimer_Timer();
        // Without a view the box closes itself, so the loop ends once it is hidden.
        while (f.isVisible() && steps < 100000) {
            tick(f, clock);
            ++steps;
        }
    });
    EXPECT_FALSE(okVisible);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(f.Passes(), 1);
    EXPECT_LT(steps, 100000);
    EXPECT_FALSE(f.Running());
}

TEST(AboutBox, LinkOpensTheMakersSiteAndNeverReportsAFailure)
{
    // ScriptedPrompter records any message box in requests, which must stay empty.
    platform::testing::ScriptedPrompter prompter; // any message box fails the test
    struct Case {
        const char* name;
        bool accept;
        bool raise;
    };
    for (const Case c : {Case{"taken", true, false}, Case{"refused", false, false}, Case{"raising", false, true}}) {
        SCOPED_TRACE(c.name);
        QList<QUrl> opened;
        platform::sys::Shell::setOpener([&](const QUrl& u) {
            opened.append(u);
            // Success, refusal and an exception from the opener must all pass without a message.
            if (c.raise) throw std::runtime_error("no desktop");
            return c.accept;
        });
        AboutBox f;
        f.show();
        QTest::mouseClick(f.LabelWebSite, Qt::LeftButton, {}, QPoint(3, 3));
        // A right click is not a click.
        QTest::mouseClick(f.LabelWebSite, Qt::RightButton, {}, QPoint(3, 3));
        // Only the left click reaches the opener, so there is exactly one request.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://quorvel.example/")));
        EXPECT_TRUE(prompter.requests.isEmpty());
        // The default opener is put back so that later cases and tests do not use this lambda.
        platform::sys::Shell::setOpener({});
    }
}
