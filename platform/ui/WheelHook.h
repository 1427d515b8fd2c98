#pragma once
// Turns the mouse wheel over a widget into a direction report plus one plain
// mouse move, so that owners can handle wheel steps in their MouseMove code.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class WheelHook : public QObject {
    Q_OBJECT
public:
    // onStep gets +1 for a step away from the user, -1 otherwise (a zero
    // delta included). The wheel event itself is swallowed; the widget then
    // receives a mouse move at the wheel's position with no buttons or keys.
    WheelHook(QWidget* widget, std::function<void(short)> onStep);
    ~WheelHook() override;

    QWidget* widget() const { return widget_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    std::function<void(short)> onStep_;
};

}
