/*
 * Builds and combines 3x3 affine matrices, measures angles and distances, and constructs regular
 * polygons and the meeting point of two circles. Each matrix builder resets its target to the
 * identity first. The "About" forms chain a move to the origin, the basic builder and a move back
 * through Multiply, which applies its first operand first. The angle routines share
 * halfAngleDegrees, which turns side lengths into degrees by way of grads, and PointAngle then
 * chooses a quadrant. RegularPolygonFromEdge finds its centre with CircleIntersection and walks
 * the vertices with RegularPolygon.
 */
#include "model/Geometry.h"

#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Geometry {

namespace {

using platform::RuntimeError;

// Grads per radian, times two: 2*atan(k) times this is an angle in grads.
constexpr double kGradsPerRadian = 63.6619772367582;

int sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The rounding behind the halves-to-even results that RegularPolygon promises.
int toInt(double v)
{
    return platform::rt::clng(v);
}

// Half-angle formula for the angle opposite side c of a triangle with sides
// a, b, c and half perimeter s, in degrees. A division by zero (the vertex on
// the opposite side) is swallowed and gives 0, as the angle tools expect.
float halfAngleDegrees(double s, double a, double b, double c)
{
    const double den = s * (s - c);
    if (den == 0) return 0;
    // This is tan(C/2) = sqrt((s-a)(s-b)/(s(s-c))), and the den test stops the division from
    // raising. A negative or non-finite q, from rounded sides, also gives 0.
    const double q = (s - a) * (s - b) / s / (s - c);
    if (!(q >= 0) || !std::isfinite(q)) return 0;
    // Example: a = b = c = 1 gives s = 1.5 and q = 1/3, so 2*atan(0.577) = 1.047 radians, which is
    // 66.67 grads or 60 degrees.
    return GradToDeg(static_cast<float>(2 * std::atan(std::sqrt(q)) * kGradsPerRadian));
}

} // namespace

float& TransformMatrix::m(int r, int c)
{
    // Cells are in row order, so m(2, 3) reads index (2-1)*3 + (3-1) = 5, which is M23.
    static constexpr float TransformMatrix::*cells[9] = {
        &TransformMatrix::M11, &TransformMatrix::M12, &TransformMatrix::M13,
        &TransformMatrix::M21, &TransformMatrix::M22, &TransformMatrix::M23,
        &TransformMatrix::M31, &TransformMatrix::M32, &TransformMatrix::M33,
    };
    if (r < 1 || r > 3 || c < 1 || c > 3) throw RuntimeError(platform::err::Subscript);
    return this->*cells[(r - 1) * 3 + (c - 1)];
}

float TransformMatrix::m(int r, int c) const
{
    return const_cast<TransformMatrix*>(this)->m(r, c);
}

void SetIdentity(TransformMatrix& M)
{
    // Clearing all nine cells first is what leaves the third row as 0, 0, 1.
    M = TransformMatrix{};
    M.M11 = M.M22 = M.M33 = 1;
}

bool IsIdentity(const TransformMatrix& M)
{
    return M.M11 == 1 && M.M12 == 0 && M.M13 == 0 && M.M21 == 0 && M.M22 == 1 && M.M23 == 0;
}

void Translate(TransformMatrix& M, float tx, float ty)
{
    SetIdentity(M);
    M.M13 = tx;
    M.M23 = ty;
}

void Scale(TransformMatrix& M, float sx, float sy)
{
    SetIdentity(M);
    M.M11 = sx;
    M.M22 = sy;
}

void Skew(TransformMatrix& M, float a, float b)
{
    SetIdentity(M);
    M.M12 = 1 - a;
    M.M21 = 1 - b;
}

void Rotate(TransformMatrix& M, float t)
{
    SetIdentity(M);
    const float c = static_cast<float>(std::cos(static_cast<double>(t)));
    const float s = static_cast<float>(std::sin(static_cast<double>(t)));
    M.M11 = c;
    M.M21 = s;
    M.M12 = -s;
    M.M22 = c;
}

void RotateToVector(TransformMatrix& M, float dx, float dy)
{
    const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // The check comes before SetIdentity, so a zero direction leaves M untouched. Example: (3, 4)
    // has r = 5 and maps to ((9 + 16)/5, (-12 + 12)/5) = (5, 0).
    if (r == 0) throw RuntimeError(platform::err::DivisionByZero);
    SetIdentity(M);
    M.M11 = static_cast<float>(dx / r);
    M.M21 = static_cast<float>(-dy / r);
    M.M12 = static_cast<float>(dy / r);
    M.M22 = static_cast<float>(dx / r);
}

void ScaleAbout(TransformMatrix& M, float sx, float sy, float cx, float cy)
{
    TransformMatrix toOrigin, scale, back, t;
    // Example: sx = 2 about (1, 1) takes (2, 1) to (1, 0), then (2, 0), then (3, 1).
    Translate(toOrigin, -cx, -cy);
    Scale(scale, sx, sy);
    Translate(back, cx, cy);
    Multiply(t, toOrigin, scale);
    Multiply(M, t, back);
}

void SkewAbout(TransformMatrix& M, float a, float b, float cx, float cy)
{
    TransformMatrix toOrigin, skew, back, t;
    Translate(toOrigin, -cx, -cy);
    Skew(skew, a, b);
    Translate(back, cx, cy);
    Multiply(t, toOrigin, skew);
    Multiply(M, t, back);
}

void RotateAbout(TransformMatrix& M, float t, float cx, float cy)
{
    TransformMatrix toOrigin, rotate, back, r;
    Translate(toOrigin, -cx, -cy);
    Rotate(rotate, t);
    Translate(back, cx, cy);
    Multiply(r, toOrigin, rotate);
    Multiply(M, r, back);
}

void MirrorAbout(TransformMatrix& M, float px, float py, float dx, float dy)
{
    TransformMatrix toOrigin, onAxis, flip, offAxis, back;
    // Both rotations are built before M is written. The second, built on (dx, -dy), is the inverse
    // of the first and turns the x axis back onto the line.
    RotateToVector(onAxis, dx, dy); // raises before M is touched
    RotateToVector(offAxis, dx, -dy);
    Translate(toOrigin, -px, -py);
    Scale(flip, 1, -1);
    Translate(back, px, py);
    TransformMatrix first, second, both;
    // Example: the line through (0, 0) with direction (1, 1) takes (1, 0) to (0.707, -0.707),
    // flips it to (0.707, 0.707), then turns it to (0, 1).
    Multiply(first, toOrigin, onAxis);
    Multiply(second, flip, offAxis);
    Multiply(both, first, second);
    Multiply(M, both, back);
}

void CopyMatrix(TransformMatrix& D, const TransformMatrix& S)
{
    D = S;
}

void Multiply(TransformMatrix& R, const TransformMatrix& A, const TransformMatrix& B)
{
    // Every operand cell is read into a double before R is written, which lets R be A or B. Each
    // cell is rounded to float once.
    const double a11 = A.M11, a12 = A.M12, a13 = A.M13, a21 = A.M21, a22 = A.M22, a23 = A.M23;
    const double b11 = B.M11, b12 = B.M12, b13 = B.M13, b21 = B.M21, b22 = B.M22, b23 = B.M23;
    TransformMatrix p;
    // A's and B's third rows are never read, and the last column adds B's translation.
    p.M11 = static_cast<float>(a11 * b11 + a21 * b12);
    p.M21 = static_cast<float>(a11 * b21 + a21 * b22);
    p.M31 = 0;
    p.M12 = static_cast<float>(a12 * b11 + a22 * b12);
    p.M22 = static_cast<float>(a12 * b21 + a22 * b22);
    p.M32 = 0;
    p.M13 = static_cast<float>(a13 * b11 + a23 * b12 + b13);
    p.M23 = static_cast<float>(a13 * b21 + a23 * b22 + b23);
    p.M33 = 1;
    R = p;
}

float VectorAngle(float dy, float dx)
{
    // atan gives (-pi/2, pi/2), and a negative dx adds pi. Example: dy = 1, dx = -1 gives -pi/4 +
    // pi = 3pi/4.
    if (dx != 0) return static_cast<float>(std::atan(static_cast<double>(dy) / dx) + (1 - sign(dx)) * PI / 2);
    if (dy == 0) return static_cast<float>(PI / 4);
    return static_cast<float>(sign(dy) * PI / 2);
}

float Distance(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2, dy = y1 - y2;
    return static_cast<float>(std::sqrt(std::pow(static_cast<double>(dx), 2) + std::pow(static_cast<double>(dy), 2)));
}

PointSingle RotateVector(float x, float y, float degrees)
{
    if (degrees == 0) return {x, y};
    const double t = degrees * PI / 180;
    // Sine and cosine are rounded to float before the products, so results carry that rounding.
    const float s = static_cast<float>(std::sin(t));
    const float c = static_cast<float>(std::cos(t));
    return {static_cast<float>(static_cast<double>(c) * x - static_cast<double>(s) * y),
            static_cast<float>(static_cast<double>(s) * x + static_cast<double>(c) * y)};
}

float GradToDeg(float g)
{
    if (g == 0) return 0;
    // Dividing by 1.11111111111111 takes 100 grads to very nearly 90 degrees.
    return static_cast<float>(g / 1.11111111111111);
}

float PointAngle(PointSingle P, PointSingle Q, PointSingle R)
{
    const float dPQ = Distance(P.x, P.y, Q.x, Q.y);
    const float dPR = Distance(P.x, P.y, R.x, R.y);
    const float dQR = Distance(Q.x, Q.y, R.x, R.y);
    float a = 0;
    // a is the angle at P, opposite QR. With R = (Q.x, P.y) it is the acute angle between PQ and
    // the horizontal. A zero side leaves it at 0.
    if (dPQ != 0 && dPR != 0 && dQR != 0) {
        const double s = (static_cast<double>(dQR) + dPQ + dPR) / 2;
        // Rounded sides that break the triangle inequality return 0 before any quadrant is chosen.
        if (s < dPR || s < dQR || s < dPQ) return 0;
        a = halfAngleDegrees(s, dPQ, dPR, dQR);
    }
    // On a vertical line R is P, and on a horizontal one R is Q, so only the coordinate order
    // decides.
    if (P.x == Q.x) {
        if (P.y > Q.y) return 270;
        if (P.y < Q.y) return 90;
        return a;
    }
    if (P.y == Q.y) return P.x > Q.x ? 180 : 0;
    // Example: P (0, 0) and Q (1, -1) give a = 45. Q lies right of P with smaller y, so the result
    // is 360 - 45 = 315.
    if (P.x > Q.x && P.y < Q.y) return 180 - a;
    if (P.x > Q.x && P.y > Q.y) return a + 180;
    if (P.x < Q.x && P.y > Q.y) return 360 - a;
    return a;
}

float AngleOfThreePoints(float x1, float y1, float x2, float y2, float x3, float y3)
{
    const double d12 = Distance(x1, y1, x2, y2);
    const double d13 = Distance(x1, y1, x3, y3);
    const double d32 = Distance(x3, y3, x2, y2);
    if (d12 == 0 || d13 == 0 || d32 == 0) return 0;
    const double s = (d32 + d12 + d13) * 0.5;
    if (s < d13 || s < d32 || s < d12) return 0;
    // A is the unsigned angle at P1, from 0 to 180.
    const float A = halfAngleDegrees(s, d12, d13, d32);
    // Turning P3's offset back by P2's direction puts that direction on +x, and the sign of the
    // turned y then picks A or 360 - A. Example: P1 (0, 0), P2 (1, 0) and P3 (0, -1) give A = 90
    // and y = -1, so the result is 270.
    const float o = PointAngle({x1, y1}, {x2, y2}, {x2, y1});
    PointSingle v{x3 - x1, y3 - y1};
    if (o != 0) v = RotateVector(v.x, v.y, -o);
    const float vy = v.y + y1;
    return vy < y1 ? 360 - A : A;
}

QPoint CircleIntersection(float x1, float y1, float r1, float x2, float y2, float r2)
{
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double d = std::sqrt(dy * dy + dx * dx);
    if (r1 + static_cast<double>(r2) < d || std::fabs(static_cast<double>(r1) - r2) > d) return {0, 0};
    // This is reached only with coincident centres and equal radii.
    if (d == 0) throw RuntimeError(platform::err::DivisionByZero);
    // a runs from centre 1 along the line of centres to the common chord, and h is half that
    // chord. Example: (0, 0) r 5 and (8, 0) r 5 give d = 8, a = 4, h = 3, so the point is (4, 3).
    const double a = (static_cast<double>(r1) * r1 - static_cast<double>(r2) * r2 + d * d) / (2 * d);
    // Touching circles can leave a rounding-sized negative under the root.
    const double h = std::sqrt(std::max(0.0, static_cast<double>(r1) * r1 - a * a));
    return {toInt(x1 + dx * a / d - dy * h / d), toInt(y1 + dy * a / d + dx * h / d)};
}

PointList RegularPolygon(float cx, float cy, float x, float y, short n)
{
    if (n < 1) throw RuntimeError(platform::err::Subscript);
    PointList points(n);
    const double t = PI / n;
    // l is the angle between a radius and a chord at a vertex, and m = R cos l is half a chord.
    const float l = static_cast<float>(PI / 2 - t);
    const float R = static_cast<float>(std::sqrt(std::pow(static_cast<double>(x - cx), 2) + std::pow(static_cast<double>(y - cy), 2)));
    points(1) = QPoint(toInt(x), toInt(y));
    for (int i = 2; i <= n; ++i) {
        // Each step walks one chord along the circle, from the unrounded point.
        const float m = static_cast<float>(R * std::cos(static_cast<double>(l)));
        const float g = VectorAngle(y - cy, x - cx);
        // Example: centre (0, 0), start (1, 0), n = 4: g = 0 and 2m = 1.414, so the next vertex is
        // (0, 1).
        x = static_cast<float>(x - 2.0 * m * std::cos(static_cast<double>(g) - l));
        y = static_cast<float>(y - 2.0 * m * std::sin(static_cast<double>(g) - l));
        points(i) = QPoint(toInt(x), toInt(y));
    }
    return points;
}

PointList RegularPolygonFromEdge(float x1, float y1, float x2, float y2, int n, float& cx, float& cy)
{
    // The check comes before pi/n is computed.
    if (n == 0) throw RuntimeError(platform::err::DivisionByZero);
    const short count = platform::rt::cint(static_cast<double>(n));
    const float side = Distance(x1, y1, x2, y2);
    // With equal radii the meeting point is the apex of the isosceles triangle on the edge.
    // Coincident edge ends give d = 0 there and raise error 11.
    const float R = static_cast<float>(side / (2 * std::sin(PI / n)));
    const QPoint centre = CircleIntersection(x1, y1, R, x2, y2, R);
    // The vertices are walked around the rounded centre. Example: edge (0, 0)-(10, 0), n = 4: R =
    // 7.07, the centre is (5, 5), and the first step lands on (10, 0).
    PointList points = RegularPolygon(static_cast<float>(centre.x()), static_cast<float>(centre.y()), x1, y1, count);
    cx = static_cast<float>(centre.x());
    cy = static_cast<float>(centre.y());
    return points;
}

PointsBox BoxOf(const PointList& pts, int n)
{
    // The box is seeded from point 1. With n = 1 it is that point alone.
    PointsBox b{pts(1).x(), pts(1).y(), pts(1).x(), pts(1).y()};
    for (int i = 2; i <= n; ++i) {
        b.x0 = std::min(b.x0, pts(i).x());
        b.x1 = std::max(b.x1, pts(i).x());
        b.y0 = std::min(b.y0, pts(i).y());
        b.y1 = std::max(b.y1, pts(i).y());
    }
    return b;
}

}
