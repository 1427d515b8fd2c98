#include "app/ColorSwatch.h"

#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"

#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0;

// 0x00BBGGRR of an image pixel.
int colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

int background()
{
    return platform::resolveColour(int(0x8000000F));
}

// Pixels in [x0, x1) x [y0, y1) that differ from the background.
int inkIn(const QImage& img, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (colourAt(img, x, y) != background()) ++n;
    return n;
}

}

TEST(ColorSwatch, RedrawPaintsBothFramedBoxesAndCaptions)
{
    ColorSwatch c;
    c.SetColorFill(0x0000FF);   // red
    c.SetColorBorder(0xFF0000); // blue
    c.Redraw();
    const QImage img = c.Image().image();
    ASSERT_EQ(img.size(), QSize(130, 35));

    struct Probe {
        int x, y, colour;
    };
    const Probe probes[] = {
        // inside the boxes
        {6, 13, 0x0000FF}, {59, 29, 0x0000FF}, {65, 13, 0xFF0000}, {124, 29, 0xFF0000},
        // the black frames take in both corners
        {5, 12, kBlack}, {60, 30, kBlack}, {5, 30, kBlack}, {60, 12, kBlack},
        {64, 12, kBlack}, {125, 30, kBlack}, {64, 30, kBlack}, {125, 12, kBlack},
        // untouched: the gap between the boxes, below and beside them
        {62, 20, background()}, {61, 31, background()}, {4, 20, background()},
        {126, 20, background()}, {30, 33, background()},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(colourAt(img, p.x, p.y), p.colour) << p.x << "," << p.y;

    // Captions sit above the boxes, starting at their x positions.
    EXPECT_GT(inkIn(img, 30, 0, 64, 12), 0);
    EXPECT_GT(inkIn(img, 80, 0, 130, 12), 0);
    EXPECT_EQ(inkIn(img, 0, 0, 30, 12), 0);
    EXPECT_EQ(inkIn(img, 64, 0, 80, 12), 0);
    // in the control's text colour
    bool black = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 30; x < 130; ++x)
            black = black || colourAt(img, x, y) == kBlack;
    EXPECT_TRUE(black);

    // The scale is back to twips for whoever draws next.
    EXPECT_EQ(c.Canvas()->ScaleMode(), 1);
}

TEST(ColorSwatch, CaptionsUseTheSmallArialFont)
{
    ColorSwatch c;
    EXPECT_EQ(c.Canvas()->Font().Name(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(c.Canvas()->Font().Size(), 6.75);

    // 9-pixel type: the letters stay well clear of the boxes' top edge, and
    // "Border" ends about 27 pixels after its start (the usual 8.25 point
    // type would need 33).
    c.Redraw();
    const QImage img = c.Image().image();
    int bottom = -1, right = -1;
    for (int y = 0; y < 12; ++y)
        for (int x = 80; x < 130; ++x)
            if (colourAt(img, x, y) != background()) {
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    EXPECT_GE(bottom, 4);
    EXPECT_LE(bottom, 8);
    EXPECT_GE(right, 100);
    EXPECT_LE(right, 108);
}

TEST(ColorSwatch, SettingAColourRecordsItButLeavesTheImageUntilRedraw)
{
    ColorSwatch c;
    c.Redraw();
    const QImage before = c.Image().image();
    QSignalSpy spy(&c, &ColorSwatch::PropertyChanged);

    c.SetColorFill(0x00FF00);
    c.SetColorBorder(0x00FFFF);
    EXPECT_EQ(c.ColorFill(), 0x00FF00);
    EXPECT_EQ(c.ColorBorder(), 0x00FFFF);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("ColorFill"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("ColorBorder"));
    EXPECT_EQ(c.Image().image(), before);

    c.Redraw();
    const QImage after = c.Image().image();
    EXPECT_EQ(colourAt(after, 30, 20), 0x00FF00);
    EXPECT_EQ(colourAt(after, 95, 20), 0x00FFFF);
    // An image taken earlier is a copy and keeps what it showed.
    EXPECT_EQ(colourAt(before, 30, 20), kBlack);
}

TEST(ColorSwatch, RedrawPaintsOverWhatIsThereWithoutClearing)
{
    ColorSwatch c;
    platform::Surface* s = c.Canvas();
    s->SetScaleMode(3);
    s->Line(0, 0, 129, 34, 0x0000FF, platform::Surface::LineBox::BF);
    s->SetScaleMode(1);

    c.Redraw();
    const QImage img = c.Image().image();
    // Outside the boxes the earlier drawing stays.
    EXPECT_EQ(colourAt(img, 2, 2), 0x0000FF);
    EXPECT_EQ(colourAt(img, 62, 20), 0x0000FF);
    EXPECT_EQ(colourAt(img, 128, 33), 0x0000FF);
    // The captions are drawn over it, with the red showing between the letters.
    int black = 0, red = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 30; x < 60; ++x) {
            const int px = colourAt(img, x, y);
            black += px == kBlack;
            red += px == 0x0000FF;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(red, 0);
    EXPECT_EQ(black + red, 30 * 12);

    // A second redraw paints the same places again.
    c.Redraw();
    EXPECT_EQ(c.Image().image(), img);
}

TEST(ColorSwatch, StoredPropertiesRoundTripAndSkipDefaults)
{
    struct Case {
        int fill, border;
        QStringList written;
    };
    const Case cases[] = {
        {0, 0, {}},
        {kWhite, 0, {QStringLiteral("ColorFill")}},
        {0, 0x123456, {QStringLiteral("ColorBorder")}},
        {0x0000FF, 0xFF0000, {QStringLiteral("ColorFill"), QStringLiteral("ColorBorder")}},
    };
    for (const Case& k : cases) {
        ColorSwatch src;
        src.SetColorFill(k.fill);
        src.SetColorBorder(k.border);
        platform::PropertyBag bag;
        src.WriteProperties(bag);
        EXPECT_EQ(bag.keys(), k.written);

        ColorSwatch dst;
        dst.ReadProperties(bag);
        EXPECT_EQ(dst.ColorFill(), k.fill);
        EXPECT_EQ(dst.ColorBorder(), k.border);
        // Loading draws at once: the image is ready before anyone asks.
        const QImage img = dst.Image().image();
        EXPECT_EQ(colourAt(img, 30, 20), k.fill);
        EXPECT_EQ(colourAt(img, 95, 20), k.border);
    }
}

TEST(ColorSwatch, LoadingAnEmptyOrDamagedBagShowsTwoBlackBoxes)
{
    platform::PropertyBag empty;
    platform::PropertyBag damaged;
    damaged.WriteProperty(QStringLiteral("ColorFill"), QStringLiteral("not a colour"));
    damaged.WriteProperty(QStringLiteral("colorborder"), QVariant(QStringList{QStringLiteral("x")}));
    for (const platform::PropertyBag* bag : {&empty, &damaged}) {
        ColorSwatch c;
        c.SetColorFill(kWhite);
        c.SetColorBorder(kWhite);
        c.ReadProperties(*bag);
        EXPECT_EQ(c.ColorFill(), 0);
        EXPECT_EQ(c.ColorBorder(), 0);
        const QImage img = c.Image().image();
        EXPECT_EQ(colourAt(img, 30, 20), kBlack);
        EXPECT_EQ(colourAt(img, 95, 20), kBlack);
        EXPECT_GT(inkIn(img, 30, 0, 64, 12), 0);
        EXPECT_GT(inkIn(img, 80, 0, 130, 12), 0);
    }
}

TEST(ColorSwatch, KeepsItsSizeWhateverTheContainerAsks)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* c = new ColorSwatch(&host);
    layout->addWidget(c);
    host.resize(600, 300);
    host.show();
    EXPECT_EQ(c->Width(), 1950);
    EXPECT_EQ(c->Height(), 525);

    const QSize asks[] = {{300, 100}, {1, 1}, {0, 0}, {10000, 35}};
    for (const QSize& s : asks) {
        c->resize(s);
        EXPECT_EQ(c->Width(), 1950);
        EXPECT_EQ(c->Height(), 525);
        c->setGeometry(3, 4, s.width(), s.height());
        EXPECT_EQ(c->size(), QSize(130, 35));
    }
    // The drawing still fits the surface after the attempts.
    c->Redraw();
    EXPECT_EQ(c->Image().pixelSize(), QSize(130, 35));
}

TEST(ColorSwatch, HiddenInstanceDrawsItsImage)
{
    QWidget host;
    auto* c = new ColorSwatch(&host);
    c->hide();
    c->SetColorFill(kWhite);
    c->Redraw();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(colourAt(c->Image().image(), 30, 20), kWhite);
    EXPECT_EQ(colourAt(c->Image().image(), 95, 20), kBlack);
}

TEST(ColorSwatch, OddColourValuesStillDrawFramedBoxes)
{
    // -1 (the strip's "no colour"), a system colour and values that are no
    // colour at all: the swatch draws something and keeps its frames.
    const int values[] = {-1, int(0x8000000F), 0x12345678, std::numeric_limits<int>::min()};
    for (int v : values) {
        ColorSwatch c;
        c.SetColorFill(v);
        c.SetColorBorder(v);
        ASSERT_NO_THROW(c.Redraw()) << v;
        const QImage img = c.Image().image();
        EXPECT_EQ(colourAt(img, 5, 12), kBlack) << v;
        EXPECT_EQ(colourAt(img, 125, 30), kBlack) << v;
        EXPECT_EQ(c.ColorFill(), v);
    }
}
