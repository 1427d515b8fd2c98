/*
 * A drawing widget that keeps its content in an off-screen RGB32 image the size of the area inside
 * its border. It draws into that image through a RasterDC bound to it and copies the image to the
 * screen on paint. Coordinates pass through the scale mode on the way to pixels and back, and each
 * drawing method sets up the context with DrawScope for one call and moves the current position.
 * Without AutoRedraw, a show, resize or Refresh marks a paint pending, and the next paint clears
 * the image and emits Paint. Qt mouse, key and focus events become toolkit-style signals.
 */
#include "platform/ui/Surface.h"

#include "platform/sys/SysColors.h"

#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/KeyCodes.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// 1440 twips make an inch, so at 96 pixels an inch a pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerInch = 96.0;
// Pixel results are kept well inside 32 bits so that corner arithmetic
// (a box's far edge + 1) cannot overflow.
constexpr double kPixelLimit = 1.0e9;

// The runtime error thrown for every rejected property value, naming the property.
[[noreturn]] void invalidProperty(const char* source)
{
    throw RuntimeError(380, QString::fromLatin1(source), QStringLiteral("Invalid property value"));
}


// A colour int holds red in its low byte, then green, then blue: 0x0000FF gives pure red and
// 0xFF0000 pure blue.
QRgb toRgb(int colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Infinity and NaN become 0. Other values are rounded half to even (2.5 to 2, 3.5 to 4) and held
// within plus or minus kPixelLimit before the cast.
int clampPixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(rt::roundHalfEven(v), -kPixelLimit, kPixelLimit));
}

}

// The setters treat a negative result as an unknown colour.
int resolveColour(int colour)
{
    return sys::translateColor(colour);
}

Surface::Surface(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background before paintEvent draws. Mouse tracking lets MouseMove fire
    // with no button held, and the strong focus policy lets the surface take the keyboard by tab
    // or by click.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The empty image gives resizeImage nothing to copy on its first run. dc_ is made after it and
    // keeps the member's address, which later resizes leave valid because they move new images
    // into the same member.
    image_ = QImage(0, 0, QImage::Format_RGB32);
    resizeImage();
    dc_ = std::make_unique<gdi::RasterDC>(&image_);
    // The fresh context gets its pen, brush, colours and modes from the fields' starting values.
    applySettings();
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
    // The size is checked on every access, so a size change that no resize event has reported yet
    // is caught here.
    if (imageSize_ != QSize(std::max(0, width() - 2 * b), std::max(0, height() - 2 * b)))
        const_cast<Surface*>(this)->resizeImage();
    return image_;
}

void Surface::resizeImage()
{
    const int b = border();
    const QSize size(std::max(0, width() - 2 * b), std::max(0, height() - 2 * b));
    if (size == imageSize_)
        return;
    imageSize_ = size;
    QImage next(size, QImage::Format_RGB32);
    // A null image from a non-empty size means the allocation failed.
    if (next.isNull() && !size.isEmpty()) {
        // Too large to hold: draw nowhere rather than fail.
        image_ = QImage();
        return;
    }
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
    // The colour is checked before anything changes, so a rejected value leaves the surface as it
    // was. Cls then wipes the whole surface, drawings included, in the new colour.
    if (resolveColour(colour) < 0)
        invalidProperty("BackColor");
    backColor_ = colour;
    dc_->setBkColor(resolveColour(colour));
    Cls();
}

void Surface::SetBorderStyle(short style)
{
    if (style != 0 && style != 1)
        invalidProperty("BorderStyle");
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    // The border changes the content area, so the image is resized to match.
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

void Surface::SetMouseIcon(const gdi::Picture& picture, QPoint hotspot)
{
    mouseIcon_ = picture;
    mouseIconImage_ = picture.isNull() ? QImage() : picture.image();
    mouseIconHotspot_ = hotspot;
    applyCursor();
}

void Surface::SetMouseIcon(const QImage& icon, QPoint hotspot)
{
    mouseIcon_ = gdi::Picture::fromImage(icon);
    mouseIconImage_ = icon.isNull() ? QImage() : icon.convertToFormat(QImage::Format_ARGB32);
    mouseIconHotspot_ = hotspot;
    applyCursor();
}

void Surface::applyCursor()
{
    // Default gives back the widget's inherited cursor. Custom builds a cursor from the mouse icon
    // and its hot spot, and any other code maps to a standard Qt shape.
    if (mousePointer_ == pointer::Default)
        unsetCursor();
    else if (mousePointer_ == pointer::Custom)
        setCursor(customCursor(mouseIconImage_, mouseIconHotspot_));
    else
        setCursor(QCursor(cursorShape(mousePointer_)));
}

int Surface::Width() const
{
    // Twips over the whole widget, border included: 200 pixels give 3000.
    return int(width() * kTwipsPerPixel);
}

int Surface::Height() const
{
    return int(height() * kTwipsPerPixel);
}

// ---- Scale -----------------------------------------------------------------

double Surface::unitsPerPixelX(short mode) const
{
    // Units per pixel for each scale mode. In user mode (0) it is the scale width over the image
    // width, so 1000 units over 200 pixels give 5. Mode 4 counts characters 120 twips wide, so one
    // pixel is 0.125 of one.
    switch (mode) {
    case 0:
        // Asked for mode 0 while another mode is current, this returns the current mode's factor.
        if (scaleMode_ != 0)
            return unitsPerPixelX(scaleMode_);
        // An empty image would divide by zero, so 1 is used instead.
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
    // Characters are 240 twips high, so 0.0625 down. Every other mode, after the same range check,
    // shares its horizontal factor.
    case 4: return kTwipsPerPixel / 240.0;
    default:
        if (mode < 0 || mode > 8)
            throw RuntimeError(err::InvalidCall, QStringLiteral("ScaleY"));
        return unitsPerPixelX(mode);
    }
}

float Surface::ScaleWidth() const
{
    // Outside user mode the extent follows the image: 200 pixels read as 3000 in twips mode.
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
    // Captured before scaleMode_ changes, while ScaleWidth and ScaleHeight still compute the
    // extents from the old mode's factor.
    if (mode == 0) {
        // Switching to a user scale keeps the scale as it stands.
        scaleWidth_ = ScaleWidth();
        scaleHeight_ = ScaleHeight();
    } else {
        // Fixed modes always start at the top-left corner.
        scaleLeft_ = 0;
        scaleTop_ = 0;
    }
    scaleMode_ = mode;
}

void Surface::SetScaleLeft(float v)
{
    // Forcing user mode first captures the current extents, so only the origin moves.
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
    // pixelX divides by the scale width, so zero is refused. A negative width is accepted and runs
    // the axis right to left.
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
    // Equal corners would give a zero extent. Scale(0, 100, 100, 0) sets top 100 and height -100,
    // so y grows upward.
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
    // The length goes to pixels and then to the target mode: 1500 twips to pixels is 1500 / 15 * 1
    // = 100. A toScale of -1 means the current mode.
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
    // With left 0, width 1000 and a 200-pixel image, x = 500 lands on pixel 100.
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
    // This is the inverse of pixelX; with an empty image every pixel maps to the left edge.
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

void Surface::clearImage()
{
    // Brings the image to the widget's size before it is filled.
    img();
    image_.fill(backgroundPixel());
    if (!picture_.isNull() && !picture_.image().isNull()) {
        QPainter painter(&image_);
        // Source mode copies the picture's pixels as they are, without blending them over the
        // background.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture_.image());
    }
}

void Surface::Cls()
{
    clearImage();
    // Clearing also sends the current position home to 0, 0.
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void Surface::Refresh()
{
    // Marks the next paint to clear the image and raise Paint, then paints at once instead of
    // waiting for the event loop.
    if (!autoRedraw_)
        paintPending_ = true;
    // A Paint handler refreshing its own surface is already being shown.
    if (isVisible() && !inPaint_)
        repaint();
}

int Surface::Point(double x, double y) const
{
    img();
    // The point goes through the same conversion as drawing does, so this reads the pixel that a
    // PSet at the same coordinates would set.
    return dc_->getPixel(toPixel(x, y));
}

// ---- Device context and drawing settings -----------------------------------

// Puts the settings a drawing method needs into the context for one call and
// gives the context back as it was, so that objects code selected into hDC()
// itself survive the toolkit methods.
class Surface::DrawScope {
public:
    explicit DrawScope(Surface& s)
        : dc_(*s.dc_), pen_(dc_.pen()), brush_(dc_.brush()), rop_(dc_.rop2()), textColour_(dc_.textColor()),
          bkMode_(dc_.bkMode()), bkColour_(dc_.bkColor()), align_(dc_.textAlign())
    {
        // Brings the image to size before drawing. DrawMode is applied for this call in case code
        // changed the raster operation through hDC.
        s.img();
        dc_.setRop2(s.drawMode_);
    }
    ~DrawScope()
    {
        // Everything saved in the constructor goes back, including the pen and brush the drawing
        // method replaced.
        dc_.select(pen_);
        dc_.select(brush_);
        dc_.setRop2(rop_);
        dc_.setTextColor(textColour_);
        dc_.setBkMode(bkMode_);
        dc_.setBkColor(bkColour_);
        dc_.setTextAlign(align_);
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

private:
    gdi::DeviceContext& dc_;
    gdi::Pen pen_;
    gdi::Brush brush_;
    int rop_, textColour_, bkMode_, bkColour_, align_;
};

gdi::DeviceContext& Surface::hDC()
{
    img();
    // The surface font is selected before the context is handed out, so text drawn through it uses
    // the current Font.
    syncFont();
    // Whatever is drawn through it should show without a Refresh of its own.
    update();
    return *dc_;
}

gdi::Brush Surface::fillBrush() const
{
    const int colour = resolveColour(fillColor_);
    // FillStyle 0 is solid and 1 hollow; 2 to 7 become hatch styles 0 to 5.
    if (fillStyle_ == 0)
        return gdi::Brush::solid(colour);
    if (fillStyle_ == 1)
        return gdi::Brush::hollow();
    return gdi::Brush::hatch(fillStyle_ - 2, colour);
}

void Surface::applySettings()
{
    dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, resolveColour(foreColor_)));
    dc_->select(fillBrush());
    dc_->setRop2(drawMode_);
    dc_->setTextColor(resolveColour(foreColor_));
    dc_->setBkColor(resolveColour(backColor_));
    dc_->setBkMode(fontTransparent_ ? gdi::bk::Transparent : gdi::bk::Opaque);
}

void Surface::syncFont()
{
    // The font is selected again only after it changed since the last selection.
    if (selectedFont_ && *selectedFont_ == font_)
        return;
    gdi::LogFont lf;
    // A negative height asks for the character height in pixels rather than the cell height, as in
    // a Windows LOGFONT.
    lf.height = -font_.emPixels();
    lf.weight = font_.Weight();
    lf.italic = font_.Italic();
    lf.underline = font_.Underline();
    lf.strikeOut = font_.Strikethrough();
    lf.charSet = font_.Charset();
    lf.faceName = font_.Name();
    dc_->select(lf);
    selectedFont_ = font_;
}

void Surface::SetForeColor(int colour)
{
    if (resolveColour(colour) < 0)
        invalidProperty("ForeColor");
    foreColor_ = colour;
    // The pen carries the colour, so it is rebuilt, and the text colour follows.
    dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, resolveColour(foreColor_)));
    dc_->setTextColor(resolveColour(foreColor_));
}

void Surface::SetDrawWidth(short width)
{
    if (width < 1)
        invalidProperty("DrawWidth");
    drawWidth_ = width;
    dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, resolveColour(foreColor_)));
}

void Surface::SetDrawStyle(short style)
{
    if (style < 0 || style > 6)
        invalidProperty("DrawStyle");
    drawStyle_ = style;
    dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, resolveColour(foreColor_)));
}

void Surface::SetDrawMode(short mode)
{
    // Codes 1 to 16 are the binary raster operations that rop2 below computes.
    if (mode < 1 || mode > 16)
        invalidProperty("DrawMode");
    drawMode_ = mode;
    dc_->setRop2(mode);
}

void Surface::SetFillColor(int colour)
{
    if (resolveColour(colour) < 0)
        invalidProperty("FillColor");
    fillColor_ = colour;
    dc_->select(fillBrush());
}

void Surface::SetFillStyle(short style)
{
    if (style < 0 || style > 7)
        invalidProperty("FillStyle");
    fillStyle_ = style;
    dc_->select(fillBrush());
}

void Surface::SetFontTransparent(bool on)
{
    fontTransparent_ = on;
    dc_->setBkMode(on ? gdi::bk::Transparent : gdi::bk::Opaque);
}

void Surface::SetPicture(const gdi::Picture& picture)
{
    picture_ = picture;
    clearImage();
    update();
}

gdi::Picture Surface::Image() const
{
    return gdi::Picture::fromImage(img());
}

void Surface::drawn()
{
    // Schedules a repaint, so drawing shows without a Refresh.
    update();
}

// ---- Drawing methods -------------------------------------------------------

namespace {

// System colours have the sign bit set, so only -1 itself (and a value no
// table knows) means the fore colour.
int lineColour(int colour, int fallback)
{
    // -1, and any value that resolves to nothing, falls back to the fore colour, and to black (0)
    // if that fails too.
    int c = colour == -1 ? -1 : resolveColour(colour);
    if (c < 0)
        c = resolveColour(fallback);
    return c < 0 ? 0 : c;
}

}

void Surface::Line(float x1, float y1, float x2, float y2, int colour, LineBox box)
{
    const int c = lineColour(colour, foreColor_);
    // The corners are converted before DrawScope. The line draws in its own colour and leaves
    // ForeColor untouched.
    const QPoint a = toPixel(x1, y1);
    const QPoint b = toPixel(x2, y2);
    {
        DrawScope scope(*this);
        dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, c));
        if (box == LineBox::None) {
            dc_->moveTo(a);
            dc_->lineTo(b);
        } else {
            // B fills with the FillStyle brush, BF with a solid brush in the line colour. Corners
            // (10,10) and (20,15) give rectangle(10, 10, 21, 16), so pixels 20 and 15 are still
            // drawn.
            dc_->select(box == LineBox::BF ? gdi::Brush::solid(c) : fillBrush());
            // The box takes in both corners.
            dc_->rectangle(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()) + 1,
                           std::max(a.y(), b.y()) + 1);
        }
    }
    // The current position moves to the second corner, where LineTo and LineStep continue.
    currentX_ = x2;
    currentY_ = y2;
    drawn();
}

void Surface::LineTo(float x2, float y2, int colour, LineBox box)
{
    Line(currentX_, currentY_, x2, y2, colour, box);
}

void Surface::LineStep(float dx, float dy, int colour, LineBox box)
{
    Line(currentX_, currentY_, currentX_ + dx, currentY_ + dy, colour, box);
}

void Surface::Circle(float x, float y, float radius, int colour, std::optional<double> start,
                     std::optional<double> end, double aspect)
{
    constexpr double twoPi = 6.283185307179586;
    // A NaN angle fails this test too, since every comparison with it is false.
    for (const auto& angle : {start, end})
        if (angle && !(std::abs(*angle) <= twoPi))
            throw RuntimeError(err::InvalidCall, QStringLiteral("Circle"));
    if (!std::isfinite(aspect))
        aspect = 1.0;
    aspect = std::abs(aspect);
    const double r = std::abs(double(radius));
    // An aspect below 1 shortens the vertical radius and one above 1 the horizontal: radius 100 at
    // aspect 2 gives 50 across and 100 down. Both radii become pixels through ScaleX and ScaleY
    // from the current scale.
    const double rxUnits = aspect < 1.0 ? r : r / aspect;
    const double ryUnits = aspect < 1.0 ? r * aspect : r;
    const double rx = std::min(std::abs(ScaleX(rxUnits, 0, 3)), kPixelLimit);
    const double ry = std::min(std::abs(ScaleY(ryUnits, 0, 3)), kPixelLimit);
    const QPoint centre = toPixel(x, y);
    const int c = lineColour(colour, foreColor_);
    {
        DrawScope scope(*this);
        dc_->select(gdi::Pen::create(drawStyle_, drawWidth_, c));
        dc_->select(fillBrush());
        if (!start && !end) {
            const int irx = int(rt::roundHalfEven(rx));
            const int iry = int(rt::roundHalfEven(ry));
            // A box of 2r + 1 pixels, so that the centre pixel is the middle.
            dc_->ellipse(centre.x() - irx, centre.y() - iry, centre.x() + irx + 1, centre.y() + iry + 1);
        } else {
            // Arcs run counter-clockwise from start to end; a negative angle
            // draws the radius to that end and makes the figure a closed pie.
            const double a0 = std::abs(start.value_or(0.0));
            double a1 = std::abs(end.value_or(twoPi));
            const bool pie = (start && *start < 0) || (end && *end < 0);
            // An end at or before the start wraps round, so start 3π/2 and end π/2 draw the half
            // through angle 0.
            if (a1 <= a0)
                a1 += twoPi;
            // About one point per two pixels of arc: a full circle of radius 50 pixels takes
            // ceil(2π·50/2) = 158 steps, held between 8 and 720.
            const int steps = std::clamp(int(std::ceil((a1 - a0) * std::max(rx, ry) / 2.0)), 8, 720);
            QVector<QPoint> pts;
            if (pie)
                pts << centre;
            for (int i = 0; i <= steps; ++i) {
                const double t = a0 + (a1 - a0) * i / steps;
                // Screen y grows downward, so the sine is subtracted to keep the arc
                // counter-clockwise.
                pts << QPoint(centre.x() + int(rt::roundHalfEven(rx * std::cos(t))),
                              centre.y() - int(rt::roundHalfEven(ry * std::sin(t))));
            }
            if (pie)
                dc_->polygon(pts);
            else
                dc_->polyline(pts);
        }
    }
    // The centre becomes the current position.
    currentX_ = x;
    currentY_ = y;
    drawn();
}

namespace {

// The 16 binary raster operations on one pixel: bit (2p + d) of the code's
// truth table, per colour bit.
std::uint32_t rop2(int mode, std::uint32_t pen, std::uint32_t dest)
{
    // The mode minus 1 is the truth table. Mode 13 gives 12, bits 4 and 8, so the result is the
    // pen. Mode 7 gives 6, the pen XOR the destination. Mode 1 gives black and mode 16 white.
    const unsigned table = unsigned(mode - 1) & 0xF;
    std::uint32_t out = 0;
    if (table & 1) out |= ~pen & ~dest;
    if (table & 2) out |= ~pen & dest;
    if (table & 4) out |= pen & ~dest;
    if (table & 8) out |= pen & dest;
    // The alpha byte is cleared here; PSet sets it opaque again.
    return out & 0xFFFFFF;
}

}

void Surface::PSet(float x, float y, int colour)
{
    const int c = lineColour(colour, foreColor_);
    const QPoint p = toPixel(x, y);
    // A one-pixel pen writes straight to the image and applies DrawMode itself. The context's
    // mapping places the point, and a point outside the image is ignored.
    if (drawWidth_ <= 1) {
        img();
        const QPoint d = dc_->toDevice(p);
        if (image_.rect().contains(d)) {
            const std::uint32_t pen = std::uint32_t(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) & 0xFFFFFF;
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(d.y()));
            line[d.x()] = 0xFF000000u | rop2(drawMode_, pen, line[d.x()] & 0xFFFFFF);
        }
    } else {
        DrawScope scope(*this);
        dc_->select(gdi::Pen::create(gdi::ps::Solid, 1, c));
        dc_->select(gdi::Brush::solid(c));
        const int w = drawWidth_;
        // A wider pen draws a filled circle DrawWidth across: width 5 at (10, 10) fills the box
        // from 8, 8 to 13, 13.
        const int left = p.x() - w / 2;
        const int top = p.y() - w / 2;
        dc_->ellipse(left, top, left + w, top + w);
    }
    currentX_ = x;
    currentY_ = y;
    drawn();
}

namespace {

QStringList textLines(const QString& text)
{
    QString t = text;
    // CRLF and a lone CR both end a line, so "a\r\nb\rc" gives three lines; a trailing break
    // leaves an empty last line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

}

void Surface::Print(const QString& text, bool newline)
{
    syncFont();
    const QStringList lines = textLines(text);
    {
        DrawScope scope(*this);
        dc_->setTextColor(resolveColour(foreColor_));
        dc_->setBkColor(resolveColour(backColor_));
        dc_->setBkMode(fontTransparent_ ? gdi::bk::Transparent : gdi::bk::Opaque);
        // NoUpdateCP keeps the context's own position still; the surface moves currentX_ and
        // currentY_ itself.
        dc_->setTextAlign(gdi::ta::Left | gdi::ta::Top | gdi::ta::NoUpdateCP);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (!line.isEmpty())
                dc_->textOut(toPixel(currentX_, currentY_), line);
            // Each line break, and the end of the text when newline is set, returns X to 0 and
            // moves Y down one line height converted from pixels. Otherwise the last line moves X
            // right by its width. Printing "ab\n" without newline draws "ab", moves down a line
            // and leaves X at 0.
            if (i + 1 < lines.size() || newline) {
                currentX_ = 0;
                currentY_ += float(ScaleY(dc_->textMetrics().height, 3, scaleMode_));
            } else {
                currentX_ += float(ScaleX(dc_->textExtent(line).width(), 3, scaleMode_));
            }
        }
    }
    drawn();
}

float Surface::TextWidth(const QString& text)
{
    syncFont();
    int widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, dc_->textExtent(line).width());
    return float(ScaleX(widest, 3, scaleMode_));
}

float Surface::TextHeight(const QString& text)
{
    syncFont();
    const auto lines = textLines(text).size();
    return float(ScaleY(double(lines) * dc_->textMetrics().height, 3, scaleMode_));
}

void Surface::PaintPicture(const gdi::Picture& picture, float x1, float y1, std::optional<float> width1,
                           std::optional<float> height1, std::optional<float> x2, std::optional<float> y2,
                           std::optional<float> width2, std::optional<float> height2, int opcode)
{
    // A missing picture raises the invalid-picture runtime error.
    if (picture.isNull() || picture.image().isNull())
        throw RuntimeError(481, QStringLiteral("PaintPicture"), QStringLiteral("Invalid picture"));
    const QImage& src = picture.image();
    // Lengths in this surface's units to pixels.
    auto pxW = [&](float v) { return clampPixel(ScaleX(v, scaleMode_, 3)); };
    auto pxH = [&](float v) { return clampPixel(ScaleY(v, scaleMode_, 3)); };
    // Omitted arguments default to the picture's full size at the destination and to the rest of
    // the picture from its source origin. Given lengths convert from the current scale to pixels.
    const int dw = width1 ? pxW(*width1) : src.width();
    const int dh = height1 ? pxH(*height1) : src.height();
    const int sx = x2 ? pxW(*x2) : 0;
    const int sy = y2 ? pxH(*y2) : 0;
    const int sw = width2 ? pxW(*width2) : src.width() - sx;
    const int sh = height2 ? pxH(*height2) : src.height() - sy;
    // A zero extent draws nothing.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    img();
    const QPoint p1 = toPixel(x1, y1);
    // A negative extent mirrors; the context's mapping places the corners.
    gdi::stretchDIBits(*dc_, p1.x(), p1.y(), dw, dh, sx, sy, sw, sh, src, false, std::uint32_t(opcode));
    drawn();
}

// ---- Qt events -------------------------------------------------------------

void Surface::paintEvent(QPaintEvent*)
{
    // A pending paint clears the image and lets Paint draw it again. A handler may destroy the
    // surface, so the guard returns before any member is touched. inPaint_ stops a Refresh made
    // inside Paint from repainting again.
    if (paintPending_ && !autoRedraw_) {
        paintPending_ = false;
        clearImage();
        QPointer<Surface> self(this);
        inPaint_ = true;
        emit Paint();
        if (!self)
            return;
        inPaint_ = false;
    }
    QPainter painter(this);
    const int b = border();
    // The image sits inside the border, offset by its width.
    painter.drawImage(b, b, img());
    if (b > 0) {
        // The sunken single frame of a bordered box.
        const QRect r = rect();
        auto edge = [&](int inset, int topLeft, int bottomRight) {
            // Each edge is inset one pixel further. QRect's right and bottom are inclusive, hence
            // the extra -1.
            const QRect e = r.adjusted(inset, inset, -inset - 1, -inset - 1);
            painter.setPen(QColor(toRgb(topLeft)));
            painter.drawLine(e.topLeft(), e.topRight());
            painter.drawLine(e.topLeft(), e.bottomLeft());
            painter.setPen(QColor(toRgb(bottomRight)));
            painter.drawLine(e.bottomLeft(), e.bottomRight());
            painter.drawLine(e.topRight(), e.bottomRight());
        };
        // The outer edge is shadow on top and left and highlight on bottom and right; the inner
        // edge uses the dark 3D shadow on top and left.
        edge(0, sys::translateColor(sys::syscolor::ButtonShadow), sys::translateColor(sys::syscolor::ButtonHighlight));
        edge(1, sys::translateColor(sys::syscolor::DarkShadow3D), sys::translateColor(sys::syscolor::Base + 22));
    }
}

void Surface::resizeEvent(QResizeEvent*)
{
    // The image follows the new size first, so a Resize handler draws on an image of the right
    // size.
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
    // Positions are cut down to whole pixels and measured from the image's corner inside the
    // border before scaling.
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
    // Buttons other than left, right and middle give 0, and the press and release handlers ignore
    // them.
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
    // Double clicks are detected here from press timestamps: the same button, within the style's
    // interval and distance. Checking now >= lastPressTime_ keeps the unsigned difference from
    // wrapping.
    const bool dbl = lastPressValid_ && event->button() == lastPressButton_ && now >= lastPressTime_
        && now - lastPressTime_ < quint64(std::max(0, hints->mouseDoubleClickInterval()))
        && (pos - lastPressPos_).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (dbl) {
        // The second press of a double click: DblClick instead of MouseDown;
        // a third press starts over.
        lastPressValid_ = false;
        // Marks the button so that its release gives MouseUp without Click, and so that the
        // double-click event Qt sends next is dropped.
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
    // A Qt double click not already seen at the press is raised here, with the same effect on the
    // release.
    lastPressValid_ = false;
    dblClickPressed_ |= event->button();
    emit DblClick();
}

void Surface::mouseReleaseEvent(QMouseEvent* event)
{
    const short button = eventButton(event->button());
    if (button == 0)
        return;
    // A release ends the wait, so a Qt double-click event that arrives later is not dropped.
    swallowNextQtDblClick_ = false;
    const bool endsDblClick = dblClickPressed_.testFlag(event->button());
    dblClickPressed_ &= ~Qt::MouseButtons(event->button());
    const QPointF p = scalePosition(event);
    QPointer<Surface> self(this);
    emit MouseUp(button, shiftState(event->modifiers()), float(p.x()), float(p.y()));
    // MouseUp comes first. Click follows unless the release ends a double click or a MouseUp
    // handler destroyed the surface.
    if (self && !endsDblClick)
        emit Click();
}

void Surface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = scalePosition(event);
    // MouseMove reports the held buttons as a mask, so left and right together give 3.
    emit MouseMove(heldButtons(event->buttons()), shiftState(event->modifiers()), float(p.x()), float(p.y()));
}

void Surface::keyPressEvent(QKeyEvent* event)
{
    // In a dialog, Escape and Enter press its cancel and default buttons
    // whichever control has the keyboard, as in any dialog: a picture that
    // was clicked must not keep the user in.
    const int k = event->key();
    if ((k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) && qobject_cast<QDialog*>(window())) {
        // Ignoring the event lets it travel up to the dialog, which presses its buttons.
        event->ignore();
        return;
    }
    short code = virtualKeyCode(*event);
    short ascii = keyAscii(*event);
    if (code == 0 && ascii == 0) {
        // Keys with neither a code nor a character go to QWidget's default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    QPointer<Surface> self(this);
    if (code != 0)
        emit KeyDown(code, shiftState(event->modifiers()));
    // A KeyDown handler may destroy the surface, and KeyPress is then skipped.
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
    // Qt gives these two reasons when another window or a popup takes the focus.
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
