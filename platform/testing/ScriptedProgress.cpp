/*
 * Records each progress task in the owner's tasks list and cancels where cancelAt said. begin
 * appends a Task and returns a ScriptedTask that writes to that entry; only the next task begun
 * takes the cancel point, which begin then clears.
 */
#include "platform/testing/ScriptedProgress.h"

namespace platform::testing {

class ScriptedTask : public ProgressTask {
public:
    // Holds the owner and an index rather than a reference into tasks, since appending later tasks
    // can move the list's elements; the owner must outlive every task.
    ScriptedTask(ScriptedProgress& owner, qsizetype index, int cancelStage, qint64 cancelStep)
        : owner_(owner), index_(index), cancelStage_(cancelStage), cancelStep_(cancelStep)
    {
    }
    ~ScriptedTask() override { task().ended = true; }

    void stage(const QString& text, qint64 steps) override
    {
        ScriptedProgress::Task& t = task();
        t.stages.append(text);
        t.stageSteps.append(steps);
        t.stepCalls.append(0);
    }

    bool step(qint64 done) override
    {
        ScriptedProgress::Task& t = task();
        // A step before any stage opens an unnamed stage of 0 steps, so stepCalls.last() exists.
        if (t.stages.isEmpty()) stage(QString(), 0);
        t.lastDone = done;
        const int stageNumber = int(t.stages.size());
        const qint64 call = ++t.stepCalls.last();
        if (owner_.onStep) owner_.onStep(stageNumber, call);
        // After cancelAt(2, 3), the third step call of stage 2 cancels; cancelled then stays set,
        // so every later step returns false. A cancel stage of 0 never matches.
        if (stageNumber == cancelStage_ && call >= cancelStep_) t.cancelled = true;
        return !t.cancelled;
    }

    bool cancelled() const override { return owner_.tasks[index_].cancelled; }

private:
    ScriptedProgress::Task& task() { return owner_.tasks[index_]; }

    ScriptedProgress& owner_;
    qsizetype index_;
    int cancelStage_;
    qint64 cancelStep_;
};

ScriptedProgress::ScriptedProgress()
{
    previous_ = Progress::install(this);
}

ScriptedProgress::~ScriptedProgress()
{
    Progress::install(previous_);
}

std::unique_ptr<ProgressTask> ScriptedProgress::begin(const QString& title, QWidget*)
{
    Task t;
    t.title = title;
    tasks.append(t);
    auto task = std::make_unique<ScriptedTask>(*this, tasks.size() - 1, cancelStage_, cancelStep_);
    cancelStage_ = 0;
    cancelStep_ = 0;
    return task;
}

}
