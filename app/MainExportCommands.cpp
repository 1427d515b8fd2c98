// The File menu's way out of and into the program: Export in seven formats
// (five image formats, a Windows metafile, CNC coordinate text), Import of a
// picture through the picture tool, Printer setup and Print.
#include "app/MainWindow.h"

#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "panels/ImageToolbar.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/Cursors.h"
#include "services/CommonDialog.h"
#include "services/Helpers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

constexpr int kHideReadOnly = 0x4;
constexpr int kOverwritePrompt = 0x2;

// The export dialog's filter entries, in the order of their index, and the
// extension each gives the file.
struct ExportFormat {
    const char* description;
    const char* extension;
};
const ExportFormat kExportFormats[] = {
    {"Bitmap Files (*.bmp)", "bmp"},
    {"Graphics Interchange Format(*.gif)", "gif"},
    {"Tagged Image Format(*.tif)", "tif"},
    {"Portable Network Graphics(*.png)", "png"},
    {"Joint Photographic Experts Group(*.jpg)", "jpg"},
    {"Metafiles (*.wmf)", "wmf"},
    {"Ascii file CNC Torlix(*.txt)", "txt"},
};
constexpr int kMetafileIndex = 6;
constexpr int kCncIndex = 7;

QString ExportFilter()
{
    QString filter;
    for (const ExportFormat& f : kExportFormats)
        filter += QString::fromLatin1(f.description) + QChar(0) + QStringLiteral("*.") + QString::fromLatin1(f.extension) +
                  QChar(0);
    return filter;
}

// A folder of the per-user data folder, made when it is missing so the file
// dialogs open there.
QString DataFolder(const QString& name)
{
    const QString folder = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), name);
    QDir().mkpath(folder);
    return folder;
}

// The file the export writes: the chosen folder and base name with the
// extension of the chosen format (a typed extension is replaced).
QString ExportTarget(const QString& chosen, int index)
{
    QString drive, dir, fileName, baseName, extension;
    Helpers::SplitPath(chosen, drive, dir, fileName, baseName, extension);
    QString folder = dir;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    return folder + baseName + u'.' + QString::fromLatin1(kExportFormats[index - 1].extension);
}

bool AgreesToReplace(const QString& target)
{
    if (!QFileInfo::exists(target)) return true;
    const QString text =
        QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(QFileInfo(target).fileName());
    return platform::Prompter::instance().msgBox(text, platform::mb::YesNo + platform::mb::Exclamation,
                                                 QStringLiteral("Export")) == platform::mb::Yes;
}

} // namespace

void MainWindow::BuildExportCommands()
{
    const auto on = [this](const char* name, std::function<void()> handler) {
        const QString key = QString::fromLatin1(name);
        m_Commands.insert(key, handler);
        if (QAction* item = m_Items.value(key))
            connect(item, &QAction::triggered, this, [this, handler] {
                if (!m_EffectRunning) handler();
            });
    };
    on("mnuFileSaveBitmap", [this] { mnuFileSaveBitmap_Click(); });
    on("mnuImport", [this] { mnuImport_Click(); });
    on("mnuprint", [this] { mnuprint_Click(); });
    on("mnuprintersetup", [this] { mnuprintersetup_Click(); });
    // "Export Metafile" stays hidden: Export writes metafiles.
}

void MainWindow::mnuFileSaveBitmap_Click()
{
    CommonDialog::OPENFILENAME& r = CommonDialog::FileDialogRecord;
    r.lpstrFile.clear();
    r.lpstrFileTitle.clear();
    r.lpstrFilter = ExportFilter();
    r.Flags = kHideReadOnly;
    r.lpstrInitialDir = DataFolder(QStringLiteral("Export"));
    r.lpstrDefExt = QStringLiteral("bmp");

    // The dialog's own question would be about the name as typed; the file
    // written gets the format's extension, so that is the one asked about.
    QString target;
    int index = 1;
    for (;;) {
        const CommonDialog::FileDialogResult chosen = CommonDialog::ShowSaveDialog(this, true);
        if (chosen.Cancelled || chosen.FileName.isEmpty()) return;
        index = r.nFilterIndex >= 1 && r.nFilterIndex <= int(std::size(kExportFormats)) ? r.nFilterIndex : 1;
        target = ExportTarget(chosen.FileName, index);
        if (AgreesToReplace(target)) break;
        r.lpstrFile = target;
    }

    // The export runs alone: no other command of the window meanwhile.
    const QScopedValueRollback<bool> alone(m_EffectRunning, true);
    platform::HourglassGuard busy;
    if (index == kMetafileIndex)
        TheCanvas->FileExport(target);
    else if (index == kCncIndex)
        TheCanvas->FileExportCnc(target);
    else
        TheCanvas->FileExportBitmap(target);
}

void MainWindow::mnuImport_Click()
{
    CommonDialog::OPENFILENAME& r = CommonDialog::FileDialogRecord;
    r.lpstrFile.clear();
    r.lpstrFileTitle.clear();
    r.lpstrFilter = QStringLiteral("Bitmap Files (*.bmp,*.gif,*.tif,*.png,*.jpg,*.wmf)") + QChar(0) +
                    QStringLiteral("*.bmp;*.gif;*.tif;*.png;*.jpg;*.wmf;*.emf") + QChar(0);
    r.nFilterIndex = 1;
    r.Flags = kHideReadOnly;
    r.lpstrInitialDir = DataFolder(QStringLiteral("Object"));
    r.lpstrDefExt = QStringLiteral("bmp");
    const CommonDialog::FileDialogResult chosen = CommonDialog::ShowOpenDialog(this, true);
    if (chosen.Cancelled || chosen.FileName.isEmpty()) return;
    QString folder = chosen.Path;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    // Whether the file is a picture shows when the shape is placed: a file
    // that cannot be read is reported then and adds nothing.
    TheCanvas->ImportPicture(folder + chosen.FileName);
}

void MainWindow::mnuprint_Click()
{
    // Without a printer the page goes to a PDF file the user names.
    const QString previous = platform::Printer::pdfOutput();
    const bool askForFile = platform::Printer::printers().isEmpty() && previous.isEmpty();
    if (askForFile) {
        CommonDialog::OPENFILENAME& r = CommonDialog::FileDialogRecord;
        r.lpstrFile.clear();
        r.lpstrFileTitle.clear();
        r.lpstrFilter = QStringLiteral("PDF Files (*.pdf)") + QChar(0) + QStringLiteral("*.pdf") + QChar(0);
        r.nFilterIndex = 1;
        r.Flags = kHideReadOnly | kOverwritePrompt;
        r.lpstrInitialDir = DataFolder(QStringLiteral("Export"));
        r.lpstrDefExt = QStringLiteral("pdf");
        const CommonDialog::FileDialogResult chosen = CommonDialog::ShowSaveDialog(this, true);
        if (chosen.Cancelled || chosen.FileName.isEmpty()) return;
        platform::Printer::setPdfOutput(chosen.FileName);
    }
    {
        // The print runs alone: no other command of the window meanwhile.
        const QScopedValueRollback<bool> alone(m_EffectRunning, true);
        TheCanvas->PrintDraw();
    }
    if (askForFile) platform::Printer::setPdfOutput(previous);
}

void MainWindow::mnuprintersetup_Click()
{
    if (platform::Printer::printers().isEmpty()) return;
    try {
        platform::Printer& printer = platform::Printer::current();
        if (Document::PrinterOrientation > 0) printer.SetOrientation(Document::PrinterOrientation);
        const CommonDialog::PageSetupResult r = CommonDialog::ShowPageSetupDialog(this, true);
        if (r.DevMode.dmOrientation > 0) {
            Document::PrinterOrientation = r.DevMode.dmOrientation;
            platform::Printer::current().SetOrientation(r.DevMode.dmOrientation);
        }
    } catch (const platform::RuntimeError& e) {
        // A setting the printer cannot take keeps the one it had.
        platform::Prompter::instance().msgBox(e.description, platform::mb::OKOnly + platform::mb::Critical,
                                              QStringLiteral("Printing"));
    }
}
