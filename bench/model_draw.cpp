// A large drawing of mixed shapes and fills: one full redraw through the
// group on a drawing surface, and its record text written and read back.
// Writing and reading must grow linearly with the drawing (1,000 against
// 10,000 shapes), and an undo snapshot must cost no more than one write.
#include "model/ModZorvan.h"
#include "model/zrvDraw.h"
#include "model/zrvScene.h"
#include "model/zrvStuff.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;

// Reads path records back as plain paths, as the shape classes would hold
// them; a general path's record carries its inner item twice.
class BenchPath : public zrvDraw {
public:
    void SetSerialization(const QString& text) override
    {
        QStringView rest = text;
        if (rest.startsWith(u"PolyDraw(")) {
            QStringView name, value;
            zrvStuff::ParseToken(rest, name, value);
            ReadRecord(value);
        } else {
            ReadRecord(rest);
        }
    }
};

void setPoints(zrvDraw& p, const std::vector<std::pair<QPoint, int>>& pts)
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
std::shared_ptr<zrvDraw> makeShape(int s, const QString& pictureFile)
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

std::shared_ptr<zrvScene> makeDrawing(int shapes, const QString& pictureFile)
{
    auto scene = std::make_shared<zrvScene>();
    for (int s = 0; s < shapes; ++s) scene->SceneObjects.Add(makeShape(s, pictureFile));
    return scene;
}

// Best of a few runs, in milliseconds.
double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

struct RecordTimes {
    double write = 0, read = 0, snapshot = 0;
    qsizetype chars = 0;
    int readBack = 0;
};

RecordTimes measureRecords(int shapes, const QString& pictureFile)
{
    RecordTimes out;
    auto scene = makeDrawing(shapes, pictureFile);
    QString text;
    out.write = bestOf(5, [&] {
        text.clear();
        text = scene->Serialization();
    });
    out.chars = text.size();
    const QString inner = text.mid(6, text.size() - 7); // inside "Scene(" ... ")"
    out.read = bestOf(5, [&] {
        zrvScene back;
        back.SetSerialization(inner);
        out.readBack = back.SceneObjects.Count();
    });
    // Each push starts from a fresh history, made (and the last one freed)
    // outside the timing.
    ModZorvan::TheScene = scene;
    out.snapshot = 1e300;
    for (int r = 0; r < 5; ++r) {
        ModZorvan::UndoList = std::make_shared<Collection<QString>>();
        ModZorvan::UndoIndex = 0;
        QElapsedTimer t;
        t.start();
        ModZorvan::SaveUndoState();
        out.snapshot = std::min(out.snapshot, t.nsecsElapsed() / 1e6);
    }
    ModZorvan::UndoList.reset();
    ModZorvan::TheScene.reset();
    return out;
}

double mbPerSecond(qsizetype chars, double ms)
{
    return ms > 0 ? chars / 1e6 / (ms / 1e3) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pattern bitmaps and the picture fill come from a folder of our own.
    QTemporaryDir program;
    qputenv("QUORVEL_PROGRAM_DIR", program.path().toLocal8Bit());
    QApplication app(argc, argv);
    QDir().mkpath(program.filePath("Pattern"));
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, (i % 3) ? qRgb(200, 40, 40) : qRgb(255, 255, 255));
    tile.save(program.filePath("Pattern/bench.bmp"), "BMP");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    const QString pictureFile = program.filePath("picture.png");
    picture.save(pictureFile);

    zrvScene::SetShapeFactory([](QStringView) -> zrvScene::ShapePtr { return std::make_shared<BenchPath>(); });
    ModZorvan::ZoomFactor = 1;
    ModZorvan::ViewXmin = 0;
    ModZorvan::ViewYmin = 0;
    ModZorvan::ViewXmax = kPageWidth;
    ModZorvan::ViewYmax = kPageHeight;

    // ---- Redraw
    constexpr int shapes = 10000;
    auto scene = makeDrawing(shapes, pictureFile);
    platform::Surface pic;
    pic.resize(kPageWidth, kPageHeight);
    pic.SetAutoRedraw(true);
    pic.SetBackColor(0xFFFFFF);
    pic.Scale(0, 0, kPageWidth, kPageHeight);
    const double redraw = bestOf(3, [&] {
        pic.Cls();
        scene->Draw(&pic, true);
    });
    std::printf("model_draw: %d shapes (rectangles, ellipses, general paths, polygons, free-hand lines;\n"
                "            every fill style, every tenth shape blended)\n",
                shapes);
    std::printf("  redraw through zrvScene::Draw  %9.1f ms  (%.1f us per shape)\n", redraw, redraw * 1e3 / shapes);

    // ---- Record text
    const RecordTimes small = measureRecords(1000, pictureFile);
    const RecordTimes large = measureRecords(shapes, pictureFile);
    const RecordTimes larger = measureRecords(2 * shapes, pictureFile);
    std::printf("  record text                    %9.2f MB (%lld characters)\n", large.chars / 1e6,
                static_cast<long long>(large.chars));
    std::printf("  write                          %9.1f ms  %8.1f MB/s\n", large.write,
                mbPerSecond(large.chars, large.write));
    std::printf("  read                           %9.1f ms  %8.1f MB/s  (%d shapes back)\n", large.read,
                mbPerSecond(large.chars, large.read), large.readBack);
    std::printf("  undo snapshot                  %9.1f ms  (%.2f x one write)\n", large.snapshot,
                large.write > 0 ? large.snapshot / large.write : 0);
    std::printf("  10,000 vs 1,000 shapes         write x%.2f  read x%.2f  (text x%.2f; linear is x10)\n",
                small.write > 0 ? large.write / small.write : 0, small.read > 0 ? large.read / small.read : 0,
                small.chars > 0 ? double(large.chars) / small.chars : 0);

    std::printf("  20,000 vs 10,000 shapes        write x%.2f  read x%.2f  (text x%.2f; linear is x2)\n",
                large.write > 0 ? larger.write / large.write : 0, large.read > 0 ? larger.read / large.read : 0,
                large.chars > 0 ? double(larger.chars) / large.chars : 0);

    const bool ok = large.readBack == shapes && small.readBack == 1000 && larger.readBack == 2 * shapes;
    return ok ? 0 : 1;
}
