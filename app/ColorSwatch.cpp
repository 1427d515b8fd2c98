/*
 * Renders two framed colour boxes, fill on the left and border on the right, each with a caption,
 * onto an auto-redraw surface whose image the host reads with Image. The setters only store a
 * colour and emit PropertyChanged; nothing is drawn until Redraw. The widget and its surface
 * ignore mouse and focus, and resizeEvent forces them back to one fixed pixel size. ReadProperties
 * loads both colours from a property bag, defaulting to 0, and redraws. WriteProperties stores
 * them back with the same default.
 */
#include "app/ColorSwatch.h"

#include "platform/sys/Time.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QResizeEvent>

namespace {

const QString kKeyFill = QStringLiteral("ColorFill");
const QString kKeyBorder = QStringLiteral("ColorBorder");
constexpr int kBlack = 0;
// Scale-mode values passed to SetScaleMode: Redraw draws in pixels and then returns to twips.
constexpr short kPixels = 3;
constexpr short kTwips = 1;

}

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorSwatch"));
    // Nothing to click or type into: the swatch is only ever looked at.
    setFocusPolicy(Qt::NoFocus);
    // Mouse input passes through to whatever is underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);

    surface_ = new platform::Surface(this);
    surface_->setObjectName(QStringLiteral("UserControl"));
    surface_->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface_->setFocusPolicy(Qt::NoFocus);
    // Drawings must outlive repaints: the host copies the image while the
    // control is hidden.
    surface_->SetAutoRedraw(true);
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(6.75);
    surface_->SetFont(font);

    // The header pairs 130 × 35 pixels with 1950 × 525 twips, a factor of 15.
    setFixedSize(kWidthPx, kHeightPx);
    surface_->setGeometry(0, 0, kWidthPx, kHeightPx);
    InitProperties();
}

ColorSwatch::~ColorSwatch() = default;

void ColorSwatch::SetColorFill(int value)
{
    colorFill_ = value;
    // The value is stored before the signal, so a host reading ColorFill from its slot sees the
    // new value.
    emit PropertyChanged(kKeyFill);
}

void ColorSwatch::SetColorBorder(int value)
{
    colorBorder_ = value;
    emit PropertyChanged(kKeyBorder);
}

platform::gdi::Picture ColorSwatch::Image() const
{
    // Whatever the last Redraw left; until then, the surface's empty image.
    return surface_->Image();
}

void ColorSwatch::Redraw()
{
    using platform::Surface;
    surface_->SetScaleMode(kPixels);
    // Each box is filled first and framed in black afterwards, so the frame is drawn on top of the
    // fill's edge. The two boxes span pixels 5 to 60 and 64 to 125 of the 130-pixel width.
    surface_->Line(5, 12, 60, 30, colorFill_, Surface::LineBox::BF);
    surface_->Line(5, 12, 60, 30, kBlack, Surface::LineBox::B);
    surface_->Line(64, 12, 125, 30, colorBorder_, Surface::LineBox::BF);
    surface_->Line(64, 12, 125, 30, kBlack, Surface::LineBox::B);
    surface_->SetCurrentX(30);
    surface_->SetCurrentY(-1);
    surface_->Print(QStringLiteral("Fill"));
    surface_->SetCurrentX(80);
    surface_->SetCurrentY(-1);
    surface_->Print(QStringLiteral("Border"));
    // Restores twips so that later callers of the surface find the scale mode unchanged.
    surface_->SetScaleMode(kTwips);
}

int ColorSwatch::Width() const
{
    // Pixel size times twips per pixel: at the fixed 130-pixel width this is kWidthTwips when the
    // factor is 15.
    return width() * platform::sys::kTwipsPerPixel;
}

int ColorSwatch::Height() const
{
    return height() * platform::sys::kTwipsPerPixel;
}

void ColorSwatch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The swatch has one size whatever its container asks for.
    if (event->size() != QSize(kWidthPx, kHeightPx))
        resize(kWidthPx, kHeightPx);
    // Re-pinned every time so the surface always covers the whole control.
    surface_->setGeometry(0, 0, kWidthPx, kHeightPx);
}

void ColorSwatch::InitProperties()
{
    // Both colours start at 0, the same default used by ReadProperties and WriteProperties.
    colorFill_ = 0;
    colorBorder_ = 0;
}

void ColorSwatch::ReadProperties(const platform::PropertyBag& bag)
{
    // A missing key reads as 0; the redraw means Image is current as soon as the host has loaded
    // the control.
    colorFill_ = bag.readInt(kKeyFill, 0);
    colorBorder_ = bag.readInt(kKeyBorder, 0);
    Redraw();
}

void ColorSwatch::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(kKeyFill, colorFill_, 0);
    bag.WriteProperty(kKeyBorder, colorBorder_, 0);
}
