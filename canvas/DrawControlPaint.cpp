// Painting the page: the grey desk, the page's shadow, the page in its
// colour with a border, the drawing with its selection marks, the rulers.
#include "canvas/DrawControl.h"

#include "canvas/PaintSlices.h"
#include "canvas/RulerPainter.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "model/WorldMapping.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/rt/Conversions.h"
#include "platform/sys/Time.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UpdateLock.h"

#include <QPainter>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kDesk = 0xF0F0F0;   // RGB(240, 240, 240)
constexpr int kShadow = 0xC0C0C0; // light grey of the 16-colour palette

// A shape's own look with what its marks take from the whole selection: how
// many shapes it holds, for a shape selected or a group that may hold some.
DrawLook MarkedLookAs(const std::shared_ptr<Shape>& shape, const DrawLook& own, bool selected, int count)
{
    DrawLook look = own;
    if (shape && (selected || shape->AsGroup())) look.Add(count);
    return look;
}

DrawLook MarkedLook(const std::shared_ptr<Shape>& shape, const DrawLook& own)
{
    return MarkedLookAs(shape, own, shape && shape->Selected(), Document::Selection.Count());
}

// The shapes' covered pixels, which a paint after a change of the view
// makes anew for every shape, are made on all cores first; the paint then
// finds them kept and paints them in order, pixel for pixel as it would have.
void prepareShapes(const std::vector<PathShape*>& paths, platform::Surface& pic)
{
    // With the mapping the shapes draw with, put back however we leave.
    struct HeldMapping {
        platform::Surface& pic;
        Document::MappingState state;
        ~HeldMapping() { Document::RestoreMapping(pic, state); }
    } held{pic, Document::SetWorldMapping(pic)};
    PathShape::PrepareForPaint(paths, pic);
}

} // namespace

void DrawControl::Redraw()
{
    // Asked for while a batch is open, or by the paint itself: once it is over.
    if (m_RedrawBatch > 0 || m_Slices->InsidePaint()) {
        m_RedrawPending = true;
        return;
    }
    m_RedrawPending = false;
    // A paint under way is overtaken by this one.
    m_Slices->GiveUp();
    if (m_PrintingPage || !Document::TheScene) return;
    m_Slices->Start([this] { PaintPage(); });
}

void DrawControl::FinishPaint()
{
    m_Slices->Finish();
}

void DrawControl::GiveUpPaint()
{
    m_Slices->GiveUp();
}

bool DrawControl::Painting() const
{
    return m_Slices->Running();
}

void DrawControl::PaintPage()
{
    ++m_RedrawCount;
    m_PicCanvas->SetCurrentX(0);
    m_PicCanvas->SetCurrentY(0);
    m_PicCanvas->SetDrawStyle(0);
    // The page is painted over whatever marks a drag was inverting (a shape
    // deleted while its node is held): the paper is copied, not inverted.
    m_PicCanvas->SetDrawMode(13);
    // Read before anything is painted: the page takes the settings it finds.
    canvas::PaintInputs inputs = PaintInputsNow();
    const std::shared_ptr<ShapeGroup> scene = Document::TheScene;
    // The shapes are read only when nothing else rules the kept page out.
    std::optional<QPoint> shift;
    // With the view where it was and only some shapes changed, the places
    // those shapes left and took.
    std::optional<std::vector<QRect>> changed;
    std::vector<DrawLook> looks;
    // The shapes' looks serve only a kept page of as many shapes (a look
    // holds the count): a drawing just opened, or one a shape was added to
    // or taken from, is painted whole without reading every shape first.
    const bool whole = std::exchange(m_PaintWhole, false);
    const bool sameCount =
        !whole && m_KeptPage.Shapes().size() == std::size_t(std::max(0, scene->SceneObjects.Count()));
    if (sameCount && m_KeptPage.ShiftBeforeLook(inputs)) {
        looks = scene->ChildLooks();
        inputs.look = ShapeGroup::LookOf(looks);
        shift = m_KeptPage.ShiftTo(inputs);
    }
    // A selection of another size changes the marks of the shapes selected
    // before and after, which are among those that changed.
    // The kept page's place on this one when nothing but the shapes and the
    // selection's size may differ: the shapes whose look stayed reach where
    // they did, moved by as much.
    const std::optional<QPoint> settled = whole ? std::nullopt : m_KeptPage.ShiftBeforeLook(inputs, false);
    if (sameCount && !shift && settled == QPoint(0, 0)) {
        if (looks.empty()) looks = scene->ChildLooks();
        if (RedrawMarksOnly(*scene, inputs, looks)) return;
        changed = ChangedAreas(*scene, looks, inputs.size);
    }
    m_FeedbackShown = false;
    // Every shape is visited and leaves its region as a drawing does.
    m_KeptMetafileDrawings = PathShape::MetafileDrawings();
    DrawPageBackground();
    // The user never sees a half-drawn page: the surface shows the last
    // whole one until this paint ends.
    platform::UpdateLock lock(m_PicCanvas);
    DrawLook drawn;
    // One of each for every shape: made to size once, not grown by doubling
    // (which at its peak holds the old and the new room together).
    std::vector<DrawLook> drawnLooks;
    std::vector<ShapeGroup::DrawnReach> drawnReaches;
    const std::size_t shapes = std::size_t(std::max(0, scene->SceneObjects.Count()));
    drawnLooks.reserve(shapes);
    drawnReaches.reserve(shapes);
    // The page before the marks go on, and the settings they find, for a
    // later paint that changes only the marks. Without marks it is the page.
    std::optional<QImage> unmarked;
    canvas::MarkSettings markSettings;
    {
        // The paint reads the shapes' look and notes their places as it
        // draws them, for the next one.
        ShapeGroup::LookRecord record(*scene, drawn, &drawnLooks, &drawnReaches);
        record.BeforeMarks([&](bool marksFollow) {
            markSettings = MarkSettingsNow();
            if (!marksFollow) {
                unmarked = QImage();
                return;
            }
            const QImage* page = m_PicCanvas->hDC().surface();
            if (!page) return;
            // What this paint leaves to the kept pixels comes from the kept
            // page's own unmarked pixels.
            if ((shift || changed) && !m_KeptPage.HasUnmarked()) return;
            QImage copy = page->copy();
            if (shift) m_KeptPage.PasteMoved(copy, *shift, true);
            else if (changed) m_KeptPage.PasteOutside(copy, *changed, true);
            unmarked = std::move(copy);
        });
        if (shift) {
            // Only the strips that came into view are painted; every shape is
            // still visited, so that it leaves what its drawing leaves, and
            // the marks go on whole. The kept pixels then cover the rest.
            ++m_MovedRedrawCount;
            // A strip holds too few shapes to pay for the threads.
            const PathShape::PaintArea area(*m_PicCanvas, canvas::KeptPage::Uncovered(inputs.size, *shift));
            DrawShapes(*scene, *m_PicCanvas, true, false);
        } else if (changed) {
            // The same within the changed places, over the kept pixels as
            // they lie.
            ++m_AreaRedrawCount;
            const PathShape::PaintArea area(*m_PicCanvas, *changed);
            DrawShapes(*scene, *m_PicCanvas, true, false);
        } else {
            DrawShapes(*scene, *m_PicCanvas, true, true);
        }
    }
    if (m_Slices->GivenUp()) {
        // Given up for input: the input finds the last whole page, and the
        // page is painted again after it.
        if (QImage* page = m_PicCanvas->hDC().surface()) m_KeptPage.PasteMoved(*page, QPoint(0, 0));
        if (m_DrawRuler) {
            PaintRuler(1);
            PaintRuler(2);
        }
        return;
    }
    if (QImage* page = m_PicCanvas->hDC().surface()) {
        if (shift) m_KeptPage.PasteMoved(*page, *shift);
        else if (changed) m_KeptPage.PasteOutside(*page, *changed);
    }
    inputs.look = drawn;
    m_KeptPage.Keep(inputs, m_PicCanvas->image(), KeptShapes(*scene, drawnLooks, settled, drawnReaches));
    if (unmarked) m_KeptPage.KeepUnmarked(*unmarked, markSettings);
    if (m_DrawRuler) {
        PaintRuler(1);
        PaintRuler(2);
    }
}

std::optional<std::vector<QRect>> DrawControl::ChangedAreas(ShapeGroup& scene, const std::vector<DrawLook>& looks,
                                                            QSize size)
{
    platform::Surface& pic = *m_PicCanvas;
    // Read in place, as the kept shapes are below.
    const std::vector<std::shared_ptr<Shape>>& children = scene.SceneObjects.vector();
    if (children.size() != looks.size()) return std::nullopt;
    // The shapes reach the device in the world mapping they are drawn in.
    const Document::MappingState held = Document::SetWorldMapping(pic);
    std::vector<DrawLook> marked(looks.size());
    for (std::size_t i = 0; i < looks.size(); ++i) marked[i] = MarkedLook(children[i], looks[i]);
    const auto reachNow = [&](std::size_t i) -> std::optional<QRect> {
        QRect box;
        if (!children[i]) return box;
        if (!children[i]->AddPaintReach(pic, box)) return std::nullopt;
        return box;
    };
    std::optional<std::vector<QRect>> out = m_KeptPage.ChangedAreas(size, marked, reachNow);
    Document::RestoreMapping(pic, held);
    return out;
}

std::vector<canvas::KeptShape> DrawControl::KeptShapes(ShapeGroup& scene, const std::vector<DrawLook>& looks,
                                                      std::optional<QPoint> settled,
                                                      const std::vector<ShapeGroup::DrawnReach>& drawn)
{
    platform::Surface& pic = *m_PicCanvas;
    // Read in place: nothing here changes the drawing, and a copy would take
    // a link to every shape of it.
    const std::vector<std::shared_ptr<Shape>>& children = scene.SceneObjects.vector();
    std::vector<canvas::KeptShape> out;
    if (children.size() != looks.size()) return out;
    out.reserve(children.size());
    const std::vector<canvas::KeptShape>& before = m_KeptPage.Shapes();
    if (before.size() != children.size()) settled.reset();
    const bool noted = drawn.size() == children.size();
    const Document::MappingState held = Document::SetWorldMapping(pic);
    for (std::size_t i = 0; i < children.size(); ++i) {
        canvas::KeptShape& kept = out.emplace_back();
        kept.shape = children[i];
        kept.look = MarkedLook(children[i], looks[i]);
        if (settled && before[i].reach && before[i].look.Matches(kept.look)) {
            kept.reach = before[i].reach->translated(*settled);
            continue;
        }
        // The place the paint noted, unless marks go around it (a shape
        // selected or in point editing, or a group that may hold one) or
        // no path of the shape noted one.
        const Shape* child = children[i].get();
        if (noted && drawn[i].noted && child && !child->Selected() && !child->EditPoint() &&
            !child->AsGroup()) {
            kept.reach = drawn[i].reach;
            continue;
        }
        QRect box;
        if (!children[i] || children[i]->AddPaintReach(pic, box)) kept.reach = box;
    }
    Document::RestoreMapping(pic, held);
    return out;
}

void DrawControl::DrawShapes(ShapeGroup& scene, platform::Surface& pic, bool SetWsc, bool prepare)
{
    if (prepare) {
        std::vector<PathShape*> paths;
        scene.AddDrawnPaths(paths);
        prepareShapes(paths, pic);
    }
    scene.Draw(&pic, SetWsc);
}

bool DrawControl::RedrawMarksOnly(ShapeGroup& scene, canvas::PaintInputs& inputs, std::vector<DrawLook>& looks)
{
    if (!m_KeptPage.HasUnmarked()) return false;
    QImage* page = m_PicCanvas->hDC().surface();
    if (!page) return false;
    // Read in place, and each kept shape told by its owner, not by a link
    // taken to it: a click on a large drawing would otherwise touch every
    // shape's count two or three times.
    const std::vector<std::shared_ptr<Shape>>& children = scene.SceneObjects.vector();
    const std::vector<canvas::KeptShape>& before = m_KeptPage.Shapes();
    if (children.size() != looks.size() || before.size() != children.size()) return false;
    // Every shape must draw as it did: a shape whose look differs may differ
    // only in being selected, which only its marks show.
    // The shapes must be the very ones that paint drew, each with the region
    // its drawing left (a metafile drawing leaves none).
    if (m_KeptMetafileDrawings != PathShape::MetafileDrawings()) return false;
    // The kept looks hold the number of shapes selected then.
    const int count = m_KeptPage.SelectedCount();
    std::vector<std::size_t> marksChanged;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::shared_ptr<Shape>& c = children[i];
        const std::weak_ptr<const void>& drawn = before[i].shape;
        if (c ? drawn.owner_before(c) || c.owner_before(drawn) : !drawn.expired()) return false;
        if (before[i].look.Matches(MarkedLook(children[i], looks[i]))) continue;
        Shape* child = children[i].get();
        if (!child) return false;
        const bool selected = child->Selected();
        if (!before[i].look.Matches(MarkedLookAs(children[i], looks[i], selected, count))) {
            // A group passes its selection on to every child: it cannot be
            // turned back and forth without losing which were selected.
            if (child->AsGroup()) return false;
            child->SetSelected(!selected);
            const DrawLook was = ShapeGroup::ChildLook(children[i]);
            child->SetSelected(selected);
            if (!before[i].look.Matches(MarkedLookAs(children[i], was, !selected, count))) return false;
        }
        marksChanged.push_back(i);
    }

    ++m_MarksRedrawCount;
    m_FeedbackShown = false;
    platform::UpdateLock lock(m_PicCanvas);
    // The drawing as the kept paint had it before its marks, every pixel,
    // then the marks of now on it, in the settings that paint gave them.
    m_KeptPage.PasteMoved(*page, QPoint(0, 0), true);
    // The kept page itself when it had no marks: this paint's has them.
    const QImage unmarked = m_KeptPage.UnmarkedPage();
    const canvas::MarkSettings settings = m_KeptPage.UnmarkedSettings();
    ApplyMarkSettings(settings);
    scene.DrawMarks(m_PicCanvas);

    // The shapes whose marks came or went reach elsewhere now.
    std::vector<canvas::KeptShape> kept = m_KeptPage.TakeShapes();
    {
        platform::Surface& pic = *m_PicCanvas;
        const Document::MappingState held = Document::SetWorldMapping(pic);
        for (std::size_t i : marksChanged) {
            kept[i].look = MarkedLook(children[i], looks[i]);
            QRect box;
            kept[i].reach.reset();
            if (!children[i] || children[i]->AddPaintReach(pic, box)) kept[i].reach = box;
        }
        Document::RestoreMapping(pic, held);
    }
    inputs.look = ShapeGroup::LookOf(looks);
    m_KeptPage.Keep(inputs, m_PicCanvas->image(), std::move(kept));
    m_KeptPage.KeepUnmarked(unmarked, settings);
    if (m_DrawRuler) {
        PaintRuler(1);
        PaintRuler(2);
    }
    return true;
}

canvas::MarkSettings DrawControl::MarkSettingsNow()
{
    platform::Surface& pic = *m_PicCanvas;
    const platform::gdi::DeviceContext& dc = pic.hDC();
    canvas::MarkSettings s;
    s.foreColor = pic.ForeColor();
    s.fillColor = pic.FillColor();
    s.fillStyle = pic.FillStyle();
    s.drawWidth = pic.DrawWidth();
    s.drawStyle = pic.DrawStyle();
    s.drawMode = pic.DrawMode();
    s.fontTransparent = pic.FontTransparent();
    s.bkMode = dc.bkMode();
    s.bkColor = dc.bkColor();
    s.textColor = dc.textColor();
    s.polyFillMode = dc.polyFillMode();
    s.miterLimit = dc.miterLimit();
    s.currentX = pic.CurrentX();
    s.currentY = pic.CurrentY();
    return s;
}

void DrawControl::ApplyMarkSettings(const canvas::MarkSettings& s)
{
    platform::Surface& pic = *m_PicCanvas;
    platform::gdi::DeviceContext& dc = pic.hDC();
    pic.SetDrawStyle(s.drawStyle);
    pic.SetDrawWidth(s.drawWidth);
    pic.SetForeColor(s.foreColor);
    pic.SetFillStyle(s.fillStyle);
    pic.SetFillColor(s.fillColor);
    pic.SetDrawMode(s.drawMode);
    pic.SetFontTransparent(s.fontTransparent);
    dc.setBkMode(s.bkMode);
    dc.setBkColor(s.bkColor);
    dc.setTextColor(s.textColor);
    dc.setPolyFillMode(s.polyFillMode);
    dc.setMiterLimit(s.miterLimit);
    pic.SetCurrentX(s.currentX);
    pic.SetCurrentY(s.currentY);
}

void DrawControl::RedrawWhole()
{
    // The kept page stays until this paint is whole: a paint given up for
    // input puts it back.
    m_PaintWhole = true;
    Redraw();
}

canvas::PaintInputs DrawControl::PaintInputsNow()
{
    canvas::PaintInputs in;
    platform::Surface& pic = *m_PicCanvas;
    platform::gdi::DeviceContext& dc = pic.hDC();
    in.size = pic.innerSize();
    in.before = Document::CurrentMapping(dc);
    {
        const Document::MappingState held = Document::SetWorldMapping(pic);
        in.world = Document::CurrentMapping(dc);
        Document::RestoreMapping(pic, held);
    }
    in.scaleMode = pic.ScaleMode();
    in.scaleLeft = pic.ScaleLeft();
    in.scaleTop = pic.ScaleTop();
    in.scaleWidth = pic.ScaleWidth();
    in.scaleHeight = pic.ScaleHeight();
    in.foreColor = pic.ForeColor();
    in.fillColor = pic.FillColor();
    in.fillStyle = pic.FillStyle();
    in.drawWidth = pic.DrawWidth();
    in.drawMode = pic.DrawMode();
    in.fontTransparent = pic.FontTransparent();
    in.pictureKey = pic.Picture().isNull() ? 0 : pic.Picture().image().cacheKey();
    in.bkMode = dc.bkMode();
    in.textColor = dc.textColor();
    in.miterLimit = dc.miterLimit();
    in.pathOpen = dc.pathState() != platform::gdi::DeviceContext::PathState::None;
    in.pageColour = m_BackColor;
    const float s = ShadowOffset();
    const auto box = [&pic](float x1, float y1, float x2, float y2) {
        return QRect(pic.toPixel(x1, y1), pic.toPixel(x2, y2)).normalized();
    };
    in.shadow = box(s, s, s + m_CanvasWidth, s + m_CanvasHeight);
    in.page = box(0, 0, float(m_CanvasWidth), float(m_CanvasHeight));
    in.zoom = Document::ZoomFactor;
    in.selected = Document::Selection.Count();
    in.wireframe = Document::Wireframe;
    return in;
}

float DrawControl::ShadowOffset() const
{
    const int viewHeight = Document::ViewYmax - Document::ViewYmin;
    double z = viewHeight != 0 ? (double(m_View.ExtYmax) - m_View.ExtYmin) / viewHeight : 1.0;
    z = platform::rt::roundHalfEven(z * 1000) / 1000;
    if (!(z > 0)) z = 1;
    // The shadow keeps the same size on the screen at every zoom.
    return float(20 / z);
}

void DrawControl::DrawPageBackground()
{
    if (m_PrintingPage) return;
    // The desk colour as background clears the whole surface.
    m_PicCanvas->SetBackColor(kDesk);
    const float s = ShadowOffset();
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
    view.UnitScaleMode = Document::UnitScaleMode;
    view.ZoomFactor = Document::ZoomFactor;
    view.ViewYmin = Document::ViewYmin;
    view.ViewYmax = Document::ViewYmax;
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
