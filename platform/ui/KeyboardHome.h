#pragma once
// Keeps the keyboard with the program's main window: it takes the keyboard as
// it first shows, and again whenever a dialog of the program closes and
// leaves no window of the program active. A window manager hands the
// keyboard back by itself; without one (a bare X server) nothing would, and
// every key after the first dialog would be lost.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class KeyboardHome : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHome(QWidget* home);
    ~KeyboardHome() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBack();
    QPointer<QWidget> home_;
};

}
