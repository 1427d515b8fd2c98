/*
 * Runs a modal dialog that lists the `*.pal` files of the palette folder and shows the selected
 * one as a grid of up to 257 colour swatches inside a bordered surface. Choosing a row reads the
 * file with the dialog reader of `PaletteFiles` into `paletteColors_` and lays out the swatches.
 * Releasing the mouse on a swatch edits that colour through the shared colour dialog. Save Palette
 * formats `paletteColors_` and writes it over the selected file or to a name chosen in the save
 * dialog, Default copies the selected file over the strip's palette, and Delete removes the
 * selected file. List rebuilds run with signals blocked so that they never reload a palette on
 * their own.
 */
#include "panels/PaletteDialog.h"

#include "panels/PaletteFiles.h"
#include "services/CommonDialog.h"

#include "platform/Runtime.h"
#include "platform/dlg/Dialogs.h"
#include "platform/dlg/Prompter.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Fs.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Surface.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// Every position and size below is written in twips, 15 of them to a pixel.
constexpr int kTwips = 15;
constexpr int kColumns = 12;

// Integer division drops remainders: twips(165, 105, 2850, 210) gives the pixel rectangle (11, 7,
// 190, 14).
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

// The pointer over the swatch area: an arrow with a small colour swatch.
QImage swatchPointer()
{
    // A 16 by 16 transparent image: an outlined white arrow from the top-left corner, plus a 6 by
    // 6 outlined red square at (9, 9).
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 10), QPoint(3, 7), QPoint(7, 7)}));
    p.fillRect(9, 9, 6, 6, QColor(255, 0, 0));
    p.drawRect(9, 9, 6, 6);
    return img;
}

}

// Builds the child widgets, wires their signals, then lists the palette folder and selects its
// first file, which loads it.
PaletteDialog::PaletteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PaletteDialog"));
    setWindowTitle(QStringLiteral("Palette"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // 7140 / 15 = 476 by 4185 / 15 = 279 pixels, which the user cannot resize.
    setFixedSize(7140 / kTwips, 4185 / kTwips);

    labelSelect_ = new QLabel(QStringLiteral("Select palette :"), this);
    labelSelect_->setObjectName(QStringLiteral("LabelSelect"));
    labelSelect_->setGeometry(twips(165, 105, 2850, 210));

    fileList_ = new QListWidget(this);
    fileList_->setObjectName(QStringLiteral("FileList"));
    fileList_->setGeometry(twips(150, 390, 2940, 3405));
    // The filter lets eventFilter see the list's key releases, for deletion with the Delete key.
    fileList_->installEventFilter(this);

    labelSwatches_ = new QLabel(QStringLiteral("Color palette "), this);
    labelSwatches_->setObjectName(QStringLiteral("LabelSwatches"));
    labelSwatches_->setGeometry(twips(3345, 135, 1455, 210));

    swatchArea_ = new platform::Surface(this);
    swatchArea_->setObjectName(QStringLiteral("SwatchArea"));
    swatchArea_->setGeometry(twips(3345, 390, 2025, 3495));
    swatchArea_->SetBorderStyle(1);
    swatchArea_->SetScaleMode(3);
    swatchArea_->SetAutoRedraw(true);
    swatchArea_->SetBackColor(int(0x80000013));
    // The pointer's hot spot is the arrow tip at (0, 0).
    swatchArea_->SetMouseIcon(swatchPointer(), QPoint(0, 0));
    swatchArea_->SetMousePointer(platform::pointer::Custom);

    // Swatch 0 is there from the start; the others come with the dialog.
    const int b = (swatchArea_->width() - swatchArea_->innerSize().width()) / 2;
    // The vector only holds pointers; each swatch is a child of swatchArea_, so Qt deletes it with
    // the dialog.
    pictureColor_.reserve(kSwatches);
    for (int i = 0; i < kSwatches; ++i) {
        auto* s = new platform::Surface(swatchArea_);
        s->setObjectName(QStringLiteral("PictureColor%1").arg(i));
        s->SetBorderStyle(0);
        s->SetScaleMode(3);
        s->SetAutoRedraw(true);
        s->SetBackColor(platform::sys::syscolor::WindowBackground);
        // twips(15, 60, 120, 120) is (1, 4, 8, 8), shifted right and down by the border width b.
        if (i == 0)
            s->setGeometry(twips(15, 60, 120, 120).translated(b, b));
        else
            s->hide();
        // Each swatch's lambda captures its own index, so a release on swatch 7 calls
        // swatchReleased(7).
        connect(s, &platform::Surface::MouseUp, this, [this, i](short, short, float, float) { swatchReleased(i); });
        pictureColor_.push_back(s);
    }

    cmdOk_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOk_->setObjectName(QStringLiteral("CmdOk"));
    cmdOk_->setGeometry(twips(5640, 360, 1215, 495));
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("CmdCancel"));
    cmdCancel_->setGeometry(twips(5640, 870, 1215, 495));
    cmdSavePalette_ = new QPushButton(QStringLiteral("Save Palette"), this);
    cmdSavePalette_->setObjectName(QStringLiteral("CmdSavePalette"));
    cmdSavePalette_->setGeometry(twips(5640, 1875, 1215, 495));
    cmdDefault_ = new QPushButton(QStringLiteral("Default"), this);
    cmdDefault_->setObjectName(QStringLiteral("CmdDefault"));
    cmdDefault_->setGeometry(twips(5655, 2415, 1200, 495));
    cmdDefault_->setEnabled(false);
    // With autoDefault off, giving a button focus does not make it the default button that Enter
    // presses.
    for (QPushButton* btn : {cmdOk_, cmdCancel_, cmdSavePalette_, cmdDefault_}) btn->setAutoDefault(false);

    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        // Only OK clears cancelled_; Cancel, Escape or closing leave the true that ShowForm set.
        cancelled_ = false;
        accept();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdSavePalette_, &QPushButton::clicked, this, [this] {
        SavePalette();
        // A save leaves nothing selected-and-unsaved to promote, so Default waits for the next
        // file selection.
        cmdDefault_->setEnabled(false);
    });
    connect(cmdDefault_, &QPushButton::clicked, this, &PaletteDialog::defaultClicked);
    // Every change of the current row reads the newly selected file.
    connect(fileList_, &QListWidget::currentRowChanged, this, [this](int) { fileSelected(); });

    folder_ = PaletteFiles::PaletteFolder();
    refreshList();
    // refreshList restores its blocked state, so this row change does emit and loads the first
    // palette.
    if (fileList_->count() > 0) fileList_->setCurrentRow(0);
}

PaletteDialog::~PaletteDialog() = default;

platform::Surface* PaletteDialog::PictureColor(int i) const
{
    // Returns nullptr for any index outside 0 to kSwatches - 1, rather than failing.
    return i >= 0 && i < int(pictureColor_.size()) ? pictureColor_[size_t(i)] : nullptr;
}

bool PaletteDialog::ShowForm(QString& FileNamePalette)
{
    // Reset before each showing, so a second call on the same dialog starts as cancelled again.
    cancelled_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen's free area; with no screen, the dialog stays where it is.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    exec();
    // After OK the caller gets the strip's palette path, not the file selected in the list.
    if (!cancelled_) FileNamePalette = PaletteFiles::DefaultPalettePath();
    // True means cancelled, matching the Cancelled accessor.
    return cancelled_;
}

// ---- The file list -----------------------------------------------------------

void PaletteDialog::refreshList()
{
    // The selected name is remembered so that the same file is still selected after the rebuild,
    // if it still exists.
    const QString keep = fileList_->currentItem() ? fileList_->currentItem()->text() : QString();
    // Clearing and refilling would otherwise emit currentRowChanged and reload palettes on the
    // way; the previous blocked state is restored afterwards.
    const bool blocked = fileList_->blockSignals(true);
    fileList_->clear();
    const QDir dir(folder_);
    if (dir.exists()) {
        // Only plain files matching `*.pal`, sorted by name without regard to case.
        const QStringList names = dir.entryList({QStringLiteral("*.pal")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        fileList_->addItems(names);
        // When the remembered name is gone, or nothing was selected, the rebuilt list has no
        // current row.
        const int at = names.indexOf(keep);
        if (at >= 0) fileList_->setCurrentRow(at);
    }
    fileList_->blockSignals(blocked);
}

QString PaletteDialog::selectedPath() const
{
    const QListWidgetItem* item = fileList_->currentItem();
    if (!item) return QString();
    // The full path of the selected entry inside folder_, or an empty string when no row is
    // current.
    return platform::sys::AppPaths::path(folder_, item->text());
}

void PaletteDialog::fileSelected()
{
    QString path = selectedPath();
    // A file that vanished since the list was built is ignored, and the Default state stays as it
    // was.
    if (path.isEmpty() || !PaletteFiles::Exists(path)) return;
    {
        // The busy cursor lasts only for the read and layout, inside this block.
        platform::HourglassGuard busy;
        LoadPalette(path);
    }
    // Only a stored, selected and read file can be promoted to the strip's palette.
    cmdDefault_->setEnabled(true);
}

bool PaletteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fileList_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeated releases are ignored, so holding Delete removes a single file.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            deleteSelected();
            // The event is consumed; every other event passes on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PaletteDialog::deleteSelected()
{
    const int pos = fileList_->currentRow();
    const QString path = selectedPath();
    // Nothing is selected: there is nothing to delete.
    if (pos < 0 || path.isEmpty()) return;
    // On failure a message names the file, and the list and selection stay unchanged.
    if (!QFile::remove(path)) {
        platform::Prompter::instance().msgBox(QStringLiteral("The palette '") + path + QStringLiteral("' could not be deleted."),
                                              platform::mb::OKOnly + platform::mb::Exclamation, QStringLiteral("Palette"));
        return;
    }
    const bool blocked = fileList_->blockSignals(true);
    // refreshList finds the deleted name missing and leaves no current row. Setting -1 with
    // signals still blocked makes sure of this, so the next setCurrentRow emits and loads the
    // file.
    refreshList();
    fileList_->setCurrentRow(-1);
    fileList_->blockSignals(blocked);
    // The entry now at the deleted one's place is selected and read; after the
    // last entry, the new last one.
    if (fileList_->count() > 0) fileList_->setCurrentRow(std::min(pos, fileList_->count() - 1));
}

// ---- Reading and the swatches ----------------------------------------------------

void PaletteDialog::LoadPalette(QString& PalFile)
{
    // An empty or missing name is replaced in place by the strip's palette path, so the caller
    // learns which file was read.
    if (PalFile.isEmpty() || !PaletteFiles::Exists(PalFile)) PalFile = PaletteFiles::DefaultPalettePath();
    const std::optional<PaletteFiles::Palette> pal = PaletteFiles::ReadPalette(PalFile, PaletteFiles::Reader::Dialog);
    // An unreadable or non-palette file leaves the earlier colours, the swatches and
    // paletteLoaded_ unchanged.
    if (!pal) return;
    paletteColors_ = pal->Colors;
    paletteLoaded_ = true;
    // The swatches are rebuilt after the colours are replaced, because layoutSwatches sizes and
    // colours them from paletteColors_.
    layoutSwatches();
}

void PaletteDialog::layoutSwatches()
{
    // The area is disabled while swatches are moved and recoloured, then enabled again at the end.
    swatchArea_->setEnabled(false);
    const int inner = swatchArea_->innerSize().width();
    // b is the border width on each side: half the difference between the outer and inner widths.
    const int b = (swatchArea_->width() - inner) / 2;
    // Twelve swatches across the area's width, ten pixels high.
    const double unit = double(inner) / 120.0;
    const int w = int(platform::rt::roundHalfEven(10.0 * unit));
    // A palette longer than 257 colours shows only its first 257; a shorter one shows fewer
    // swatches.
    const int n = std::min<int>(int(paletteColors_.size()), kSwatches);
    for (int i = 0; i < n; ++i) {
        const int column = i % kColumns, row = i / kColumns;
        platform::Surface* s = pictureColor_[size_t(i)];
        // Swatch 14 sits in column 2, row 1. With unit 1.5 its left edge is b + 30 and its top is
        // b + 10. Each left edge is rounded on its own, so rounding errors do not add up across a
        // row.
        s->setGeometry(b + int(platform::rt::roundHalfEven(10.0 * column * unit)), b + 10 * row, w, 10);
        s->SetBackColor(paletteColors_[size_t(i)]);
        s->setEnabled(true);
        s->show();
    }
    // Swatches beyond the palette's length are hidden and disabled, so a shorter palette loaded
    // after a longer one leaves no stale colours.
    for (int i = n; i < kSwatches; ++i) {
        pictureColor_[size_t(i)]->hide();
        pictureColor_[size_t(i)]->setEnabled(false);
    }
    swatchArea_->setEnabled(true);
}

void PaletteDialog::swatchReleased(int i)
{
    // Without a colour behind it (nothing read yet) a swatch does nothing.
    if (i < 0 || i >= int(paletteColors_.size())) return;
    platform::HourglassGuard busy;
    // The shared colour dialog record is preloaded with the swatch's current colour, so the dialog
    // opens on it.
    CommonDialog::ColorDialogRecord.rgbResult = paletteColors_[size_t(i)];
    const CommonDialog::ColorDialogResult chosen = CommonDialog::ShowColorDialog(this, false);
    // A cancelled dialog or a negative colour leaves both the swatch and the palette unchanged.
    if (chosen.Cancelled || chosen.Color < 0) return;
    paletteColors_[size_t(i)] = chosen.Color;
    pictureColor_[size_t(i)]->SetBackColor(chosen.Color);
    // The change is only held in paletteColors_ until Save Palette writes it.
    cmdSavePalette_->setEnabled(true);
}

// ---- Saving, default, deleting --------------------------------------------------------

bool PaletteDialog::storePalette(const QString& path, const QByteArray& bytes)
{
    bool ok = false;
    try {
        // writeAll reports a failure by throwing platform::RuntimeError, which is turned into ok =
        // false here.
        platform::sys::fs::writeAll(path, bytes);
        ok = true;
    } catch (const platform::RuntimeError&) {
    }
    if (!ok)
        platform::Prompter::instance().msgBox(QStringLiteral("The palette could not be saved to '") + path + QStringLiteral("'."),
                                              platform::mb::OKOnly + platform::mb::Exclamation,
                                              QStringLiteral("Save Palette"));
    // The user has already been told of a failure, so callers may ignore the result.
    return ok;
}

void PaletteDialog::SavePalette()
{
    // Nothing has been read yet: there is no palette to store.
    if (!paletteLoaded_) return;

    QString candidate = selectedPath();
    // A selected file that no longer exists counts as no selection, and the save dialog is used
    // instead.
    if (!candidate.isEmpty() && !PaletteFiles::Exists(candidate)) candidate.clear();
    // The bytes are formatted once, whichever path the save takes.
    const QByteArray bytes = PaletteFiles::FormatPalette(paletteColors_);

    bool stored = false;
    // Overwriting the selected file needs an explicit Yes; No falls through to the save dialog.
    if (!candidate.isEmpty() && PaletteFiles::Exists(candidate)) {
        const int answer = platform::Prompter::instance().msgBox(
            QStringLiteral("Replace palette '") + candidate + QStringLiteral("'?"),
            platform::mb::YesNo + platform::mb::Information, QStringLiteral("Save Palette"));
        if (answer == platform::mb::Yes) {
            storePalette(candidate, bytes);
            stored = true;
        }
    }
    if (!stored) {
        // The folder is created first so that the save dialog can open inside it.
        QDir().mkpath(folder_);
        auto& r = CommonDialog::FileDialogRecord;
        // The filter is written as NUL-terminated pairs: a display name, then its pattern.
        r.lpstrFilter = QStringLiteral("Palette (*.pal)") + QChar(0) + QStringLiteral("*.pal") + QChar(0);
        r.lpstrInitialDir = folder_;
        r.lpstrDefExt = QStringLiteral("pal");
        r.lpstrFile = QStringLiteral("NewPalette.pal");
        // OverwritePrompt makes the save dialog ask before an existing file is replaced.
        r.Flags = platform::ofn::Explorer | platform::ofn::LongNames | platform::ofn::OverwritePrompt
            | platform::ofn::HideReadOnly;
        const CommonDialog::FileDialogResult target = CommonDialog::ShowSaveDialog(this, true);
        // A cancelled dialog or an empty name writes nothing.
        if (!target.Cancelled && !target.FileName.isEmpty()) {
            platform::HourglassGuard busy;
            storePalette(target.FileName, bytes);
        }
        // The next caller of the shared settings starts from these cleared.
        r.lpstrFileTitle.clear();
        r.lpstrInitialDir.clear();
        r.lpstrDefExt.clear();
        r.Flags = 0;
    }
    // The list is rebuilt so that a newly saved file appears; the selected name stays selected
    // when it still exists.
    refreshList();
}

void PaletteDialog::defaultClicked()
{
    const int answer = platform::Prompter::instance().msgBox(QStringLiteral("You want the new palette to make default?"),
                                                             platform::mb::YesNo + platform::mb::Information,
                                                             QStringLiteral("Save Palette"));
    // Anything but Yes leaves the strip's palette alone.
    if (answer != platform::mb::Yes) return;
    const QString path = selectedPath();
    // A selection whose file has since disappeared is ignored silently, and the button stays
    // enabled.
    if (path.isEmpty() || !PaletteFiles::Exists(path)) return;
    // MakeDefault returns false when the copy fails; the user is told, and the strip's palette
    // stays as it was.
    if (!PaletteFiles::MakeDefault(path))
        platform::Prompter::instance().msgBox(QStringLiteral("The palette could not be made the default."),
                                              platform::mb::OKOnly + platform::mb::Exclamation,
                                              QStringLiteral("Save Palette"));
    refreshList();
    // Default stays off until another file is selected and read.
    cmdDefault_->setEnabled(false);
}
