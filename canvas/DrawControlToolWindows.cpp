// The canvas's answers to its tool windows: showing and docking them, the
// Pen window's controls, the fill panel's requests, the Object Point window,
// the droppers, and editing a text or a regular polygon again.
#include "canvas/CanvasToolWindows.h"
#include "canvas/DrawControl.h"
#include "canvas/NodeList.h"
#include "model/Geometry.h"
#include "model/PathShape.h"
#include "panels/FillPanel.h"
#include "panels/ToolWindow.h"
#include "panels/TransformPanel.h"
#include "platform/dlg/Prompter.h"
#include "platform/rt/Conversions.h"
#include "platform/ui/Surface.h"
#include "shapes/EditTextDialog.h"
#include "shapes/ShapeWrapper.h"
#include "shapes/TextShape.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

// ---------------------------------------------------------------- set-up and showing

void DrawControl::SetUpToolWindows()
{
    // The four tool windows share one column at the canvas's right edge, left of the vertical
    // scroll bar, and its x comes from the Pen window's width. For example, a contents width of
    // 800, a Pen window 200 wide and a scroll bar hint of 17 give x = 800 - 200 + 1 - 17 = 584.
    canvas::CanvasToolWindows& w = *m_Windows;
    const int x = contentsRect().width() - w.PenWindow->width() + 1 - m_VScrollBar->sizeHint().width();
    w.PenWindow->move(x, 0);
    w.PenWindow->resize(w.PenWindow->width(), 190);
    // The windows stack by height: the Pen window takes 0 to 190, Fill starts at 190, and
    // Transform starts at 190 + 210 = 400.
    w.FillWindow->move(x, w.PenWindow->height());
    w.FillWindow->resize(w.FillWindow->width(), 210);
    w.TransformWindow->move(x, w.FillWindow->height() + w.PenWindow->height());
    w.TransformWindow->resize(w.TransformWindow->width(), 165);
    // The Object Point window takes the same top spot as the Pen window, so the two overlap when
    // both are shown.
    w.PointWindow->move(x, 0);
    w.FillPenLists();
}

void DrawControl::ConnectToolWindows()
{
    canvas::CanvasToolWindows& w = *m_Windows;
    // The system-colours button and a double click on the swatch both open the picker on the
    // swatch itself. Shapes get the colour only when CommandPen_Click reads the swatch.
    connect(w.cmdSysColorsPen, &QToolButton::clicked, this, [this] { Document::PickBackColor(m_Windows->PicPenColor); });
    connect(w.PicPenColor, &platform::Surface::DblClick, this, [this] { Document::PickBackColor(m_Windows->PicPenColor); });
    // The pen dropper arms mode 21 and the fill dropper arms mode 20, and DropperPick tells them
    // apart by that mode.
    connect(w.ComDropperPen, &QToolButton::clicked, this, [this] { ArmDropper(21); });
    connect(w.ComDropperFill, &QToolButton::clicked, this, &DrawControl::ComDropperFill_Click);
    for (QComboBox* list : {w.icbDrawWidth, w.icbDrawStyle}) {
        // Each list's tooltip follows the chosen item and shows the text stored as that item's
        // data.
        connect(list, qOverload<int>(&QComboBox::activated), this, [list](int i) {
            list->setToolTip(list->itemData(i).toString());
        });
    }
    connect(w.CommandPen, &QPushButton::clicked, this, &DrawControl::CommandPen_Click);
    connect(w.PanelFill, &FillPanel::Apply, this, &DrawControl::PanelFill_Apply);
    connect(w.PanelFill, &FillPanel::ApplyImage, this, &DrawControl::PanelFill_ApplyImage);
    ConnectTransformPanel(w.PanelTransform);
    connect(w.PointList, &QListWidget::itemClicked, this, &DrawControl::PointList_Click);
    connect(w.CommandSave, &QPushButton::clicked, this, &DrawControl::CommandSave_Click);
    // A window's close button hides it; its flag is cleared without its let.
    connect(w.PenWindow, &panels::ToolWindow::Hide, this, [this] {
        m_Windows->PenWindow->hide();
        m_ShowPenProperty = false;
    });
    connect(w.FillWindow, &panels::ToolWindow::Hide, this, [this] {
        m_Windows->FillWindow->hide();
        m_ShowFillProperty = false;
    });
    connect(w.TransformWindow, &panels::ToolWindow::Hide, this, [this] {
        m_Windows->TransformWindow->hide();
        m_ShowTransformProperty = false;
    });
    connect(w.PointWindow, &panels::ToolWindow::Hide, this, [this] {
        m_Windows->PointWindow->hide();
        m_ShowObjectPoint = false;
    });
}

// Only the first call places a window, because after it the docked flag stays true. A window the
// user has moved keeps its place when it is shown again. The x is the same column that
// SetUpToolWindows uses.
void DrawControl::DockWindow(QWidget* window, bool& docked, int top)
{
    if (docked) return;
    window->move(contentsRect().width() - m_Windows->PenWindow->width() + 1 - m_VScrollBar->sizeHint().width(), top);
    docked = true;
}

void DrawControl::SetShowPenProperty(bool New_ShowPenProperty)
{
    m_ShowPenProperty = New_ShowPenProperty;
    Announce(QStringLiteral("ShowPenProperty"));
    // The window is docked before it is shown, so the first showing already appears in the column.
    // Raising it matters because the Pen and Point windows share the top spot.
    DockWindow(m_Windows->PenWindow, m_PenDocked, 0);
    m_Windows->PenWindow->setVisible(New_ShowPenProperty);
    if (New_ShowPenProperty) m_Windows->PenWindow->raise();
}

void DrawControl::SetShowFillProperty(bool New_ShowFillProperty)
{
    m_ShowFillProperty = New_ShowFillProperty;
    Announce(QStringLiteral("ShowFillProperty"));
    // The Fill window docks under the Pen window, at the Pen window's height at the time of
    // docking.
    DockWindow(m_Windows->FillWindow, m_FillDocked, m_Windows->PenWindow->height());
    m_Windows->FillWindow->setVisible(New_ShowFillProperty);
    if (New_ShowFillProperty) m_Windows->FillWindow->raise();
}

void DrawControl::SetShowTransformProperty(bool New_ShowTransformProperty)
{
    m_ShowTransformProperty = New_ShowTransformProperty;
    Announce(QStringLiteral("ShowTranformProperty"));
    // The Transform window docks under both, at the sum of the Fill and Pen heights.
    DockWindow(m_Windows->TransformWindow, m_TransformDocked, m_Windows->FillWindow->height() + m_Windows->PenWindow->height());
    m_Windows->TransformWindow->setVisible(New_ShowTransformProperty);
    if (New_ShowTransformProperty) m_Windows->TransformWindow->raise();
}

void DrawControl::SetShowObjectPoint(bool New_ShowObjectPoint)
{
    m_ShowObjectPoint = New_ShowObjectPoint;
    Announce(QStringLiteral("ShowObjectPoint"));
    // The Point window docks at the top, over the same spot as the Pen window.
    DockWindow(m_Windows->PointWindow, m_ObjectPointDocked, 0);
    m_Windows->PointWindow->setVisible(New_ShowObjectPoint);
    if (New_ShowObjectPoint) m_Windows->PointWindow->raise();
}

void DrawControl::ViewTransform(short TypeTrans)
{
    // The setter runs only when the window is hidden, and it also sets the flag and docks the
    // window. The transform type is passed to the panel either way.
    if (m_Windows->TransformWindow->isHidden()) {
        m_Windows->TransformWindow->show();
        SetShowTransformProperty(true);
    }
    m_Windows->PanelTransform->SetTypeTransform(TypeTrans);
}

const canvas::CanvasToolWindows& DrawControl::ToolWindows() const
{
    return *m_Windows;
}

// ---------------------------------------------------------------- Pen and Fill windows

void DrawControl::CommandPen_Click()
{
    // The style list's index is the style itself, but the width list starts at 1: index 0 gives
    // width 1 and index 2 gives width 3.
    SetDrawStyle(short(m_Windows->icbDrawStyle->currentIndex()));
    SetDrawWidth(short(m_Windows->icbDrawWidth->currentIndex() + 1));
    SetForeColor(m_Windows->PicPenColor->BackColor());
    // The page is redrawn first, and then any shape a tool is drawing is shown again over it.
    Redraw();
    ShowHeldShape();
}

void DrawControl::PanelFill_Apply(short& nTypeFill, short& nFillStyle, int& nColor1, int& nColor2, QString& nPattern,
                                 short& nTypeGradient, short& mBlend)
{
    // nTypeFill picks which values are used. Type 1 sets the style and colour. Type 2 adds the
    // second colour and the pattern. Type 3 adds the second colour and the gradient. Type 4 sets
    // only the style and pattern. Any other value changes only the blend, which every case sets.
    switch (nTypeFill) {
    case 1:
        SetFillStyle(nFillStyle);
        SetFillColor(nColor1);
        break;
    case 2:
        SetFillStyle(nFillStyle);
        SetFillColor(nColor1);
        SetFillColor2(nColor2);
        SetPattern(nPattern);
        break;
    case 3:
        SetFillStyle(nFillStyle);
        SetFillColor(nColor1);
        SetFillColor2(nColor2);
        SetGradient(nTypeGradient);
        break;
    case 4:
        SetFillStyle(nFillStyle);
        SetPattern(nPattern);
        break;
    default: break;
    }
    SetBlend(mBlend);
    Redraw();
    ShowHeldShape();
}

void DrawControl::PanelFill_ApplyImage(short&, short& nFillStyle, QString& nPattern, platform::gdi::Picture& nPicture,
                                      short& mBlend)
{
    // With no current object nothing is applied, not even to the selection.
    if (!Obj) return;
    SetFillStyle(nFillStyle);
    SetPattern(nPattern);
    SetBlend(mBlend);
    bool changed = false;
    const Document::ShapeCollection targets = Document::Selection;
    // Null entries and shapes no longer marked selected are skipped. The document is marked
    // modified only if at least one shape took the pattern and picture.
    for (const Document::ShapePtr& s : targets) {
        if (!s || !s->Selected()) continue;
        s->SetPattern(nPattern);
        s->SetPicture(nPicture);
        changed = true;
    }
    if (changed) MarkModified();
    Redraw();
    ShowHeldShape();
}

// ---------------------------------------------------------------- droppers

void DrawControl::ArmDropper(short mode)
{
    // A dropper armed again before its pick goes back where the first would.
    const bool armed = DrawingMode == 20 || DrawingMode == 21;
    // The mode is saved only when no dropper is already armed, so arming twice does not save the
    // dropper mode itself.
    if (!armed) m_PreviousMode = DrawingMode;
    // The drawing tool waits off the surface, so that the pick is not a
    // press of its own, and comes back after it with what it holds and the
    // pen and fill it was given.
    std::shared_ptr<ShapeWrapper> waiting = m_WaitingTool;
    // The tool is taken off the surface only if it is a ShapeWrapper on this canvas. Otherwise a
    // tool that was already waiting stays waiting.
    if (const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject); tool && tool->Canvas() == m_PicCanvas) {
        tool->SetCanvas(nullptr);
        waiting = tool;
    }
    DrawingMode = mode;
    // SelectTool(20) clears the tool object and m_WaitingTool, so the waiting tool is stored after
    // it. Key 20 only sets the pointer and keeps the DrawingMode set just above.
    SelectTool(20);
    m_WaitingTool = std::move(waiting);
}

void DrawControl::ComDropperFill_Click()
{
    ArmDropper(20);
}

void DrawControl::DropperPick(float X, float Y)
{
    // A pick that hits no shape changes nothing, but it still ends the dropper below.
    if (const Document::ShapePtr s = Document::FindObjectAt(X, Y)) {
        canvas::CanvasToolWindows& w = *m_Windows;
        if (DrawingMode == 20) {
            w.PanelFill->SetColor1(s->FillColor());
            w.PanelFill->SetColor2(s->FillColor2());
            w.PanelFill->SetFillStyle(s->FillStyle());
            w.PanelFill->SetNamePattern(s->Pattern());
            w.PanelFill->SetTypeGradient(s->Gradient());
            w.PanelFill->SetBlend(s->Blend());
        } else {
            // A negative fore colour is shown as 0.
            w.PicPenColor->SetBackColor(s->ForeColor() < 0 ? 0 : s->ForeColor());
            // A width or dash style the lists do not hold selects nothing.
            canvas::CanvasToolWindows::SelectListItem(w.icbDrawWidth, s->DrawWidth());
            canvas::CanvasToolWindows::SelectListItem(w.icbDrawStyle, s->DrawStyle() + 1);
        }
    }
    // Whether or not a shape was hit, the canvas goes back to the mode saved when the dropper was
    // armed.
    ReturnToPreviousMode();
}

// ---------------------------------------------------------------- Object Point window

void DrawControl::RefreshObjectPointList()
{
    QListWidget* list = m_Windows->PointList;
    list->clear();
    // The list is always emptied and is filled only while the window is shown.
    if (!m_ShowObjectPoint) return;
    // Nodes are 1-based, and lines go up to the smaller of m_NodeCount and the node list's count.
    for (int i = 1; i <= m_NodeCount && i <= m_NodeList.Count(); ++i)
        list->addItem(canvas::NodeList::ObjectPointLine(i, m_NodeList(i)));
}

void DrawControl::PointList_Click()
{
    QListWidget* list = m_Windows->PointList;
    // Rows are 0-based and nodes 1-based, so row 0 is node 1. With nothing chosen, currentRow is
    // -1, which gives 0 and fails the range check.
    const int i = list->currentRow() + 1;
    if (i < 1 || i > m_NodeList.Count()) return;
    m_Windows->TextX->setText(QString::number(m_NodeList(i).x()));
    m_Windows->TextY->setText(QString::number(m_NodeList(i).y()));
    // LabelId holds the node number that CommandSave_Click reads back.
    m_Windows->LabelId->setText(QString::number(i));
}

void DrawControl::CommandSave_Click()
{
    // No node chosen, a node that is not in the list, or boxes without a
    // number: nothing is written.
    bool ok = false;
    const int n = m_Windows->LabelId->text().toInt(&ok);
    if (!ok || n < 1 || n > m_NodeList.Count()) return;
    bool okX = false, okY = false;
    const double x = m_Windows->TextX->text().trimmed().toDouble(&okX);
    const double y = m_Windows->TextY->text().trimmed().toDouble(&okY);
    // Both boxes must parse, be finite and be no larger than 1e9 in size before they are rounded
    // to an integer point.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return;
    m_NodeList(n) = QPoint(canvas::Nearest(x), canvas::Nearest(y));
}

// ---------------------------------------------------------------- editing a text again

void DrawControl::EditText()
{
    if (!Obj) return;
    const int kind = Obj->TypeDraw();
    // Kind 3 goes to the polygon prompt, kinds 6 and 11 open the text dialog, and every other kind
    // returns.
    if (kind == 3) {
        EditPolygonPoints();
        return;
    }
    if (kind != 6 && kind != 11) return;

    QString text = Obj->TextDraw();
    platform::text::StdFont font;
    font.SetCharset(Obj->Charset());
    font.SetItalic(Obj->Italic());
    font.SetName(Obj->Name());
    // The size is copied only when it is positive, so a zero size leaves the font's own size.
    if (Obj->Size() > 0) font.SetSize(Obj->Size());
    font.SetStrikethrough(Obj->Strikethrough());
    font.SetUnderline(Obj->Underline());
    font.SetWeight(Obj->Weight());
    short align = 0;
    // A true result from ShowForm ends the edit with nothing changed. align is not read
    // afterwards.
    if (EditTextDialog::ShowForm(font, text, align)) return;
    // An edit that leaves no text keeps the text there is.
    if (text.trimmed().isEmpty()) return;

    platform::Surface& pic = *m_PicCanvas;
    // The surface takes the new font first because TextToPath traces the text with that surface.
    pic.Font() = font;
    // Only kind 6 has its outline rebuilt. Kind 11 gets just the new text and font values below.
    if (kind == 6) {
        const TextShape::Outline outline = TextShape::TextToPath(pic, text, Obj->CurrentX(), Obj->CurrentY());
        OneBasedArray<float> x, y;
        OneBasedArray<unsigned char> t;
        const int count = TextShape::PlaceOutline(outline, Obj->CurrentX(), Obj->CurrentY(), x, y, t);
        // An outline of fewer than two points returns before any font value is written, so the
        // shape keeps everything it had.
        if (count < 2) return;
        // The new outline is traced where the text was first placed and then
        // takes the shape's transformation again, so a moved or turned text
        // stays where it is.
        Geometry::TransformMatrix matrix;
        // Identity is the default, so a shape without an inner path gets no transformation.
        Geometry::SetIdentity(matrix);
        if (auto* shape = dynamic_cast<TextShape*>(Obj.get()); shape && shape->InnerPath())
            matrix = shape->InnerPath()->Matrix();
        Obj->NewPoint(count, x, y, t);
        Obj->AddTransformation(matrix);
        Obj->MakeTransformation();
    }
    Obj->SetBold(font.Bold());
    Obj->SetCharset(font.Charset());
    Obj->SetItalic(font.Italic());
    Obj->SetName(font.Name());
    // The size is rounded half to even: 10.5 becomes 10 and 11.5 becomes 12.
    Obj->SetSize(short(platform::rt::roundHalfEven(font.Size())));
    Obj->SetStrikethrough(font.Strikethrough());
    Obj->SetUnderline(font.Underline());
    Obj->SetWeight(font.Weight());
    Obj->SetTextDraw(text);
    MarkModified();
    // The shape is deselected and the page redrawn, so the edited text is shown without selection
    // marks.
    UnSelectAllObject();
    Redraw();
}

void DrawControl::EditPolygonPoints()
{
    if (!Obj || Obj->TypeDraw() != 3) return;
    const QString answer =
        platform::Prompter::instance().inputBox(QStringLiteral("Number of points (3-20)"), QStringLiteral("Polygon"));
    // A blank answer cancels the prompt.
    if (answer.trimmed().isEmpty()) return;
    const double value = platform::rt::val(answer);
    // The range test is written negated so that a NaN answer fails too.
    if (!(value >= 3 && value <= 20)) return;
    // Rounding happens after the range test, so 3.5 becomes 4 and 20 stays 20. The second check
    // keeps n within 3 to 20 after rounding.
    const short n = short(platform::rt::roundHalfEven(value));
    if (n < 3 || n > 20) return;

    int count = 0;
    OneBasedArray<float> px, py;
    OneBasedArray<unsigned char> pt;
    // The first two transformed points set the outer ring (point 1) and the inner ring (point 2).
    // Both rings turn about the centre of the bounding box.
    Obj->ReadTrPoint(count, px, py, pt);
    if (count < 2) return;
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    Obj->Bound(xmin, ymin, xmax, ymax);
    const float cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    Geometry::PointList corners, middles;
    // If RegularPolygon throws, the shape is left as it was.
    try {
        corners = Geometry::RegularPolygon(cx, cy, px(1), py(1), n);
        middles = Geometry::RegularPolygon(cx, cy, px(2), py(2), n);
    } catch (const platform::RuntimeError&) {
        return;
    }
    // There are two points per side plus one that closes the shape. For n = 5 that is 11 points:
    // corners in slots 1, 3, 5, 7 and 9, inner points in slots 2 to 10, and slot 11 repeating slot
    // 1.
    const int total = 2 * n + 1;
    OneBasedArray<float> x(total), y(total);
    OneBasedArray<unsigned char> t(total);
    for (int i = 1; i <= n; ++i) {
        x(2 * i - 1) = float(corners(i).x());
        y(2 * i - 1) = float(corners(i).y());
        x(2 * i) = float(middles(i).x());
        y(2 * i) = float(middles(i).y());
    }
    x(total) = x(1);
    y(total) = y(1);
    // Every point gets type 2, except the first (6) and the closing one (3).
    for (int i = 1; i <= total; ++i) t(i) = 2;
    t(1) = 6;
    t(total) = 3;
    Obj->NewPoint(total, x, y, t);
    MarkModified();
}
