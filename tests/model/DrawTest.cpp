// Drawing a path on the surface: fills of every style, the blended pass,
// the wireframe view, open paths, the region kept for hit testing, and the
// hand-over to the CNC collector.
#include "DrawFixture.h"
#include "model/CncExport.h"
#include "model/ShapeGroup.h"
#include "platform/Runtime.h"
#include "platform/sys/AppPaths.h"
#include "platform/testing/ScriptedPrompter.h"
#include "services/PictureLoader.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

constexpr int kBlue = 0xFF0000;
constexpr int kRed = 0x0000FF;

class DrawTest : public SurfaceFixture {
protected:
    // A filled box whose corner (43, 45) is off the 8-pixel grid, so that
    // tiles anchored anywhere else than at the shape would show it.
    std::shared_ptr<PathShape> filledBox(short fillStyle, const QString& pattern = QString())
    {
        auto p = box(43, 45, 163, 145);
        p->SetFillStyle(fillStyle);
        p->SetFillColor(kBlue);
        p->SetPattern(pattern);
        return p;
    }

    // The 8 x 8 block at an interior point 24 pixels (three tiles) from the
    // shape's corner, compared with what the tile should show there.
    void expectTile(const std::function<int(int dx, int dy)>& expected, const char* what)
    {
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                ASSERT_EQ(at(43 + 24 + dx, 45 + 24 + dy), expected(dx, dy)) << what << " at " << dx << "," << dy;
    }

    void expectUnfilled(const char* what)
    {
        EXPECT_EQ(at(100, 100), kWhite) << what;
        EXPECT_EQ(at(43, 100), kBlack) << what << ": the outline is drawn";
    }

    static QString patternFolder()
    {
        const QString folder = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), "Pattern");
        QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(DrawTest, SolidAndHatchedFillsStartTheirTilesAtTheShape)
{
    const struct {
        short style;
        std::function<bool(int, int)> ink;
    } cases[] = {
        {0, [](int, int) { return true; }},
        {2, [](int, int dy) { return dy == 3; }},
        {3, [](int dx, int) { return dx == 4; }},
        {4, [](int dx, int dy) { return dx == dy; }},
        {5, [](int dx, int dy) { return dx == 7 - dy; }},
        {6, [](int dx, int dy) { return dy == 3 || dx == 4; }},
        {7, [](int dx, int dy) { return dx == dy || dx == 7 - dy; }},
    };
    for (const auto& c : cases) {
        pic.Cls();
        filledBox(c.style)->Draw(&pic, true);
        expectTile([&](int dx, int dy) { return c.ink(dx, dy) ? kBlue : kWhite; },
                   qPrintable(QString::number(c.style)));
        EXPECT_EQ(at(43, 100), kBlack) << c.style;
        EXPECT_EQ(at(20, 20), kWhite) << c.style << ": nothing outside";
    }

    // No fill, and codes beyond the table: the outline alone.
    for (short style : {short(1), short(11), short(-3)}) {
        pic.Cls();
        filledBox(style)->Draw(&pic, true);
        expectUnfilled(qPrintable(QString::number(style)));
    }
}

TEST_F(DrawTest, PatternFillTilesTheBitmapFromThePatternFolder)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, qRgb(x * 30, y * 30, 90));
    const QString folder = patternFolder();
    ASSERT_TRUE(tile.save(folder + "/tile.bmp", "BMP"));

    filledBox(8, "tile.bmp")->Draw(&pic, true);
    expectTile([&](int dx, int dy) { return colourAt(tile, dx, dy); }, "pattern");
    QFile::remove(folder + "/tile.bmp");
}

TEST_F(DrawTest, PatternNamesOutsideThePatternFolderCountAsMissing)
{
    // Real bitmaps that a name reaching out of the folder would find.
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(qRgb(200, 0, 0));
    const QString folder = patternFolder();
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(tile.save(folder + "/../outside.bmp", "BMP"));
    ASSERT_TRUE(tile.save(folder + "/sub/inner.bmp", "BMP"));
    ASSERT_TRUE(tile.save(folder + "/sub\\inner.bmp", "BMP"));

    const QStringList names = {"missing.bmp", "", "../outside.bmp", "..\\outside.bmp", "sub/inner.bmp",
                               "sub\\inner.bmp", "..", folder + "/../outside.bmp"};
    for (const QString& name : names) {
        pic.Cls();
        filledBox(8, name)->Draw(&pic, true);
        expectUnfilled(qPrintable(name));
    }
    QFile::remove(folder + "/../outside.bmp");
    QDir(folder + "/sub").removeRecursively();
    QFile::remove(folder + "/sub\\inner.bmp");
}

TEST_F(DrawTest, GradientFillSpansTheShapeAtEveryZoom)
{
    // Kind 0 runs from FillColor at the left edge to FillColor2 at the right.
    const auto gradientBox = [](int l, int t, int r, int b) {
        auto p = box(l, t, r, b);
        p->SetFillStyle(9);
        p->SetFillColor(kRed);
        p->SetFillColor2(kBlue);
        p->SetGradient(0);
        return p;
    };
    const auto expectLeftToRight = [this](int left, int right, int y) {
        const int width = right - left;
        for (int x : {left + 2, left + width / 2, right - 2}) {
            const int lx = x - left;
            const int red = (0xFF00 * (width - lx) / width) >> 8;
            const int blue = (0xFF00 * lx / width) >> 8;
            EXPECT_EQ(at(x, y), red | (blue << 16)) << "x " << x;
        }
    };

    gradientBox(40, 40, 140, 100)->Draw(&pic, true);
    expectLeftToRight(40, 140, 70);

    // Twice the size on the surface: still one sweep over the whole shape.
    pic.Cls();
    Document::ViewXmax = kWidth / 2;
    Document::ViewYmax = kHeight / 2;
    Document::TheScene->SceneObjects.Add(gradientBox(20, 20, 100, 80));
    Document::TheScene->Draw(&pic, true);
    expectLeftToRight(40, 200, 100);
}

TEST_F(DrawTest, PictureFillTilesTheImageFile)
{
    QTemporaryDir dir;
    QImage img(10, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) img.setPixel(x, y, qRgb(x * 25, 255 - y * 40, 60));
    ASSERT_TRUE(img.save(dir.filePath("fill.png")));

    auto p = box(40, 40, 140, 100);
    p->SetFillStyle(10);
    p->SetPattern(dir.filePath("fill.png"));
    p->Draw(&pic, true);
    for (int y = 50; y < 62; ++y)
        for (int x = 50; x < 70; ++x) ASSERT_EQ(at(x, y), colourAt(img, (x - 40) % 10, (y - 40) % 6)) << x << "," << y;
}

TEST_F(DrawTest, PictureFillFromAMissingOrUnreadableFileLeavesTheShapeUnfilled)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    for (const QString& file : {dir.filePath("none.png"), dir.filePath("bad.png")}) {
        pic.Cls();
        auto p = filledBox(10, file);
        EXPECT_NO_THROW(p->Draw(&pic, true)) << qPrintable(file);
        expectUnfilled(qPrintable(file));
        EXPECT_EQ(p->hRegion().box(), (platform::gdi::RegionBox{43, 45, 163, 145}));
    }
}

TEST_F(DrawTest, PictureFillStopsTheDrawingWhenTheLoaderCannotStart)
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(dir.filePath("fill.png")));
    platform::testing::ScriptedPrompter prompter;
    prompter.answer(1);
    PictureLoader::Library::SetStartFailure(2);

    auto p = filledBox(10, dir.filePath("fill.png"));
    const platform::gdi::Region before = platform::gdi::Region::rect(1, 2, 3, 4);
    p->SethRegion(before);
    const QImage blank = image();
    p->Draw(&pic, true);
    PictureLoader::Library::SetStartFailure(0);

    EXPECT_EQ(image(), blank);
    EXPECT_EQ(p->hRegion(), before);
    EXPECT_EQ(prompter.requests.size(), 1);
}

// The background laid back over the fill with weight Blend / 255, each byte
// rounded halves to even.
int blended(int shape, int back, int blend)
{
    const float a = static_cast<float>(blend / 255.0);
    int out = 0;
    for (int shift : {0, 8, 16}) {
        const float t = float((shape >> shift) & 0xFF), s = float((back >> shift) & 0xFF);
        out |= int(platform::rt::roundHalfEven((1 - a) * t + a * s)) << shift;
    }
    return out;
}

TEST_F(DrawTest, BlendShowsTheBackgroundThroughEveryClosedFillButNotTheOutline)
{
    constexpr int back = 0x3C78C8, fill = 0x14A032, outline = 0x800000;
    const struct {
        int kind;
        short blend;
        int expected;
    } cases[] = {
        {TypeDraw::RectAngle, 77, blended(fill, back, 77)},
        {TypeDraw::PolyDraw, 77, blended(fill, back, 77)},
        {TypeDraw::Ellipse, 128, blended(fill, back, 128)},
        {TypeDraw::FreePolygon, 200, blended(fill, back, 200)},
        {TypeDraw::RectAngle, 255, fill},
        {TypeDraw::RectAngle, 0, fill},
        {TypeDraw::TextFrame, 77, fill}, // text frames are never blended
    };
    pic.SetBackColor(back);
    for (const auto& c : cases) {
        pic.Cls();
        auto p = box(40, 40, 140, 100, c.kind);
        p->SetFillStyle(0);
        p->SetFillColor(fill);
        p->SetForeColor(outline);
        p->SetDrawWidth(3);
        p->SetBlend(c.blend);
        p->Draw(&pic, true);
        EXPECT_EQ(at(90, 70), c.expected) << "kind " << c.kind << " blend " << c.blend;
        EXPECT_EQ(at(40, 70), outline) << "kind " << c.kind << " blend " << c.blend;
        EXPECT_EQ(at(20, 20), back);
    }
}

TEST_F(DrawTest, WireframeDrawsThinOutlinesInTheirDashStyleAndNoFill)
{
    Document::Wireframe = true;
    auto solid = box(40, 40, 140, 100);
    solid->SetFillStyle(0);
    solid->SetFillColor(kBlue);
    solid->SetForeColor(kRed);
    solid->SetDrawWidth(9);
    solid->Draw(&pic, true);
    EXPECT_EQ(inkBox(image(), QRect(0, 70, kWidth, 1)), QRect(40, 70, 101, 1));
    EXPECT_EQ(at(40, 70), kRed);
    EXPECT_EQ(at(41, 70), kWhite);
    EXPECT_EQ(at(139, 70), kWhite);
    EXPECT_EQ(at(140, 70), kRed);

    pic.Cls();
    auto dotted = box(40, 40, 140, 100);
    dotted->SetDrawStyle(2);
    dotted->Draw(&pic, true);
    int inked = 0;
    for (int x = 50; x < 130; ++x) inked += at(x, 40) == kBlack;
    EXPECT_EQ(inked, 40); // two on, two off
}

TEST_F(DrawTest, NoPathIsLeftPendingForTheNextShape)
{
    // A picture shape draws nothing of itself in the wireframe view; the
    // outline drawn before it must not be stroked again with its pen.
    Document::Wireframe = true;
    auto first = box(40, 40, 140, 100);
    first->SetDrawWidth(1);
    first->Draw(&pic, true);
    const QImage once = image();

    auto picture = box(200, 120, 260, 180, TypeDraw::Picture);
    picture->SetForeColor(kRed);
    picture->SetDrawWidth(15);
    picture->Draw(&pic, true);
    EXPECT_EQ(image(), once);

    Document::Wireframe = false;
    picture->Draw(&pic, true);
    EXPECT_EQ(image(), once) << "a picture shape without a picture shows nothing";
}

TEST_F(DrawTest, PictureShapeDrawsItsPictureIntoItsOutline)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(qRgb(0, 160, 0));
    auto p = box(40, 40, 120, 80, TypeDraw::Picture);
    p->SetPicture(platform::gdi::Picture::fromImage(img));
    p->SetForeColor(kRed);
    p->SetFillStyle(0);
    p->SetFillColor(kBlue);
    p->Draw(&pic, true);
    EXPECT_EQ(at(80, 60), 0x00A000);
    EXPECT_EQ(at(41, 41), 0x00A000) << "no outline over the picture";

    pic.Cls();
    Document::Wireframe = true;
    p->Draw(&pic, true);
    EXPECT_EQ(inkBox(image(), image().rect()), QRect());
}

TEST_F(DrawTest, APictureKeptAsReadForALimitDrawsItsBoxCrossed)
{
    // A picture of 120 pixels, read where pictures may take 100: no picture,
    // its block kept, and its parallelogram outlined and crossed in grey.
    QImage img(12, 10, QImage::Format_RGB32);
    img.fill(qRgb(0, 160, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "PNG"));
    PathShape p;
    {
        const testsupport::MachineMemory memory(testsupport::MachineMemory::ForPicturePixels(100));
        p.SetSerialization(QStringLiteral("TypeDraw(10) IsClosed(True) NumPoints(5) X(40) Y(40) P(6) X(120) Y(40) P(2) "
                                          "X(120) Y(80) P(2) X(40) Y(80) P(2) X(40) Y(40) P(3) Image ( ") +
                           QString::fromLatin1(png.toBase64()) + QStringLiteral(" )"));
    }
    ASSERT_TRUE(p.Picture().isNull());
    ASSERT_TRUE(p.IsPicturePlaceholder());
    p.MakeTransformation();
    p.Draw(&pic, true);
    constexpr int kGrey = 0x808080;
    EXPECT_EQ(at(40, 60), kGrey) << "left side";
    EXPECT_EQ(at(80, 40), kGrey) << "top side";
    EXPECT_EQ(at(80, 60), kGrey) << "where the diagonals cross";
    EXPECT_EQ(at(60, 50), kGrey) << "on a diagonal";
    EXPECT_EQ(at(60, 45), kWhite) << "inside, off the lines";
    EXPECT_EQ(at(20, 20), kWhite) << "outside";
    // It is hit where it lies, as any shape.
    EXPECT_TRUE(p.RegionContains(60, 45));

    // In the wireframe view it draws nothing of itself, as a picture does.
    pic.Cls();
    Document::Wireframe = true;
    p.Draw(&pic, true);
    EXPECT_EQ(inkBox(image(), image().rect()), QRect());
    Document::Wireframe = false;
}

TEST_F(DrawTest, APictureUnder4PixelsASideOrShrunkFarPaysTwiceAPixel)
{
    // The smooth transform takes two to five times longer a pixel from a
    // picture under 4 pixels on a side, and from one shrunk to under an
    // eighth of its size, than from others: a budget of painted pixels (a
    // metafile from outside plays on one) is charged so.
    const auto spent = [&](QSize size, int l, int t, int r, int b) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(qRgb(0, 160, 0));
        auto p = box(l, t, r, b, TypeDraw::Picture);
        p->SetPicture(platform::gdi::Picture::fromImage(img));
        p->MakeTransformation();
        constexpr std::int64_t kPlenty = std::int64_t(1) << 40;
        pic.hDC().setPaintBudget(kPlenty);
        p->Draw(&pic, true);
        const std::int64_t charged = kPlenty - pic.hDC().paintBudget();
        pic.hDC().setPaintBudget(-1);
        return charged;
    };
    const std::int64_t tiny = spent(QSize(3, 40), 20, 20, 120, 100);
    const std::int64_t plain = spent(QSize(40, 40), 20, 20, 120, 100);
    const std::int64_t shrunk = spent(QSize(2000, 40), 20, 20, 120, 100);
    EXPECT_GE(tiny, 2 * plain - plain / 8);
    EXPECT_GE(shrunk, 2 * plain - plain / 8);
}

TEST_F(DrawTest, OpenPathsGetTheirOutlineOnly)
{
    for (int kind : {TypeDraw::Polyline, TypeDraw::PolyDraw, TypeDraw::Curve}) {
        pic.Cls();
        auto p = path(kind, {{40, 40, 6}, {140, 40, 2}, {140, 100, 2}});
        p->SetFillStyle(0);
        p->SetFillColor(kBlue);
        p->Draw(&pic, true);
        EXPECT_FALSE(p->IsClosed);
        EXPECT_EQ(at(90, 40), kBlack) << kind;
        EXPECT_EQ(at(120, 60), kWhite) << kind << ": no fill inside the hull";
    }

    // A figure closed by a Bezier end point is not a closed path: no fill.
    pic.Cls();
    auto curve = path(TypeDraw::PolyDraw, {{40, 40, 6}, {140, 40, 4}, {140, 100, 4}, {40, 100, 5}});
    curve->IsClosed = true;
    curve->SetFillStyle(0);
    curve->SetFillColor(kBlue);
    curve->Draw(&pic, true);
    EXPECT_FALSE(curve->IsClosed);
    EXPECT_EQ(at(80, 70), kWhite);
    EXPECT_NE(inkBox(image(), image().rect()), QRect());
}

TEST_F(DrawTest, OutsideTheCopyPenModeBothOutlinePassesReachTheSurface)
{
    // Drawn twice with the exclusive-or pen, the outline of an open path
    // cancels itself out; in the copy-pen mode it stays.
    auto p = path(TypeDraw::Polyline, {{40, 40, 6}, {140, 40, 2}, {140, 100, 2}});
    p->SetForeColor(kRed);
    p->SetDrawWidth(3);
    const QImage blank = image();
    pic.SetDrawMode(7);
    p->Draw(&pic, true);
    EXPECT_EQ(image(), blank);

    pic.SetDrawMode(13);
    p->Draw(&pic, true);
    EXPECT_EQ(at(90, 40), kRed);
}

TEST_F(DrawTest, EachDrawingKeepsTheRegionOfItsOutline)
{
    auto p = box(40, 40, 140, 100);
    p->SetFillMode(0);
    p->Draw(&pic, true);
    EXPECT_EQ(p->hRegion().box(), (platform::gdi::RegionBox{40, 40, 140, 100}));
    EXPECT_EQ(p->FillMode(), 1);
    EXPECT_TRUE(p->IsClosed);

    // Moved, the next drawing replaces the region.
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    Geometry::Translate(m, 10, 5);
    p->AddTransformation(m);
    p->Draw(&pic, true);
    EXPECT_EQ(p->hRegion().box(), (platform::gdi::RegionBox{50, 45, 150, 105}));

    // Two points: the box of the points.
    auto line = path(TypeDraw::Polyline, {{10, 30, 6}, {60, 10, 2}});
    line->Draw(&pic, true);
    EXPECT_EQ(line->hRegion().box(), (platform::gdi::RegionBox{10, 10, 60, 30}));

    // One point: nothing drawn, the old region kept.
    pic.Cls();
    auto dot = path(TypeDraw::Polyline, {{10, 10, 6}});
    const platform::gdi::Region old = platform::gdi::Region::rect(1, 2, 3, 4);
    dot->SethRegion(old);
    dot->Draw(&pic, true);
    EXPECT_EQ(dot->hRegion(), old);
    EXPECT_EQ(inkBox(image(), image().rect()), QRect());
}

TEST_F(DrawTest, AHitTestWithoutTheRegionMadeAnswersAsTheRegion)
{
    // A concave outline with a hole under the alternate rule: inside its box
    // but outside its pixels in places, and points on every side beyond it.
    for (const short rule : {FillMode::Alternate, FillMode::Winding}) {
        SCOPED_TRACE(rule);
        const auto make = [rule] {
            auto p = path(TypeDraw::PolyDraw, {{40, 40, 6}, {100, 40, 2}, {100, 100, 2}, {40, 100, 2}, {40, 40, 2},
                                               {70, 70, 2}, {130, 70, 2}, {130, 130, 2}, {70, 130, 2}, {70, 70, 3}});
            p->SetFillStyle(FillStyle::Solid);
            p->SetFillMode(rule);
            return p;
        };
        const auto made = make();
        made->Draw(&pic, true);
        const platform::Region region = made->hRegion();
        const auto pending = make();
        pending->Draw(&pic, true);
        for (int y = 20; y <= 150; y += 5)
            for (int x = 20; x <= 150; x += 5) {
                ASSERT_EQ(pending->RegionContains(x, y), region.contains(x, y)) << x << "," << y;
                ASSERT_EQ(made->RegionContains(x, y), region.contains(x, y)) << x << "," << y;
            }
        EXPECT_EQ(pending->hRegion(), region);
    }
}

TEST_F(DrawTest, AClickBetweenShapesMakesNoHitRegion)
{
    // Paths crossing from corner to corner of the page, as a crafted drawing
    // holds them by the thousand: every point of the page lies in their
    // boxes, and each region holds runs on every row. A click between them
    // asks each shape and must make none of their regions; a click on one
    // finds it.
    ShapeGroup scene;
    std::vector<std::shared_ptr<PathShape>> crosses;
    for (int k = 0; k < 4; ++k) {
        auto p = path(TypeDraw::PolyDraw, {{10 + k, 10, 6}, {190 + k, 150, 2}, {10 + k, 150, 2}, {190 + k, 10, 2}});
        p->SetFillStyle(FillStyle::Solid);
        crosses.push_back(p);
        scene.SceneObjects.Add(p);
    }
    for (const auto& p : crosses) p->Draw(&pic, true);
    for (const QPoint& between : {QPoint(20, 80), QPoint(40, 80), QPoint(160, 90), QPoint(180, 100)})
        EXPECT_EQ(scene.FindObjectAt(float(between.x()), float(between.y())), nullptr) << between.x() << "," << between.y();
    for (const auto& p : crosses) EXPECT_TRUE(p->RegionPending());
    // Where the top one's edges cross, and the left end of the bottom one's
    // last row, which the others miss.
    EXPECT_EQ(scene.FindObjectAt(103, 80), crosses.back());
    EXPECT_EQ(scene.FindObjectAt(11, 149), crosses.front());

    // The view moved: each shape's points are taken back to the page and
    // transformed anew, as a redraw does. Until the next drawing the hits
    // are those of the last one; neither step makes a region.
    Geometry::TransformMatrix view;
    Geometry::SetIdentity(view);
    Geometry::Translate(view, 50, 0);
    for (const auto& p : crosses) {
        p->ClearTransformation();
        p->AddTransformation(view);
        p->MakeTransformation();
    }
    EXPECT_TRUE(crosses.back()->RegionContains(103, 80));
    EXPECT_FALSE(crosses.back()->RegionContains(153, 80));
    for (const auto& p : crosses) EXPECT_TRUE(p->RegionPending());
    for (const auto& p : crosses) p->Draw(&pic, true);
    EXPECT_FALSE(crosses.back()->RegionContains(103, 80));
    EXPECT_TRUE(crosses.back()->RegionContains(153, 80));
    for (const auto& p : crosses) EXPECT_TRUE(p->RegionPending());
    EXPECT_TRUE(crosses.back()->hRegion().contains(153, 80));
}

TEST_F(DrawTest, HitsFollowTheLastDrawingUntilTheNextOne)
{
    // Two squares in one outline, turning the same way: their overlap is a
    // hole under the alternate rule and filled under the winding one.
    const auto make = [] {
        auto p = path(TypeDraw::PolyDraw, {{40, 40, 6}, {100, 40, 2}, {100, 100, 2}, {40, 100, 2}, {40, 40, 2},
                                           {70, 70, 2}, {130, 70, 2}, {130, 130, 2}, {70, 130, 2}, {70, 70, 3}});
        p->SetFillStyle(FillStyle::Solid);
        p->SetFillMode(FillMode::Alternate);
        return p;
    };
    const auto reference = make();
    reference->Draw(&pic, true);
    const platform::Region drawn = reference->hRegion();
    ASSERT_TRUE(drawn.contains(50, 50));
    ASSERT_FALSE(drawn.contains(85, 85)) << "the overlap is a hole";

    // Moved far away, its rule and points changed, and nothing drawn since:
    // the hits are those of the drawing, whether they were asked for before
    // the changes or not.
    std::shared_ptr<PathShape> p;
    for (const bool askFirst : {false, true}) {
        SCOPED_TRACE(askFirst ? "asked before the changes" : "asked after them only");
        p = make();
        Document::TheScene->SceneObjects.Add(p);
        p->Draw(&pic, true);
        if (askFirst) {
            ASSERT_EQ(p->hRegion(), drawn);
        }
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        Geometry::Translate(m, 150, 100);
        p->AddTransformation(m);
        p->MakeTransformation();
        p->SetFillMode(FillMode::Winding);
        p->m_FillMode = FillMode::Winding;
        p->SetX(1, 0);
        EXPECT_EQ(p->hRegion(), drawn);
        EXPECT_EQ(Document::TheScene->FindObjectAt(50, 50), p) << "by the region of the drawing";
        EXPECT_EQ(Document::TheScene->FindObjectAt(85, 85), nullptr);
    }

    // The next drawing takes the shape as it stands: moved, and under each
    // rule in turn.
    p->SetX(1, 40);
    p->Draw(&pic, true);
    EXPECT_TRUE(p->hRegion().contains(235, 185));
    EXPECT_FALSE(p->hRegion().contains(50, 50));
    p->SetFillMode(FillMode::Alternate);
    p->Draw(&pic, true);
    EXPECT_FALSE(p->hRegion().contains(235, 185));
    EXPECT_TRUE(p->hRegion().contains(200, 150));

    // A copy answers as the shape it was taken from, and is drawn on its own.
    p->ClearTransformation();
    PathShape copy(*p);
    EXPECT_EQ(copy.hRegion(), p->hRegion());
    copy.Draw(&pic, true);
    EXPECT_EQ(copy.hRegion(), drawn);
    EXPECT_TRUE(p->hRegion().contains(200, 150));
}

TEST_F(DrawTest, BadStylesFromAForeignFileDrawWithoutFailing)
{
    auto p = box(40, 40, 140, 100);
    p->SetDrawStyle(9);
    p->SetDrawWidth(-4);
    p->SetFillMode(7);
    p->SetFillStyle(0);
    p->SetFillColor(kBlue);
    EXPECT_NO_THROW(p->Draw(&pic, true));
    EXPECT_EQ(at(90, 70), kBlue);
    EXPECT_TRUE(p->hRegion().contains(90, 70));

    // Dashes of a width of nothing or less.
    for (short style = 0; style <= 5; ++style) {
        for (short width : {short(0), short(-4)}) {
            p->SetDrawStyle(style);
            p->SetDrawWidth(width);
            EXPECT_NO_THROW(p->Draw(&pic, true)) << style << " " << width;
        }
    }
}

TEST_F(DrawTest, LockedShapesAreDrawnButNotHandedToTheCncCollector)
{
    auto locked = box(40, 40, 140, 100);
    locked->SetObjLock(true);
    auto unlocked = box(160, 40, 200, 100);
    Document::TheScene->SceneObjects.Add(locked);
    Document::TheScene->SceneObjects.Add(unlocked);

    CncExport::SetExportMode(true);
    Document::TheScene->Draw(&pic, true);
    const auto paths = CncExport::CollectedPaths();
    CncExport::SetExportMode(false);

    EXPECT_EQ(at(40, 70), kBlack);
    EXPECT_EQ(at(160, 70), kBlack);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].X[0], 160.0f);
}

TEST_F(DrawTest, GroupPutsTheSurfacesMappingBack)
{
    Document::ViewXmax = kWidth / 2;
    Document::ViewYmax = kHeight / 2;
    platform::gdi::DeviceContext& dc = pic.hDC();
    const QSize vp = dc.viewportExt(), win = dc.windowExt();
    const int mode = dc.mapMode();
    Document::TheScene->SceneObjects.Add(box(10, 10, 50, 50));
    Document::TheScene->Draw(&pic, true);

    // Drawn at twice its size ...
    EXPECT_EQ(at(20, 60), kBlack);
    EXPECT_EQ(at(10, 30), kWhite);
    // ... and the surface is back in its own pixels.
    EXPECT_EQ(dc.mapMode(), mode);
    EXPECT_EQ(dc.viewportExt(), vp);
    EXPECT_EQ(dc.windowExt(), win);
    EXPECT_EQ(dc.toDevice(QPoint(30, 30)), QPoint(30, 30));
}

TEST_F(DrawTest, PickBackColorOffersTheSurfacesColourAndKeepsItOnCancel)
{
    struct Dialog : ColorDialogHooks {
        bool cancel = false;
        int offered = -1;
        QWidget* owner = nullptr;
        bool centredOnOwner = true;
        bool ChooseColor(QWidget* o, bool centreOnOwner, int& colour) override
        {
            owner = o;
            offered = colour;
            centredOnOwner = centreOnOwner;
            if (cancel) return false;
            colour = 0x20C040;
            return true;
        }
    } dialog;
    Document::SetColorDialogHooks(&dialog);
    pic.SetBackColor(0x102030);

    dialog.cancel = true;
    Document::PickBackColor(&pic);
    EXPECT_EQ(pic.BackColor(), 0x102030);
    EXPECT_EQ(dialog.offered, 0x102030);
    EXPECT_EQ(dialog.owner, &pic);
    EXPECT_FALSE(dialog.centredOnOwner);

    dialog.cancel = false;
    Document::PickBackColor(&pic);
    EXPECT_EQ(pic.BackColor(), 0x20C040);
    EXPECT_EQ(at(5, 5), 0x20C040);

    // A system colour is offered as the colour it stands for.
    pic.SetBackColor(int(0x8000000F)); // button face
    Document::PickBackColor(&pic);
    EXPECT_EQ(dialog.offered, 0xC8D0D4);
    Document::PickBackColor(nullptr);
}

} // namespace

TEST_F(DrawTest, ACopyTakenBeforeTheNextDrawingHitsAsTheLastDrawing)
{
    // The points of the last drawing, kept for a region not made yet when
    // the path moved, are the copy's own: it hits where the original was
    // drawn, and keeps doing so when the original is drawn anew or let go.
    auto p = path(TypeDraw::PolyDraw, {{10, 10, 6}, {190, 150, 2}, {10, 150, 2}, {190, 10, 2}});
    p->SetFillStyle(FillStyle::Solid);
    p->Draw(&pic, true);
    Geometry::TransformMatrix away;
    Geometry::SetIdentity(away);
    Geometry::Translate(away, 50, 0);
    p->AddTransformation(away);
    p->MakeTransformation();
    ASSERT_TRUE(p->RegionPending());

    // Near the bottom left corner as drawn, and beyond the bottom right one.
    const QPoint drawn(30, 145), moved(220, 145);
    auto copy = std::make_shared<PathShape>(*p);
    p->Draw(&pic, true);
    EXPECT_FALSE(p->RegionContains(drawn.x(), drawn.y()));
    EXPECT_TRUE(p->RegionContains(moved.x(), moved.y()));
    p.reset();
    EXPECT_TRUE(copy->RegionContains(drawn.x(), drawn.y()));
    EXPECT_FALSE(copy->RegionContains(moved.x(), moved.y()));
    EXPECT_TRUE(copy->hRegion().contains(drawn.x(), drawn.y()));
    EXPECT_FALSE(copy->hRegion().contains(moved.x(), moved.y()));
}
