// Wheel steps over a hooked surface: the direction the canvas reads from
// inside the mouse move that stands in for each step.
#include "services/MouseScroll.h"

#include "platform/ui/Surface.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using platform::Surface;

namespace {

// Canvas is a 200 x 150 window with a Surface filling it; the surface has the window as its Qt
// parent, so it is deleted with the window. Every MouseMove the surface emits is logged with the
// wheel direction MouseScroll reports at that moment, which is what a handler inside the move
// would read.
struct Canvas {
    QWidget window;
    Surface* surface = new Surface(&window);
    // What the surface's MouseMove handler saw: the buttons and the wheel read there.
    QList<QPair<short, short>> moves;

    Canvas()
    {
        window.resize(200, 150);
        surface->setGeometry(0, 0, 200, 150);
        surface->SetScaleMode(3);
        // The surface is the connection's context, so the logger stops with the surface. Reading
        // the wheel inside the handler is the behaviour every test here checks.
        QObject::connect(surface, &Surface::MouseMove, surface, [this](short button, short, float, float) {
            moves.append({button, MouseScroll::ReadWheel(surface)});
        });
        window.show();
    }

    void wheel(int delta)
    {
        // A synthetic wheel event at local (40, 30) with only a vertical angle delta. sendEvent
        // delivers it at once, so the tests can inspect moves right after wheel() returns.
        QWheelEvent e(QPointF(40, 30), surface->mapToGlobal(QPointF(40, 30)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &e);
    }
};

using Moves = QList<QPair<short, short>>;

} // namespace

TEST(MouseScroll, EachStepIsReadOnceInItsOwnMouseMove)
{
    Canvas c;
    MouseScroll::HookWheel(c.surface);
    c.wheel(120);
    c.wheel(-120);
    c.wheel(0); // no movement counts as a step toward the user
    QTest::mouseMove(c.surface, QPoint(50, 50));
    // Traced: +120 gives 1, -120 gives -1 and 0 gives -1, each with button 0. The real mouse move
    // then reads 0, because each step was used up by its own move.
    EXPECT_EQ(c.moves, Moves({{0, 1}, {0, -1}, {0, -1}, {0, 0}}));
    MouseScroll::UnhookWheel(c.surface);
}

TEST(MouseScroll, LastStepBeforeAReadWins)
{
    Canvas c;
    MouseScroll::HookWheel(c.surface);
    // With the logger disconnected, no one reads the wheel inside the moves. The reads show that
    // only the last step is kept and that a read clears it: -120 then +120 reads 1, then 0.
    QObject::disconnect(c.surface, &Surface::MouseMove, nullptr, nullptr);
    c.wheel(-120);
    c.wheel(120);
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 1);
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 0);
    c.wheel(120);
    c.wheel(120);
    // Two equal steps still read as a single 1, not as a count of two.
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 1);
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 0);
    MouseScroll::UnhookWheel(c.surface);
}

TEST(MouseScroll, WindowsNeverHookedReadZero)
{
    Canvas c;
    // A surface that was never hooked has no entry, reported as 0. Unhooking or reading it does
    // nothing harmful and gives 0, and its wheel events produce no moves.
    EXPECT_EQ(MouseScroll::FindWheelWindow(c.surface), 0);
    MouseScroll::UnhookWheel(c.surface);
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 0);
    c.wheel(120);
    EXPECT_TRUE(c.moves.isEmpty());
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 0);
}

TEST(MouseScroll, HookedTwiceUnhookedOnceGivesTheWheelBack)
{
    Canvas c;
    // WheelCount spans the whole process, so it is measured from before. Hooking twice adds two
    // entries, and the lookup returns before + 1, the first of them, since 0 is kept for no entry.
    const int before = MouseScroll::WheelCount();
    MouseScroll::HookWheel(c.surface);
    MouseScroll::HookWheel(c.surface);
    EXPECT_EQ(MouseScroll::WheelCount(), before + 2);
    EXPECT_EQ(MouseScroll::FindWheelWindow(c.surface), before + 1);

    // Still one move and one direction per step.
    c.wheel(120);
    EXPECT_EQ(c.moves, Moves({{0, 1}}));

    MouseScroll::UnhookWheel(c.surface);
    c.moves.clear();
    int wheelsSeen = 0;
    // Counts wheel events reaching the surface and returns false so they pass on. After the unhook
    // exactly one arrives and makes no move: the wheel is delivered normally again.
    struct Counter : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Wheel) ++*n;
            return false;
        }
    } counter;
    counter.n = &wheelsSeen;
    c.surface->installEventFilter(&counter);
    c.wheel(120);
    EXPECT_EQ(wheelsSeen, 1);
    EXPECT_TRUE(c.moves.isEmpty());
    EXPECT_EQ(MouseScroll::ReadWheel(c.surface), 0);
    // The table keeps its entries.
    EXPECT_EQ(MouseScroll::WheelCount(), before + 2);

    // Hooked again: the first entry's direction comes back into use.
    MouseScroll::HookWheel(c.surface);
    c.wheel(-120);
    EXPECT_EQ(c.moves, Moves({{0, -1}}));
    MouseScroll::UnhookWheel(c.surface);
}

TEST(MouseScroll, ADestroyedWindowsEntryMatchesNoLaterWindow)
{
    // The first canvas is destroyed while still hooked. A later surface must not inherit its
    // entry, so the lookup gives 0 and a wheel step makes no move.
    auto first = std::make_unique<Canvas>();
    MouseScroll::HookWheel(first->surface);
    first.reset();
    Canvas second;
    EXPECT_EQ(MouseScroll::FindWheelWindow(second.surface), 0);
    second.wheel(120);
    EXPECT_TRUE(second.moves.isEmpty());
}
