// The real progress window of long tasks: nothing for a task under a second,
// then a modal window that answers while the task runs and whose Cancel (or
// Escape) stops it.
#include "platform/dlg/Progress.h"
#include "platform/sys/Time.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QWidget* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible()) return w;
    return nullptr;
}

// The real window on the program's clock, which the test moves.
class QtProgressLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::setClock([this] { return now; });
        previous = Progress::install(nullptr);
    }
    void TearDown() override
    {
        Progress::install(previous);
        sys::setClock({});
    }
    qint64 now = 5000;
    Progress* previous = nullptr;
};

} // namespace

TEST_F(QtProgressLive, ATaskUnderASecondShowsNothing)
{
    auto task = Progress::instance().begin(QStringLiteral("Export"), nullptr);
    task->stage(QStringLiteral("Drawing 10 shapes"), 10);
    for (int i = 1; i <= 10; ++i) {
        now += 99;
        EXPECT_TRUE(task->step(i));
        EXPECT_EQ(progressWindow(), nullptr);
    }
    task->stage(QStringLiteral("Writing page.png"), 0);
    EXPECT_TRUE(task->step(1));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_FALSE(task->cancelled());
}

TEST_F(QtProgressLive, ALongTaskShowsItsProgressAndItsCancelStopsIt)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto task = Progress::instance().begin(QStringLiteral("Export"), nullptr);
    task->stage(QStringLiteral("Drawing 10 shapes"), 10);
    now += 999;
    EXPECT_TRUE(task->step(1));
    EXPECT_EQ(progressWindow(), nullptr);
    now += 1;
    EXPECT_TRUE(task->step(2));
    QWidget* window = progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStage"))->text(), QStringLiteral("Drawing 10 shapes"));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("barProgress"));
    EXPECT_EQ(bar->value() * 10 / bar->maximum(), 2);
    // The pointer over it is one to press Cancel with.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);

    // The window answers between steps, not at every one.
    now += QtProgress::kAnswerEveryMs;
    EXPECT_TRUE(task->step(5));
    EXPECT_EQ(bar->value() * 10 / bar->maximum(), 5);
    task->stage(QStringLiteral("Writing page.png"), 0);
    EXPECT_EQ(bar->maximum(), 0) << "steps of a number not known";

    // Cancel pressed while the window answers: the task hears it at once.
    QTimer::singleShot(0, window, [window] {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    now += QtProgress::kAnswerEveryMs;
    EXPECT_FALSE(task->step(1));
    EXPECT_TRUE(task->cancelled());
    EXPECT_FALSE(task->step(2));
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isEnabled());
    task.reset();
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();

    // Escape cancels as well.
    task = Progress::instance().begin(QStringLiteral("Printing"), nullptr);
    task->stage(QStringLiteral("Drawing 3 shapes"), 3);
    now += QtProgress::kShowAfterMs;
    ASSERT_TRUE(task->step(1));
    ASSERT_NE(progressWindow(), nullptr);
    QTimer::singleShot(0, progressWindow(), [] { QTest::keyClick(progressWindow(), Qt::Key_Escape); });
    now += QtProgress::kAnswerEveryMs;
    EXPECT_FALSE(task->step(2));
    EXPECT_NE(progressWindow(), nullptr) << "the window stays until the task has stopped";
    task.reset();
    EXPECT_EQ(progressWindow(), nullptr);
}
