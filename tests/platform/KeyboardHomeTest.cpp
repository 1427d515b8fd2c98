// The keyboard comes back to the main window when a dialog or tool window of
// the program closes, where no window manager hands it back.
#include "platform/ui/KeyboardHome.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

TEST(KeyboardHome, AClosingDialogOrToolWindowGivesTheKeyboardBackToTheMainWindow)
{
    QWidget home;
    home.resize(300, 200);
    home.show();
    home.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&home));
    new KeyboardHome(&home);

    for (const Qt::WindowType type : {Qt::Dialog, Qt::Tool}) {
        SCOPED_TRACE(type == Qt::Dialog ? "dialog" : "tool window (the about box)");
        // Without a parent nothing here hands the keyboard back by itself, as
        // on an X server without a window manager.
        QDialog window(nullptr, type);
        window.resize(100, 80);
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            window.accept();
        });
        window.exec();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &home; }, 2000));
    }
}
