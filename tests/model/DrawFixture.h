#pragma once
// A white drawing surface whose pixels are world units (the view window is
// the whole surface), and paths built point by point, for the drawing,
// selection-mark and hit-test suites.
#include "DocumentFixture.h"
#include "model/PathShape.h"
#include "platform/ui/Surface.h"

#include <QImage>
#include <QRect>
#include <initializer_list>
#include <memory>
#include <tuple>

namespace drawtest {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;

// A path of the kind through (x, y, type) points.
inline std::shared_ptr<PathShape> path(int kind, std::initializer_list<std::tuple<int, int, int>> pts)
{
    auto p = std::make_shared<PathShape>();
    p->SetTypeDraw(kind);
    p->SetNumPoints(static_cast<int>(pts.size()));
    int i = 1;
    for (auto [x, y, t] : pts) {
        p->SetX(i, static_cast<float>(x));
        p->SetY(i, static_cast<float>(y));
        p->SetTypePoint(i, static_cast<short>(t));
        ++i;
    }
    return p;
}

// A self-crossing closed outline of lines and curves with a gradient fill and
// a wide dashed pen: the fill rule, the curves, the dashes and both colours
// all show in its pixels.
inline std::shared_ptr<PathShape> crossingGradientOutline()
{
    auto p = path(TypeDraw::PolyDraw, {{40, 40, 6},
                                       {200, 60, 2},
                                       {60, 160, 2},
                                       {120, 20, 2},
                                       {230, 120, 4},
                                       {200, 200, 4},
                                       {150, 190, 4},
                                       {40, 40, 3}});
    p->SetDrawWidth(3);
    p->SetDrawStyle(DrawStyle::Dash);
    p->SetForeColor(0x0000C0);
    p->SetFillStyle(FillStyle::GradientFill);
    p->SetFillColor(0x2080F0);
    p->SetFillColor2(0x40F020);
    p->SetGradient(3);
    p->MakeTransformation();
    return p;
}

// A closed box outline through its four corners, as the rectangle tool makes it.
inline std::shared_ptr<PathShape> box(int l, int t, int r, int b, int kind = TypeDraw::RectAngle)
{
    return path(kind, {{l, t, 6}, {r, t, 2}, {r, b, 2}, {l, b, 2}, {l, t, 3}});
}

// 0x00BBGGRR of an image pixel.
inline int colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

// Bounding box of the pixels inside `window` that differ from `background`.
inline QRect inkBox(const QImage& img, const QRect& window, int background = kWhite)
{
    QRect found;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            if (colourAt(img, x, y) != background) found |= QRect(x, y, 1, 1);
    return found;
}

class SurfaceFixture : public DocumentFixture {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        pic.resize(kWidth, kHeight);
        pic.SetAutoRedraw(true);
        pic.SetBackColor(kWhite);
        pic.SetForeColor(kBlack);
        Document::ViewXmax = kWidth;
        Document::ViewYmax = kHeight;
        // The canvas keeps the surface's user scale equal to the view window.
        pic.Scale(0, 0, kWidth, kHeight);
    }

    int at(int x, int y) const { return colourAt(pic.image(), x, y); }
    const QImage& image() const { return pic.image(); }

    platform::Surface pic;
};

}
