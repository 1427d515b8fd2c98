#include "platform/ui/Surface.h"

#include "platform/Runtime.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/KeyCodes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerInch = 96.0;
// Pixel results are kept well inside 32 bits so that corner arithmetic
// (a box's far edge + 1) cannot overflow.
constexpr double kPixelLimit = 1.0e9;

[[noreturn]] void invalidProperty(const char* source)
{
    throw RuntimeError(380, QString::fromLatin1(source), QStringLiteral("Invalid property value"));
}

// The classic Windows colour scheme, by system colour index.
constexpr int kSystemColours[31] = {
    0xC8D0D4, // 0 scroll bar
    0xA56E3A, // 1 desktop
    0x6A240A, // 2 active caption
    0x808080, // 3 inactive caption
    0xC8D0D4, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC8D0D4, // 10 active border
    0xC8D0D4, // 11 inactive border
    0x808080, // 12 application workspace
    0x6A240A, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC8D0D4, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC8D0D4, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x404040, // 21 3-D dark shadow
    0xC8D0D4, // 22 3-D light
    0x000000, // 23 tool-tip text
    0xE1FFFF, // 24 tool-tip background
    0xB5B5B5, // 25 unused slot
    0x800000, // 26 hot-tracked item
    0xF0CAA6, // 27 active caption gradient
    0xC0C0C0, // 28 inactive caption gradient
    0xC56A31, // 29 menu highlight
    0xC8D0D4, // 30 menu bar
};

QRgb toRgb(int colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int clampPixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(rt::roundHalfEven(v), -kPixelLimit, kPixelLimit));
}

}

int resolveColour(int colour)
{
    const auto u = static_cast<unsigned>(colour);
    if ((u & 0xFF000000u) == 0)
        return colour;
    if ((u & 0xFFFFFF00u) == 0x80000000u && (u & 0xFFu) <= 30)
        return kSystemColours[u & 0xFFu];
    return -1;
}

Surface::Surface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    image_ = QImage(0, 0, QImage::Format_RGB32);
    resizeImage();
}

Surface::~Surface() = default;

QRgb Surface::backgroundPixel() const
{
    return toRgb(resolveColour(backColor_));
}

const QImage& Surface::img() const
{
    // A hidden widget gets its resize event only when shown; the image follows
    // the size at once so that hidden surfaces draw and scale the same.
    const int b = border();
    if (image_.width() != std::max(0, width() - 2 * b) || image_.height() != std::max(0, height() - 2 * b))
        const_cast<Surface*>(this)->resizeImage();
    return image_;
}

void Surface::resizeImage()
{
    const int b = border();
    const QSize size(std::max(0, width() - 2 * b), std::max(0, height() - 2 * b));
    if (size == image_.size())
        return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(backgroundPixel());
    // The top-left content survives a resize, as the toolkit keeps it.
    const int rows = std::min(size.height(), image_.height());
    const int bytes = std::min(size.width(), image_.width()) * 4;
    for (int y = 0; y < rows && bytes > 0; ++y)
        std::memcpy(next.scanLine(y), image_.constScanLine(y), size_t(bytes));
    image_ = std::move(next);
}

// ---- Appearance ------------------------------------------------------------

void Surface::SetAutoRedraw(bool on)
{
    autoRedraw_ = on;
}

void Surface::SetBackColor(int colour)
{
    if (resolveColour(colour) < 0)
        invalidProperty("BackColor");
    backColor_ = colour;
    Cls();
}

void Surface::SetBorderStyle(short style)
{
    if (style != 0 && style != 1)
        invalidProperty("BorderStyle");
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    resizeImage();
    update();
}

void Surface::SetMousePointer(short code)
{
    if (!isPointerCode(code))
        invalidProperty("MousePointer");
    mousePointer_ = code;
    applyCursor();
}

void Surface::SetMouseIcon(const QImage& picture, QPoint hotspot)
{
    mouseIcon_ = picture;
    mouseIconHotspot_ = hotspot;
    applyCursor();
}

void Surface::applyCursor()
{
    if (mousePointer_ == pointer::Default)
        unsetCursor();
    else if (mousePointer_ == pointer::Custom)
        setCursor(customCursor(mouseIcon_, mouseIconHotspot_));
    else
        setCursor(QCursor(cursorShape(mousePointer_)));
}

int Surface::Width() const
{
    return int(width() * kTwipsPerPixel);
}

int Surface::Height() const
{
    return int(height() * kTwipsPerPixel);
}

// ---- Scale -----------------------------------------------------------------

double Surface::unitsPerPixelX(short mode) const
{
    switch (mode) {
    case 0:
        if (scaleMode_ != 0)
            return unitsPerPixelX(scaleMode_);
        return img().width() > 0 ? double(scaleWidth_) / img().width() : 1.0;
    case 1: return kTwipsPerPixel;
    case 2: return 72.0 / kPixelsPerInch;
    case 3: return 1.0;
    case 4: return kTwipsPerPixel / 120.0;
    case 5: return 1.0 / kPixelsPerInch;
    case 6: return 25.4 / kPixelsPerInch;
    case 7: return 2.54 / kPixelsPerInch;
    case 8: return 2540.0 / kPixelsPerInch;
    default: throw RuntimeError(err::InvalidCall, QStringLiteral("ScaleX"));
    }
}

double Surface::unitsPerPixelY(short mode) const
{
    switch (mode) {
    case 0:
        if (scaleMode_ != 0)
            return unitsPerPixelY(scaleMode_);
        return img().height() > 0 ? double(scaleHeight_) / img().height() : 1.0;
    case 4: return kTwipsPerPixel / 240.0;
    default:
        if (mode < 0 || mode > 8)
            throw RuntimeError(err::InvalidCall, QStringLiteral("ScaleY"));
        return unitsPerPixelX(mode);
    }
}

float Surface::ScaleWidth() const
{
    return scaleMode_ == 0 ? scaleWidth_ : float(img().width() * unitsPerPixelX(scaleMode_));
}

float Surface::ScaleHeight() const
{
    return scaleMode_ == 0 ? scaleHeight_ : float(img().height() * unitsPerPixelY(scaleMode_));
}

void Surface::SetScaleMode(short mode)
{
    if (mode < 0 || mode > 8)
        invalidProperty("ScaleMode");
    if (mode == 0) {
        // Switching to a user scale keeps the scale as it stands.
        scaleWidth_ = ScaleWidth();
        scaleHeight_ = ScaleHeight();
    } else {
        scaleLeft_ = 0;
        scaleTop_ = 0;
    }
    scaleMode_ = mode;
}

void Surface::SetScaleLeft(float v)
{
    SetScaleMode(0);
    scaleLeft_ = v;
}

void Surface::SetScaleTop(float v)
{
    SetScaleMode(0);
    scaleTop_ = v;
}

void Surface::SetScaleWidth(float v)
{
    if (v == 0 || !std::isfinite(v))
        invalidProperty("ScaleWidth");
    SetScaleMode(0);
    scaleWidth_ = v;
}

void Surface::SetScaleHeight(float v)
{
    if (v == 0 || !std::isfinite(v))
        invalidProperty("ScaleHeight");
    SetScaleMode(0);
    scaleHeight_ = v;
}

void Surface::Scale()
{
    SetScaleMode(1);
}

void Surface::Scale(float x1, float y1, float x2, float y2)
{
    if (x2 == x1 || y2 == y1)
        throw RuntimeError(err::InvalidCall, QStringLiteral("Scale"));
    SetScaleMode(0);
    scaleLeft_ = x1;
    scaleTop_ = y1;
    scaleWidth_ = x2 - x1;
    scaleHeight_ = y2 - y1;
}

double Surface::ScaleX(double width, short fromScale, short toScale) const
{
    if (toScale == -1)
        toScale = scaleMode_;
    const double from = unitsPerPixelX(fromScale);
    const double to = unitsPerPixelX(toScale);
    return from == 0 ? 0.0 : width / from * to;
}

double Surface::ScaleY(double height, short fromScale, short toScale) const
{
    if (toScale == -1)
        toScale = scaleMode_;
    const double from = unitsPerPixelY(fromScale);
    const double to = unitsPerPixelY(toScale);
    return from == 0 ? 0.0 : height / from * to;
}

int Surface::pixelX(double x) const
{
    if (scaleMode_ != 0)
        return clampPixel(x / unitsPerPixelX(scaleMode_));
    return clampPixel((x - scaleLeft_) * img().width() / scaleWidth_);
}

int Surface::pixelY(double y) const
{
    if (scaleMode_ != 0)
        return clampPixel(y / unitsPerPixelY(scaleMode_));
    return clampPixel((y - scaleTop_) * img().height() / scaleHeight_);
}

double Surface::scaleXOfPixel(double px) const
{
    if (scaleMode_ != 0)
        return px * unitsPerPixelX(scaleMode_);
    if (img().width() <= 0)
        return scaleLeft_;
    return scaleLeft_ + px * scaleWidth_ / img().width();
}

double Surface::scaleYOfPixel(double py) const
{
    if (scaleMode_ != 0)
        return py * unitsPerPixelY(scaleMode_);
    if (img().height() <= 0)
        return scaleTop_;
    return scaleTop_ + py * scaleHeight_ / img().height();
}

// ---- Methods ---------------------------------------------------------------

void Surface::Cls()
{
    img();
    image_.fill(backgroundPixel());
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void Surface::Refresh()
{
    if (!autoRedraw_)
        paintPending_ = true;
    if (isVisible())
        repaint();
}

int Surface::Point(double x, double y) const
{
    const QPoint p = toPixel(x, y);
    if (!img().rect().contains(p))
        return -1;
    const QRgb c = img().pixel(p);
    return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}

// ---- Qt events -------------------------------------------------------------

void Surface::paintEvent(QPaintEvent*)
{
    if (paintPending_ && !autoRedraw_) {
        paintPending_ = false;
        img();
        image_.fill(backgroundPixel());
        QPointer<Surface> self(this);
        emit Paint();
        if (!self)
            return;
    }
    QPainter painter(this);
    const int b = border();
    painter.drawImage(b, b, img());
    if (b > 0) {
        // The sunken single frame of a bordered box.
        const QRect r = rect();
        auto edge = [&](int inset, int topLeft, int bottomRight) {
            const QRect e = r.adjusted(inset, inset, -inset - 1, -inset - 1);
            painter.setPen(QColor(toRgb(topLeft)));
            painter.drawLine(e.topLeft(), e.topRight());
            painter.drawLine(e.topLeft(), e.bottomLeft());
            painter.setPen(QColor(toRgb(bottomRight)));
            painter.drawLine(e.bottomLeft(), e.bottomRight());
            painter.drawLine(e.topRight(), e.bottomRight());
        };
        edge(0, kSystemColours[16], kSystemColours[20]);
        edge(1, kSystemColours[21], kSystemColours[22]);
    }
}

void Surface::resizeEvent(QResizeEvent*)
{
    resizeImage();
    if (!autoRedraw_)
        paintPending_ = true;
    emit Resize();
}

void Surface::showEvent(QShowEvent*)
{
    if (!autoRedraw_)
        paintPending_ = true;
}

QPointF Surface::scalePosition(const QMouseEvent* event) const
{
    const int b = border();
    const double px = std::floor(event->position().x()) - b;
    const double py = std::floor(event->position().y()) - b;
    return QPointF(scaleXOfPixel(px), scaleYOfPixel(py));
}

short Surface::eventButton(Qt::MouseButton b) const
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

namespace {
short heldButtons(Qt::MouseButtons buttons)
{
    short s = 0;
    if (buttons.testFlag(Qt::LeftButton))
        s |= 1;
    if (buttons.testFlag(Qt::RightButton))
        s |= 2;
    if (buttons.testFlag(Qt::MiddleButton))
        s |= 4;
    return s;
}
}

void Surface::mousePressEvent(QMouseEvent* event)
{
    const short button = eventButton(event->button());
    if (button == 0)
        return;
    const quint64 now = event->timestamp();
    const QPointF pos = event->position();
    const auto* hints = QGuiApplication::styleHints();
    const bool dbl = lastPressValid_ && event->button() == lastPressButton_ && now >= lastPressTime_
        && now - lastPressTime_ < quint64(std::max(0, hints->mouseDoubleClickInterval()))
        && (pos - lastPressPos_).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (dbl) {
        // The second press of a double click: DblClick instead of MouseDown;
        // a third press starts over.
        lastPressValid_ = false;
        dblClickPressed_ |= event->button();
        swallowNextQtDblClick_ = true;
        emit DblClick();
        return;
    }
    lastPressValid_ = true;
    lastPressTime_ = now;
    lastPressPos_ = pos;
    lastPressButton_ = event->button();
    const QPointF p = scalePosition(event);
    emit MouseDown(button, shiftState(event->modifiers()), float(p.x()), float(p.y()));
}

void Surface::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (swallowNextQtDblClick_) {
        // Already raised from the press that began it.
        swallowNextQtDblClick_ = false;
        return;
    }
    if (eventButton(event->button()) == 0)
        return;
    lastPressValid_ = false;
    dblClickPressed_ |= event->button();
    emit DblClick();
}

void Surface::mouseReleaseEvent(QMouseEvent* event)
{
    const short button = eventButton(event->button());
    if (button == 0)
        return;
    swallowNextQtDblClick_ = false;
    const bool endsDblClick = dblClickPressed_.testFlag(event->button());
    dblClickPressed_ &= ~Qt::MouseButtons(event->button());
    const QPointF p = scalePosition(event);
    QPointer<Surface> self(this);
    emit MouseUp(button, shiftState(event->modifiers()), float(p.x()), float(p.y()));
    if (self && !endsDblClick)
        emit Click();
}

void Surface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = scalePosition(event);
    emit MouseMove(heldButtons(event->buttons()), shiftState(event->modifiers()), float(p.x()), float(p.y()));
}

void Surface::keyPressEvent(QKeyEvent* event)
{
    short code = virtualKeyCode(*event);
    short ascii = keyAscii(*event);
    if (code == 0 && ascii == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    QPointer<Surface> self(this);
    if (code != 0)
        emit KeyDown(code, shiftState(event->modifiers()));
    if (self && ascii != 0)
        emit KeyPress(ascii);
}

void Surface::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats KeyDown only, as the toolkit does.
    if (event->isAutoRepeat())
        return;
    short code = virtualKeyCode(*event);
    if (code == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    emit KeyUp(code, shiftState(event->modifiers()));
}

namespace {
// Focus moving to another window or into a popup menu is not a focus change
// inside the form, and the toolkit reports none.
bool formFocusChange(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}
}

void Surface::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (formFocusChange(event))
        emit GotFocus();
}

void Surface::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (formFocusChange(event))
        emit LostFocus();
}

}
