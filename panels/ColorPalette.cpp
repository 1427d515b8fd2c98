/*
 * A horizontal colour strip: a drawing surface of cells above a scroll bar, with a button that
 * opens the palette dialog. Layout, scrolling and the dialog all end in LoadPalette. It picks a
 * file, reads its colours, sets the scroll range, clears the picture, marks cell 0 with a cross,
 * and has FillPalette paint cells from firstIndex_. The loading_ flag keeps the scroll bar's own
 * change signal from starting a second load inside the first. Mouse events are mapped to a palette
 * index by indexAt and raised again as colour signals.
 */
#include "panels/ColorPalette.h"

#include "panels/PaletteDialog.h"
#include "panels/PaletteFiles.h"

#include "platform/Runtime.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Surface.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0;
constexpr int kCells = 256; // colour cells the picture has room for

// A pointer for picking colours: a cross whose centre is the hot spot.
QImage pickerPointer()
{
    // A black cross through row and column 8 on a transparent 16 by 16 image, edged by white lines
    // at 7 and 9. SetMouseIcon puts the hot spot at (8, 8), on the black lines.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawLine(7, 0, 7, 15);
    p.drawLine(9, 0, 9, 15);
    p.drawLine(0, 7, 15, 7);
    p.drawLine(0, 9, 15, 9);
    p.setPen(Qt::black);
    p.drawLine(8, 0, 8, 15);
    p.drawLine(0, 8, 15, 8);
    return img;
}

// Four coloured squares: the look of a palette.
QIcon openIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(0, 0, 6, 6, QColor(255, 0, 0));
    p.fillRect(6, 0, 6, 6, QColor(0, 160, 0));
    p.fillRect(0, 6, 6, 6, QColor(0, 0, 255));
    p.fillRect(6, 6, 6, 6, QColor(255, 200, 0));
    p.setPen(Qt::black);
    p.drawRect(0, 0, 11, 11);
    return QIcon(pm);
}

}

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorPalette"));

    picturePalette_ = new platform::Surface(this);
    picturePalette_->setObjectName(QStringLiteral("PicturePalette"));
    picturePalette_->SetBorderStyle(0);
    picturePalette_->SetScaleMode(3);
    picturePalette_->SetAutoRedraw(true);
    picturePalette_->SetBackColor(platform::sys::syscolor::WindowBackground);
    picturePalette_->SetForeColor(platform::sys::syscolor::WindowText);
    picturePalette_->SetMouseIcon(pickerPointer(), QPoint(8, 8));
    picturePalette_->SetMousePointer(platform::pointer::Custom);
    picturePalette_->SetToolTipText(QStringLiteral("Left click Fill color - Right click Border color"));

    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar"));
    // The scroll value is taken as the first palette index shown, so each step moves the strip by
    // ten colours.
    scrollBar_->setSingleStep(10);
    scrollBar_->setPageStep(10);
    scrollBar_->setRange(0, 0);

    commandOpen_ = new QToolButton(this);
    commandOpen_->setObjectName(QStringLiteral("CommandOpen"));
    commandOpen_->setIcon(openIcon());
    commandOpen_->setToolTip(QStringLiteral("Select Palette"));
    commandOpen_->setAutoRaise(false);
    commandOpen_->raise();

    connect(picturePalette_, &platform::Surface::MouseDown, this, &ColorPalette::onMouseDown);
    connect(picturePalette_, &platform::Surface::MouseMove, this, &ColorPalette::onMouseMove);
    connect(picturePalette_, &platform::Surface::MouseUp, this, &ColorPalette::onMouseUp);
    connect(picturePalette_, &platform::Surface::Click, this, &ColorPalette::Click);
    connect(picturePalette_, &platform::Surface::DblClick, this, &ColorPalette::DblClick);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &ColorPalette::onScroll);
    connect(commandOpen_, &QToolButton::clicked, this, &ColorPalette::onOpen);

    InitProperties();
}

ColorPalette::~ColorPalette() = default;

// ---- Stored properties ---------------------------------------------------------

void ColorPalette::SetFileNamePalette(const QString& value)
{
    // Each setter emits PropertyChanged for the host; ReadProperties sets fields directly and
    // emits nothing.
    fileNamePalette_ = value;
    emit PropertyChanged(QStringLiteral("FileNamePalette"));
}

void ColorPalette::SetAppearance(short value)
{
    appearance_ = value;
    emit PropertyChanged(QStringLiteral("Appearance"));
}

void ColorPalette::InitProperties()
{
    fileNamePalette_.clear();
}

void ColorPalette::ReadProperties(const platform::PropertyBag& bag)
{
    fileNamePalette_ = bag.ReadProperty(QStringLiteral("FileNamePalette"), QString()).toString();
    bool ok = false;
    const int a = bag.ReadProperty(QStringLiteral("Appearance"), 1).toInt(&ok);
    // Only 0 or 1 is kept; any other number, or a value that is not a number, becomes 1.
    appearance_ = ok && (a == 0 || a == 1) ? short(a) : short(1);
}

void ColorPalette::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("FileNamePalette"), fileNamePalette_, QString());
    bag.WriteProperty(QStringLiteral("Appearance"), appearance_, short(1));
}

// ---- Layout, loading and drawing ----------------------------------------------

void ColorPalette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

void ColorPalette::layoutStrip()
{
    // The picture is 257 cells of 18 pixels (cell 0 plus kCells), 4626 pixels wide. The scroll bar
    // sits under the first row, and the button covers the widget's last 18 pixels.
    cellSize_ = 18;
    const int inner = width();
    picturePalette_->setGeometry(0, 0, cellSize_ * kCells + cellSize_, cellSize_ - 1);
    scrollBar_->setGeometry(0, cellSize_, std::max(0, inner), scrollBar_->height());
    commandOpen_->setGeometry(inner - cellSize_, 0, cellSize_, cellSize_);
    // The picture is far wider than the widget and covers the button's place, so the button is
    // raised over it.
    commandOpen_->raise();
    QString none;
    // An empty name makes LoadPalette keep the recorded file, so every resize reads the palette
    // again and redraws.
    LoadPalette(none);
}

void ColorPalette::LoadPalette(QString& PalFile)
{
    // Setting the scroll range below may move its value and ask for a load
    // again; the load under way already draws from the new first index.
    if (loading_) return;
    loading_ = true;

    if (!PalFile.isEmpty()) SetFileNamePalette(PalFile);

    const QString defaultPal = PaletteFiles::DefaultPalettePath();
    QString chosen;
    // An empty or missing PalFile falls back to an existing recorded FileNamePalette, and failing
    // that to the default path.
    if (PalFile.isEmpty() || !PaletteFiles::Exists(PalFile))
        chosen = !fileNamePalette_.isEmpty() && PaletteFiles::Exists(fileNamePalette_) ? fileNamePalette_ : defaultPal;
    else
        chosen = PalFile;

    // A palette left waiting in the folder takes over the strip's palette;
    // it is removed only once it has been copied.
    const QString waiting = PaletteFiles::WaitingDefaultPath();
    if (PaletteFiles::Exists(waiting) && PaletteFiles::Exists(defaultPal)) {
        if (PaletteFiles::CopyOver(waiting, defaultPal)) QFile::remove(waiting);
    }
    // Only the default path is seeded: when it is the choice and missing, the seed palette is
    // copied there before the check below.
    if (!PaletteFiles::Exists(chosen) && chosen == defaultPal) {
        const QString seed = PaletteFiles::SeedPalettePath();
        if (PaletteFiles::Exists(seed)) PaletteFiles::CopyOver(seed, defaultPal);
    }
    if (!PaletteFiles::Exists(chosen)) {
        loading_ = false;
        return;
    }
    PalFile = chosen;

    const std::optional<PaletteFiles::Palette> pal = PaletteFiles::ReadPalette(chosen, PaletteFiles::Reader::Strip);
    if (!pal) {
        loading_ = false;
        return;
    }
    paletteColors_ = pal->Colors;
    paletteLoaded_ = true;

    // A palette shorter than the strip would give a range below 0 and with it
    // a first index before the first colour; the strip then stays at 0.
    const int visible = platform::rt::idiv(std::max(0, width()), cellSize_);
    // Example: 360 pixels show 20 cells; 256 colours give a maximum of 237, and 10 colours give
    // max(0, -9) = 0.
    scrollBar_->setMaximum(std::max(0, int(pal->Count) - visible + 1));

    platform::Surface& pic = *picturePalette_;
    const QSize sz = pic.innerSize();
    // The whole picture is filled white, then cell 0 gets a black cross from corner to corner.
    pic.Line(0, 0, float(sz.width()), float(sz.height()), kWhite, platform::Surface::LineBox::BF);
    pic.Line(0, 0, float(cellSize_), float(cellSize_), kBlack);
    pic.Line(0, float(cellSize_), float(cellSize_), 0, kBlack);

    colorCount_ = pal->Count;
    FillPalette();
    loading_ = false;
}

void ColorPalette::FillPalette()
{
    platform::Surface& pic = *picturePalette_;
    const int cs = cellSize_;
    // Bounded by both colorCount_ and the colours read, so a count larger than the vector never
    // indexes past it. k starts at 1 because cell 0 holds the cross.
    const int last = std::min<int>(colorCount_, int(paletteColors_.size()));
    int k = 1;
    // Cells past the picture's width would not show: stop there.
    for (int i = std::max<int>(0, firstIndex_); i < last && cs * k < pic.innerSize().width(); ++i, ++k) {
        const float x = float(cs * k);
        pic.Line(x, 0, x + float(cs), float(cs), paletteColors_[size_t(i)], platform::Surface::LineBox::BF);
        pic.Line(x, 0, x + float(cs), float(cs), -1, platform::Surface::LineBox::B);
    }
}

void ColorPalette::onScroll(int value)
{
    // Clamped into the range of short before it becomes the first index; the reload then repaints
    // from there.
    firstIndex_ = short(std::clamp(value, 0, 32767));
    QString none;
    LoadPalette(none);
}

// ---- Mouse ---------------------------------------------------------------------

bool ColorPalette::indexAt(float X, int& index) const
{
    // X is rounded half to even. A value that is negative, not a number or absurdly large is
    // refused. Example: with firstIndex_ 10, X = 40 gives cell 2 and index 11; X = 5 gives cell 0
    // and index -1.
    const double px = platform::rt::roundHalfEven(double(X));
    if (!(px >= 0 && px < 1e9)) return false;
    const int cell = int(px) / cellSize_;
    index = cell == 0 ? -1 : firstIndex_ + cell - 1;
    if (index > int(colorCount_) - 1 || index >= int(paletteColors_.size())) return false;
    return true;
}

void ColorPalette::onMouseDown(short Button, short Shift, float X, float Y)
{
    if (!paletteLoaded_) return;
    int index = -1;
    if (!indexAt(X, index)) return;
    int cm_Color = index < 0 ? -1 : paletteColors_[size_t(index)];
    short b = Button;
    emit ColorSelected(b, cm_Color);
    short s = Shift;
    float x = X, y = Y;
    // Handlers get the locals by reference. b is reset so that MouseDown sees the pressed button
    // even if a ColorSelected handler changed b.
    b = Button;
    emit MouseDown(b, s, x, y);
}

void ColorPalette::onMouseMove(short Button, short Shift, float X, float Y)
{
    if (!paletteLoaded_) return;
    int index = -1;
    // Cell 0 raises nothing here; only real colours are reported.
    if (!indexAt(X, index) || index < 0) return;
    int cm_Color = paletteColors_[size_t(index)];
    emit ColorOver(cm_Color);
    short b = Button, s = Shift;
    float x = X, y = Y;
    emit MouseMove(b, s, x, y);
}

void ColorPalette::onMouseUp(short Button, short Shift, float X, float Y)
{
    // Forwarded even before a palette is loaded, unlike down and move.
    short b = Button, s = Shift;
    float x = X, y = Y;
    emit MouseUp(b, s, x, y);
}

// ---- The palette dialog ----------------------------------------------------------

void ColorPalette::onOpen()
{
    QString path;
    bool cancelled = true;
    {
        // The dialog is destroyed at the end of its scope, before the palette is loaded.
        PaletteDialog dialog(this);
        cancelled = dialog.ShowForm(path);
    }
    if (cancelled) return;
    LoadPalette(path);
    picturePalette_->setFocus();
}
