// What every shape class shares: forwarding to the inner path, the wrapper
// record reader, NewTrPoint and AddTransformation, the surface hand-over
// through Canvas, and the paint handler.
#include "ToolFixture.h"

#include "platform/Runtime.h"

#include <functional>

using namespace shapetest;

namespace {

struct Kind {
    const char* name;
    std::function<std::shared_ptr<ShapeWrapper>()> make;
};

const Kind kinds[] = {
    {"RectangleShape", [] { return std::make_shared<RectangleShape>(); }},
    {"RegularPolygonShape", [] { return std::make_shared<RegularPolygonShape>(); }},
    {"FreeHandShape", [] { return std::make_shared<FreeHandShape>(); }},
    {"EllipseShape", [] { return std::make_shared<EllipseShape>(); }},
    {"PolylineShape", [] { return std::make_shared<PolylineShape>(); }},
};

// A two-point path record under a given item name.
QString item(const QString& name)
{
    return name + QStringLiteral("( ForeColor(255) DrawWidth(4) NumPoints(2) X(1) Y(2) P(6) X(30) Y(40) P(2))");
}

class Wrapper : public ToolFixture {};

}

TEST(WrapperRecord, ReadShapeAnswersFromItsInnerPath)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto shape = k.make();
        // Items in any order, unknown names among them.
        shape->SetSerialization(QStringLiteral("Colour(5) ") + item("Polygon") + QStringLiteral("  IsBox(true)"));
        EXPECT_TRUE(shape->IsBox);
        EXPECT_EQ(shape->ForeColor(), 255);
        EXPECT_EQ(shape->DrawWidth(), 4);
        EXPECT_EQ(pointsText(*shape), "1,2:6 30,40:2");
        // The common block keeps the values of a new object.
        EXPECT_EQ(shape->Presets().m_ForeColor, 0);
        EXPECT_EQ(shape->Presets().m_DrawWidth, 0);
        EXPECT_EQ(shape->m_TypeDraw, 0);

        // Reading again starts from a new path.
        shape->SetSerialization(QStringLiteral("IsBox(0) ") + item("Ellipse"));
        EXPECT_FALSE(shape->IsBox);
        EXPECT_EQ(pointsText(*shape), "1,2:6 30,40:2");
    }
}

TEST(WrapperRecord, InnerNamesOutsideTheClassListAreSkipped)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ShapeWrapper>()> make;
        const char* inner;
        bool read;
    };
    const Case cases[] = {
        {"list A has FreePolyline", [] { return std::make_shared<FreeHandShape>(); }, "FreePolyline", true},
        {"list B has not", [] { return std::make_shared<RectangleShape>(); }, "FreePolyline", false},
        {"list B has FreePolygon", [] { return std::make_shared<RegularPolygonShape>(); }, "FreePolygon", true},
        {"list A has not", [] { return std::make_shared<EllipseShape>(); }, "FreePolygon", false},
        {"Curve only for the click-per-point shape", [] { return std::make_shared<RectangleShape>(); }, "Curve", false},
        {"letter case counts", [] { return std::make_shared<EllipseShape>(); }, "ellipse", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = c.make();
        shape->SetSerialization(item(c.inner));
        ASSERT_NE(shape->InnerPath(), nullptr);
        EXPECT_EQ(shape->InnerPath()->NumPoints(), c.read ? 2 : 0);
    }
}

TEST(WrapperRecord, IsBoxThatIsNoBooleanIsAnError)
{
    RectangleShape line;
    try {
        line.SetSerialization(QStringLiteral("IsBox(perhaps) ") + item("RectAngle"));
        FAIL() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, platform::err::TypeMismatch);
    }
}

TEST(WrapperMembers, NewTrPointAndAddTransformation)
{
    RectangleShape line;
    line.SetSerialization(item("RectAngle"));
    Geometry::TransformMatrix scale;
    Geometry::Scale(scale, 2, 3);
    line.AddTransformation(scale);
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    line.ReadTrPoint(n, x, y, t);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(QPointF(x(2), y(2)), QPointF(60, 120));

    // Own points replaced (rounded), the path's points kept, its matrix reset.
    OneBasedArray<float> nx{0.5f, 7.5f, 100};
    OneBasedArray<float> ny{1.5f, 2.5f, 100};
    OneBasedArray<unsigned char> nt{6, 2, 2};
    line.NewTrPoint(2, nx, ny, nt);
    EXPECT_EQ(line.OwnPointCount(), 2);
    EXPECT_EQ(line.OwnPoints()(1), QPoint(0, 2));
    EXPECT_EQ(line.OwnPoints()(2), QPoint(8, 2));
    EXPECT_EQ(pointsText(line), "1,2:6 30,40:2");
    Geometry::TransformMatrix identity;
    Geometry::SetIdentity(identity);
    EXPECT_EQ(line.InnerPath()->Matrix(), identity);

    EXPECT_THROW(line.NewTrPoint(4, nx, ny, nt), platform::RuntimeError);
    EXPECT_EQ(line.OwnPointCount(), 2);
}

TEST(WrapperMembers, ToolWithoutAPathAnswersAsANewObject)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto shape = k.make();
        shape->PresetsForSet().m_ForeColor = 99;
        shape->SetForeColor(5);
        EXPECT_EQ(shape->ForeColor(), 0);
        EXPECT_EQ(shape->Pattern(), QString());
        float a = 1, b = 1, c = 1, d = 1;
        shape->Bound(a, b, c, d);
        EXPECT_EQ(a + b + c + d, 0);
        EXPECT_FALSE(shape->IsAt(0, 0));
        shape->Draw(nullptr, false);
        shape->DrawPoint(); // no surface: nothing
        EXPECT_EQ(shape->InnerPath(), nullptr);
    }
}

TEST_F(Wrapper, CanvasHandOverSubscribesAndReleases)
{
    auto rect = std::make_shared<RectangleShape>();
    rect->m_TypeDraw = 4;
    rect->SetCanvas(surface);
    EXPECT_EQ(rect->Canvas(), surface);
    rect->SetCanvas(nullptr);
    // Released: the drag is not heard.
    drag({{10, 10}, {50, 50}});
    EXPECT_EQ(rect->OwnPointCount(), 0);

    rect->SetCanvas(surface);
    drag({{10, 10}, {50, 50}});
    EXPECT_EQ(rect->OwnPointCount(), 5);
}

TEST_F(Wrapper, DroppedToolHearsNothing)
{
    canvas.SelectTool(8);
    std::weak_ptr<RectangleShape> rect = tool<RectangleShape>();
    press(10, 10);
    // Another tool is chosen mid-drag: the rectangle goes without a shape.
    canvas.SelectTool(10);
    EXPECT_TRUE(rect.expired());
    move(60, 60);
    release(60, 60);
    press(100, 100);
    release(140, 130);
    ASSERT_EQ(shapeCount(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<EllipseShape>(lastShape()));
}

TEST_F(Wrapper, SurfaceThatGoesAwayIsLetGo)
{
    auto rect = std::make_shared<RectangleShape>();
    {
        platform::Surface other;
        rect->SetCanvas(&other);
        EXPECT_EQ(rect->Canvas(), &other);
    }
    EXPECT_EQ(rect->Canvas(), nullptr);
    rect->SetCanvas(nullptr);
}

TEST_F(Wrapper, PaintHandlerRepaintsTheDrawingInCopyMode)
{
    canvas.SelectTool(8);
    drag({{10, 10}, {60, 60}});
    takeFocusAway();
    ASSERT_EQ(shapeCount(), 1);
    const QImage drawing = surface->image();

    surface->setFocus(Qt::OtherFocusReason);
    canvas.SelectTool(8);
    press(100, 100);
    move(200, 200);
    EXPECT_NE(surface->image(), drawing);
    // A surface that does not keep its drawing asks the tool to paint.
    surface->SetAutoRedraw(false);
    surface->Refresh();
    EXPECT_EQ(surface->image(), drawing);
    EXPECT_EQ(surface->DrawMode(), 6);
}

TEST_F(Wrapper, AClickBetweenShapesMakesNoHitRegionOfTheirPaths)
{
    // Shapes of paths crossing the page from corner to corner, as a crafted
    // drawing holds them by the thousand: every point lies in their boxes.
    // A click between them asks each shape, which asks its path; none of the
    // paths' regions is made, and a click on one still finds it.
    ShapeGroup scene;
    std::vector<std::shared_ptr<FreeHandShape>> crosses;
    for (int k = 0; k < 3; ++k) {
        auto s = std::make_shared<FreeHandShape>();
        s->SetSerialization(QStringLiteral("Polygon( NumPoints(4) X(%1) Y(10) P(6) X(%2) Y(150) P(2) X(%1) Y(150) P(2) X(%2) Y(10) P(2))")
                                .arg(10 + k)
                                .arg(190 + k));
        ASSERT_NE(s->InnerPath(), nullptr);
        s->Draw(surface, true);
        crosses.push_back(s);
        scene.SceneObjects.Add(s);
    }
    EXPECT_EQ(scene.FindObjectAt(40, 80), nullptr);
    EXPECT_EQ(scene.FindObjectAt(160, 90), nullptr);
    for (const auto& s : crosses) EXPECT_TRUE(s->InnerPath()->RegionPending());
    EXPECT_EQ(scene.FindObjectAt(102, 80), crosses.back());
}
