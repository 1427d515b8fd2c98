// The drawing surface's events, driven by real Qt input events on an
// offscreen widget: positions in scale units, button and shift sums, the
// order of subscribers, double clicks, keys, focus and the wheel hook.
#include "platform/Runtime.h"
#include "platform/ui/Surface.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/WheelHook.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Event logs compared as text, so that a failure shows readable lines.
std::string lines(const QStringList& log)
{
    return log.join('\n').toStdString();
}

// Connects to every event of a surface and logs it under a name.
void record(Surface& s, QStringList& log, const QString& who, QObject* context)
{
    auto mouse = [&log, who](const char* what) {
        return [&log, who, what](short b, short sh, float x, float y) {
            log << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(who, what).arg(b).arg(sh).arg(x).arg(y);
        };
    };
    QObject::connect(&s, &Surface::MouseDown, context, mouse("Down"));
    QObject::connect(&s, &Surface::MouseMove, context, mouse("Move"));
    QObject::connect(&s, &Surface::MouseUp, context, mouse("Up"));
    QObject::connect(&s, &Surface::Click, context, [&log, who] { log << who + " Click"; });
    QObject::connect(&s, &Surface::DblClick, context, [&log, who] { log << who + " DblClick"; });
    QObject::connect(&s, &Surface::KeyDown, context,
                     [&log, who](short& k, short sh) { log << QStringLiteral("%1 KeyDown %2 %3").arg(who).arg(k).arg(sh); });
    QObject::connect(&s, &Surface::KeyUp, context,
                     [&log, who](short& k, short sh) { log << QStringLiteral("%1 KeyUp %2 %3").arg(who).arg(k).arg(sh); });
    QObject::connect(&s, &Surface::KeyPress, context,
                     [&log, who](short& a) { log << QStringLiteral("%1 KeyPress %2").arg(who).arg(a); });
    QObject::connect(&s, &Surface::GotFocus, context, [&log, who] { log << who + " GotFocus"; });
    QObject::connect(&s, &Surface::LostFocus, context, [&log, who] { log << who + " LostFocus"; });
}

// A form with the surface (200 x 100 pixels) and a text box to take the focus away.
struct Form {
    QWidget window;
    Surface* surface;
    QLineEdit* edit;
    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new Surface;
        surface->setFixedSize(200, 100);
        edit = new QLineEdit;
        layout->addWidget(surface);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}

TEST(SurfaceEvents, MousePositionsButtonsAndSubscriberOrder)
{
    Form f;
    Surface& s = *f.surface;
    // 2 units per pixel across, y flipped: pixel (x, y) -> (1000 + 2x, 500 - 2y).
    s.Scale(1000, 500, 1400, 300);

    QStringList log;
    QObject owner, tool;
    record(s, log, "owner", &owner); // the owning control connects first
    record(s, log, "tool", &tool);

    QTest::mousePress(&s, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 20));
    QTest::mouseMove(&s, QPoint(30, 40));
    QTest::mousePress(&s, Qt::RightButton, Qt::AltModifier, QPoint(30, 40));
    QTest::mouseMove(&s, QPoint(31, 41));
    QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(31, 41));
    QTest::mouseRelease(&s, Qt::RightButton, Qt::NoModifier, QPoint(31, 41));
    const QStringList expected = {
        "owner Down 1 3 1020 460", "tool Down 1 3 1020 460",
        "owner Move 1 0 1060 420", "tool Move 1 0 1060 420",
        "owner Down 2 4 1060 420", "tool Down 2 4 1060 420",
        "owner Move 3 0 1062 418", "tool Move 3 0 1062 418",
        "owner Up 1 0 1062 418", "tool Up 1 0 1062 418",
        "owner Click", "tool Click",
        "owner Up 2 0 1062 418", "tool Up 2 0 1062 418",
        "owner Click", "tool Click",
    };
    EXPECT_EQ(lines(log), lines(expected));

    // A plain move with the middle button held and keys down.
    log.clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 99), s.mapToGlobal(QPointF(0, 99)), Qt::NoButton,
                     Qt::MiddleButton | Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&s, &move);
    EXPECT_EQ(lines(log), lines({"owner Move 5 6 1000 302", "tool Move 5 6 1000 302"}));

    // A tool that lets the surface go hears nothing more; the owner still does.
    QObject::disconnect(&s, nullptr, &tool, nullptr);
    log.clear();
    QTest::mouseClick(&s, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_EQ(lines(log), lines({"owner Down 4 0 1200 400", "owner Up 4 0 1200 400", "owner Click"}));
}

TEST(SurfaceEvents, DoubleClickOrder)
{
    Form f;
    Surface& s = *f.surface;
    s.SetScaleMode(3);
    QStringList log;
    QObject owner;
    record(s, log, "o", &owner);

    // As the window system delivers it: press, release, press (+ Qt's own double-click event), release.
    const ulong t = 100000;
    auto event = [&](QEvent::Type type, Qt::MouseButtons held, ulong time) {
        auto e = std::make_unique<QMouseEvent>(type, QPointF(5, 6), s.mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                                               held, Qt::NoModifier);
        e->setTimestamp(time);
        return e;
    };
    auto firstPress = event(QEvent::MouseButtonPress, Qt::LeftButton, t);
    auto firstRelease = event(QEvent::MouseButtonRelease, Qt::NoButton, t + 50);
    auto press = event(QEvent::MouseButtonPress, Qt::LeftButton, t + 150);
    auto dbl = event(QEvent::MouseButtonDblClick, Qt::LeftButton, t + 150);
    auto release = event(QEvent::MouseButtonRelease, Qt::NoButton, t + 200);
    log.clear();
    for (auto* e : {firstPress.get(), firstRelease.get(), press.get(), dbl.get(), release.get()})
        QApplication::sendEvent(&s, e);
    const QStringList expected = {"o Down 1 0 5 6", "o Up 1 0 5 6", "o Click", "o DblClick", "o Up 1 0 5 6"};
    EXPECT_EQ(lines(log), lines(expected));

    // QTest's own double click (a lone double-click event) after a click.
    log.clear();
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
    QTest::mouseDClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
    QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_EQ(lines(log), lines({"o Down 1 0 7 8", "o Up 1 0 7 8", "o Click", "o DblClick", "o Up 1 0 7 8"}));

    // Two clicks further apart in time are two clicks.
    log.clear();
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(log.count("o Click"), 2);
    EXPECT_EQ(log.count("o DblClick"), 0);
}

TEST(SurfaceEvents, KeysCarryWindowsCodes)
{
    Form f;
    Surface& s = *f.surface;
    s.setFocus();
    QStringList log;
    QObject owner;
    record(s, log, "o", &owner);

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        short code;
        short shift;
    };
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, 46, 0},   {Qt::Key_Left, Qt::NoModifier, 37, 0},
        {Qt::Key_Up, Qt::NoModifier, 38, 0},       {Qt::Key_Right, Qt::ShiftModifier, 39, 1},
        {Qt::Key_Down, Qt::ControlModifier, 40, 2}, {Qt::Key_A, Qt::AltModifier, 65, 4},
        {Qt::Key_F1, Qt::NoModifier, 112, 0},      {Qt::Key_Escape, Qt::NoModifier, 27, 0},
        {Qt::Key_Return, Qt::NoModifier, 13, 0},   {Qt::Key_5, Qt::KeypadModifier, 101, 0},
        {Qt::Key_Minus, Qt::NoModifier, 189, 0},   {Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
    };
    for (const Case& c : cases) {
        log.clear();
        QTest::keyRelease(&s, c.key, c.mods);
        // (QTest releases a modifier key after the key itself.)
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(), QStringLiteral("o KeyUp %1 %2").arg(c.code).arg(c.shift));
    }

    // A typing key: KeyDown, then KeyPress with the character, then KeyUp;
    // the modifier keys are keys of their own.
    log.clear();
    QTest::keyClick(&s, Qt::Key_B, Qt::ShiftModifier); // (QTest types "b" whatever the Shift key)
    EXPECT_EQ(lines(log), lines({"o KeyDown 16 1", "o KeyDown 66 1", "o KeyPress 98", "o KeyUp 66 1", "o KeyUp 16 0"}));
    log.clear();
    QTest::keyClick(&s, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(lines(log), lines({"o KeyDown 17 2", "o KeyDown 67 2", "o KeyPress 3", "o KeyUp 67 2", "o KeyUp 17 0"}));
}

TEST(SurfaceEvents, InADialogEscapeAndEnterPressItsButtonsAfterTheSurfaceIsClicked)
{
    // Outside a dialog the surface keeps both keys (the canvas's tools may use them).
    {
        Form f;
        f.surface->setFocus();
        QStringList log;
        QObject owner;
        record(*f.surface, log, "o", &owner);
        QTest::keyClick(f.surface, Qt::Key_Escape);
        QTest::keyClick(f.surface, Qt::Key_Return);
        EXPECT_EQ(lines(log), lines({"o KeyDown 27 0", "o KeyPress 27", "o KeyUp 27 0", "o KeyDown 13 0", "o KeyPress 13", "o KeyUp 13 0"}));
    }
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case c : {Case{Qt::Key_Escape, QDialog::Rejected}, Case{Qt::Key_Return, QDialog::Accepted},
                         Case{Qt::Key_Enter, QDialog::Accepted}}) {
        SCOPED_TRACE(c.key);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* surface = new Surface;
        surface->setFixedSize(200, 100);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(surface);
        layout->addWidget(ok);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_EQ(QApplication::focusWidget(), surface);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST(SurfaceEvents, FormSeesKeysFirst)
{
    Form f;
    Surface& s = *f.surface;
    s.setFocus();
    QStringList log;
    QObject owner;
    record(s, log, "surface", &owner);
    KeyPreview preview(&f.window);
    QObject::connect(&preview, &KeyPreview::KeyUp, &owner,
                     [&](short& k, short sh) { log << QStringLiteral("form KeyUp %1 %2").arg(k).arg(sh); });
    QTest::keyRelease(&s, Qt::Key_Delete);
    EXPECT_EQ(lines(log), lines({"form KeyUp 46 0", "surface KeyUp 46 0"}));

    // Keys of a control outside the form are not the form's.
    QWidget other;
    QLineEdit* edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    log.clear();
    QTest::keyRelease(edit, Qt::Key_Delete);
    EXPECT_TRUE(log.isEmpty());
}

TEST(SurfaceEvents, FocusChanges)
{
    Form f;
    Surface& s = *f.surface;
    QStringList log;
    QObject owner;
    record(s, log, "o", &owner);

    f.edit->setFocus(Qt::OtherFocusReason);
    log.clear();
    s.setFocus(Qt::OtherFocusReason);
    f.edit->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(lines(log), lines({"o GotFocus", "o LostFocus"}));

    // A click gives it the focus back.
    log.clear();
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(log.first(), "o GotFocus");

    // A popup menu taking the keyboard is not a focus change inside the form.
    log.clear();
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&s, &popupOut);
    EXPECT_TRUE(log.isEmpty());
}

TEST(SurfaceEvents, WheelStepBecomesOnePlainMove)
{
    Form f;
    Surface& s = *f.surface;
    s.SetScaleMode(3);
    QStringList log;
    QObject owner;
    record(s, log, "o", &owner);
    QList<short> steps;
    {
        WheelHook hook(&s, [&](short d) { steps << d; });
        int wheelSeenByParent = 0;
        struct Counter : QObject {
            int* n;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Wheel)
                    ++*n;
                return false;
            }
        } counter;
        counter.n = &wheelSeenByParent;
        f.window.installEventFilter(&counter);

        for (int delta : {120, -120, 0}) {
            QWheelEvent wheel(QPointF(40, 30), s.mapToGlobal(QPointF(40, 30)), QPoint(), QPoint(0, delta),
                              Qt::LeftButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&s, &wheel);
        }
        EXPECT_EQ(steps, QList<short>({1, -1, -1}));
        EXPECT_EQ(lines(log), lines({"o Move 0 0 40 30", "o Move 0 0 40 30", "o Move 0 0 40 30"}));
        EXPECT_EQ(wheelSeenByParent, 0);
    }
    // Unhooked: the wheel no longer reaches the callback or moves.
    log.clear();
    QWheelEvent wheel(QPointF(40, 30), s.mapToGlobal(QPointF(40, 30)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&s, &wheel);
    EXPECT_EQ(steps.size(), 3);
    EXPECT_TRUE(log.isEmpty());
}
