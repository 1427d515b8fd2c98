// Selection and point-editing marks of a path, drawn by the group after its
// shapes, and hit testing of a path.
#include "DrawFixture.h"
#include "model/DrawUtil.h"
#include "model/ShapeGroup.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

constexpr int kGreen = 0x00FF00;

class SelectTest : public SurfaceFixture {
protected:
    // An invisible box (100, 60)-(200, 140), so that only its marks show.
    std::shared_ptr<PathShape> addInvisibleBox(int kind = TypeDraw::RectAngle)
    {
        auto p = box(100, 60, 200, 140, kind);
        p->SetDrawStyle(5);
        p->SetFillStyle(1);
        Document::TheScene->SceneObjects.Add(p);
        return p;
    }
    std::shared_ptr<PathShape> addInvisible(std::shared_ptr<PathShape> p)
    {
        p->SetDrawStyle(5);
        p->SetFillStyle(1);
        Document::TheScene->SceneObjects.Add(p);
        return p;
    }
    void redraw() { Document::TheScene->Draw(&pic, true); }
    QRect ink(int l, int t, int w, int h) const { return inkBox(image(), QRect(l, t, w, h)); }
    bool blank() const { return inkBox(image(), image().rect()).isNull(); }
};

TEST_F(SelectTest, MarkSizesFollowTheZoom)
{
    const struct {
        float zoom;
        int corner, knob, point, padlock;
    } cases[] = {
        {1, 12, 12, 13, 13},
        {2, 6, 6, 7, 13},
        {4, 3, 4, 5, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        Document::ZoomFactor = c.zoom;
        Document::TheScene = std::make_shared<ShapeGroup>();
        Document::DeselectAll();
        auto shape = addInvisibleBox();
        Document::SelectObject(shape);
        pic.Cls();
        redraw();
        // Corner squares outside the corners of the box.
        EXPECT_EQ(ink(80, 40, 21, 21), QRect(100 - c.corner, 60 - c.corner, c.corner, c.corner));
        EXPECT_EQ(ink(199, 139, 21, 21), QRect(200, 140, c.corner, c.corner));
        // The knob to the right of the box, 20 units from its edge.
        const QRect knob = ink(216, 80, 30, 41);
        EXPECT_EQ(knob.height(), c.knob);
        EXPECT_EQ(knob.center().y(), 100 - (c.knob % 2 == 0 ? 1 : 0));

        // The padlocks of the same shape locked.
        shape->SetObjLock(true);
        pic.Cls();
        redraw();
        EXPECT_EQ(ink(85, 45, 25, 25), QRect(94, 54, c.padlock, c.padlock));
        shape->SetObjLock(false);

        // Point-editing squares.
        Document::DeselectAll();
        Document::SelectForEdit(shape);
        pic.Cls();
        redraw();
        const int h = c.point / 2;
        EXPECT_EQ(ink(80, 40, 41, 41), QRect(100 - h, 60 - h, c.point, c.point));
        EXPECT_EQ(at(100, 60), kGreen);
    }
}

TEST_F(SelectTest, ALockedShapeShowsPadlocksInsteadOfHandles)
{
    auto shape = addInvisibleBox();
    shape->SetObjLock(true);
    Document::SelectObject(shape);
    redraw();

    // One padlock outside each corner; the keyhole stays open.
    for (QPoint corner : {QPoint(94, 54), QPoint(94, 140), QPoint(200, 54), QPoint(200, 140)}) {
        EXPECT_EQ(ink(corner.x() - 3, corner.y() - 3, 19, 19), QRect(corner, QSize(13, 13))) << corner.x() << "," << corner.y();
        EXPECT_EQ(at(corner.x() + 6, corner.y() + 9), kWhite) << "keyhole";
        EXPECT_NE(at(corner.x() + 2, corner.y() + 11), kWhite) << "body";
    }
    // No corner square, no centre cross, side marks or knob.
    EXPECT_EQ(at(89, 49), kWhite);
    EXPECT_TRUE(ink(140, 90, 21, 21).isNull());
    EXPECT_TRUE(ink(140, 40, 21, 14).isNull());
    EXPECT_TRUE(ink(214, 80, 30, 41).isNull());
}

TEST_F(SelectTest, OnlyASingleSelectionGetsCrossSideMarksAndKnob)
{
    auto a = addInvisibleBox();
    auto b = addInvisible(box(20, 180, 60, 220));
    Document::SelectObject(a);
    redraw();
    EXPECT_FALSE(ink(140, 90, 21, 21).isNull()) << "centre cross";
    EXPECT_FALSE(ink(140, 40, 21, 16).isNull()) << "top side mark";
    EXPECT_FALSE(ink(214, 80, 30, 41).isNull()) << "knob";

    Document::SelectObject(b);
    pic.Cls();
    redraw();
    EXPECT_FALSE(ink(80, 40, 21, 21).isNull()) << "corner squares stay";
    EXPECT_TRUE(ink(140, 90, 21, 21).isNull());
    EXPECT_TRUE(ink(140, 40, 21, 16).isNull());
    EXPECT_TRUE(ink(214, 80, 30, 41).isNull());
}

TEST_F(SelectTest, ATextFrameGetsNoSideMarks)
{
    auto frame = addInvisibleBox(TypeDraw::TextFrame);
    Document::SelectObject(frame);
    redraw();
    EXPECT_FALSE(ink(140, 90, 21, 21).isNull()) << "centre cross";
    EXPECT_FALSE(ink(214, 80, 30, 41).isNull()) << "knob";
    EXPECT_TRUE(ink(140, 40, 21, 16).isNull()) << "top";
    EXPECT_TRUE(ink(140, 142, 21, 16).isNull()) << "bottom";
    EXPECT_TRUE(ink(84, 90, 14, 21).isNull()) << "left";
    EXPECT_TRUE(ink(202, 86, 12, 13).isNull()) << "right, above the knob's arm";
}

TEST_F(SelectTest, PointEditingMarksAnchorsWithSquaresAndControlPointsWithCircles)
{
    auto curve = addInvisible(path(TypeDraw::PolyDraw, {{60, 60, 6}, {100, 40, 4}, {140, 40, 4}, {180, 60, 4}}));
    Document::SelectForEdit(curve);
    redraw();
    // A square fills the corner of its box, a circle leaves it. (The arms
    // run through the centres, so the green is looked for just below.)
    for (QPoint anchor : {QPoint(60, 60), QPoint(180, 60)}) {
        EXPECT_EQ(at(anchor.x(), anchor.y() + 4), kGreen);
        EXPECT_EQ(at(anchor.x() - 6, anchor.y() - 6), kBlack);
    }
    for (QPoint control : {QPoint(100, 40), QPoint(140, 40)}) {
        EXPECT_EQ(at(control.x(), control.y() + 4), kGreen);
        EXPECT_EQ(at(control.x() - 6, control.y() - 6), kWhite);
    }
    // Dotted arms from the anchors to their control points, none between the controls.
    int armInk = 0;
    for (int x = 70; x < 90; ++x)
        for (int y = 40; y <= 60; ++y) armInk += at(x, y) == kBlack;
    EXPECT_GT(armInk, 0);
    EXPECT_TRUE(ink(110, 30, 20, 20).isNull());
}

TEST_F(SelectTest, RectanglesAndRegularPolygonsMarkOnlyTheirDefiningPoints)
{
    const struct {
        int kind;
        int marked;
    } cases[] = {{TypeDraw::RectAngle, 4}, {TypeDraw::Polygon, 2}, {TypeDraw::Polyline, 6}};
    for (const auto& c : cases) {
        Document::TheScene = std::make_shared<ShapeGroup>();
        Document::DeselectAll();
        auto p = addInvisible(path(c.kind, {{40, 40, 6}, {100, 40, 2}, {160, 40, 2}, {220, 40, 2}, {220, 120, 2},
                                            {160, 120, 2}}));
        Document::SelectForEdit(p);
        pic.Cls();
        redraw();
        const QPoint points[] = {{40, 40}, {100, 40}, {160, 40}, {220, 40}, {220, 120}, {160, 120}};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(at(points[i].x(), points[i].y()) == kGreen, i < c.marked) << "kind " << c.kind << " point " << i + 1;
    }
}

TEST_F(SelectTest, SelectedAndEditedAtOnceOrNeitherShowNoMarks)
{
    auto p = addInvisibleBox();
    redraw();
    EXPECT_TRUE(blank());
    p->SetSelected(true);
    p->SetEditPoint(true);
    Document::Selection.Add(p);
    redraw();
    EXPECT_TRUE(blank());
}

TEST_F(SelectTest, AnUnsetZoomSizesMarksAsAtFullSize)
{
    Document::ZoomFactor = 0;
    auto p = addInvisibleBox();
    Document::SelectObject(p);
    EXPECT_NO_THROW(redraw());
    EXPECT_EQ(ink(80, 40, 21, 21), QRect(88, 48, 12, 12));
}

TEST_F(SelectTest, EditedShapesDrawTheirMarksInTheSurfacesOwnScale)
{
    // World units are two pixels: the view shows half the surface's size,
    // and the surface's scale follows the view.
    Document::ViewXmax = kWidth / 2;
    Document::ViewYmax = kHeight / 2;
    pic.Scale(0, 0, kWidth / 2, kHeight / 2);

    auto selected = addInvisible(box(20, 20, 60, 50));
    auto edited = addInvisible(path(TypeDraw::Polyline, {{100, 80, 6}, {140, 80, 2}}));
    auto after = addInvisible(box(20, 70, 50, 100));
    Document::SelectObject(selected);
    Document::SelectForEdit(edited);
    after->SetSelected(true); // drawn after the edited one: in the surface's own mapping too
    redraw();

    // Under the world mapping: the corner square of world (8, 8)-(20, 20),
    // its one-unit outline two pixels wide.
    const QRect corner = ink(0, 0, 45, 45);
    for (int edge : {corner.left(), corner.top()}) {
        EXPECT_GE(edge, 15);
        EXPECT_LE(edge, 16);
    }
    for (int edge : {corner.right(), corner.bottom()}) {
        EXPECT_GE(edge, 38);
        EXPECT_LE(edge, 40);
    }
    // In the surface's scale: the square of half size 6 around world (100, 80).
    EXPECT_EQ(ink(170, 130, 60, 60), QRect(188, 148, 25, 25));
    EXPECT_EQ(at(200, 160), kGreen);
    // The later selected shape's corner square, world (8, 58)-(20, 70), now
    // lands at pixels (8, 58)-(19, 69) without the doubling.
    EXPECT_EQ(ink(0, 50, 30, 25), QRect(8, 58, 12, 12));
}

// ---------------------------------------------------------------- hit testing

TEST_F(SelectTest, HitsWithinTenUnitsOfTheOutlineOrInsideAFilledClosedShape)
{
    const struct {
        short fillStyle;
        short width;
        float x, y;
        bool hit;
        const char* what;
    } cases[] = {
        {0, 1, 90, 70, true, "inside a filled shape"},
        {1, 1, 90, 70, false, "inside an unfilled shape"},
        {0, 1, 200, 70, false, "far outside"},
        {1, 1, 30, 70, true, "10 units off an edge"},
        {1, 1, 29.99f, 70, false, "10.01 units off an edge"},
        {1, 1, 90, 110, true, "10 units below the bottom edge"},
        {1, 20, 48, 70, true, "on the inner half of a thick outline"},
        {1, 20, 33, 70, true, "on the outer half of a thick outline"},
    };
    for (const auto& c : cases) {
        auto p = box(40, 40, 140, 100);
        p->SetFillStyle(c.fillStyle);
        p->SetDrawWidth(c.width);
        p->Draw(&pic, true);
        EXPECT_EQ(p->IsAt(c.x, c.y), c.hit) << c.what;
    }
}

TEST_F(SelectTest, AnOpenPathIsHitNearItsLineOnlyNeverInside)
{
    auto p = path(TypeDraw::Polyline, {{40, 40, 6}, {140, 40, 2}, {140, 140, 2}});
    p->SetFillStyle(0);
    // Before any drawing the raw points serve.
    EXPECT_TRUE(p->IsAt(90, 50));
    p->Draw(&pic, true);
    EXPECT_TRUE(p->IsAt(90, 50));
    EXPECT_FALSE(p->IsAt(90, 51));
    EXPECT_TRUE(p->IsAt(145, 145));
    EXPECT_FALSE(p->IsAt(120, 60)) << "inside the hull";
    EXPECT_FALSE(p->IsAt(90, 95)) << "near where a closing edge would run";
    EXPECT_FALSE(p->IsAt(1e30f, -1e30f));
    EXPECT_FALSE(path(TypeDraw::Polyline, {})->IsAt(0, 0));
}

TEST_F(SelectTest, FindObjectAtTakesTheUpperOfOverlappingShapes)
{
    auto lower = box(40, 40, 140, 100);
    auto upper = box(100, 60, 200, 140);
    Document::TheScene->SceneObjects.Add(lower);
    Document::TheScene->SceneObjects.Add(upper);
    redraw();
    EXPECT_EQ(Document::FindObjectAt(120, 80), upper);
    EXPECT_EQ(Document::FindObjectAt(60, 50), lower);
    EXPECT_EQ(Document::FindObjectAt(35, 50), lower) << "near the outline only";
    EXPECT_EQ(Document::FindObjectAt(300, 200), nullptr);
}

} // namespace

TEST_F(SelectTest, AHitTestAnswersAsItsEdgesAndOutlineDoEvenBeyondThePointsBox)
{
    // The test skips shapes whose points' box is far from the point: it
    // must answer as measuring every edge and the outline would, at points
    // around the box at every distance up to well past the near distance.
    std::uint32_t seed = 777;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int round = 0; round < 40; ++round) {
        auto p = std::make_shared<PathShape>();
        p->SetTypeDraw(round % 3 ? TypeDraw::PolyDraw : TypeDraw::Polyline);
        const int n = 2 + next(6);
        p->SetNumPoints(n);
        for (int i = 1; i <= n; ++i) {
            p->SetX(i, float(40 + next(80)));
            p->SetY(i, float(40 + next(60)));
            p->SetTypePoint(i, short(i == 1 ? 6 : (i == n && round % 2 ? 3 : 2)));
        }
        p->SetFillStyle(short(round % 2));
        p->Draw(&pic, true);
        int count = 0;
        OneBasedArray<float> xs, ys;
        OneBasedArray<unsigned char> types;
        p->ReadTrPoint(count, xs, ys, types);
        ASSERT_GT(count, 0);
        Geometry::PointList outline(count);
        for (int i = 1; i <= count; ++i) outline(i) = QPoint(int(xs(i)), int(ys(i)));
        for (int k = 0; k < 400; ++k) {
            const float x = 10 + next(1600) / 10.0f, y = 10 + next(1200) / 10.0f;
            const bool want = RecordTokens::NearPolyline(p->IsClosed, x, y, outline) ||
                              (p->FillStyle() != FillStyle::Transparent && p->IsClosed && RecordTokens::InPolygon(x, y, outline));
            ASSERT_EQ(p->IsAt(x, y), want) << "round " << round << " at " << x << "," << y;
        }
    }
}
