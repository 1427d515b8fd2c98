#pragma once
// The state of the open drawing and the operations that several parts of the
// program share on it: the selection, committing a finished shape, removing
// the selection, the shape at a point, undo snapshots and the style setters.
// The canvas, the shape classes, the main window and dialogs read and write
// these variables directly.
#include "model/Collection.h"
#include "model/DocumentHooks.h"
#include "model/Shape.h"
#include "model/UndoHistory.h"

#include <QString>
#include <memory>

class ShapeGroup;
class QWidget;

namespace Document {

using ShapePtr = std::shared_ptr<Shape>;
using ShapeCollection = Collection<ShapePtr>;

// ---- Document state; zero, False or no object until the canvas starts a drawing ----

// The document root; the canvas makes a new one for every new drawing.
inline std::shared_ptr<ShapeGroup> TheScene;
// The shape the current drawing tool is making, or none.
inline ShapePtr ToolObject;
// The shapes that are selected or in node editing, in the order they were added.
inline ShapeCollection Selection;
// View scale, 1 = 100 %.
inline float ZoomFactor = 0;
// Undo snapshots, oldest first: the root's whole record text, the text of
// unchanged shapes shared between them. None until the canvas prepares a
// drawing for editing.
inline std::shared_ptr<UndoHistory> UndoList;
// 1-based position of the current snapshot; 0 when there is none.
inline short UndoIndex = 0;
// The drawing changed after the current snapshot by a change that takes no
// snapshot of its own (pen, fill, blend, lock, fill rule, node commands, text
// edits). Undo records it before it steps back, so that Redo brings it back.
inline bool ChangedSinceSnapshot = false;
// The visible world window in page pixels.
inline int ViewXmin = 0;
inline int ViewXmax = 0;
inline int ViewYmin = 0;
inline int ViewYmax = 0;
// Page unit shown to the user: 3 pixels, 5 inches, 6 millimetres.
inline short UnitScaleMode = 0;
// Printer orientation kept between print set-ups.
inline short PrinterOrientation = 0;
inline bool SymbolsShown = false;
// The drawing has unsaved changes.
inline bool IsDirty = false;
// Outline-only view.
inline bool Wireframe = false;

// ---- The layers above register here at start (nullptr unregisters) ----

void SetCanvasHooks(CanvasHooks* canvas);
void SetMainWindowHooks(MainWindowHooks* mainWindow);
void SetColorDialogHooks(ColorDialogHooks* dialog);
// The main window's drawing canvas, or nullptr before it registered.
CanvasHooks* TheCanvas();
MainWindowHooks* MainWindow();

// ---- Selection ----

// Clears Selected and EditPoint of every shape in Selection and empties it.
void DeselectAll();
// Appends the shape and sets Selected, unless it is Selected already.
void SelectObject(const ShapePtr& shape);
// Appends the shape and sets EditPoint, unless it is in point editing already.
void SelectForEdit(const ShapePtr& shape);
// Removes the first occurrence of the shape from Selection; clears Selected in any case.
void DeselectObject(const ShapePtr& shape);
// Drops from Selection every shape that is no longer a child of TheScene
// (after a drawing was read again or shapes were removed).
void ForgetRemovedShapes();

// ---- Commit, undo and selection styles ----

// Commits a finished shape: appended on top of TheScene, ToolObject cleared,
// selection emptied, the main window's arrow tool selected, an undo snapshot
// pushed, the main window's menus refreshed, the canvas redrawn, and the
// drawing marked modified.
void AddObject(const ShapePtr& shape);
// Takes the shapes of Selection out of TheScene and empties Selection, so that
// nothing refers to a shape that left the drawing.
void RemoveSelected();
// The topmost child of TheScene at the world point, or none.
ShapePtr FindObjectAt(float x, float y);
// Drops the snapshots after UndoIndex, appends the record text of TheScene and
// makes it current; beyond 500 snapshots the 50 oldest go, and while the list
// holds more memory than its budget the oldest go one by one (the newest
// stays). Nothing happens while there is no UndoList. The drawing then
// holds no change since its snapshot.
void SaveUndoState();
// Notes a change of the drawing that takes no snapshot of its own. The
// snapshots after UndoIndex go, as a recorded change drops them: a Redo
// would replace the change with a drawing that never had it.
void NoteChangeWithoutSnapshot();
// Takes the snapshot a change without one still owes, so that a command or
// gesture about to take its own step leaves that change a step of its own.
void RecordPendingChange();
// Whether Undo has a step to take: an earlier snapshot, or a change since the
// current one that Undo records first.
bool CanUndo();
// Whether Redo has a snapshot to return to.
bool CanRedo();
// A new, empty UndoList with the user's memory budget.
std::shared_ptr<UndoHistory> NewUndoList();
inline constexpr int MaxUndoStates = 500;
inline constexpr int UndoStatesDropped = 50;

// Each sets one property on every shape of Selection that is Selected or in
// point editing; nothing is redrawn and no snapshot is taken.
void SetSelectionFillColor(int colour, short which); // which 1: FillColor, else FillColor2
void SetSelectionForeColor(int colour);
void SetSelectionFillStyle(short fillStyle);
void SetSelectionBlend(short blend);
void SetSelectionDrawWidth(short width);
void SetSelectionDrawStyle(short drawStyle);
void SetSelectionPattern(const QString& pattern);
void SetSelectionGradient(short gradient);

// True when the text holds any shape record name (exact case).
bool IsDrawingText(const QString& text);

// Lets the user pick a colour in the colour dialog, owned by `owner` and
// centred on the screen, starting at `colour`. False, with `colour` unchanged,
// on cancel or when no dialog is registered.
bool PickColor(QWidget* owner, int& colour);
// The same for a picture box's background colour.
void PickBackColor(platform::Surface* pic);

}
