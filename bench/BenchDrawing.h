#pragma once
// The large drawing of mixed shapes and fills that the drawing benchmarks
// share, so that their figures describe the same work: rectangles, ellipses,
// closed and open general paths, free polygons and free-hand lines on a
// 794 x 1123 page, every fill style in turn, every tenth shape blended.
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace benchdrawing {

inline constexpr int kPageWidth = 794;
inline constexpr int kPageHeight = 1123;

// Reads path records back as plain paths, as the shape classes would hold
// them; a general path's record carries its inner item twice.
class BenchPath : public PathShape {
public:
    void SetSerialization(const QString& text) override
    {
        QStringView rest = text;
        if (rest.startsWith(u"PolyDraw(")) {
            QStringView name, value;
            RecordTokens::ParseToken(rest, name, value);
            ReadRecord(value);
        } else {
            ReadRecord(rest);
        }
    }
};

inline void setPoints(PathShape& p, const std::vector<std::pair<QPoint, int>>& pts)
{
    p.SetNumPoints(int(pts.size()));
    for (int i = 1; i <= int(pts.size()); ++i) {
        p.SetX(i, float(pts[i - 1].first.x()));
        p.SetY(i, float(pts[i - 1].first.y()));
        p.SetTypePoint(i, short(pts[i - 1].second));
    }
}

// Shape s of the mix: rectangles, ellipses, closed and open general paths,
// free polygons and free-hand lines, with every fill style in turn and
// every tenth shape blended.
inline std::shared_ptr<PathShape> makeShape(int s, const QString& pictureFile)
{
    auto p = std::make_shared<BenchPath>();
    const int x = (s * 37) % (kPageWidth - 100) + 10;
    const int y = (s * 53) % (kPageHeight - 100) + 10;
    const int w = 20 + s % 60, h = 20 + (s * 7) % 60;
    std::vector<std::pair<QPoint, int>> pts;
    switch (s % 6) {
    case 0: // rectangle
        p->SetTypeDraw(TypeDraw::RectAngle);
        pts = {{{x, y}, 6}, {{x + w, y}, 2}, {{x + w, y + h}, 2}, {{x, y + h}, 2}, {{x, y}, 3}};
        break;
    case 1: { // ellipse: four Bezier quarters and a closing point
        p->SetTypeDraw(TypeDraw::Ellipse);
        const int cx = x + w / 2, cy = y + h / 2, k = w / 4, l = h / 4;
        pts = {{{cx + w / 2, cy}, 6},      {{cx + w / 2, cy + l}, 4}, {{cx + k, cy + h / 2}, 4},
               {{cx, cy + h / 2}, 4},      {{cx - k, cy + h / 2}, 4}, {{cx - w / 2, cy + l}, 4},
               {{cx - w / 2, cy}, 4},      {{cx - w / 2, cy - l}, 4}, {{cx - k, cy - h / 2}, 4},
               {{cx, cy - h / 2}, 4},      {{cx + k, cy - h / 2}, 4}, {{cx + w / 2, cy - l}, 4},
               {{cx + w / 2, cy}, 4},      {{cx + w / 2, cy}, 3}};
        break;
    }
    case 2: // closed general path
    case 3: // open general path
        p->SetTypeDraw(TypeDraw::PolyDraw);
        for (int i = 0; i < 8; ++i) {
            const double a = i * 0.785398;
            pts.push_back({{x + w / 2 + int(w / 2 * std::cos(a)), y + h / 2 + int(h / 2 * std::sin(a))},
                           i == 0 ? 6 : (s % 6 == 2 && i == 7 ? 3 : 2)});
        }
        break;
    case 4: // free polygon
        p->SetTypeDraw(TypeDraw::FreePolygon);
        pts = {{{x, y}, 6}, {{x + w, y + h / 3}, 2}, {{x + w / 2, y + h}, 2}, {{x, y}, 3}};
        break;
    default: // free-hand line
        p->SetTypeDraw(TypeDraw::Scribble);
        for (int i = 0; i < 40; ++i) pts.push_back({{x + i * w / 40, y + int(h / 2 * std::sin(i * 0.3))}, i ? 2 : 6});
        break;
    }
    setPoints(*p, pts);
    const short fill = short(s % 11);
    p->SetFillStyle(fill == 10 && s % 77 != 10 ? 0 : fill); // picture fills load a file: keep them rare
    p->SetFillColor((0x102030 * (s % 7 + 1)) & 0xFFFFFF);
    p->SetFillColor2(0xFF8040);
    p->SetGradient(short(s % 12));
    p->SetPattern(fill == 8 ? QStringLiteral("bench.bmp") : fill == 10 ? pictureFile : QString());
    p->SetForeColor(0x000000);
    p->SetDrawWidth(short(1 + s % 4));
    p->SetDrawStyle(short(s % 5));
    if (s % 10 == 0) p->SetBlend(128);
    p->MakeTransformation();
    return p;
}

// The record a shape class writes around a bare path's record, so that a
// drawing file of these shapes opens into the program's own shape classes.
inline QString shapeClassRecord(const PathShape& p)
{
    const QString inner = p.Serialization();
    switch (p.TypeDraw()) {
    case TypeDraw::PolyDraw: return inner;
    case TypeDraw::RectAngle: return QStringLiteral("RectAngle(  IsBox(False) ") + inner + u')';
    case TypeDraw::Ellipse: return QStringLiteral("Ellipse(  IsBox(False) ") + inner + u')';
    case TypeDraw::FreePolygon: return QStringLiteral("FreePolygon( IsClosed(True)") + inner + u')';
    case TypeDraw::Scribble: return QStringLiteral("Scribble(  IsBox(False) ") + inner + u')';
    default: return QStringLiteral("Picture(  IsBox(False) ") + inner + u')';
    }
}

// The whole mix as the record text of a root group, in shape-class records.
inline QString drawingRecord(int shapes, const QString& pictureFile)
{
    QString out = QStringLiteral("Scene(");
    for (int s = 0; s < shapes; ++s) out += QStringLiteral("\r\n  ") + shapeClassRecord(*makeShape(s, pictureFile));
    return out + QStringLiteral("\r\n  )");
}

inline std::shared_ptr<ShapeGroup> makeDrawing(int shapes, const QString& pictureFile)
{
    auto scene = std::make_shared<ShapeGroup>();
    for (int s = 0; s < shapes; ++s) scene->SceneObjects.Add(makeShape(s, pictureFile));
    return scene;
}

// The dense drawing of large fills: rectangles and ellipses 60 to 300 units
// across scattered over a 2000 x 1500 page, every one with a gradient fill
// (all twelve in turn) and a quarter of them blended, as a drawing file's
// text (page line and root group).
inline constexpr int kDensePageWidth = 2000;
inline constexpr int kDensePageHeight = 1500;
inline QString denseDrawingFileText(int shapes)
{
    QString out = QStringLiteral("Page (W(%1)  H(%2) C(16777215))\r\nScene(").arg(kDensePageWidth).arg(kDensePageHeight);
    std::uint32_t seed = 20261216;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    for (int s = 0; s < shapes; ++s) {
        auto p = std::make_shared<BenchPath>();
        const int w = 60 + next(241), h = 60 + next(241);
        const int x = next(kDensePageWidth - w), y = next(kDensePageHeight - h);
        std::vector<std::pair<QPoint, int>> pts;
        if (s % 2 == 0) {
            p->SetTypeDraw(TypeDraw::RectAngle);
            pts = {{{x, y}, 6}, {{x + w, y}, 2}, {{x + w, y + h}, 2}, {{x, y + h}, 2}, {{x, y}, 3}};
        } else {
            p->SetTypeDraw(TypeDraw::Ellipse);
            const int cx = x + w / 2, cy = y + h / 2, k = w / 4, l = h / 4;
            pts = {{{cx + w / 2, cy}, 6}, {{cx + w / 2, cy + l}, 4}, {{cx + k, cy + h / 2}, 4},
                   {{cx, cy + h / 2}, 4}, {{cx - k, cy + h / 2}, 4}, {{cx - w / 2, cy + l}, 4},
                   {{cx - w / 2, cy}, 4}, {{cx - w / 2, cy - l}, 4}, {{cx - k, cy - h / 2}, 4},
                   {{cx, cy - h / 2}, 4}, {{cx + k, cy - h / 2}, 4}, {{cx + w / 2, cy - l}, 4},
                   {{cx + w / 2, cy}, 4}, {{cx + w / 2, cy}, 3}};
        }
        setPoints(*p, pts);
        p->SetFillStyle(FillStyle::GradientFill);
        p->SetGradient(short(s % 12));
        p->SetFillColor(next(0x1000000));
        p->SetFillColor2(next(0x1000000));
        p->SetForeColor(next(0x1000000));
        p->SetDrawWidth(short(1 + s % 3));
        if (s % 4 == 0) p->SetBlend(short(64 + next(128)));
        p->MakeTransformation();
        out += QStringLiteral("\r\n  ") + shapeClassRecord(*p);
    }
    return out + QStringLiteral("\r\n  )\r\n");
}

// The pattern bitmap and the picture the fills load, written into the
// program folder (QUORVEL_PROGRAM_DIR) the drawing reads them from; gives
// the picture's path.
inline QString writeFillFiles(const QString& programDir)
{
    const QDir program(programDir);
    QDir().mkpath(program.filePath(QStringLiteral("Pattern")));
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? qRgb(200, 40, 40) : qRgb(255, 255, 255));
    tile.save(program.filePath(QStringLiteral("Pattern/bench.bmp")), "BMP");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    const QString pictureFile = program.filePath(QStringLiteral("picture.png"));
    picture.save(pictureFile);
    return pictureFile;
}

} // namespace benchdrawing
