/*
 * Builds the transform panel's five pages and turns the user's typing, scrolling and Apply clicks
 * into one transform signal per page. Each page's number boxes are paired with a bar: moving the
 * bar rewrites the box, and leaving a box moves the bar when the value fits the bar's range. The
 * exclusive button row chooses which page is visible. The panel keeps only its back colour and
 * chosen page as stored properties; the host applies every transform.
 */
#include "panels/TransformPanel.h"

#include "platform/Runtime.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Surface.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Sizes below are given in twips and converted here, at 15 twips per pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    // Integer division truncates: 2160 twips gives 144 pixels, and 345 gives 23.
    return twips / kTwipsPerPixel;
}

// Option button pictures, drawn here so no image files ship for them.
QIcon PagePicture(int page)
{
    // A 16×16 transparent picture drawn in black; page numbers from 4 up all get the mirror
    // drawing.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    switch (page) {
    case 0: // a cross of arrows
        p.drawLine(8, 2, 8, 13);
        p.drawLine(2, 8, 13, 8);
        p.drawLine(6, 4, 8, 2), p.drawLine(10, 4, 8, 2);
        p.drawLine(6, 11, 8, 13), p.drawLine(10, 11, 8, 13);
        break;
    case 1: // a turning arrow
        p.drawArc(3, 3, 10, 10, 90 * 16, 270 * 16);
        p.drawLine(8, 3, 11, 1), p.drawLine(8, 3, 11, 5);
        break;
    case 2: // a small box in a large one
        p.drawRect(2, 2, 11, 11);
        p.fillRect(3, 8, 5, 5, Qt::black);
        break;
    case 3: // a leaning box
        p.drawPolygon(QPolygon({QPoint(5, 3), QPoint(14, 3), QPoint(10, 12), QPoint(1, 12)}));
        break;
    default: // two triangles about an axis
        p.drawLine(8, 1, 8, 14);
        p.drawPolygon(QPolygon({QPoint(6, 4), QPoint(6, 12), QPoint(1, 12)}));
        p.drawPolygon(QPolygon({QPoint(10, 4), QPoint(10, 12), QPoint(15, 12)}));
        break;
    }
    return QIcon(pm);
}

QIcon ReflectPicture(bool horizontal)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (horizontal) {
        p.drawLine(8, 1, 8, 14);
        p.drawPolygon(QPolygon({QPoint(6, 4), QPoint(6, 12), QPoint(1, 12)}));
        p.drawPolygon(QPolygon({QPoint(10, 4), QPoint(10, 12), QPoint(15, 12)}));
    } else {
        p.drawLine(1, 8, 14, 8);
        p.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(12, 1)}));
        p.drawPolygon(QPolygon({QPoint(4, 10), QPoint(12, 10), QPoint(12, 15)}));
    }
    return QIcon(pm);
}

// Rounds half to even on the tenths digit: 2.25 becomes 22.5, which rounds to 22, giving 2.2.
double RoundToTenth(double v)
{
    return platform::rt::roundHalfEven(v * 10.0) / 10.0;
}

// One row of a page: the box and bar names, the page and row it sits on, its label texts, the
// bar's range and starting position, whether the bar counts whole units, and the box values the
// bar can mirror.
struct FieldInfo {
    const char* box;
    const char* bar;
    int page;
    int row;
    const char* caption;
    const char* unit;
    const char* text;
    int barMin, barMax, barStart;
    bool whole;
    double lower, upper;
};

// Text boxes in field order, with their bars: a move bar counts pixels, the
// others tenths of their box's value.
constexpr FieldInfo kFields[7] = {
    {"TextHor", "BarHor", 0, 0, "H :", "pix", "0", -2000, 2000, 0, true, -2000, 2000},
    {"TextVer", "BarVer", 0, 1, "V :", "pix", "0", -2000, 2000, 0, true, -2000, 2000},
    {"TextRotate", "BarRotate", 1, 0, "Angle :", "deg", "0", -1800, 1800, 0, false, -180, 180},
    {"TextHScale", "BarHScale", 2, 0, "H :", "%", "100", -10000, 10000, 1000, false, -1000, 1000},
    {"TextVScale", "BarVScale", 2, 1, "V :", "%", "100", -10000, 10000, 1000, false, -1000, 1000},
    {"TextHSkew", "BarHSkew", 3, 0, "H :", "deg", "0", -1800, 1800, 0, false, -180, 180},
    {"TextVSkew", "BarVSkew", 3, 1, "V :", "deg", "0", -2000, 2000, 0, false, -180, 180},
};

constexpr const char* kTips[5] = {"Position", "Rotation", "Scale", "Skew", "Mirror"};
constexpr const char* kPageLabels[5] = {"Position :", "Rotation :", "Scale :", "Skew :", "Mirror :"};

}

TransformPanel::TransformPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransformPanel"));
    // 144 by 150 pixels.
    resize(px(2160), px(2250));
    setAutoFillBackground(true);

    m_Options = new QButtonGroup(this);
    m_Options->setExclusive(true);
    const int optionX[5] = {105, 480, 795, 1155, 1515};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("PageButton_%1").arg(i));
        b->setToolTip(QString::fromLatin1(kTips[i]));
        b->setIcon(PagePicture(i));
        b->setCheckable(true);
        b->setGeometry(px(optionX[i]), px(60), px(375), px(345));
        m_Options->addButton(b, i);
        m_Option[i] = b;

        auto* page = new platform::Surface(this);
        page->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        page->SetAutoRedraw(true);
        // Every page gets the same rectangle; only one is visible at a time.
        page->setGeometry(px(105), px(465), px(1900), px(1700));
        auto* title = new QLabel(QString::fromLatin1(kPageLabels[i]), page);
        title->setGeometry(px(60), px(30), px(1500), px(240));
        // Only page 0 starts visible, so checking its button before the connection below needs no
        // ShowPage call.
        page->setVisible(i == 0);
        m_Page[i] = page;
    }
    m_Option[0]->setChecked(true);
    // Showing a page follows the button that goes down, by click or from code.
    connect(m_Options, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires for both the released and the pressed button; only the pressed one shows
        // its page.
        if (on)
            ShowPage(id);
    });

    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo& info = kFields[f];
        platform::Surface* page = m_Page[info.page];
        // Rows are 32 pixels apart from a top of 22: row 0 sits at 22 and row 1 at 54.
        const int top = px(330) + info.row * px(480);
        auto* caption = new QLabel(QString::fromLatin1(info.caption), page);
        caption->setGeometry(px(60), top + 3, px(600), px(285));
        auto* box = new QLineEdit(QString::fromLatin1(info.text), page);
        box->setObjectName(QString::fromLatin1(info.box));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setGeometry(px(660), top, px(780), px(330));
        // The panel watches each box for losing focus; see eventFilter.
        box->installEventFilter(this);
        auto* bar = new QScrollBar(Qt::Vertical, page);
        bar->setObjectName(QString::fromLatin1(info.bar));
        bar->setRange(info.barMin, info.barMax);
        bar->setValue(info.barStart);
        bar->setSingleStep(1);
        // Each arrow click or page click moves the bar one unit: one pixel, or one tenth of a
        // degree or percent.
        bar->setPageStep(1);
        bar->setGeometry(px(1440), top, px(240), px(330));
        auto* unit = new QLabel(QString::fromLatin1(info.unit), page);
        unit->setGeometry(px(1700), top + 3, px(300), px(285));
        // The field keeps the box and bar together with the range from kFields, for BarChanged and
        // BoxLostFocus.
        m_Field[f] = Field{box, bar, info.whole, info.lower, info.upper};
        connect(bar, &QScrollBar::valueChanged, this, [this, f](int) { BarChanged(f); });
    }

    const auto applyButton = [](platform::Surface* page, const char* name) {
        auto* b = new QPushButton(QStringLiteral("Apply"), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(px(300), px(1290), px(1300), px(315));
        return b;
    };
    connect(applyButton(m_Page[0], "CommandMove"), &QPushButton::clicked, this, [this] { CommandMove_Click(); });
    connect(applyButton(m_Page[1], "CommandRotate"), &QPushButton::clicked, this, [this] { CommandRotate_Click(); });
    connect(applyButton(m_Page[2], "CommandScale"), &QPushButton::clicked, this, [this] { CommandScale_Click(); });
    connect(applyButton(m_Page[3], "CommandSkew"), &QPushButton::clicked, this, [this] { CommandSkew_Click(); });
    CommandReflect = applyButton(m_Page[4], "CommandReflect");
    connect(CommandReflect, &QPushButton::clicked, this, [this] { CommandReflect_Click(); });

    const auto reflectBox = [this](const char* name, bool horizontal, int top) {
        auto* b = new QToolButton(m_Page[4]);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setIcon(ReflectPicture(horizontal));
        b->setIconSize(QSize(16, 16));
        b->setGeometry(px(660), px(top), px(600), px(420));
        // clicked is raised by user clicks, so Apply is re-evaluated after each click on a mirror
        // box.
        connect(b, &QToolButton::clicked, this, [this] { UpdateReflectButton(); });
        return b;
    };
    CheckHReflect = reflectBox("CheckHReflect", true, 330);
    CheckVReflect = reflectBox("CheckVReflect", false, 810);
    // Mirror Apply starts disabled because neither mirror box is checked.
    CommandReflect->setEnabled(false);

    InitializePict();
    // Pushes the default colour to the pages and the palette; this also raises PropertyChanged for
    // BackColor.
    SetBackColor(m_BackColor);
}

void TransformPanel::InitializePict()
{
    // Pages 1 to 4 copy page 0's rectangle, so they follow whatever place page 0 has.
    for (int i = 1; i < 5; ++i)
        m_Page[i]->setGeometry(m_Page[0]->geometry());
}

void TransformPanel::SetBackColor(int colour)
{
    m_BackColor = colour;
    // PropertyChanged is raised on every call, even when the colour is the same.
    emit PropertyChanged(QStringLiteral("BackColor"));
    for (auto* page : m_Page)
        page->SetBackColor(colour);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::sys::toQColor(colour));
    setPalette(pal);
}

void TransformPanel::SetTypeTransform(short page)
{
    m_TypeTransform = page;
    emit PropertyChanged(QStringLiteral("TypeTransform"));
    // An out-of-range value is stored but selects no button, so the visible page stays as it was.
    if (page >= 0 && page <= 4)
        m_Option[page]->setChecked(true);
}

void TransformPanel::InitProperties()
{
    m_BackColor = kDefaultBackColor;
    m_TypeTransform = 0;
}

void TransformPanel::ReadProperties(const platform::PropertyBag& bag)
{
    SetBackColor(bag.ReadProperty(QStringLiteral("BackColor"), kDefaultBackColor).toInt());
    // Stored directly rather than through SetTypeTransform, so reading it checks no button and
    // raises no PropertyChanged.
    m_TypeTransform = short(bag.ReadProperty(QStringLiteral("TypeTransform"), 0).toInt());
    InitializePict();
}

void TransformPanel::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), m_BackColor, kDefaultBackColor);
    bag.WriteProperty(QStringLiteral("TypeTransform"), m_TypeTransform, 0);
}

int TransformPanel::VisiblePage() const
{
    // Uses isHidden, the page's own flag, so the answer does not depend on whether the panel
    // itself is shown.
    for (int i = 0; i < 5; ++i)
        if (!m_Page[i]->isHidden())
            return i;
    return -1;
}

QAbstractButton* TransformPanel::PageButton(int index) const
{
    return index >= 0 && index < 5 ? m_Option[index] : nullptr;
}

platform::Surface* TransformPanel::Page(int index) const
{
    return index >= 0 && index < 5 ? m_Page[index] : nullptr;
}

void TransformPanel::ShowPage(int index)
{
    for (int i = 0; i < 5; ++i)
        m_Page[i]->setVisible(i == index);
    m_Page[index]->setFocus();
}

void TransformPanel::BarChanged(int field)
{
    const Field& f = m_Field[field];
    // A tenths bar at 25 on the rotation page gives 2.5; a move bar at 7 gives 7.
    const double v = f.whole ? f.bar->value() : f.bar->value() / 10.0;
    // Written with "." so that the box reads back the same value.
    f.box->setText(platform::rt::format(v, QStringLiteral("0.0")));
}

void TransformPanel::BoxLostFocus(int field)
{
    const Field& f = m_Field[field];
    // Example on the rotation page: "12.34" gives 123.4 tenths, which rounds to 123. The bar's
    // valueChanged then rewrites the box through BarChanged, so the box shows 12.3. If the bar is
    // already at 123, it raises no signal and the box keeps what was typed.
    const double v = platform::rt::val(f.box->text());
    // A value the bar cannot mirror stays in the box as typed.
    if (v > f.upper || v < f.lower)
        return;
    const double units = f.whole ? v : v * 10.0;
    f.bar->setValue(int(platform::rt::roundHalfEven(RoundToTenth(units))));
}

bool TransformPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int f = 0; f < FieldCount; ++f)
            if (watched == m_Field[f].box)
                BoxLostFocus(f);
    }
    // The event is passed on, not consumed, so the box still loses focus normally.
    return QWidget::eventFilter(watched, event);
}

void TransformPanel::UpdateReflectButton()
{
    // Apply on the mirror page is enabled only while at least one axis is checked.
    CommandReflect->setEnabled(CheckHReflect->isChecked() || CheckVReflect->isChecked());
}

float TransformPanel::ReadBox(int field, double plus) const
{
    // A box holding "2.25" is read as 2.2.
    return float(RoundToTenth(plus + platform::rt::val(m_Field[field].box->text())));
}

void TransformPanel::CommandMove_Click()
{
    float x = ReadBox(Hor), y = ReadBox(Ver);
    emit TransformMove(x, y);
}

void TransformPanel::CommandRotate_Click()
{
    // The rotation is sent with zeros for all four bounds.
    float angle = ReadBox(Rotate), xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    emit TransformRotate(angle, xmin, ymin, xmax, ymax);
}

void TransformPanel::CommandScale_Click()
{
    float x = ReadBox(HScale), y = ReadBox(VScale);
    emit TransformScale(x, y);
}

void TransformPanel::CommandSkew_Click()
{
    // Each skew value is the box's number plus 100: a box holding 15 sends 115.
    float x = ReadBox(HSkew, 100), y = ReadBox(VSkew, 100);
    emit TransformSkew(x, y);
}

void TransformPanel::CommandReflect_Click()
{
    // The first argument comes from the vertical mirror box and the second from the horizontal
    // one; each is 1 when checked.
    short lower = CheckVReflect->isChecked() ? 1 : 0;
    short upper = CheckHReflect->isChecked() ? 1 : 0;
    emit TransformMirror(lower, upper);
}
