#pragma once
// A drawing file of many groups, each holding one small ellipse, in the
// shortest records that read as the program's own: about 100 bytes a group
// where the program writes several hundred, so that 10,342 of them fit in
// 1 MB.
#include <QByteArray>
#include <QPoint>

namespace testsupport {

// Where group i's ellipse starts, spread over a page of at least 500 x 200.
inline QPoint compactGroupStart(int i)
{
    return QPoint(100 + i % 380, 10 + (i / 380) % 180);
}

// The whole file: a page of `width` x `height` and `groups` groups.
inline QByteArray compactGroupsDrawing(int groups, int width = 500, int height = 200)
{
    QByteArray out = "Page (W(" + QByteArray::number(width) + ")  H(" + QByteArray::number(height) +
                     ") C(16777215))\r\nScene(";
    out.reserve(groups * 104 + 64);
    for (int i = 0; i < groups; ++i) {
        const QPoint p = compactGroupStart(i);
        const QByteArray x = QByteArray::number(p.x()), y = QByteArray::number(p.y());
        const QByteArray x2 = QByteArray::number(p.x() + 9), y1 = QByteArray::number(p.y() - 6),
                         y2 = QByteArray::number(p.y() + 6);
        // A closed curve: the start point and one Bezier segment back to it.
        out += "\r\n  Scene(Ellipse(Ellipse(NumPoints(4)X(" + x + ")Y(" + y + ")P(6)X(" + x2 + ")Y(" + y1 + ")P(4)X(" +
               x2 + ")Y(" + y2 + ")P(4)X(" + x + ")Y(" + y + ")P(4))))";
    }
    return out + "\r\n  )\r\n";
}

}
