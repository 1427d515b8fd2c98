/*
 * Builds the canvas's four floating tool windows, all hidden, and fills them with controls whose
 * places and sizes are given in twips and turned into pixels. The constructor creates the four
 * windows first, then fills the Pen window, the Fill panel and its dropper, the Transform panel
 * and the Object Point window. Each build step reads the pointer of a window made earlier, so a
 * window must exist before its contents are built. The dropper, colour-button and list-sample
 * icons are all drawn in code. FillPenLists dereferences the two combo boxes made by
 * BuildPenWindow, so it needs a constructed object. Every widget is given a parent, so Qt's parent
 * chain owns it.
 */
#include "canvas/CanvasToolWindows.h"

#include "canvas/CanvasCursors.h"
#include "panels/FillPanel.h"
#include "panels/ToolWindow.h"
#include "panels/TransformPanel.h"
#include "platform/sys/Time.h"
#include "platform/ui/Surface.h"

#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace canvas {

namespace {

// Shared by each window and by both panels, so all four windows show the same background.
constexpr int kWindowColour = 0xF1E2DC;

// Twips to pixels, as the windows are designed in twips.
int px(int twips)
{
    // Integer division rounds toward zero, so any size smaller than one pixel's worth of twips
    // comes out as 0.
    return twips / platform::sys::kTwipsPerPixel;
}

QRect box(int left, int top, int width, int height)
{
    // Converts each of the four values on its own, so a width can lose a pixel to rounding that
    // the sum of left and width would not.
    return QRect(px(left), px(top), px(width), px(height));
}

panels::ToolWindow* NewWindow(QWidget* canvas, const char* name, const char* caption, int widthTwips, int heightTwips)
{
    // The window is a child of the canvas, so it floats inside the canvas and goes when the canvas
    // goes.
    auto* w = new panels::ToolWindow(canvas);
    w->setObjectName(QString::fromLatin1(name));
    w->InitProperties();
    w->SetCaption(QString::fromLatin1(caption));
    w->SetAlignment(0);
    w->SetBackColor(kWindowColour);
    platform::text::StdFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(8.25);
    font.SetCharset(161);
    w->SetFont(font);
    w->resize(px(widthTwips), px(heightTwips));
    // Hidden at birth; DrawControl::LayOut shows a window only when its Show property asks for it.
    w->hide();
    return w;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, QRect where, bool bold = false)
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    // A translucent background lets the window colour show through behind the caption.
    l->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    l->setFont(f);
    // A default QRect() is invalid, so the label sizes itself to its caption; the "X:" and "Y:"
    // labels rely on this and are then only moved.
    if (where.isValid())
        l->setGeometry(where);
    else
        l->adjustSize();
    return l;
}

QIcon DropperIcon()
{
    // Element 11 of the pointer set is the dropper; its 32 x 32 picture is scaled down to 16 x 16.
    return QIcon(QPixmap::fromImage(CanvasCursors::ImageMouse(11).scaled(16, 16, Qt::KeepAspectRatio)));
}

// Four colour cells: the button that opens the colour dialog.
QIcon ColoursIcon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    const QColor colours[4] = {Qt::red, Qt::yellow, Qt::green, Qt::blue};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // Cells step by 7 pixels: i = 3 gives column 1 and row 1, so the cell starts at (8, 8),
        // and its 6 x 6 outline spans pixels 8 to 14, inside the 16 x 16 image.
        p.drawRect(1 + (i % 2) * 7, 1 + (i / 2) * 7, 6, 6);
    }
    return QIcon(QPixmap::fromImage(img));
}

// A sample line of the width list (1 to 10 units) or the dash list (0 to 5).
QIcon LineSample(int width, Qt::PenStyle style)
{
    // The 48 x 14 size matches the icon size set on both combo boxes, so the sample is shown
    // unscaled.
    QImage img(48, 14, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // Qt::NoPen, the "Transparent" entry, leaves a blank white sample.
    if (style != Qt::NoPen) {
        QPainter p(&img);
        // A flat cap keeps even the 10-unit sample inside the line's 2 to 46 span.
        p.setPen(QPen(Qt::black, width, style, Qt::FlatCap));
        p.drawLine(2, 7, 46, 7);
    }
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

CanvasToolWindows::CanvasToolWindows(QWidget* canvas)
{
    PenWindow = NewWindow(canvas, "PenWindow", "Pen", 2235, 2850);
    FillWindow = NewWindow(canvas, "FillWindow", "Fill", 2250, 3210);
    TransformWindow = NewWindow(canvas, "TransformWindow", "Transform", 2235, 2475);
    PointWindow = NewWindow(canvas, "PointWindow", "Object Point", 2355, 3855);
    // Runs after PenWindow and PointWindow exist, since the two build methods read them.
    BuildPenWindow();

    PanelFill = new FillPanel(FillWindow);
    PanelFill->setObjectName(QStringLiteral("PanelFill"));
    PanelFill->InitProperties();
    PanelFill->setGeometry(box(15, 315, 2160, 2790));
    PanelFill->SetBackColor(kWindowColour);
    PanelFill->SetColor2(0xFFFFFF);
    ComDropperFill = new QToolButton(FillWindow);
    ComDropperFill->setObjectName(QStringLiteral("ComDropperFill"));
    ComDropperFill->setGeometry(box(270, 2295, 345, 315));
    ComDropperFill->setIcon(DropperIcon());
    ComDropperFill->setToolTip(QStringLiteral("Take the fill of a shape"));
    // The dropper lies inside the panel's area (y 2295 to 2610 twips against 315 to 3105), so it
    // is raised to stay above the panel.
    ComDropperFill->raise();

    PanelTransform = new TransformPanel(TransformWindow);
    PanelTransform->setObjectName(QStringLiteral("PanelTransform"));
    PanelTransform->InitProperties();
    PanelTransform->setGeometry(box(105, 285, 1995, 2130));
    PanelTransform->SetBackColor(kWindowColour);

    BuildObjectPointWindow();
}

void CanvasToolWindows::BuildPenWindow()
{
    QWidget* w = PenWindow;
    NewLabel(w, "LabelPenColor", "Pen Color ", box(195, 270, 1800, 180));
    PicPenColor = new platform::Surface(w);
    PicPenColor->setObjectName(QStringLiteral("PicPenColor"));
    PicPenColor->SetAutoRedraw(true);
    PicPenColor->SetBorderStyle(1);
    PicPenColor->setGeometry(box(180, 495, 1440, 465));
    PicPenColor->SetBackColor(0xFFFFFF);
    cmdSysColorsPen = new QToolButton(w);
    cmdSysColorsPen->setObjectName(QStringLiteral("cmdSysColorsPen"));
    cmdSysColorsPen->setGeometry(box(1650, 555, 375, 345));
    cmdSysColorsPen->setIcon(ColoursIcon());
    cmdSysColorsPen->setToolTip(QStringLiteral(" System colors "));
    NewLabel(w, "LbDrawWidth", "Draw Width", box(165, 1035, 1935, 180));
    icbDrawWidth = new QComboBox(w);
    icbDrawWidth->setObjectName(QStringLiteral("icbDrawWidth"));
    icbDrawWidth->setGeometry(box(105, 1290, 1920, 330));
    icbDrawWidth->setIconSize(QSize(48, 14));
    NewLabel(w, "LblDrawStyle", "Draw Style", box(165, 1680, 1815, 195));
    icbDrawStyle = new QComboBox(w);
    icbDrawStyle->setObjectName(QStringLiteral("icbDrawStyle"));
    icbDrawStyle->setGeometry(box(90, 1935, 1905, 330));
    icbDrawStyle->setIconSize(QSize(48, 14));
    ComDropperPen = new QToolButton(w);
    ComDropperPen->setObjectName(QStringLiteral("ComDropperPen"));
    ComDropperPen->setGeometry(box(120, 2340, 360, 315));
    ComDropperPen->setIcon(DropperIcon());
    ComDropperPen->setToolTip(QStringLiteral("Take the pen of a shape"));
    CommandPen = new QPushButton(QStringLiteral("Apply"), w);
    CommandPen->setObjectName(QStringLiteral("CommandPen"));
    CommandPen->setGeometry(box(480, 2325, 1485, 330));
}

void CanvasToolWindows::BuildObjectPointWindow()
{
    QWidget* w = PointWindow;
    PointList = new QListWidget(w);
    PointList->setObjectName(QStringLiteral("PointList"));
    PointList->setGeometry(box(75, 300, 2205, 2370));
    // A fixed-pitch font gives every character of a list entry the same width.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPointSizeF(8.25);
    PointList->setFont(mono);
    NewLabel(w, "LabelIdCaption", "Id:", box(90, 2805, 300, 240), true);
    // Starts empty; only its pointer is kept, for later text.
    LabelId = NewLabel(w, "LabelId", "", box(420, 2805, 570, 270));
    QLabel* x = NewLabel(w, "LabelX", "X:", QRect(), true);
    x->move(px(1230), px(2820));
    TextX = new QLineEdit(w);
    TextX->setObjectName(QStringLiteral("TextX"));
    // Right alignment lines up the digits of the coordinates shown in the box.
    TextX->setAlignment(Qt::AlignRight);
    TextX->setGeometry(box(1440, 2790, 780, 285));
    QLabel* y = NewLabel(w, "LabelY", "Y:", QRect(), true);
    y->move(px(1215), px(3135));
    TextY = new QLineEdit(w);
    TextY->setObjectName(QStringLiteral("TextY"));
    TextY->setAlignment(Qt::AlignRight);
    TextY->setGeometry(box(1440, 3105, 780, 285));
    CommandSave = new QPushButton(QStringLiteral("Save"), w);
    CommandSave->setObjectName(QStringLiteral("CommandSave"));
    CommandSave->setGeometry(box(1245, 3450, 960, 315));
}

void CanvasToolWindows::FillPenLists()
{
    // The two tables are read in step: entry i of styles names pens[i], so the list's order is the
    // order of the style values.
    static const char* const styles[] = {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot", "Transparent"};
    static const Qt::PenStyle pens[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    icbDrawStyle->clear();
    for (int i = 0; i < 6; ++i) {
        const QString key = QString::fromLatin1(styles[i]);
        // The key serves both as the shown text and as the item data that SelectListItem turns
        // into the tool tip.
        icbDrawStyle->addItem(LineSample(1, pens[i]), key, key);
    }
    icbDrawWidth->clear();
    // Widths run from 1 to 10, so list position 1 holds " 1 point" and item index 0.
    for (int i = 1; i <= 10; ++i) {
        const QString key = QStringLiteral(" %1 point").arg(i);
        icbDrawWidth->addItem(LineSample(i, Qt::SolidLine), key, key);
    }
}

void CanvasToolWindows::SelectListItem(QComboBox* list, int position)
{
    // A null list, a position below 1 or one past the count returns with the list untouched; an
    // empty list therefore never changes.
    if (!list || position < 1 || position > list->count()) return;
    // Positions are 1-based: position 3 selects index 2.
    list->setCurrentIndex(position - 1);
    list->setToolTip(list->itemData(position - 1).toString());
}

}
