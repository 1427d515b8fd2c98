/*
 * Draws the toolbar into an off-screen image, copies that image to the screen on paint, and turns
 * pointer input into button states and signals. BuildToolbar fills three lists of equal length:
 * buttons, their rectangles and their inner rectangles, all indexed from 1 by the public calls.
 * Every drawing helper writes into canvas_, and RedrawButtons ends with update(). Moves over the
 * bar go to pointerAt, which puts a transparent tip area over the enabled button under the pointer
 * and makes that button hot. Presses, moves and releases on the tip area come back through
 * tipPress, tipMove and tipRelease into UpdateButtonState, and a one-second timer ends the hot
 * look once the pointer has left the bar.
 */
#include "panels/ImageToolbar.h"

#include "platform/Runtime.h"
#include "platform/sys/SysColors.h"
#include "platform/sys/Time.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace panels {

namespace {

// Action codes passed to UpdateButtonState.
constexpr int kPress = -1, kMove = 0, kRelease = 1;

// Colours are kept as ints and turned into pixels here; a value the platform cannot convert is
// drawn black.
QRgb rgbOf(int colour)
{
    const QColor c = platform::sys::toQColor(colour);
    return c.isValid() ? c.rgb() : qRgb(0, 0, 0);
}

// Bit of the one mouse button a press or release concerns: left 1, right 2, middle 4. Any other
// button gives 0.
short buttonBit(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The same bits for all buttons held during a move, so left plus middle gives 5. tipMove and
// UpdateButtonState test for exactly 1, so a left drag with another button also held does not
// count as a left drag.
short buttonState(Qt::MouseButtons bs)
{
    return short((bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0));
}

// Event positions are fractional; rounding half to even maps 2.5 to 2 and 3.5 to 4.
int toPixel(double v)
{
    return int(platform::rt::roundHalfEven(v));
}

}

// The tip area: a transparent square over the hot button that carries its tool
// tip and takes the mouse over it.
class ImageToolbarTipArea : public QWidget {
public:
    // The area is a child of the bar, so its pos() is in bar pixels, which barPoint relies on.
    // Mouse tracking lets moves arrive with no button held.
    explicit ImageToolbarTipArea(ImageToolbar* bar)
        : QWidget(bar)
        , bar_(bar)
    {
        setObjectName(QStringLiteral("lblTipRect"));
        setMouseTracking(true);
    }

protected:
    // A press carries only the button's bit; the bar works on its own hot index and needs no
    // position.
    void mousePressEvent(QMouseEvent* e) override { bar_->tipPress(buttonBit(e->button())); }
    void mouseMoveEvent(QMouseEvent* e) override { bar_->tipMove(barPoint(e), buttonState(e->buttons())); }
    void mouseReleaseEvent(QMouseEvent* e) override { bar_->tipRelease(barPoint(e), buttonBit(e->button())); }
    // The toolkit reports the second press of a double click as a press of its
    // own before this, so a double click already counts as two clicks.
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    // The local event position plus the area's offset gives the point in bar pixels, the same
    // frame ButtonRect uses.
    QPoint barPoint(const QMouseEvent* e) const
    {
        return pos() + QPoint(toPixel(e->position().x()), toPixel(e->position().y()));
    }
    ImageToolbar* bar_;
};

ImageToolbar::ImageToolbar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageToolbar"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The area starts one button width to the left of the bar, outside it, so it covers no button
    // until PlaceTipArea moves it.
    lblTipRect_ = new ImageToolbarTipArea(this);
    lblTipRect_->setGeometry(-buttonSize_, 0, buttonSize_, buttonSize_);
    tmrTip_ = new QTimer(this);
    tmrTip_->setObjectName(QStringLiteral("tmrTip"));
    // While this timer runs, each one-second tick checks whether the pointer has left the bar.
    tmrTip_->setInterval(1000);
    connect(tmrTip_, &QTimer::timeout, this, &ImageToolbar::tmrTip_Timer);
    CreateColors();
}

ImageToolbar::~ImageToolbar() = default;

QWidget* ImageToolbar::tipArea() const
{
    return lblTipRect_;
}

// Example: c = 0x00C0C0C0 (192 in each channel) with d = 47 gives 239 each, which is 0x00EFEFEF;
// with d = -64 it gives 128 each, which is 0x00808080. Each channel clamps on its own, so 250 + 47
// stays at 255.
int ImageToolbar::ShiftColor(int c, int d)
{
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    const int r = clamp((c & 0xFF) + d);
    const int g = clamp(((c / 256) % 256) + d);
    const int b = clamp(((c / 65536) % 256) + d);
    return r + 256 * g + 65536 * b;
}

void ImageToolbar::CreateColors()
{
    // This only recomputes the three colours and draws nothing; callers redraw when the change
    // should show.
    background_ = platform::sys::translateColor(backColor_);
    light_ = ShiftColor(background_, 47);
    dark_ = ShiftColor(background_, -64);
}

// ---- Stored properties -----------------------------------------------------

void ImageToolbar::InitProperties()
{
    barOrientation_ = 0;
    barEdge_ = false;
    CreateColors();
}

void ImageToolbar::ReadProperties(const platform::PropertyBag& bag)
{
    backColor_ = bag.readInt(QStringLiteral("BackColor"), int(0x8000000F));
    // Enabled goes through SetEnabled, so it also sets the widget's own enabled state and every
    // button's flag.
    SetEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    barOrientation_ = bag.readInt(QStringLiteral("BarOrientation"), 0);
    barEdge_ = bag.readBool(QStringLiteral("BarEdge"), false);
    CreateColors();
}

void ImageToolbar::WriteProperties(platform::PropertyBag& bag) const
{
    // Each default here matches the one ReadProperties falls back to.
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, int(0x8000000F));
    bag.WriteProperty(QStringLiteral("Enabled"), enabled_, true);
    bag.WriteProperty(QStringLiteral("BarOrientation"), barOrientation_, 0);
    bag.WriteProperty(QStringLiteral("BarEdge"), barEdge_, false);
}

// ---- Building --------------------------------------------------------------

bool ImageToolbar::BuildToolbar(const platform::gdi::Picture& Image, int MaskColor, short IconSize, const QString& FormatMask)
{
    // An IconSize of 0 or less is taken as 1.
    const int side = IconSize > 0 ? IconSize : 1;
    // Returns before anything is changed when the picture holds no image.
    if (Image.isNull() || Image.image().isNull()) return false;

    imageList_.reset();
    auto list = std::make_unique<platform::ImageList>(side, side);
    if (!list->isValid()) return false;
    iconSize_ = short(side);
    imageList_ = std::move(list);
    if (imageList_->addMasked(Image.image(), MaskColor) < 0) return false;

    QString mask = FormatMask;
    // An empty mask becomes one 'N' for each image the list holds.
    if (mask.isEmpty()) mask = QString(imageList_->count(), QLatin1Char('N'));

    std::vector<ToolbarButton> buttons;
    std::vector<ToolbarRect> rects, inners;
    // Each button is IconSize + 7 pixels along the bar, and p is the running end. With IconSize 16
    // (s = 23) in a row, the first button gets {1, 1, 24, 23} and the inner rect {3, 3, 22, 21}. A
    // '|' then adds 6, so the next button ends at p = 52 with {30, 1, 53, 23}.
    const int s = iconSize_ + 7;
    int p = 0;
    for (const QChar ch : mask.toUpper()) {
        // A character outside Latin-1 becomes 0 and, like any other unlisted letter, is skipped.
        const char c = ch.toLatin1();
        if (c == 'N' || c == 'C' || c == 'O') {
            p += s;
            ToolbarButton b;
            b.ButtonType = c == 'N' ? 0 : c == 'C' ? 1 : 2;
            b.ButtonEnabled = enabled_;
            const ToolbarRect r = barOrientation_ == 1 ? ToolbarRect{1, p - s + 1, s, p + 1}
                                                       : ToolbarRect{p - s + 1, 1, p + 1, s};
            buttons.push_back(b);
            rects.push_back(r);
            inners.push_back(ToolbarRect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
        } else if (c == '|') {
            // A separator with no button before it has nothing to belong to: skipped.
            if (buttons.empty()) continue;
            // The separator lies 4 to 5 pixels past the previous inner rect, inside the 6-pixel
            // gap: {26, 3, 27, 21} in the example above. Two '|' in a row widen the gap again but
            // keep the same rect.
            p += 6;
            const ToolbarRect& r = inners.back();
            buttons.back().SeparatorRect = barOrientation_ == 1
                                               ? ToolbarRect{r.left, r.bottom + 4, r.right, r.bottom + 5}
                                               : ToolbarRect{r.right + 4, r.top, r.right + 5, r.bottom};
        }
    }
    // A bar without buttons keeps its old list and size.
    if (buttons.empty()) return false;

    buttonSize_ = short(s);
    buttons_ = std::move(buttons);
    buttonRects_ = std::move(rects);
    innerRects_ = std::move(inners);
    // The new buttons start with no hot or held button and the tip area off the bar, because the
    // old indices may no longer exist.
    hotIndex_ = 0;
    heldButton_ = 0;
    tmrTip_->stop();
    hideTipArea();

    const ToolbarRect& last = buttonRects_.back();
    // The bar ends one pixel past the last button, which gives 25 × 24 for a single 16-pixel
    // button in a row.
    const QSize newSize(last.right + 1, last.bottom + 1);
    const bool resized = newSize != size();
    resize(newSize);
    clientRect_ = ToolbarRect{0, 0, width(), height()};
    // handleResize clears the whole client area before drawing every button; when the size is
    // unchanged, only the buttons are drawn over the old canvas.
    if (resized || canvas_.size() != newSize)
        handleResize();
    else
        RedrawButtons(0);
    return true;
}

void ImageToolbar::SetTooltips(const QString& TooltipsList)
{
    // Parts past the last button are ignored. The hot button's new text is handed to the tip area
    // at once.
    const QStringList parts = TooltipsList.split(QLatin1Char('|'));
    for (std::size_t k = 0; k < buttons_.size(); ++k)
        buttons_[k].TipText = int(k) < parts.size() ? parts[int(k)] : QString();
    if (hotIndex_ > 0) lblTipRect_->setToolTip(buttons_[std::size_t(hotIndex_ - 1)].TipText);
}

void ImageToolbar::SetTooltip(short Index, const QString& Tooltip)
{
    if (Index < 1 || Index > ButtonsCount()) return;
    buttons_[std::size_t(Index - 1)].TipText = Tooltip;
    if (Index == hotIndex_) lblTipRect_->setToolTip(Tooltip);
}

QString ImageToolbar::GetTooltip(short Index) const
{
    const ToolbarButton* b = button(Index);
    return b ? b->TipText : QString();
}

bool ImageToolbar::IsButtonEnabled(short Index) const
{
    const ToolbarButton* b = button(Index);
    return b && b->ButtonEnabled;
}

bool ImageToolbar::IsButtonChecked(short Index) const
{
    const ToolbarButton* b = button(Index);
    return b && b->ButtonChecked;
}

const ToolbarButton* ImageToolbar::button(int k) const
{
    if (k < 1 || k > int(buttons_.size())) return nullptr;
    return &buttons_[std::size_t(k - 1)];
}

ToolbarRect ImageToolbar::ButtonRect(int k) const
{
    if (k < 1 || k > int(buttonRects_.size())) return {};
    return buttonRects_[std::size_t(k - 1)];
}

ToolbarRect ImageToolbar::InnerRect(int k) const
{
    if (k < 1 || k > int(innerRects_.size())) return {};
    return innerRects_[std::size_t(k - 1)];
}

void ImageToolbar::EnableButton(short Index, bool Enable)
{
    if (buttons_.empty() || Index < 1 || Index > ButtonsCount()) return;
    ToolbarButton& b = buttons_[std::size_t(Index - 1)];
    if (b.ButtonEnabled == Enable) return;
    b.ButtonEnabled = Enable;
    // Disabling also drops a hot or pressed look.
    if (!Enable) b.ButtonState = 0;
    // Whichever button was hot loses the tip area. recheckPointer then runs from the event loop
    // after this call, so a pointer already resting on an enabled button becomes hot again without
    // moving.
    hideTipArea();
    hotIndex_ = 0;
    RedrawButtons(Index);
    QTimer::singleShot(0, this, &ImageToolbar::recheckPointer);
}

void ImageToolbar::CheckButton(short Index, bool Check)
{
    if (buttons_.empty() || Index < 1 || Index > ButtonsCount()) return;
    ToolbarButton& b = buttons_[std::size_t(Index - 1)];
    // Normal buttons cannot be checked, and an unchanged check emits nothing.
    if (b.ButtonType == 0 || b.ButtonChecked == Check) return;
    b.ButtonChecked = Check;
    b.ButtonState = Check ? -1 : 0;
    RedrawButtons(Index);
    // After the change the button becomes hot with the tip area over it, and ButtonCheck reports
    // the button's top-left corner.
    UncheckGroup(Index);
    PlaceTipArea(Index);
    hotIndex_ = Index;
    const ToolbarRect r = ButtonRect(Index);
    emit ButtonCheck(Index, r.left, r.top);
}

void ImageToolbar::SetBackColor(int colour)
{
    backColor_ = colour;
    CreateColors();
    RedrawButtons(0);
}

void ImageToolbar::SetEnabled(bool on)
{
    enabled_ = on;
    QWidget::setEnabled(on);
    // This overwrites every per-button setting made with EnableButton.
    for (ToolbarButton& b : buttons_) b.ButtonEnabled = on;
    RedrawButtons(0);
}

void ImageToolbar::SetBarEdge(bool on)
{
    barEdge_ = on;
    if (!buttons_.empty()) RedrawButtons(0);
}

void ImageToolbar::Refresh()
{
    RedrawButtons(0);
}

// ---- Drawing ---------------------------------------------------------------

void ImageToolbar::ensureCanvas()
{
    // The canvas follows the widget size but is at least 1 × 1. Old content is kept at the top
    // left, and new area is painted with the background.
    if (canvas_.size() == size()) return;
    QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    next.fill(rgbOf(background_));
    if (!canvas_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, canvas_);
    }
    canvas_ = next;
}

void ImageToolbar::fill(const ToolbarRect& r, int colour)
{
    ensureCanvas();
    const QRgb c = rgbOf(colour);
    // Right and bottom are exclusive, and the rect is clipped to the canvas.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, canvas_.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, canvas_.width()); ++x) canvas_.setPixel(x, y, c);
}

void ImageToolbar::fillDither(const ToolbarRect& r)
{
    // The checkerboard's set bits take the background colour, the clear ones
    // the light colour, as a one-bit pattern brush paints.
    ensureCanvas();
    const QRgb back = rgbOf(background_), light = rgbOf(light_);
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, canvas_.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, canvas_.width()); ++x)
            canvas_.setPixel(x, y, ((x + y) & 1) == 0 ? back : light);
}

void ImageToolbar::line(int x1, int y1, int x2, int y2, int colour)
{
    // Horizontal or vertical, the end point itself not drawn.
    ensureCanvas();
    const QRgb c = rgbOf(colour);
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < canvas_.width() && y < canvas_.height()) canvas_.setPixel(x, y, c);
    };
    // A pair of points that share neither x nor y draws nothing. Example: (5, 3) to (2, 3) sets x
    // = 5, 4 and 3.
    if (y1 == y2) {
        const int step = x2 >= x1 ? 1 : -1;
        for (int x = x1; x != x2; x += step) put(x, y1);
    } else if (x1 == x2) {
        const int step = y2 >= y1 ? 1 : -1;
        for (int y = y1; y != y2; y += step) put(x1, y);
    }
}

void ImageToolbar::DrawEdge3D(int x1, int y1, int x2, int y2, bool raised)
{
    const int topLeft = raised ? light_ : dark_;
    const int bottomRight = raised ? dark_ : light_;
    line(x1, y1, x2, y1, topLeft);
    line(x1, y1, x1, y2, topLeft);
    line(x1, y2, x2, y2, bottomRight);
    // The right line runs to y2 + 1 so that the bottom-right corner pixel, which the exclusive
    // bottom line leaves out, gets the bottomRight colour.
    line(x2, y1, x2, y2 + 1, bottomRight);
}

void ImageToolbar::DrawButtonFace(int k)
{
    const ToolbarButton& b = buttons_[std::size_t(k - 1)];
    const ToolbarRect& r = buttonRects_[std::size_t(k - 1)];
    // Only a checked, pressed button with the pointer off it shows the dither, and only on its
    // inner rect; with the pointer over it, the face is filled plain.
    if (b.ButtonChecked && b.ButtonState == -1 && !b.PointerOver)
        fillDither(innerRects_[std::size_t(k - 1)]);
    else
        fill(r, background_);
    // Passing right - 1 and bottom - 1 puts the edge on the last pixels inside the exclusive rect.
    if (b.ButtonState == 1)
        DrawEdge3D(r.left, r.top, r.right - 1, r.bottom - 1, true);
    else if (b.ButtonState == -1)
        DrawEdge3D(r.left, r.top, r.right - 1, r.bottom - 1, false);
}

void ImageToolbar::DrawButtonImage(int k)
{
    if (!imageList_) return;
    const ToolbarButton& b = buttons_[std::size_t(k - 1)];
    const ToolbarRect& r = buttonRects_[std::size_t(k - 1)];
    // A pressed button's image moves one pixel right and down, for example from x 4 to x 5 for a
    // button starting at 1.
    const int offset = b.ButtonState == -1 ? 4 : 3;
    const int x = r.left + offset, y = r.top + offset;
    ensureCanvas();
    QPainter p(&canvas_);
    // A disabled button shows only the embossed shape of its image: colour
    // showing through would make it look as if it could be pressed.
    if (b.ButtonEnabled)
        imageList_->draw(p, k - 1, x, y);
    else
        imageList_->drawDisabled(p, k - 1, x, y, light_, dark_, false);
}

void ImageToolbar::RedrawButtons(int k)
{
    // k = 0 redraws every button and separator; any other k out of range returns without drawing.
    if (buttons_.empty()) return;
    if (k != 0) {
        if (k < 1 || k > ButtonsCount()) return;
        DrawButtonFace(k);
        DrawButtonImage(k);
    } else {
        for (int i = 1; i <= ButtonsCount(); ++i) {
            DrawButtonFace(i);
            DrawButtonImage(i);
            const ToolbarRect& s = buttons_[std::size_t(i - 1)].SeparatorRect;
            if (s.isEmpty()) continue;
            // A column bar draws each separator as two horizontal lines and a row bar as two
            // vertical lines, dark first and then light.
            if (barOrientation_ == 1) {
                line(s.left, s.top, s.right, s.top, dark_);
                line(s.left, s.bottom, s.right, s.bottom, light_);
            } else {
                line(s.left, s.top, s.left, s.bottom, dark_);
                line(s.right, s.top, s.right, s.bottom, light_);
            }
        }
    }
    // The bar edge is drawn on every redraw, and update() then schedules paintEvent to copy the
    // canvas.
    if (barEdge_) DrawEdge3D(clientRect_.left, clientRect_.top, clientRect_.right - 1, clientRect_.bottom - 1, true);
    update();
}

void ImageToolbar::handleResize()
{
    ensureCanvas();
    // The client area grows only along the bar: a column takes the new height, a row the new
    // width, and the other side keeps the value BuildToolbar set.
    if (barOrientation_ == 1)
        clientRect_.bottom = height();
    else
        clientRect_.right = width();
    fill(clientRect_, background_);
    RedrawButtons(0);
}

void ImageToolbar::paintEvent(QPaintEvent*)
{
    ensureCanvas();
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

void ImageToolbar::resizeEvent(QResizeEvent*)
{
    // When BuildToolbar has already matched the canvas to the new size, nothing is done here.
    if (canvas_.size() != size()) handleResize();
}

void ImageToolbar::showEvent(QShowEvent*)
{
    RedrawButtons(0);
}

// ---- Button states ---------------------------------------------------------

void ImageToolbar::UpdateButtonState(int k, bool over, int b, int action)
{
    // With b the mouse-button bits: a left press sinks the button. A move over it sinks it when
    // only left is held, and otherwise makes an unchecked button hot and starts the tip timer. A
    // move off it flattens an unchecked button. A left release over it acts by type: a normal
    // button turns hot, a check button toggles, and an option button checks itself and unchecks
    // its group. A release off the button changes nothing.
    if (k < 1 || k > ButtonsCount()) return;
    ToolbarButton& btn = buttons_[std::size_t(k - 1)];
    const int oldState = btn.ButtonState;
    const bool oldChecked = btn.ButtonChecked;
    const bool oldOver = btn.PointerOver;
    btn.PointerOver = over;

    if (action == kPress) {
        if (b == 1) btn.ButtonState = -1;
    } else if (action == kMove) {
        if (over) {
            if (b == 1) {
                btn.ButtonState = -1;
            } else {
                if (!btn.ButtonChecked) btn.ButtonState = 1;
                tmrTip_->start();
            }
        } else if (!btn.ButtonChecked) {
            btn.ButtonState = 0;
        }
    } else if (action == kRelease && over) {
        if (b == 1) {
            if (btn.ButtonType == 0) {
                btn.ButtonState = 1;
            } else if (btn.ButtonType == 1) {
                btn.ButtonChecked = !btn.ButtonChecked;
                btn.ButtonState = btn.ButtonChecked ? -1 : 0;
            } else {
                btn.ButtonChecked = true;
                btn.ButtonState = -1;
                UncheckGroup(k);
            }
        } else if (!btn.ButtonChecked && b == 0) {
            btn.ButtonState = 0;
        }
    }

    // PointerOver counts as a change because it alone switches a checked face between dither and
    // plain.
    if (btn.ButtonState != oldState || btn.ButtonChecked != oldChecked || btn.PointerOver != oldOver) RedrawButtons(k);

    // A release over the button of any mouse button is reported, right and middle too. ButtonCheck
    // follows only when the check changed, so clicking an option button that is already checked
    // emits ButtonClick alone. Example: a left release on an unchecked check button gives
    // ButtonClick(k, 1, left, top) and then ButtonCheck(k, left, top).
    if (action == kRelease && over) {
        const ToolbarRect r = ButtonRect(k);
        const int type = btn.ButtonType;
        const bool changed = btn.ButtonChecked != oldChecked;
        emit ButtonClick(k, short(b), r.left, r.top);
        if ((type == 1 || type == 2) && changed) emit ButtonCheck(k, r.left, r.top);
    }
}

// A group runs between separators. The walk goes right while the current button has no separator
// after it, and left while the one before has none. For "OO|OO" (separator on button 2), k = 1
// reaches button 2 and k = 3 reaches button 4. Only checked option buttons are changed, and k
// itself is left as it is.
void ImageToolbar::UncheckGroup(int k)
{
    const int n = ButtonsCount();
    auto uncheck = [&](int j) {
        ToolbarButton& b = buttons_[std::size_t(j - 1)];
        if (b.ButtonType == 2 && b.ButtonChecked) {
            b.ButtonChecked = false;
            b.ButtonState = 0;
            RedrawButtons(j);
        }
    };
    int j = k;
    while (j < n && buttons_[std::size_t(j - 1)].SeparatorRect.isEmpty()) {
        ++j;
        uncheck(j);
    }
    j = k;
    while (j > 1 && buttons_[std::size_t(j - 2)].SeparatorRect.isEmpty()) {
        --j;
        uncheck(j);
    }
}

void ImageToolbar::PlaceTipArea(int k)
{
    const ToolbarRect r = ButtonRect(k);
    // The area is a square of one button size at the button's offset along the bar and 0 across
    // it; raise puts it above sibling widgets.
    const int s = buttonSize_;
    if (barOrientation_ == 1)
        lblTipRect_->setGeometry(0, r.top, s, s);
    else
        lblTipRect_->setGeometry(r.left, 0, s, s);
    lblTipRect_->setToolTip(buttons_[std::size_t(k - 1)].TipText);
    lblTipRect_->raise();
}

void ImageToolbar::hideTipArea()
{
    const int s = buttonSize_;
    // The area is moved off the left side rather than hidden, so its tool tip text stays set.
    lblTipRect_->setGeometry(-s, 0, s, s);
}

// ---- Mouse -----------------------------------------------------------------

void ImageToolbar::mouseMoveEvent(QMouseEvent* e)
{
    // Only moves reach the bar itself; presses and releases count only on the tip area over the
    // hot button.
    pointerAt(QPoint(toPixel(e->position().x()), toPixel(e->position().y())), buttonState(e->buttons()));
}

void ImageToolbar::recheckPointer()
{
    // This acts only when nothing is hot or held, the bar is visible and the pointer is inside it.
    if (hotIndex_ > 0 || heldButton_ != 0 || !isVisible()) return;
    const QPoint pt = mapFromGlobal(QCursor::pos());
    if (rect().contains(pt)) pointerAt(pt, buttonState(QGuiApplication::mouseButtons()));
}

void ImageToolbar::pointerAt(QPoint pt, int b)
{
    // The old hot button is first treated as left, which flattens it unless it is checked.
    if (hotIndex_ > 0) UpdateButtonState(hotIndex_, false, 0, kMove);
    int placed = 0;
    // When two rects contain the point, the later button wins. When no enabled button does,
    // hotIndex_ keeps its old value.
    for (int k = 1; k <= ButtonsCount(); ++k) {
        if (buttonRects_[std::size_t(k - 1)].contains(pt.x(), pt.y()) && buttons_[std::size_t(k - 1)].ButtonEnabled) {
            PlaceTipArea(k);
            hotIndex_ = short(k);
            placed = k;
        }
    }
    // The tip area now lies under the pointer; the window system would send
    // it a move of its own, which the toolkit does not, so hand it this one.
    if (placed) tipMove(pt, b);
}

void ImageToolbar::tipPress(int b)
{
    // A second press while a button is held does not press the hot button again. The pressed
    // button's bit is recorded either way, even with no hot button.
    if (hotIndex_ > 0 && heldButton_ == 0 && buttons_[std::size_t(hotIndex_ - 1)].ButtonEnabled)
        UpdateButtonState(hotIndex_, true, b, kPress);
    heldButton_ = short(b);
}

void ImageToolbar::tipMove(QPoint barPoint, int b)
{
    if (hotIndex_ > 0 && buttons_[std::size_t(hotIndex_ - 1)].ButtonEnabled) {
        const bool over = ButtonRect(hotIndex_).contains(barPoint.x(), barPoint.y());
        UpdateButtonState(hotIndex_, over, b, kMove);
    }
    // A left drag keeps the timer running, so the pressed look can be cleared once the pointer
    // leaves the bar.
    if (b == 1) tmrTip_->start();
}

void ImageToolbar::tipRelease(QPoint barPoint, int b)
{
    if (hotIndex_ > 0 && buttons_[std::size_t(hotIndex_ - 1)].ButtonEnabled) {
        const bool over = ButtonRect(hotIndex_).contains(barPoint.x(), barPoint.y());
        UpdateButtonState(hotIndex_, over, b, kRelease);
        // Only a release on an enabled hot button clears heldButton_ and releases a widget's mouse
        // grab.
        heldButton_ = 0;
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    }
}

void ImageToolbar::tmrTip_Timer()
{
    // The pointer counts as on the bar when the widget under it is the bar or one of its children,
    // such as the tip area, and the timer keeps ticking. Otherwise the timer stops and the hot
    // button is treated as left, while hotIndex_ stays set.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under == this || (under && isAncestorOf(under))) return;
    tmrTip_->stop();
    if (hotIndex_ > 0) UpdateButtonState(hotIndex_, false, 0, kMove);
}

}
