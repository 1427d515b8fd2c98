// The document as the user sees it: new, open, save and save as, the save
// question, the window caption and its change mark, the recent files, and
// undo and redo over the drawing's snapshots.
#include "app/MainWindow.h"

#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "model/PictureBlock.h"
#include "model/ShapeGroup.h"
#include "panels/ImageToolbar.h"
#include "platform/dlg/Prompter.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Cursors.h"
#include "services/CommonDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

constexpr int kMaxRecentFiles = 4;
// The open dialog's flags; the save dialog also asks before replacing a file.
constexpr int kHideReadOnly = 0x4;
constexpr int kOverwritePrompt = 0x2;

} // namespace

// ---------------------------------------------------------------- save question, caption

bool MainWindow::QuerySaveChanges()
{
    if (!Document::IsDirty) return true;
    switch (platform::Prompter::instance().msgBox(
        QStringLiteral("The data has been modified. Do you want to save the changes?"),
        platform::mb::YesNoCancel + platform::mb::Information)) {
    case platform::mb::Yes:
        mnuFileSave_Click();
        return !Document::IsDirty;
    case platform::mb::No: return true;
    default: return false;
    }
}

void MainWindow::SetCaption(bool changed)
{
    setWindowTitle(QStringLiteral("Quorvel") + (changed ? QStringLiteral("*[") : QStringLiteral(" [")) +
                   TheCanvas->FileTitle() + QStringLiteral("]"));
}

void MainWindow::SetDocumentName(const QString& name, const QString& title)
{
    TheCanvas->SetFilename(name);
    TheCanvas->SetFileTitle(title);
    m_Items.value(QStringLiteral("mnuFileSave"))->setEnabled(!TheCanvas->FileTitle().isEmpty());
    SetCaption(false);
    if (!TheCanvas->Filename().isEmpty()) AddRecentFile(TheCanvas->Filename());
}

void MainWindow::MarkModified()
{
    if (!Document::IsDirty) SetCaption(true);
    Document::SaveUndoState();
    Document::IsDirty = true;
}

void MainWindow::ShowModified()
{
    // A committed shape has taken its own snapshot already. The model and
    // the canvas set IsDirty before they call this, so the caption cannot
    // wait for a clean state: a changed drawing always shows the mark.
    SetCaption(true);
    Document::IsDirty = true;
    // A change without a snapshot offers Undo and ends what Redo offered.
    EnableUndoRedo();
}

// ---------------------------------------------------------------- file commands

void MainWindow::PrepareDrawingDialog()
{
    CommonDialog::OPENFILENAME& r = CommonDialog::FileDialogRecord;
    r.lpstrFilter = QStringLiteral("Quorvel Files (*.qrvl)") + QChar(0) + QStringLiteral("*.qrvl") + QChar(0);
    r.nFilterIndex = 1;
    r.lpstrInitialDir = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Samples"));
    r.lpstrDefExt.clear();
    r.lpstrFile.clear();
    r.lpstrFileTitle.clear();
}

void MainWindow::mnuFileNew_Click()
{
    if (!QuerySaveChanges()) return;
    const auto sceneBefore = Document::TheScene;
    TheCanvas->NewDraw(true);
    // Cancel in the page-size dialog keeps the drawing there is, and its name.
    if (Document::TheScene == sceneBefore) return;
    SetDocumentName(QString(), QString());
    Document::IsDirty = false;
    TheCanvas->SetScaleFull();
    TheCanvas->PrepareToEdit();
    TheCanvas_EnableMenusForSelection();
}

void MainWindow::mnuFileOpen_Click()
{
    // The drawing there is goes only after the user has been asked.
    if (!QuerySaveChanges()) return;
    PrepareDrawingDialog();
    CommonDialog::FileDialogRecord.Flags = kHideReadOnly;
    const CommonDialog::FileDialogResult r = CommonDialog::ShowOpenDialog(this, true);
    if (r.Cancelled || r.FileName.isEmpty()) return;
    platform::HourglassGuard busy;
    QString folder = r.Path;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    OpenDraw(folder + r.FileName, r.FileName);
}

void MainWindow::OpenDraw(const QString& name, const QString& title)
{
    platform::HourglassGuard busy;
    if (TheCanvas->OpenDraw(name, title)) {
        SetDocumentName(name, title);
        TheCanvas_EnableMenusForSelection();
    }
}

void MainWindow::mnuFileSave_Click()
{
    if (TheCanvas->Filename().isEmpty()) {
        mnuFileSaveAs_Click();
        return;
    }
    platform::HourglassGuard busy;
    if (TheCanvas->SaveDraw(TheCanvas->Filename(), TheCanvas->FileTitle()))
        SetDocumentName(TheCanvas->Filename(), TheCanvas->FileTitle());
}

void MainWindow::mnuFileSaveAs_Click()
{
    PrepareDrawingDialog();
    CommonDialog::FileDialogRecord.lpstrDefExt = QStringLiteral("qrvl");
    // Replacing a file that is there is asked about first.
    CommonDialog::FileDialogRecord.Flags = kHideReadOnly | kOverwritePrompt;
    const CommonDialog::FileDialogResult r = CommonDialog::ShowSaveDialog(this, true);
    if (r.Cancelled || r.FileName.isEmpty()) return;
    platform::HourglassGuard busy;
    const QString path = r.FileName;
    if (TheCanvas->SaveDraw(path, path)) SetDocumentName(TheCanvas->Filename(), TheCanvas->FileTitle());
}

void MainWindow::mnuFileMRU_Click(int index)
{
    if (index < 1 || index > RecentFiles.size()) return;
    // The entry the user chose: saving an untitled drawing first puts its
    // new name at the top of the list and moves every entry down.
    const QString path = RecentFiles.at(index - 1);
    // A shape its drawing tool still holds is a change, as for Open.
    CommitHeldShape();
    if (!QuerySaveChanges()) return;
    platform::HourglassGuard busy;
    QString title = path;
    const int slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash >= 0) title = path.mid(slash + 1);
    OpenDraw(path, title);
    TheCanvas->Redraw();
}

// ---------------------------------------------------------------- recent files

void MainWindow::AddRecentFile(const QString& path)
{
    for (int i = RecentFiles.size() - 1; i >= 0; --i)
        if (RecentFiles.at(i) == path) RecentFiles.removeAt(i);
    RecentFiles.prepend(path);
    while (RecentFiles.size() > kMaxRecentFiles) RecentFiles.removeAt(kMaxRecentFiles);
    for (int i = 1; i <= kMaxRecentFiles; ++i)
        platform::sys::Settings::save(QStringLiteral("MRU"), QString::number(i),
                                      i <= RecentFiles.size() ? RecentFiles.at(i - 1) : QString());
    ShowRecentFiles();
}

void MainWindow::ShowRecentFiles()
{
    m_Items.value(QStringLiteral("mnuFileMRU0"))->setVisible(!RecentFiles.isEmpty());
    QMenu* file = m_Menus.value(QStringLiteral("mnuFile"));
    for (int i = 1; i <= RecentFiles.size(); ++i) {
        const QString name = QStringLiteral("mnuFileMRU%1").arg(i);
        QAction* item = m_Items.value(name);
        if (!item) {
            item = file->addAction(QString());
            item->setObjectName(name);
            connect(item, &QAction::triggered, this, [this, i] { mnuFileMRU_Click(i); });
            m_Items.insert(name, item);
        }
        // "&&" keeps an ampersand in a path from becoming an access key.
        item->setText(QStringLiteral("&%1 ").arg(i) + QString(RecentFiles.at(i - 1)).replace(u'&', QStringLiteral("&&")));
        item->setVisible(true);
    }
}

void MainWindow::LoadRecentFiles()
{
    RecentFiles.clear();
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        const QString v = platform::sys::Settings::get(QStringLiteral("MRU"), QString::number(i));
        if (!v.isEmpty()) RecentFiles.append(v);
    }
    ShowRecentFiles();
}

// ---------------------------------------------------------------- undo and redo

namespace {

// Makes the drawing what snapshot `index` holds. Only the records that differ
// from the drawing's are read again; the other shapes stay as they are.
void RestoreSnapshot(DrawControl* canvas, int index)
{
    platform::HourglassGuard busy;
    // The drawing becomes another: nothing may stay selected, current or
    // half drawn, and a drawing tool the user chose draws on.
    canvas->ForgetInteraction();
    // The snapshot holds only pictures the drawing held: it may decode as
    // many pixels as they took, beyond the budget of a text from outside.
    PictureBlock::Reading pictures(
        std::max<std::int64_t>(PictureBlock::DefaultReadingPixels(), Document::UndoList->PicturePixels()));
    Document::TheScene->RestoreSnapshot(*Document::UndoList, index);
    Document::ChangedSinceSnapshot = false;
}

} // namespace

void MainWindow::EnableUndoRedo()
{
    const bool undo = Document::CanUndo();
    const bool redo = Document::CanRedo();
    EnableItem(QStringLiteral("mnuEditUndo"), undo);
    EnableItem(QStringLiteral("mnuEditRedo"), redo);
    editToolbar->EnableButton(9, undo);
    editToolbar->EnableButton(10, redo);
}

void MainWindow::UndoStep()
{
    if (!Document::CanUndo()) return;
    // A change that took no snapshot of its own is recorded first, so that
    // Undo returns to the snapshot before it and Redo brings it back.
    Document::RecordPendingChange();
    // A memory budget that holds a single snapshot leaves nothing to go back to.
    if (Document::UndoIndex > 1) {
        --Document::UndoIndex;
        RestoreSnapshot(TheCanvas, Document::UndoIndex);
    }
    // The drawing differs from what was saved: the user must be asked on close.
    ShowModified();
    TheCanvas_EnableMenusForSelection();
    TheCanvas->Redraw();
}

void MainWindow::RedoStep()
{
    if (!Document::CanRedo()) return;
    ++Document::UndoIndex;
    RestoreSnapshot(TheCanvas, Document::UndoIndex);
    ShowModified();
    TheCanvas_EnableMenusForSelection();
    TheCanvas->Redraw();
}

void MainWindow::CancelObject()
{
    Document::ToolObject = nullptr;
    SelectArrowTool();
}
