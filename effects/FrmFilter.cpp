/*
 * Runs the filter dialog: the user picks a group and an effect from a static table, sets a bar
 * value or a swatch colour when the entry needs one, and the effect runs through
 * mFilterG::ApplyFilter on a fresh copy of m_PictureOrig, with the result shown in the right view.
 * m_PictureOrig is where every run starts and what OK hands back. m_TmpPic is the work copy, and
 * "Copy in Original" makes it the new start so that effects can be stacked. During a run the
 * engine writes m_Progress and Timer1 shows it in the caption. ShowForm builds the form, whose
 * constructor fills the lists, then calls Open before exec.
 */
#include "effects/FrmFilter.h"

#include "effects/FilterDialogHooks.h"
#include "effects/ScrolledPicture.h"
#include "effects/mFilterG.h"

#include "platform/Runtime.h"
#include "platform/sys/Time.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Surface.h"

#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <optional>

namespace {

using platform::gdi::Picture;

// Converts twips to pixels, rounding half to even, so a quotient of 2.5 becomes 2 and 3.5 becomes
// 4.
int px(int twips)
{
    return int(platform::rt::roundHalfEven(double(twips) / platform::sys::kTwipsPerPixel));
}

// Every layout figure in this file is in twips; all four are converted before the geometry is set.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

const QString kCaption = QStringLiteral("Filter effect");
// The swatch's first background, which is the colour the Colour entries pass to the engine until
// the user picks another.
constexpr int kSwatchStart = 0xC0C0C0; // light grey
// The fixed parameter of the B&W Nearest Color entry.
constexpr int kBWThreshold = 0xB4B4B4; // grey 180

// AtOnce runs as soon as the entry is picked; Bar and Colour first show a scroll bar or a colour
// swatch and wait for Apply Effect.
enum class Action { AtOnce, Bar, Colour };

struct Entry {
    // 1 to 5: the position in kGroups plus one, which is also the item data Form_Load gives each
    // group.
    int group;
    const char* text;
    // Stored as the Combo2 item's data; findEntry matches it together with group, so it must be
    // unique within a group.
    int code;
    // The number passed to the engine. Variants share it and differ in param or negate: Sharpen
    // runs effect 1 with 2, Sharpen More runs effect 1 with 0, and the Swap Colors entries run
    // effect 16 with 1 to 5.
    int effect;
    Action action;
    int param = 0; // the fixed parameter of an at-once entry
    // Range, start value and steps for HScroll1; only Bar entries use them.
    short min = 0, max = 0, def = 0, smallChange = 1, largeChange = 10;
    // Darker shows 10 on the bar and runs effect 14 with -10, so one routine serves both Brighter
    // and Darker; the contrast and saturation pairs work the same way.
    bool negate = false; // the bar value is passed negated
};

constexpr Entry atOnce(int group, const char* text, int code, int effect, int param)
{
    return {group, text, code, effect, Action::AtOnce, param};
}

constexpr Entry bar(int group, const char* text, int code, int effect, short min, short max, short def,
                    short smallChange = 1, short largeChange = 10, bool negate = false)
{
    // A bar entry's parameter comes from the scroll bar at run time, so param stays 0.
    return {group, text, code, effect, Action::Bar, 0, min, max, def, smallChange, largeChange, negate};
}

constexpr Entry colour(int group, const char* text, int code, int effect)
{
    // Colour entries take their parameter from the swatch at run time, so no range or param is
    // stored.
    return {group, text, code, effect, Action::Colour};
}

// The effect lists, group by group, in list order. The code is what the list
// entry carries: the effect number, or a code above 100 for a variant.
const Entry kEntries[] = {
    atOnce(1, "Smooth", 5, 5, 0),
    atOnce(1, "Blur", 3, 3, 0),
    atOnce(1, "Sharpen", 1, 1, 2),
    atOnce(1, "Sharpen More", 101, 1, 0),
    atOnce(1, "Diffuse", 4, 4, 6),
    atOnce(1, "Diffuse More", 104, 4, 12),
    bar(1, "Pixelize", 15, 15, 1, 100, 5),
    atOnce(1, "Rect", 45, 45, 12),
    bar(1, "Fog", 40, 40, 1, 100, 50),

    colour(2, "Emboss", 8, 8),
    colour(2, "Emboss More", 9, 9),
    colour(2, "Engrave", 10, 10),
    colour(2, "Engrave More", 11, 11),
    atOnce(2, "Relief", 13, 13, 0),
    bar(2, "Edge Enhance", 6, 6, 1, 10, 1, 1, 2),
    colour(2, "Contour", 7, 7),
    atOnce(2, "Connected Contour", 27, 27, 0),
    atOnce(2, "Neon", 32, 32, 0),
    atOnce(2, "Art", 38, 38, 0),
    bar(2, "Snow", 41, 41, 1, 100, 50),
    bar(2, "Wave", 42, 42, 0, 16, 5, 1, 4),
    bar(2, "Crease", 43, 43, 64, 1024, 512, 10, 100),
    bar(2, "Stranges", 39, 39, 1, 100, 50),

    atOnce(3, "Grey Scale", 12, 12, 0),
    atOnce(3, "Negative", 2, 2, 0),
    atOnce(3, "Aqua", 24, 24, 0),
    bar(3, "Add Noise", 29, 29, 0, 500, 50, 10, 100),
    bar(3, "Gamma Correction", 31, 31, 1, 100, 50),
    atOnce(3, "Sepia", 44, 44, 0),
    atOnce(3, "Ice", 47, 47, 0),
    atOnce(3, "Comic", 46, 46, 0),
    atOnce(3, "B&W Nearest Color", 18, 18, kBWThreshold),
    atOnce(3, "B&W Enhanced Diffusion", 19, 19, 0),
    atOnce(3, "B&W Ordered Dither", 20, 20, 0),
    atOnce(3, "B&W Floyd-Steinberg", 21, 21, 15),
    atOnce(3, "B&W Burke", 22, 22, 15),
    atOnce(3, "B&W Stucki", 23, 23, 15),
    atOnce(3, "Swap Colors -> BRG", 161, 16, 1),
    atOnce(3, "Swap Colors -> GBR", 162, 16, 2),
    atOnce(3, "Swap Colors -> RBG", 163, 16, 3),
    atOnce(3, "Swap Colors -> BGR", 164, 16, 4),
    atOnce(3, "Swap Colors -> GRB", 165, 16, 5),

    bar(4, "Brighter", 14, 14, 1, 100, 10),
    bar(4, "Darker", 141, 14, 1, 100, 10, 1, 10, true),
    bar(4, "Increase Contrast", 17, 17, 1, 100, 10),
    bar(4, "Decrease Contrast", 171, 17, 1, 100, 10, 1, 10, true),
    atOnce(4, "Dilate", 25, 25, 0),
    atOnce(4, "Erode", 26, 26, 0),
    atOnce(4, "Contrast Stretch", 28, 28, 0),
    bar(4, "Increase Saturation", 30, 30, 1, 100, 15),
    bar(4, "Decrease Saturation", 301, 30, 1, 100, 20, 1, 10, true),

    bar(5, "3d Grid", 33, 33, 1, 100, 50),
    atOnce(5, "MirrorRL", 34, 34, 0),
    atOnce(5, "MirrorLR", 35, 35, 0),
    atOnce(5, "MirrorDT", 36, 36, 0),
    atOnce(5, "MirrorTD", 37, 37, 0),
};

// Indexed by group - 1.
const char* const kGroups[] = {"Definition", "Edges", "Colors", "Intensity", "Effect"};

const Entry* findEntry(int group, int code)
{
    // The first match wins; null when the pair is not in the table, which every caller treats as
    // nothing to do.
    for (const Entry& e : kEntries)
        if (e.group == group && e.code == code) return &e;
    return nullptr;
}

// The button pictures, drawn here so the program ships no image files for them.
QIcon CopyPicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    // A horizontal stroke with two short strokes from its left end, forming an arrow that points
    // left, toward the original view.
    p.drawLine(20, 12, 5, 12);
    p.drawLine(5, 12, 11, 6);
    p.drawLine(5, 12, 11, 18);
    return QIcon(pm);
}

QIcon ColourPicture()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Draws two by two squares of 8 pixels: i % 2 picks the column and i / 2 the row, so i = 3
    // (yellow) lands at 10, 10.
    for (int i = 0; i < 4; ++i) p.fillRect(2 + (i % 2) * 8, 2 + (i / 2) * 8, 8, 8, colours[i]);
    p.setPen(Qt::black);
    p.drawRect(2, 2, 15, 15);
    return QIcon(pm);
}

}

// ---- Building the form -------------------------------------------------------------

FrmFilter::FrmFilter(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmFilter"));
    setWindowTitle(kCaption);
    // Fixed border, caption only: no control menu, no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // The layout is fixed, and every position below assumes this client size.
    setFixedSize(px(11205), px(4530));
    setModal(true);

    Label1_0 = new QLabel(QStringLiteral("Original"), this);
    Label1_0->setObjectName(QStringLiteral("Label1(0)"));
    place(Label1_0, 120, 45, 3765, 210);
    Label1_1 = new QLabel(QStringLiteral("Image with effect applied"), this);
    Label1_1->setObjectName(QStringLiteral("Label1(1)"));
    place(Label1_1, 4650, 60, 3765, 210);

    ScrolledWindow1 = new ScrolledPicture(this);
    ScrolledWindow1->setObjectName(QStringLiteral("ScrolledWindow1"));
    place(ScrolledWindow1, 120, 330, 3900, 3400);
    ScrolledWindow2 = new ScrolledPicture(this);
    ScrolledWindow2->setObjectName(QStringLiteral("ScrolledWindow2"));
    place(ScrolledWindow2, 4700, 330, 3900, 3400);

    Command4 = new QPushButton(this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setIcon(CopyPicture());
    Command4->setIconSize(QSize(24, 24));
    Command4->setToolTip(QStringLiteral("Copy in Original"));
    Command4->setAutoDefault(false);
    place(Command4, 4050, 1830, 600, 585);

    ComOK = new QPushButton(QStringLiteral("OK"), this);
    ComOK->setObjectName(QStringLiteral("ComOK"));
    ComOK->setDefault(true);
    place(ComOK, 4035, 3855, 1215, 495);
    ComCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ComCancel->setObjectName(QStringLiteral("ComCancel"));
    ComCancel->setAutoDefault(false);
    place(ComCancel, 5760, 3855, 1215, 495);

    CommandEffect = new QPushButton(QStringLiteral("Apply Effect"), this);
    CommandEffect->setObjectName(QStringLiteral("CommandEffect"));
    CommandEffect->setToolTip(QStringLiteral("Apply Effect in image"));
    CommandEffect->setAutoDefault(false);
    place(CommandEffect, 9285, 3060, 1215, 450);
    // Shown only for Bar and Colour entries.
    CommandEffect->hide();
    ComCancelFilter = new QPushButton(QStringLiteral("Cancel"), this);
    ComCancelFilter->setObjectName(QStringLiteral("ComCancelFilter"));
    ComCancelFilter->setToolTip(QStringLiteral("Cancel Effect image"));
    ComCancelFilter->setAutoDefault(false);
    // Open copies CommandEffect's geometry to it, so during a run it covers Apply Effect.
    ComCancelFilter->hide();

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    place(Frame1, 8685, 240, 2415, 3420);
    // "Apply Effect" and its run-cancel cover lie over the side panel.
    CommandEffect->raise();

    Label2 = new QLabel(QStringLiteral("Group Filter"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 105, 135, 2190, 195);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(QStringLiteral("Group filters"));
    place(Combo1, 105, 345, 2190, 315);
    Label4_1 = new QLabel(QStringLiteral("Filter"), Frame1);
    Label4_1->setObjectName(QStringLiteral("Label4(1)"));
    place(Label4_1, 105, 705, 2190, 195);
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setToolTip(QStringLiteral("Filters"));
    place(Combo2, 120, 900, 2175, 315);
    Label4_0 = new QLabel(QStringLiteral("Color"), Frame1);
    Label4_0->setObjectName(QStringLiteral("Label4(0)"));
    place(Label4_0, 120, 1410, 1560, 195);
    Label4_0->hide();
    Picture1 = new platform::Surface(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    place(Picture1, 135, 1590, 1560, 510);
    Picture1->SetBackColor(kSwatchStart);
    Picture1->hide();
    Command5 = new QPushButton(Frame1);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setIcon(ColourPicture());
    Command5->setToolTip(QStringLiteral("Select color"));
    Command5->setAutoDefault(false);
    place(Command5, 1725, 1560, 540, 510);
    Command5->hide();
    Label3 = new QLabel(Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(Label3, 180, 2160, 1935, 195);
    HScroll1 = new QScrollBar(Qt::Horizontal, Frame1);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    place(HScroll1, 180, 2370, 1920, 225);
    // The value changes when the thumb is let go, not while it is dragged.
    HScroll1->setTracking(false);
    HScroll1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // How often the caption shows the progress during a run.
    Timer1->setInterval(500);

    // activated is emitted only for user choices, so the programmatic changes in Form_Load and
    // Combo1_Click do not call these handlers.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(CommandEffect, &QPushButton::clicked, this, &FrmFilter::CommandEffect_Click);
    connect(ComCancelFilter, &QPushButton::clicked, this, &FrmFilter::ComCancelFilter_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmFilter::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmFilter::Command5_Click);
    connect(ComOK, &QPushButton::clicked, this, &FrmFilter::ComOK_Click);
    connect(ComCancel, &QPushButton::clicked, this, &FrmFilter::ComCancel_Click);
    // With tracking off, this fires when the thumb is released, on arrow and page clicks, and on
    // setValue.
    connect(HScroll1, &QScrollBar::valueChanged, this, &FrmFilter::HScroll1_Change);
    connect(Timer1, &QTimer::timeout, this, &FrmFilter::Timer1_Timer);
    connect(ScrolledWindow1, &ScrolledPicture::Scroll, this, &FrmFilter::ScrolledWindow1_Scroll);
    connect(ScrolledWindow2, &ScrolledPicture::Scroll, this, &FrmFilter::ScrolledWindow2_Scroll);

    // Called last, so the combos and their connections already exist when the first group is
    // selected.
    Form_Load();
}

FrmFilter::~FrmFilter() = default;

void FrmFilter::Form_Load()
{
    {
        const QSignalBlocker block(Combo1);
        Combo1->clear();
        // The item data is the group number that filters kEntries.
        for (int g = 0; g < 5; ++g) Combo1->addItem(QString::fromLatin1(kGroups[g]), g + 1);
        Combo1->setCurrentIndex(0);
    }
    // Selecting the first group acts as choosing it.
    Combo1_Click();
}

// ---- Opening and closing -----------------------------------------------------------

bool FrmFilter::ShowForm(Picture& pic)
{
    // Without a bitmap there is nothing to try effects on: as if cancelled.
    if (pic.Type() != Picture::BitmapType) {
        pic = Picture();
        return true;
    }
    // Owned by the active window, so it stays off the taskbar.
    std::unique_ptr<FrmFilter> form(new FrmFilter(QApplication::activeWindow()));
    // Anything but OK, including Esc, leaves this set, so it counts as cancel.
    form->m_Cancelled = true;
    form->Open(pic);
    // Blocks until ComOK_Click or ComCancel_Click ends the dialog; the flag decides the outcome,
    // not the exec result.
    form->exec();
    if (form->m_Cancelled) {
        pic = Picture();
    } else if (form->m_PictureOrig.Type() == Picture::BitmapType) {
        pic = form->m_PictureOrig;
    }
    // The unique_ptr deletes the form on return.
    return form->m_Cancelled;
}

void FrmFilter::Open(const Picture& pic)
{
    // Each box gets its own copy: the engine filters the work bitmap in place,
    // which must change neither the original nor what the views show.
    m_TmpPic = Picture::fromImage(pic.image());
    m_PictureOrig = pic;
    ScrolledWindow1->SetPicture(Picture::fromImage(pic.image()));
    ScrolledWindow2->SetPicture(Picture::fromImage(pic.image()));

    // Puts both views back in their layout place once they hold their pictures.
    place(ScrolledWindow1, 120, 330, 3900, 3400);
    place(ScrolledWindow2, 4700, 330, 3900, 3400);
    ScrolledWindow1->Refresh();
    ScrolledWindow2->Refresh();

    // Copies CommandEffect's position so that the run's cancel button covers it exactly.
    ComCancelFilter->setGeometry(CommandEffect->geometry());

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Moves the dialog so that its centre meets the centre of the primary screen's available
        // area.
        move(area.center() - rect().center());
    }
}

void FrmFilter::ComOK_Click()
{
    // ShowForm reads this flag rather than the exec result.
    m_Cancelled = false;
    done(QDialog::Accepted);
}

void FrmFilter::ComCancel_Click()
{
    m_Cancelled = true;
    done(QDialog::Rejected);
}

void FrmFilter::reject()
{
    // During a run Cancel is disabled, so Esc then does nothing.
    if (ComCancel->isEnabled()) ComCancel_Click();
}

void FrmFilter::closeEvent(QCloseEvent* event)
{
    // There is no close box: the dialog is left through OK or Cancel only.
    if (isVisible() && ComCancel->isEnabled())
        ComCancel_Click();
    else
        event->ignore();
}

int FrmFilter::SwatchColor() const
{
    return Picture1->BackColor();
}

// ---- Choosing a group and an effect ---------------------------------------------------

void FrmFilter::ShowOriginalOnRight()
{
    // A fresh copy each time, so the right view never shares pixels with the original or the work
    // picture.
    if (m_PictureOrig.Type() == Picture::BitmapType) ScrolledWindow2->SetPicture(Picture::fromImage(m_PictureOrig.image()));
}

void FrmFilter::ResetSidePanel()
{
    Command5->hide();
    Picture1->hide();
    Label4_0->hide();
    HScroll1->hide();
    CommandEffect->hide();
    ComCancelFilter->hide();
    // Restores the default steps; Bar entries set their own steps afterwards.
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(10);
    Label3->setText(QString());
}

void FrmFilter::Combo1_Click()
{
    if (Combo1->currentIndex() < 0) return;
    // Changing group drops any result shown on the right.
    ShowOriginalOnRight();
    {
        const QSignalBlocker block(Combo2);
        Combo2->clear();
    }
    ResetSidePanel();
    // The group number from the item data, 1 to 5.
    const int group = Combo1->currentData().toInt();
    const QSignalBlocker block(Combo2);
    for (const Entry& e : kEntries)
        if (e.group == group) Combo2->addItem(QString::fromLatin1(e.text), e.code);
    // A drop-down list picks its first entry by itself; here none is picked.
    Combo2->setCurrentIndex(-1);
}

void FrmFilter::Combo2_Click()
{
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return;
    ShowOriginalOnRight();
    ResetSidePanel();
    const Entry* e = findEntry(Combo1->currentData().toInt(), Combo2->currentData().toInt());
    if (!e) return;
    switch (e->action) {
    case Action::AtOnce:
        // Runs at once with the entry's fixed parameter.
        RunFilter(e->effect, e->param);
        break;
    case Action::Bar:
        HScroll1->show();
        CommandEffect->show();
        HScroll1->setSingleStep(e->smallChange);
        HScroll1->setPageStep(e->largeChange);
        // The range is set before the value so that the start value is not clamped to the previous
        // entry's range: after Wave (0 to 16), Crease's 512 would be cut to 16.
        HScroll1->setMaximum(e->max);
        HScroll1->setMinimum(e->min);
        HScroll1->setValue(e->def);
        // setValue emits valueChanged only when the value differs, so the label is filled here as
        // well.
        Label3->setText(QString::number(HScroll1->value()));
        break;
    // Waits for a colour from Command5 and then for Apply Effect.
    case Action::Colour:
        CommandEffect->show();
        Label4_0->show();
        Picture1->show();
        Command5->show();
        break;
    }
}

void FrmFilter::CommandEffect_Click()
{
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return;
    const Entry* e = findEntry(Combo1->currentData().toInt(), Combo2->currentData().toInt());
    if (!e) return;
    switch (e->action) {
    case Action::Bar: {
        // Every bar range in kEntries lies within 0 to 1024, so it fits in a short; negate turns
        // 10 into -10 for Darker.
        const short value = short(HScroll1->value());
        RunFilter(e->effect, e->negate ? -value : value);
        break;
    }
    case Action::Colour:
        // The swatch colour (0x00BBGGRR) is the parameter.
        RunFilter(e->effect, Picture1->BackColor());
        break;
    case Action::AtOnce:
        // An AtOnce entry already ran when it was picked, so the button is only hidden.
        CommandEffect->hide();
        break;
    }
}

void FrmFilter::HScroll1_Change(int value)
{
    Label3->setText(QString::number(value));
}

void FrmFilter::Command5_Click()
{
    // Shows the hourglass while the colour dialog is up; the guard restores the cursor when it
    // leaves scope.
    platform::HourglassGuard busy;
    int colour = Picture1->BackColor();
    // Without hooks, or when the colour dialog is not confirmed, the swatch keeps its colour.
    if (FilterDialogHooks* hooks = FilterDialogHooks::instance(); hooks && hooks->ShowColor(colour))
        Picture1->SetBackColor(colour);
}

// ---- Running an effect ------------------------------------------------------------------

void FrmFilter::RunFilter(int effect, int param)
{
    // While the engine runs, the timer shows m_Progress in the caption every 500 ms.
    Timer1->start();
    // Held in an optional so that the cursor can be restored before the caption is reset at the
    // end.
    std::optional<platform::HourglassGuard> busy;
    busy.emplace();

    // The right view shows the original until a run completes.
    ShowOriginalOnRight();
    // Each run starts from a fresh copy of the original, so effects do not pile up unless Command4
    // made a result the new original.
    m_TmpPic = Picture::fromImage(m_PictureOrig.image());

    ComCancelFilter->show();
    // Only ComCancelFilter stays usable, so handlers that run during the engine's yields cannot
    // start another run or end the dialog.
    ComOK->setEnabled(false);
    ComCancel->setEnabled(false);
    Frame1->setEnabled(false);
    ComCancelFilter->raise();

    // The bitmap handle keeps the pixels alive for the whole run, even if the
    // work picture is replaced from a handler that runs during a yield.
    platform::gdi::Bitmap work = m_TmpPic.bitmap();
    // Filters the work bitmap in place and writes progress into m_Progress; returns true when the
    // run was cancelled.
    const bool cancelled = mFilterG::ApplyFilter(effect, work.image(), param, m_Progress);
    // A cancelled run leaves the right view on the original shown above.
    if (!cancelled) ScrolledWindow2->SetPicture(Picture::fromImage(m_TmpPic.image()));

    ComCancelFilter->hide();
    ComOK->setEnabled(true);
    ComCancel->setEnabled(true);
    Frame1->setEnabled(true);
    busy.reset();

    // Resets the caption, because the timer may not have seen the progress reach 100 before it is
    // stopped.
    setWindowTitle(kCaption);
    Timer1->stop();
}

void FrmFilter::ComCancelFilter_Click()
{
    // The engine polls this flag during a run and stops the run when it is set.
    mFilterG::FilterCancel = true;
}

void FrmFilter::Command4_Click()
{
    // Nothing to copy when there is no work bitmap.
    if (m_TmpPic.Type() != Picture::BitmapType) return;
    // The result becomes the start of every later run and what OK hands back; it is a new copy, so
    // later runs on m_TmpPic leave it alone.
    m_PictureOrig = Picture::fromImage(m_TmpPic.image());
    ScrolledWindow1->SetPicture(Picture::fromImage(m_TmpPic.image()));
    ScrolledWindow1->Refresh();
    ScrolledWindow2->Refresh();
}

void FrmFilter::Timer1_Timer()
{
    // Once the engine reports 100, the caption returns to plain and the timer stops.
    if (m_Progress == 100) {
        setWindowTitle(kCaption);
        Timer1->stop();
        return;
    }
    // Otherwise the caption shows the percentage, refreshed on each tick.
    setWindowTitle(kCaption + QLatin1Char(' ') + platform::rt::str(double(m_Progress)) + QLatin1Char('%'));
}

// ---- Keeping the views in step --------------------------------------------------------------

void FrmFilter::ScrolledWindow1_Scroll(short& h, short& v)
{
    const short hv = h;
    const short vv = v;
    // Applies the left view's scroll position to the right one, so both show the same part of the
    // pictures.
    ScrolledWindow2->SetHscroll(hv);
    ScrolledWindow2->SetVscroll(vv);
}

void FrmFilter::ScrolledWindow2_Scroll(short& h, short& v)
{
    const short hv = h;
    const short vv = v;
    // The same in the other direction: scrolling the right view moves the left one.
    ScrolledWindow1->SetHscroll(hv);
    ScrolledWindow1->SetVscroll(vv);
}
