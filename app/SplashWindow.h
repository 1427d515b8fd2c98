#pragma once
// The splash window shown while the main window loads: borderless, on top,
// cut to the shape of its picture (black is see-through) and dragged by any
// point with the left button.
#include "platform/gdi/Picture.h"
#include "services/PictureRegion.h"

#include <QWidget>

class QLabel;

namespace platform {
class Surface;
}

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // Loads the window, which shows itself at once.
    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

    // The splash picture: a rounded card on black, 484 x 363 pixels.
    static QImage SplashPicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_Load();

    platform::Surface* PictureSplash = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    platform::gdi::Picture picture_;
    // Shapes the window for as long as it lives.
    PictureRegion region_;
};
