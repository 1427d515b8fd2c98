#pragma once
// Plane geometry of the drawing: the 3x3 transformation matrix with its
// builders and product, regular polygons, the meeting point of two circles and
// the angle routines that the canvas's rotate and node tools measure with.
// Stateless: every routine works on its arguments only.
#include "model/OneBasedArray.h"

#include <QPoint>

namespace Geometry {

// The value of pi used throughout the drawing code; results are compared
// against stored drawings, so it is deliberately not the full-precision one.
inline constexpr double PI = 3.14159265358979;

// Affine matrix, held row by row: M11, M12, M13 give x', M21, M22, M23 give y'.
//   x' = M11*x + M12*y + M13,  y' = M21*x + M22*y + M23
// A fresh matrix is all zeros; the builders and Multiply always set 0, 0, 1 as
// the third row.
struct TransformMatrix {
    float M11 = 0, M12 = 0, M13 = 0;
    float M21 = 0, M22 = 0, M23 = 0;
    float M31 = 0, M32 = 0, M33 = 0;

    // Element at row r, column c, both 1 to 3; others raise error 9.
    float& m(int r, int c);
    float m(int r, int c) const;

    bool operator==(const TransformMatrix&) const = default;
};

// A pair of single-precision coordinates.
struct PointSingle {
    float x = 0;
    float y = 0;
    bool operator==(const PointSingle&) const = default;
};

// Integer points are QPoint: two 32-bit ints, x then y, so lists of them go to
// the drawing calls unchanged.
using PointList = OneBasedArray<QPoint>;

// The smallest box holding the first n (at least one) of the points, edges
// included.
struct PointsBox {
    int x0, y0, x1, y1;
};
PointsBox BoxOf(const PointList& pts, int n);

// Builders: each starts from the identity and writes only its own values.
void SetIdentity(TransformMatrix& M);
// True when the matrix maps every point onto itself (its last row, which
// points never use, aside).
bool IsIdentity(const TransformMatrix& M);
void Translate(TransformMatrix& M, float tx, float ty);
void Scale(TransformMatrix& M, float sx, float sy);
// Maps (x, y) to (x + (1 - a)*y, (1 - b)*x + y); Skew(1, 1) is the identity.
void Skew(TransformMatrix& M, float a, float b);
// Radians; maps (x, y) to (x cos t - y sin t, x sin t + y cos t).
void Rotate(TransformMatrix& M, float t);
// The rotation that turns (dx, dy) onto the positive x axis: (dx, dy) -> (r, 0).
// The zero direction raises error 11 and leaves M alone.
void RotateToVector(TransformMatrix& M, float dx, float dy);

// The same about a fixed point (cx, cy).
void ScaleAbout(TransformMatrix& M, float sx, float sy, float cx, float cy);
void SkewAbout(TransformMatrix& M, float a, float b, float cx, float cy);
void RotateAbout(TransformMatrix& M, float t, float cx, float cy);
// Reflection in the line through (px, py) with direction (dx, dy); the zero
// direction raises error 11 and leaves M alone.
void MirrorAbout(TransformMatrix& M, float px, float py, float dx, float dy);

void CopyMatrix(TransformMatrix& D, const TransformMatrix& S);
// R := A followed by B (R = B x A). The third rows of A and B are taken as
// 0, 0, 1. R may be A or B: the product is formed before it is stored.
void Multiply(TransformMatrix& R, const TransformMatrix& A, const TransformMatrix& B);

// Angle of the vector (dx, dy) in radians, in [-pi/2, 3pi/2); note dy first.
// The zero vector gives pi/4, which keeps RegularPolygon defined on its centre.
float VectorAngle(float dy, float dx);
float Distance(float x1, float y1, float x2, float y2);
// The vector turned by the angle (degrees); 0 degrees returns it unchanged.
PointSingle RotateVector(float x, float y, float degrees);
// Grads to degrees.
float GradToDeg(float g);
// Direction of Q seen from P in degrees [0, 360), from +x towards +y, built
// from the angle at P of the triangle P, Q, R (callers pass R = (Q.x, P.y)).
float PointAngle(PointSingle P, PointSingle Q, PointSingle R);
// Angle at P1 from the direction of P2 to the direction of P3, degrees [0, 360),
// from +x towards +y; 0 when two of the points coincide.
float AngleOfThreePoints(float x1, float y1, float x2, float y2, float x3, float y3);
// One meeting point of the two circles, the one on the (-dy, dx) side of the
// line of centres; (0, 0) when they do not meet. Coincident centres with equal
// radii raise error 11.
QPoint CircleIntersection(float x1, float y1, float r1, float x2, float y2, float r2);
// Vertices 1 to n of the regular n-gon about (cx, cy) whose first vertex is
// (x, y), rounded halves to even. n below 1 raises error 9.
PointList RegularPolygon(float cx, float cy, float x, float y, short n);
// The regular n-gon on the edge (x1, y1)-(x2, y2); its centre goes to cx, cy.
// n = 0 raises error 11, n outside the 16-bit range error 6.
PointList RegularPolygonFromEdge(float x1, float y1, float x2, float y2, int n, float& cx, float& cy);

}
