#pragma once
// The drawing surface of forms and controls (the toolkit's picture box): a
// persistent RGB32 image of the widget's inner size with a device context on
// it, a user scale for the toolkit-style drawing methods and mouse positions,
// and the toolkit's events as signals.
//
// Subscribers run in connection order (all connections are direct): the
// owning control connects in its constructor and so runs first, then tools
// in the order they connected.
#include "platform/gdi/Picture.h"
#include "platform/gdi/RasterDC.h"
#include "platform/text/Fonts.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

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
    const gdi::Picture& MouseIcon() const { return mouseIcon_; }
    // A null hotspot means the picture's centre. A picture is opaque, so its
    // pointer is a solid square.
    void SetMouseIcon(const gdi::Picture& picture, QPoint hotspot = QPoint(-1, -1));
    // An icon that keeps its transparency, for pointers shaped by their
    // outline; MouseIcon() then holds an opaque copy of it.
    void SetMouseIcon(const QImage& icon, QPoint hotspot = QPoint(-1, -1));
    // The image the custom pointer (99) is made from, as last set by either
    // SetMouseIcon.
    const QImage& MouseIconImage() const { return mouseIconImage_; }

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

    // ---- Device context -----------------------------------------------------
    // The context on the image: pixels (MM_TEXT) until code sets a mapping.
    // It carries the drawing settings below, so code drawing on it directly
    // draws with them. Drawing through it shows at the next repaint.
    gdi::DeviceContext& hDC();

    // ---- Drawing settings ---------------------------------------------------
    // Pen: ForeColor, DrawWidth (pixels, >= 1), DrawStyle (0 solid, 1 dash,
    // 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside solid).
    int ForeColor() const { return foreColor_; }
    void SetForeColor(int colour);
    short DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(short width);
    short DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(short style);
    // Raster operation of pens and brushes, 1-16 (6 invert, 13 copy pen).
    short DrawMode() const { return drawMode_; }
    void SetDrawMode(short mode);
    // Brush: FillStyle 0 solid, 1 transparent (default), 2-7 the hatches
    // horizontal, vertical, down, up, cross, diagonal cross.
    int FillColor() const { return fillColor_; }
    void SetFillColor(int colour);
    short FillStyle() const { return fillStyle_; }
    void SetFillStyle(short style);
    // Text (and hatch gaps) leave the background as it is.
    bool FontTransparent() const { return fontTransparent_; }
    void SetFontTransparent(bool on);
    // The font of Print and TextWidth/TextHeight; changes through the
    // reference take effect at the next text call or hDC().
    text::StdFont& Font() { return font_; }
    const text::StdFont& Font() const { return font_; }
    void SetFont(const text::StdFont& font) { font_ = font; }

    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void SetCurrentX(float x) { currentX_ = x; }
    void SetCurrentY(float y) { currentY_ = y; }

    // The background picture that Cls draws over BackColor; setting it clears.
    const gdi::Picture& Picture() const { return picture_; }
    void SetPicture(const gdi::Picture& picture);
    // A copy of the image as it stands.
    gdi::Picture Image() const;

    // ---- Methods (scale units, through the user scale and then the device
    // context's current mapping) ---------------------------------------------
    enum class LineBox { None, B, BF };
    // Background over the whole image (and Picture); CurrentX/Y = 0.
    void Cls();
    // Shows the image now (and raises Paint when AutoRedraw is off).
    void Refresh();
    // Colour -1: ForeColor. Plain: a line without its end pixel. B: the
    // outline of the box through both corners, its inside per FillStyle.
    // BF: the box filled in the line's colour. CurrentX/Y become (x2, y2).
    void Line(float x1, float y1, float x2, float y2, int colour = -1, LineBox box = LineBox::None);
    // Line -(x2, y2): from CurrentX/Y.
    void LineTo(float x2, float y2, int colour = -1, LineBox box = LineBox::None);
    // Line -Step(dx, dy): from CurrentX/Y to CurrentX/Y + (dx, dy).
    void LineStep(float dx, float dy, int colour = -1, LineBox box = LineBox::None);
    // Aspect below 1: the radius is the horizontal half axis and the vertical
    // one radius * aspect; else the radius is vertical and the horizontal one
    // radius / aspect. start/end (radians, -2pi..2pi) draw an arc, a negative
    // one a pie (then filled per FillStyle). CurrentX/Y become the centre.
    void Circle(float x, float y, float radius, int colour = -1, std::optional<double> start = {},
                std::optional<double> end = {}, double aspect = 1.0);
    // One pixel in the draw mode; a round dot of DrawWidth when wider.
    void PSet(float x, float y, int colour = -1);
    // The colour of a pixel, 0x00BBGGRR, or -1 outside the image.
    int Point(double x, double y) const;
    // Text at CurrentX/Y (the cell's top-left) in ForeColor; then CurrentX = 0
    // and CurrentY one line lower, or (newline false) CurrentX after the text.
    // Line breaks in the text start new lines.
    void Print(const QString& text, bool newline = true);
    // In scale units: the widest line, and the height of all lines.
    float TextWidth(const QString& text);
    float TextHeight(const QString& text);
    // Draws (part of) a picture scaled into a box. Omitted sizes: the
    // picture's own; omitted source: all of it. Negative sizes mirror.
    // opcode: a ternary raster operation (0xCC0020 copy).
    void PaintPicture(const gdi::Picture& picture, float x1, float y1, std::optional<float> width1 = {},
                      std::optional<float> height1 = {}, std::optional<float> x2 = {},
                      std::optional<float> y2 = {}, std::optional<float> width2 = {},
                      std::optional<float> height2 = {}, int opcode = 0xCC0020);

signals:
    // Button: the button that changed (1 left, 2 right, 4 middle); for
    // MouseMove the sum of the held buttons. Shift: 1 Shift + 2 Ctrl + 4 Alt.
    // X, Y: the position in scale units.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void Click();
    void DblClick();
    // Windows virtual-key codes; subscribers may change the code. In a
    // dialog, Escape and Enter go to the dialog's buttons instead.
    void KeyDown(short& KeyCode, short Shift);
    void KeyUp(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);
    // Focus moves inside the application (not window activation or popups).
    void GotFocus();
    void LostFocus();
    // From the widget's resize events (a hidden widget has its own when shown;
    // its image follows the new size at once all the same).
    void Resize();
    // Only while AutoRedraw is off.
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

    class DrawScope;
    // Selects the settings' pen, brush and modes into the context.
    void applySettings();
    void syncFont();
    gdi::Brush fillBrush() const;
    void clearImage();
    void drawn();

    QImage image_;
    QSize imageSize_{-1, -1}; // the inner size the image was last made for
    std::unique_ptr<gdi::RasterDC> dc_;
    bool autoRedraw_ = false;
    bool paintPending_ = false;
    bool inPaint_ = false;
    int backColor_ = int(0x8000000F);
    short borderStyle_ = 0;
    short mousePointer_ = 0;
    gdi::Picture mouseIcon_;
    QImage mouseIconImage_;
    QPoint mouseIconHotspot_{-1, -1};
    gdi::Picture picture_;

    int foreColor_ = int(0x80000012);
    short drawWidth_ = 1;
    short drawStyle_ = 0;
    short drawMode_ = 13;
    int fillColor_ = 0;
    short fillStyle_ = 1;
    bool fontTransparent_ = true;
    text::StdFont font_;
    std::optional<text::StdFont> selectedFont_;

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
