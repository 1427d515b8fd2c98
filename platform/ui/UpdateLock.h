#pragma once
// Holds back a widget's repaints for a scope (what the drawing code calls
// locking window updates) and repaints once at the end.
#include <QPointer>
#include <QWidget>

namespace platform {

class UpdateLock {
public:
    explicit UpdateLock(QWidget* widget) : widget_(widget)
    {
        if (widget_) {
            wasEnabled_ = widget_->updatesEnabled();
            widget_->setUpdatesEnabled(false);
        }
    }
    ~UpdateLock()
    {
        if (widget_ && wasEnabled_) {
            widget_->setUpdatesEnabled(true);
            widget_->update();
        }
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    QPointer<QWidget> widget_;
    bool wasEnabled_ = false;
};

}
