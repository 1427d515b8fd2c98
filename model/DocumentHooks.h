#pragma once
// What the document model asks of the layers above it. The drawing canvas and
// the main window implement these and register themselves with Document at
// start; until they do (and in tests without them) the model skips the calls.
#include <QString>

class QWidget;

namespace platform {
class Surface;
}

// The drawing canvas (DrawControl).
struct CanvasHooks {
    virtual ~CanvasHooks() = default;
    // The drawing surface, whose user scale the canvas keeps equal to the
    // visible world window.
    virtual platform::Surface* PicCanvas() = 0;
    // Drops the current tool object without committing it and starts the tool
    // of the key; keys other than 1 and 2 also deselect all shapes.
    virtual void SelectTool(short Key) = 0;
    // The image file the picture tool places next.
    virtual QString Pattern() const = 0;
    virtual void SetPattern(const QString& v) = 0;
    // Repaints the surface from TheScene, selection marks included.
    virtual void Redraw() = 0;
    // A new TheScene and an empty Selection; with SelectPage the page-size dialog.
    virtual void NewDraw(bool SelectPage) = 0;
    // A new UndoList holding one snapshot of the drawing as it is.
    virtual void PrepareToEdit() = 0;
};

// The main window (MainWindow).
struct MainWindowHooks {
    virtual ~MainWindowHooks() = default;
    // Enables the arrange and transform commands for the current Selection and
    // Undo/Redo for the current UndoIndex.
    virtual void TheCanvas_EnableMenusForSelection() = 0;
    // Presses the arrow button and selects the canvas's select tool.
    virtual void SelectArrowTool() = 0;
    // Marks the drawing modified (IsDirty and the caption) without taking an
    // undo snapshot of its own, and offers Undo and Redo as the undo list
    // and a change not yet recorded in it allow.
    virtual void ShowModified() = 0;
};

// The system colour dialog.
struct ColorDialogHooks {
    virtual ~ColorDialogHooks() = default;
    // Shows the dialog starting at `colour`, owned by `owner`, centred on the
    // owner or on the screen. False when the user cancelled; otherwise
    // `colour` holds the choice.
    virtual bool ChooseColor(QWidget* owner, bool centreOnOwner, int& colour) = 0;
};
