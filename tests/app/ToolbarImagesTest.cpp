// The toolbars' button pictures and the program's icon: one opaque picture
// per button on the mask colour, one look per command, and bars built from
// the strips as the main window builds them.
#include "app/ToolbarImages.h"

#include "panels/ImageToolbar.h"
#include "platform/gdi/Picture.h"

#include <QPixmap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr int kSide = ToolbarImages::ImageSize;

struct Strip {
    const char* name;
    QImage (*make)();
    const char* mask;
    // One per button; a button with no tooltip shows nothing.
    QStringList tips;
};

const std::vector<Strip>& strips()
{
    static const std::vector<Strip> all{
        {"PicTools", ToolbarImages::PicTools, "OOOOOOOOOOOOO",
         QString("Arrow|Point|Polyline|FreePolygon|Free Line|Calligraphy|Curve|RectAngle|Polygon|Ellipse|Text Art|Pen|Fill").split('|')},
        {"PicEditToolbar", ToolbarImages::PicEditToolbar, "NNNNN|NNN|NN|N|NNNN",
         QString("New draw|Open draw|Save draw|Export draw|Print|Cut|Copy|Paste|Undo|Redo|Delete|Symbol|Pen|Fill|Transforming").split('|')},
        {"PicArrangeToolbar", ToolbarImages::PicArrangeToolbar, "NN|NNNN|C|NN",
         QString("Select all|UnselectAll|Bring to front|Send to back|Bring Forward|Send Backward|Lock|Group|Ungroup").split('|')},
        {"PicZoomToolbar", ToolbarImages::PicZoomToolbar, "NNNNNNNNN",
         QString("Zoom Windows|Zoom All|Zoom (-)|Zoom (+)|Zoom object (Ctl+F1)||||Pan").split('|')},
    };
    return all;
}

bool isBackground(QRgb px)
{
    const int c = qRed(px) | (qGreen(px) << 8) | (qBlue(px) << 16);
    return c == ToolbarImages::Background;
}

QImage picture(const QImage& strip, int k)
{
    return strip.copy(k * kSide, 0, kSide, kSide);
}

}

TEST(ToolbarImages, EachStripHoldsOneOpaquePicturePerButton)
{
    for (const Strip& s : strips()) {
        SCOPED_TRACE(s.name);
        const QImage strip = s.make();
        const int buttons = int(s.tips.size());
        ASSERT_EQ(strip.size(), QSize(buttons * kSide, kSide));
        // No alpha channel: the toolbar's mask colour alone makes pixels clear.
        EXPECT_EQ(strip.format(), QImage::Format_RGB32);
        // Drawn once.
        EXPECT_EQ(s.make().cacheKey(), strip.cacheKey());

        for (int k = 0; k < buttons; ++k) {
            SCOPED_TRACE(k + 1);
            const QImage img = picture(strip, k);
            int back = 0, ink = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) (isBackground(img.pixel(x, y)) ? back : ink)++;
            if (s.tips[k].isEmpty()) {
                EXPECT_EQ(ink, 0) << "a button under the zoom box shows nothing";
            } else {
                EXPECT_GT(ink, 0);
                EXPECT_GT(back, 0) << "the bar's face must show around the picture";
            }
        }
    }
}

// Across all four bars: a command that is on two bars (Pen, Fill) looks the
// same on both, and every other button looks different.
TEST(ToolbarImages, PicturesDifferExactlyWhereTheCommandsDo)
{
    struct Entry {
        QString where, tip;
        QImage img;
    };
    std::vector<Entry> all;
    for (const Strip& s : strips())
        for (int k = 0; k < s.tips.size(); ++k)
            all.push_back({QString("%1 #%2").arg(s.name).arg(k + 1), s.tips[k], picture(s.make(), k)});

    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const bool same = all[i].tip == all[j].tip;
            EXPECT_EQ(all[i].img == all[j].img, same) << qPrintable(all[i].where) << " and " << qPrintable(all[j].where);
        }
}

// Built as the main window builds its bars, with the background as the mask
// colour: one button per mask letter, and exactly the background pixels clear.
TEST(ToolbarImages, ToolbarsBuiltFromTheStripsShowThePictures)
{
    for (const Strip& s : strips()) {
        SCOPED_TRACE(s.name);
        const QImage strip = s.make();
        panels::ImageToolbar bar;
        bar.SetBarOrientation(s.make == ToolbarImages::PicTools ? 1 : 0);
        ASSERT_TRUE(bar.BuildToolbar(platform::gdi::Picture::fromImage(strip), ToolbarImages::Background, kSide, s.mask));
        EXPECT_EQ(bar.ButtonsCount(), s.tips.size());
        ASSERT_NE(bar.imageList(), nullptr);
        ASSERT_EQ(bar.imageList()->count(), s.tips.size());

        for (int k = 0; k < s.tips.size(); ++k) {
            const QImage icon = bar.imageList()->icon(k);
            int wrong = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const QRgb src = strip.pixel(k * kSide + x, y);
                    const QRgb shown = icon.pixel(x, y);
                    if (isBackground(src) ? qAlpha(shown) != 0 : shown != (src | 0xFF000000u)) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "button " << k + 1;
        }
    }
}

TEST(ToolbarImages, ProgramIconHasBothSizesOnAClearGround)
{
    const QIcon icon = ToolbarImages::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
        const QImage img = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(side, side));
        int clear = 0, solid = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int a = qAlpha(img.pixel(x, y));
                clear += a == 0;
                solid += a == 255;
            }
        EXPECT_GT(clear, 0);
        EXPECT_GT(solid, side * side / 3);
        EXPECT_EQ(clear + solid, side * side) << "crisp edges, no half-clear pixels";
    }
}
