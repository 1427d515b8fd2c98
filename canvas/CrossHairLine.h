#pragma once
// One cross-hair line over the drawing surface: a black dotted line, one
// pixel thick, that lets the mouse through to the surface beneath it.
#include <QWidget>

namespace canvas {

class CrossHairLine : public QWidget {
    Q_OBJECT
public:
    explicit CrossHairLine(Qt::Orientation orientation, QWidget* parent);

    Qt::Orientation orientation() const { return orientation_; }
    // Places the line: horizontal ones across the parent at row `at`,
    // vertical ones down the parent at column `at` (pixels).
    void placeAt(int at);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

}
