#include "model/Document.h"

#include "model/ShapeGroup.h"

#include <algorithm>

#include "platform/ui/Surface.h"

namespace Document {

namespace {

CanvasHooks* g_canvas = nullptr;
MainWindowHooks* g_mainWindow = nullptr;
ColorDialogHooks* g_colorDialog = nullptr;

// Applies a setter to every shape of Selection that is selected or in point editing.
template <class F>
void forSelected(F&& set)
{
    const ShapeCollection targets = Selection;
    for (const ShapePtr& s : targets) {
        if (s && (s->Selected() || s->EditPoint())) set(*s);
    }
}

} // namespace

void SetCanvasHooks(CanvasHooks* canvas)
{
    g_canvas = canvas;
}

void SetMainWindowHooks(MainWindowHooks* mainWindow)
{
    g_mainWindow = mainWindow;
}

void SetColorDialogHooks(ColorDialogHooks* dialog)
{
    g_colorDialog = dialog;
}

CanvasHooks* TheCanvas()
{
    return g_canvas;
}

MainWindowHooks* MainWindow()
{
    return g_mainWindow;
}

// ---------------------------------------------------------------- selection

void DeselectAll()
{
    const ShapeCollection old = Selection;
    for (const ShapePtr& s : old) {
        if (!s) continue;
        if (s->Selected()) s->SetSelected(false);
        if (s->EditPoint()) s->SetEditPoint(false);
    }
    Selection = ShapeCollection();
}

void SelectObject(const ShapePtr& shape)
{
    if (!shape || shape->Selected()) return;
    Selection.Add(shape);
    shape->SetSelected(true);
}

void SelectForEdit(const ShapePtr& shape)
{
    if (!shape || shape->EditPoint()) return;
    Selection.Add(shape);
    shape->SetEditPoint(true);
}

void DeselectObject(const ShapePtr& shape)
{
    if (!shape) return;
    if (const int i = Selection.IndexOf(shape)) Selection.Remove(i);
    shape->SetSelected(false);
}

void ForgetRemovedShapes()
{
    for (int i = Selection.Count(); i >= 1; --i) {
        const ShapePtr s = Selection.Item(i);
        if (TheScene && TheScene->SceneObjects.Contains(s)) continue;
        Selection.Remove(i);
        if (s) {
            s->SetSelected(false);
            s->SetEditPoint(false);
        }
    }
}

// ---------------------------------------------------------------- commit and undo

void AddObject(const ShapePtr& shape)
{
    if (!shape || !TheScene) return;
    RecordPendingChange();
    TheScene->SceneObjects.Add(shape);
    ToolObject = nullptr;
    DeselectAll();
    if (g_mainWindow) g_mainWindow->SelectArrowTool();
    SaveUndoState();
    // After the snapshot, so that Undo is offered for the new shape at once.
    if (g_mainWindow) g_mainWindow->TheCanvas_EnableMenusForSelection();
    if (g_canvas) g_canvas->Redraw();
    // A new shape is a change the user must not lose on close.
    IsDirty = true;
    if (g_mainWindow) g_mainWindow->ShowModified();
}

void RemoveSelected()
{
    if (Selection.IsEmpty()) return;
    if (TheScene) TheScene->RemoveObjects(Selection);
    DeselectAll();
}

ShapePtr FindObjectAt(float x, float y)
{
    return TheScene ? TheScene->FindObjectAt(x, y) : nullptr;
}

void SaveUndoState()
{
    if (!UndoList || !TheScene) return;
    // The redo entries after the current one go.
    const int keep = std::max<int>(UndoIndex, 0);
    UndoList->Truncate(keep);
    TheScene->AddSnapshotTo(*UndoList);
    UndoList->NotePicturePixels(TheScene->PicturePixels());
    if (UndoList->Count() > MaxUndoStates) UndoList->RemoveFirst(UndoStatesDropped);
    // Memory decides before the count does: a large drawing keeps fewer steps.
    // The pictures the drawing holds now are held whatever the history
    // keeps: they are not the history's to pay for.
    while (UndoList->Count() > 1 && UndoList->Bytes() - UndoList->LatestBlockBytes() > UndoList->Budget())
        UndoList->RemoveFirst(1);
    UndoIndex = static_cast<short>(UndoList->Count());
    ChangedSinceSnapshot = false;
}

void NoteChangeWithoutSnapshot()
{
    ChangedSinceSnapshot = true;
    if (UndoList && UndoIndex >= 1) UndoList->Truncate(UndoIndex);
}

void RecordPendingChange()
{
    if (ChangedSinceSnapshot) SaveUndoState();
}

bool CanUndo()
{
    if (!UndoList) return false;
    return UndoIndex > 1 || (ChangedSinceSnapshot && UndoIndex >= 1);
}

bool CanRedo()
{
    return UndoList && UndoIndex < UndoList->Count();
}

std::shared_ptr<UndoHistory> NewUndoList()
{
    auto list = std::make_shared<UndoHistory>();
    list->SetBudget(UndoHistory::BudgetFromSettings());
    return list;
}

// ---------------------------------------------------------------- selection styles

void SetSelectionFillColor(int colour, short which)
{
    forSelected([&](Shape& s) {
        if (which == 1)
            s.SetFillColor(colour);
        else
            s.SetFillColor2(colour);
    });
}

void SetSelectionForeColor(int colour)
{
    forSelected([&](Shape& s) { s.SetForeColor(colour); });
}

void SetSelectionFillStyle(short fillStyle)
{
    forSelected([&](Shape& s) { s.SetFillStyle(fillStyle); });
}

void SetSelectionBlend(short blend)
{
    forSelected([&](Shape& s) { s.SetBlend(blend); });
}

void SetSelectionDrawWidth(short width)
{
    forSelected([&](Shape& s) { s.SetDrawWidth(width); });
}

void SetSelectionDrawStyle(short drawStyle)
{
    forSelected([&](Shape& s) { s.SetDrawStyle(drawStyle); });
}

void SetSelectionPattern(const QString& pattern)
{
    forSelected([&](Shape& s) { s.SetPattern(pattern); });
}

void SetSelectionGradient(short gradient)
{
    forSelected([&](Shape& s) { s.SetGradient(gradient); });
}

// ---------------------------------------------------------------- text and colour

bool IsDrawingText(const QString& text)
{
    static const char* const names[] = {"Polygon", "Polyline", "Scribble", "FreePolygon", "RectAngle", "Picture",
                                        "PolyDraw", "Ellipse", "TextFrame", "TextPath", "Text"};
    for (const char* n : names) {
        if (text.contains(QLatin1StringView(n), Qt::CaseSensitive)) return true;
    }
    return false;
}

bool PickColor(QWidget* owner, int& colour)
{
    if (!g_colorDialog) return false;
    int chosen = colour;
    if (!g_colorDialog->ChooseColor(owner, false, chosen)) return false;
    colour = chosen;
    return true;
}

void PickBackColor(platform::Surface* pic)
{
    if (!pic) return;
    // The dialog starts at the surface's colour, owned by the surface and
    // centred on the screen; cancel leaves the colour alone.
    // A system colour is offered as the colour it stands for.
    int colour = platform::resolveColour(pic->BackColor());
    if (colour < 0) colour = 0;
    if (PickColor(pic, colour)) pic->SetBackColor(colour);
}

}
