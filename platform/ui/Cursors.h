#pragma once
// Mouse pointers by the toolkit's codes, and the hourglass shown while the
// program is busy.
#include <QCursor>
#include <QImage>
#include <QPoint>

namespace platform {

namespace pointer {
constexpr short Default = 0;
constexpr short Arrow = 1;
constexpr short Cross = 2;
constexpr short IBeam = 3;
constexpr short Icon = 4;
constexpr short Size = 5;
constexpr short SizeNESW = 6;
constexpr short SizeNS = 7;
constexpr short SizeNWSE = 8;
constexpr short SizeWE = 9;
constexpr short UpArrow = 10;
constexpr short Hourglass = 11;
constexpr short NoDrop = 12;
constexpr short ArrowHourglass = 13;
constexpr short ArrowQuestion = 14;
constexpr short SizeAll = 15;
constexpr short Custom = 99;
}

// True for 0-15 and 99.
bool isPointerCode(short code);
// The Qt shape of a standard pointer code (0-15); the arrow for anything else.
Qt::CursorShape cursorShape(short code);
// A custom pointer from a picture; a null hotspot means the picture's centre.
// A null picture gives the arrow.
QCursor customCursor(const QImage& picture, QPoint hotspot = QPoint(-1, -1));

// Shows the hourglass for the lifetime of the guard (nests).
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
};

}
