// The toolbar: building a bar from a strip and a mask, its properties, and
// the button states driven by real mouse input through the window.
#include "panels/ImageToolbar.h"
#include "platform/sys/SysColors.h"
#include "ToolbarWindowMouse.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using panels::ToolbarRect;
using panels::ImageToolbar;
namespace wm = windowmouse;

namespace {

constexpr int kMask = 0xFF00FF; // magenta, the strip's transparent colour

QRgb rgb(int colour)
{
    return platform::sys::toQColor(colour).rgb() | 0xFF000000u;
}

// n images of side s: magenta around a square of ink in a colour of its own.
platform::gdi::Picture strip(int n, int s = 16)
{
    QImage img(n * s, s, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    for (int k = 0; k < n; ++k)
        for (int y = s / 4; y < s - s / 4; ++y)
            for (int x = s / 4; x < s - s / 4; ++x) img.setPixel(k * s + x, y, qRgb(20 * k, 0, 120));
    return platform::gdi::Picture::fromImage(img);
}

QRgb inkOf(int k)
{
    return qRgb(20 * (k - 1), 0, 120);
}

// A shown bar in a host window, built from a strip with one image per letter.
struct Bar {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ImageToolbar* bar = new ImageToolbar(host.get());

    explicit Bar(const QString& mask, int images = 13, int orientation = 0)
    {
        host->resize(400, 400);
        bar->move(10, 10);
        bar->SetBarOrientation(orientation);
        EXPECT_TRUE(bar->BuildToolbar(strip(images), kMask, 16, mask));
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    QPoint centre(int k) const
    {
        const ToolbarRect r = bar->ButtonRect(k);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Over the bar's background: below the buttons of a horizontal bar is
    // outside it, so use the one pixel row above them.
    // Moves without a button go through the pointer itself, so that the
    // pointer's position is known to the bar; first somewhere else, as the
    // toolkit drops a move to where the pointer already is.
    void pointTo(QPoint barPoint)
    {
        QCursor::setPos(host->mapToGlobal(QPoint(390, 390)));
        QCursor::setPos(bar->mapToGlobal(barPoint));
        QApplication::processEvents();
    }
    void hover(int k) { pointTo(centre(k)); }
    void leaveToBackground() { pointTo(QPoint(0, 0)); }
    int state(int k) const { return bar->button(k)->ButtonState; }
    QRgb px(int x, int y) const { return bar->canvas().pixel(x, y); }
};

std::vector<ToolbarRect> rects(const ImageToolbar& t)
{
    std::vector<ToolbarRect> out;
    for (int k = 1; k <= t.ButtonsCount(); ++k) out.push_back(t.ButtonRect(k));
    return out;
}

}

TEST(ToolbarBuild, LaysOutButtonsAndSeparatorsAndSizesItself)
{
    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(4), kMask, 16, "NN|C"));
    EXPECT_EQ(rects(t), (std::vector<ToolbarRect>{{1, 1, 24, 23}, {24, 1, 47, 23}, {53, 1, 76, 23}}));
    EXPECT_EQ(t.button(2)->SeparatorRect, (ToolbarRect{49, 3, 50, 21}));
    EXPECT_TRUE(t.button(1)->SeparatorRect.isEmpty());
    EXPECT_EQ(t.InnerRect(1), (ToolbarRect{3, 3, 22, 21}));
    EXPECT_EQ(t.size(), QSize(77, 24));
    EXPECT_EQ(t.ButtonSize(), 23);
    EXPECT_EQ(t.button(3)->ButtonType, 1);
    // The separator's two lines: dark then light, rows 3 to 20.
    for (int y = 3; y <= 20; ++y) {
        EXPECT_EQ(t.canvas().pixel(49, y), rgb(t.darkColour())) << y;
        EXPECT_EQ(t.canvas().pixel(50, y), rgb(t.lightColour())) << y;
    }
    EXPECT_NE(t.canvas().pixel(49, 21), rgb(t.darkColour()));

    ImageToolbar v;
    v.SetBarOrientation(1);
    ASSERT_TRUE(v.BuildToolbar(strip(3), kMask, 16, "OOO"));
    EXPECT_EQ(rects(v), (std::vector<ToolbarRect>{{1, 1, 23, 24}, {1, 24, 23, 47}, {1, 47, 23, 70}}));
    EXPECT_EQ(v.size(), QSize(24, 71));
}

TEST(ToolbarBuild, MaskVariantsBuildTheSameBars)
{
    struct Case {
        QString mask;
        int images;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"nn|c", 4, {0, 0, 1}},
        {"N-C O", 3, {0, 1, 2}},
        {"", 9, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"|N|", 1, {0}}, // a leading separator is skipped, a trailing one lies outside
    };
    for (const Case& c : cases) {
        ImageToolbar t;
        ASSERT_TRUE(t.BuildToolbar(strip(c.images), kMask, 16, c.mask)) << c.mask.toStdString();
        std::vector<int> types;
        for (int k = 1; k <= t.ButtonsCount(); ++k) types.push_back(t.button(k)->ButtonType);
        EXPECT_EQ(types, c.types) << c.mask.toStdString();
        // Adjacent buttons touch.
        if (t.ButtonsCount() >= 2) {
            EXPECT_EQ(t.ButtonRect(2).left, t.ButtonRect(1).right) << c.mask.toStdString();
        }
    }
    ImageToolbar lower, upper;
    lower.BuildToolbar(strip(4), kMask, 16, "nn|c");
    upper.BuildToolbar(strip(4), kMask, 16, "NN|C");
    EXPECT_EQ(lower.canvas(), upper.canvas());
    EXPECT_EQ(lower.size(), upper.size());
}

TEST(ToolbarBuild, SmallIconSizesAndFailures)
{
    for (short size : {short(0), short(-5)}) {
        ImageToolbar t;
        ASSERT_TRUE(t.BuildToolbar(strip(3, 1), kMask, size, "NN"));
        EXPECT_EQ(t.IconSize(), 1);
        EXPECT_EQ(t.ButtonSize(), 8);
        EXPECT_EQ(t.ButtonRect(2), (ToolbarRect{9, 1, 17, 8}));
    }

    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(2), kMask, 16, "NC"));
    t.SetTooltips("a|b");
    const QSize before = t.size();
    // No picture: nothing changes, not even the image list.
    const platform::ImageList* list = t.imageList();
    EXPECT_FALSE(t.BuildToolbar(platform::gdi::Picture(), kMask, 16, "NNNN"));
    EXPECT_EQ(t.imageList(), list);
    EXPECT_EQ(t.ButtonsCount(), 2);
    EXPECT_EQ(t.GetTooltip(2), "b");
    // A strip narrower than one image cannot be added: the list stays, empty.
    EXPECT_FALSE(t.BuildToolbar(strip(1, 8), kMask, 16, "N"));
    ASSERT_TRUE(t.hasImageList());
    EXPECT_EQ(t.imageList()->count(), 0);
    EXPECT_EQ(t.ButtonsCount(), 2);
    // No button letter at all.
    EXPECT_FALSE(t.BuildToolbar(strip(2), kMask, 16, "|x|"));
    EXPECT_EQ(t.ButtonsCount(), 2);
    EXPECT_EQ(t.size(), before);
}

TEST(ToolbarBuild, ImagesAndMissingImages)
{
    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(1), kMask, 16, "NN"));
    // Button 1's image at (left + 3, top + 3); its magenta border is transparent.
    EXPECT_EQ(t.canvas().pixel(4 + 8, 4 + 8), inkOf(1));
    EXPECT_EQ(t.canvas().pixel(4 + 1, 4 + 1), rgb(int(0x8000000F)));
    // Button 2 has no image: a plain face.
    for (int y = 1; y < 23; ++y)
        for (int x = 24; x < 47; ++x) ASSERT_EQ(t.canvas().pixel(x, y), rgb(int(0x8000000F))) << x << "," << y;
}

TEST(ToolbarBuild, RebuildReplacesEverythingAndOrientationWaitsForIt)
{
    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(3), kMask, 16, "CCC"));
    t.CheckButton(2, true);
    t.SetTooltips("x|y|z");
    t.SetBarOrientation(1);
    EXPECT_EQ(t.ButtonRect(2), (ToolbarRect{24, 1, 47, 23}));
    ASSERT_TRUE(t.BuildToolbar(strip(3), kMask, 16, "CCC"));
    EXPECT_EQ(t.ButtonRect(2), (ToolbarRect{1, 24, 23, 47}));
    EXPECT_FALSE(t.IsButtonChecked(2));
    EXPECT_EQ(t.GetTooltip(2), "");
    EXPECT_EQ(t.HotIndex(), 0);
}

TEST(ToolbarProperties, TooltipsEnableAndCheckFromCode)
{
    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(5), kMask, 16, "NC|OOO"));
    t.SetTooltips("Pen||Fill");
    EXPECT_EQ(t.GetTooltip(1), "Pen");
    EXPECT_EQ(t.GetTooltip(2), "");
    EXPECT_EQ(t.GetTooltip(3), "Fill");
    EXPECT_EQ(t.GetTooltip(4), ""); // fewer parts than buttons
    int four = 4;
    t.SetTooltip(4, "Four");
    EXPECT_EQ(t.GetToolTips(four), "Four");

    QSignalSpy checks(&t, &ImageToolbar::ButtonCheck);
    t.CheckButton(1, true); // a normal button
    t.CheckButton(2, false); // already unchecked
    t.CheckButton(0, true);
    t.CheckButton(7, true);
    EXPECT_EQ(checks.count(), 0);
    EXPECT_FALSE(t.IsButtonChecked(1));

    t.CheckButton(3, true);
    t.CheckButton(5, true);
    ASSERT_EQ(checks.count(), 2);
    EXPECT_EQ(checks.at(1), (QList<QVariant>{5, t.ButtonRect(5).left, t.ButtonRect(5).top}));
    EXPECT_FALSE(t.IsButtonChecked(3));
    EXPECT_EQ(t.button(3)->ButtonState, 0);
    EXPECT_TRUE(t.IsButtonChecked(5));
    EXPECT_EQ(t.button(5)->ButtonState, -1);
    EXPECT_EQ(t.HotIndex(), 5);
    // The tip area lies over the checked button and carries its tip.
    EXPECT_EQ(t.tipArea()->geometry(), QRect(t.ButtonRect(5).left, 0, 23, 23));

    // Disabling clears the hot button and flattens; enabling does not raise it again.
    t.EnableButton(5, false);
    EXPECT_FALSE(t.IsButtonEnabled(5));
    EXPECT_EQ(t.button(5)->ButtonState, 0);
    EXPECT_EQ(t.HotIndex(), 0);
    EXPECT_LT(t.tipArea()->geometry().right(), 0);
    t.EnableButton(5, true);
    EXPECT_TRUE(t.IsButtonEnabled(5));
    EXPECT_EQ(t.button(5)->ButtonState, 0);
    t.EnableButton(9, false); // out of range: ignored
    // A disabled button may still be checked from code.
    t.EnableButton(2, false);
    t.CheckButton(2, true);
    EXPECT_TRUE(t.IsButtonChecked(2));

    // The whole control: every button follows; states stay.
    t.SetEnabled(false);
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(t.IsButtonEnabled(k));
    EXPECT_EQ(t.button(2)->ButtonState, -1);
    t.SetEnabled(true);
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(t.IsButtonEnabled(k));
}

TEST(ToolbarProperties, StoredPropertiesAndColours)
{
    EXPECT_EQ(ImageToolbar::ShiftColor(212 | 208 << 8 | 200 << 16, 47), 255 | 255 << 8 | 247 << 16);
    EXPECT_EQ(ImageToolbar::ShiftColor(212 | 208 << 8 | 200 << 16, -64), 148 | 144 << 8 | 136 << 16);
    EXPECT_EQ(ImageToolbar::ShiftColor(0, -64), 0);

    ImageToolbar fresh;
    fresh.InitProperties();
    platform::PropertyBag empty;
    fresh.WriteProperties(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(fresh.lightColour(), 255 | 255 << 8 | 247 << 16);

    platform::PropertyBag bag;
    bag.WriteProperty("barorientation", 1);
    ImageToolbar palette;
    palette.ReadProperties(bag);
    EXPECT_EQ(palette.BarOrientation(), 1);
    EXPECT_EQ(palette.BackColor(), int(0x8000000F));
    EXPECT_TRUE(palette.Enabled());

    ImageToolbar t;
    t.SetBackColor(0x00C0FFEE & 0xFFFFFF);
    t.SetEnabled(false);
    t.SetBarEdge(true);
    platform::PropertyBag out;
    t.WriteProperties(out);
    EXPECT_EQ(out.keys(), (QStringList{"BackColor", "Enabled", "BarEdge"}));
    ImageToolbar back;
    back.ReadProperties(out);
    EXPECT_EQ(back.BackColor(), 0x00C0FFEE & 0xFFFFFF);
    EXPECT_FALSE(back.Enabled());
    EXPECT_TRUE(back.BarEdge());
    EXPECT_EQ(back.BarOrientation(), 0);
}

TEST(ToolbarDrawing, BarEdgeAndBackColour)
{
    ImageToolbar t;
    ASSERT_TRUE(t.BuildToolbar(strip(2), kMask, 16, "NN"));
    t.SetBarEdge(true);
    const QImage& c = t.canvas();
    const int w = t.width(), h = t.height();
    EXPECT_EQ(c.pixel(5, 0), rgb(t.lightColour()));
    EXPECT_EQ(c.pixel(0, 5), rgb(t.lightColour()));
    EXPECT_EQ(c.pixel(5, h - 1), rgb(t.darkColour()));
    EXPECT_EQ(c.pixel(w - 1, 5), rgb(t.darkColour()));

    t.SetBackColor(0x0000FF);
    EXPECT_EQ(t.canvas().pixel(20, 2), qRgb(255, 0, 0));
    EXPECT_EQ(t.lightColour(), 255 | 47 << 8 | 47 << 16);
}

TEST(ToolbarMouse, HoverPressAndReleaseOfANormalButton)
{
    Bar b("NN");
    QSignalSpy clicks(b.bar, &ImageToolbar::ButtonClick);
    const ToolbarRect r = b.bar->ButtonRect(1);

    b.hover(1);
    EXPECT_EQ(b.bar->HotIndex(), 1);
    EXPECT_EQ(b.state(1), 1);
    EXPECT_TRUE(b.bar->tipTimer()->isActive());
    EXPECT_EQ(b.px(r.left + 5, r.top), rgb(b.bar->lightColour())); // raised
    EXPECT_EQ(b.px(r.left + 5, r.bottom - 1), rgb(b.bar->darkColour()));
    EXPECT_EQ(b.px(r.left + 3 + 8, r.top + 3 + 8), inkOf(1));

    wm::press(b.bar, b.centre(1));
    EXPECT_EQ(b.state(1), -1);
    EXPECT_EQ(b.px(r.left + 5, r.top), rgb(b.bar->darkColour())); // sunken
    // The image one pixel lower and further right.
    EXPECT_EQ(b.px(r.left + 4 + 4, r.top + 4 + 4), inkOf(1));
    EXPECT_NE(b.px(r.left + 3 + 4, r.top + 3 + 4), inkOf(1));

    wm::move(b.bar, QPoint(200, 5)); // off the bar, button held
    EXPECT_EQ(b.state(1), 0);
    wm::move(b.bar, b.centre(1));
    EXPECT_EQ(b.state(1), -1);
    wm::release(b.bar, b.centre(1));
    EXPECT_EQ(b.state(1), 1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0), (QList<QVariant>{1, short(1), r.left, r.top}));

    // Release outside: nothing.
    wm::press(b.bar, b.centre(1));
    wm::move(b.bar, QPoint(200, 5));
    wm::release(b.bar, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b.state(1), 0);

    // Over the background the hot button flattens; onto button 2 it moves.
    b.hover(1);
    EXPECT_EQ(b.state(1), 1);
    b.leaveToBackground();
    EXPECT_EQ(b.state(1), 0);
    b.hover(2);
    EXPECT_EQ(b.bar->HotIndex(), 2);
    EXPECT_EQ(b.state(2), 1);
    EXPECT_EQ(b.state(1), 0);
}

TEST(ToolbarMouse, RightClickAndDoubleClick)
{
    Bar b("NC");
    QSignalSpy clicks(b.bar, &ImageToolbar::ButtonClick);
    b.hover(2);
    wm::click(b.bar, b.centre(2), Qt::RightButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(1).value<short>(), 2);
    EXPECT_FALSE(b.bar->IsButtonChecked(2));
    EXPECT_EQ(b.state(2), 1);

    clicks.clear();
    b.hover(1);
    wm::doubleClick(b.bar, b.centre(1));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(b.bar->HeldButton(), 0);
}

TEST(ToolbarMouse, CheckButtonTogglesWithBothEvents)
{
    Bar b("NC");
    std::vector<QString> order;
    QObject::connect(b.bar, &ImageToolbar::ButtonClick, [&](int k, short, int, int) { order.push_back(QString("click %1").arg(k)); });
    QObject::connect(b.bar, &ImageToolbar::ButtonCheck, [&](int k, int, int) { order.push_back(QString("check %1").arg(k)); });
    const ToolbarRect inner = b.bar->InnerRect(2);

    b.hover(2);
    wm::click(b.bar, b.centre(2));
    EXPECT_EQ(order, (std::vector<QString>{"click 2", "check 2"}));
    EXPECT_TRUE(b.bar->IsButtonChecked(2));
    EXPECT_EQ(b.state(2), -1);
    // Pointer on it: plain background inside.
    EXPECT_EQ(b.px(inner.left, inner.top), rgb(int(0x8000000F)));
    EXPECT_EQ(b.px(inner.left + 1, inner.top), rgb(int(0x8000000F)));
    // Pointer off: the checkerboard of background and light colour.
    b.leaveToBackground();
    EXPECT_EQ(b.state(2), -1);
    const int x = inner.left, y = inner.top;
    const QRgb even = ((x + y) & 1) ? rgb(b.bar->lightColour()) : rgb(int(0x8000000F));
    const QRgb odd = ((x + y) & 1) ? rgb(int(0x8000000F)) : rgb(b.bar->lightColour());
    EXPECT_EQ(b.px(x, y), even);
    EXPECT_EQ(b.px(x + 1, y), odd);
    EXPECT_EQ(b.px(x, y + 1), odd);

    order.clear();
    b.hover(2);
    wm::click(b.bar, b.centre(2));
    EXPECT_EQ(order, (std::vector<QString>{"click 2", "check 2"}));
    EXPECT_FALSE(b.bar->IsButtonChecked(2));
    EXPECT_EQ(b.state(2), 0);
}

TEST(ToolbarMouse, OptionGroupsOfThePalette)
{
    Bar b("OOOOOOOOOOOOO", 13, 1);
    QSignalSpy clicks(b.bar, &ImageToolbar::ButtonClick);
    QSignalSpy checks(b.bar, &ImageToolbar::ButtonCheck);
    b.bar->CheckButton(1, true);
    checks.clear();

    b.hover(9);
    wm::click(b.bar, b.centre(9));
    EXPECT_TRUE(b.bar->IsButtonChecked(9));
    EXPECT_FALSE(b.bar->IsButtonChecked(1));
    EXPECT_EQ(b.state(1), 0);
    for (int k = 2; k <= 13; ++k)
        if (k != 9) {
            EXPECT_FALSE(b.bar->IsButtonChecked(k)) << k;
        }
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(checks.count(), 1);

    // Already checked: a click only.
    wm::click(b.bar, b.centre(9));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(checks.count(), 1);

    // Separators bound the groups; check buttons are passed over.
    Bar g("OO|OCO");
    g.bar->CheckButton(1, true);
    g.bar->CheckButton(3, true);
    g.bar->CheckButton(4, true);
    g.bar->CheckButton(5, true);
    EXPECT_TRUE(g.bar->IsButtonChecked(1));
    EXPECT_FALSE(g.bar->IsButtonChecked(3));
    EXPECT_TRUE(g.bar->IsButtonChecked(4));
    EXPECT_TRUE(g.bar->IsButtonChecked(5));
}

TEST(ToolbarMouse, ASecondClickOnTheSameSpotCountsAfterAnotherButtonChangedState)
{
    // Undo enabling Redo, then Undo again without moving the pointer.
    Bar b("NN", 2);
    b.bar->EnableButton(2, false);
    QSignalSpy clicks(b.bar, &ImageToolbar::ButtonClick);
    QObject::connect(b.bar, &ImageToolbar::ButtonClick, [&](int k, short, int, int) {
        if (k == 1) b.bar->EnableButton(2, !b.bar->IsButtonEnabled(2));
    });
    b.hover(1);
    for (int n = 1; n <= 3; ++n) {
        wm::click(b.bar, b.centre(1));
        QApplication::processEvents();
        EXPECT_EQ(clicks.count(), n);
        EXPECT_EQ(b.bar->HotIndex(), 1) << n;
    }
}

TEST(ToolbarMouse, DisabledButtonsStayQuietAndLookEmbossed)
{
    Bar b("NN", 2);
    const QImage enabled = b.bar->canvas();
    b.bar->EnableButton(2, false);
    const ToolbarRect r = b.bar->ButtonRect(2);
    bool dark = false, changed = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            changed |= b.bar->canvas().pixel(x, y) != enabled.pixel(x, y);
            dark |= b.bar->canvas().pixel(x, y) == rgb(b.bar->darkColour());
        }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(dark);

    QSignalSpy clicks(b.bar, &ImageToolbar::ButtonClick);
    b.hover(2);
    EXPECT_EQ(b.bar->HotIndex(), 0);
    EXPECT_EQ(b.state(2), 0);
    wm::click(b.bar, b.centre(2));
    EXPECT_EQ(clicks.count(), 0);

    // Disabling the hot, pressed button flattens it.
    b.hover(1);
    wm::press(b.bar, b.centre(1));
    EXPECT_EQ(b.state(1), -1);
    b.bar->EnableButton(1, false);
    EXPECT_EQ(b.state(1), 0);
    wm::release(b.bar, b.centre(1));
    EXPECT_EQ(clicks.count(), 0);
    b.bar->EnableButton(1, true);
    EXPECT_EQ(b.state(1), 0);
}

TEST(ToolbarMouse, TimerEndsTheHotLookOnceThePointerIsAway)
{
    Bar b("NN");
    b.hover(1);
    ASSERT_EQ(b.state(1), 1);
    // Still over the bar: the tick keeps it.
    b.bar->tmrTip_Timer();
    EXPECT_EQ(b.state(1), 1);
    QCursor::setPos(b.host->mapToGlobal(QPoint(300, 300)));
    b.bar->tmrTip_Timer();
    EXPECT_EQ(b.state(1), 0);
    EXPECT_FALSE(b.bar->tipTimer()->isActive());
}
