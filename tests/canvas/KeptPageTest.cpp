// The kept page: when a new paint may take the last one's pixels, moved, and
// which parts of the surface the moved pixels leave to be painted.
#include "canvas/KeptPage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using canvas::KeptPage;
using canvas::PaintInputs;

namespace {

// Every surface in these tests is 200 by 100 pixels; the inputs, the kept images and the targets
// are all made at this size.
constexpr int kW = 200, kH = 100;

// A view of 100 x 50 units on 200 x 100 pixels: two pixels a unit, the
// world mapping and the surface's scale alike.
PaintInputs baseInputs()
{
    // Window and scale fields agree (origin 10, 20; 100 by 50 units), and the page box starts
    // where unit 0, 0 lands: 10 units left of the origin at two pixels a unit is -20, and 20 units
    // up is -40.
    PaintInputs in;
    in.size = QSize(kW, kH);
    in.before.MapMode = 1;
    in.world.MapMode = 8;
    in.world.WindowOrgX = 10;
    in.world.WindowOrgY = 20;
    in.world.WindowExtX = 100;
    in.world.WindowExtY = 50;
    in.world.ViewportExtX = kW;
    in.world.ViewportExtY = kH;
    in.scaleLeft = 10;
    in.scaleTop = 20;
    in.scaleWidth = 100;
    in.scaleHeight = 50;
    in.page = QRect(-20, -40, 160, 120);
    in.shadow = in.page.translated(4, 4);
    in.zoom = 2;
    // One known look value, so that a later Add on either side makes the looks differ.
    in.look.Add(42);
    return in;
}

// The view moved by whole units, everything that follows it moved along.
void scroll(PaintInputs& in, int du, int dv)
{
    in.world.WindowOrgX += du;
    in.world.WindowOrgY += dv;
    in.scaleLeft += du;
    in.scaleTop += dv;
    // Units turn to pixels with the multiplication first and integer division after. Scrolling 5
    // units at 200 pixels over 100 units gives -5 * 200 / 100 = -10. At 300 units, one unit gives
    // -200 / 300 = 0, so the fractional cases move the page box by hand.
    const QPoint px(-du * in.world.ViewportExtX / in.world.WindowExtX,
                    -dv * in.world.ViewportExtY / in.world.WindowExtY);
    in.page.translate(px);
    in.shadow.translate(px);
}

// Only the width changes, and the world and the surface's scale change together so that they still
// agree.
void unitsAcross(PaintInputs& in, int units)
{
    in.world.WindowExtX = units;
    in.scaleWidth = units;
}

} // namespace

TEST(KeptPage, TakesTheLastPaintOnlyWhenTheViewMovedByWholePixelsAndNothingElseChanged)
{
    using Change = std::function<void(PaintInputs&)>;
    // The case's both runs on the kept inputs before they are copied. A change made there is
    // present in both paints, so any nullopt it expects comes from the condition itself and not
    // from a difference between the paints.
    struct Case {
        const char* name;
        Change both; // the view both paints are made in
        Change now;  // what differs for the new paint
        std::optional<QPoint> shift;
    };
    const Change none = [](PaintInputs&) {};
    const Case cases[] = {
        {"nothing changed", none, none, QPoint(0, 0)},
        {"scrolled right", none, [](PaintInputs& in) { scroll(in, 5, 0); }, QPoint(-10, 0)},
        {"scrolled up and left", none, [](PaintInputs& in) { scroll(in, -3, -4); }, QPoint(6, 8)},
        {"scrolled further than the surface", none, [](PaintInputs& in) { scroll(in, 0, 80); }, QPoint(0, -160)},
        {"the world moved, the surface's scale not",
         none, [](PaintInputs& in) { in.world.WindowOrgX += 5; }, std::nullopt},
        {"the page box stayed behind",
         none, [](PaintInputs& in) {
             // The scroll moves the page box by -10 pixels.
             scroll(in, 5, 0);
             // This moves the page box back while the content and the shadow stay moved, so the
             // page box no longer follows the shift.
             in.page.translate(10, 0);
         },
         std::nullopt},
        // 200 pixels over 300 units: one unit is two thirds of a pixel.
        {"a fraction of a pixel", [](PaintInputs& in) { unitsAcross(in, 300); },
         [](PaintInputs& in) {
             in.world.WindowOrgX += 1;
             in.scaleLeft += 1;
         },
         std::nullopt},
        {"three units of two thirds of a pixel", [](PaintInputs& in) { unitsAcross(in, 300); },
         [](PaintInputs& in) {
             in.world.WindowOrgX += 3;
             in.scaleLeft += 3;
             // Three units at two thirds of a pixel each is exactly 2 pixels, which matches the
             // expected shift of -2.
             in.page.translate(-2, 0);
             in.shadow.translate(-2, 0);
         },
         QPoint(-2, 0)},
        // Half a pixel a unit: points land on halves, which round to even,
        // so only an even shift keeps every point where it was.
        {"an odd shift at half a pixel a unit", [](PaintInputs& in) { unitsAcross(in, 400); },
         [](PaintInputs& in) {
             // Two units at half a pixel each is one pixel to the right, an odd shift.
             in.world.WindowOrgX -= 2;
             in.scaleLeft -= 2;
             in.page.translate(1, 0);
             in.shadow.translate(1, 0);
         },
         std::nullopt},
        {"an even shift at half a pixel a unit", [](PaintInputs& in) { unitsAcross(in, 400); },
         [](PaintInputs& in) {
             in.world.WindowOrgX -= 4;
             in.scaleLeft -= 4;
             in.page.translate(2, 0);
             in.shadow.translate(2, 0);
         },
         QPoint(2, 0)},
        {"zoomed", none, [](PaintInputs& in) { in.world.WindowExtX = 120; }, std::nullopt},
        {"another surface size", none, [](PaintInputs& in) { in.size = QSize(kW, kH + 1); }, std::nullopt},
        {"another pen colour on the surface", none, [](PaintInputs& in) { in.foreColor = 0xFF; }, std::nullopt},
        {"another selection", none, [](PaintInputs& in) { in.selected = 1; }, std::nullopt},
        {"wire frames", none, [](PaintInputs& in) { in.wireframe = true; }, std::nullopt},
        {"a scale mode of its own", [](PaintInputs& in) { in.scaleMode = 3; }, none, std::nullopt},
        {"a shape changed", none, [](PaintInputs& in) { in.look.Add(7); }, std::nullopt},
        {"a shape that cannot tell its look", [](PaintInputs& in) { in.look.SetUnknown(); }, none, std::nullopt},
    };
    // The kept pixels play no part in deciding the shift, so a plain white page does.
    QImage page(kW, kH, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintInputs kept = baseInputs();
        c.both(kept);
        PaintInputs now = kept;
        c.now(now);
        KeptPage k;
        // A KeptPage that has kept nothing yet gives no shift, even when the inputs are equal.
        EXPECT_EQ(k.ShiftTo(now), std::nullopt) << "nothing kept yet";
        k.Keep(kept, page);
        EXPECT_EQ(k.ShiftTo(now), c.shift);
        // After Forget the same inputs give nothing again, so a single Keep cannot be used past a
        // Forget.
        k.Forget();
        EXPECT_EQ(k.ShiftTo(now), std::nullopt) << "forgotten";
    }
}

TEST(KeptPage, MovedPixelsAndTheStripsLeftToPaintCoverTheSurfaceOnce)
{
    QImage old(kW, kH, QImage::Format_RGB32);
    // Each pixel's red and green hold its own x and y, so a pixel pasted at the wrong offset shows
    // up as a wrong colour.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) old.setPixel(x, y, qRgb(x, y, 7));
    KeptPage k;
    k.Keep(baseInputs(), old);
    const QPoint shifts[] = {{0, 0},  {7, 0},   {-7, 0},  {0, 5},    {0, -5},   {3, -4},
                             {-9, 6}, {kW, 0},  {0, -kH}, {-kW + 1, kH - 1}, {250, -300}};
    const QRgb unpainted = qRgb(1, 2, 3);
    for (const QPoint& s : shifts) {
        SCOPED_TRACE(testing::Message() << "shift " << s.x() << ", " << s.y());
        QImage target(kW, kH, QImage::Format_RGB32);
        target.fill(unpainted);
        k.PasteMoved(target, s);
        // This counts how many uncovered rectangles cover each pixel. Each pixel must lie in none
        // if it was moved and in exactly one if it was not, so there are no gaps and no overlaps.
        std::vector<int> strips(std::size_t(kW * kH), 0);
        for (const QRect& r : KeptPage::Uncovered(QSize(kW, kH), s))
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) ++strips[std::size_t(y * kW + x)];
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The source of a moved pixel is its position minus the shift. With a shift of 7,
                // 0, pixel 10, y comes from 3, y and pixels 0 to 6 stay unpainted.
                const QPoint from(x - s.x(), y - s.y());
                const bool moved = old.rect().contains(from);
                const int inStrips = strips[std::size_t(y * kW + x)];
                const QRgb want = moved ? old.pixel(from) : unpainted;
                if (target.pixel(x, y) != want || inStrips != (moved ? 0 : 1)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(KeptPage, ChangedShapesGiveTheirPlacesBeforeAndAfterAndTheRestIsTakenOver)
{
    const auto look = [](int v) {
        DrawLook l;
        l.Add(v);
        return l;
    };
    KeptPage kept;
    QImage page(kW, kH, QImage::Format_RGB32);
    page.fill(0x112233);
    std::vector<canvas::KeptShape> shapes(3);
    for (int i = 0; i < 3; ++i) shapes[i].look = look(i);
    shapes[0].reach = QRect(0, 0, 20, 20);
    shapes[1].reach = QRect(50, 40, 30, 20);
    // This reach covers x from -30 to 29 and y from 90 to 119, so only x 0 to 29 and y 90 to 99
    // lie on the surface.
    shapes[2].reach = QRect(-30, 90, 60, 30); // past the surface's corner
    kept.Keep(baseInputs(), page, shapes);

    // The reach comes back as the same rectangle for every index; it is only read for shapes whose
    // look differs.
    const auto reachAt = [](QRect r) { return [r](std::size_t) { return std::optional<QRect>(r); }; };
    struct Case {
        const char* what;
        std::vector<DrawLook> looks;
        std::optional<QRect> now;
        std::optional<std::vector<QRect>> areas;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {look(0), look(1), look(2)}, QRect(), std::vector<QRect>{}},
        {"one moved apart", {look(0), look(9), look(2)}, QRect(120, 10, 10, 10),
         std::vector<QRect>{QRect(50, 40, 30, 20), QRect(120, 10, 10, 10)}},
        {"one moved over its old place", {look(0), look(9), look(2)}, QRect(60, 50, 30, 20),
         std::vector<QRect>{QRect(50, 40, 40, 30)}},
        {"clipped to the surface", {look(0), look(1), look(9)}, QRect(-10, 95, 10, 10),
         std::vector<QRect>{QRect(0, 90, 30, 10)}},
        {"a shape added", {look(0), look(1), look(2), look(3)}, QRect(0, 0, 1, 1), std::nullopt},
        {"its place now unknown", {look(0), look(9), look(2)}, std::nullopt, std::nullopt},
        {"half the surface and more", {look(0), look(9), look(2)}, QRect(0, 0, kW, kH / 2 + 1), std::nullopt},
    };
    for (const Case& c : cases) {
        // With no now rectangle, every changed shape reports that it cannot tell its place.
        const auto got = kept.ChangedAreas(QSize(kW, kH), c.looks, [&](std::size_t i) {
            return c.now ? reachAt(*c.now)(i) : std::optional<QRect>();
        });
        ASSERT_EQ(got.has_value(), c.areas.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(*got, *c.areas) << c.what;
        }
    }
    // A look that cannot tell matches nothing.
    DrawLook unknown;
    unknown.SetUnknown();
    EXPECT_FALSE(kept.ChangedAreas(QSize(kW, kH), {look(0), unknown, look(2)}, reachAt(QRect(0, 0, 1, 1))));

    // The kept pixels go everywhere but within the rectangles.
    QImage target(kW, kH, QImage::Format_RGB32);
    target.fill(0x445566);
    // The first two rectangles overlap, and the third runs along the right edge for the full
    // height.
    const std::vector<QRect> areas = {QRect(10, 10, 30, 20), QRect(35, 25, 20, 20), QRect(190, 0, 10, kH)};
    kept.PasteOutside(target, areas);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = std::any_of(areas.begin(), areas.end(), [&](const QRect& r) { return r.contains(x, y); });
            // The mask drops the alpha byte that RGB32 pixels carry, so the comparison is against
            // plain RGB values.
            ASSERT_EQ(target.pixel(x, y) & 0xFFFFFF, inside ? 0x445566u : 0x112233u) << x << "," << y;
        }
}
