// Transformations of the selection: move, rotate, scale, skew, mirror and
// clearing them, and the transform panel's requests for them.
#include "canvas/DrawControl.h"

#include "model/Geometry.h"
#include "panels/TransformPanel.h"
#include "platform/rt/Conversions.h"
#include "platform/rt/Locale.h"
#include "platform/ui/Surface.h"

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979;

// Formats a value with one decimal place in the user's locale, for the status messages of scale
// and skew.
QString F(double v)
{
    return platform::rt::format(v, QStringLiteral("0.0"), platform::Locale::user());
}

} // namespace

// Applies M to each selected, unlocked shape and returns whether any shape changed; the pending
// change is recorded once, before the first shape is altered, and the redraw happens only when
// something changed.
bool DrawControl::ApplyToSelection(const Geometry::TransformMatrix& M, const std::function<void(Shape&)>& before)
{
    // Values typed far beyond any page give no number: nothing moves.
    for (float v : {M.M11, M.M12, M.M13, M.M21, M.M22, M.M23})
        if (!std::isfinite(v)) return false;
    bool changed = false;
    // Iterates over a copy of the selection, so the loop never walks the live collection while it
    // changes shapes.
    const Document::ShapeCollection targets = Document::Selection;
    for (const Document::ShapePtr& s : targets) {
        if (!s || !s->Selected() || s->ObjLock()) continue;
        if (!changed) Document::RecordPendingChange();
        // The hook runs before the matrix is added, so it sees the shape as it was.
        if (before) before(*s);
        s->AddTransformation(M);
        s->MakeTransformation();
        changed = true;
    }
    if (changed) {
        Set_Dirty();
        Redraw();
    }
    return changed;
}

void DrawControl::MoveSelection(float dx, float dy)
{
    Geometry::TransformMatrix m;
    Geometry::Translate(m, dx, dy);
    ApplyToSelection(m);
}

void DrawControl::RotateSelection(float angle, float xmin, float ymin, float xmax, float ymax)
{
    Geometry::TransformMatrix m;
    // Degrees become radians about the centre of the given box; for example, 90 about the box
    // 0..10 by 0..20 turns 1.5708 radians about (5, 10).
    Geometry::RotateAbout(m, float(angle * kPi / 180), (xmin + xmax) / 2, (ymin + ymax) / 2);
    // Each shape's stored angle is increased by the same degrees, alongside the matrix.
    ApplyToSelection(m, [angle](Shape& s) { s.SetAngle(s.Angle() + angle); });
}

void DrawControl::ScaleSelection(float& px, float& py)
{
    emit MsgControl(QStringLiteral("Scale X:") + F(px) + QStringLiteral(" Y:") + F(py));
    // Percentages become factors, so 150 becomes 1.5, and the caller's variables receive the new
    // values through the references.
    px /= 100;
    py /= 100;
    float ax = 0, ay = 0;
    // The handle picks the fixed point of the scale; for example, handle 1 fixes (XmaxBox,
    // YmaxBox) and handle 9 fixes the box centre, while any other handle scales about (0, 0).
    switch (m_ActiveHandle) {
    case 1: ax = XmaxBox, ay = YmaxBox; break;
    case 2:
    case 3: ax = XminBox, ay = YmaxBox; break;
    case 4:
    case 5:
    case 6: ax = XminBox, ay = YminBox; break;
    case 7:
    case 8: ax = XmaxBox, ay = YminBox; break;
    case 9: ax = (XminBox + XmaxBox) / 2, ay = (YminBox + YmaxBox) / 2; break;
    default: break;
    }
    Geometry::TransformMatrix m;
    Geometry::ScaleAbout(m, px, py, ax, ay);
    ApplyToSelection(m);
}

void DrawControl::SkewSelection(float& px, float& py)
{
    emit MsgControl(QStringLiteral("Skew X:") + F(px) + QStringLiteral(" Y:") + F(py));
    px /= 100;
    py /= 100;
    float ax = 0, ay = 0;
    // The skew anchors only for handles 2, 4, 6, 8 and 9; any other handle skews about (0, 0).
    switch (m_ActiveHandle) {
    case 2: ax = XminBox, ay = YmaxBox; break;
    case 4:
    case 6: ax = XminBox, ay = YminBox; break;
    case 8: ax = XmaxBox, ay = YminBox; break;
    case 9: ax = (XminBox + XmaxBox) / 2, ay = (YminBox + YmaxBox) / 2; break;
    default: break;
    }
    Geometry::TransformMatrix m;
    Geometry::SkewAbout(m, px, py, ax, ay);
    ApplyToSelection(m);
}

void DrawControl::MirrorSelection(short& fx, short& fy)
{
    // Without a direction there is no mirror line.
    if (!Obj || (fx <= 0 && fy <= 0)) return;
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    Obj->Bound(xmin, ymin, xmax, ymax);
    // The centre comes from Obj's bounds, not from the selection box.
    const float cx = xmin + (xmax - xmin) / 2, cy = ymin + (ymax - ymin) / 2;
    Geometry::TransformMatrix m;
    // Each flag selects 90 or 0 for its own argument.
    Geometry::MirrorAbout(m, cx, cy, fx > 0 ? 90.0f : 0.0f, fy > 0 ? 90.0f : 0.0f);
    ApplyToSelection(m);
}

// Unlike ApplyToSelection, this also resets locked shapes, as long as they are selected.
void DrawControl::ClearTransform()
{
    // Nothing selected: nothing to reset, and no change of the drawing.
    bool any = false;
    const Document::ShapeCollection targets = Document::Selection;
    for (const Document::ShapePtr& s : targets) {
        if (!s || !s->Selected()) continue;
        if (!any) Document::RecordPendingChange();
        s->SetAngle(0);
        s->ClearTransformation();
        any = true;
    }
    if (!any) return;
    Set_Dirty();
    Redraw();
}

// ---------------------------------------------------------------- the transform panel

void DrawControl::ConnectTransformPanel(TransformPanel* panel)
{
    if (!panel) return;
    connect(panel, &TransformPanel::TransformMove, this, [this](float& x, float& y) { MoveSelection(x, y); });
    connect(panel, &TransformPanel::TransformMirror, this, [this](short& fx, short& fy) { MirrorSelection(fx, fy); });
    // The four box values the panel sends are ignored; the box comes from Obj instead.
    connect(panel, &TransformPanel::TransformRotate, this,
            [this](float& angle, float&, float&, float&, float&) { PanelTransform_TransformRotate(angle); });
    connect(panel, &TransformPanel::TransformScale, this, [this](float& x, float& y) {
        // Setting handle 9 makes a panel scale work about the box centre, and the handle is set
        // back to 0 afterwards so a later drag does not inherit it.
        m_ActiveHandle = 9;
        ScaleSelection(x, y);
        m_ActiveHandle = 0;
    });
    connect(panel, &TransformPanel::TransformSkew, this, [this](float& x, float& y) {
        m_ActiveHandle = 9;
        SkewSelection(x, y);
        m_ActiveHandle = 0;
    });
}

void DrawControl::PanelTransform_TransformRotate(float angle)
{
    if (!Obj) return;
    // Writing the bounds into the box fields also replaces the selection box that the rotation
    // uses.
    Obj->Bound(XminBox, YminBox, XmaxBox, YmaxBox);
    RotateSelection(angle, XminBox, YminBox, XmaxBox, YmaxBox);
}
