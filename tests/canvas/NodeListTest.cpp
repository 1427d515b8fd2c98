// The node list's arithmetic on plain lists: which points are control
// points, sizes by zoom, picking, every node command with its edge cases, the
// node menu's enabled items, and the placing of dragged nodes.
#include "canvas/NodeList.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

namespace canvas::NodeList {

// Failures show lists as "6(0,0) 2(10,0) ...".
void PrintTo(const Path& p, std::ostream* os)
{
    // googletest looks up PrintTo beside the type it prints, so defining it in this namespace
    // makes a failing EXPECT_EQ on paths show their points rather than raw bytes.
    QStringList parts;
    // The loop stops at the smallest of Count and the two array sizes, so a path whose Count runs
    // past its arrays, as the bounds test builds, prints only the points stored.
    for (int i = 1; i <= p.Count && i <= p.Points.Count() && i <= p.Types.Count(); ++i)
        parts << QStringLiteral("%1(%2,%3)").arg(p.Types(i)).arg(p.Points(i).x()).arg(p.Points(i).y());
    *os << parts.join(u' ').toStdString();
}

}

using namespace canvas::NodeList;

namespace {

// One point: its type, then x and y.
using Pt = std::tuple<int, int, int>;

// Builds a path from (type, x, y) triples by appending to the vectors behind the one-based arrays,
// so the first triple becomes point 1.
Path path(std::initializer_list<Pt> points)
{
    Path p;
    for (const auto& [t, x, y] : points) {
        p.Points.vector().push_back(QPoint(x, y));
        p.Types.vector().push_back(static_cast<unsigned char>(t));
    }
    // Count is taken from the filled array so it matches the stored points; a test wanting a
    // mismatch overwrites it afterwards.
    p.Count = p.Points.Count();
    return p;
}

// Wraps a list of point types as a one-based array, its first value at index 1, for the functions
// that read types alone.
OneBasedArray<unsigned char> types(std::initializer_list<unsigned char> t)
{
    return OneBasedArray<unsigned char>(t);
}

} // namespace

TEST(NodeList, ControlPointsAndClosedFigures)
{
    // Move-to, line, a curve, a curve that closes the figure.
    const auto t = types({6, 2, 4, 4, 4, 2, 4, 4, 5});
    // Indexed by point number, entry 0 standing for the absent point 0.
    const bool expected[] = {false, false, false, true, true, false, false, true, true, false};
    // Traced on these types: points 3 to 5 and 7 to 9 are runs of three curve points, and in each
    // run the first gives false and the second and third true; the move-to, the line points and
    // index 0 give false.
    for (int k = 0; k <= 9; ++k) EXPECT_EQ(IsInBezierGroup(t, k), expected[k]) << "point " << k;
    // A move-to between two curves leaves the count alone.
    EXPECT_TRUE(IsInBezierGroup(types({6, 4, 6, 4}), 4));
    // An index past the array, 7 on two points, gives false rather than reading beyond it.
    EXPECT_FALSE(IsInBezierGroup(types({6, 2}), 7));

    // A type 3 point makes it true, here in the first of two figures.
    EXPECT_TRUE(HasClosedFigure(types({6, 2, 3, 6, 2})));
    // A figure ended by a curve point of type 5 does not count, and an empty array gives false.
    EXPECT_FALSE(HasClosedFigure(types({6, 4, 4, 5})));
    EXPECT_FALSE(HasClosedFigure(OneBasedArray<unsigned char>()));
}

// Each case gives a zoom, the half size of a node mark and the half reach for picking.
TEST(NodeList, SizesFollowTheZoom)
{
    const struct {
        double zoom;
        int mark;
        float pick;
    } cases[] = {
        {1, 6, 6}, {4, 2, 1.5f}, {10, 1, 0.6f}, {2.4, 2, 2.5f}, {12, 1, 0.5f}, {13, 1, 1}, {0.1, 60, 60},
        {0, 6, 6}, // no view yet
    };
    for (const auto& c : cases) {
        // From these numbers the pick reach is 6 divided by the zoom up to zoom 12 (6 / 2.4 = 2.5,
        // 6 / 12 = 0.5), zoom 13 gives 1, the mark never drops below 1, and a zoom of 0 falls back
        // to the sizes at zoom 1.
        EXPECT_EQ(MarkHalfSize(c.zoom), c.mark) << c.zoom;
        EXPECT_FLOAT_EQ(PickHalfSize(c.zoom), c.pick) << c.zoom;
    }
}

// NodeAt takes the path, how many leading nodes may be picked, the pointer's x and y and the half
// reach, and returns a node number or 0.
TEST(NodeList, PickingTakesTheLowestNodeInReach)
{
    const Path p = path({{6, 0, 0}, {2, 10, 0}, {2, 14, 0}, {2, 100, 0}});
    // (12, 0) lies 2 from both node 2 at x 10 and node 3 at x 14; the lower number wins.
    EXPECT_EQ(NodeAt(p, 4, 12, 0, 6), 2);
    // A dx and dy of exactly 6 still reach node 2, though the straight distance is about 8.5, so
    // the reach is a square with its edges included.
    EXPECT_EQ(NodeAt(p, 4, 16, 6, 6), 2); // bounds included
    // At 16.5 node 2 is 6.5 away and out of reach, leaving node 3 at 2.5.
    EXPECT_EQ(NodeAt(p, 4, 16.5f, 0, 6), 3);
    EXPECT_EQ(NodeAt(p, 4, 50, 0, 6), 0);
    // Only the leading pickable nodes count.
    EXPECT_EQ(NodeAt(p, 2, 100, 0, 6), 0);
    // A pickable count above the points, 9 for 4, still finds node 4 without reading further.
    EXPECT_EQ(NodeAt(p, 9, 100, 0, 6), 4);

    // PickableNodes takes a draw kind and a point count: kind 3 offers 2 nodes of 13, kind 4 drops
    // the closing point (5 to 4) but keeps a lone point, and kind 9 keeps all 7.
    EXPECT_EQ(PickableNodes(3, 13), 2);
    EXPECT_EQ(PickableNodes(4, 5), 4);
    EXPECT_EQ(PickableNodes(9, 7), 7);
    EXPECT_EQ(PickableNodes(4, 1), 1);
}

namespace {

// The node commands under test, each applied through run on a path and a current node.
enum class Cmd { Delete, ToLine, ToCurve, Close, Open, Break };

struct CommandCase {
    const char* name;
    Cmd cmd;
    Path in;
    // The node the command is given, counted from 1; 0 means no node.
    int current;
    Path out; // equal to `in` when nothing may change
};

// Applies one command in place and returns the command's own report of whether the path changed.
bool run(Cmd cmd, Path& p, int current)
{
    int s = 0;
    switch (cmd) {
    case Cmd::Delete: return DeleteNode(p, current);
    case Cmd::ToLine: return ToLine(p, current);
    // With the select point left at 0, ToCurve works from the current node, as the select-point
    // test shows.
    case Cmd::ToCurve: return ToCurve(p, s, current);
    case Cmd::Close: return CloseFigure(p, current);
    case Cmd::Open: return OpenFigure(p, current);
    case Cmd::Break: return BreakNode(p, current);
    }
    // Reached only for a value outside the enum; it keeps every path through the function
    // returning a value.
    return false;
}

} // namespace

TEST(NodeList, Commands)
{
    // Named points for the polylines.
    const Path open5 = path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 30, 0}, {2, 40, 0}});
    // A square whose fifth point, type 3, closes it back on the first.
    const Path closed5 = path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}, {3, 0, 0}});
    // Two three-point curves: points 2 to 4 are the first, whose end at (3, 0) starts the second,
    // points 5 to 7.
    const Path twoCurves = path({{6, 0, 0}, {4, 1, 5}, {4, 2, 5}, {4, 3, 0}, {4, 4, 5}, {4, 5, 5}, {4, 6, 0}});
    const Path curveThenLine = path({{6, 0, 0}, {4, 1, 5}, {4, 2, 5}, {4, 3, 0}, {2, 9, 0}, {2, 9, 9}});

    // Worked ToCurve example: a line from (0, 0) to (10, 0) gets control points at the quarters,
    // 2.5 and 7.5, rounded halves to even to 2 and 8; from (0, 0) to (100, 0) they land exactly on
    // 25 and 75.
    const CommandCase cases[] = {
        // Delete
        {"delete on a two-point line", Cmd::Delete, path({{6, 0, 0}, {2, 9, 0}}), 2, path({{6, 0, 0}, {2, 9, 0}})},
        {"delete an inner node", Cmd::Delete, open5, 3, path({{6, 0, 0}, {2, 10, 0}, {2, 30, 0}, {2, 40, 0}})},
        {"delete the closing point opens the figure", Cmd::Delete, closed5, 5,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}})},
        {"delete on the last-but-one point removes the last", Cmd::Delete, open5, 4,
         path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 30, 0}})},
        {"delete on the last-but-one before a curve end", Cmd::Delete, twoCurves, 6, twoCurves},
        {"delete the end of the last curve", Cmd::Delete, twoCurves, 7, twoCurves},
        {"delete between two curves merges them", Cmd::Delete, twoCurves, 4,
         path({{6, 0, 0}, {4, 1, 5}, {4, 2, 5}, {4, 6, 0}})},
        {"delete a control point", Cmd::Delete, twoCurves, 2, twoCurves},
        {"delete a curve end before a line would break the curve", Cmd::Delete, curveThenLine, 4, curveThenLine},
        {"delete the first point: the next one starts the figure", Cmd::Delete, open5, 1,
         path({{6, 10, 0}, {2, 20, 0}, {2, 30, 0}, {2, 40, 0}})},
        {"delete with no node", Cmd::Delete, open5, 0, open5},
        {"delete past the end", Cmd::Delete, open5, 6, open5},

        // To line
        {"a curve becomes a line", Cmd::ToLine, path({{6, 0, 0}, {4, 1, 5}, {4, 2, 5}, {4, 3, 0}}), 1,
         path({{6, 0, 0}, {2, 3, 0}})},
        {"a curve after a line", Cmd::ToLine,
         path({{6, 0, 0}, {2, 0, 9}, {4, 1, 5}, {4, 2, 5}, {4, 3, 0}, {2, 9, 0}}), 2,
         path({{6, 0, 0}, {2, 0, 9}, {2, 3, 0}, {2, 9, 0}})},
        {"a closing curve closes as a line", Cmd::ToLine, path({{6, 0, 0}, {2, 9, 0}, {4, 9, 9}, {4, 5, 9}, {5, 0, 0}}),
         2, path({{6, 0, 0}, {2, 9, 0}, {3, 0, 0}})},
        {"to line on a control point", Cmd::ToLine, twoCurves, 3, twoCurves},
        {"to line on a straight segment", Cmd::ToLine, closed5, 2, closed5},
        {"to line on the last point", Cmd::ToLine, open5, 5, open5},

        // To curve
        {"a line becomes a curve at quarters, halves to even", Cmd::ToCurve,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}}), 1,
         path({{6, 0, 0}, {4, 2, 0}, {4, 8, 0}, {4, 10, 0}, {2, 10, 10}})},
        {"a long line", Cmd::ToCurve, path({{6, 0, 0}, {2, 100, 0}, {2, 100, 10}}), 1,
         path({{6, 0, 0}, {4, 25, 0}, {4, 75, 0}, {4, 100, 0}, {2, 100, 10}})},
        {"a closed figure keeps its closing point", Cmd::ToCurve, closed5, 1,
         path({{6, 0, 0}, {4, 2, 0}, {4, 8, 0}, {4, 10, 0}, {2, 10, 10}, {2, 0, 10}, {3, 0, 0}})},
        {"the closing segment keeps closing the figure", Cmd::ToCurve, closed5, 4,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}, {4, 0, 8}, {4, 0, 2}, {5, 0, 0}})},
        {"to curve on two points", Cmd::ToCurve, path({{6, 0, 0}, {2, 9, 0}}), 1, path({{6, 0, 0}, {2, 9, 0}})},
        {"to curve on the last point", Cmd::ToCurve, open5, 5, open5},

        // Close
        {"auto close", Cmd::Close, path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}}), 2,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 0}, {3, 0, 0}})},
        {"auto close joins the figures", Cmd::Close, path({{6, 0, 0}, {2, 10, 0}, {6, 20, 0}, {2, 30, 0}}), 1,
         path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 30, 0}, {2, 0, 0}, {3, 0, 0}})},
        {"auto close with no node", Cmd::Close, open5, 0, open5},

        // Open
        {"auto open", Cmd::Open, closed5, 1, path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}})},
        {"auto open on every figure", Cmd::Open,
         path({{6, 0, 0}, {2, 9, 0}, {3, 0, 0}, {6, 20, 0}, {2, 29, 0}, {3, 20, 0}}), 1,
         path({{6, 0, 0}, {2, 9, 0}, {2, 0, 0}, {6, 20, 0}, {2, 29, 0}})},
        {"auto open never leaves one point", Cmd::Open, path({{6, 0, 0}, {3, 0, 0}}), 1, path({{6, 0, 0}, {3, 0, 0}})},

        // Break
        {"break an open polyline in two", Cmd::Break, path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 30, 0}}), 2,
         path({{6, 0, 0}, {2, 10, 0}, {6, 10, 0}, {2, 20, 0}, {2, 30, 0}})},
        {"break a closed polygon at an inner node", Cmd::Break, closed5, 3,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {6, 10, 10}, {2, 0, 10}, {2, 0, 0}, {2, 0, 0}})},
        {"break a closed polygon at its first node", Cmd::Break, closed5, 1,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}, {2, 0, 0}, {2, 0, 0}})},
        {"break an open polyline at its first node", Cmd::Break, path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}}), 1,
         path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 0, 0}})},
        {"break at a control point", Cmd::Break, twoCurves, 2, twoCurves},
        {"break in the second figure leaves the first closed", Cmd::Break,
         path({{6, 0, 0}, {2, 9, 0}, {3, 0, 0}, {6, 20, 0}, {2, 29, 0}, {2, 29, 9}, {3, 20, 0}}), 5,
         path({{6, 0, 0}, {2, 9, 0}, {3, 0, 0}, {6, 20, 0}, {2, 29, 0}, {6, 29, 0}, {2, 29, 9}, {2, 20, 0},
               {2, 20, 0}})},
    };
    // Each case runs on a copy, so shared paths such as open5 stay as built for the later cases.
    for (const CommandCase& c : cases) {
        Path p = c.in;
        const bool changed = run(c.cmd, p, c.current);
        EXPECT_EQ(p, c.out) << c.name;
        // The flag must be true exactly when the path differs, so the refusing cases also check
        // that the command reports no change.
        EXPECT_EQ(changed, !(c.out == c.in)) << c.name;
    }
}

// ToCurve's second argument is a select point that it reads and moves on to the first control
// point it creates.
TEST(NodeList, ToCurveMovesTheSelectPointOn)
{
    Path p = path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}});
    int s = 0;
    // An s of 0 uses node 2: the segment (10, 0) to (10, 10) becomes a curve and s lands on 3,
    // just past node 2.
    EXPECT_TRUE(ToCurve(p, s, 2));
    EXPECT_EQ(s, 3);
    // An explicit point wins over the current node.
    p = path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}});
    s = 1;
    // An s of 1 overrides node 2, so the first segment is curved, its first control point (2, 0)
    // now at 2, where s lands.
    EXPECT_TRUE(ToCurve(p, s, 2));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(p.Points(2), QPoint(2, 0));
    // Out of range: nothing, and the point stays.
    s = 3;
    // Point 3 is now a control point of that curve, so the call refuses and s keeps its value.
    EXPECT_FALSE(ToCurve(p, s, 1));
    EXPECT_EQ(s, 3);
}

// InsertNodeAt splits the leg nearest to (x, y) and reports the point it added in its last
// argument.
TEST(NodeList, InsertNodeOnTheNearestLeg)
{
    const struct {
        const char* name;
        Path in;
        float x, y;
        Path out;
        QPoint inserted;
    } cases[] = {
        {"on the node that starts a straight segment", path({{6, 0, 0}, {2, 10, 0}, {2, 10, 20}}), 10, 0,
         path({{6, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 10, 20}}), QPoint(10, 10)},
        {"a tie goes to the later leg", path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}}), 10, 0,
         path({{6, 0, 0}, {2, 10, 0}, {2, 15, 0}, {2, 20, 0}}), QPoint(15, 0)},
        {"closer to the leg that ends at the node", path({{6, 0, 0}, {2, 20, 0}, {2, 20, 20}}), 18, -1,
         path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 20, 20}}), QPoint(10, 0)},
        {"on the node that starts a curve: three curve points", path({{6, 0, 0}, {4, 8, 0}, {4, 8, 8}, {4, 0, 8}}), 0,
         0, path({{6, 0, 0}, {4, 2, 0}, {4, 4, 0}, {4, 6, 0}, {4, 8, 0}, {4, 8, 8}, {4, 0, 8}}), QPoint(4, 0)},
        {"a curve that closes the figure", path({{6, 0, 0}, {4, 8, 0}, {4, 8, 8}, {5, 0, 0}}), 4, 4,
         path({{6, 0, 0}, {4, 8, 0}, {4, 8, 8}, {4, 6, 6}, {4, 4, 4}, {4, 2, 2}, {5, 0, 0}}), QPoint(4, 4)},
        {"the jump to the next figure is no leg", path({{6, 0, 0}, {2, 0, 10}, {6, 30, 0}, {2, 30, 10}}), 14, 1,
         path({{6, 0, 0}, {2, 0, 5}, {2, 0, 10}, {6, 30, 0}, {2, 30, 10}}), QPoint(0, 5)},
    };
    // On a straight leg the added point is the leg's midpoint; on a curve leg three curve points
    // go in and the middle one is reported.
    for (const auto& c : cases) {
        Path p = c.in;
        QPoint inserted;
        EXPECT_TRUE(InsertNodeAt(p, c.x, c.y, inserted)) << c.name;
        EXPECT_EQ(p, c.out) << c.name;
        EXPECT_EQ(inserted, c.inserted) << c.name;
    }
    // One point has no leg: the call fails and leaves both the path and the out point untouched.
    Path one = path({{6, 5, 5}});
    QPoint inserted(-1, -1);
    EXPECT_FALSE(InsertNodeAt(one, 5, 5, inserted));
    EXPECT_EQ(one, path({{6, 5, 5}}));
    EXPECT_EQ(inserted, QPoint(-1, -1));
}

// Count 9 on three points: deleting node 2, the last but one, removes point 3 as in the command
// table, reading only the three points stored.
TEST(NodeList, CommandsReadNoFurtherThanTheArrays)
{
    // A count beyond the arrays counts as the points there are.
    Path p = path({{6, 0, 0}, {2, 10, 0}, {2, 20, 0}});
    p.Count = 9;
    EXPECT_TRUE(DeleteNode(p, 2));
    EXPECT_EQ(p, path({{6, 0, 0}, {2, 10, 0}}));
    p.Count = 7;
    EXPECT_FALSE(BreakNode(p, 7));
    // With Count 7 on two points, the menu for node 7 is worked out as for the last node and so
    // names node 1, the start of the segment before it.
    EXPECT_EQ(NodeMenu(p, 7).Current, 1);
}

// NodeMenu gives the enabled command codes and Current, the node the commands will work on.
TEST(NodeList, MenuOffersWhatApplies)
{
    namespace C = Command;
    const struct {
        const char* name;
        Path in;
        int current;
        std::vector<int> enabled;
        int commandNode;
    } cases[] = {
        {"first node of an open path", path({{6, 0, 0}, {2, 9, 0}, {2, 9, 9}}), 1,
         {C::AddNode, C::ToCurve, C::AutoClose, C::BreakNode}, 1},
        {"last node of an open path works on the segment before", path({{6, 0, 0}, {2, 9, 0}, {2, 9, 9}}), 3,
         {C::AddNode, C::DeleteNode, C::ToCurve, C::AutoClose, C::BreakNode}, 2},
        {"a control point", path({{6, 0, 0}, {2, 9, 0}, {4, 9, 5}, {4, 5, 9}, {4, 0, 9}}), 3, {C::AutoClose}, 3},
        {"a closed path", path({{6, 0, 0}, {2, 9, 0}, {2, 9, 9}, {3, 0, 0}}), 2,
         {C::AddNode, C::DeleteNode, C::ToCurve, C::AutoOpen, C::BreakNode}, 2},
        {"a path closed by a curve", path({{6, 0, 0}, {2, 9, 0}, {4, 9, 5}, {4, 5, 9}, {5, 0, 0}}), 2,
         {C::AddNode, C::DeleteNode, C::ToLine, C::BreakNode}, 2},
        {"a move-to before a curve", path({{6, 0, 0}, {4, 9, 5}, {4, 5, 9}, {4, 0, 9}}), 1,
         {C::AddNode, C::ToLine, C::AutoClose, C::BreakNode}, 1},
        {"the closing point", path({{6, 0, 0}, {2, 9, 0}, {2, 9, 9}, {3, 0, 0}}), 4,
         {C::AddNode, C::DeleteNode, C::AutoOpen}, 4},
        {"a path ending in a move-to", path({{6, 0, 0}, {2, 9, 0}, {6, 9, 9}}), 2,
         {C::AddNode, C::DeleteNode, C::AutoClose}, 2},
        {"opening would leave one point", path({{6, 0, 0}, {3, 0, 0}}), 2, {C::AddNode, C::DeleteNode}, 2},
    };
    for (const auto& c : cases) {
        const MenuState m = NodeMenu(c.in, c.current);
        std::vector<int> enabled;
        // Every code from 0 to 11 is asked, so a code that no case lists, such as 0, 3, 6 or 9,
        // must stay disabled.
        for (int code = 0; code < 12; ++code)
            if (m.enabled(code)) enabled.push_back(code);
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(m.Current, c.commandNode) << c.name;
        // Break Apart is disabled in every case.
        EXPECT_FALSE(m.enabled(C::BreakApart)) << c.name;
    }
}

// SnapClosingPoint is told which node moved and puts the type 3 point of that node's figure back
// on the figure's first point.
TEST(NodeList, ClosingPointStaysOnTheFirstPoint)
{
    Path p = path({{6, 5, 5}, {2, 10, 0}, {2, 10, 10}, {3, 0, 0}});
    // A first point that moved takes the closing point with it ...
    SnapClosingPoint(p, 1);
    EXPECT_EQ(p.Points(4), QPoint(5, 5));
    // ... and a dragged closing point snaps back.
    p.Points(4) = QPoint(40, 40);
    SnapClosingPoint(p, 4);
    EXPECT_EQ(p.Points(4), QPoint(5, 5));

    // Each figure closes on its own first point.
    Path two = path({{6, 0, 0}, {2, 9, 0}, {3, 0, 0}, {6, 21, 1}, {2, 29, 0}, {3, 20, 0}});
    // Node 4 starts the second figure, so its closing point 6 follows it to (21, 1) while the
    // first figure's closing point stays.
    SnapClosingPoint(two, 4);
    EXPECT_EQ(two.Points(6), QPoint(21, 1));
    EXPECT_EQ(two.Points(3), QPoint(0, 0));
    // Node numbers 0 and 99 lie outside the path; no check follows, the calls have only to return.
    SnapClosingPoint(two, 0);
    SnapClosingPoint(two, 99);
}

// Each case moves one corner to (0.4, 5.5), stored as (0, 6): the corner sharing its row takes the
// new y, the one sharing its column the new x, and the opposite corner stays.
TEST(NodeList, RectangleCornersStayAxisAligned)
{
    // Corners 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left.
    const Path rect = path({{6, 10, 10}, {2, 60, 10}, {2, 60, 40}, {2, 10, 40}, {3, 10, 10}});
    const struct {
        int picked;
        QPoint a, b, c, d;
    } cases[] = {
        {1, {0, 6}, {60, 6}, {60, 40}, {0, 40}},
        {2, {10, 6}, {0, 6}, {0, 40}, {10, 40}},
        {3, {10, 10}, {0, 10}, {0, 6}, {10, 6}},
        {4, {0, 10}, {60, 10}, {60, 6}, {0, 6}},
    };
    for (const auto& c : cases) {
        Path p = rect;
        SetNodePoint(p, c.picked, 0.4f, 5.5f);
        FollowRectangleCorner(p, c.picked, 0.4f, 5.5f);
        EXPECT_EQ(p.Points(1), c.a) << c.picked;
        EXPECT_EQ(p.Points(2), c.b) << c.picked;
        EXPECT_EQ(p.Points(3), c.c) << c.picked;
        EXPECT_EQ(p.Points(4), c.d) << c.picked;
    }
    // Node 0, node 6 past the five points and the closing point 5 leave the rectangle as it was.
    Path p = rect;
    SetNodePoint(p, 0, 1, 1);
    SetNodePoint(p, 6, 1, 1);
    FollowRectangleCorner(p, 5, 1, 1);
    EXPECT_EQ(p, rect);
}

// The test's polygon alternates vertex and edge midpoint, and its last point repeats point 1.
TEST(NodeList, RegularPolygonRings)
{
    // A square: vertices at odd places, edge midpoints at even ones, closed by point 1.
    Path p = path(
        {{6, 0, 0}, {2, 5, 0}, {2, 10, 0}, {2, 10, 5}, {2, 10, 10}, {2, 5, 10}, {2, 0, 10}, {2, 0, 5}, {3, 0, 0}});
    // Only nodes 1 and 2, the first vertex and first midpoint, take the layout; node 3 does not.
    EXPECT_TRUE(IsRegularPolygonLayout(p, 1));
    EXPECT_TRUE(IsRegularPolygonLayout(p, 2));
    EXPECT_FALSE(IsRegularPolygonLayout(p, 3));
    // A path of four points is not taken as the layout either.
    EXPECT_FALSE(IsRegularPolygonLayout(path({{6, 0, 0}, {2, 5, 0}, {2, 10, 0}, {3, 0, 0}}), 1));

    // PlaceRing writes a ring into every second point from its starting node.
    Geometry::PointList ring(4);
    ring(1) = QPoint(1, 1);
    ring(2) = QPoint(2, 2);
    ring(3) = QPoint(3, 3);
    ring(4) = QPoint(4, 4);
    Path vertices = p;
    // From 1 the ring fills points 1, 3, 5 and 7 and the closing point 9 follows point 1;
    // midpoints such as point 2 stay.
    PlaceRing(vertices, 1, ring);
    EXPECT_EQ(vertices.Points(1), QPoint(1, 1));
    EXPECT_EQ(vertices.Points(7), QPoint(4, 4));
    EXPECT_EQ(vertices.Points(2), QPoint(5, 0));
    EXPECT_EQ(vertices.Points(9), QPoint(1, 1));
    Path midpoints = p;
    // From 2 the ring fills the midpoints 2 to 8, while the vertices and the closing point keep
    // (0, 0).
    PlaceRing(midpoints, 2, ring);
    EXPECT_EQ(midpoints.Points(2), QPoint(1, 1));
    EXPECT_EQ(midpoints.Points(8), QPoint(4, 4));
    EXPECT_EQ(midpoints.Points(1), QPoint(0, 0));
    EXPECT_EQ(midpoints.Points(9), QPoint(0, 0));
}

// The y value is printed with a sign column: 45 gives " 45" and -7 gives "-7", while x gets no
// leading space.
TEST(NodeList, ObjectPointLines)
{
    EXPECT_EQ(ObjectPointLine(3, QPoint(0, -7)), "3. 0--7");
    EXPECT_EQ(ObjectPointLine(1, QPoint(120, 45)), "1. 120- 45");
}
