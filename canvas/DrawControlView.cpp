// The view: the page extents, fitting the view window, zooming, scrolling
// by the bars and the corner button, and the current shape's box.
#include "canvas/DrawControl.h"

#include "canvas/PaintSlices.h"
#include "model/DrawUtil.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Surface.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

canvas::ViewWindow CurrentView()
{
    return canvas::ViewWindow{Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax};
}

void SetView(const canvas::ViewWindow& v)
{
    Document::ViewXmin = v.Xmin;
    Document::ViewXmax = v.Xmax;
    Document::ViewYmin = v.Ymin;
    Document::ViewYmax = v.Ymax;
}

} // namespace

void DrawControl::ComputePageExtents()
{
    m_View.ComputePageExtents(m_CanvasWidth, m_CanvasHeight);
}

void DrawControl::FitViewWindow()
{
    // The view changes under no paint: one under way is given up first.
    m_Slices->GiveUp();
    canvas::ViewWindow v = CurrentView();
    m_View.Fit(v);
    SetView(v);
    m_PicCanvas->Scale(float(v.Xmin), float(v.Ymin), float(v.Xmax), float(v.Ymax));
    m_PicCanvas->Refresh();
    Document::ZoomFactor = m_View.ZoomFactorOf(v);

    // Setting a bar's range or value raises its change, which must not
    // scroll while the view is being fitted.
    const bool wasFitting = m_FittingView;
    m_FittingView = true;
    canvas::ScrollBarSettings h, vert;
    m_View.ScrollBars(v, h, vert);
    m_HScrollBar->setVisible(h.Visible);
    m_VScrollBar->setVisible(vert.Visible);
    if (vert.Visible) ApplyScrollBar(m_VScrollBar, vert);
    if (h.Visible) ApplyScrollBar(m_HScrollBar, h);
    m_ComCorner->setVisible(h.Visible || vert.Visible);
    emit SizeCanvas(float(m_CanvasWidth), float(m_CanvasHeight));
    m_FittingView = wasFitting;
}

void DrawControl::ApplyScrollBar(QScrollBar* bar, const canvas::ScrollBarSettings& s)
{
    bar->setRange(s.Min, s.Max);
    bar->setSingleStep(s.SmallChange);
    bar->setPageStep(s.LargeChange);
    bar->setValue(s.Value);
}

void DrawControl::SetScaleFull(bool RefreshScreen)
{
    m_Slices->GiveUp();
    SetView(m_View.Whole());
    FitViewWindow();
    if (RefreshScreen) Redraw();
}

void DrawControl::SetScaleFactor(float fact)
{
    // Only a positive factor zooms; nothing else has a meaning.
    if (!(fact > 0)) return;
    m_Slices->GiveUp();
    SetView(m_View.Zoomed(CurrentView(), fact));
    FitViewWindow();
    Redraw();
}

void DrawControl::SetScaleObject()
{
    if (!Obj) return;
    m_Slices->GiveUp();
    Document::ViewXmin = canvas::Nearest(XminBox - 20);
    Document::ViewXmax = canvas::Nearest(XmaxBox + 20);
    Document::ViewYmin = canvas::Nearest(YminBox - 20);
    Document::ViewYmax = canvas::Nearest(YmaxBox + 20);
    FitViewWindow();
    Redraw();
}

void DrawControl::ScrollHorizontal()
{
    m_Slices->GiveUp();
    SetView(m_View.ScrolledHorizontally(CurrentView(), m_HScrollBar->value()));
    m_FittingView = true;
    FitViewWindow();
    m_FittingView = false;
    Redraw();
}

void DrawControl::ScrollVertical()
{
    m_Slices->GiveUp();
    SetView(m_View.ScrolledVertically(CurrentView(), m_VScrollBar->value()));
    m_FittingView = true;
    FitViewWindow();
    m_FittingView = false;
    Redraw();
}

void DrawControl::HScrollBar_Change()
{
    if (!m_FittingView) ScrollHorizontal();
}

void DrawControl::VScrollBar_Change()
{
    if (!m_FittingView) ScrollVertical();
}

void DrawControl::ComCorner_Click()
{
    // Both halves, whether or not their bar shows; differences are formed
    // in 64 bits and halved toward zero.
    {
        const long long t = (static_cast<long long>(m_HScrollBar->minimum()) - m_HScrollBar->maximum()) / 2;
        if (m_HScrollBar->minimum() <= t && t <= m_HScrollBar->maximum()) m_HScrollBar->setValue(int(t));
    }
    {
        const long long t = (static_cast<long long>(m_VScrollBar->maximum()) - m_VScrollBar->minimum()) / 2;
        if (m_VScrollBar->minimum() <= t && t < m_VScrollBar->maximum()) m_VScrollBar->setValue(int(t));
    }
}

void DrawControl::UpdateSelectionBox()
{
    if (!Obj) return;
    RecordTokens::BoundFromRegion(*Obj, XminBox, YminBox, XmaxBox, YmaxBox);
    // A shape not drawn yet has no region: its points give the box.
    if (XminBox == XmaxBox && YminBox == YmaxBox) Obj->Bound(XminBox, YminBox, XmaxBox, YmaxBox);
}
