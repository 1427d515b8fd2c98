/*
 * A modal dialog for trying picture effects. It shows the original on the left and the result on
 * the right, with a side panel of group and effect lists built from the kEntries table. Choosing
 * an entry either runs its effect at once or shows a value bar or colour swatch and waits for
 * "Apply Effect". RunFilter always starts from a fresh copy of the original, disables the other
 * controls, and calls the engine in the GUI thread, while a timer copies the engine's progress
 * into the caption. ShowForm builds, opens and runs the dialog, then hands back the original
 * (possibly replaced by "Copy in Original") unless it was cancelled.
 */
#include "effects/FilterDialog.h"

#include "effects/FilterDialogHooks.h"
#include "effects/FilterEngine.h"
#include "effects/ScrolledPicture.h"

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

int px(int twips)
{
    return int(platform::rt::roundHalfEven(double(twips) / platform::sys::kTwipsPerPixel));
}

// All four values are in twips and each is rounded on its own, so a widget's right edge can differ
// by a pixel from left plus width computed in twips.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// ProgressTimer_Timer appends the percentage to this caption, and both the timer and RunFilter
// restore it when a run ends.
const QString kCaption = QStringLiteral("Filter effect");
constexpr int kSwatchStart = 0xC0C0C0; // light grey
// Used only as the fixed parameter of the "B&W Nearest Color" entry.
constexpr int kBWThreshold = 0xB4B4B4; // grey 180

// AtOnce runs on selection with the entry's fixed parameter. Bar shows the scroll bar and runs on
// "Apply Effect" with its value. Colour shows the swatch and runs on "Apply Effect" with its
// colour.
enum class Action { AtOnce, Bar, Colour };

// group is 1 to 5, matching kGroups position plus one. code is the list item's data and, with
// group, the lookup key. effect is the number passed to FilterEngine::ApplyFilter.
struct Entry {
    int group;
    const char* text;
    int code;
    int effect;
    Action action;
    int param = 0; // the fixed parameter of an at-once entry
    // Only Bar entries use these fields; the step defaults of 1 and 10 are the same ones
    // ResetSidePanel restores.
    short min = 0, max = 0, def = 0, smallChange = 1, largeChange = 10;
    bool negate = false; // the bar value is passed negated
};

// The bar fields keep their member defaults, since the brace list stops after param.
constexpr Entry atOnce(int group, const char* text, int code, int effect, int param)
{
    return {group, text, code, effect, Action::AtOnce, param};
}

// Small and large change give the bar's single and page steps. negate makes "Darker", "Decrease
// Contrast" and "Decrease Saturation" share an effect with their opposites.
constexpr Entry bar(int group, const char* text, int code, int effect, short min, short max, short def,
                    short smallChange = 1, short largeChange = 10, bool negate = false)
{
    return {group, text, code, effect, Action::Bar, 0, min, max, def, smallChange, largeChange, negate};
}

constexpr Entry colour(int group, const char* text, int code, int effect)
{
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

// Index g here is group g + 1 in kEntries, and Form_Load stores g + 1 as each item's data.
const char* const kGroups[] = {"Definition", "Edges", "Colors", "Intensity", "Effect"};

// Linear search over kEntries that returns the first match. It returns null when none matches, and
// both callers then do nothing.
const Entry* findEntry(int group, int code)
{
    for (const Entry& e : kEntries)
        if (e.group == group && e.code == code) return &e;
    return nullptr;
}

// The button pictures, drawn here so the program ships no image files for them.
QIcon CopyPicture()
{
    // A left-pointing arrow toward the Original view: a shaft from x 20 to x 5 at y 12, with two
    // strokes back to (11, 6) and (11, 18).
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(20, 12, 5, 12);
    p.drawLine(5, 12, 11, 6);
    p.drawLine(5, 12, 11, 18);
    return QIcon(pm);
}

QIcon ColourPicture()
{
    // A 2 x 2 grid of 8-pixel squares from (2, 2): i % 2 picks the column and i / 2 the row, so
    // yellow (i = 3) lands at (10, 10).
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) p.fillRect(2 + (i % 2) * 8, 2 + (i / 2) * 8, 8, 8, colours[i]);
    p.setPen(Qt::black);
    p.drawRect(2, 2, 15, 15);
    return QIcon(pm);
}

}

// ---- Building the form -------------------------------------------------------------

FilterDialog::FilterDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(kCaption);
    // Fixed border, caption only: no control menu, no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // The size is given in twips like every placement, so it scales with the twips-per-pixel
    // conversion.
    setFixedSize(px(11205), px(4530));
    setModal(true);

    // Widgets parented to the dialog are placed relative to it. Those parented to FrameFilter,
    // from LabelGroup on, are placed relative to the frame.
    LabelOriginal = new QLabel(QStringLiteral("Original"), this);
    LabelOriginal->setObjectName(QStringLiteral("LabelOriginal"));
    place(LabelOriginal, 120, 45, 3765, 210);
    LabelResult = new QLabel(QStringLiteral("Image with effect applied"), this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    place(LabelResult, 4650, 60, 3765, 210);

    ViewOriginal = new ScrolledPicture(this);
    ViewOriginal->setObjectName(QStringLiteral("ViewOriginal"));
    place(ViewOriginal, 120, 330, 3900, 3400);
    ViewResult = new ScrolledPicture(this);
    ViewResult->setObjectName(QStringLiteral("ViewResult"));
    place(ViewResult, 4700, 330, 3900, 3400);

    CommandCopyToOriginal = new QPushButton(this);
    CommandCopyToOriginal->setObjectName(QStringLiteral("CommandCopyToOriginal"));
    CommandCopyToOriginal->setIcon(CopyPicture());
    CommandCopyToOriginal->setIconSize(QSize(24, 24));
    CommandCopyToOriginal->setToolTip(QStringLiteral("Copy in Original"));
    CommandCopyToOriginal->setAutoDefault(false);
    place(CommandCopyToOriginal, 4050, 1830, 600, 585);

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
    // Shown only for Bar and Colour entries, by FilterList_Click.
    CommandEffect->hide();
    ComCancelFilter = new QPushButton(QStringLiteral("Cancel"), this);
    ComCancelFilter->setObjectName(QStringLiteral("ComCancelFilter"));
    ComCancelFilter->setToolTip(QStringLiteral("Cancel Effect image"));
    ComCancelFilter->setAutoDefault(false);
    // Not placed here: Open gives it CommandEffect's rectangle, so during a run it covers "Apply
    // Effect" exactly.
    ComCancelFilter->hide();

    FrameFilter = new QFrame(this);
    FrameFilter->setObjectName(QStringLiteral("FrameFilter"));
    FrameFilter->setFrameShape(QFrame::StyledPanel);
    place(FrameFilter, 8685, 240, 2415, 3420);
    // "Apply Effect" and its run-cancel cover lie over the side panel.
    CommandEffect->raise();

    LabelGroup = new QLabel(QStringLiteral("Group Filter"), FrameFilter);
    LabelGroup->setObjectName(QStringLiteral("LabelGroup"));
    place(LabelGroup, 105, 135, 2190, 195);
    GroupList = new QComboBox(FrameFilter);
    GroupList->setObjectName(QStringLiteral("GroupList"));
    GroupList->setToolTip(QStringLiteral("Group filters"));
    place(GroupList, 105, 345, 2190, 315);
    LabelFilter = new QLabel(QStringLiteral("Filter"), FrameFilter);
    LabelFilter->setObjectName(QStringLiteral("LabelFilter"));
    place(LabelFilter, 105, 705, 2190, 195);
    FilterList = new QComboBox(FrameFilter);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->setToolTip(QStringLiteral("Filters"));
    place(FilterList, 120, 900, 2175, 315);
    LabelColor = new QLabel(QStringLiteral("Color"), FrameFilter);
    LabelColor->setObjectName(QStringLiteral("LabelColor"));
    place(LabelColor, 120, 1410, 1560, 195);
    LabelColor->hide();
    PictureColor = new platform::Surface(FrameFilter);
    PictureColor->setObjectName(QStringLiteral("PictureColor"));
    place(PictureColor, 135, 1590, 1560, 510);
    // The swatch's colour is the parameter of Colour entries until CommandColor_Click changes it.
    PictureColor->SetBackColor(kSwatchStart);
    PictureColor->hide();
    CommandColor = new QPushButton(FrameFilter);
    CommandColor->setObjectName(QStringLiteral("CommandColor"));
    CommandColor->setIcon(ColourPicture());
    CommandColor->setToolTip(QStringLiteral("Select color"));
    CommandColor->setAutoDefault(false);
    place(CommandColor, 1725, 1560, 540, 510);
    CommandColor->hide();
    LabelValue = new QLabel(FrameFilter);
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    LabelValue->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(LabelValue, 180, 2160, 1935, 195);
    ValueBar = new QScrollBar(Qt::Horizontal, FrameFilter);
    ValueBar->setObjectName(QStringLiteral("ValueBar"));
    place(ValueBar, 180, 2370, 1920, 225);
    // The value changes when the thumb is let go, not while it is dragged.
    ValueBar->setTracking(false);
    ValueBar->hide();

    // Fires every 500 ms while a run is going, reading m_Progress, which the engine updates.
    ProgressTimer = new QTimer(this);
    ProgressTimer->setObjectName(QStringLiteral("ProgressTimer"));
    ProgressTimer->setInterval(500);

    // activated is emitted only when the user chooses an item, not for setCurrentIndex. That is
    // why Form_Load calls GroupList_Click itself.
    connect(GroupList, &QComboBox::activated, this, [this] { GroupList_Click(); });
    connect(FilterList, &QComboBox::activated, this, [this] { FilterList_Click(); });
    connect(CommandEffect, &QPushButton::clicked, this, &FilterDialog::CommandEffect_Click);
    connect(ComCancelFilter, &QPushButton::clicked, this, &FilterDialog::ComCancelFilter_Click);
    connect(CommandCopyToOriginal, &QPushButton::clicked, this, &FilterDialog::CommandCopyToOriginal_Click);
    connect(CommandColor, &QPushButton::clicked, this, &FilterDialog::CommandColor_Click);
    connect(ComOK, &QPushButton::clicked, this, &FilterDialog::ComOK_Click);
    connect(ComCancel, &QPushButton::clicked, this, &FilterDialog::ComCancel_Click);
    // With tracking off, this fires on release of the thumb, and also when FilterList_Click sets a
    // new value.
    connect(ValueBar, &QScrollBar::valueChanged, this, &FilterDialog::ValueBar_Change);
    connect(ProgressTimer, &QTimer::timeout, this, &FilterDialog::ProgressTimer_Timer);
    connect(ViewOriginal, &ScrolledPicture::Scroll, this, &FilterDialog::ViewOriginal_Scroll);
    connect(ViewResult, &ScrolledPicture::Scroll, this, &FilterDialog::ViewResult_Scroll);

    // Fills both lists before the dialog is ever shown.
    Form_Load();
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::Form_Load()
{
    {
        const QSignalBlocker block(GroupList);
        GroupList->clear();
        // The item data is the 1-based group number that Entry::group and findEntry use.
        for (int g = 0; g < 5; ++g) GroupList->addItem(QString::fromLatin1(kGroups[g]), g + 1);
        GroupList->setCurrentIndex(0);
    }
    // Selecting the first group acts as choosing it.
    GroupList_Click();
}

// ---- Opening and closing -----------------------------------------------------------

bool FilterDialog::ShowForm(Picture& pic)
{
    // Without a bitmap there is nothing to try effects on: as if cancelled.
    if (pic.Type() != Picture::BitmapType) {
        // The empty picture plus a true result tell the caller the same thing as a cancel.
        pic = Picture();
        return true;
    }
    // Owned by the active window, so it stays off the taskbar.
    std::unique_ptr<FilterDialog> form(new FilterDialog(QApplication::activeWindow()));
    // Stays true unless ComOK_Click clears it, so any way out of exec other than OK counts as a
    // cancel.
    form->m_Cancelled = true;
    form->Open(pic);
    form->exec();
    // After OK, the caller gets m_PictureOrig, which is the picture passed in unless "Copy in
    // Original" replaced it with a result.
    if (form->m_Cancelled) {
        pic = Picture();
    } else if (form->m_PictureOrig.Type() == Picture::BitmapType) {
        pic = form->m_PictureOrig;
    }
    // True means cancelled, matching the early return for a non-bitmap.
    return form->m_Cancelled;
}

void FilterDialog::Open(const Picture& pic)
{
    // Each box gets its own copy: the engine filters the work bitmap in place,
    // which must change neither the original nor what the views show.
    m_TmpPic = Picture::fromImage(pic.image());
    m_PictureOrig = pic;
    ViewOriginal->SetPicture(Picture::fromImage(pic.image()));
    ViewResult->SetPicture(Picture::fromImage(pic.image()));

    place(ViewOriginal, 120, 330, 3900, 3400);
    place(ViewResult, 4700, 330, 3900, 3400);
    ViewOriginal->Refresh();
    ViewResult->Refresh();

    // Both buttons belong to the dialog, so this makes the run-cancel button overlay "Apply
    // Effect"; RunFilter raises it above.
    ComCancelFilter->setGeometry(CommandEffect->geometry());

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // rect() is in local coordinates, so its centre is half the dialog's size, and the move
        // puts the dialog's centre on the available area's centre.
        move(area.center() - rect().center());
    }
}

void FilterDialog::ComOK_Click()
{
    m_Cancelled = false;
    done(QDialog::Accepted);
}

void FilterDialog::ComCancel_Click()
{
    m_Cancelled = true;
    done(QDialog::Rejected);
}

// Escape arrives here. While a run has ComCancel disabled, it is ignored so the dialog cannot
// close mid-run.
void FilterDialog::reject()
{
    if (ComCancel->isEnabled()) ComCancel_Click();
}

// Also ignored once the dialog is hidden, so a close after done() does not run the cancel steps
// again.
void FilterDialog::closeEvent(QCloseEvent* event)
{
    // There is no close box: the dialog is left through OK or Cancel only.
    if (isVisible() && ComCancel->isEnabled())
        ComCancel_Click();
    else
        event->ignore();
}

int FilterDialog::SwatchColor() const
{
    return PictureColor->BackColor();
}

// ---- Choosing a group and an effect ---------------------------------------------------

void FilterDialog::ShowOriginalOnRight()
{
    // A fresh copy each time, so a result from an earlier choice is never left showing beside a
    // different effect.
    if (m_PictureOrig.Type() == Picture::BitmapType) ViewResult->SetPicture(Picture::fromImage(m_PictureOrig.image()));
}

// Hides every parameter control and restores the bar's steps, so FilterList_Click shows only what
// the chosen entry needs.
void FilterDialog::ResetSidePanel()
{
    CommandColor->hide();
    PictureColor->hide();
    LabelColor->hide();
    ValueBar->hide();
    CommandEffect->hide();
    ComCancelFilter->hide();
    ValueBar->setSingleStep(1);
    ValueBar->setPageStep(10);
    LabelValue->setText(QString());
}

void FilterDialog::GroupList_Click()
{
    // -1 means nothing is chosen.
    if (GroupList->currentIndex() < 0) return;
    ShowOriginalOnRight();
    {
        const QSignalBlocker block(FilterList);
        FilterList->clear();
    }
    ResetSidePanel();
    const int group = GroupList->currentData().toInt();
    const QSignalBlocker block(FilterList);
    for (const Entry& e : kEntries)
        if (e.group == group) FilterList->addItem(QString::fromLatin1(e.text), e.code);
    // A drop-down list picks its first entry by itself; here none is picked.
    FilterList->setCurrentIndex(-1);
}

void FilterDialog::FilterList_Click()
{
    // Both lists must have a choice, since the pair is the key into kEntries.
    if (GroupList->currentIndex() < 0 || FilterList->currentIndex() < 0) return;
    ShowOriginalOnRight();
    ResetSidePanel();
    const Entry* e = findEntry(GroupList->currentData().toInt(), FilterList->currentData().toInt());
    if (!e) return;
    switch (e->action) {
    case Action::AtOnce:
        // Runs at once, with no button; for example "Diffuse More" runs effect 4 with 12.
        RunFilter(e->effect, e->param);
        break;
    case Action::Bar:
        ValueBar->show();
        CommandEffect->show();
        ValueBar->setSingleStep(e->smallChange);
        ValueBar->setPageStep(e->largeChange);
        // The range is set before the value, so the default is clamped to this entry's range
        // rather than the previous one.
        ValueBar->setMaximum(e->max);
        ValueBar->setMinimum(e->min);
        ValueBar->setValue(e->def);
        // Set here as well, because setValue emits no change signal when the value stays the same.
        LabelValue->setText(QString::number(ValueBar->value()));
        break;
    case Action::Colour:
        CommandEffect->show();
        LabelColor->show();
        PictureColor->show();
        CommandColor->show();
        break;
    }
}

void FilterDialog::CommandEffect_Click()
{
    if (GroupList->currentIndex() < 0 || FilterList->currentIndex() < 0) return;
    const Entry* e = findEntry(GroupList->currentData().toInt(), FilterList->currentData().toInt());
    if (!e) return;
    switch (e->action) {
    case Action::Bar: {
        // For a negated entry, "Darker" at 10 passes -10 to effect 14.
        const short value = short(ValueBar->value());
        RunFilter(e->effect, e->negate ? -value : value);
        break;
    }
    case Action::Colour:
        RunFilter(e->effect, PictureColor->BackColor());
        break;
    // AtOnce entries never show this button, so this case only hides it.
    case Action::AtOnce:
        CommandEffect->hide();
        break;
    }
}

void FilterDialog::ValueBar_Change(int value)
{
    LabelValue->setText(QString::number(value));
}

void FilterDialog::CommandColor_Click()
{
    // The busy cursor stays on while the colour chooser is open.
    platform::HourglassGuard busy;
    int colour = PictureColor->BackColor();
    // With no hooks installed, or when the chooser returns false, the swatch keeps its colour.
    if (FilterDialogHooks* hooks = FilterDialogHooks::instance(); hooks && hooks->ShowColor(colour))
        PictureColor->SetBackColor(colour);
}

// ---- Running an effect ------------------------------------------------------------------

void FilterDialog::RunFilter(int effect, int param)
{
    // The engine runs in the GUI thread, so the timer can fire only while the engine yields during
    // the run.
    ProgressTimer->start();
    // Held in an optional so the busy cursor ends at busy.reset(), before the caption is restored,
    // rather than at scope end.
    std::optional<platform::HourglassGuard> busy;
    busy.emplace();

    ShowOriginalOnRight();
    // Every run starts from the original, so effects do not stack unless a result is copied to the
    // original first.
    m_TmpPic = Picture::fromImage(m_PictureOrig.image());

    ComCancelFilter->show();
    // With these disabled, only ComCancelFilter acts during the run; reject and closeEvent test
    // ComCancel for the same reason.
    ComOK->setEnabled(false);
    ComCancel->setEnabled(false);
    FrameFilter->setEnabled(false);
    ComCancelFilter->raise();

    // The bitmap handle keeps the pixels alive for the whole run, even if the
    // work picture is replaced from a handler that runs during a yield.
    platform::gdi::Bitmap work = m_TmpPic.bitmap();
    // The engine returns true when cancelled. In that case, the right view keeps the original
    // placed by ShowOriginalOnRight.
    const bool cancelled = FilterEngine::ApplyFilter(effect, work.image(), param, m_Progress);
    if (!cancelled) ViewResult->SetPicture(Picture::fromImage(m_TmpPic.image()));

    ComCancelFilter->hide();
    ComOK->setEnabled(true);
    ComCancel->setEnabled(true);
    FrameFilter->setEnabled(true);
    busy.reset();

    // Restored here too, in case the run ended before a timer tick saw m_Progress reach 100.
    setWindowTitle(kCaption);
    ProgressTimer->stop();
}

void FilterDialog::ComCancelFilter_Click()
{
    // The engine polls this flag during a run and stops at its next check.
    FilterEngine::FilterCancel = true;
}

void FilterDialog::CommandCopyToOriginal_Click()
{
    if (m_TmpPic.Type() != Picture::BitmapType) return;
    // The copy becomes the new original, so later runs start from it and OK returns it.
    m_PictureOrig = Picture::fromImage(m_TmpPic.image());
    ViewOriginal->SetPicture(Picture::fromImage(m_TmpPic.image()));
    ViewOriginal->Refresh();
    ViewResult->Refresh();
}

void FilterDialog::ProgressTimer_Timer()
{
    // Once m_Progress reaches 100, the caption is restored and the timer stops itself.
    if (m_Progress == 100) {
        setWindowTitle(kCaption);
        ProgressTimer->stop();
        return;
    }
    setWindowTitle(kCaption + QLatin1Char(' ') + platform::rt::str(double(m_Progress)) + QLatin1Char('%'));
}

// ---- Keeping the views in step --------------------------------------------------------------

void FilterDialog::ViewOriginal_Scroll(short& h, short& v)
{
    // Values are copied out of the signal's references before the other view is moved.
    const short hv = h;
    const short vv = v;
    ViewResult->SetHscroll(hv);
    ViewResult->SetVscroll(vv);
}

void FilterDialog::ViewResult_Scroll(short& h, short& v)
{
    // The mirror of ViewOriginal_Scroll, so scrolling either view moves the other to the same
    // position.
    const short hv = h;
    const short vv = v;
    ViewOriginal->SetHscroll(hv);
    ViewOriginal->SetVscroll(vv);
}
