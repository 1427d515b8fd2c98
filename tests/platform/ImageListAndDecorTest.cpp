// Image lists cut from strips, and the hand-drawn edges and captions.
#include "platform/sys/SysColors.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/WindowDecor.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::ImageList;

namespace {

QRgb sys(int n)
{
    return platform::sys::toQColor(int(0x80000000u) + n).rgb();
}

// Three 4 x 4 images: grey (192) background with one dark pixel at (k, k).
QImage strip()
{
    QImage img(13, 4, QImage::Format_RGB32); // one column too many: ignored
    img.fill(qRgb(192, 192, 192));
    // Column 4k + k puts image k's dark pixel at local (k, k); for k = 1 that is global (5, 1),
    // local (1, 1) in the second image.
    for (int k = 0; k < 3; ++k) img.setPixel(4 * k + k, k, qRgb(10, 20, 30));
    return img;
}

}

TEST(ImageList, CutsTheStripAndMasksTheColour)
{
    ImageList list(4, 4);
    // The return value is the index of the first image added, 0 for an empty list; 0xC0C0C0
    // matches the 192 grey fill, so the whole background becomes alpha 0.
    EXPECT_EQ(list.addMasked(strip(), 0xC0C0C0), 0);
    ASSERT_EQ(list.count(), 3);
    const QImage second = list.icon(1);
    EXPECT_EQ(second.size(), QSize(4, 4));
    EXPECT_EQ(second.pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    // Three images are already held, so this strip starts at index 3.
    EXPECT_EQ(list.addMasked(strip(), -1), 3); // no mask: every pixel kept
    EXPECT_EQ(qAlpha(list.icon(3).pixel(0, 0)), 255);

    // A system colour is translated first: button face is (212, 208, 200).
    QImage face(4, 4, QImage::Format_RGB32);
    face.fill(qRgb(212, 208, 200));
    ImageList sysMasked(4, 4);
    // The mask is the system-colour value for index 15, translated before comparing; the face fill
    // matches it, so every pixel turns transparent.
    sysMasked.addMasked(face, int(0x8000000F));
    EXPECT_EQ(qAlpha(sysMasked.icon(0).pixel(2, 2)), 0);

    // Drawing leaves transparent pixels alone.
    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(qRgb(255, 0, 0));
    {
        QPainter p(&target);
        // Image 2 at (1, 1): its dark pixel, local (2, 2), lands at (3, 3), while its masked
        // background leaves the red at (1, 1) showing.
        list.draw(p, 2, 1, 1);
        list.draw(p, 7, 0, 0); // outside the list: nothing
    }
    EXPECT_EQ(target.pixel(3, 3), qRgb(10, 20, 30));
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
}

// A null image and a strip narrower than one image (7 < 8) both return -1 and add nothing; a list
// of zero width is invalid and refuses every strip; lookups past the end give null images rather
// than failing.
TEST(ImageList, RefusesWhatCannotBeCut)
{
    ImageList list(8, 8);
    EXPECT_EQ(list.addMasked(QImage(), 0), -1);
    EXPECT_EQ(list.addMasked(QImage(7, 8, QImage::Format_RGB32), 0), -1);
    EXPECT_EQ(list.count(), 0);
    ImageList invalid(0, 8);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.addMasked(strip(), 0), -1);
    EXPECT_TRUE(list.icon(0).isNull());
    EXPECT_TRUE(list.disabledIcon(0, 0, 0).isNull());
}

TEST(ImageList, DisabledLookIsTheInkInLightThenDark)
{
    ImageList list(4, 4);
    list.addMasked(strip(), 0xC0C0C0);
    const int light = 0xFFFFFF, dark = 0x808080;
    // The disabled look is one pixel larger each way: the ink is painted in the light colour
    // shifted by (1, 1), then in dark at its own place. For image 1 the ink at (1, 1) is dark and
    // its shadow falls on (2, 2); the corner stays transparent.
    const QImage d = list.disabledIcon(1, light, dark);
    EXPECT_EQ(d.size(), QSize(5, 5));
    EXPECT_EQ(d.pixel(1, 1), qRgb(128, 128, 128)); // the ink, dark
    EXPECT_EQ(d.pixel(2, 2), qRgb(255, 255, 255)); // its light shadow
    EXPECT_EQ(qAlpha(d.pixel(0, 0)), 0);
}

TEST(WindowDecor, EdgesDrawTheirRingsInTheClassicColours)
{
    struct Case {
        int kind;
        QRgb outerTop, outerBottom, innerTop, innerBottom;
    };
    // Each row gives the outer ring's top/left and bottom/right colours and the inner ring's top
    // and bottom; Sunken uses Raised's colours in reverse order, and Etched repeats the same two
    // in both rings.
    const Case cases[] = {
        {platform::edge::Raised, sys(22), sys(21), sys(20), sys(16)},
        {platform::edge::Sunken, sys(16), sys(20), sys(21), sys(22)},
        {platform::edge::Etched, sys(16), sys(20), sys(20), sys(16)},
    };
    for (const Case& c : cases) {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        // In a 10 x 10 rectangle the outer ring is rows and columns 0 and 9 and the inner ring is
        // 1 and 8, so the centre pixel must keep the fill.
        platform::drawEdge(img, {0, 0, 10, 10}, c.kind, platform::edge::Rect);
        EXPECT_EQ(img.pixel(5, 0), c.outerTop) << c.kind;
        EXPECT_EQ(img.pixel(0, 5), c.outerTop) << c.kind;
        EXPECT_EQ(img.pixel(5, 9), c.outerBottom) << c.kind;
        EXPECT_EQ(img.pixel(9, 5), c.outerBottom) << c.kind;
        EXPECT_EQ(img.pixel(5, 1), c.innerTop) << c.kind;
        EXPECT_EQ(img.pixel(5, 8), c.innerBottom) << c.kind;
        EXPECT_EQ(img.pixel(5, 5), qRgb(1, 2, 3)) << c.kind;
    }
    // Only the sides asked for.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    // Only the top edge is requested, so column 0 must keep its fill.
    platform::drawEdge(img, {0, 0, 10, 10}, platform::edge::Raised, platform::edge::Top);
    EXPECT_EQ(img.pixel(5, 0), sys(22));
    EXPECT_EQ(img.pixel(0, 5), qRgb(1, 2, 3));
    // Outside the image: clipped, no crash.
    platform::drawEdge(img, {-5, -5, 50, 50}, platform::edge::Raised, platform::edge::Rect);
}

TEST(WindowDecor, CaptionGradientAndText)
{
    QImage img(100, 18, QImage::Format_RGB32);
    img.fill(Qt::black);
    platform::drawCaption(img, {0, 0, 100, 18}, platform::dc::Active | platform::dc::Gradient);
    EXPECT_EQ(img.pixel(0, 9), sys(2));
    EXPECT_EQ(img.pixel(99, 9), platform::sys::toQColor(int(0x80000000u) + 27).rgb());
    platform::drawCaption(img, {0, 0, 100, 18}, platform::dc::Active);
    EXPECT_EQ(img.pixel(99, 9), sys(2));

    // The title is drawn in system colour 9; finding more than five such pixels in the left 40
    // columns shows that text was drawn at the caption's left end.
    platform::drawCaption(img, {0, 0, 100, 18}, platform::dc::Active | platform::dc::Text, "Pen");
    int white = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 40; ++x) white += img.pixel(x, y) == sys(9);
    EXPECT_GT(white, 5);
}
