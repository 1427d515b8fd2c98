// The keyboard comes back to the main window when a dialog or tool window of
// the program closes, where no window manager hands it back.
#include "platform/ui/KeyboardHome.h"

#include "platform/dlg/Prompter.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

// The main window, active and keeping the keyboard.
class KeyboardHomeTest : public ::testing::Test {
protected:
    QWidget home;

    void SetUp() override
    {
        home.resize(300, 200);
        home.show();
        home.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&home));
        new KeyboardHome(&home);
    }
};

TEST_F(KeyboardHomeTest, AClosingDialogOrToolWindowGivesTheKeyboardBackToTheMainWindow)
{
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

TEST_F(KeyboardHomeTest, AMessageClosingOverAnOpenDialogGivesTheKeyboardBackToTheDialog)
{
    // The program's own message box, over the dialog it was asked from.
    QDialog dialog(nullptr, Qt::Dialog);
    dialog.resize(200, 150);
    int answered = -1;
    bool backToDialog = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Answered with Enter once it has the keyboard.
        QTimer::singleShot(0, [] {
            QWidget* box = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) && box->isActiveWindow(); },
                                        2000));
            if (box) QTest::keyClick(box, Qt::Key_Return);
        });
        answered = QtPrompter().msgBox(QStringLiteral("Out of range"), mb::OKOnly, QString());
        backToDialog = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(answered, mb::OK);
    EXPECT_TRUE(backToDialog) << "active: "
                              << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                               : "none");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &home; }, 2000));
}
