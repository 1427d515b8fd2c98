#pragma once
// The progress of a long task the user waits for (an export, a print): a
// window with the stage, a bar and a Cancel button. It shows only once the
// task has taken a second, so a quick task shows nothing. Production code
// asks through Progress::instance(), so tests can drive a task from a script
// (cancel at a chosen step) instead of showing a window.
#include <QString>

#include <memory>

class QWidget;

namespace platform {

class ProgressTask {
public:
    // The window, if it showed, goes with the task.
    virtual ~ProgressTask() = default;
    // A new stage of the task: what is done now and how many steps it has
    // (0 when that is not known: the bar then only shows that work goes on).
    virtual void stage(const QString& text, qint64 steps) = 0;
    // `done` steps of the stage are done. Cheap enough to call between the
    // shapes of a drawing; once the window shows, it lets the window answer
    // now and then. False once the user cancelled.
    virtual bool step(qint64 done) = 0;
    virtual bool cancelled() const = 0;
};

class Progress {
public:
    virtual ~Progress() = default;
    // Starts a task; its window, when it shows, is modal, over `owner`.
    virtual std::unique_ptr<ProgressTask> begin(const QString& title, QWidget* owner) = 0;

    static Progress& instance();
    // nullptr restores the real window; gives the one installed before.
    static Progress* install(Progress* p);
};

// The real window: shown a second after the task began (by the program's
// clock, platform::sys::tickCount), modal to the whole program, so that no
// other command runs meanwhile; Cancel, Escape and closing it cancel.
class QtProgress : public Progress {
public:
    // A task shows its window once it has run this long.
    static constexpr int kShowAfterMs = 1000;
    // Once shown, the window answers this often.
    static constexpr int kAnswerEveryMs = 40;
    std::unique_ptr<ProgressTask> begin(const QString& title, QWidget* owner) override;
};

}
