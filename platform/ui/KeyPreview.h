#pragma once
// Lets a form see every key of the controls inside it before the control with
// the focus does (the form's key preview). The keys still reach the control.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    explicit KeyPreview(QWidget* container);
    ~KeyPreview() override;

    QWidget* container() const { return container_; }

signals:
    // As the surface's key events: Windows key codes, 1 Shift + 2 Ctrl + 4 Alt.
    void KeyDown(short& KeyCode, short Shift);
    void KeyUp(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> container_;
};

}
