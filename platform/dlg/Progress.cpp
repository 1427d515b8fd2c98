#include "platform/dlg/Progress.h"

#include "platform/sys/Time.h"

#include <QCoreApplication>
#include <QPointer>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

Progress* g_progress = nullptr;

// Milliseconds from one tick count to another; the count wraps.
int elapsed(int from, int to)
{
    return int(quint32(to) - quint32(from));
}

class ProgressWindow : public QDialog {
public:
    ProgressWindow(const QString& title, QWidget* owner) : QDialog(owner ? owner->window() : nullptr)
    {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblStage"));
        label->setMinimumWidth(360);
        bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("barProgress"));
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    }

    void showState(const QString& stage, qint64 steps, qint64 done)
    {
        if (cancelled) return;
        label->setText(stage);
        if (steps > 0) {
            // The bar counts in int: large counts go as thousandths.
            bar->setRange(0, 1000);
            bar->setValue(int(std::min<qint64>(done, steps) * 1000 / steps));
        } else {
            bar->setRange(0, 0);
        }
    }

    bool cancelled = false;

protected:
    // Escape, closing the window and Cancel all cancel; the window stays
    // until the task has stopped.
    void reject() override
    {
        if (cancelled) return;
        cancelled = true;
        cancel->setEnabled(false);
        label->setText(QStringLiteral("Cancelling..."));
    }

private:
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
};

class QtProgressTask : public ProgressTask {
public:
    QtProgressTask(const QString& title, QWidget* owner)
        : title_(title), owner_(owner), started_(sys::tickCount()), answered_(started_)
    {
    }
    ~QtProgressTask() override
    {
        delete window_.data();
        if (arrow_) QGuiApplication::restoreOverrideCursor();
    }

    void stage(const QString& text, qint64 steps) override
    {
        stage_ = text;
        steps_ = steps;
        done_ = 0;
        if (window_) answer(true);
    }

    bool step(qint64 done) override
    {
        done_ = done;
        if (cancelled()) return false;
        const int now = sys::tickCount();
        if (!shown_) {
            if (elapsed(started_, now) < QtProgress::kShowAfterMs) return true;
            // Owned here; the owner's window holds it too, and may go first.
            window_ = new ProgressWindow(title_, owner_);
            shown_ = true;
            // The busy pointer the program shows would hide that Cancel can be pressed.
            if (QGuiApplication::overrideCursor()) {
                QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
                arrow_ = true;
            }
            window_->show();
            window_->raise();
            answer(true);
        } else if (!window_) {
            // The window went with the window it was over: nobody waits any more.
            cancelled_ = true;
        } else if (elapsed(answered_, now) >= QtProgress::kAnswerEveryMs) {
            answer(false);
        }
        return !cancelled();
    }

    bool cancelled() const override { return cancelled_ || (window_ && window_->cancelled); }

private:
    void answer(bool shown)
    {
        if (!window_) return;
        window_->showState(stage_, steps_, done_);
        // Whatever came for the window: a paint, a click on Cancel. The rest
        // of the program waits under the modal window.
        QCoreApplication::processEvents(QEventLoop::AllEvents, shown ? 50 : 10);
        if (!window_ || window_->cancelled) cancelled_ = true;
        answered_ = sys::tickCount();
    }

    QString title_;
    QPointer<QWidget> owner_;
    QString stage_;
    qint64 steps_ = 0;
    qint64 done_ = 0;
    int started_ = 0;
    int answered_ = 0;
    QPointer<ProgressWindow> window_;
    bool shown_ = false;
    bool cancelled_ = false;
    bool arrow_ = false;
};

} // namespace

Progress& Progress::instance()
{
    static QtProgress qt;
    return g_progress ? *g_progress : qt;
}

Progress* Progress::install(Progress* p)
{
    return std::exchange(g_progress, p);
}

std::unique_ptr<ProgressTask> QtProgress::begin(const QString& title, QWidget* owner)
{
    return std::make_unique<QtProgressTask>(title, owner);
}

}
