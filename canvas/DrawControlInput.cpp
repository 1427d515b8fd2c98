// The drawing surface's mouse and key events: passed on to the host first,
// then handled by interaction mode (node editing, zoom rectangle, pan, wheel
// zoom, cross-hairs, the node tool tip, arrow keys and the Delete key).
#include "canvas/DrawControl.h"

#include "platform/rt/Conversions.h"
#include "platform/ui/Surface.h"
#include "services/MouseScroll.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

constexpr short kLeft = 1;
constexpr short kDeleteKey = 46;

// The left button alone, without Shift, Ctrl or Alt.
bool leftAlone(short button, short shift)
{
    return button == kLeft && shift == 0;
}

double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return platform::rt::roundHalfEven(v * f) / f;
}

// True while the keyboard is in a box the user types into, where Delete
// edits the text and must not delete shapes.
bool typingInTextBox()
{
    QWidget* w = QApplication::focusWidget();
    if (!w) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QComboBox*>(w)) return e->isEditable();
    return false;
}

} // namespace

void DrawControl::AddStyleControl(QWidget* control)
{
    if (control) m_StyleControls.append(control);
}

bool DrawControl::FocusWentToStyleControl() const
{
    // The focus has moved already when the surface hears it has lost it.
    QWidget* to = QApplication::focusWidget();
    if (!to) return false;
    if (isAncestorOf(to)) return true;
    for (const QPointer<QWidget>& control : m_StyleControls)
        if (control && (control == to || control->isAncestorOf(to))) return true;
    return false;
}

bool DrawControl::eventFilter(QObject* watched, QEvent* event)
{
    // A click in a tool window or the colour strip hands the canvas a pen or
    // fill for the shape the tool draws: the tool must not hear it as the
    // drawing losing the focus, which would commit what it holds and end it.
    if (watched == m_PicCanvas && event->type() == QEvent::FocusOut && FocusWentToStyleControl()) return true;
    return QWidget::eventFilter(watched, event);
}

void DrawControl::PicCanvas_MouseDown(short Button, short Shift, float X, float Y)
{
    // The tool goes on from what the user sees of the shape it holds.
    ShowHeldShape();
    m_ButtonsHeld |= Button;
    // A change that took no step of its own (a colour from the strip, say)
    // is recorded before a gesture that takes one can follow it; otherwise
    // that gesture's step would hold both, and Undo would lose the first.
    Document::RecordPendingChange();
    emit MouseDown(Button, Shift, X, Y);
    switch (DrawingMode) {
    case 1: SelectMouseDown(Button, Shift, X, Y); break;
    case 2: NodeMouseDown(Button, Shift, X, Y); break;
    case 20:
    case 21: DropperPick(X, Y); break;
    case 18:
        if (leftAlone(Button, Shift)) {
            m_AnchorX = X;
            m_AnchorY = Y;
            m_DragX = m_DragY = 0;
            SetToolCursor(22);
        }
        break;
    case 19:
        DrawingMode = 16;
        m_SavedDrawMode = m_PicCanvas->DrawMode();
        m_SavedDrawStyle = m_PicCanvas->DrawStyle();
        m_PicCanvas->SetDrawMode(6);
        m_PicCanvas->SetDrawStyle(2);
        m_AnchorX = m_DragX = X;
        m_AnchorY = m_DragY = Y;
        DrawZoomRectangle();
        break;
    default: break;
    }
}

void DrawControl::PicCanvas_MouseMove(short Button, short Shift, float X, float Y)
{
    ShowHeldShape();
    if (m_CrossMouse) RedrawCross(X, Y);
    emit MouseMove(Button, Shift, X, Y);
    const short wheel = MouseScroll::ReadWheel(m_PicCanvas);
    // A real move tells which buttons are held (a release the canvas never
    // saw, say under a popup menu, is forgotten here); a wheel step does not.
    if (wheel == 0) m_ButtonsHeld = Button;
    m_LastPointerX = canvas::Nearest(X);
    m_LastPointerY = canvas::Nearest(Y);
    if (wheel != 0) WheelZoom(wheel);
    emit ZoomChange();

    if (!leftAlone(Button, Shift)) {
        if (DrawingMode == 1) {
            // A wheel step in the middle of a drag must not arm the mark
            // under the pointer either: the press has decided the drag.
            if (wheel == 0 || m_ButtonsHeld == 0) SelectMouseMove(Button, Shift, X, Y);
        } else if (DrawingMode == 2)
            NodeToolTip(X, Y);
        else
            m_PicCanvas->SetToolTipText(QString());
        return;
    }
    switch (DrawingMode) {
    case 1: SelectMouseMove(Button, Shift, X, Y); break;
    case 2: NodeMouseMove(Button, Shift, X, Y); break;
    case 16:
        DrawZoomRectangle();
        m_DragX = X;
        m_DragY = Y;
        DrawZoomRectangle();
        break;
    case 18:
        // The view stays put while the pan is dragged; the release moves it.
        m_DragX = X - m_AnchorX;
        m_DragY = Y - m_AnchorY;
        break;
    default: break;
    }
}

void DrawControl::PicCanvas_MouseUp(short Button, short Shift, float X, float Y)
{
    ShowHeldShape();
    m_ButtonsHeld &= short(~Button);
    emit MouseUp(Button, Shift, X, Y);
    if (!leftAlone(Button, Shift)) return;
    switch (DrawingMode) {
    case 1: SelectMouseUp(Button, Shift, X, Y); break;
    case 2: NodeMouseUp(Button, Shift, X, Y); break;
    case 16: EndZoomRectangle(X, Y); break;
    case 18: EndPan(); break;
    default: break;
    }
}

void DrawControl::WheelZoom(short direction)
{
    // Each step is half a zoom step about the middle of the page extents,
    // wherever the pointer is.
    const double z = roundTo(Document::ZoomFactor, 2);
    const float f = direction > 0 ? float(std::min(10.0, z + 0.5)) : float(std::max(0.1, z - 0.5));
    SetScaleFull(false);
    SetScaleFactor(f);
}

void DrawControl::NodeToolTip(float X, float Y)
{
    double q = 6.0 / (Document::ZoomFactor != 0 ? Document::ZoomFactor : 1.0);
    int t = canvas::Nearest(q);
    if (!(q > 0)) t = 3;
    m_PicCanvas->SetToolTipText(QString());
    for (int i = 1; i <= m_NodeCount && i <= m_NodeList.Count(); ++i) {
        const QPoint p = m_NodeList(i);
        if (p.x() - t <= X && X <= p.x() + t && p.y() - t <= Y && Y <= p.y() + t) {
            const QString tip = QStringLiteral("Select Point:") + platform::rt::str(i);
            m_PicCanvas->SetToolTipText(tip);
            emit MsgControl(tip);
            return;
        }
    }
}

void DrawControl::DrawZoomRectangle()
{
    const short fill = m_PicCanvas->FillStyle();
    m_PicCanvas->SetFillStyle(1);
    m_PicCanvas->Line(m_AnchorX, m_AnchorY, m_DragX, m_DragY, -1, platform::Surface::LineBox::B);
    m_PicCanvas->SetFillStyle(fill);
}

void DrawControl::EndZoomRectangle(float X, float Y)
{
    DrawZoomRectangle();
    m_DragX = X;
    m_DragY = Y;
    m_PicCanvas->SetDrawMode(m_SavedDrawMode);
    m_PicCanvas->SetDrawStyle(m_SavedDrawStyle);
    m_PicCanvas->SetMousePointer(0);
    {
        RedrawBatch batch(*this);
        // Dragged either way; a rectangle smaller than 10 x 10 zooms nothing.
        if (std::fabs(m_DragX - m_AnchorX) >= 10 && std::fabs(m_DragY - m_AnchorY) >= 10) {
            Document::ViewXmin = canvas::Nearest(std::min(m_AnchorX, m_DragX));
            Document::ViewXmax = canvas::Nearest(std::max(m_AnchorX, m_DragX));
            Document::ViewYmin = canvas::Nearest(std::min(m_AnchorY, m_DragY));
            Document::ViewYmax = canvas::Nearest(std::max(m_AnchorY, m_DragY));
            FitViewWindow();
            emit ZoomChange();
            Redraw();
        }
        if (m_PreviousMode != 2) ReturnToPreviousMode();
    }
    if (m_PreviousMode == 2) ReturnToPreviousMode();
}

void DrawControl::EndPan()
{
    {
        // The bars' change handlers move the view; one repaint at the end.
        RedrawBatch batch(*this);
        const int m = m_View.ScrollScale;
        if (!m_VScrollBar->isHidden()) {
            const double v = double(m_VScrollBar->value()) - double(m_DragY) * m;
            if (v < m_VScrollBar->minimum())
                m_VScrollBar->setValue(m_VScrollBar->minimum());
            else if (v > m_VScrollBar->maximum())
                m_VScrollBar->setValue(m_VScrollBar->maximum());
            else
                m_VScrollBar->setValue(canvas::Nearest(v));
        }
        if (!m_HScrollBar->isHidden()) {
            const double v = double(m_HScrollBar->value()) - double(m_DragX) * m;
            if (v < m_HScrollBar->minimum())
                m_HScrollBar->setValue(m_HScrollBar->minimum());
            else if (v > m_HScrollBar->maximum())
                m_HScrollBar->setValue(m_HScrollBar->maximum());
            else
                m_HScrollBar->setValue(canvas::Nearest(v));
        }
        FitViewWindow();
        Redraw();
        if (m_PreviousMode != 2) ReturnToPreviousMode();
    }
    // Point editing draws its overlay over the repainted page.
    if (m_PreviousMode == 2) ReturnToPreviousMode();
    m_DragX = m_DragY = 0;
}

void DrawControl::ReturnToPreviousMode()
{
    const short mode = m_PreviousMode == 0 ? short(1) : m_PreviousMode;
    DrawingMode = mode;
    SetToolCursor(mode);
    // A drawing tool comes back: the one a dropper interrupted as it was,
    // otherwise armed afresh; its key decides the kind.
    const short key = mode == 3 || mode == 5 ? m_ToolKey : mode;
    if (!ResumeWaitingTool(key)) SelectTool(key);
}

void DrawControl::PicCanvas_KeyUp(short& KeyCode, short)
{
    if (!Obj) return;
    switch (KeyCode) {
    case 37: MoveSelection(-1, 0); break;
    case 38: MoveSelection(0, -1); break;
    case 39: MoveSelection(1, 0); break;
    case 40: MoveSelection(0, 1); break;
    default: break;
    }
}

void DrawControl::UserControl_KeyUp(short& KeyCode, short)
{
    if (KeyCode == kDeleteKey && !typingInTextBox()) DeleteSelection();
}
