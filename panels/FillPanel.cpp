/*
 * A fill settings panel with four stacked pages (colour and hatch, pattern, gradient, image) and a
 * blend slider below them. An exclusive group of tool buttons chooses the page. Control places are
 * given in twips and turned into pixels by px and tw. Setters store a field, emit PropertyChanged
 * and update the swatches or the page that show it; SetTypeFill checks an option button, and that
 * button's toggle shows the matching page. Each page's Apply button sets TypeFill, FillStyle and
 * the colours or name through those setters. It then raises Apply, or ApplyImage on the image
 * page, with copies of the fields.
 */
#include "panels/FillPanel.h"

#include "panels/FillPanelDialog.h"
#include "panels/FillPatterns.h"

#include "model/Document.h"
#include "model/Gradients.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Surface.h"
#include "services/Helpers.h"
#include "services/PictureLoader.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

constexpr int kTwipsPerPixel = 15;
// Integer division truncates: 2160 twips give 144 pixels, 345 give 23.
constexpr int px(int twips)
{
    return twips / kTwipsPerPixel;
}
QRect tw(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Listed in hatch style order 0 to 7. HatchPicture draws the same indexes, and SetFillStyle
// selects by them.
constexpr const char* kHatchNames[8] = {"Solid",          "Transparent",       "Horizontal Line", "Vertical Line",
                                        "Upward Diagonal", "Downward Diagonal", "Cross",           "Diagonal Cross"};

// The list index of each name is the gradient kind that DrawGradient passes to FillGradient.
constexpr const char* kGradientNames[12] = {"Rect Horiz",  "Rect Vert",   "Tri F Diag",  "Tri B Diag",
                                            "Rect Horiz2", "Rect Vert2",  "Tri F Diag2", "Tri B Diag2",
                                            "Tri 4 Way",   "Tri 4 WayB",  "Tri 4 WayW",  "Tri 4 WayG"};

// The pictures of the hatch list, drawn here so no image files ship for them.
QIcon HatchPicture(int style)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::black);
    // Style 6 sets both horizontal and vertical, and 7 sets both diagonals. Style 0 is a filled
    // square, and 1 draws only the frame.
    const bool horizontal = style == 2 || style == 6;
    const bool vertical = style == 3 || style == 6;
    const bool up = style == 4 || style == 7;
    const bool down = style == 5 || style == 7;
    if (style == 0)
        p.fillRect(1, 1, 14, 14, Qt::black);
    // Straight lines fall at 2, 6, 10 and 14. Diagonals start at -12 and step by 5, so they reach
    // across the whole square.
    for (int k = 2; k < 16; k += 4) {
        if (horizontal)
            p.drawLine(1, k, 14, k);
        if (vertical)
            p.drawLine(k, 1, k, 14);
    }
    for (int k = -12; k < 16; k += 5) {
        if (up)
            p.drawLine(k, 15, k + 15, 0);
        if (down)
            p.drawLine(k, 0, k + 15, 15);
    }
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

// Option and colour-button pictures.
QIcon KindPicture(int kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Kinds 1 to 4 are the four page buttons (solid, checked pattern, gradient, landscape) and get
    // a frame. Any other kind, as pictureButton asks for with 0, draws four colour squares.
    switch (kind) {
    case 1:
        p.fillRect(2, 2, 12, 12, QColor(0, 0, 192));
        break;
    case 2:
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if ((x / 3 + y / 3) % 2 == 0)
                    p.fillRect(2 + x, 2 + y, 1, 1, Qt::black);
        break;
    case 3: {
        QLinearGradient g(2, 0, 14, 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0, 0, 192));
        p.fillRect(2, 2, 12, 12, g);
        break;
    }
    case 4:
        p.fillRect(2, 2, 12, 12, QColor(160, 200, 255));
        p.setBrush(QColor(0, 128, 0));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 6), QPoint(10, 10), QPoint(12, 8), QPoint(14, 13)}));
        break;
    default: // a little palette of colours
        p.fillRect(1, 1, 6, 6, Qt::red);
        p.fillRect(9, 1, 6, 6, Qt::green);
        p.fillRect(1, 9, 6, 6, Qt::blue);
        p.fillRect(9, 9, 6, 6, Qt::yellow);
        break;
    }
    if (kind >= 1 && kind <= 4) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 1, 13, 13);
    }
    return QIcon(pm);
}

// A bordered surface that keeps what is drawn on it, used for every colour swatch and preview.
platform::Surface* swatch(QWidget* parent, const char* name, int colour, const QRect& r)
{
    auto* s = new platform::Surface(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->SetBorderStyle(1);
    s->SetAutoRedraw(true);
    s->setGeometry(r);
    s->SetBackColor(colour);
    return s;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& tip, const QRect& r)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(KindPicture(0));
    b->setToolTip(tip);
    b->setGeometry(r);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

}

FillPanel::FillPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FillPanel"));
    resize(px(2160), px(2790));
    setAutoFillBackground(true);
    BuildControls();

    LayOutPages();
    OpenPatternFolder();
    // The swatches show white and black until a pattern brings its own colours.
    m_Color1 = 0xFFFFFF;
    m_Color2 = 0;
    SetColor1(0xFFFFFF);
    SetColor2(0);
    FillPatternList();
    BuildFillLists();
}

QString FillPanel::PatternFolder()
{
    return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
}

void FillPanel::BuildControls()
{
    // Button ids 1 to 4 equal the page numbers and TypeFill values. Index 0 of Option, Picture and
    // the two arrays below is unused.
    m_Options = new QButtonGroup(this);
    m_Options->setExclusive(true);
    const QRect optionPlace[5] = {{}, tw(150, 75, 375, 345), tw(540, 75, 330, 345), tw(870, 75, 375, 345),
                                  tw(1230, 75, 375, 345)};
    const char* tips[5] = {nullptr, "Fill color", "Fill pattern", "Fill Gradient", "Fill image"};
    for (int i = 1; i <= 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("PageButton%1").arg(i));
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setIcon(KindPicture(i));
        b->setCheckable(true);
        b->setGeometry(optionPlace[i]);
        m_Options->addButton(b, i);
        Option[i] = b;

        auto* page = new platform::Surface(this);
        page->setObjectName(QStringLiteral("Page%1").arg(i));
        page->SetAutoRedraw(true);
        // Pages are first laid side by side, 2300 twips apart. LayOutPages later stacks pages 2 to
        // 4 on page 1's rectangle.
        page->setGeometry(tw(45 + (i - 1) * 2300, 465, 2100, 1905));
        page->setVisible(i == 1);
        Picture[i] = page;
    }
    Option[1]->setChecked(true);
    // Only the button turned on shows its page, so the old button's toggle-off cannot hide the new
    // page.
    connect(m_Options, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            ShowPage(id);
    });

    Labelblend = label(this, QStringLiteral("Blend: 0%"), tw(45, 2370, 1200, 210));
    Labelblend->setObjectName(QStringLiteral("Labelblend"));
    BlendBar = new QScrollBar(Qt::Horizontal, this);
    BlendBar->setObjectName(QStringLiteral("BlendBar"));
    BlendBar->setGeometry(tw(45, 2625, 1900, 135));
    // The range 0 to 254 matches the Blend property; BlendBar_Change turns the value into a
    // percentage.
    BlendBar->setRange(0, 254);
    BlendBar->setPageStep(10);
    BlendBar->setSingleStep(1);
    connect(BlendBar, &QScrollBar::valueChanged, this, [this](int v) { BlendBar_Change(v); });

    // Lists the .bmp files of the folder that OpenPatternFolder sets.
    PatternFiles = new FileListBox(this);
    PatternFiles->setGeometry(tw(255, 3000, 1275, 480));
    PatternFiles->SetPattern(QStringLiteral("*.bmp"));

    // Colour and hatch page.
    QWidget* p1 = Picture[1];
    label(p1, QStringLiteral("Fill Color"), tw(120, 60, 1800, 180))->setObjectName(QStringLiteral("LabelFillColor"));
    PicFillColor = swatch(p1, "PicFillColor", 0xFFFFFF, tw(105, 285, 1380, 465));
    cmdSysColorsFill = pictureButton(p1, "cmdSysColorsFill", QStringLiteral(" System colors "), tw(1485, 240, 450, 480));
    {
        QPalette pal = cmdSysColorsFill->palette();
        pal.setColor(QPalette::Button, platform::sys::toQColor(0x00E0E0E0));
        cmdSysColorsFill->setPalette(pal);
    }
    label(p1, QStringLiteral("Fill Style"), tw(150, 840, 1785, 240))->setObjectName(QStringLiteral("LblFillStyle"));
    icbFillStyle = new QComboBox(p1);
    icbFillStyle->setObjectName(QStringLiteral("icbFillStyle"));
    icbFillStyle->setGeometry(tw(120, 1080, 1860, 330));
    CommandFill = button(p1, "CommandFill", QStringLiteral("Apply"), tw(570, 1560, 1485, 315));
    // The System colors button and a double click on the swatch both open the picker on
    // PicFillColor. The colour stays on the swatch until Apply reads it.
    connect(cmdSysColorsFill, &QToolButton::clicked, this, [this] { Document::PickBackColor(PicFillColor); });
    connect(PicFillColor, &platform::Surface::DblClick, this, [this] { Document::PickBackColor(PicFillColor); });
    // The tooltip shows the item's data, which BuildFillLists sets to the style name.
    connect(icbFillStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            icbFillStyle->setToolTip(icbFillStyle->itemData(index).toString());
    });
    connect(CommandFill, &QPushButton::clicked, this, [this] { CommandFill_Click(); });

    BuildPatternPage();

    // Gradient page.
    QWidget* p3 = Picture[3];
    GradientList = new QComboBox(p3);
    GradientList->setObjectName(QStringLiteral("GradientList"));
    GradientList->setGeometry(tw(45, 45, 1950, 315));
    PictureGradient = swatch(p3, "PictureGradient", 0xFFFFFF, tw(45, 405, 1100, 1100));
    PictureGradient->SetScaleMode(3);
    PictureGrd1 = swatch(p3, "PictureGrd1", 0xFFFFFF, tw(1200, 510, 450, 390));
    PictureGrd2 = swatch(p3, "PictureGrd2", 0, tw(1200, 900, 465, 450));
    // Each gradient colour has a button and a swatch double click, and both lead to
    // CommandGrd_Click with 1 or 2.
    auto* CommandGrd1 = pictureButton(p3, "CommandGrd1", QString(), tw(1605, 495, 435, 420));
    auto* CommandGrd2 = pictureButton(p3, "CommandGrd2", QString(), tw(1620, 915, 435, 420));
    CommandGrd = button(p3, "CommandGrd", QStringLiteral("Apply"), tw(570, 1560, 1485, 315));
    connect(GradientList, &QComboBox::currentIndexChanged, this, [this](int index) { GradientList_Click(index); });
    connect(CommandGrd1, &QToolButton::clicked, this, [this] { CommandGrd_Click(1); });
    connect(PictureGrd1, &platform::Surface::DblClick, this, [this] { CommandGrd_Click(1); });
    connect(CommandGrd2, &QToolButton::clicked, this, [this] { CommandGrd_Click(2); });
    connect(PictureGrd2, &platform::Surface::DblClick, this, [this] { CommandGrd_Click(2); });
    connect(CommandGrd, &QPushButton::clicked, this, [this] { CommandGrdApply_Click(); });

    // Image page.
    QWidget* p4 = Picture[4];
    TextFile = new QLineEdit(p4);
    TextFile->setObjectName(QStringLiteral("TextFile"));
    TextFile->setGeometry(tw(45, 45, 1650, 360));
    auto* CommandPicture = button(p4, "CommandPicture", QStringLiteral("..."), tw(1710, 60, 360, 345));
    // ImagePic shows the loaded image scaled to its box. The hidden mPicture holds the same
    // picture at its own pixel size for PicImage and ApplyImage.
    ImagePic = new QLabel(p4);
    ImagePic->setObjectName(QStringLiteral("ImagePic"));
    ImagePic->setScaledContents(true);
    ImagePic->setGeometry(tw(105, 525, 1965, 975));
    mPicture = new platform::Surface(p4);
    mPicture->setObjectName(QStringLiteral("mPicture"));
    mPicture->SetAutoRedraw(true);
    mPicture->setGeometry(tw(135, 555, 510, 480));
    mPicture->hide();
    auto* CommandImageApply = button(p4, "CommandImageApply", QStringLiteral("Apply"), tw(570, 1560, 1485, 315));
    connect(CommandPicture, &QPushButton::clicked, this, [this] { CommandPicture_Click(); });
    connect(CommandImageApply, &QPushButton::clicked, this, [this] { CommandImageApply_Click(); });
}

void FillPanel::BuildPatternPage()
{
    QWidget* p2 = Picture[2];
    PatternList = new QComboBox(p2);
    PatternList->setObjectName(QStringLiteral("PatternList"));
    PatternList->setGeometry(tw(75, 45, 1965, 315));
    PicturePattern = swatch(p2, "PicturePattern", 0xFFFFFF, tw(60, 405, 1965, 1100));
    PicturePat1 = swatch(p2, "PicturePat1", 0xFFFFFF, tw(1275, 510, 375, 360));
    PicturePat2 = swatch(p2, "PicturePat2", 0, tw(1275, 900, 390, 360));
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    auto* CommandColor1 = button(p2, "CommandColor1", QStringLiteral("..."), tw(1665, 525, 360, 345));
    auto* CommandColor2 = button(p2, "CommandColor2", QStringLiteral("..."), tw(1665, 900, 360, 345));
    CommandColor1->setFont(bold);
    CommandColor2->setFont(bold);
    PatternImage = new platform::Surface(p2);
    PatternImage->setObjectName(QStringLiteral("PatternImage"));
    PatternImage->SetScaleMode(3);
    PatternImage->SetAutoRedraw(true);
    PatternImage->setGeometry(px(210), px(1590), 8, 8);
    auto* CommandPattern = button(p2, "CommandPattern", QStringLiteral("Apply"), tw(570, 1560, 1485, 315));
    connect(PatternList, &QComboBox::currentIndexChanged, this, [this](int index) { PatternList_Click(index); });
    connect(CommandColor1, &QPushButton::clicked, this, [this] { CommandColor_Click(1); });
    connect(CommandColor2, &QPushButton::clicked, this, [this] { CommandColor_Click(2); });
    connect(CommandPattern, &QPushButton::clicked, this, [this] { CommandPattern_Click(); });
}

void FillPanel::LayOutPages()
{
    // Page 1's rectangle becomes the place of every page. The blend label goes just under it, and
    // the slider stretches to its width. Page 1's visibility is left as it is.
    const QRect place = Picture[1]->geometry();
    for (int i = 2; i <= 4; ++i)
        Picture[i]->setGeometry(place);
    Labelblend->move(place.left(), place.top() + place.height());
    BlendBar->setGeometry(place.left(), BlendBar->y(), place.width(), BlendBar->height());
    for (int i = 2; i <= 4; ++i)
        Picture[i]->hide();
}

void FillPanel::OpenPatternFolder()
{
    const QString folder = PatternFolder();
    // A missing folder is made and given the standard patterns; a folder
    // that exists is the user's and is left as it is. A folder that cannot
    // be made leaves the pattern list empty.
    if (!Helpers::PathExists(folder) && QDir().mkpath(folder))
        WriteStandardPatterns(folder);
    PatternFiles->SetPath(folder);
}

void FillPanel::BuildFillLists()
{
    icbFillStyle->clear();
    icbFillStyle->setIconSize(QSize(16, 16));
    for (int i = 0; i < 8; ++i) {
        const QString name = QString::fromLatin1(kHatchNames[i]);
        // Each entry gets its picture, its name as text and the name again as data, which the
        // tooltip handler reads.
        icbFillStyle->addItem(HatchPicture(i), name, name);
    }
    icbFillStyle->setCurrentIndex(0);
    {
        // Adding the first entry selects it quietly; the selection below
        // then runs the list's handler, which draws the preview.
        GradientList->clear();
        for (const char* name : kGradientNames)
            GradientList->addItem(QString::fromLatin1(name));
        const QSignalBlocker quiet(GradientList);
        GradientList->setCurrentIndex(-1);
    }
    // A real change from -1 to 0, so GradientList_Click(0) runs, sets TypeGradient 0 and draws the
    // preview.
    GradientList->setCurrentIndex(0);
}

void FillPanel::ShowPage(int kind)
{
    // Only the page numbered kind is shown; a kind outside 1 to 4 hides them all.
    for (int i = 1; i <= 4; ++i)
        Picture[i]->setVisible(i == kind);
}

int FillPanel::VisiblePage() const
{
    // isHidden reads each page's own flag, so the answer holds while the panel itself is not
    // shown. 0 means every page is hidden.
    for (int i = 1; i <= 4; ++i)
        if (!Picture[i]->isHidden())
            return i;
    return 0;
}

void FillPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The gradient Apply button copies the colour page's Apply geometry; both pages share one
    // rectangle, so the buttons sit in the same place. The check skips events that come before the
    // buttons exist.
    if (CommandGrd && CommandFill)
        CommandGrd->setGeometry(CommandFill->geometry());
}

// ---- Properties --------------------------------------------------------------------

void FillPanel::SetColor1(int colour)
{
    m_Color1 = colour;
    emit PropertyChanged(QStringLiteral("Color1"));
    // Color1 shows on three swatches: the fill colour, gradient colour 1 and pattern colour 1. The
    // gradient preview is not redrawn here.
    PicFillColor->SetBackColor(colour);
    PictureGrd1->SetBackColor(colour);
    PicturePat1->SetBackColor(colour);
}

void FillPanel::SetColor2(int colour)
{
    m_Color2 = colour;
    emit PropertyChanged(QStringLiteral("Color2"));
    PictureGrd2->SetBackColor(colour);
    PicturePat2->SetBackColor(colour);
}

void FillPanel::SetFillStyle(short style)
{
    m_FillStyle = style;
    emit PropertyChanged(QStringLiteral("FillStyle"));
    // Styles 0 to 7 are hatches on the colour page; 8, 9 and 10 map to TypeFill 2, 3 and 4.
    // Example: 9 gives TypeFill 3, the gradient page. Other values are only stored.
    if (style >= 0 && style <= 7) {
        SetTypeFill(1);
        icbFillStyle->setCurrentIndex(style);
    } else if (style >= 8 && style <= 10) {
        SetTypeFill(short(style - 6));
    }
}

void FillPanel::SetNamePattern(const QString& name)
{
    m_NamePattern = name;
    emit PropertyChanged(QStringLiteral("NamePattern"));
    // With the pattern page chosen, a non-empty name selects a list entry. Otherwise, a name that
    // is an existing file is loaded as the fill image.
    if (m_TypeFill == 2) {
        if (!name.isEmpty())
            SelectPatternByName(name);
    } else if (Helpers::FileExists(name)) {
        LoadFillImage(name);
    }
}

platform::gdi::Picture FillPanel::Image() const
{
    return PicturePattern->Image();
}

void FillPanel::SetTypeFill(short kind)
{
    m_TypeFill = kind;
    emit PropertyChanged(QStringLiteral("TypeFill"));
    // Checking the option button fires its toggle, which shows page kind. Other kinds change only
    // the field.
    if (kind >= 1 && kind <= 4)
        Option[kind]->setChecked(true);
}

int FillPanel::BackColor() const
{
    // Read from page 1. SetBackColor and ReadProperties give all four pages and the panel the same
    // colour.
    return Picture[1]->BackColor();
}

void FillPanel::SetBackColor(int colour)
{
    for (int i = 1; i <= 4; ++i)
        Picture[i]->SetBackColor(colour);
    m_PanelBackColor = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::sys::toQColor(colour));
    setPalette(pal);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void FillPanel::SetTypeGradient(short kind)
{
    m_TypeGradient = kind;
    emit PropertyChanged(QStringLiteral("TypeGradient"));
    // The list offers 0 to 11 only; another value keeps its selection.
    if (kind >= 0 && kind < GradientList->count())
        GradientList->setCurrentIndex(kind);
    // The drawing uses the list's selection, so a kind out of range redraws the gradient already
    // selected.
    DrawGradient();
}

void FillPanel::mRaiseEvent()
{
    // Handlers receive these locals, never the fields, so whatever they do with their arguments
    // leaves the panel's state unchanged.
    short typeFill = m_TypeFill, fillStyle = m_FillStyle, typeGradient = m_TypeGradient, blend = m_Blend;
    int color1 = m_Color1, color2 = m_Color2;
    QString pattern = m_NamePattern;
    emit Apply(typeFill, fillStyle, color1, color2, pattern, typeGradient, blend);
}

void FillPanel::DrawGradient()
{
    const int kind = GradientList->currentIndex();
    // With no selection, as while the list is reset under the blocker, nothing is drawn.
    if (kind < 0)
        return;
    const QSize inner = PictureGradient->innerSize();
    // A system colour from a host paints as the colour it stands for.
    const auto plain = [](int c) { return std::max(0, platform::resolveColour(c)); };
    // A negative resolved colour becomes 0. The gradient fills the surface's inner size through
    // its device context, and Refresh shows it.
    Gradients::FillGradient(PictureGradient->hDC(), 0, 0, inner.width(), inner.height(), plain(m_Color1),
                            plain(m_Color2), kind);
    PictureGradient->Refresh();
}

void FillPanel::SetBlend(short blend)
{
    // A value out of range becomes 254, not the nearer end: -5 gives 254, just as 300 does.
    if (blend < 0 || blend > 254)
        blend = 254;
    m_Blend = blend;
    emit PropertyChanged(QStringLiteral("Blend"));
    // setValue raises the slider's change, which updates the label, but only when the value
    // differs.
    BlendBar->setValue(blend);
}

platform::gdi::Picture FillPanel::PicImage() const
{
    return mPicture->Picture();
}

// ---- Stored properties ---------------------------------------------------------------

void FillPanel::InitProperties()
{
    m_Color1 = 0;
    m_Color2 = 0;
    m_FillStyle = 0;
    m_NamePattern.clear();
    m_TypeFill = 1;
    m_TypeGradient = 0;
    m_Blend = 0;
}

void FillPanel::ReadProperties(const platform::PropertyBag& bag)
{
    m_Color1 = bag.ReadProperty(QStringLiteral("Color1"), 0).toInt();
    m_Color2 = bag.ReadProperty(QStringLiteral("Color2"), 0).toInt();
    m_FillStyle = short(bag.ReadProperty(QStringLiteral("FillStyle"), 0).toInt());
    m_NamePattern = bag.ReadProperty(QStringLiteral("NamePattern"), QString()).toString();
    m_TypeFill = short(bag.ReadProperty(QStringLiteral("TypeFill"), 1).toInt());
    // The back colour is applied at once to all pages and to the panel's palette.
    const int back = bag.ReadProperty(QStringLiteral("BackColor"), kDefaultBackColor).toInt();
    for (int i = 1; i <= 4; ++i)
        Picture[i]->SetBackColor(back);
    m_PanelBackColor = back;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::sys::toQColor(back));
    setPalette(pal);
    m_TypeGradient = short(bag.ReadProperty(QStringLiteral("TypeGradient"), 0).toInt());

    // The rebuild follows the constructor's order: layout, pattern folder, pattern list, then the
    // fill lists.
    LayOutPages();
    CommandGrd->setGeometry(CommandFill->geometry());
    m_Color1 = 0xFFFFFF;
    m_Color2 = 0;
    OpenPatternFolder();
    FillPatternList();
    BuildFillLists();
    m_Blend = short(bag.ReadProperty(QStringLiteral("Blend"), 0).toInt());
}

void FillPanel::WriteProperties(platform::PropertyBag& bag) const
{
    // Each property is written with the same default that ReadProperties uses for it.
    bag.WriteProperty(QStringLiteral("Color1"), m_Color1, 0);
    bag.WriteProperty(QStringLiteral("Color2"), m_Color2, 0);
    bag.WriteProperty(QStringLiteral("FillStyle"), m_FillStyle, 0);
    bag.WriteProperty(QStringLiteral("NamePattern"), m_NamePattern, QString());
    bag.WriteProperty(QStringLiteral("TypeFill"), m_TypeFill, 1);
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor(), kDefaultBackColor);
    bag.WriteProperty(QStringLiteral("TypeGradient"), m_TypeGradient, 0);
    bag.WriteProperty(QStringLiteral("Blend"), m_Blend, 0);
}

// ---- Colour and hatch page -------------------------------------------------------------

void FillPanel::CommandFill_Click()
{
    // TypeFill is set first, so the empty name below takes the file branch of SetNamePattern, not
    // a pattern lookup.
    SetTypeFill(1);
    // The combo index is the hatch style, 0 to 7.
    SetFillStyle(short(icbFillStyle->currentIndex()));
    SetColor1(PicFillColor->BackColor());
    SetColor2(0);
    SetNamePattern(QString());
    mRaiseEvent();
}

// ---- Gradient page -----------------------------------------------------------------------

void FillPanel::GradientList_Click(int index)
{
    if (index >= 0)
        SetTypeGradient(short(index));
}

void FillPanel::CommandGrd_Click(int which)
{
    platform::Surface* s = which == 1 ? PictureGrd1 : PictureGrd2;
    // The picker works on the swatch, and its colour is read back afterwards. An unchanged colour
    // returns early with no redraw.
    Document::PickBackColor(s);
    const int chosen = s->BackColor();
    if (chosen == (which == 1 ? m_Color1 : m_Color2))
        return;
    if (which == 1)
        SetColor1(chosen);
    else
        SetColor2(chosen);
    // SetColor1 or SetColor2 has already updated every swatch of that colour, so the preview is
    // redrawn with both colours.
    DrawGradient();
}

void FillPanel::CommandGrdApply_Click()
{
    SetTypeGradient(short(GradientList->currentIndex()));
    SetTypeFill(3);
    // Style 9 sets TypeFill 3 again inside SetFillStyle.
    SetFillStyle(9);
    mRaiseEvent();
}

// ---- Image page ---------------------------------------------------------------------------

void FillPanel::CommandPicture_Click()
{
    FillPanelDialog::Request request;
    // The filter holds the description and the patterns, separated by a NUL character.
    request.Filter = QStringLiteral("Image Files") + QChar(0) + QStringLiteral("*.bmp;*.gif;*.tif;*.png;*.jpg;*.wmf;*.emf");
    request.Flags = 4;
    request.InitialDir = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Object"));
    const FillPanelDialog::Result chosen = FillPanelDialog::ShowOpenDialog(this, false, request);
    if (!chosen.Cancelled)
        LoadFillImage(chosen.FileName);
}

bool FillPanel::LoadFillImage(const QString& path)
{
    // The path shows in the text box even if loading fails below, and image Apply later works from
    // that text.
    TextFile->setText(path);
    platform::gdi::Picture picture;
    try {
        int width = -1, height = -1;
        picture = PictureLoader::LoadImageAsPicture(path, width, height, 0xFFFFFF, false);
    } catch (const platform::RuntimeError& e) {
        // The page keeps the image it had; the user learns why.
        platform::Prompter::instance().msgBox(e.description, platform::mb::OKOnly | platform::mb::Exclamation);
        return false;
    }
    // A null picture fails quietly, with no message.
    if (picture.isNull())
        return false;
    // mPicture is sized to the picture's pixels before taking it, and ImagePic shows the same
    // image scaled.
    mPicture->resize(picture.pixelSize());
    mPicture->SetPicture(picture);
    ImagePic->setPixmap(QPixmap::fromImage(picture.image()));
    return true;
}

void FillPanel::CommandImageApply_Click()
{
    const QString path = TextFile->text();
    // A path that is not an existing file changes nothing.
    if (!Helpers::FileExists(path))
        return;
    SetTypeFill(4);
    SetFillStyle(10);
    // The name's let loads the file again; a file that does not load is not applied.
    m_NamePattern = path;
    emit PropertyChanged(QStringLiteral("NamePattern"));
    // If the load fails, TypeFill 4, FillStyle 10 and the name are already set, but ApplyImage is
    // not raised.
    if (!LoadFillImage(path))
        return;
    short typeFill = m_TypeFill, fillStyle = m_FillStyle, blend = m_Blend;
    QString pattern = m_NamePattern;
    platform::gdi::Picture picture = mPicture->Picture();
    emit ApplyImage(typeFill, fillStyle, pattern, picture, blend);
}

// ---- Blend slider -------------------------------------------------------------------------

void FillPanel::BlendBar_Change(int value)
{
    // Example: 127 gives 127 / 254 * 100 = 50.0, shown as "Blend:50.0%" in the user's locale.
    // adjustSize lets the label fit the new text. The field is set directly, with no
    // PropertyChanged.
    m_Blend = short(value);
    Labelblend->setText(QStringLiteral("Blend:") +
                        platform::rt::format(m_Blend / 254.0 * 100.0, QStringLiteral("0.0"), platform::Locale::user()) +
                        QStringLiteral("%"));
    Labelblend->adjustSize();
}
