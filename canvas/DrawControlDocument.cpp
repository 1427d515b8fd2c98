// The document commands: new, open and save of drawing files, the undo
// history's fresh start, the selection commands, stacking order, deleting,
// moving, locking, and the change notice to the host.
#include "canvas/DrawControl.h"

#include "canvas/CanvasToolWindows.h"
#include "canvas/DrawingFile.h"
#include "canvas/PageSizeDialog.h"
#include "canvas/PaintSlices.h"
#include "model/Geometry.h"
#include "model/PictureBlock.h"
#include "model/ShapeGroup.h"
#include "platform/dlg/Prompter.h"
#include "platform/rt/RuntimeError.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeWrapper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// "Error <n> <doing> file <name>." and the error's own text, as a critical box.
void ReportFileError(const QString& doing, const QString& name, const platform::RuntimeError& e)
{
    platform::Prompter::instance().msgBox(QStringLiteral("Error %1 %2 file %3.\r\n%4")
                                              .arg(QString::number(e.number), doing, name, e.description),
                                          platform::mb::OKOnly + platform::mb::Critical);
}

// Whether two names are of one file: the same file wherever both are there,
// else the same path.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// A page size from the page-size dialog, as a whole number of pixels.
int PageSizeOf(float v)
{
    const int n = canvas::Nearest(v);
    return std::clamp(n, DrawingFile::MinPageSize, DrawingFile::MaxPageSize);
}

} // namespace

// ---------------------------------------------------------------- change notice, selection

void DrawControl::Set_Dirty()
{
    emit SetDirty();
    emit EnableMenusForSelection();
}

void DrawControl::DeselectAll()
{
    Document::DeselectAll();
    ClearSelectionBox();
}

void DrawControl::ClearSelectionBox()
{
    XminBox = YminBox = XmaxBox = YmaxBox = 0;
}

void DrawControl::ForgetRemovedObj()
{
    if (Obj && !(Document::TheScene && Document::TheScene->SceneObjects.Contains(Obj))) {
        Obj = nullptr;
        ClearSelectionBox();
        // The Text and Bitmap menus were the removed shape's.
        ChangeMenu();
    }
}

void DrawControl::ForgetInteraction()
{
    // Nothing of the previous drawing stays selected, current, point-edited
    // or half drawn; a drawing tool stays armed, afresh. No paint of it
    // goes on either.
    m_Slices->GiveUp();
    if (Document::ToolObject) RestartTool();
    // A tool waiting for a dropper's pick with a shape half drawn comes
    // back afresh too.
    if (m_WaitingTool && m_WaitingTool->OwnPointCount() > 0) m_WaitingTool = nullptr;
    Obj = nullptr;
    DeselectAll();
    ForgetNodes();
    // No current shape: its Text and Bitmap menus go off.
    ChangeMenu();
}

void DrawControl::ChangeMenu()
{
    // Effects work on a picture's pixels: a picture kept as read, not shown
    // for a limit, has none to give.
    emit EnableMenuBitMap(Obj && Obj->TypeDraw() == 10 && !Obj->Picture().isNull());
    emit EnableMenuText(Obj && Obj->TypeDraw() == 6);
}

void DrawControl::SelectAllObject()
{
    if (!Document::TheScene) return;
    Document::TheScene->SelectAllObject();
    Redraw();
}

void DrawControl::UnSelectAllObject()
{
    if (!Document::TheScene) return;
    Document::TheScene->DeselectAllObject();
    Redraw();
}

void DrawControl::ChoiceColorForControl()
{
    emit ColorSelected(1, m_FillColor);
    emit ColorSelected(2, m_ForeColor);
}

void DrawControl::SetObjectOrder(int mOrder)
{
    // Nothing selected, nothing moves, and nothing counts as a change.
    if (!Document::TheScene || Document::Selection.IsEmpty()) return;
    Document::RecordPendingChange();
    const Document::ShapeCollection targets = Document::Selection;
    switch (mOrder) {
    case 0: Document::TheScene->MoveToFront(targets); break;
    case 1: Document::TheScene->MoveToBack(targets); break;
    case 2: Document::TheScene->MoveToFoward(targets); break;
    case 3: Document::TheScene->MoveToBackward(targets); break;
    default: break;
    }
    Set_Dirty();
    Redraw();
}

void DrawControl::DelObject()
{
    DeleteSelection();
}

void DrawControl::DeleteSelection()
{
    // An empty selection deletes nothing and is no change of the drawing.
    if (Document::Selection.IsEmpty()) return;
    Document::RecordPendingChange();
    Document::RemoveSelected();
    ForgetRemovedObj();
    Set_Dirty();
    Redraw();
}

// ---------------------------------------------------------------- new, open, save

void DrawControl::NewDraw(bool SelectPage)
{
    float w = float(m_CanvasWidth), h = float(m_CanvasHeight);
    QString image;
    int colour = m_BackColor;
    // The page is chosen first, so that Cancel keeps the drawing there is.
    if (SelectPage && PageSizeDialog::ShowForm(w, h, image, colour)) return;

    RedrawBatch batch(*this);
    ForgetInteraction();
    m_KeptPage.Forget();
    Document::TheScene = std::make_shared<ShapeGroup>();
    Document::Selection = Document::ShapeCollection();
    PrepareToEdit();
    if (SelectPage) {
        SetCanvasHeight(PageSizeOf(h));
        SetCanvasWidth(PageSizeOf(w));
        SetLockObject(false);
        SetBackColor(colour);
        ComputePageExtents();
        SetScaleFactor(1);
        emit ZoomChange();
    }
    SetFilename(QString());
    m_IncompleteFile.clear();
}

void DrawControl::PrepareToEdit()
{
    if (m_PicCanvas->ScaleMode() != 3) {
        m_PicCanvas->SetScaleMode(3);
        SetScaleFull(true);
    }
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    Document::SaveUndoState();
    emit EnableMenusForSelection();
    canvas::CanvasToolWindows::SelectListItem(m_Windows->icbDrawStyle, 1);
    canvas::CanvasToolWindows::SelectListItem(m_Windows->icbDrawWidth, 1);
}

bool DrawControl::SaveDraw(const QString& File_name, const QString& file_title)
{
    // What the limits left out of the drawing is still in its file: the
    // user decides whether to write over it.
    const bool overIncomplete = !m_IncompleteFile.isEmpty() && SameFile(File_name, m_IncompleteFile);
    if (overIncomplete &&
        platform::Prompter::instance().msgBox(
            QStringLiteral("%1 holds shapes that are not in the drawing:\r\n%2\r\n\r\nSaving over it removes them from "
                           "the file. Save over it anyway?")
                .arg(File_name, ShapeGroup::LimitsMessage(m_IncompleteLimits)),
            platform::mb::YesNo + platform::mb::Exclamation) != platform::mb::Yes)
        return false;
    try {
        RecordText scene;
        if (Document::TheScene)
            Document::TheScene->AppendSerialization(scene);
        else
            scene.Append(QLatin1StringView("Scene(\r\n  )"));
        DrawingFile::Write(File_name, m_CanvasWidth, m_CanvasHeight, m_BackColor, scene);
    } catch (const platform::RuntimeError& e) {
        ReportFileError(QStringLiteral("saving"), File_name, e);
        return false;
    } catch (const std::bad_alloc&) {
        ReportFileError(QStringLiteral("saving"), File_name, platform::RuntimeError(platform::err::OutOfMemory));
        return false;
    }
    m_Filename = File_name;
    m_FileTitle = file_title;
    Document::IsDirty = false;
    if (overIncomplete) m_IncompleteFile.clear();
    return true;
}

bool DrawControl::OpenDraw(const QString& File_name, const QString& file_title)
{
    // Everything is read and checked before the open drawing changes, so a
    // file that fails leaves the drawing, its page, its name and its undo
    // history as they were.
    DrawingFile::Contents contents;
    std::shared_ptr<ShapeGroup> scene;
    // Read with its pictures' blocks cut out of the text, which then holds
    // nothing large; where a block's mark went into other text than the
    // block's own item (a text that reads like a block), read again whole.
    bool cutBlocks = true;
    try {
        for (;;) {
            std::optional<PictureBlock::CutBlocks> cut;
            if (cutBlocks) cut.emplace();
            QString text = cut ? DrawingFile::Read(File_name, *cut) : DrawingFile::Read(File_name);
            if (!DrawingFile::Parse(std::move(text), contents)) {
                platform::Prompter::instance().msgBox(QStringLiteral("Error loading file %1.\r\nThis is not a Zorvan file.")
                                                          .arg(File_name),
                                                      platform::mb::OKOnly);
                return false;
            }
            scene = std::make_shared<ShapeGroup>();
            try {
                // The text goes once the shapes are read: it is not held
                // beside the undo snapshot and the drawing that follow.
                scene->TakeSerialization(std::move(contents.SceneValue));
            } catch (const PictureBlock::CutBlocks::NotTaken&) {
                cutBlocks = false;
                continue;
            }
            break;
        }
    } catch (const platform::RuntimeError& e) {
        ReportFileError(QStringLiteral("loading"), File_name, e);
        return false;
    } catch (const std::bad_alloc&) {
        ReportFileError(QStringLiteral("loading"), File_name, platform::RuntimeError(platform::err::OutOfMemory));
        return false;
    }

    RedrawBatch batch(*this);
    ForgetInteraction();
    m_KeptPage.Forget();
    if (contents.BackColor) SetBackColor(*contents.BackColor);
    if (contents.Width) SetCanvasWidth(*contents.Width);
    if (contents.Height) SetCanvasHeight(*contents.Height);
    m_IncompleteLimits = scene->ReadLimitsMet();
    m_IncompleteFile = m_IncompleteLimits.Any() ? File_name : QString();
    Document::TheScene = std::move(scene);
    Document::IsDirty = false;
    m_Filename = File_name;
    m_FileTitle = file_title;
    PrepareToEdit();
    ComputePageExtents();
    SetScaleFull(true);
    return true;
}
