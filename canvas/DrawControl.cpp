// The canvas control itself: its children, the style and state properties,
// the stored design-time properties, and the layout on resize.
#include "canvas/DrawControl.h"

#include "canvas/CanvasToolWindows.h"
#include "canvas/CrossHairLine.h"
#include "canvas/PaintSlices.h"
#include "model/ShapeGroup.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/sys/Settings.h"
#include "platform/ui/KeyPreview.h"
#include "panels/ToolWindow.h"
#include "platform/ui/Surface.h"
#include "services/MouseScroll.h"
#include "shapes/ShapeWrapper.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The hexadecimal literal is unsigned, so it is cast to keep its bit pattern as an int.
constexpr int kWindowText = int(0x80000008);

// The text form written to the settings store by SetCrossMouse and SetDrawRuler.
QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

DrawControl::DrawControl(QWidget* parent) : QWidget(parent)
{
    m_PicCanvas = new platform::Surface(this);
    m_PicCanvas->setObjectName(QStringLiteral("PicCanvas"));
    m_PicCanvas->SetAutoRedraw(true);
    m_PicCanvas->SetBorderStyle(0);
    m_PicCanvas->SetBackColor(0xFFFFFF);
    // SetForeColor on the surface takes kWindowText unchanged; its value is not looked up here.
    m_PicCanvas->SetForeColor(kWindowText);
    m_PicCanvas->SetScaleMode(3);
    // Strong focus lets the surface take the keyboard, which its KeyUp signal needs.
    m_PicCanvas->setFocusPolicy(Qt::StrongFocus);
    // Hidden until the first layout has fitted the view.
    m_PicCanvas->hide();

    m_PicHidden = new platform::Surface(this);
    m_PicHidden->setObjectName(QStringLiteral("picHidden"));
    m_PicHidden->SetAutoRedraw(true);
    m_PicHidden->SetBorderStyle(0);
    m_PicHidden->SetBackColor(0xFFFFFF);
    m_PicHidden->SetScaleMode(3);
    m_PicHidden->hide();

    // The cross-hair lines are children of the drawing surface, so placeAt measures the surface
    // and the lines move with it.
    m_LineX = new canvas::CrossHairLine(Qt::Horizontal, m_PicCanvas);
    m_LineX->setObjectName(QStringLiteral("LineX"));
    m_LineY = new canvas::CrossHairLine(Qt::Vertical, m_PicCanvas);
    m_LineY->setObjectName(QStringLiteral("LineY"));

    // Dragging the thumb moves the view only when the thumb is released.
    m_VScrollBar = new QScrollBar(Qt::Vertical, this);
    m_VScrollBar->setObjectName(QStringLiteral("VScrollBar"));
    m_HScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
    // The range starts at 0 to 0 until the view is fitted; no focus keeps the keyboard on the
    // surface.
    for (QScrollBar* bar : {m_VScrollBar, m_HScrollBar}) {
        bar->setTracking(false);
        bar->setRange(0, 0);
        bar->setPageStep(50);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    // Fills the square where the two scroll bars meet; LayOut gives it the corner.
    m_ComCorner = new QPushButton(this);
    m_ComCorner->setObjectName(QStringLiteral("ComCorner"));
    m_ComCorner->setFocusPolicy(Qt::NoFocus);
    m_ComCorner->hide();

    // The control connects first, so its handlers run before any tool's.
    using platform::Surface;
    connect(m_PicCanvas, &Surface::MouseDown, this, &DrawControl::PicCanvas_MouseDown);
    connect(m_PicCanvas, &Surface::MouseMove, this, &DrawControl::PicCanvas_MouseMove);
    connect(m_PicCanvas, &Surface::MouseUp, this, &DrawControl::PicCanvas_MouseUp);
    connect(m_PicCanvas, &Surface::KeyUp, this, &DrawControl::PicCanvas_KeyUp);
    connect(m_VScrollBar, &QScrollBar::valueChanged, this, &DrawControl::VScrollBar_Change);
    connect(m_HScrollBar, &QScrollBar::valueChanged, this, &DrawControl::HScrollBar_Change);
    connect(m_ComCorner, &QPushButton::clicked, this, &DrawControl::ComCorner_Click);

    // A double click on the surface edits text.
    connect(m_PicCanvas, &Surface::DblClick, this, &DrawControl::EditText);
    // Sees the surface's loss of the focus before the tools hear of it.
    m_PicCanvas->installEventFilter(this);

    // The slices are children of the control; their signals are wired before anything can start a
    // paint.
    m_Slices = new canvas::PaintSlices(this);
    // A paint given up for input is painted again once the input is handled.
    connect(m_Slices, &canvas::PaintSlices::Owed, this, &DrawControl::Redraw);
    connect(m_Slices, &canvas::PaintSlices::Ended, this, [this] {
        // A redraw asked for during the paint runs only when no batch of changes is still open
        // (m_RedrawBatch is 0).
        if (m_RedrawPending && m_RedrawBatch == 0) Redraw();
        // What a drawing tool holds goes over the page the paint left.
        ShowHeldShape();
    });

    // Built after the surface exists, and wired at once because ConnectToolWindows needs the
    // window controls.
    m_Windows = std::make_unique<canvas::CanvasToolWindows>(this);
    ConnectToolWindows();

    // The control sees the keys of all its children before they do.
    m_KeyPreview = std::make_unique<platform::KeyPreview>(this);
    connect(m_KeyPreview.get(), &platform::KeyPreview::KeyUp, this, &DrawControl::UserControl_KeyUp);

    setMinimumSize(1, 1);
    // Applies the margins of the starting border style, so contentsRect is right before the first
    // LayOut.
    SetBorderStyle(m_BorderStyle);
    // The program has one canvas; the model's calls go to it.
    if (!Document::TheCanvas()) {
        // Only the first control installs the hooks; the destructor clears them only when this
        // control still holds them.
        Document::SetCanvasHooks(this);
        RecordInsert::SetHooks(this);
    }
}

DrawControl::~DrawControl()
{
    // A paint under way ends before anything it draws with goes.
    m_Slices->GiveUp();
    // Unhooks only what showEvent hooked, so a control that was never shown does no unhooking.
    if (m_WheelHooked) MouseScroll::UnhookWheel(m_PicCanvas);
    if (Document::TheCanvas() == this) Document::SetCanvasHooks(nullptr);
    if (RecordInsert::Hooks() == this) RecordInsert::SetHooks(nullptr);
    // A tool still holding the surface lets go of it before the surface goes.
    if (Document::ToolObject && Document::ToolObject->Canvas() == m_PicCanvas) Document::ToolObject = nullptr;
}

QWidget* DrawControl::LineX() const
{
    return m_LineX;
}

QWidget* DrawControl::LineY() const
{
    return m_LineY;
}

// ---------------------------------------------------------------- simple stored values

platform::gdi::MemoryDC& DrawControl::AddPicture()
{
    // Created on the first call; later calls return the same object, which the control owns.
    if (!m_MemoryDC) m_MemoryDC = std::make_unique<platform::gdi::MemoryDC>();
    return *m_MemoryDC;
}

void DrawControl::SetBorderStyle(short New_BorderStyle)
{
    m_BorderStyle = New_BorderStyle;
    // A single border takes a sunken two-pixel frame off each side.
    const int b = m_BorderStyle == 1 ? 2 : 0;
    setContentsMargins(b, b, b, b);
    update();
    Announce(QStringLiteral("BorderStyle"));
}

platform::gdi::Picture DrawControl::Image() const
{
    // Reads the picture on the drawing surface, not the stored m_Image.
    return m_PicCanvas->Image();
}

void DrawControl::SetImage(const platform::gdi::Picture& New_Image)
{
    // Stores and announces only; neither the surface nor the page extents change here.
    m_Image = New_Image;
    Announce(QStringLiteral("Image"));
}

void DrawControl::SetCanvasWidth(int New_CanvasWidth)
{
    // Only stored and announced; no layout or page extents are worked out again.
    m_CanvasWidth = New_CanvasWidth;
    Announce(QStringLiteral("CanvasWidth"));
}

void DrawControl::SetCanvasHeight(int New_CanvasHeight)
{
    m_CanvasHeight = New_CanvasHeight;
    Announce(QStringLiteral("CanvasHeight"));
}

void DrawControl::SetShowCanvasSize(bool New_ShowCanvasSize)
{
    m_ShowCanvasSize = New_ShowCanvasSize;
    Announce(QStringLiteral("ShowCanvasSize"));
}

void DrawControl::SetFilename(const QString& New_FileName)
{
    m_Filename = New_FileName;
    Announce(QStringLiteral("FileName"));
}

void DrawControl::SetFileTitle(const QString& New_FileTitle)
{
    m_FileTitle = New_FileTitle;
    Announce(QStringLiteral("FileTitle"));
}

void DrawControl::SethDC(int New_hDC)
{
    m_hDC = New_hDC;
    Announce(QStringLiteral("hDC"));
}

void DrawControl::SetBackColor(int New_BackColor)
{
    m_BackColor = New_BackColor;
    Announce(QStringLiteral("BackColor"));
}

void DrawControl::SetEditPoint(bool New_EditPoint)
{
    m_EditPoint = New_EditPoint;
    // Switches to tool 1 and redraws, so the marks of the new mode are painted at once.
    SelectTool(1);
    Redraw();
    Announce(QStringLiteral("EditPoint"));
}

// ---------------------------------------------------------------- pen and fill

namespace {

// True when a selected or point-edited shape of the selection holds another
// value than `v`, i.e. when pushing `v` changes the drawing.
template <class Get, class T>
bool PushChanges(Get get, const T& v)
{
    // Null entries and shapes neither selected nor point-edited are skipped; an empty selection
    // returns false, and the first differing shape returns true.
    for (const Document::ShapePtr& s : Document::Selection)
        if (s && (s->Selected() || s->EditPoint()) && !(get(*s) == v)) return true;
    return false;
}

} // namespace

void DrawControl::SetForeColor(int New_ForeColor)
{
    m_ForeColor = New_ForeColor;
    Announce(QStringLiteral("ForeColor"));
    // Checked before the value is pushed; once SetSelectionForeColor has run, every shape would
    // already hold it and no change would be seen.
    const bool changes = PushChanges([](Shape& s) { return s.ForeColor(); }, New_ForeColor);
    Document::SetSelectionForeColor(New_ForeColor);
    // The current tool's presets take the new value too.
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_ForeColor = New_ForeColor; });
    // Setting a value every shape already holds leaves the document clean.
    if (changes) MarkModified();
    // The fill-colour setter sends 1 where this one sends 2.
    emit ColorSelected(2, New_ForeColor);
}

void DrawControl::SetDrawWidth(short New_DrawWidth)
{
    m_DrawWidth = New_DrawWidth;
    Announce(QStringLiteral("DrawWidth"));
    const bool changes = PushChanges([](Shape& s) { return s.DrawWidth(); }, New_DrawWidth);
    Document::SetSelectionDrawWidth(New_DrawWidth);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_DrawWidth = New_DrawWidth; });
    if (changes) MarkModified();
}

void DrawControl::SetDrawStyle(short New_DrawStyle)
{
    m_DrawStyle = New_DrawStyle;
    Announce(QStringLiteral("DrawStyle"));
    const bool changes = PushChanges([](Shape& s) { return s.DrawStyle(); }, New_DrawStyle);
    Document::SetSelectionDrawStyle(New_DrawStyle);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_DrawStyle = New_DrawStyle; });
    if (changes) MarkModified();
}

void DrawControl::SetFillStyle(short New_FillStyle)
{
    m_FillStyle = New_FillStyle;
    Announce(QStringLiteral("FillStyle"));
    const bool changes = PushChanges([](Shape& s) { return s.FillStyle(); }, New_FillStyle);
    Document::SetSelectionFillStyle(New_FillStyle);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_FillStyle = New_FillStyle; });
    if (changes) MarkModified();
}

void DrawControl::SetFillColor(int new_FillColor)
{
    m_FillColor = new_FillColor;
    Announce(QStringLiteral("FillColor"));
    const bool changes = PushChanges([](Shape& s) { return s.FillColor(); }, new_FillColor);
    // The second argument, 1 here and 2 in SetFillColor2, picks which of the two fill colours is
    // set.
    Document::SetSelectionFillColor(new_FillColor, 1);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_FillColor = new_FillColor; });
    if (changes) MarkModified();
    emit ColorSelected(1, new_FillColor);
}

void DrawControl::SetFillColor2(int New_FillColor2)
{
    m_FillColor2 = New_FillColor2;
    const bool changes = PushChanges([](Shape& s) { return s.FillColor2(); }, New_FillColor2);
    Document::SetSelectionFillColor(New_FillColor2, 2);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_FillColor2 = New_FillColor2; });
    if (changes) MarkModified();
    Announce(QStringLiteral("FillColor2"));
}

void DrawControl::SetPattern(const QString& New_Pattern)
{
    m_Pattern = New_Pattern;
    const bool changes = PushChanges([](Shape& s) { return s.Pattern(); }, New_Pattern);
    Document::SetSelectionPattern(New_Pattern);
    StyleToTool([&](ShapeWrapper& tool) {
        // The picture tool's pattern is the file it places.
        if (tool.m_TypeDraw != TypeDraw::Picture) tool.PresetsForSet().m_Pattern = New_Pattern;
    });
    if (changes) MarkModified();
    Announce(QStringLiteral("Pattern"));
}

void DrawControl::SetGradient(short New_TypeGradient)
{
    m_Gradient = New_TypeGradient;
    const bool changes = PushChanges([](Shape& s) { return s.Gradient(); }, New_TypeGradient);
    Document::SetSelectionGradient(New_TypeGradient);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_Gradient = New_TypeGradient; });
    if (changes) MarkModified();
    Announce(QStringLiteral("Gradient"));
}

void DrawControl::SetBlend(short New_Blend)
{
    m_Blend = New_Blend;
    Announce(QStringLiteral("Blend"));
    const bool changes = PushChanges([](Shape& s) { return s.Blend(); }, New_Blend);
    Document::SetSelectionBlend(New_Blend);
    StyleToTool([&](ShapeWrapper& tool) { tool.PresetsForSet().m_Blend = New_Blend; });
    if (changes) MarkModified();
}

void DrawControl::SetLockObject(bool New_LockObject)
{
    m_LockObject = New_LockObject;
    Announce(QStringLiteral("LockObject"));
    // ApplyLock can overwrite m_LockObject with what the object reports; with no Obj, the stored
    // value stays.
    ApplyLock(m_LockObject);
}

void DrawControl::ApplyLock(bool lock)
{
    // With no object, or with one already in the asked state, nothing is marked modified or
    // redrawn.
    if (!Obj || Obj->ObjLock() == lock) return;
    Obj->SetObjLock(lock);
    // Reads back the state the object actually took.
    m_LockObject = Obj->ObjLock();
    MarkModified();
    Redraw();
}

void DrawControl::MarkModified()
{
    Document::IsDirty = true;
    // Undo records this change before it steps back over it.
    Document::NoteChangeWithoutSnapshot();
    // With no main window, the change is only recorded.
    if (MainWindowHooks* host = Document::MainWindow()) host->ShowModified();
}

// ---------------------------------------------------------------- cross-hairs and rulers

void DrawControl::SetCrossMouse(bool New_CrossMouse)
{
    m_CrossMouse = New_CrossMouse;
    m_LineX->setVisible(New_CrossMouse);
    m_LineY->setVisible(New_CrossMouse);
    Announce(QStringLiteral("CrossMouse"));
    // Saved under section MOUSE, key CROSS, as "True" or "False".
    platform::sys::Settings::save(QStringLiteral("MOUSE"), QStringLiteral("CROSS"), boolText(New_CrossMouse));
}

void DrawControl::RedrawCross(float X, float Y)
{
    // X and Y are in the surface's scale units; pixelY gives the row for the horizontal line and
    // pixelX the column for the vertical one.
    m_LineX->placeAt(m_PicCanvas->pixelY(Y));
    m_LineY->placeAt(m_PicCanvas->pixelX(X));
    // Shows both lines whatever CrossMouse holds.
    m_LineX->show();
    m_LineY->show();
}

void DrawControl::SetDrawRuler(bool New_DrawRuler)
{
    m_DrawRuler = New_DrawRuler;
    Announce(QStringLiteral("DrawRuler"));
    Redraw();
    // Saved under section DRAWCONTROL, key DrawRuler, after the redraw.
    platform::sys::Settings::save(QStringLiteral("DRAWCONTROL"), QStringLiteral("DrawRuler"), boolText(New_DrawRuler));
}

// ---------------------------------------------------------------- stored properties

void DrawControl::InitProperties()
{
    m_Image = {};
    // These defaults match those used by ReadProperties and WriteProperties; changing one means
    // changing all three.
    m_CanvasWidth = 794;
    m_CanvasHeight = 1124;
    m_ShowCanvasSize = false;
    m_ForeColor = 0;
    m_DrawWidth = 1;
    m_DrawStyle = 0;
    m_FillStyle = 0;
    m_FillColor = 0;
    m_Filename.clear();
    m_FileTitle.clear();
    m_IncompleteFile.clear();
    m_ShowPenProperty = m_ShowFillProperty = m_ShowTransformProperty = false;
    m_FillColor2 = 0;
    m_Pattern.clear();
    m_Gradient = 0;
    m_Blend = 0;
    m_BackImage.clear();
    m_LockObject = false;
    m_hDC = 0;
    m_ObjPicture = {};
    m_EditPoint = false;
    m_CrossMouse = false;
    m_DrawRuler = false;
    m_BackColor = 0xFFFFFF;
    // The order is tool windows, then page extents, then a new drawing; NewDraw relies on the
    // extents.
    SetUpToolWindows();
    // Without the extents the first fitting would have nothing to fit into.
    ComputePageExtents();
    NewDraw(false);
    m_ShowObjectPoint = false;
}

void DrawControl::ReadProperties(const platform::PropertyBag& bag)
{
    // A stored border defaults to 1, while InitProperties leaves it as it is.
    m_BorderStyle = short(bag.readInt(QStringLiteral("BorderStyle"), 1));
    const int b = m_BorderStyle == 1 ? 2 : 0;
    // Sets the margins directly rather than through SetBorderStyle, so no announcement or repaint
    // is made while reading.
    setContentsMargins(b, b, b, b);
    m_Image = bag.readPicture(QStringLiteral("Image"));
    m_CanvasWidth = bag.readInt(QStringLiteral("CanvasWidth"), 794);
    m_CanvasHeight = bag.readInt(QStringLiteral("CanvasHeight"), 1124);
    m_ShowCanvasSize = bag.readBool(QStringLiteral("ShowCanvasSize"), false);
    m_ForeColor = bag.readInt(QStringLiteral("ForeColor"), 0);
    m_DrawWidth = short(bag.readInt(QStringLiteral("DrawWidth"), 1));
    m_DrawStyle = short(bag.readInt(QStringLiteral("DrawStyle"), 0));
    m_FillStyle = short(bag.readInt(QStringLiteral("FillStyle"), 0));
    m_FillColor = bag.readInt(QStringLiteral("FillColor"), 0);
    m_Filename = bag.readString(QStringLiteral("FileName"), QString());
    m_FileTitle = bag.readString(QStringLiteral("FileTitle"), QString());
    m_ShowPenProperty = bag.readBool(QStringLiteral("ShowPenProperty"), false);
    m_ShowFillProperty = bag.readBool(QStringLiteral("ShowFillProperty"), false);
    // The key is spelled as WriteProperties writes it; the two must stay identical or the value is
    // lost.
    m_ShowTransformProperty = bag.readBool(QStringLiteral("ShowTranformProperty"), false);
    m_FillColor2 = bag.readInt(QStringLiteral("FillColor2"), 0);
    m_Pattern = bag.readString(QStringLiteral("Pattern"), QString());
    m_Gradient = short(bag.readInt(QStringLiteral("Gradient"), 0));
    m_Blend = short(bag.readInt(QStringLiteral("Blend"), 0));
    m_BackImage = bag.readString(QStringLiteral("BackImage"), QString());
    m_LockObject = bag.readBool(QStringLiteral("LockObject"), false);
    m_hDC = bag.readInt(QStringLiteral("hDC"), 0);
    m_ObjPicture = bag.readPicture(QStringLiteral("ObjPicture"));
    m_EditPoint = bag.readBool(QStringLiteral("EditPoint"), false);
    m_CrossMouse = bag.readBool(QStringLiteral("CrossMouse"), false);
    m_DrawRuler = bag.readBool(QStringLiteral("DrawRuler"), false);
    m_BackColor = bag.readInt(QStringLiteral("BackColor"), 0xFFFFFF);
    SetUpToolWindows();
    ComputePageExtents();
    NewDraw(false);
    // Read after NewDraw, like the assignment at the end of InitProperties.
    m_ShowObjectPoint = bag.readBool(QStringLiteral("ShowObjectPoint"), false);
}

void DrawControl::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BorderStyle"), int(m_BorderStyle), 1);
    // A null picture is not written, so reading gives back the bag's empty picture.
    if (m_Image) bag.WriteProperty(QStringLiteral("Image"), m_Image);
    bag.WriteProperty(QStringLiteral("CanvasWidth"), m_CanvasWidth, 794);
    bag.WriteProperty(QStringLiteral("CanvasHeight"), m_CanvasHeight, 1124);
    bag.WriteProperty(QStringLiteral("ShowCanvasSize"), m_ShowCanvasSize, false);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_ForeColor, 0);
    bag.WriteProperty(QStringLiteral("DrawWidth"), int(m_DrawWidth), 1);
    bag.WriteProperty(QStringLiteral("DrawStyle"), int(m_DrawStyle), 0);
    bag.WriteProperty(QStringLiteral("FillStyle"), int(m_FillStyle), 0);
    bag.WriteProperty(QStringLiteral("FillColor"), m_FillColor, 0);
    bag.WriteProperty(QStringLiteral("FileName"), m_Filename, QString());
    bag.WriteProperty(QStringLiteral("FileTitle"), m_FileTitle, QString());
    bag.WriteProperty(QStringLiteral("ShowPenProperty"), m_ShowPenProperty, false);
    bag.WriteProperty(QStringLiteral("ShowFillProperty"), m_ShowFillProperty, false);
    bag.WriteProperty(QStringLiteral("ShowTranformProperty"), m_ShowTransformProperty, false);
    bag.WriteProperty(QStringLiteral("FillColor2"), m_FillColor2, 0);
    bag.WriteProperty(QStringLiteral("Pattern"), m_Pattern, QString());
    bag.WriteProperty(QStringLiteral("Gradient"), int(m_Gradient), 0);
    bag.WriteProperty(QStringLiteral("Blend"), int(m_Blend), 0);
    bag.WriteProperty(QStringLiteral("BackImage"), m_BackImage, QString());
    bag.WriteProperty(QStringLiteral("LockObject"), m_LockObject, false);
    bag.WriteProperty(QStringLiteral("hDC"), m_hDC, 0);
    if (m_ObjPicture) bag.WriteProperty(QStringLiteral("ObjPicture"), m_ObjPicture);
    bag.WriteProperty(QStringLiteral("EditPoint"), m_EditPoint, false);
    bag.WriteProperty(QStringLiteral("CrossMouse"), m_CrossMouse, false);
    bag.WriteProperty(QStringLiteral("DrawRuler"), m_DrawRuler, false);
    bag.WriteProperty(QStringLiteral("BackColor"), m_BackColor, 0xFFFFFF);
    bag.WriteProperty(QStringLiteral("ShowObjectPoint"), m_ShowObjectPoint, false);
}

// ---------------------------------------------------------------- show, resize, layout

void DrawControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Wheel steps over the drawing surface arrive as plain mouse moves whose
    // direction the move handler reads back.
    if (!m_WheelHooked) {
        // Hooked once; m_WheelHooked stops a second hook on later shows and tells the destructor
        // to unhook.
        MouseScroll::HookWheel(m_PicCanvas);
        m_WheelHooked = true;
    }
}

void DrawControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void DrawControl::LayOut()
{
    // While printing or held, the layout is only marked as owed and nothing moves.
    if (m_PrintingPage || m_HoldLayOut) {
        m_LayOutOwed = true;
        return;
    }
    const QRect client = contentsRect();
    // A control of no size has no shape to fit a view to.
    if (client.width() <= 0 || client.height() <= 0) return;

    m_PicCanvas->setGeometry(client);
    // The height-to-width ratio of the client area: 400 wide by 300 high gives 0.75.
    m_ViewAspect = float(client.height()) / float(client.width());
    m_View.WindowAspect = m_ViewAspect;

    const int vw = m_VScrollBar->sizeHint().width();
    const int hh = m_HScrollBar->sizeHint().height();
    // With the client at (2, 2, 400, 300) and bars 16 pixels thick, the vertical bar takes (386,
    // 2, 16, 284), the horizontal one (2, 286, 384, 16) and the corner (386, 286, 16, 16).
    m_VScrollBar->setGeometry(client.right() + 1 - vw, client.top(), vw, std::max(0, client.height() - hh));
    m_HScrollBar->setGeometry(client.left(), client.bottom() + 1 - hh, std::max(0, client.width() - vw), hh);
    m_ComCorner->setGeometry(client.right() + 1 - vw, client.bottom() + 1 - hh, vw, hh);

    // Runs after the aspect is stored, since fitting the view uses it.
    SetScaleFull(true);
    // The windows asked for are shown; they keep their places.
    m_Windows->PenWindow->setVisible(m_ShowPenProperty);
    m_Windows->FillWindow->setVisible(m_ShowFillProperty);
    m_Windows->TransformWindow->setVisible(m_ShowTransformProperty);
    // Shown only now that the view is fitted, as the constructor's comment requires.
    m_PicCanvas->show();
    m_Windows->PointWindow->setVisible(m_ShowObjectPoint);
    // The windows and bars overlap the surface, so they are raised above it, the bars last so that
    // they lie on top.
    for (QWidget* w : {static_cast<QWidget*>(m_Windows->PenWindow), static_cast<QWidget*>(m_Windows->FillWindow),
                       static_cast<QWidget*>(m_Windows->TransformWindow), static_cast<QWidget*>(m_Windows->PointWindow)})
        w->raise();
    m_VScrollBar->raise();
    m_HScrollBar->raise();
    m_ComCorner->raise();
    // Sent after the view is fitted, so listeners see the new zoom.
    emit ZoomChange();
}
