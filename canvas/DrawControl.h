#pragma once
// The drawing canvas: the page of the current drawing on a grey desk, with
// rulers, cross-hairs and scroll bars, the interaction modes (tools, zoom
// window, pan) and the hand-over of each drawing tool to the drawing surface,
// the view (fitting, zoom, scroll), and new, open and save of drawing files.
// The main window drives it through the public members below and hears back
// through its signals.
//
// The canvas keeps no drawing of its own: the drawing, the selection, the
// tool object, the view window and the undo history are Document's. This
// header is the canvas's public face; the work lives in collaborators named
// for what they do (ViewFitting, DrawingFile, Rulers, CanvasCursors, ...)
// and in the DrawControl*.cpp files that group the members by subject.
#include "canvas/KeptPage.h"
#include "canvas/ViewFitting.h"
#include "model/Document.h"
#include "model/DocumentHooks.h"
#include "model/OneBasedArray.h"
#include "model/ShapeGroup.h"
#include "panels/RecordInsertHooks.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/PropertyBag.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ShapeWrapper;
class TransformPanel;
class QPushButton;
class QScrollBar;
class RectAngle;

namespace Geometry {
struct TransformMatrix;
}

namespace platform {
class Surface;
class KeyPreview;
namespace gdi {
class MemoryDC;
}
}

namespace canvas {
class CanvasToolWindows;
class CrossHairLine;
class ExportProgress;
class PaintSlices;
namespace NodeList {
struct Path;
}
}

class DrawControl : public QWidget, public CanvasHooks, public RecordInsertHooks {
    Q_OBJECT
public:
    explicit DrawControl(QWidget* parent = nullptr);
    ~DrawControl() override;

    // ---- Public fields --------------------------------------------------------

    // The current shape: the one last picked by the select tool or the node
    // editor, or none. New and Open clear it.
    Document::ShapePtr Obj;
    // The current shape's box in page units (left, top, right, bottom); 0 when cleared.
    float XminBox = 0;
    float YminBox = 0;
    float XmaxBox = 0;
    float YmaxBox = 0;
    // The interaction mode: the tool key of the active tool, or 16 while a
    // zoom rectangle is dragged, 20 and 21 while a dropper is armed.
    short DrawingMode = 0;

    // ---- Public members, in the order the host knows them ---------------------

    // A memory device context made on the first call and kept for the
    // control's life.
    platform::gdi::MemoryDC& AddPicture();
    short BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(short New_BorderStyle);
    // The drawing surface's persistent image; the set only keeps a stored picture.
    platform::gdi::Picture Image() const;
    void SetImage(const platform::gdi::Picture& New_Image);
    // The page size in page units. The lets only store: the page shows its
    // new size once the extents are recomputed (a new drawing does so).
    int CanvasWidth() const { return m_CanvasWidth; }
    void SetCanvasWidth(int New_CanvasWidth);
    int CanvasHeight() const { return m_CanvasHeight; }
    void SetCanvasHeight(int New_CanvasHeight);
    bool ShowCanvasSize() const { return m_ShowCanvasSize; }
    void SetShowCanvasSize(bool New_ShowCanvasSize);
    // Paints the desk, the page, the drawing and the rulers now. When nothing
    // but the view changed since the last paint, and the view moved by whole
    // pixels, the pixels of the last paint are moved and only what came into
    // view is painted.
    void Redraw() override;
    // Paints everything anew, taking nothing from the last paint.
    void RedrawWhole();
    // A long paint goes on between the user's steps: Redraw paints what fits
    // in a slice of time at once and the rest from the event loop, and any
    // input first gives the paint up (the page is painted again after it).
    // FinishPaint paints the rest at once; Painting is true until then.
    // GiveUpPaint stops it as input does: the page shows the last whole
    // paint until the next Redraw.
    void FinishPaint();
    void GiveUpPaint();
    bool Painting() const;

    // The current pen and fill: each let pushes the value to every selected
    // or point-edited shape (no repaint, no undo step; the drawing counts as
    // modified when a shape changed) and to the shape the armed drawing tool
    // draws or holds, which commits with it.
    int ForeColor() const { return m_ForeColor; }
    void SetForeColor(int New_ForeColor);
    short DrawWidth() const { return m_DrawWidth; }
    void SetDrawWidth(short New_DrawWidth);
    short DrawStyle() const { return m_DrawStyle; }
    void SetDrawStyle(short New_DrawStyle);
    short FillStyle() const { return m_FillStyle; }
    void SetFillStyle(short New_FillStyle);
    int FillColor() const { return m_FillColor; }
    void SetFillColor(int new_FillColor);

    // Switches the tool: 1 select, 2 edit points, 3 polyline, 4 free
    // polygon, 5 free-hand line, 6 brush stroke, 7 curve, 8 rectangle,
    // 9 regular polygon, 10 ellipse, 11 text, 12 Pen window, 13 Fill window,
    // 15 picture, 18 pan, 19 zoom window, 20 dropper cursor.
    void SelectTool(short Key) override;
    // The active tool's shape, when it holds one for editing, goes into the
    // drawing (and the arrow tool is chosen), as when the drawing loses the
    // focus; a tool with nothing drawn stays armed.
    void FinishToolShape();
    // A control outside the canvas that hands it pen and fill values (the
    // main window's colour strip). The keyboard focus going into it, as into
    // the canvas's own tool windows, is no loss of focus for the drawing
    // tool: the tool keeps what it holds and goes on drawing.
    void AddStyleControl(QWidget* control);
    // Shows again what the drawing tool holds (a rectangle waiting for its
    // corners to be edited, a polyline being clicked) when a paint since the
    // tool last drew has taken it off.
    void ShowHeldShape();
    // ColorSelected for the fill colour, then for the pen colour.
    void ChoiceColorForControl();
    // Stacking order of the selection: 0 front, 1 back, 2 forward, 3 backward.
    void SetObjectOrder(int mOrder);
    void SelectAllObject();
    void UnSelectAllObject();
    // A new, empty drawing; with SelectPage the page-size dialog first, whose
    // Cancel keeps the current drawing.
    void NewDraw(bool SelectPage) override;
    // A new undo history holding the drawing as it is, the whole page in view.
    void PrepareToEdit() override;
    // Writes the drawing file; False (after a message) when it could not.
    // Over the file the drawing was read from, when the reading's limits
    // left shapes of it out, it asks first: False, nothing written, when
    // the user declines.
    bool SaveDraw(const QString& File_name, const QString& file_title);
    // Reads a drawing file; False (after a message) when it is not a drawing
    // or cannot be read, and then nothing of the open drawing has changed.
    bool OpenDraw(const QString& File_name, const QString& file_title);
    // The file the open drawing was read from when its reading's limits
    // left shapes out ("" when none did), which a save over it would lose.
    QString IncompleteFile() const { return m_IncompleteFile; }
    QString Filename() const { return m_Filename; }
    void SetFilename(const QString& New_FileName);
    QString FileTitle() const { return m_FileTitle; }
    void SetFileTitle(const QString& New_FileTitle);
    // Every shape leaves the selection and point editing; the box is cleared.
    void DeselectAll();
    // Before another drawing takes over (new, open, undo, redo): no
    // selection, current shape, node list or half-drawn shape of the old one
    // is left, and an armed drawing tool starts afresh.
    void ForgetInteraction();
    // The tool windows' visibility: a let docks its window at the canvas's
    // right edge the first time, then shows or hides it.
    bool ShowPenProperty() const { return m_ShowPenProperty; }
    void SetShowPenProperty(bool New_ShowPenProperty);
    bool ShowFillProperty() const { return m_ShowFillProperty; }
    void SetShowFillProperty(bool New_ShowFillProperty);
    bool ShowTransformProperty() const { return m_ShowTransformProperty; }
    void SetShowTransformProperty(bool New_ShowTransformProperty);
    // Deletes the selected shapes.
    void DelObject();
    // Tells the host that the drawing changed: SetDirty, then EnableMenusForSelection.
    void Set_Dirty();
    int FillColor2() const { return m_FillColor2; }
    void SetFillColor2(int New_FillColor2);
    // The fill pattern's file name, or the picture the picture tool places next.
    QString Pattern() const override { return m_Pattern; }
    void SetPattern(const QString& New_Pattern) override;
    short Gradient() const { return m_Gradient; }
    void SetGradient(short New_TypeGradient);
    QWidget* hwnd() { return this; }
    short Blend() const { return m_Blend; }
    void SetBlend(short New_Blend);
    // The current shape's lock as last applied or read.
    bool LockObject() const { return m_LockObject; }
    void SetLockObject(bool New_LockObject);
    int hDC() const { return m_hDC; }
    void SethDC(int New_hDC);
    // EnableMenuBitMap, then EnableMenuText, for the current shape.
    void ChangeMenu();
    bool EditPoint() const { return m_EditPoint; }
    void SetEditPoint(bool New_EditPoint);
    // Zooms onto the current shape's box.
    void SetScaleObject();
    // Divides the view window by `fact` about its centre.
    void SetScaleFactor(float fact);
    // The whole page extents in view; repainted when RefreshScreen.
    void SetScaleFull(bool RefreshScreen = true);
    bool CrossMouse() const { return m_CrossMouse; }
    void SetCrossMouse(bool New_CrossMouse);
    // Moves the cross-hair lines through the point (page units).
    void RedrawCross(float X, float Y);
    bool DrawRuler() const { return m_DrawRuler; }
    void SetDrawRuler(bool New_DrawRuler);
    // The page colour; the let only stores (the next repaint shows it).
    int BackColor() const { return m_BackColor; }
    void SetBackColor(int New_BackColor);
    bool ShowObjectPoint() const { return m_ShowObjectPoint; }
    void SetShowObjectPoint(bool New_ShowObjectPoint);

    // True when there is a current shape.
    bool IsSelectObject() const { return Obj != nullptr; }

    // ---- Edit commands ----------------------------------------------------------

    // The current shape's record onto the clipboard, then the selected shapes
    // out of the drawing.
    void CutObject();
    // The current shape's record onto the clipboard; the drawing is unchanged.
    void CopyObject();
    // The clipboard's shape records added on top of the drawing.
    void PasteObject();
    // Empties the clipboard.
    void ClearObject();
    // Resets the matrix and angle of every selected shape, locked ones too.
    void ClearTransform();
    // Adds the shapes of a record text on top of the drawing, as Paste does,
    // without the clipboard (symbol insertion, conversion to a curve).
    void InsertRecordText(const QString& recordText) override;
    // The picture of the current shape when it is a picture shape; the set
    // replaces it and counts as a change.
    platform::gdi::Picture ObjPicture() const;
    void SetObjPicture(const platform::gdi::Picture& New_ObjPicture);

    // ---- Transformations of the selection ----------------------------------------
    // Each acts on every selected shape that is not locked and, when one
    // changed, raises SetDirty and repaints.

    void MoveSelection(float dx, float dy);
    // By `angle` degrees, clockwise on the screen, about the box's centre.
    void RotateSelection(float angle, float xmin, float ymin, float xmax, float ymax);
    // Percentages (100 leaves an axis alone), anchored by the active handle;
    // both are divided by 100 in place.
    void ScaleSelection(float& px, float& py);
    void SkewSelection(float& px, float& py);
    // A flag above 0: upside down (first), left to right (second), about the
    // centre of the current shape.
    void MirrorSelection(short& fx, short& fy);
    // Routes the transform panel's requests to the operations above.
    void ConnectTransformPanel(TransformPanel* panel);

    // ---- Tool windows and text editing -----------------------------------------

    // Shows the Transform window on a page: 0 position, 1 rotation, 2 scale,
    // 3 skew, 4 mirror.
    void ViewTransform(short TypeTrans);
    // Edits the current text shape in the text dialog, or asks a regular
    // polygon's number of corners.
    void EditText();
    // The four tool windows and their controls.
    const canvas::CanvasToolWindows& ToolWindows() const;

    // ---- The object menu's commands on the current shape ------------------------

    // Pops up the object menu for the current shape at the pointer.
    void ViewMenu();

    // The fill rule: 1 alternate, 2 winding.
    void SetObjFillMode(int mode);
    // The shape's box, points and fill in a message box.
    void ShowObjProperties();
    // Turns a polyline, free polygon, rectangle or ellipse into a general
    // path in the same place, with the same pen and fill; the path becomes
    // the current, selected shape.
    void MakeCurve();
    // The record text of that path for a shape ("" for a shape without points).
    static QString CurveRecord(Shape& shape);

    // ---- Node editing -------------------------------------------------------------

    // The node commands of the node menu. Each works on the working node list
    // of the shape in point editing, at the node last picked, and leaves the
    // list as it was when the command does not apply; the menu writes the
    // list back into the shape.
    void mDeleteNode();
    void mtoLine();
    // mSelectPoint: the node that starts the segment, 0 for the picked node;
    // after a change it holds the segment's end point.
    void mtoCurve(int& mSelectPoint);
    void mCloseNode();
    void mOpenNode();
    void mBreakNode();
    // The node picked by the last press in point editing; 0 for none.
    int CurrentNode() const { return m_CurrentNode; }

    // ---- Export, import and printing (DrawControlExport.cpp) --------------------
    // Each reports its result to the user itself; the returned value says
    // whether the whole file was written (or the preview shown).

    // Every shape goes into the file or the print, or it fails. One that
    // takes longer than a second shows its progress and can be cancelled: a
    // cancelled export says so and leaves no file under the name (a file
    // there before stays as it was). The canvas paints nothing meanwhile.

    // Writes the page (origin 0, extent the page size) as a Windows metafile.
    bool FileExport(const QString& Filename);
    // Renders the page, without selection marks, and saves it as an image in
    // the format the name's ending picks (.bmp .gif .tif .png .jpg).
    bool FileExportBitmap(const QString& Filename);
    // Writes every unlocked path of the drawing, seen or not, as CNC
    // coordinate text (see CncExport).
    bool FileExportCnc(const QString& Filename);
    // Renders the page and opens the print preview; "No printer" when there
    // is neither a printer nor a PDF file to print into.
    bool PrintDraw();
    // Arms the picture tool with the file: the next rectangle dragged on the
    // page becomes a picture shape of it. The selected shapes keep their fill.
    void ImportPicture(const QString& Filename);

    // ---- Stored design-time properties -----------------------------------------

    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // ---- For the host's and tests' eyes -----------------------------------------

    platform::Surface* PicCanvas() override { return m_PicCanvas; }
    QScrollBar* HScrollBar() const { return m_HScrollBar; }
    QScrollBar* VScrollBar() const { return m_VScrollBar; }
    QPushButton* ComCorner() const { return m_ComCorner; }
    QWidget* LineX() const;
    QWidget* LineY() const;
    const canvas::ViewFitting& View() const { return m_View; }
    // The ImageMouse element the drawing surface's pointer shows.
    int CursorImage() const { return m_CursorImage; }
    // The node editor's working list (1-based), loaded when point editing starts.
    int NodeCount() const { return m_NodeCount; }
    // True while the print command renders the page; painting and layout wait.
    bool PrintingPage() const { return m_PrintingPage; }
    // The record text the canvas last put on the clipboard, so that the
    // program leaves a clipboard alone that holds anything else.
    QString OwnClipboardText() const { return m_OwnClipboardText; }
    // How many times the page has been painted: one user step paints once.
    int RedrawCount() const { return m_RedrawCount; }
    // How many of those paints took the last one's pixels over.
    int MovedRedrawCount() const { return m_MovedRedrawCount; }
    // How many painted only the places of the shapes that changed.
    int AreaRedrawCount() const { return m_AreaRedrawCount; }
    // How many painted only the selection marks anew, over the drawing as
    // the last paint had it before its marks: the selection was all that
    // changed.
    int MarksRedrawCount() const { return m_MarksRedrawCount; }

signals:
    // Declared for hosts; the canvas never raises them.
    void Click();
    void DblClick();
    void KeyDown(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short Shift);
    // Every mouse event of the drawing surface, in page units, first.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    // The drawing changed; the host marks it modified and takes an undo step.
    void SetDirty();
    void EnableMenusForSelection();
    // tColor 1 the fill colour, 2 the pen colour.
    void ColorSelected(short tColor, int cColor);
    // A status-bar text.
    void MsgControl(const QString& txt);
    void EnableMenuText(bool MenuOn);
    void EnableMenuBitMap(bool MenuOn);
    void ZoomChange();
    // The page size, at the end of every view fitting.
    void SizeCanvas(float Width, float Height);
    // A stored property changed; the host saves its design-time copy.
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // ---- Surface events (DrawControlInput.cpp) ----
    void PicCanvas_MouseDown(short Button, short Shift, float X, float Y);
    void PicCanvas_MouseMove(short Button, short Shift, float X, float Y);
    void PicCanvas_MouseUp(short Button, short Shift, float X, float Y);
    void PicCanvas_KeyUp(short& KeyCode, short Shift);
    void UserControl_KeyUp(short& KeyCode, short Shift);
    void WheelZoom(short direction);
    void NodeToolTip(float X, float Y);
    void DrawZoomRectangle();
    void EndZoomRectangle(float X, float Y);
    void EndPan();
    // Back to the mode before a pan or a zoom rectangle.
    void ReturnToPreviousMode();

    // ---- Select tool (DrawControlSelect.cpp) ----
    void SelectMouseDown(short Button, short Shift, float X, float Y);
    void SelectMouseMove(short Button, short Shift, float X, float Y);
    void SelectMouseUp(short Button, short Shift, float X, float Y);
    // Arms the drag of the mark under (X, Y), or none; a locked current
    // shape arms nothing.
    void HoverTest(float X, float Y);
    void HoverMarks(float X, float Y);
    void DragFeedback(float X, float Y);
    void DrawDragOutline();
    void DrawOutline(const RectAngle& outline);
    void DrawRotateFeedback(float x, float y);
    void DrawSkewFeedback(float& px, float& py);
    void ClearDragFlags();
    void SetCursorPicture(int element);

    // ---- Transformations and edit commands (DrawControlTransform.cpp, DrawControlEdit.cpp) ----
    // The matrix onto every selected unlocked shape (`before` runs first on
    // each); SetDirty and a repaint when one changed.
    bool ApplyToSelection(const Geometry::TransformMatrix& M, const std::function<void(Shape&)>& before = {});
    void PanelTransform_TransformRotate(float angle);
    void PutOnClipboard(const QString& record);

    // ---- Tool windows (DrawControlToolWindows.cpp) ----
    void SetUpToolWindows();
    void ConnectToolWindows();
    void DockWindow(QWidget* window, bool& docked, int top);
    void CommandPen_Click();
    void PanelFill_Apply(short& nTypeFill, short& nFillStyle, int& nColor1, int& nColor2, QString& nPattern,
                        short& nTypeGradient, short& mBlend);
    void PanelFill_ApplyImage(short& nTypeFill, short& nFillStyle, QString& nPattern, platform::gdi::Picture& nPicture,
                             short& mBlend);
    void ArmDropper(short mode);
    void ComDropperFill_Click();
    void DropperPick(float X, float Y);
    // The Object Point window's node list follows the overlay: emptied, and
    // refilled one line a node while ShowObjectPoint is set.
    void RefreshObjectPointList();
    void PointList_Click();
    void CommandSave_Click();
    void EditPolygonPoints();

    // ---- Tools (DrawControlTools.cpp) ----
    void SetToolCursor(short code);
    // Starts point editing of Obj (tool key 2); false when the shape refuses it.
    bool StartPointEditing();
    // Drops a half-drawn shape and arms the same tool afresh, with the pen
    // and fill it was given.
    void RestartTool();
    // Gives the armed drawing tool's shape a pen or fill value, as the
    // selected shapes get it; the picture tool keeps the file it places.
    void StyleToTool(const std::function<void(ShapeWrapper&)>& set);
    // True when the keyboard focus has gone to one of the canvas's tool
    // windows or to a style control.
    bool FocusWentToStyleControl() const;
    // Brings back the drawing tool that waited while a dropper was armed,
    // when `key` is its key; false when there is none to bring back.
    bool ResumeWaitingTool(short key);

    // ---- Node editing (DrawControlNodes.cpp) ----
    void NodeMouseDown(short Button, short Shift, float X, float Y);
    void NodeMouseMove(short Button, short Shift, float X, float Y);
    void NodeMouseUp(short Button, short Shift, float X, float Y);
    // Makes the shape's transformed points its own and loads them as the node list.
    void LoadNodes(const Document::ShapePtr& shape);
    // Empties the node list; a node drag ends with it.
    void ForgetNodes();
    // True when the node list holds the nodes of this shape.
    bool NodesBelongTo(const Document::ShapePtr& shape) const;
    // The node list into the shape (its matrix becomes the identity) and back.
    void WriteBackNodes();
    // The overlay of the node list on the surface, in its current draw mode.
    void DrawEditPoints();
    void SetNodePoint(int i, float x, float y);
    void InsertNodeAt(float x, float y, QPoint& point);
    void SyncEditArrays();
    // Places the dragged node at the pointer (the rectangle and regular
    // polygon rules included).
    void PlaceDraggedNode(float X, float Y);
    // Ends a drag that no release ended; true when there was one.
    bool EndPendingNodeDrag();
    // Shows the node menu for the picked node; the chosen command code, 0 when dismissed.
    int ShowNodeMenu();
    // Runs the chosen command on the node list; true when the list changed.
    bool RunNodeCommand(int code, float X, float Y);
    // Applies an edit of the node list; true when it changed the list.
    bool EditNodeList(const std::function<bool(canvas::NodeList::Path&)>& edit);

    // ---- Painting (DrawControlPaint.cpp) ----
    void DrawPageBackground();
    // How far the page's shadow falls, in page units.
    float ShadowOffset() const;
    // What a paint made now would be made from, but for the shapes' look.
    canvas::PaintInputs PaintInputsNow();
    // The device rectangles to paint again when only the shapes whose look
    // differs from the kept paint's changed; nothing to paint the whole page.
    std::optional<std::vector<QRect>> ChangedAreas(ShapeGroup& scene, const std::vector<DrawLook>& looks, QSize size);
    // What the kept page keeps of each shape at the top of the drawing;
    // `settled`, the kept page's shift when only shapes may have changed;
    // `drawn`, what the paint noted of each shape's place.
    std::vector<canvas::KeptShape> KeptShapes(ShapeGroup& scene, const std::vector<DrawLook>& looks,
                                              std::optional<QPoint> settled,
                                              const std::vector<ShapeGroup::DrawnReach>& drawn);
    void PaintRuler(short orientation);
    // Draws every shape of the drawing on a surface; `prepare`: the shapes'
    // covered pixels made on all cores first.
    void DrawShapes(ShapeGroup& scene, platform::Surface& pic, bool SetWsc, bool prepare);
    // The paint Redraw starts, run a slice at a time (see PaintSlices).
    void PaintPage();
    // When the drawing and everything a paint is made from are as the kept
    // page's but for which shapes are selected, the kept drawing without its
    // marks with the marks of now on it; false, painting nothing, otherwise.
    bool RedrawMarksOnly(ShapeGroup& scene, canvas::PaintInputs& inputs, std::vector<DrawLook>& looks);
    canvas::MarkSettings MarkSettingsNow();
    void ApplyMarkSettings(const canvas::MarkSettings& s);

    // ---- View (DrawControlView.cpp) ----
    void ComputePageExtents();
    void FitViewWindow();
    void ScrollHorizontal();
    void ScrollVertical();
    void HScrollBar_Change();
    void VScrollBar_Change();
    void ComCorner_Click();
    void UpdateSelectionBox();
    void ApplyScrollBar(QScrollBar* bar, const canvas::ScrollBarSettings& s);

    // ---- Document (DrawControlDocument.cpp) ----
    void DeleteSelection();
    void ClearSelectionBox();
    void ApplyLock(bool lock);
    // Forgets the current shape when it has left the drawing.
    void ForgetRemovedObj();
    // Marks the drawing modified without an undo step (style and lock
    // changes of shapes).
    void MarkModified();
    void Announce(const QString& name) { emit PropertyChanged(name); }

    // ---- Export and printing (DrawControlExport.cpp) ----
    // Sizes the hidden surface to the page, clears it to white and draws the
    // drawing on it, the whole page whatever the view; false when a page that
    // large cannot be held. With a progress, every shape drawn is a step of
    // it, and a cancel passes over the shapes left (see its Cancelled).
    bool RenderPageOnHidden(bool SetWsc, canvas::ExportProgress* progress = nullptr);
    // Leaves no selection marks for a render; repaints only when one was shown.
    void DeselectForRender();

    void LayOut();

    // Repaints asked for while a batch is open wait for its end and happen
    // once, so one user step never paints the page twice.
    class RedrawBatch {
    public:
        explicit RedrawBatch(DrawControl& c) : c_(c) { ++c_.m_RedrawBatch; }
        ~RedrawBatch()
        {
            if (--c_.m_RedrawBatch == 0 && c_.m_RedrawPending) c_.Redraw();
        }
        RedrawBatch(const RedrawBatch&) = delete;
        RedrawBatch& operator=(const RedrawBatch&) = delete;

    private:
        DrawControl& c_;
    };
    int m_RedrawBatch = 0;
    bool m_RedrawPending = false;
    // While an export or a print draws the page, the event loop may run for
    // its progress window: the canvas then neither paints nor lays itself
    // out (which changes the view the page is drawn in); both happen once
    // it is over. A paint of the canvas under way is given up first.
    class ExportHold {
    public:
        explicit ExportHold(DrawControl& c);
        ~ExportHold();
        ExportHold(const ExportHold&) = delete;
        ExportHold& operator=(const ExportHold&) = delete;

    private:
        DrawControl& c_;
        RedrawBatch batch_;
        bool outer_;
    };
    bool m_HoldLayOut = false;
    bool m_LayOutOwed = false;
    // The next paint takes nothing from the kept page (RedrawWhole).
    bool m_PaintWhole = false;
    int m_RedrawCount = 0;
    int m_MovedRedrawCount = 0;
    int m_AreaRedrawCount = 0;
    int m_MarksRedrawCount = 0;
    // The select tool's drag has drawn its outline on the surface: only a
    // repaint takes it off.
    bool m_FeedbackShown = false;
    // The count of drawings into a metafile when the kept page was painted.
    quint64 m_KeptMetafileDrawings = 0;
    canvas::KeptPage m_KeptPage;
    canvas::PaintSlices* m_Slices = nullptr;

    // Children.
    platform::Surface* m_PicCanvas = nullptr;
    platform::Surface* m_PicHidden = nullptr;
    QScrollBar* m_VScrollBar = nullptr;
    QScrollBar* m_HScrollBar = nullptr;
    QPushButton* m_ComCorner = nullptr;
    canvas::CrossHairLine* m_LineX = nullptr;
    canvas::CrossHairLine* m_LineY = nullptr;
    std::unique_ptr<canvas::CanvasToolWindows> m_Windows;
    bool m_PenDocked = false, m_FillDocked = false, m_TransformDocked = false, m_ObjectPointDocked = false;
    std::unique_ptr<platform::KeyPreview> m_KeyPreview;
    std::unique_ptr<platform::gdi::MemoryDC> m_MemoryDC;
    bool m_WheelHooked = false;

    // View.
    canvas::ViewFitting m_View;
    bool m_FittingView = false;
    float m_ViewAspect = 1;

    // Interaction state.
    bool m_PrintingPage = false;
    short m_PreviousMode = 0;
    int m_LastPointerX = 0;
    int m_LastPointerY = 0;
    float m_AnchorX = 0, m_AnchorY = 0, m_DragX = 0, m_DragY = 0;
    short m_SavedDrawMode = 13;
    short m_SavedDrawStyle = 0;
    int m_CursorImage = -1;
    // The tool key that armed the current tool object (3 and 4 share a mode).
    short m_ToolKey = 0;
    // The drawing tool that waits, off the surface, while a dropper is armed.
    std::shared_ptr<ShapeWrapper> m_WaitingTool;
    // The paint count when what the tool holds was last on the surface.
    int m_HeldShownAt = 0;
    QList<QPointer<QWidget>> m_StyleControls;

    // The select tool's drag: the press, the last feedback position, the
    // box edges relative to the press, what a drag does, and the handle.
    float m_DragStartX = 0, m_DragStartY = 0, m_DragLastX = 0, m_DragLastY = 0;
    float m_BoxOffsetXmin = 0, m_BoxOffsetYmin = 0, m_BoxOffsetXmax = 0, m_BoxOffsetYmax = 0;
    bool m_MoveArmed = false, m_RotateArmed = false, m_ScaleArmed = false, m_SkewArmed = false;
    short m_ActiveHandle = 0;
    // The mouse buttons held (1 left, 2 right, 4 middle), for the moves
    // that do not tell: a wheel step arrives as a move without buttons.
    short m_ButtonsHeld = 0;

    // The node editor's working list.
    int m_NodeCount = 0;
    OneBasedArray<float> m_NodeX, m_NodeY;
    OneBasedArray<unsigned char> m_NodeType;
    OneBasedArray<QPoint> m_NodeList;
    // The shape the node list was loaded from.
    std::weak_ptr<Shape> m_NodeShape;
    // How many leading nodes carry marks and can be picked; the picked node.
    int m_PickableNodes = 0;
    int m_CurrentNode = 0;
    bool m_NodeDragging = false;
    // The node drag's position; a regular polygon's ring is rebuilt about
    // the centre kept here instead.
    bool m_RingDrag = false;
    float m_NodeDragX = 0, m_NodeDragY = 0;

    QString m_OwnClipboardText;

    // Stored properties.
    short m_BorderStyle = 1;
    platform::gdi::Picture m_Image;
    int m_CanvasWidth = 794;
    int m_CanvasHeight = 1124;
    bool m_ShowCanvasSize = false;
    int m_ForeColor = 0;
    short m_DrawWidth = 1;
    short m_DrawStyle = 0;
    short m_FillStyle = 0;
    int m_FillColor = 0;
    QString m_Filename;
    QString m_FileTitle;
    // See IncompleteFile; what the limits left out of it.
    QString m_IncompleteFile;
    ShapeGroup::LimitsMet m_IncompleteLimits;
    bool m_ShowPenProperty = false;
    bool m_ShowFillProperty = false;
    bool m_ShowTransformProperty = false;
    int m_FillColor2 = 0;
    QString m_Pattern;
    short m_Gradient = 0;
    short m_Blend = 0;
    QString m_BackImage;
    bool m_LockObject = false;
    int m_hDC = 0;
    platform::gdi::Picture m_ObjPicture;
    bool m_EditPoint = false;
    bool m_CrossMouse = false;
    bool m_DrawRuler = false;
    int m_BackColor = 0xFFFFFF;
    bool m_ShowObjectPoint = false;
};
