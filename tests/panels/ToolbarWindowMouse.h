#pragma once
// Mouse input sent through the top-level window, as the window system sends
// it: the toolkit finds the widget under the point, keeps the pressed widget
// as the grabber and makes double clicks from the press times.
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace windowmouse {

inline QWindow* windowOf(QWidget* w)
{
    return w->window()->windowHandle();
}

inline QPoint at(QWidget* w, QPoint p)
{
    return windowOf(w)->mapFromGlobal(w->mapToGlobal(p));
}

inline void press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mousePress(windowOf(w), b, {}, at(w, p));
}

inline void release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseRelease(windowOf(w), b, {}, at(w, p));
}

inline void click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseClick(windowOf(w), b, {}, at(w, p));
}

inline void doubleClick(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseDClick(windowOf(w), b, {}, at(w, p));
}

// Carries the buttons still held from earlier presses.
inline void move(QWidget* w, QPoint p)
{
    QTest::mouseMove(windowOf(w), at(w, p));
}

}
