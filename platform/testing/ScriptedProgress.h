#pragma once
// Progress for tests: records every task (its title, stages and steps) and
// cancels where the script says, showing no window.
#include "platform/dlg/Progress.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace platform::testing {

class ScriptedProgress : public Progress {
public:
    struct Task {
        QString title;
        QStringList stages;
        QList<qint64> stageSteps; // each stage's number of steps, as begun
        QList<qint64> stepCalls;  // the step calls made in each stage
        qint64 lastDone = 0;      // the last count of steps done reported
        bool cancelled = false;
        bool ended = false;
    };

    ScriptedProgress();           // installs itself
    ~ScriptedProgress() override; // restores the progress installed before

    // The next task begun cancels at the nth step call of the stage with the
    // given 1-based index (the step returns false from then on).
    void cancelAt(int stage, qint64 n)
    {
        cancelStage_ = stage;
        cancelStep_ = n;
    }
    // Called at every step of every task, with its stage (1-based) and the
    // step call's number in that stage, before the step answers.
    std::function<void(int stage, qint64 call)> onStep;

    std::unique_ptr<ProgressTask> begin(const QString& title, QWidget* owner) override;

    QList<Task> tasks;

private:
    friend class ScriptedTask;
    Progress* previous_ = nullptr;
    int cancelStage_ = 0;
    qint64 cancelStep_ = 0;
};

}
