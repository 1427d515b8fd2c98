/*
 * Builds the "Page Size" dialog at fixed geometry, loads the paper presets and runs modally from
 * ShowForm. The size is held in pixels in PageWidth and PageHeight. A preset click sets it and
 * records the portrait size. The orientation options derive the held size from the portrait size
 * by keeping or swapping it. The unit options rewrite both read-only boxes in the new unit. Each
 * real rewrite runs the box's Change, which parses the text back into pixels through ReadBox. So
 * the held size always carries the rounding of the unit last shown, and ShowForm copies it out
 * once the dialog is hidden.
 */
#include "canvas/PageSizeDialog.h"

#include "model/Document.h"

#include "platform/Runtime.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Time.h"
#include "platform/ui/Surface.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <cfloat>
#include <cmath>

namespace {

constexpr double kPixelsPerInch = platform::sys::kDpi;
constexpr double kMillimetresPerInch = 25.4;

enum Unit { Pixels = 0, Inches = 1, Millimetres = 2 };

struct Preset {
    const char* name;
    float width;
    float height;
    int unit;
};

// ISO A4 and US Letter at 96 pixels per inch, upright.
constexpr Preset kPresets[2] = {
    {"Page A4", 794, 1123, Millimetres},
    {"Page 8.5''x11''", 816, 1056, Inches},
};

double roundTo(double v, int decimals)
{
    // For example, roundTo(1122.5196, 2) scales to 112251.96, rounds half-even to 112252 and gives
    // 1122.52.
    const double scale = std::pow(10.0, decimals);
    return platform::rt::roundHalfEven(v * scale) / scale;
}

// The text a size box shows for `pixels` in `unit`; with `roundPixels` off,
// pixels are written as they are held.
QString BoxText(double pixels, int unit, bool roundPixels)
{
    double shown = pixels;
    switch (unit) {
    case Inches: shown = roundTo(pixels / kPixelsPerInch, 2); break;
    // A4's 794 pixels show as 794 * 25.4 / 96 = 210.08, rounded to 210 millimetres.
    case Millimetres: shown = roundTo(pixels * kMillimetresPerInch / kPixelsPerInch, 0); break;
    default:
        if (roundPixels)
            shown = platform::rt::roundHalfEven(pixels);
        break;
    }
    // The shown number is formatted as a single-precision value in the user's locale.
    return platform::rt::generalFormat(shown, platform::rt::NumberKind::Single, platform::Locale::user());
}

// An upright or lying sheet with a folded corner and a few text lines.
QPixmap PagePicture(bool lying)
{
    const QSize sheet = lying ? QSize(40, 30) : QSize(30, 40);
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The sheet is centred in the 44 by 44 picture; upright, its corner is at (7, 2).
    const QRect r(QPoint((44 - sheet.width()) / 2, (44 - sheet.height()) / 2), sheet);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::gray);
    // The text lines are 4 pixels apart, starting 6 pixels below the top and stopping 4 above the
    // bottom.
    for (int y = r.top() + 6; y < r.bottom() - 4; y += 4)
        p.drawLine(r.left() + 4, y, r.right() - 5, y);
    return pm;
}

// Three colour drops for the colour button.
QIcon ColorButtonPicture()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::red);
    p.drawEllipse(1, 1, 7, 7);
    p.setBrush(Qt::green);
    p.drawEllipse(8, 1, 7, 7);
    p.setBrush(Qt::blue);
    p.drawEllipse(4, 8, 7, 7);
    return QIcon(pm);
}

}

PageSizeDialog::PageSizeDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSizeDialog"));
    setWindowTitle(QStringLiteral("Page Size"));
    // A fixed single border: no minimise, maximise or system-menu buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(400, 250);

    LabelSize = new QLabel(QStringLiteral("Size :"), this);
    LabelSize->setObjectName(QStringLiteral("LabelSize"));
    LabelSize->setGeometry(8, 8, 170, 16);

    PaperList = new QListWidget(this);
    PaperList->setObjectName(QStringLiteral("PaperList"));
    PaperList->setGeometry(8, 26, 176, 54);

    FrameCustom = new QGroupBox(QStringLiteral("Custom"), this);
    FrameCustom->setObjectName(QStringLiteral("FrameCustom"));
    FrameCustom->setGeometry(8, 86, 176, 156);

    auto addBox = [this](const QString& caption, const QString& name, int y) {
        auto* label = new QLabel(caption, FrameCustom);
        label->setGeometry(8, y + 2, 50, 18);
        auto* box = new QLineEdit(FrameCustom);
        box->setObjectName(name);
        box->setGeometry(60, y, 104, 22);
        box->setAlignment(Qt::AlignRight);
        // Only the dialog writes the sizes; the user picks them through the options.
        box->setReadOnly(true);
        return box;
    };
    TxtWidth = addBox(QStringLiteral("Width:"), QStringLiteral("TxtWidth"), 22);
    TxtHeight = addBox(QStringLiteral("Height:"), QStringLiteral("TxtHeight"), 50);

    m_UnitGroup = new QButtonGroup(this);
    const char* units[3] = {"Pixels", "Inches", "Millimeters"};
    for (int i = 0; i < 3; ++i) {
        OptionType[i] = new QRadioButton(QString::fromLatin1(units[i]), FrameCustom);
        OptionType[i]->setObjectName(QStringLiteral("OptionType%1").arg(i));
        OptionType[i]->setGeometry(8, 80 + i * 22, 160, 20);
        m_UnitGroup->addButton(OptionType[i], i);
        // toggled fires for the option losing the check as well, so only the one that became
        // checked runs its Click.
        connect(OptionType[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                OptionType_Click(i);
        });
    }
    // Hidden members of the unit group: while one of them is selected, no unit is.
    OptionColor = new QRadioButton(QStringLiteral("Color"), FrameCustom);
    OptionColor->setObjectName(QStringLiteral("OptionColor"));
    OptionColor->hide();
    OptionNoUnit = new QRadioButton(QStringLiteral("OptionNoUnit"), FrameCustom);
    OptionNoUnit->setObjectName(QStringLiteral("OptionNoUnit"));
    OptionNoUnit->hide();
    m_UnitGroup->addButton(OptionColor, 3);
    m_UnitGroup->addButton(OptionNoUnit, 4);
    // With the hidden option checked, SelectedUnit is -1 and no unit is selected. The load's
    // SelectUnit(Millimetres) therefore really toggles and runs OptionType_Click, which sets
    // ChosenUnit to 6.
    OptionColor->setChecked(true);

    FrameOrientation = new QGroupBox(QStringLiteral("Orientation"), this);
    FrameOrientation->setObjectName(QStringLiteral("FrameOrientation"));
    FrameOrientation->setGeometry(192, 8, 200, 96);
    m_OrienGroup = new QButtonGroup(this);
    const char* orientations[2] = {"Portrait", "Landscape"};
    for (int i = 0; i < 2; ++i) {
        optOrien[i] = new QRadioButton(QString::fromLatin1(orientations[i]), FrameOrientation);
        optOrien[i]->setObjectName(QStringLiteral("optOrien%1").arg(i));
        optOrien[i]->setGeometry(8, 24 + i * 26, 110, 20);
        m_OrienGroup->addButton(optOrien[i], i);
    }
    imgPage[0] = PagePicture(false);
    imgPage[1] = PagePicture(true);
    imgPrinterOrien = new QLabel(FrameOrientation);
    imgPrinterOrien->setObjectName(QStringLiteral("imgPrinterOrien"));
    imgPrinterOrien->setGeometry(140, 28, 44, 44);
    // Portrait is checked before the toggled handlers are connected below, so this runs no
    // optOrien_Click.
    optOrien[0]->setChecked(true);
    ShowPage(0);
    for (int i = 0; i < 2; ++i)
        connect(optOrien[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                optOrien_Click(i);
        });

    FrameBackColor = new QGroupBox(QStringLiteral("Backcolor Page"), this);
    FrameBackColor->setObjectName(QStringLiteral("FrameBackColor"));
    FrameBackColor->setGeometry(192, 110, 200, 60);
    cmdColor = new QToolButton(FrameBackColor);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdColor->setIcon(ColorButtonPicture());
    cmdColor->setToolTip(QStringLiteral("Select page color"));
    cmdColor->setGeometry(10, 24, 28, 26);
    PicColor = new platform::Surface(FrameBackColor);
    PicColor->setObjectName(QStringLiteral("PicColor"));
    PicColor->setGeometry(48, 24, 140, 26);
    PicColor->SetBorderStyle(1);
    PicColor->SetBackColor(0xFFFFFF);

    ComOk = new QPushButton(QStringLiteral("Ok"), this);
    ComOk->setObjectName(QStringLiteral("ComOk"));
    ComOk->setGeometry(212, 208, 84, 28);
    ComOk->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setGeometry(304, 208, 84, 28);

    // The signals are connected before Form_Load, so the load's unit and orientation selections
    // run their Click handlers.
    connect(PaperList, &QListWidget::currentRowChanged, this, &PageSizeDialog::PaperList_Click);
    connect(cmdColor, &QToolButton::clicked, this, &PageSizeDialog::cmdColor_Click);
    connect(ComOk, &QPushButton::clicked, this, &PageSizeDialog::ComOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &PageSizeDialog::CmdCancel_Click);

    Form_Load();
}

bool PageSizeDialog::ShowForm(float& cWidth, float& cHeight, QString& cImage, int& cColor)
{
    // Loading the dialog picks A4 in millimetres; the stored unit must not
    // follow unless the user asks for another one.
    const short storedUnit = Document::UnitScaleMode;
    PageSizeDialog form;
    form.PicColor->SetBackColor(cColor);

    // The caller's size goes through the boxes, so it comes back in the unit's rounding.
    const int unit = form.SelectedUnit();
    // After loading, the unit is millimetres, so even with roundPixels off the size is rounded.
    // The box text is then read back into PageHeight and PageWidth.
    form.WriteBox(form.TxtHeight, BoxText(cHeight, unit, false));
    form.WriteBox(form.TxtWidth, BoxText(cWidth, unit, false));

    switch (storedUnit) {
    // These page-unit codes are the ones OptionType_Click stores in ChosenUnit. Selecting the
    // stored unit makes ChosenUnit equal storedUnit, so nothing is saved unless the user picks
    // another unit.
    case 3: form.SelectUnit(Pixels); break;
    case 5: form.SelectUnit(Inches); break;
    case 6: form.SelectUnit(Millimetres); break;
    default: break;
    }

    // PrinterOrientation 1 means portrait (option 0); any other value selects landscape.
    const int orientation = Document::PrinterOrientation == 1 ? 0 : 1;
    form.SelectOrientation(orientation);
    form.ShowPage(orientation);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.exec();

    cWidth = form.PageWidth;
    cHeight = form.PageHeight;
    cColor = form.PicColor->BackColor();
    cImage.clear();
    // The size and colour are copied out even after a cancel; the unit is saved only after Ok.
    if (!form.Cancelled && form.ChosenUnit != 0 && form.ChosenUnit != storedUnit) {
        Document::UnitScaleMode = form.ChosenUnit;
        platform::sys::Settings::save(QStringLiteral("Main"), QStringLiteral("ScaleMode"),
                                      QString::number(Document::UnitScaleMode));
    }
    return form.Cancelled;
}

void PageSizeDialog::Form_Load()
{
    {
        // The signals are blocked so that filling the list and setting row 0 do not run
        // PaperList_Click. It then runs once, explicitly, below.
        const QSignalBlocker block(PaperList);
        for (const Preset& p : kPresets)
            PaperList->addItem(QString::fromLatin1(p.name));
        PaperList->setCurrentRow(0);
    }
    PaperList_Click(0);
}

void PageSizeDialog::PaperList_Click(int row)
{
    // The row is -1 when the list has no current item; that changes nothing.
    if (row < 0 || row >= int(std::size(kPresets)))
        return;
    const Preset& preset = kPresets[row];
    // Going back to portrait first can run optOrien_Click on the old portrait size. The preset's
    // values overwrite it on the next lines.
    SelectOrientation(0);
    PageWidth = preset.width;
    PageHeight = preset.height;
    // When this changes the unit, OptionType_Click rewrites the boxes and the held size takes that
    // unit's rounding before it is recorded as the portrait size.
    SelectUnit(preset.unit);
    // The portrait size is taken here, after SelectUnit, so it holds any rounding that
    // OptionType_Click applied. RewriteBoxes then writes the boxes in the selected unit.
    PortraitWidth = PageWidth;
    PortraitHeight = PageHeight;
    RewriteBoxes();
}

void PageSizeDialog::OptionType_Click(int index)
{
    // Written through the boxes, the held size takes the unit's rounding.
    WriteBox(TxtWidth, BoxText(PageWidth, index, true));
    WriteBox(TxtHeight, BoxText(PageHeight, index, true));
    // The option index maps to the page-unit code: 0 to 3, 1 to 5, 2 to 6.
    const short modes[3] = {3, 5, 6};
    ChosenUnit = modes[index];
}

void PageSizeDialog::optOrien_Click(int index)
{
    ShowPage(index);
    if (index == 0) {
        PageWidth = PortraitWidth;
        PageHeight = PortraitHeight;
        // The orientation is stored in the document at once, so a later cancel does not undo it.
        Document::PrinterOrientation = 1;
    } else {
        // Landscape swaps the portrait sides, so an A4 portrait of 794 by 1123 becomes 1123 by
        // 794.
        PageWidth = PortraitHeight;
        PageHeight = PortraitWidth;
        Document::PrinterOrientation = 2;
    }
    RewriteBoxes();
}

void PageSizeDialog::TxtWidth_Change()
{
    PageWidth = ReadBox(TxtWidth, PageWidth);
}

void PageSizeDialog::TxtHeight_Change()
{
    PageHeight = ReadBox(TxtHeight, PageHeight);
}

void PageSizeDialog::cmdColor_Click()
{
    Document::PickBackColor(PicColor);
}

void PageSizeDialog::ComOk_Click()
{
    Cancelled = false;
    // Hiding the modal dialog ends the exec in ShowForm with Cancelled false. The close button and
    // Escape leave it at its default, true.
    hide();
}

void PageSizeDialog::CmdCancel_Click()
{
    Cancelled = true;
    hide();
}

float PageSizeDialog::ReadBox(const QLineEdit* box, float held) const
{
    double value = 0;
    try {
        // Text that is not a number throws, and the held value is kept.
        value = platform::rt::parseNumber(box->text(), platform::Locale::user());
    } catch (const platform::RuntimeError&) {
        return held;
    }
    switch (SelectedUnit()) {
    // Inches become pixels at 96 per inch, so 8.5 gives 816.00. Millimetres are divided by 25.4
    // per inch before scaling.
    case Inches: value = roundTo(value * kPixelsPerInch, 2); break;
    case Millimetres: value = roundTo(value * kPixelsPerInch / kMillimetresPerInch, 2); break;
    default: break;
    }
    // A size a float cannot hold is no size either.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return held;
    return float(value);
}

void PageSizeDialog::WriteBox(QLineEdit* box, const QString& text)
{
    // Unchanged text runs no Change, so the held value is not read back and rounded again.
    if (box->text() == text)
        return;
    box->setText(text);
    // Any box other than TxtWidth is treated as the height box.
    if (box == TxtWidth)
        TxtWidth_Change();
    else
        TxtHeight_Change();
}

void PageSizeDialog::RewriteBoxes()
{
    const int unit = SelectedUnit();
    // The unit is -1 while a hidden member of the unit group is checked; the boxes are then left
    // as they are.
    if (unit < 0)
        return;
    WriteBox(TxtWidth, BoxText(PageWidth, unit, false));
    WriteBox(TxtHeight, BoxText(PageHeight, unit, false));
}

void PageSizeDialog::SelectUnit(int index)
{
    // Checking an option fires toggled and so its Click. An option already checked is left alone
    // and runs nothing.
    if (!OptionType[index]->isChecked())
        OptionType[index]->setChecked(true);
}

void PageSizeDialog::SelectOrientation(int index)
{
    if (!optOrien[index]->isChecked())
        optOrien[index]->setChecked(true);
}

int PageSizeDialog::SelectedUnit() const
{
    // Only the three visible unit options are checked here; the hidden ones count as no unit.
    for (int i = 0; i < 3; ++i)
        if (OptionType[i]->isChecked())
            return i;
    return -1;
}

void PageSizeDialog::ShowPage(int index)
{
    // The index selects the picture: 0 for upright, 1 for lying. It must be 0 or 1, since it
    // indexes imgPage directly.
    m_PageShown = index;
    imgPrinterOrien->setPixmap(imgPage[index]);
}
