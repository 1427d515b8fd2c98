// One paint of the drawing's own shapes does a bounded amount of raster work:
// a shape whose work is more than what is left of the paint's budget is left
// out whole, the user is told once for the drawing, the shape stays in the
// drawing (saved, hit where it lies) and a later paint with room paints it
// whole. The budget is lowered here to the work of a few shapes.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "model/PathShape.h"
#include "platform/gdi/Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

using namespace canvastest;

namespace {

// The shapes painted first: a filled box and a thin line.
QStringList firstShapes()
{
    PathShape box1 = path(TypeDraw::RectAngle, box(10, 10, 60, 40));
    box1.SetFillStyle(FillStyle::Solid);
    box1.SetFillColor(0x0000FF);
    PathShape line = path(TypeDraw::PolyDraw, {{20, 150, 6}, {200, 60, 2}});
    line.SetForeColor(0x008000);
    return {classRecord(box1), classRecord(line)};
}

// The shapes after them: a wide dashed zigzag across the whole page and a
// hatched ellipse with a wide outline.
QStringList laterShapes()
{
    std::vector<Pt> zigzag;
    for (int i = 0; i <= 10; ++i) zigzag.push_back({i * 50, i % 2 ? 190 : 10, i ? 2 : 6});
    PathShape zig = path(TypeDraw::PolyDraw, zigzag);
    zig.SetDrawWidth(5);
    zig.SetDrawStyle(DrawStyle::DashDot);
    zig.SetForeColor(0xC00000);
    PathShape ellipse = path(TypeDraw::Ellipse, oval(300, 100, 420, 180));
    ellipse.SetFillStyle(FillStyle::Cross);
    ellipse.SetFillColor(0x00A0A0);
    ellipse.SetDrawWidth(3);
    return {classRecord(zig), classRecord(ellipse)};
}

// Gradient boxes over the whole page, shaded by triangles: the dearest fill.
QStringList pageGradients(int count)
{
    PathShape g = path(TypeDraw::RectAngle, box(0, 0, 500, 200));
    g.SetFillStyle(FillStyle::GradientFill);
    g.SetGradient(3);
    g.SetFillColor(0x0000FF);
    g.SetFillColor2(0xFF0000);
    QStringList out;
    for (int i = 0; i < count; ++i) out << classRecord(g);
    return out;
}

class ShapeBudget : public CanvasFixture {
protected:
    PathShape::BudgetSettings budgetBefore;
    PathShape::PrepareSettings prepareBefore;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        budgetBefore = PathShape::Budget();
        prepareBefore = PathShape::Prepare();
        // The covered pixels are made on four threads before every full
        // paint, however few the shapes, as on a large drawing.
        PathShape::Prepare().minPaths = 0;
        PathShape::Prepare().threads = 4;
    }

    void TearDown() override
    {
        PathShape::Budget() = budgetBefore;
        PathShape::Prepare() = prepareBefore;
        CanvasFixture::TearDown();
    }

    // Opens a drawing of these records; the page kept from the drawing
    // before is let go first, so that the open paints the shapes.
    bool open(const QStringList& records)
    {
        canvas->NewDraw(false);
        const QString name = path(QStringLiteral("drawing.qrvl"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(("Page (W(500)  H(200) C(16777215))\r\nScene(\r\n  " + records.join(QStringLiteral("\r\n  ")) +
                 QStringLiteral("\r\n  )\r\n"))
                    .toLatin1());
        f.close();
        return canvas->OpenDraw(name, QStringLiteral("drawing"));
    }

    // The surface once the events the paint left have run.
    QImage shown()
    {
        QCoreApplication::processEvents();
        return surface()->image().copy();
    }
};

} // namespace

TEST_F(ShapeBudget, ShapesBeyondThePaintBudgetAreLeftOutWholeToldOnceAndPaintedWholeWithRoom)
{
    // Without a budget to meet: the first shapes alone, then the whole drawing.
    ASSERT_TRUE(open(firstShapes()));
    const QImage firstOnly = shown();
    const std::int64_t firstWork = PathShape::Budget().lastSpent;
    ASSERT_GT(firstWork, 0);
    ASSERT_TRUE(open(firstShapes() + laterShapes()));
    const QImage whole = shown();
    ASSERT_GT(PathShape::Budget().lastSpent, firstWork);
    ASSERT_EQ(PathShape::Budget().lastSkipped, 0u);
    ASSERT_FALSE(sameSurface(whole, firstOnly)) << "the later shapes show";
    const QString text = sceneText();
    ASSERT_TRUE(prompter->requests.isEmpty());

    // A budget that pays for the first shapes exactly, opened afresh: the
    // paint finishes with them as without a budget and nothing of the rest.
    PathShape::Budget().fixedUnits = firstWork;
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(firstShapes() + laterShapes()));
    EXPECT_TRUE(sameSurface(shown(), firstOnly));
    EXPECT_EQ(PathShape::Budget().lastSpent, firstWork);
    EXPECT_EQ(PathShape::Budget().lastSkipped, 2u);
    ASSERT_EQ(prompter->requests.size(), 1);
    EXPECT_TRUE(prompter->requests.first().text.contains(QStringLiteral("too complex"))) << prompter->requests.first().text.toStdString();

    // More paints over the budget, whole and of the changed places: the
    // user was told once for this drawing.
    canvas->RedrawWhole();
    canvas->Redraw();
    EXPECT_TRUE(sameSurface(shown(), firstOnly));
    EXPECT_EQ(prompter->requests.size(), 1);

    // The shapes left out are in the drawing: written as they were read,
    // and hit where they lie.
    EXPECT_EQ(shapeCount(), 4);
    EXPECT_EQ(sceneText(), text);
    EXPECT_EQ(Document::TheScene->FindObjectAt(360, 140), Document::TheScene->SceneObjects.Item(4));

    // With room, a later paint paints every shape whole, as without a budget.
    PathShape::Budget().fixedUnits = -1;
    canvas->RedrawWhole();
    EXPECT_TRUE(sameSurface(shown(), whole));
    EXPECT_EQ(PathShape::Budget().lastSkipped, 0u);

    // Another drawing opened over the budget is told of again.
    PathShape::Budget().fixedUnits = firstWork;
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(firstShapes() + laterShapes()));
    EXPECT_TRUE(sameSurface(shown(), firstOnly));
    EXPECT_EQ(prompter->requests.size(), 2);
}

TEST_F(ShapeBudget, ADrawingOfManyDearShapesGetsWhatItHoldsAllowsNotTheSurfacesWholeBudget)
{
    // The work of one such box, with the budgets as they are.
    ASSERT_TRUE(open(pageGradients(4)));
    ASSERT_EQ(PathShape::Budget().lastSkipped, 0u);
    const std::int64_t each = PathShape::Budget().lastSpent / 4;
    ASSERT_GT(each, 0);

    // Each path allows half its work and the drawing two boxes more: four
    // boxes paint whole, forty get the work of twenty-two, though the
    // surface's budget pays for them all.
    PathShape::BudgetSettings& settings = PathShape::Budget();
    const std::int64_t surface = PathShape::PaintBudget::ForPixels(0);
    ASSERT_GT(surface, 40 * each);
    settings.floorShare = surface / (2 * each);
    settings.unitsPerPath = each / 2;
    settings.unitsPerPoint = 0;
    ASSERT_TRUE(open(pageGradients(4)));
    const QImage four = shown();
    EXPECT_EQ(PathShape::Budget().lastSkipped, 0u);
    EXPECT_TRUE(prompter->requests.isEmpty());

    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(pageGradients(40)));
    const QImage forty = shown();
    EXPECT_GT(PathShape::Budget().lastSpent, 21 * each);
    EXPECT_LE(PathShape::Budget().lastSpent, 23 * each);
    EXPECT_EQ(PathShape::Budget().lastSkipped, 40u - std::size_t(PathShape::Budget().lastSpent / each));
    EXPECT_EQ(prompter->requests.size(), 1) << "the user is told of the shapes left out";
    EXPECT_TRUE(sameSurface(forty, four)) << "each box covers the ones before it";
    EXPECT_EQ(shapeCount(), 40);
}

TEST_F(ShapeBudget, AShapeThatFitsIsPaintedAfterADearerOneLeftOut)
{
    // The small shapes' work alone, then behind a gradient over the page
    // that the budget cannot pay for: it is left out without a charge, and
    // the shapes after it are painted as they would be without it.
    ASSERT_TRUE(open(firstShapes()));
    const QImage firstOnly = shown();
    const std::int64_t firstWork = PathShape::Budget().lastSpent;
    ASSERT_GT(firstWork, 0);
    ASSERT_TRUE(open(pageGradients(1)));
    ASSERT_GT(PathShape::Budget().lastSpent, firstWork) << "the gradient costs more than the small shapes";

    PathShape::Budget().fixedUnits = firstWork;
    prompter->answer(platform::mb::OK);
    ASSERT_TRUE(open(pageGradients(3) + firstShapes()));
    EXPECT_EQ(PathShape::Budget().lastSkipped, 3u);
    EXPECT_EQ(PathShape::Budget().lastSpent, firstWork);
    EXPECT_TRUE(sameSurface(shown(), firstOnly));
    EXPECT_EQ(prompter->requests.size(), 1);
}

// The shapes are drawn whole however little of them a surface shows: a
// small window gets the budget of the surface the budget was set for, so
// that it does not leave out shapes a larger one paints; a larger surface
// gets more.
TEST(ShapeBudgetSize, ASmallSurfaceGetsTheBudgetOfTheReferenceOne)
{
    const PathShape::BudgetSettings& settings = PathShape::Budget();
    ASSERT_LT(settings.fixedUnits, 0);
    const std::int64_t reference = PathShape::PaintBudget::ForPixels(settings.floorPixels);
    EXPECT_EQ(reference, settings.floorPixels * settings.unitsPerPixel);
    for (const std::int64_t pixels : {std::int64_t(0), std::int64_t(320) * 200, std::int64_t(1270) * 650})
        EXPECT_EQ(PathShape::PaintBudget::ForPixels(pixels), reference) << pixels;
    EXPECT_EQ(PathShape::PaintBudget::ForPixels(2 * settings.floorPixels), 2 * reference);
}

TEST(ShapeBudgetSize, ADrawingGetsAShareOfTheSurfacesBudgetAndWhatItsPathsHoldAllows)
{
    const PathShape::BudgetSettings& settings = PathShape::Budget();
    ASSERT_LT(settings.fixedUnits, 0);
    const std::int64_t pixels = 2 * settings.floorPixels;
    const std::int64_t surface = PathShape::PaintBudget::ForPixels(pixels);
    const std::int64_t least = surface / settings.floorShare;
    const auto budget = [&](std::vector<PathShape*> paths) {
        return PathShape::PaintBudget::ForDrawing(pixels, paths) - least;
    };
    EXPECT_EQ(budget({}), 0);

    PathShape empty; // draws nothing
    PathShape points = path(TypeDraw::PolyDraw, {{0, 0, 6}, {10, 0, 2}, {10, 10, 2}});
    PathShape text = path(TypeDraw::PolyDraw, {{0, 0, 6}});
    text.SetTextDraw(QStringLiteral("Hello"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    PathShape made = path(TypeDraw::Picture, {{0, 0, 6}});
    made.SetPicture(platform::Picture::fromImage(image));
    // A picture read from a block allows for the block's characters.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buf, "PNG"));
    const QString block = QString::fromLatin1(png.toBase64());
    PathShape read;
    read.SetSerialization(QStringLiteral("TypeDraw(10) Image ( ") + block + QStringLiteral(" )"));
    const auto held = read.HeldPictureBlock();
    ASSERT_TRUE(held);
    ASSERT_GE(held->TextSize(), block.size());

    const std::int64_t path = settings.unitsPerPath, point = settings.unitsPerPoint;
    EXPECT_EQ(budget({&empty}), 0);
    EXPECT_EQ(budget({&points}), path + 3 * point);
    EXPECT_EQ(budget({&text}), path + point) << "the text is drawn from the points";
    EXPECT_EQ(budget({&made}), path + point + 200 * settings.unitsPerPictureByte);
    const std::int64_t readPoints = read.NumPoints();
    EXPECT_EQ(budget({&read}), (readPoints > 0 ? path + readPoints * point : 0) + held->TextSize() * settings.unitsPerPictureByte);
    EXPECT_EQ(budget({&empty, &points, nullptr, &text}), 2 * path + 4 * point);

    // Never more than the surface's, however much the drawing holds; a
    // budget set for tests rules over both.
    const std::vector<PathShape*> many(std::size_t(surface / path) + 1, &points);
    EXPECT_EQ(PathShape::PaintBudget::ForDrawing(pixels, many), surface);
    PathShape::Budget().fixedUnits = 1234;
    EXPECT_EQ(PathShape::PaintBudget::ForDrawing(pixels, many), 1234);
    EXPECT_EQ(PathShape::PaintBudget::ForDrawing(pixels, {}), 1234);
    PathShape::Budget().fixedUnits = -1;
}
