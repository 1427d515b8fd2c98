// Paths that cannot reach the part of the surface being painted are passed
// over: wherever that part lies around a shape, its pixels must come out as
// a drawing of the whole shape leaves them (the pen's width, its caps and
// joins, dashes, curves, a picture's parallelogram and a blended pass all
// reach beyond the points), and a path passed over still hit-tests where it is.
#include "DrawFixture.h"

#include "model/Geometry.h"
#include "platform/gdi/Picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace drawtest;

namespace {

class PaintAreaTest : public SurfaceFixture {
protected:
    // The view window shows a third of the surface's units: three pixels a unit.
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        Document::ViewXmax = kWidth / 3;
        Document::ViewYmax = kHeight / 3;
        pic.Scale(0, 0, float(kWidth / 3), float(kHeight / 3));
    }

    // The shape alone in the drawing, painted through the group (which sets
    // the world mapping), on a cleared surface, within `area` if given.
    QImage painted(const std::shared_ptr<PathShape>& shape, const std::vector<QRect>* area)
    {
        Document::TheScene->SceneObjects.Clear();
        Document::TheScene->SceneObjects.Add(shape);
        pic.Cls();
        if (area) {
            const PathShape::PaintArea scope(pic, *area);
            Document::TheScene->Draw(&pic, true);
        } else {
            Document::TheScene->Draw(&pic, true);
        }
        return pic.image().copy();
    }

    // The pixels of the shape's points' box on the surface.
    static QRect pointsBox(PathShape& shape)
    {
        float l, t, r, b;
        shape.Bound(l, t, r, b);
        return QRect(QPoint(int(l) * 3, int(t) * 3), QPoint(int(r) * 3, int(b) * 3));
    }
};

std::shared_ptr<PathShape> styled(std::shared_ptr<PathShape> p, short width, short style = 0, short blend = 0)
{
    p->SetDrawWidth(width);
    p->SetDrawStyle(style);
    p->SetForeColor(0x000000);
    p->SetBlend(blend);
    p->MakeTransformation();
    return p;
}

} // namespace

TEST_F(PaintAreaTest, EveryPartAroundAShapeShowsWhatTheWholeDrawingShows)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    // A picture whose third point sits inside: the parallelogram of the
    // first, second and fourth points reaches beyond every point.
    auto picture = path(TypeDraw::Picture, {{30, 30, 6}, {50, 34, 2}, {32, 32, 2}, {34, 50, 2}, {30, 30, 3}});
    picture->SetPicture(platform::gdi::Picture::fromImage(img));
    picture->SetDrawStyle(DrawStyle::Invisible);
    picture->MakeTransformation();

    struct Case {
        const char* what;
        std::shared_ptr<PathShape> shape;
    };
    const std::vector<Case> cases = {
        {"a wide pen with round caps", styled(path(TypeDraw::Polyline, {{30, 40, 6}, {70, 40, 2}}), 8)},
        {"a wide dashed outline", styled(box(30, 25, 70, 55), 6, DrawStyle::Dash)},
        {"sharp turns of a wide pen",
         styled(path(TypeDraw::PolyDraw, {{30, 30, 6}, {70, 34, 2}, {30, 38, 2}, {70, 42, 2}, {30, 46, 2}}), 7)},
        {"a curve", styled(path(TypeDraw::PolyDraw, {{30, 50, 6}, {40, 20, 4}, {60, 60, 4}, {70, 30, 4}}), 5)},
        {"a blended wide outline", styled(box(35, 30, 65, 50), 6, 0, 128)},
        {"a text outline", styled(path(TypeDraw::Text, {{30, 30, 6}, {60, 30, 2}, {60, 36, 2}, {48, 36, 2},
                                                        {48, 55, 2}, {42, 55, 2}, {42, 36, 2}, {30, 36, 3}}),
                                  4)},
        {"a picture", picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage whole = painted(c.shape, nullptr);
        const QRect inked = inkBox(whole, whole.rect());
        ASSERT_FALSE(inked.isEmpty());
        const QRect points = pointsBox(*c.shape);
        // Thin parts at every side, from touching the points' box to well
        // beyond anything the drawing inks.
        for (int gap : {1, 3, 6, 10, 14, 20, 30}) {
            const QRect outer = points.adjusted(-gap, -gap, gap, gap);
            const std::vector<QRect> sides = {QRect(outer.left(), outer.top(), 2, outer.height()),
                                              QRect(outer.right() - 1, outer.top(), 2, outer.height()),
                                              QRect(outer.left(), outer.top(), outer.width(), 2),
                                              QRect(outer.left(), outer.bottom() - 1, outer.width(), 2)};
            for (const QRect& side : sides) {
                const std::vector<QRect> area = {side};
                const QImage part = painted(c.shape, &area);
                for (int y = side.top(); y <= side.bottom(); ++y)
                    for (int x = side.left(); x <= side.right(); ++x)
                        if (whole.rect().contains(x, y)) {
                            ASSERT_EQ(colourAt(part, x, y), colourAt(whole, x, y))
                                << "gap " << gap << ", at (" << x << ", " << y << ")";
                        }
            }
        }
        // Far from it, nothing of the shape is drawn at all.
        const std::vector<QRect> far = {QRect(inked.right() + 40, 0, 5, kHeight)};
        ASSERT_LT(far.front().left(), kWidth);
        EXPECT_TRUE(inkBox(painted(c.shape, &far), whole.rect()).isEmpty());
    }
}

TEST_F(PaintAreaTest, APathPassedOverStillHitTestsWhereItIs)
{
    auto p = styled(box(10, 10, 30, 30), 2);
    p->SetFillStyle(FillStyle::Solid);
    const std::vector<QRect> nowhere = {QRect(300, 200, 5, 5)};
    // Never drawn, moved, passed over again: its region follows its points.
    painted(p, &nowhere);
    EXPECT_TRUE(p->hRegion().contains(20, 20));
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    Geometry::Translate(m, 40, 0);
    p->AddTransformation(m);
    painted(p, &nowhere);
    EXPECT_TRUE(p->hRegion().contains(60, 20));
    EXPECT_FALSE(p->hRegion().contains(20, 20));
    EXPECT_EQ(Document::TheScene->FindObjectAt(60, 20), p);
}

TEST_F(PaintAreaTest, ATextPassedOverLeavesItsColoursOnTheSurface)
{
    auto text = styled(box(10, 10, 30, 30, TypeDraw::Text), 1);
    text->SetForeColor(0x0000FF);
    text->SetFillColor(0x00FF00);
    const std::vector<QRect> nowhere = {QRect(300, 200, 5, 5)};
    painted(text, &nowhere);
    EXPECT_EQ(pic.ForeColor(), 0x0000FF);
    EXPECT_EQ(pic.FillColor(), 0x00FF00);
}
