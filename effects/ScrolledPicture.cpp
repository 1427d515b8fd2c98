/*
 * Shows a picture, or host controls moved into it, as a child box inside a clipping viewport, with
 * two scroll bars that shift the box to negative offsets and a left-button drag that moves it
 * directly. Sizes and positions are kept in twips and turned into widget pixels through
 * kTwipsPerPixel. The content's offset lives in m_ContentLeft and m_ContentTop, which only
 * MoveContent writes. A bar's valueChanged moves the box and emits Scroll. LayoutBars first places
 * the content and then decides which bars are needed and what their ranges are. A drag moves only
 * the box, and on release the bars are set from its position.
 */
#include "effects/ScrolledPicture.h"

#include "platform/Runtime.h"
#include "platform/sys/Time.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

using platform::sys::kTwipsPerPixel;

// The toolkit's scroll bars hold 16-bit values.
constexpr int kBarLimit = 32767;

// Every geometry handed to Qt passes through here, rounded by roundHalfEven to whole pixels.
int toPixels(double twips)
{
    return int(platform::rt::roundHalfEven(twips / kTwipsPerPixel));
}

int roundTwips(double twips)
{
    return int(platform::rt::roundHalfEven(twips));
}

// Pins a rounded value into 0..kBarLimit, so content longer than the bars' range gets a maximum of
// kBarLimit instead of overflowing the bar.
int clampBar(double v)
{
    return std::clamp(roundTwips(v), 0, kBarLimit);
}

// Its thickness in twips, read from the bar each time as the layout needs it.
int barHeight(const QScrollBar* bar)
{
    return bar->height() * kTwipsPerPixel;
}

int barWidth(const QScrollBar* bar)
{
    return bar->width() * kTwipsPerPixel;
}

// This uses isHidden rather than isVisible, so a bar counts as shown when it is not explicitly
// hidden, even while the view itself is off screen.
bool shown(const QWidget* w)
{
    return !w->isHidden();
}

}

// ---- The content box ------------------------------------------------------------

// Shows the picture at its own size and passes the mouse to the view, in
// twips relative to its own top-left corner.
class ScrolledPicture::Content : public QWidget {
public:
    // The owner is kept apart from the Qt parent because the box lives inside picOuter but reports
    // its paint and mouse input to the ScrolledPicture.
    Content(ScrolledPicture* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setObjectName(QStringLiteral("picInner"));
        setAutoFillBackground(false);
        // The box is not opaque, so where no bitmap covers it the parent shows through.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const platform::gdi::Picture& pic = m_owner->m_Picture;
        // Only bitmap pictures are drawn; any other type leaves the box unpainted.
        if (pic.Type() != platform::gdi::Picture::BitmapType) return;
        QPainter p(this);
        p.drawImage(0, 0, pic.image());
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // The coordinates are scaled to twips but stay relative to the box, which moves during a
        // drag; picInner_MouseMove adds the box offset back.
        m_owner->picInner_MouseDown(e->button(), e->modifiers(), e->position().x() * kTwipsPerPixel,
                                    e->position().y() * kTwipsPerPixel);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_owner->picInner_MouseMove(e->buttons(), e->modifiers(), e->position().x() * kTwipsPerPixel,
                                    e->position().y() * kTwipsPerPixel);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release carries no coordinates, because the final offset is already stored in
        // m_ContentLeft and m_ContentTop.
        m_owner->picInner_MouseUp(e->button(), e->modifiers());
    }

private:
    ScrolledPicture* m_owner;
};

// ---- ScrolledPicture ----------------------------------------------------------

ScrolledPicture::ScrolledPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScrolledPicture"));
    // Design size 2310 x 2175 twips.
    resize(toPixels(2310), toPixels(2175));

    // picOuter is the clipping viewport that picInner moves inside. The bars are siblings of
    // picOuter, so they are neither clipped nor scrolled.
    picOuter = new QWidget(this);
    picOuter->setObjectName(QStringLiteral("picOuter"));
    picInner = new Content(this, picOuter);
    // The box stays empty until SetPicture or PlaceContent gives it a size.
    picInner->resize(0, 0);

    // Bars 255 twips thick.
    hbar = new QScrollBar(Qt::Horizontal, this);
    hbar->setObjectName(QStringLiteral("hbar"));
    hbar->setGeometry(0, 0, toPixels(2310), toPixels(255));
    vbar = new QScrollBar(Qt::Vertical, this);
    vbar->setObjectName(QStringLiteral("vbar"));
    vbar->setGeometry(0, 0, toPixels(255), toPixels(2175));
    for (QScrollBar* bar : {hbar, vbar}) {
        // A 0..0 range pins each value at 0 until LayoutBars sets a real range.
        bar->setRange(0, 0);
        bar->setTracking(true); // the content follows the thumb while it is dragged
        bar->hide();
    }
    // Every value change goes through these handlers, whether it comes from the user, SetHscroll,
    // ReadProperties or LayoutBars' reset to 0.
    connect(hbar, &QScrollBar::valueChanged, this, &ScrolledPicture::hbar_Change);
    connect(vbar, &QScrollBar::valueChanged, this, &ScrolledPicture::vbar_Change);
}

ScrolledPicture::~ScrolledPicture() = default;

int ScrolledPicture::WidthTwips() const
{
    return width() * kTwipsPerPixel;
}

int ScrolledPicture::HeightTwips() const
{
    return height() * kTwipsPerPixel;
}

int ScrolledPicture::ContentWidth() const
{
    // The size is read back from the box's pixel size, so it is a whole number of pixels converted
    // to twips.
    return picInner->width() * kTwipsPerPixel;
}

int ScrolledPicture::ContentHeight() const
{
    return picInner->height() * kTwipsPerPixel;
}

// ---- Stored properties ----------------------------------------------------------

void ScrolledPicture::SetBackColor(int colour)
{
    m_BackColor = colour;
    // This and the other setters emit even when the value is unchanged.
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void ScrolledPicture::SetForeColor(int colour)
{
    m_ForeColor = colour;
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void ScrolledPicture::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void ScrolledPicture::SetFont(const platform::text::StdFont& font)
{
    m_Font = font;
    emit PropertyChanged(QStringLiteral("Font"));
}

void ScrolledPicture::SetBackStyle(short style)
{
    m_BackStyle = style;
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void ScrolledPicture::SetBorderStyle(short style)
{
    m_BorderStyle = style;
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

// The members are set directly, so unlike the setters this emits no PropertyChanged and leaves the
// picture and the bars untouched.
void ScrolledPicture::InitProperties(const platform::text::StdFont& ambientFont)
{
    m_BackColor = 0;
    m_ForeColor = 0;
    m_Enabled = false;
    m_Font = ambientFont;
    m_BackStyle = 0;
    m_BorderStyle = 0;
}

void ScrolledPicture::ReadProperties(const platform::PropertyBag& bag, const platform::text::StdFont& ambientFont)
{
    m_BackColor = bag.ReadProperty<int>(QStringLiteral("BackColor"), 0);
    m_ForeColor = bag.ReadProperty<int>(QStringLiteral("ForeColor"), 0);
    m_Enabled = bag.ReadProperty<bool>(QStringLiteral("Enabled"), false);
    m_Font = bag.ReadProperty<platform::text::StdFont>(QStringLiteral("Font"), ambientFont);
    m_BackStyle = bag.ReadProperty<short>(QStringLiteral("BackStyle"), 0);
    m_BorderStyle = bag.ReadProperty<short>(QStringLiteral("BorderStyle"), 0);
    // Qt clamps a saved scroll value to whatever range the bar holds at this point, which is 0..0
    // if no layout has run yet.
    hbar->setValue(bag.ReadProperty<short>(QStringLiteral("Hscroll"), 0));
    vbar->setValue(bag.ReadProperty<short>(QStringLiteral("Vscroll"), 0));
    // An empty default makes SetPicture return early, so a bag without a picture keeps the current
    // one.
    SetPicture(bag.ReadProperty<platform::gdi::Picture>(QStringLiteral("Picture"), {}));
}

void ScrolledPicture::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), m_BackColor);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_ForeColor);
    bag.WriteProperty(QStringLiteral("Enabled"), m_Enabled);
    bag.WriteProperty(QStringLiteral("Font"), m_Font);
    bag.WriteProperty(QStringLiteral("BackStyle"), m_BackStyle);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_BorderStyle);
    bag.WriteProperty(QStringLiteral("Hscroll"), Hscroll());
    bag.WriteProperty(QStringLiteral("Vscroll"), Vscroll());
    if (!m_Picture.isNull()) bag.WriteProperty(QStringLiteral("Picture"), m_Picture);
}

// ---- Scroll position ------------------------------------------------------------

short ScrolledPicture::Hscroll() const
{
    // The cast cannot lose anything, because only the constructor and LayoutBars set a range, and
    // both keep it within 0..kBarLimit.
    return short(hbar->value());
}

void ScrolledPicture::SetHscroll(short value)
{
    // Qt clamps the value and emits valueChanged only when it actually changes, so the content
    // moves only then; PropertyChanged is emitted either way.
    hbar->setValue(value);
    emit PropertyChanged(QStringLiteral("Hscroll"));
}

short ScrolledPicture::Vscroll() const
{
    return short(vbar->value());
}

void ScrolledPicture::SetVscroll(short value)
{
    vbar->setValue(value);
    emit PropertyChanged(QStringLiteral("Vscroll"));
}

void ScrolledPicture::ReadScroll(short& h, short& v) const
{
    h = Hscroll();
    v = Vscroll();
}

void ScrolledPicture::hbar_Change(int value)
{
    // The bar value is the distance scrolled, so the box sits at its negative: a value of 300 puts
    // the content's left edge at -300. The other axis keeps its stored offset.
    MoveContent(-value, m_ContentTop);
    NotifyScroll();
}

void ScrolledPicture::vbar_Change(int value)
{
    MoveContent(m_ContentLeft, -value);
    NotifyScroll();
}

void ScrolledPicture::NotifyScroll()
{
    // The host gets copies: what it does to them changes nothing here.
    short h = Hscroll();
    short v = Vscroll();
    emit Scroll(h, v);
}

// ---- Picture and controls -------------------------------------------------------

void ScrolledPicture::SetPicture(const platform::gdi::Picture& picture)
{
    // Because a null picture is ignored, this setter cannot clear the picture.
    if (picture.isNull()) return;
    m_Picture = picture;
    // The content box sizes itself to its picture but stays where it is.
    const QSize size = picture.Type() == platform::gdi::Picture::BitmapType ? picture.pixelSize() : QSize(0, 0);
    picInner->resize(size);
    picInner->update();
    emit PropertyChanged(QStringLiteral("Picture"));
}

void ScrolledPicture::AddControl(QWidget* control)
{
    // Null and duplicate controls are ignored. QPointer lets a control deleted later simply drop
    // out of PlaceContent's loops.
    if (control && !m_Controls.contains(control)) m_Controls.append(control);
}

void ScrolledPicture::SetUserMode(bool userMode)
{
    // Leaving user mode only hides the bars and the box and keeps their ranges and offset;
    // entering it lays everything out again.
    m_UserMode = userMode;
    if (userMode) {
        picInner->show();
        LayoutBars();
    } else {
        hbar->hide();
        vbar->hide();
        picInner->hide();
    }
}

// ---- Layout ---------------------------------------------------------------------

void ScrolledPicture::resizeEvent(QResizeEvent*)
{
    if (m_UserMode) {
        LayoutBars();
    } else {
        hbar->hide();
        vbar->hide();
        picInner->hide();
    }
}

void ScrolledPicture::Refresh()
{
    // Outside user mode this only repaints; the layout waits for SetUserMode(true) or a resize.
    if (m_UserMode) LayoutBars();
    update();
    picInner->update();
}

// The doubles keep half-twip centring and drag offsets exact, while the widget moves to the
// rounded pixel.
void ScrolledPicture::MoveContent(double left, double top)
{
    m_ContentLeft = left;
    m_ContentTop = top;
    picInner->move(toPixels(left), toPixels(top));
}

void ScrolledPicture::PlaceContent()
{
    // Any live control takes precedence over the picture, and the content becomes the bounding box
    // of all such controls.
    bool hasControls = false;
    for (const QPointer<QWidget>& c : m_Controls)
        if (c) hasControls = true;

    if (hasControls) {
        int right = 0;
        int bottom = 0;
        for (const QPointer<QWidget>& c : m_Controls) {
            if (!c) continue;
            const QRect g = c->geometry();
            // Each control is moved into the box once, on the first layout after AddControl. Its
            // geometry is reapplied afterwards, and it is shown again because setParent hides a
            // widget.
            if (c->parentWidget() != picInner) {
                c->setParent(picInner);
                c->setGeometry(g);
                c->show();
            }
            // The box reaches from its own origin to the farthest right and bottom control edges,
            // converted to twips.
            right = std::max(right, (g.x() + g.width()) * kTwipsPerPixel);
            bottom = std::max(bottom, (g.y() + g.height()) * kTwipsPerPixel);
        }
        MoveContent(0, 0);
        picInner->resize(toPixels(right), toPixels(bottom));
        return;
    }
    // Without controls only a bitmap is placed; any other picture type leaves the box where it is.
    // For example, a 1500 x 3000 picture in a 2310 x 2175 view lands at (405, -412.5).
    if (m_Picture.Type() != platform::gdi::Picture::BitmapType) return;
    // Only the widths decide: a narrow but tall picture is centred both ways.
    if (ContentWidth() > WidthTwips())
        MoveContent(0, 0);
    else
        MoveContent((WidthTwips() - ContentWidth()) / 2.0, (HeightTwips() - ContentHeight()) / 2.0);
}

void ScrolledPicture::LayoutBars()
{
    PlaceContent();

    const int b = 0; // the viewport has no border
    int vw = WidthTwips() - b;
    int vh = HeightTwips() - b;
    bool needH = false;
    bool needV = false;
    if (ContentWidth() > vw) {
        needH = true;
        vh -= barHeight(hbar);
    }
    // Each bar takes room from the other axis, so the width is checked again. With bars about 255
    // thick, content 2250 x 2300 in a 2310 x 2175 view needs a vertical bar. That cuts vw to about
    // 2055, which then brings in the horizontal bar as well.
    if (ContentHeight() > vh) {
        needV = true;
        vw -= barWidth(vbar);
        if (!needH && ContentWidth() > vw) {
            needH = true;
            vh -= barHeight(hbar);
        }
    }
    // The viewport shrinks by the bars that are shown, so the content is clipped beside them
    // rather than hidden under them.
    picOuter->setGeometry(0, 0, std::max(0, toPixels(b + vw)), std::max(0, toPixels(b + vh)));

    // Content beyond the bars' 16-bit range scrolls only as far as the range reaches.
    if (needH) {
        hbar->setGeometry(0, toPixels(b + vh), std::max(0, toPixels(b + vw)), hbar->height());
        hbar->setMinimum(0);
        // For example, content 3000 wide in a viewport 2310 wide gives a maximum of 690, a page
        // step of 2310 and a single step of 462.
        hbar->setMaximum(clampBar(ContentWidth() - vw));
        hbar->setSingleStep(clampBar(vw / 5.0));
        hbar->setPageStep(clampBar(vw));
        hbar->show();
    } else {
        // Resetting to 0 moves that axis back to offset 0 only if the value was not already 0;
        // otherwise the position chosen by PlaceContent stays.
        hbar->setValue(0);
        hbar->hide();
    }
    if (needV) {
        vbar->setGeometry(toPixels(b + vw), 0, vbar->width(), std::max(0, toPixels(b + vh)));
        vbar->setMinimum(0);
        vbar->setMaximum(clampBar(ContentHeight() - vh));
        vbar->setSingleStep(clampBar(vh / 5.0));
        vbar->setPageStep(clampBar(vh));
        vbar->show();
    } else {
        vbar->setValue(0);
        vbar->hide();
    }
}

// ---- Dragging the content ---------------------------------------------------------

void ScrolledPicture::picInner_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y)
{
    // Only a plain left press starts a drag. The anchor is the press point in the box's own
    // coordinates.
    if (button != Qt::LeftButton || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
    m_AnchorX = roundTwips(x);
    m_AnchorY = roundTwips(y);
    setCursor(Qt::SizeAllCursor);
}

void ScrolledPicture::picInner_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y)
{
    if (buttons != Qt::LeftButton || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
    // The box follows the pointer's travel since the anchor. For example, with the box top at
    // -300, an anchor at y 500 and the pointer at y 560, v becomes 240 and the box moves down by
    // 60.
    int v = roundTwips(-(m_ContentTop + (y - m_AnchorY)));
    int u = roundTwips(-(m_ContentLeft + (x - m_AnchorX)));
    // On an axis without a bar the offset is kept, so a centred picture cannot be dragged off
    // centre.
    if (shown(vbar))
        v = std::clamp(v, vbar->minimum(), vbar->maximum());
    else
        v = roundTwips(-m_ContentTop);
    if (shown(hbar))
        u = std::clamp(u, hbar->minimum(), hbar->maximum());
    else
        u = roundTwips(-m_ContentLeft);
    // The bars catch up on release.
    MoveContent(-u, -v);
}

void ScrolledPicture::picInner_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button == Qt::LeftButton && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // Setting a bar snaps the stored offset to whole twips through the change handler, and
        // emits Scroll only if the value differs.
        if (shown(vbar)) vbar->setValue(std::clamp(roundTwips(-m_ContentTop), vbar->minimum(), vbar->maximum()));
        if (shown(hbar)) hbar->setValue(std::clamp(roundTwips(-m_ContentLeft), hbar->minimum(), hbar->maximum()));
    }
    // The cursor is reset on every release, including one that never started a drag.
    unsetCursor();
}
