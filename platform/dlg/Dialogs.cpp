/*
 * Shows the program's standard questions: opening and saving files, choosing a colour, and setting
 * up the printer or page. Dialogs::instance returns the implementation installed with install, or
 * a Qt implementation when none is. openFile and saveFile wrap the implementation's showOpen and
 * showSave: they ask the create or replace questions themselves and show the dialog again while
 * the user declines. Each Qt dialog is centred on its owner or screen the first time it is shown,
 * and file lists get icons and type names from file names only.
 */
#include "platform/dlg/Dialogs.h"

#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/rt/Conversions.h"
#include "platform/sys/SysColors.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace platform {

QPoint centredPosition(const QRect& area, const QSize& dialog)
{
    // For a 1920×1080 area at the origin and a 400×301 dialog, x is 960 - 200 = 760 and y is 540 -
    // 150.5 = 389.5, which rounds half to even to 390.
    const double x = area.left() + area.width() / 2.0 - dialog.width() / 2.0;
    const double y = area.top() + area.height() / 2.0 - dialog.height() / 2.0;
    return QPoint(int(rt::roundHalfEven(x)), int(rt::roundHalfEven(y)));
}

QStringList nameFilters(const QString& filter)
{
    // The filter is a description and a pattern list, separated by NUL characters, repeated in
    // pairs. For example, "Pictures", then "*.bmp; *.png", gives "Pictures (*.bmp *.png)". A
    // trailing unpaired part is ignored.
    const QStringList parts = filter.split(QChar(0));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // An empty description or an empty pattern list ends the list; pairs after it are dropped.
        if (description.isEmpty()) break;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';')) {
            const QString t = p.trimmed();
            if (!t.isEmpty()) patterns << t;
        }
        if (patterns.isEmpty()) break;
        out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

// ---------------------------------------------------------------- centring

namespace {

// The window's rectangle on the screen, frame included for top-level windows.
QRect screenRect(const QWidget* w)
{
    if (w->isWindow()) return w->frameGeometry();
    // A child widget has no frame, so its rectangle is its size placed at its mapped origin.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

class CentreOnShow : public QObject {
public:
    // Parented to the dialog, so the helper is deleted with the dialog even if the dialog is never
    // shown.
    CentreOnShow(QWidget* dialog, QWidget* owner, Placement placement)
        : QObject(dialog), dialog_(dialog), owner_(owner), placement_(placement)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            QRect area;
            // Centres on the owner's rectangle when asked to and the owner still exists; otherwise
            // centres on the owner's screen, then on the primary screen.
            if (placement_ == Placement::OnOwner && owner_) {
                area = screenRect(owner_);
            } else {
                QScreen* screen = owner_ ? owner_->screen() : nullptr;
                if (!screen) screen = QGuiApplication::primaryScreen();
                if (screen) area = screen->geometry();
            }
            // With no screen at all, the area stays invalid and the dialog keeps its position.
            if (area.isValid()) dialog_->move(centredPosition(area, dialog_->frameGeometry().size()));
            // Only the first showing is placed, as the user may move it afterwards.
            dialog_->removeEventFilter(this);
            deleteLater();
        }
        // Returns false so the Show event still reaches the dialog.
        return false;
    }

private:
    QPointer<QWidget> dialog_;
    // QPointer becomes null if the owner is destroyed before the dialog is shown.
    QPointer<QWidget> owner_;
    Placement placement_;
};

} // namespace

void centreWhenShown(QWidget* dialog, QWidget* owner, Placement placement)
{
    if (dialog) new CentreOnShow(dialog, owner, placement);
}

// ---------------------------------------------------------------- the shared questions

namespace {

// The implementation set by install; null means the Qt dialogs are used.
Dialogs* g_dialogs = nullptr;

QString defaultTitle(const FileRequest& r, bool save)
{
    if (!r.title.isEmpty()) return r.title;
    return save ? QStringLiteral("Save As") : QStringLiteral("Open");
}

// The folder of the first chosen file becomes the process's current folder,
// as callers open bare names relative to it.
void followFolder(const FileRequest& r, const FileResult& result)
{
    // The NoChangeDir flag leaves the current folder alone.
    if ((r.flags & ofn::NoChangeDir) || result.paths.isEmpty()) return;
    const QString folder = QFileInfo(result.paths.first()).absolutePath();
    if (QFileInfo(folder).isDir()) QDir::setCurrent(folder);
}

} // namespace

FileResult Dialogs::openFile(const FileRequest& request)
{
    FileRequest r = request;
    // Works on a copy, so a re-shown dialog can preselect the declined name without changing the
    // caller's request.
    for (;;) {
        FileResult result = showOpen(r);
        // Statuses other than Chosen, such as cancelled, are passed back unchanged.
        if (result.status != FileResult::Status::Chosen) return result;
        if (result.paths.isEmpty()) return FileResult::cancelled();
        if (r.flags & ofn::CreatePrompt) {
            QString missing;
            // Only the first missing file triggers the question.
            for (const QString& p : result.paths) {
                if (!QFileInfo::exists(p)) {
                    missing = p;
                    break;
                }
            }
            if (!missing.isEmpty()) {
                const QString text = QStringLiteral("%1 does not exist.\r\nDo you want to create it?")
                                         .arg(QFileInfo(missing).fileName());
                // Any answer other than Yes reopens the dialog with that file and the chosen
                // filter preselected. Yes returns the result with the file still missing.
                if (Prompter::instance().msgBox(text, mb::YesNo | mb::Exclamation, defaultTitle(r, false)) != mb::Yes) {
                    r.fileName = missing;
                    // Index 0 means the dialog had no filters, so the request's index is kept.
                    if (result.filterIndex > 0) r.filterIndex = result.filterIndex;
                    continue;
                }
            }
        }
        followFolder(r, result);
        return result;
    }
}

FileResult Dialogs::saveFile(const FileRequest& request)
{
    FileRequest r = request;
    for (;;) {
        FileResult result = showSave(r);
        if (result.status != FileResult::Status::Chosen) return result;
        if (result.paths.isEmpty()) return FileResult::cancelled();
        // Only the first path is checked for replacing.
        const QString& path = result.paths.first();
        if ((r.flags & ofn::OverwritePrompt) && QFileInfo::exists(path)) {
            const QString text = QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                     .arg(QFileInfo(path).fileName());
            if (Prompter::instance().msgBox(text, mb::YesNo | mb::Exclamation, defaultTitle(r, true)) != mb::Yes) {
                r.fileName = path;
                if (result.filterIndex > 0) r.filterIndex = result.filterIndex;
                continue;
            }
        }
        followFolder(r, result);
        return result;
    }
}

Dialogs& Dialogs::instance()
{
    // The Qt implementation is built on the first call, even when another one is installed.
    static QtDialogs qt;
    return g_dialogs ? *g_dialogs : qt;
}

Dialogs* Dialogs::install(Dialogs* dialogs)
{
    Dialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    // Returns the previous implementation so the caller can put it back.
    return previous;
}

// ---------------------------------------------------------------- Qt dialogs

namespace {

// Icons and type names from a file's name and kind alone, never from its
// contents. Qt's own provider reads the first bytes of each file it lists to
// name its type, on the thread that runs the dialog: a file whose read never
// returns (the kernel log under /proc, a file on a stalled network share)
// froze the program for good as soon as its folder was shown.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    // Also skips custom folder icons, which would otherwise be read from each folder.
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(const QFileInfo& info) const override
    {
        // A root gets the drive icon and a folder the folder icon. A file gets the themed icon for
        // its name's type, then the generic one, then the plain file icon.
        if (info.isRoot()) return QFileIconProvider::icon(Drive);
        if (info.isDir()) return QFileIconProvider::icon(Folder);
        const QIcon plain = QFileIconProvider::icon(File);
        const QMimeType mime = byName(info);
        if (!mime.isValid()) return plain;
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), plain));
    }

    QString type(const QFileInfo& info) const override
    {
        const auto tr = [](const char* text) { return QGuiApplication::translate("QAbstractFileIconProvider", text); };
        if (info.isRoot()) return tr("Drive");
        if (info.isDir()) return tr("Folder");
        if (info.isFile()) {
            const QMimeType mime = byName(info);
            // A type without a description is shown by its name; a file matching no type is named
            // by its suffix, for example "txt File".
            if (mime.isValid()) return mime.comment().isEmpty() ? mime.name() : mime.comment();
            return info.suffix().isEmpty() ? tr("File") : tr("%1 File").arg(info.suffix());
        }
        // isFile and isDir follow links, so this branch is reached only by links that lead to
        // neither, such as a broken link.
        if (info.isSymLink()) return tr("Shortcut");
        return tr("Unknown");
    }

private:
    static QMimeType byName(const QFileInfo& info)
    {
        // Guesses from the name alone; the first match is used, and no match gives an invalid
        // type.
        const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
        return types.isEmpty() ? QMimeType() : types.first();
    }
};

FileResult runFileDialog(const FileRequest& r, bool save)
{
    // Declared first: the dialog's file list uses it until the dialog is gone.
    NameOnlyIconProvider icons;
    QFileDialog dlg(r.owner);
    // Qt's own dialog is required here; a native dialog would not use the icon provider set next.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setIconProvider(&icons);
    // The replace question is asked by Dialogs::saveFile, only when the flags want it.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dlg.setFileMode(QFileDialog::AnyFile);
    else if (r.flags & ofn::AllowMultiSelect)
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else if (r.flags & ofn::FileMustExist)
        dlg.setFileMode(QFileDialog::ExistingFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setWindowTitle(defaultTitle(r, save));

    const QStringList filters = nameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1; an index outside the list selects the first filter, so 3 with
        // two filters gives 1.
        const int i = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex : 1;
        dlg.selectNameFilter(filters[i - 1]);
    }
    // A start folder that does not exist is ignored, and the dialog opens where it would by
    // default.
    if (!r.initialDir.isEmpty() && QFileInfo(r.initialDir).isDir()) dlg.setDirectory(r.initialDir);
    if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    centreWhenShown(&dlg, r.owner, r.placement);

    if (dlg.exec() != QDialog::Accepted) return FileResult::cancelled();
    const QStringList paths = dlg.selectedFiles();
    if (paths.isEmpty()) return FileResult::cancelled();
    int index = 0;
    if (!filters.isEmpty()) {
        // Turned back into an index counting from 1; a filter not found in the list counts as the
        // first.
        index = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (index == 0) index = 1;
    }
    return FileResult::chosen(paths, index);
}

} // namespace

FileResult QtDialogs::showOpen(const FileRequest& request)
{
    return runFileDialog(request, false);
}

FileResult QtDialogs::showSave(const FileRequest& request)
{
    return runFileDialog(request, true);
}

std::optional<int> QtDialogs::chooseColour(const ColourRequest& request, std::array<int, 16>& custom)
{
    QColor initial = sys::toQColor(request.initial);
    // A colour that does not convert starts the dialog on black.
    if (!initial.isValid()) initial = Qt::black;
    QColorDialog dlg(initial, request.owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    // Qt keeps one shared set of custom colours for all colour dialogs; the caller's 16 are loaded
    // into it first, and invalid ones become white.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
        const QColor c = sys::toQColor(custom[size_t(i)]);
        QColorDialog::setCustomColor(i, c.isValid() ? c : QColor(Qt::white));
    }
    centreWhenShown(&dlg, request.owner, request.placement);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Copied back even when cancelled, so the caller keeps custom colours edited before
    // cancelling.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        custom[size_t(i)] = sys::fromQColor(QColorDialog::customColor(i));
    if (!ok) return std::nullopt;
    const int chosen = sys::fromQColor(dlg.selectedColor());
    // A negative converted colour is returned as 0.
    return chosen < 0 ? 0 : chosen;
}

bool QtDialogs::printSetup(QWidget* owner, Placement placement, Printer& printer, int flags)
{
    QPrinter qp(QPrinter::HighResolution);
    // The dialog edits a copy of the printer's settings, which are taken back only on OK, so
    // cancelling leaves the printer unchanged.
    printer.applyTo(qp);
    QPrintDialog dlg(&qp, owner);
    // With this flag, the print-to-file choice is turned off.
    if (flags & pd::DisablePrintToFile) dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    centreWhenShown(&dlg, owner, placement);
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.takeFrom(qp);
    return true;
}

bool QtDialogs::pageSetup(QWidget* owner, Placement placement, Printer& printer)
{
    QPrinter qp(QPrinter::HighResolution);
    // As in printSetup, the page settings reach the printer only when the dialog is accepted.
    printer.applyTo(qp);
    QPageSetupDialog dlg(&qp, owner);
    centreWhenShown(&dlg, owner, placement);
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.takeFrom(qp);
    return true;
}

}
