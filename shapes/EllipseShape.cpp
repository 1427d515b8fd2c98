/*
 * Drives the ellipse tool from mouse events through the shared tool block, which holds the drag's
 * two corners and a started flag. A press starts a preview of the box and its ellipse. Each move
 * draws the old preview again to remove it, takes the new corner and draws the new preview. The
 * release removes the last preview, restores the drawing settings and commits a closed path built
 * from EllipsePoints. EllipsePoints uses the usual Bezier circle constant for its control points.
 */
#include "shapes/EllipseShape.h"

#include "model/Geometry.h"
#include "model/PathShape.h"
#include "platform/Runtime.h"
#include "platform/ui/Surface.h"

#include <cmath>

EllipseShape::EllipseShape() : ShapeWrapper(OnDown | OnMove | OnUp) {}

QVariant EllipseShape::varIIf(bool blnCondition, const QVariant& varTrue, const QVariant& varFalse)
{
    return blnCondition ? varTrue : varFalse;
}

std::vector<QPoint> EllipseShape::EllipsePoints(float X, float Y, float W, float H, float Angle, int N)
{
    if (N < 0 || N > 12) throw platform::RuntimeError(platform::err::Subscript);
    // k times W equals about 0.5523 of the half width, the control-point distance that makes each
    // quarter Bezier lie close to a quarter ellipse.
    const double k = 2.0 / 3.0 * (std::sqrt(2.0) - 1);
    const float kW = float(k * W), kH = float(k * H);
    const float hW = W / 2, hH = H / 2;
    // For a 100 x 60 box at angle 0, point 0 is (100, 30), the right side's middle; point 3 is
    // (50, 0), point 6 is (0, 30) and point 9 is (50, 60); point 12 repeats point 0.
    const float dx[13] = {W, W, hW + kW, hW, hW - kW, 0, 0, 0, hW - kW, hW, hW + kW, W, W};
    const float dy[13] = {hH, hH - kH, 0, 0, 0, hH - kH, hH, hH + kH, H, H, H, hH + kH, hH};

    // N + 1 points, so N = 12 gives all thirteen.
    std::vector<QPoint> points(std::size_t(N) + 1);
    for (int i = 0; i <= N; ++i) {
        // Through distance and direction, so that a non-zero angle turns the
        // points about the corner; with 0 each is the corner plus its offset.
        const float r = float(std::sqrt(double(dx[i]) * dx[i] + double(dy[i]) * dy[i]));
        const float theta = Geometry::VectorAngle(dy[i], dx[i]);
        const float turned = float(theta - Angle * Geometry::PI / 180);
        points[std::size_t(i)] = QPoint(platform::rt::clng(X + double(r) * std::cos(double(turned))),
                                        platform::rt::clng(Y + double(r) * std::sin(double(turned))));
    }
    return points;
}

void EllipseShape::AppendSerialization(RecordText& out) const
{
    WrapperRecord(QLatin1StringView("Ellipse("), out);
}

void EllipseShape::ReadSerialization(QStringView text)
{
    ReadWrapperRecord(text, ListA());
}

void EllipseShape::DrawPreview()
{
    EllipseTool& t = ToolAs<EllipseTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    pic->Line(t.m_x0, t.m_y0, t.m_x1, t.m_y1, -1, platform::Surface::LineBox::B);
    // A zero width would divide by zero in the aspect below, so only the box is drawn.
    if (t.m_x1 == t.m_x0) return;
    const float w = std::abs(t.m_x1 - t.m_x0), h = std::abs(t.m_y1 - t.m_y0);
    // Equal sides take the height.
    const float radius = varIIf(w > h, w / 2, h / 2).toFloat();
    // Height over width: a 40 x 20 drag gives an aspect of 0.5 and a radius of 20, the larger half
    // side.
    const double aspect = std::abs(double((t.m_y1 - t.m_y0) / (t.m_x1 - t.m_x0)));
    pic->Circle((t.m_x0 + t.m_x1) / 2, (t.m_y0 + t.m_y1) / 2, radius, -1, {}, {}, aspect);
}

void EllipseShape::TakeCorner(short Shift, float X, float Y)
{
    EllipseTool& t = ToolAs<EllipseTool>();
    t.m_x1 = X;
    // Code 2 makes the height the width's size, always downward: a press at (10, 10) with the
    // mouse at (40, 0) gives the corner (40, 40).
    t.m_y1 = Shift == 2 ? std::abs(X - t.m_x0) + t.m_y0 : Y;
}

void EllipseShape::MouseDown(short, short, float X, float Y)
{
    EllipseTool& t = ToolAs<EllipseTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    // A press during a drag starts it again; the old preview goes first.
    if (t.m_Started) DrawPreview();
    t.m_Started = true;
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    t.m_x0 = t.m_x1 = X;
    t.m_y0 = t.m_y1 = Y;
    DrawPreview();
}

void EllipseShape::MouseMove(short, short Shift, float X, float Y)
{
    EllipseTool& t = ToolAs<EllipseTool>();
    if (!t.m_Started) return;
    // Drawing the previous preview again removes it before the corner moves.
    DrawPreview();
    TakeCorner(Shift, X, Y);
    DrawPreview();
}

void EllipseShape::MouseUp(short, short Shift, float X, float Y)
{
    EllipseTool& t = ToolAs<EllipseTool>();
    platform::Surface* pic = Pic();
    if (!t.m_Started || !pic) return;
    pic->SetAutoRedraw(true);
    // The last preview is removed while the preview settings still hold.
    DrawPreview();
    pic->SetDrawMode(13);
    pic->SetDrawStyle(0);
    TakeCorner(Shift, X, Y);
    // The signed width and height keep point 0 on the press corner's side whichever way the drag
    // went.
    const std::vector<QPoint> p = EllipsePoints(t.m_x0, t.m_y0, t.m_x1 - t.m_x0, t.m_y1 - t.m_y0, 0, 12);
    SetCanvas(nullptr);

    PathShape& path = NewInnerPath();
    // Points 1 to 13 are the start and the Bezier points; point 14 repeats point 1 and closes the
    // path.
    path.SetNumPoints(14);
    for (int i = 1; i <= 13; ++i) {
        path.SetX(i, float(p[std::size_t(i - 1)].x()));
        path.SetY(i, float(p[std::size_t(i - 1)].y()));
        path.SetTypePoint(i, i == 1 ? TypePoint::MoveTo : TypePoint::BezierTo);
    }
    path.SetX(14, float(p[0].x()));
    path.SetY(14, float(p[0].y()));
    path.SetTypePoint(14, TypePoint::LineToClose);
    CopyStyles(m_TypeDraw);
    MakeTransformation();
    AddToDrawing();
}
