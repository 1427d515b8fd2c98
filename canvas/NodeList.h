#pragma once
// The node editor's working list and the arithmetic on it: which points are
// nodes and which are Bezier control points, picking a node, the node
// commands (insert on the nearest leg, delete, to line, to curve, close,
// open, break), the node menu's enabled items, and the placing of dragged
// nodes that keeps rectangles axis-aligned and regular polygons regular.
// Pure functions on the list, no widgets.
//
// A path is a run of figures: each starts with a move-to (6); a straight
// segment is one line-to (2, or 3 when it closes the figure); a curve
// segment is three Bezier points (4), two control points and the end point.
// Nodes are all points that are not control points.
#include "model/Geometry.h"
#include "model/OneBasedArray.h"

#include <QPoint>
#include <QString>

namespace canvas::NodeList {

// A path's points and their point types, both 1-based. Count is the number
// of points in use; a function reads no further than the shorter array.
struct Path {
    int Count = 0;
    OneBasedArray<QPoint> Points;
    OneBasedArray<unsigned char> Types;
    bool operator==(const Path&) const = default;
};

// ---- Sizes, in page units, from the view's zoom factor (one that is not a
// positive number counts as 1) ----

// Half the side of a node mark: 6 / zoom rounded, 1 when that is not above 0.5.
int MarkHalfSize(double zoom);
// How far from a node a press still picks it: 6 / zoom, 1 when that is below 0.5.
float PickHalfSize(double zoom);

// ---- Reading the list ----

// How many leading points can be picked and carry marks: the first vertex
// and edge midpoint of a regular polygon (kind 3), the four corners of a
// rectangle (kind 4), every point of other kinds.
int PickableNodes(int kind, int count);
// The first of points 1 to `pickable` within `tolerance` of (x, y) in both
// directions (bounds included); 0 when none is.
int NodeAt(const Path& p, int pickable, float x, float y, float tolerance);
// True when point k is the first or second point of a group of three Bezier
// points (a control point); False for k = 0.
bool IsInBezierGroup(const OneBasedArray<unsigned char>& types, int k);
// True when some point closes a figure with a line (type 3).
bool HasClosedFigure(const OneBasedArray<unsigned char>& types);
// True when the poly-draw would draw the point types (Beziers in threes, the
// close flag only on line and Bezier points).
bool IsDrawable(const Path& p);

// ---- Node commands. Each returns True when the list changed. None leaves
// fewer than two points, and none turns a drawable path into one the
// poly-draw refuses: such a result leaves the list as it was. ----

// Inserts a node at the middle of the leg nearest to (x, y), a later leg
// winning a tie; a leg that ends at a curve point gets three Bezier points
// (a quarter, a half, three quarters of the way), others one line-to. The
// jump from one figure to the next is no leg. `inserted` receives the middle.
bool InsertNodeAt(Path& p, float x, float y, QPoint& inserted);
// Removes the current node (with the control points of the curve after it,
// which merges two curves into one); on the last-but-one point removes the
// last point when it is a line-to. A control point is never removed.
bool DeleteNode(Path& p, int current);
// The curve segment that starts at the current node becomes a straight one.
bool ToLine(Path& p, int current);
// The straight segment after `selectPoint` (0: the current node) becomes a
// curve with control points at a quarter and three quarters; on a change
// `selectPoint` moves on to the segment's end point.
bool ToCurve(Path& p, int& selectPoint, int current);
// Joins all figures into one and closes it back to the first point.
bool CloseFigure(Path& p, int current);
// Removes every close flag of a line and a final closing point.
bool OpenFigure(Path& p, int current);
// Breaks the figure of the current node there: at its first or last node the
// figure is opened, elsewhere it splits in two.
bool BreakNode(Path& p, int current);

// ---- The node menu ----

namespace Command {
inline constexpr int AddNode = 1;
inline constexpr int DeleteNode = 2;
inline constexpr int ToLine = 4;
inline constexpr int ToCurve = 5;
inline constexpr int AutoClose = 7;
inline constexpr int AutoOpen = 8;
inline constexpr int BreakNode = 10;
inline constexpr int BreakApart = 11;
}

struct MenuState {
    // The node the chosen command works on: the picked one, or the one
    // before when the last point of an open figure was picked.
    int Current = 0;
    // Indexed by command code; separators and unknown codes are False.
    bool Enabled[12] = {};
    bool enabled(int code) const { return code >= 0 && code < 12 && Enabled[code]; }
};
// Which commands the menu offers for a press on node `current`.
MenuState NodeMenu(const Path& p, int current);

// ---- Dragging ----

// Point i := (x, y) rounded; nothing for an index outside the list.
void SetNodePoint(Path& p, int i, float x, float y);
// The point that closes the current node's figure stays on the figure's
// first point: a dragged closing point snaps back, and it follows a dragged
// first point.
void SnapClosingPoint(Path& p, int current);
// For a rectangle whose corner `picked` went to (x, y): the two neighbouring
// corners follow so that the outline stays axis-aligned.
void FollowRectangleCorner(Path& p, int picked, float x, float y);
// True when the list is a regular polygon's (vertices interleaved with edge
// midpoints, closed by a copy of point 1) and `picked` one of its rings.
bool IsRegularPolygonLayout(const Path& p, int picked);
// The ring of `first` (every second point from it) takes the ring's points in
// turn; the closing point follows point 1.
void PlaceRing(Path& p, int first, const Geometry::PointList& ring);

// The Object Point window's line for point i: "3. 0--7" for point 3 at (0, -7).
QString ObjectPointLine(int i, QPoint point);

}
