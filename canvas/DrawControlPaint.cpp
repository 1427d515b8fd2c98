// Painting the page: the grey desk, the page's shadow, the page in its
// colour with a border, the drawing with its selection marks, the rulers.
#include "canvas/DrawControl.h"

#include "canvas/RulerPainter.h"
#include "model/zrvScene.h"
#include "platform/rt/Conversions.h"
#include "platform/sys/Time.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UpdateLock.h"

#include <QPainter>

namespace {

constexpr int kDesk = 0xF0F0F0;   // RGB(240, 240, 240)
constexpr int kShadow = 0xC0C0C0; // light grey of the 16-colour palette

} // namespace

void DrawControl::Redraw()
{
    if (m_RedrawBatch > 0) {
        m_RedrawPending = true;
        return;
    }
    m_RedrawPending = false;
    if (m_PrintingPage || !ModZorvan::TheScene) return;
    ++m_RedrawCount;
    m_PicCanvas->SetCurrentX(0);
    m_PicCanvas->SetCurrentY(0);
    m_PicCanvas->SetDrawStyle(0);
    DrawPageBackground();
    m_PicCanvas->SetDrawMode(13);
    // The user never sees a half-drawn page.
    platform::UpdateLock lock(this);
    ModZorvan::TheScene->Draw(m_PicCanvas, true);
    if (m_DrawRuler) {
        PaintRuler(1);
        PaintRuler(2);
    }
}

void DrawControl::DrawPageBackground()
{
    if (m_PrintingPage) return;
    const int viewHeight = ModZorvan::ViewYmax - ModZorvan::ViewYmin;
    double z = viewHeight != 0 ? (double(m_View.ExtYmax) - m_View.ExtYmin) / viewHeight : 1.0;
    z = platform::rt::roundHalfEven(z * 1000) / 1000;
    if (!(z > 0)) z = 1;

    // The desk colour as background clears the whole surface.
    m_PicCanvas->SetBackColor(kDesk);
    // The shadow keeps the same size on the screen at every zoom.
    const float s = float(20 / z);
    using Box = platform::Surface::LineBox;
    m_PicCanvas->Line(s, s, s + m_CanvasWidth, s + m_CanvasHeight, kShadow, Box::BF);
    m_PicCanvas->Line(0, 0, float(m_CanvasWidth), float(m_CanvasHeight), m_BackColor, Box::BF);
    const short fill = m_PicCanvas->FillStyle();
    m_PicCanvas->SetFillStyle(1);
    m_PicCanvas->Line(0, 0, float(m_CanvasWidth), float(m_CanvasHeight), -1, Box::B);
    m_PicCanvas->SetFillStyle(fill);
}

void DrawControl::PaintRuler(short orientation)
{
    Rulers::RulerView view;
    view.UnitScaleMode = ModZorvan::UnitScaleMode;
    view.ZoomFactor = ModZorvan::ZoomFactor;
    view.ViewYmin = ModZorvan::ViewYmin;
    view.ViewYmax = ModZorvan::ViewYmax;
    view.ExtYmin = m_View.ExtYmin;
    view.ExtYmax = m_View.ExtYmax;
    view.TwipsPerPixelX = float(platform::sys::kTwipsPerPixel);
    Rulers::PaintRuler(*m_PicCanvas, orientation, view);
}

void DrawControl::paintEvent(QPaintEvent*)
{
    if (m_BorderStyle != 1) return;
    // A sunken frame two pixels wide.
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(255, 255, 255));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect i = r.adjusted(1, 1, -1, -1);
    p.setPen(QColor(64, 64, 64));
    p.drawLine(i.topLeft(), i.topRight());
    p.drawLine(i.topLeft(), i.bottomLeft());
    p.setPen(QColor(212, 208, 200));
    p.drawLine(i.bottomLeft(), i.bottomRight());
    p.drawLine(i.topRight(), i.bottomRight());
}
