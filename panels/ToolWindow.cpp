/*
 * Implements a custom-drawn tool window: a title surface with caption label, optional icon and a
 * painted close button, inside a bevelled border drawn in paintEvent. Property setters store a
 * value, restyle or relayout the children, and emit PropertyChanged with the property's name.
 * ReadProperties and WriteProperties move the same values through a property bag with matching
 * defaults. Layout is worked out in twips and converted to pixels by px, and each resize
 * recomputes the title bar, button and label and redraws the frame. Mouse moves over the window or
 * its title children start a caption drag, and mouse and key input are re-emitted as Click,
 * DblClick, KeyDown, KeyPress and KeyUp signals.
 */
#include "panels/ToolWindow.h"

#include "platform/Runtime.h"
#include "platform/sys/SysColors.h"
#include "platform/sys/Time.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowDecor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace panels {

namespace {

// Places and sizes of the layout, in twips.
constexpr int kTitleInset = 30;
constexpr int kTitleHeight = 225;
constexpr int kCloseSide = 195;
constexpr int kLabelHeight = 165;
constexpr int kTextLeft = 30;
constexpr int kTextLeftWithIcon = 300;

// Rounds half to even: with 10 twips per pixel, 225 gives 22.5 and rounds to 22, while 195 gives
// 19.5 and rounds to 20.
int px(int twips)
{
    return int(platform::rt::roundHalfEven(double(twips) / platform::sys::kTwipsPerPixel));
}

// Colour codes that toQColor cannot resolve are drawn black rather than with an invalid colour.
QColor colourOf(int colour)
{
    const QColor c = platform::sys::toQColor(colour);
    return c.isValid() ? c : QColor(Qt::black);
}

// A 13 by 13 close glyph: a red face with a light cross, both darker when pressed.
QImage makeClosePicture(bool pressed)
{
    QImage img(13, 13, QImage::Format_ARGB32);
    const QRgb face = pressed ? qRgb(150, 30, 24) : qRgb(214, 56, 42);
    const QRgb cross = pressed ? qRgb(240, 190, 186) : qRgb(255, 255, 255);
    img.fill(face);
    // Each step sets one pixel on each diagonal, and below 9 a neighbour beside each; at i = 3
    // that sets (3,3), (9,3), (4,3) and (8,3).
    for (int i = 3; i <= 9; ++i) {
        // A two-pixel-wide cross from corner to corner.
        img.setPixel(i, i, cross);
        img.setPixel(12 - i, i, cross);
        if (i < 9) {
            img.setPixel(i + 1, i, cross);
            img.setPixel(11 - i, i, cross);
        }
    }
    // Clearing the four corners to transparent rounds the square; showClosePicture lets the title
    // bar show through them.
    for (QPoint c : {QPoint(0, 0), QPoint(12, 0), QPoint(0, 12), QPoint(12, 12)}) img.setPixel(c, qRgba(0, 0, 0, 0));
    return img;
}

}

ToolWindow::ToolWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MeForm"));
    setFocusPolicy(Qt::ClickFocus);
    // The ambient font is also the Font default in ReadProperties and WriteProperties, so an unset
    // font matches it.
    font_ = ambient_.Font;

    ActiveTitle = new platform::Surface(this);
    ActiveTitle->setObjectName(QStringLiteral("ActiveTitle"));
    ActiveTitle->SetAutoRedraw(true);
    ActiveTitle->SetBackColor(int(0x80000002));
    // Filtered so that mouse moves on the title bar, label and icon can start a drag in
    // eventFilter.
    ActiveTitle->installEventFilter(this);

    // Both pictures are built once here; showClosePicture only chooses between them.
    closePictures_[0] = makeClosePicture(false);
    closePictures_[1] = makeClosePicture(true);

    ButtonClose = new platform::Surface(ActiveTitle);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->SetScaleMode(3);
    ButtonClose->SetAutoRedraw(true);
    ButtonClose->resize(13, 13);
    connect(ButtonClose, &platform::Surface::MouseDown, this, &ToolWindow::ButtonClose_MouseDown);
    connect(ButtonClose, &platform::Surface::MouseUp, this, &ToolWindow::ButtonClose_MouseUp);

    TitleLabel = new QLabel(QStringLiteral("MeForm"), ActiveTitle);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setAttribute(Qt::WA_TranslucentBackground);
    TitleLabel->installEventFilter(this);

    TitleIcon = new QLabel(ActiveTitle);
    TitleIcon->setObjectName(QStringLiteral("TitleIcon"));
    TitleIcon->setGeometry(px(45), px(30), 16, 16);
    TitleIcon->setScaledContents(true);
    TitleIcon->installEventFilter(this);

    applyLabelStyle();
    // A starting size, with layoutOnResize called directly so the children are placed before any
    // resize event arrives.
    resize(150, 100);
    layoutOnResize();
    showClosePicture(false);
}

ToolWindow::~ToolWindow() = default;

// ---- Properties ------------------------------------------------------------

void ToolWindow::SetBackColor(int colour)
{
    backColor_ = colour;
    update();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void ToolWindow::SetForeColor(int colour)
{
    foreColor_ = colour;
    applyLabelStyle();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void ToolWindow::SetEnabled(bool on)
{
    setEnabled(on);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void ToolWindow::SetFont(const platform::text::StdFont& font)
{
    font_ = font;
    applyLabelStyle();
    emit PropertyChanged(QStringLiteral("Font"));
}

void ToolWindow::SetBackStyle(short style)
{
    // Styles above 1 are ignored without a signal; paintEvent fills the background only for style
    // 1.
    if (style > 1) return;
    backStyle_ = style;
    update();
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void ToolWindow::Refresh()
{
    DrawWindowFrame();
    repaint();
}

QString ToolWindow::Caption() const
{
    return TitleLabel->text();
}

void ToolWindow::SetCaption(const QString& text)
{
    TitleLabel->setText(text);
    emit PropertyChanged(QStringLiteral("Caption"));
}

void ToolWindow::SetCloseButton(bool on)
{
    closeButton_ = on;
    // ArrangeTitleButtons does nothing when the button is off, so the label keeps its width until
    // the next layoutOnResize gives it the full title width.
    ArrangeTitleButtons();
    ButtonClose->setVisible(on);
    emit PropertyChanged(QStringLiteral("CloseButton"));
}

void ToolWindow::SetAlignment(short alignment)
{
    alignment_ = alignment;
    applyLabelStyle();
    emit PropertyChanged(QStringLiteral("Alignment"));
}

void ToolWindow::SetWState(short state)
{
    wState_ = state;
    emit PropertyChanged(QStringLiteral("WState"));
}

void ToolWindow::SetAutoRedraw(bool on)
{
    autoRedraw_ = on;
    emit PropertyChanged(QStringLiteral("AutoRedraw"));
}

void ToolWindow::SetIcon(const platform::gdi::Picture& picture)
{
    icon_ = picture;
    if (icon_.isNull() || icon_.image().isNull())
        TitleIcon->clear();
    else
        TitleIcon->setPixmap(QPixmap::fromImage(icon_.image()));
    emit PropertyChanged(QStringLiteral("Icon"));
}

void ToolWindow::SetObjHWND(QWidget* window)
{
    // Only allowed in user mode; otherwise a RuntimeError is thrown and the target is unchanged.
    if (!ambient_.UserMode)
        throw platform::RuntimeError(platform::err::SetOnlyAtRunTime, QStringLiteral("MeForm"));
    objHwnd_ = window;
    emit PropertyChanged(QStringLiteral("ObjHWND"));
}

void ToolWindow::applyLabelStyle()
{
    TitleLabel->setFont(font_.toQFont());
    QPalette pal = TitleLabel->palette();
    pal.setColor(QPalette::WindowText, colourOf(foreColor_));
    TitleLabel->setPalette(pal);
    // Alignment 0 is left, 1 right, and any other value centred, including the stored default 2.
    const Qt::Alignment h = alignment_ == 0 ? Qt::AlignLeft : alignment_ == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    TitleLabel->setAlignment(h | Qt::AlignVCenter);
}

// ---- Stored properties -----------------------------------------------------

void ToolWindow::InitProperties()
{
    closeButton_ = true;
    ButtonClose->setVisible(true);
    minButton_ = false;
    autoRedraw_ = false;
}

void ToolWindow::ReadProperties(const platform::PropertyBag& bag)
{
    // Each default here matches the default WriteProperties passes for the same key.
    backColor_ = bag.readInt(QStringLiteral("BackColor"), int(0x8000000F));
    foreColor_ = bag.readInt(QStringLiteral("ForeColor"), int(0x80000009));
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    font_ = bag.readFont(QStringLiteral("Font"), ambient_.Font);
    const short style = short(bag.readInt(QStringLiteral("BackStyle"), 1));
    // Styles above 1 are clamped to 1 here, whereas SetBackStyle rejects them.
    backStyle_ = style > 1 ? 1 : style;
    TitleLabel->setText(bag.readString(QStringLiteral("Caption"), QStringLiteral("MeForm")));
    closeButton_ = bag.readBool(QStringLiteral("CloseButton"), true);
    alignment_ = short(bag.readInt(QStringLiteral("Alignment"), 2));
    minButton_ = bag.readBool(QStringLiteral("MinButton"), false);
    // A window handle means nothing in another session: the drag always
    // starts out moving the container itself.
    objHwnd_ = nullptr;
    // One key carries both flags (see WriteProperties).
    keepsDrawing_ = bag.readBool(QStringLiteral("AutoRedraw"), true);
    autoRedraw_ = bag.readBool(QStringLiteral("AutoRedraw"), false);
    icon_ = bag.readPicture(QStringLiteral("Icon"));
    if (icon_.isNull() || icon_.image().isNull())
        TitleIcon->clear();
    else
        TitleIcon->setPixmap(QPixmap::fromImage(icon_.image()));
    applyLabelStyle();
    // Visibility and button placement follow closeButton_ only once it has been read, so these
    // steps come after the reads.
    ButtonClose->setVisible(closeButton_);
    ArrangeTitleButtons();
    update();
}

void ToolWindow::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, int(0x8000000F));
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, int(0x80000009));
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(font_), QVariant::fromValue(ambient_.Font));
    bag.WriteProperty(QStringLiteral("BackStyle"), backStyle_, short(1));
    bag.WriteProperty(QStringLiteral("Caption"), TitleLabel->text(), QStringLiteral("MeForm"));
    bag.WriteProperty(QStringLiteral("CloseButton"), closeButton_, true);
    bag.WriteProperty(QStringLiteral("Alignment"), alignment_, short(2));
    bag.WriteProperty(QStringLiteral("MinButton"), minButton_, false);
    // "AutoRedraw" is written for the kept drawing and then for the member
    // flag; the bag keeps the later value, which both reads then share.
    bag.WriteProperty(QStringLiteral("AutoRedraw"), keepsDrawing_, true);
    bag.WriteProperty(QStringLiteral("AutoRedraw"), autoRedraw_, false);
    // The icon is read back, so it is written too; otherwise a stored icon
    // would be lost at the next save.
    if (!icon_.isNull()) bag.WriteProperty(QStringLiteral("Icon"), QVariant::fromValue(icon_));
}

// ---- Layout and painting ---------------------------------------------------

void ToolWindow::layoutOnResize()
{
    // The pixel width is turned into twips so the layout constants apply, then each result goes
    // back through px.
    const int W = width() * platform::sys::kTwipsPerPixel;
    const int titleW = W - 2 * kTitleInset;
    ActiveTitle->setGeometry(px(kTitleInset), px(kTitleInset), std::max(0, px(titleW)), px(kTitleHeight));
    // The label leaves room for the close button only when it is shown; ArrangeTitleButtons then
    // resets it with the icon-aware left edge.
    const int labelW = closeButton_ ? titleW - kCloseSide : titleW;
    TitleLabel->setGeometry(px(kTextLeft), px((kTitleHeight - kLabelHeight) / 2), std::max(0, px(labelW)), px(kLabelHeight));
    ButtonClose->move(px(titleW - kCloseSide - 2 - 10), px((kTitleHeight - kCloseSide) / 2));
    ArrangeTitleButtons();
    DrawWindowFrame();
}

void ToolWindow::ArrangeTitleButtons()
{
    // With an icon the text starts further right, clear of TitleIcon.
    const int textLeft = icon_.isNull() ? kTextLeft : kTextLeftWithIcon;
    if (!closeButton_) return;
    // Works from the title bar's current width, so layoutOnResize must size ActiveTitle before
    // calling this.
    const int titleW = ActiveTitle->width() * platform::sys::kTwipsPerPixel;
    ButtonClose->move(px(titleW - kCloseSide - 12), ButtonClose->y());
    TitleLabel->setGeometry(px(textLeft), px((kTitleHeight - kLabelHeight) / 2), std::max(0, px(titleW - kCloseSide - 60)),
                        px(kLabelHeight));
}

void ToolWindow::DrawWindowFrame()
{
    // Without a backing image the function returns right after clearing, skipping the close
    // picture and the repaint.
    ActiveTitle->Cls();
    QImage* img = ActiveTitle->hDC().surface();
    if (!img || img->isNull()) return;
    const int sw = width(), th = ActiveTitle->height();
    const int flags = platform::dc::Active | platform::dc::Icon | platform::dc::Text | platform::dc::Gradient;
    // The title bar's own caption and etched edge, then the container's
    // caption over all of it: the gradient is what stays visible.
    platform::drawCaption(*img, {0, 0, sw - 4, th - 1}, flags, ActiveTitle->windowTitle());
    platform::drawEdge(*img, {0, 0, sw - 4, th - 1}, platform::edge::Etched, platform::edge::Rect);
    platform::drawCaption(*img, {0, 0, sw, th}, flags, windowTitle());
    ActiveTitle->Refresh();
    // The frame drawing covers the whole title surface, so the close button is repainted from it
    // afterwards.
    showClosePicture(false);
    update();
}

void ToolWindow::showClosePicture(bool pressed)
{
    QImage* img = ButtonClose->hDC().surface();
    if (!img || img->isNull()) return;
    {
        // The transparent corners show the title bar beneath.
        QPainter p(img);
        const QImage* title = ActiveTitle->hDC().surface();
        if (title && !title->isNull()) p.drawImage(QPoint(0, 0), *title, ButtonClose->geometry());
        p.drawImage(0, 0, closePictures_[pressed ? 1 : 0]);
        // A one-pixel line along the top and left edges, in another colour when pressed, gives the
        // button its bevel.
        const QColor edge = colourOf(pressed ? int(0x80000015) : int(0x80000014));
        p.setPen(edge);
        p.drawLine(0, 0, img->width() - 1, 0);
        p.drawLine(0, 0, 0, img->height() - 1);
    }
    // Refreshed only after the painter's block has ended, so the image is finished when it is
    // shown.
    ButtonClose->Refresh();
}

void ToolWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Any other style leaves the background unpainted.
    if (backStyle_ == 1) p.fillRect(rect(), colourOf(backColor_));
    const int W = width() * platform::sys::kTwipsPerPixel;
    const int H = height() * platform::sys::kTwipsPerPixel;
    struct FrameLine {
        int x1, y1, x2, y2, colour;
    };
    const int shadow = int(0x80000010), highlight = int(0x80000014), dark = int(0x80000015);
    // Eight lines in twips form a two-step bevel; with W = 3000 the right line sits at 2980 and
    // the inner right at 2970 before px converts them.
    const FrameLine lines[8] = {
        {20, 20, W, 20, highlight},          // inner top
        {20, 20, 20, H, highlight},          // inner left
        {W - 20, 0, W - 20, H - 20, dark},   // right
        {0, H - 20, W - 20, H - 20, dark},   // bottom
        {W - 30, 30, W - 30, H - 30, shadow}, // inner right
        {30, H - 30, W - 20, H - 30, shadow}, // inner bottom
        {0, 0, W, 0, shadow},                // outer top
        {0, 0, 0, H, shadow},                // outer left
    };
    for (const FrameLine& l : lines) {
        p.setPen(colourOf(l.colour));
        p.drawLine(px(l.x1), px(l.y1), px(l.x2), px(l.y2));
    }
}

void ToolWindow::resizeEvent(QResizeEvent*)
{
    layoutOnResize();
}

void ToolWindow::showEvent(QShowEvent*)
{
    DrawWindowFrame();
}

// ---- Close button ----------------------------------------------------------

void ToolWindow::ButtonClose_MouseDown(short, short, float, float)
{
    showClosePicture(true);
}

void ToolWindow::ButtonClose_MouseUp(short, short, float X, float Y)
{
    showClosePicture(false);
    // Hide is emitted only when the release lands strictly inside the button's scale area, so
    // moving off the button before letting go cancels it; the unpressed picture returns either
    // way.
    if (X > 0 && X < ButtonClose->ScaleWidth() && Y > 0 && Y < ButtonClose->ScaleHeight()) emit Hide();
}

// ---- Mouse and keys --------------------------------------------------------

void ToolWindow::dragFrom(const QMouseEvent* event)
{
    // Exactly the left button: a drag with another button held as well is
    // not a caption drag.
    if (event->buttons() != Qt::LeftButton) return;
    // A null objHwnd_ falls back to dragging this window itself.
    QWidget* target = objHwnd_ ? objHwnd_.data() : this;
    platform::startCaptionDrag(target, event->globalPosition());
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the three title children are watched for moves, and the base result is returned, so
    // they still get the event.
    if (event->type() == QEvent::MouseMove && (watched == ActiveTitle || watched == TitleLabel || watched == TitleIcon))
        dragFrom(static_cast<QMouseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void ToolWindow::mouseMoveEvent(QMouseEvent* event)
{
    dragFrom(event);
}

void ToolWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that ends a double click has had its DblClick.
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    // Click fires only when the release is inside the window, so pressing and moving out before
    // release sends nothing.
    if (rect().contains(event->position().toPoint())) emit Click();
}

void ToolWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    // The flag swallows the release that follows, so a double click yields Click then DblClick
    // rather than a second Click.
    afterDoubleClick_ = true;
    emit DblClick();
}

void ToolWindow::keyPressEvent(QKeyEvent* event)
{
    short code = platform::virtualKeyCode(*event);
    short shift = platform::shiftState(event->modifiers());
    emit KeyDown(code, shift);
    short ascii = platform::keyAscii(*event);
    // KeyDown fires for each key press; KeyPress follows only when keyAscii gives a non-zero
    // character code.
    if (ascii != 0) emit KeyPress(ascii);
}

void ToolWindow::keyReleaseEvent(QKeyEvent* event)
{
    short code = platform::virtualKeyCode(*event);
    short shift = platform::shiftState(event->modifiers());
    emit KeyUp(code, shift);
}

}
