// The splash window: its texts, its shape cut from the picture's black, and
// the drag by any point with the left button.
#include "app/AboutBox.h"
#include "app/SplashWindow.h"

#include "panels/ToolbarWindowMouse.h"
#include "platform/ui/Surface.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace wm = windowmouse;

// The window is expected to be visible right after construction. The test never calls show().
TEST(Splash, LoadsShownOnTopWithVersionAndNotice)
{
    SplashWindow f;
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.size(), QSize(484, 363));
    auto* title = f.findChild<QLabel*>(QStringLiteral("lblTitle"));
    auto* version = f.findChild<QLabel*>(QStringLiteral("lblVersion"));
    auto* notice = f.findChild<QLabel*>(QStringLiteral("lblDescription"));
    ASSERT_TRUE(title && version && notice);
    EXPECT_EQ(title->text(), QStringLiteral("Quorvel"));
    EXPECT_EQ(version->text(), AppInfo::VersionText());
    EXPECT_EQ(notice->text(), AppInfo::LegalCopyright());
    auto* picture = f.findChild<platform::Surface*>(QStringLiteral("PictureSplash"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->isVisible());
    // The hidden picture surface has the same pixel size as the window (484 by 363), so the window
    // is sized to match its picture.
    EXPECT_EQ(picture->Picture().pixelSize(), f.size());
}

TEST(Splash, BlackPixelsOfThePictureAreCutOutOfTheWindow)
{
    SplashWindow f;
    // SplashPicture is static, so the mask is compared with the same image the window was built
    // from, fetched without an instance.
    const QImage pic = SplashWindow::SplashPicture();
    const QRegion mask = f.mask();
    ASSERT_FALSE(mask.isEmpty());
    // Corners are black and see-through; the card's inside is part of the window.
    for (const QPoint p : {QPoint(0, 0), QPoint(483, 0), QPoint(0, 362), QPoint(483, 362), QPoint(10, 10)}) {
        // Masking with 0xffffff drops the alpha byte, so blackness is judged on RGB alone; opaque
        // black 0xff000000 gives 0.
        EXPECT_EQ(pic.pixel(p) & 0xffffffu, 0u) << p.x() << "," << p.y();
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    }
    for (const QPoint p : {QPoint(242, 181), QPoint(242, 8), QPoint(30, 181)})
        EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();
    // Exactly the non-black pixels, across the whole picture.
    int mismatches = 0;
    // The full scan checks all 484 × 363 = 175,692 pixels. Every pixel whose mask membership
    // differs from "RGB is non-zero" counts as a mismatch.
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (mask.contains(QPoint(x, y)) != ((pic.pixel(x, y) & 0xffffffu) != 0)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST(Splash, LeftButtonDragsTheWindowFromAnyPointOtherButtonsDoNot)
{
    SplashWindow f;
    // A known starting position lets each drag's result be checked exactly.
    f.move(100, 100);
    auto* title = f.findChild<QLabel*>(QStringLiteral("lblTitle"));
    ASSERT_TRUE(title);

    wm::press(&f, QPoint(200, 200), Qt::RightButton);
    wm::move(&f, QPoint(220, 210));
    wm::release(&f, QPoint(220, 210), Qt::RightButton);
    EXPECT_EQ(f.pos(), QPoint(100, 100));

    // From the picture itself.
    wm::press(&f, QPoint(200, 200));
    // The grab point is read after this first one-pixel move, so the (30, 20) offset is measured
    // from where the drag started: (100, 100) becomes (130, 120).
    wm::move(&f, QPoint(201, 200)); // the drag starts here
    const QPoint grabbed = f.mapToGlobal(QPoint(201, 200));
    // The target is converted back with mapFromGlobal because wm::move takes points local to the
    // widget it is given.
    wm::move(&f, f.mapFromGlobal(grabbed + QPoint(30, 20)));
    wm::release(&f, f.mapFromGlobal(grabbed + QPoint(30, 20)));
    EXPECT_EQ(f.pos(), QPoint(130, 120));

    // From a label over it.
    wm::press(title, QPoint(20, 10));
    wm::move(title, QPoint(21, 10));
    const QPoint start = title->mapToGlobal(QPoint(21, 10));
    // After the label's first move, the remaining move and release are sent to the window, not the
    // label.
    wm::move(&f, f.mapFromGlobal(start + QPoint(-10, 5)));
    wm::release(&f, f.mapFromGlobal(start + QPoint(-10, 5)));
    EXPECT_EQ(f.pos(), QPoint(120, 125));
}
