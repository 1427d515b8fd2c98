// However much work a drawing's paint takes, the view shows every shape of
// it at every zoom: a drawing of many fills over the whole view, more
// gradients among them than a paint keeps pictures of, shows the one on top.
#include "tests/canvas/CanvasFixture.h"
#include "tests/canvas/PathRecords.h"

#include "model/PathShape.h"

#include <QFile>

using namespace canvastest;

namespace {

class WholeView : public CanvasFixture {};

} // namespace

TEST_F(WholeView, TheTopShapeOfManyViewWideGradientsShowsAtEveryZoom)
{
    // Each shape covers the view. Thousands of hatches, the quickest fill to
    // paint, give the paint as much work as hundreds of gradients would;
    // above them come gradients of every rectangle kind, more of them than
    // a paint keeps pictures of.
    QStringList records;
    constexpr int kHatches = 2000, kGradients = 64;
    for (int i = 0; i < kHatches + kGradients; ++i) {
        PathShape g = canvastest::path(TypeDraw::RectAngle, box(-100, -100, 600, 300));
        if (i < kHatches) {
            g.SetFillStyle(short(FillStyle::FirstHatch + i % (FillStyle::LastHatch - FillStyle::FirstHatch + 1)));
        } else {
            static constexpr short kRectangleKinds[] = {0, 1, 4, 5};
            g.SetFillStyle(FillStyle::GradientFill);
            g.SetGradient(kRectangleKinds[i % 4]);
        }
        g.SetFillColor(0x0000FF + 0x100 * (i % 256));
        g.SetFillColor2(0xFF0000);
        records << classRecord(g);
    }
    // On top, one more alike, in green and black only.
    PathShape top = canvastest::path(TypeDraw::RectAngle, box(-100, -100, 600, 300));
    top.SetFillStyle(FillStyle::GradientFill);
    top.SetGradient(3);
    top.SetFillColor(0x00C000);
    top.SetFillColor2(0x00C000);
    records << classRecord(top);

    const QString name = path(QStringLiteral("gradients.qrvl"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("Page (W(500)  H(200) C(16777215))\r\nScene(\r\n  " + records.join(QStringLiteral("\r\n  ")) +
             QStringLiteral("\r\n  )\r\n"))
                .toLatin1());
    f.close();
    ASSERT_TRUE(canvas->OpenDraw(name, QStringLiteral("gradients")));
    ASSERT_EQ(Document::TheScene->SceneObjects.Count(), kHatches + kGradients + 1);

    struct View {
        const char* name;
        float zoom; // the whole page's view divided by this about its centre
    };
    for (const View v : {View{"200 %", 2}, View{"3,200 %", 32}}) {
        canvas->SetScaleFull(false);
        canvas->SetScaleFactor(v.zoom);
        canvas->RedrawWhole();
        // The green box on top covers the view: no pixel of the red and
        // blue ones below shows.
        const QImage shown = surface()->image();
        int other = 0, green = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb c = shown.pixel(x, y);
                other += qRed(c) != 0 || qBlue(c) != 0;
                green += qGreen(c) > 0;
            }
        EXPECT_EQ(other, 0) << v.name;
        EXPECT_GT(green, shown.width() * shown.height() / 2) << v.name;
    }
}
