#pragma once
// The drawing surface of forms and controls (the toolkit's picture box): a
// persistent RGB32 image of the widget's inner size with a device context on
// it, a user scale for the toolkit-style drawing methods and mouse positions,
// and the toolkit's events as signals.
//
// Subscribers run in connection order (all connections are direct): the
// owning control connects in its constructor and so runs first, then tools
// in the order they connected.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace platform {

class Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QWidget* parent = nullptr);
    ~Surface() override;

    // ---- The persistent image ----------------------------------------------
    const QImage& image() const { return img(); }
    // Size of the image (the inner area) in pixels.
    QSize innerSize() const { return img().size(); }

    // True: the image persists and no Paint is raised. False: each repaint
    // the toolkit would ask for (show, resize, Refresh) resets the image to
    // the background and raises Paint.
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);

    // Colours are 0x00BBGGRR or system colours (0x80000000 + index).
    int BackColor() const { return backColor_; }
    // Setting it clears the image.
    void SetBackColor(int colour);

    // 0 none, 1 a sunken single frame that takes two pixels off each side.
    short BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(short style);

    QString ToolTipText() const { return toolTip(); }
    void SetToolTipText(const QString& text) { setToolTip(text); }

    // 0-15 the standard pointers, 99 the MouseIcon picture; others -> error 380.
    short MousePointer() const { return mousePointer_; }
    void SetMousePointer(short code);
    const QImage& MouseIcon() const { return mouseIcon_; }
    // A null hotspot means the picture's centre.
    void SetMouseIcon(const QImage& picture, QPoint hotspot = QPoint(-1, -1));

    // Outer size in twips (15 per pixel), as containers measure it.
    int Width() const;
    int Height() const;

    // ---- Scale ----------------------------------------------------------------
    // 0 user, 1 twips (default), 2 points, 3 pixels, 4 characters, 5 inches,
    // 6 millimetres, 7 centimetres, 8 HIMETRIC. A unit mode sets the left and
    // top to 0 and follows the size; setting any of the four values below
    // makes the scale a user scale.
    short ScaleMode() const { return scaleMode_; }
    void SetScaleMode(short mode);
    float ScaleLeft() const { return scaleLeft_; }
    float ScaleTop() const { return scaleTop_; }
    float ScaleWidth() const;
    float ScaleHeight() const;
    void SetScaleLeft(float v);
    void SetScaleTop(float v);
    void SetScaleWidth(float v);   // 0 -> error 380
    void SetScaleHeight(float v);  // 0 -> error 380
    // Scale with no arguments: back to twips. With two corners: a user scale.
    void Scale();
    void Scale(float x1, float y1, float x2, float y2);

    // A width or height converted between scale modes (as above; 0 = this
    // surface's current scale). fromScale defaults to HIMETRIC, toScale -1 to
    // the surface's own mode. Other modes -> error 5.
    double ScaleX(double width, short fromScale = 8, short toScale = -1) const;
    double ScaleY(double height, short fromScale = 8, short toScale = -1) const;

    // Positions in scale units -> image pixels (before any device mapping),
    // halves to even, and back.
    int pixelX(double x) const;
    int pixelY(double y) const;
    QPoint toPixel(double x, double y) const { return QPoint(pixelX(x), pixelY(y)); }
    double scaleXOfPixel(double px) const;
    double scaleYOfPixel(double py) const;

    // ---- Drawing state ------------------------------------------------------
    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void SetCurrentX(float x) { currentX_ = x; }
    void SetCurrentY(float y) { currentY_ = y; }

    // ---- Methods ------------------------------------------------------------
    // Background colour over the whole image; CurrentX/Y = 0.
    void Cls();
    // Shows the image now (and raises Paint when AutoRedraw is off).
    void Refresh();
    // The colour of a pixel, 0x00BBGGRR, or -1 outside the image.
    int Point(double x, double y) const;

signals:
    // Button: the button that changed (1 left, 2 right, 4 middle); for
    // MouseMove the sum of the held buttons. Shift: 1 Shift + 2 Ctrl + 4 Alt.
    // X, Y: the position in scale units.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void Click();
    void DblClick();
    // Windows virtual-key codes; subscribers may change the code.
    void KeyDown(short& KeyCode, short Shift);
    void KeyUp(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);
    void GotFocus();
    void LostFocus();
    void Resize();
    void Paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The background (BackColor) as an RGB32 pixel.
    QRgb backgroundPixel() const;
    // The image, first brought to the widget's current size.
    const QImage& img() const;
    int border() const { return borderStyle_ == 1 ? 2 : 0; }
    void resizeImage();
    double unitsPerPixelX(short mode) const;
    double unitsPerPixelY(short mode) const;
    QPointF scalePosition(const QMouseEvent* event) const;
    short eventButton(Qt::MouseButton b) const;
    void applyCursor();

    QImage image_;
    bool autoRedraw_ = false;
    bool paintPending_ = false;
    int backColor_ = int(0x8000000F);
    short borderStyle_ = 0;
    short mousePointer_ = 0;
    QImage mouseIcon_;
    QPoint mouseIconHotspot_{-1, -1};

    short scaleMode_ = 1;
    float scaleLeft_ = 0;
    float scaleTop_ = 0;
    float scaleWidth_ = 0;  // user scale only
    float scaleHeight_ = 0; // user scale only

    float currentX_ = 0;
    float currentY_ = 0;

    // Double-click detection from press times, so that the second press of
    // a double click raises DblClick in place of MouseDown.
    quint64 lastPressTime_ = 0;
    QPointF lastPressPos_;
    Qt::MouseButton lastPressButton_ = Qt::NoButton;
    bool lastPressValid_ = false;
    Qt::MouseButtons dblClickPressed_;
    bool swallowNextQtDblClick_ = false;
};

// System colours (0x80000000 + index) to 0x00BBGGRR from the classic scheme;
// plain colours unchanged; anything else -1.
int resolveColour(int colour);

}
