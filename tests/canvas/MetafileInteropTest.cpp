// The exported metafile drawn by another program looks as the page does: a
// drawing with every fill style, dashed and wide pens, a curve, a text and a
// picture, exported to WMF, drawn by libwmf's wmf2gd and compared with the
// page rendered by the canvas itself, edges aside.
#include "CanvasFixture.h"
#include "support/ExternalTools.h"

#include "model/PathShape.h"
#include "platform/gdi/Picture.h"
#include "platform/sys/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

#include <climits>

using namespace canvastest;
using namespace testsupport;

namespace {

constexpr int kBlack = 0x000000;

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A path of the kind through (x, y, type) points, styled.
std::shared_ptr<PathShape> addPath(int kind, const std::vector<std::tuple<int, int, int>>& pts)
{
    auto p = std::make_shared<PathShape>();
    p->SetTypeDraw(kind);
    p->SetNumPoints(int(pts.size()));
    int i = 1;
    for (auto [x, y, t] : pts) {
        p->SetX(i, float(x));
        p->SetY(i, float(y));
        p->SetTypePoint(i, short(t));
        ++i;
    }
    p->SetForeColor(kBlack);
    p->SetDrawWidth(1);
    p->SetFillStyle(FillStyle::Transparent);
    p->SetFillMode(FillMode::Alternate);
    p->MakeTransformation();
    Document::TheScene->SceneObjects.Add(p);
    return p;
}

std::shared_ptr<PathShape> addBox(int l, int t, int r, int b, int kind = TypeDraw::RectAngle)
{
    return addPath(kind, {{l, t, 6}, {r, t, 2}, {r, b, 2}, {l, b, 2}, {l, t, 3}});
}

std::shared_ptr<PathShape> addEllipse(int cx, int cy, int rx, int ry)
{
    const int kx = int(rx * 0.5523), ky = int(ry * 0.5523);
    return addPath(TypeDraw::Ellipse, {{cx + rx, cy, 6},       {cx + rx, cy + ky, 4}, {cx + kx, cy + ry, 4},
                                       {cx, cy + ry, 4},       {cx - kx, cy + ry, 4}, {cx - rx, cy + ky, 4},
                                       {cx - rx, cy, 4},       {cx - rx, cy - ky, 4}, {cx - kx, cy - ry, 4},
                                       {cx, cy - ry, 4},       {cx + kx, cy - ry, 4}, {cx + rx, cy - ky, 4},
                                       {cx + rx, cy, 4},       {cx + rx, cy, 3}});
}

// The outline of a text as the text tool traces it: moves, lines and curves,
// each figure closed on its last point.
std::shared_ptr<PathShape> addText(const QString& text, int x, int baseline, int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    QPainterPath outline;
    outline.addText(QPointF(x, baseline), font, text);
    std::vector<std::tuple<int, int, int>> pts;
    std::size_t figure = 0;
    auto close = [&] {
        if (!pts.empty() && pts.size() - 1 > figure && std::get<0>(pts.back()) == std::get<0>(pts[figure]) &&
            std::get<1>(pts.back()) == std::get<1>(pts[figure]))
            std::get<2>(pts.back()) |= 1;
    };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const auto e = outline.elementAt(i);
        const int ex = qRound(e.x), ey = qRound(e.y);
        if (e.isMoveTo()) {
            close();
            figure = pts.size();
            pts.emplace_back(ex, ey, 6);
        } else if (e.isLineTo()) {
            pts.emplace_back(ex, ey, 2);
        } else if (e.isCurveTo()) {
            pts.emplace_back(ex, ey, 4);
        } else {
            pts.emplace_back(ex, ey, 4);
        }
    }
    close();
    return addPath(TypeDraw::Text, pts);
}

class MetafileInteropTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        Document::TheScene->SceneObjects.Clear();

        // The pattern of fill style 8, in the program's own folder.
        const QString patterns =
            platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
        QDir().mkpath(patterns);
        QImage pattern(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
        pattern.save(patterns + QStringLiteral("/check.bmp"), "BMP");
        // The picture of the picture fill and of the picture shape.
        picture = QImage(9, 6, QImage::Format_RGB32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) picture.setPixel(x, y, qRgb(20 + 25 * x, 230 - 30 * y, 120));
        picture.save(path(QStringLiteral("tile.png")));

        // Top row: every fill style in a box.
        const short fills[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (int k = 0; k < 10; ++k) {
            auto b = addBox(10 + 48 * k, 10, 50 + 48 * k, 60);
            b->SetFillStyle(fills[k]);
            b->SetFillColor(0x2080E0);
            b->SetFillColor2(0xE02080);
            b->SetGradient(1);
            b->SetPattern(fills[k] == 8 ? QStringLiteral("check.bmp") : path(QStringLiteral("tile.png")));
        }
        // Middle rows: every dash style, one unit wide and six.
        for (int s = 0; s <= 4; ++s) {
            for (int w : {1, 6}) {
                auto l = addPath(TypeDraw::Polyline, {{12 + 96 * s, w == 1 ? 75 : 95, 6}, {92 + 96 * s, w == 1 ? 75 : 95, 2}});
                l->SetDrawStyle(short(s));
                l->SetDrawWidth(short(w));
                l->SetForeColor(0x006000);
            }
        }
        // Bottom row: a gradient ellipse, a wide open curve, a filled text and a picture.
        auto e = addEllipse(55, 155, 45, 35);
        e->SetFillStyle(FillStyle::GradientFill);
        e->SetFillColor(0x00C0FF);
        e->SetFillColor2(0x800000);
        e->SetGradient(0);
        auto c = addPath(TypeDraw::PolyDraw, {{110, 190, 6}, {130, 100, 4}, {180, 220, 4}, {200, 120, 4}});
        c->SetDrawWidth(4);
        c->SetForeColor(0x0000C0);
        auto t = addText(QStringLiteral("Quorvel"), 210, 175, 40);
        t->SetFillStyle(FillStyle::Solid);
        t->SetFillColor(0x00A0A0);
        auto p = addBox(380, 120, 490, 190, TypeDraw::Picture);
        p->SetPicture(platform::gdi::Picture::fromImage(picture));
        canvas->Redraw();
    }

    QImage picture;
};

} // namespace

TEST_F(MetafileInteropTest, LibwmfDrawsTheExportAsThePageShowsIt)
{
    QString wmf2gd;
    ASSERT_TRUE(installed("wmf2gd", "libwmf-bin", wmf2gd));
    prompter->strict = false;
    const QString wmf = path(QStringLiteral("page.wmf")), png = path(QStringLiteral("page.png"));
    ASSERT_TRUE(canvas->FileExport(wmf));
    ASSERT_TRUE(canvas->FileExportBitmap(png));
    const QString drawn = path(QStringLiteral("drawn.png"));
    QString error;
    const QImage theirs = drawnByWmf2gd(wmf2gd, wmf, drawn, kPageW, kPageH, &error);
    const QImage ours = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(theirs.isNull()) << error.toStdString();
    if (qEnvironmentVariableIsSet("QUORVEL_KEEP_INTEROP")) {
        theirs.save(QString::fromLocal8Bit(qgetenv("QUORVEL_KEEP_INTEROP")) + QStringLiteral("/libwmf.png"));
        ours.save(QString::fromLocal8Bit(qgetenv("QUORVEL_KEEP_INTEROP")) + QStringLiteral("/page.png"));
        QFile::copy(wmf, QString::fromLocal8Bit(qgetenv("QUORVEL_KEEP_INTEROP")) + QStringLiteral("/page.wmf"));
    }

    // libwmf draws the drawn part of a plain metafile only, one unit a pixel:
    // the box of what the page shows inside its frame.
    QRect box;
    for (int y = 1; y < kPageH - 1; ++y)
        for (int x = 1; x < kPageW - 1; ++x)
            if (ours.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    ASSERT_LE(std::abs(theirs.width() - box.width()), 2);
    ASSERT_LE(std::abs(theirs.height() - box.height()), 2);
    // Away from edges (where the page's colour changes by more than a
    // gradient's step within two pixels), every pixel as on the page.
    std::vector<QPoint> flat;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb here = ours.pixel(x, y);
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx)
                    edge = distance(ours.pixel(std::clamp(x + dx, 0, kPageW - 1), std::clamp(y + dy, 0, kPageH - 1)), here) > 24;
            if (!edge) flat.emplace_back(x, y);
        }
    }
    EXPECT_GT(int(flat.size()), box.width() * box.height() / 2);
    // Where libwmf's crop puts the picture may be a pixel off: the best fit of
    // a few offsets.
    QPoint shift;
    int differing = INT_MAX;
    for (int oy = -2; oy <= 2; ++oy) {
        for (int ox = -2; ox <= 2; ++ox) {
            int n = 0;
            for (const QPoint& p : flat) {
                const QPoint q = p - box.topLeft() + QPoint(ox, oy);
                n += !theirs.rect().contains(q) || distance(theirs.pixel(q), ours.pixel(p)) > 10;
            }
            if (n < differing) differing = n, shift = QPoint(ox, oy);
        }
    }
    EXPECT_LE(differing, int(flat.size()) / 100) << differing << " of " << flat.size();
    auto theirsAt = [&](int x, int y) {
        return theirs.pixel(std::clamp(x - box.left() + shift.x(), 0, theirs.width() - 1),
                            std::clamp(y - box.top() + shift.y(), 0, theirs.height() - 1));
    };

    // Each fill at the middle of its box.
    // libwmf resamples every bitmap, even one it draws at its own size (its
    // cells come out a pixel larger or smaller here and there, their edges
    // smoothed): inside a picture its colour is one of the page's within two
    // pixels of the point, or between them (0 when it is).
    auto nearby = [&](int x, int y) {
        const QRgb c = theirsAt(x, y);
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb o = ours.pixel(x + dx, y + dy);
                const int v[3] = {qRed(o), qGreen(o), qBlue(o)};
                for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
            }
        }
        const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
        int worst = 0;
        for (int i = 0; i < 3; ++i) worst = std::max({worst, lo[i] - v[i], v[i] - hi[i]});
        return worst;
    };
    for (int k : {0, 7, 8, 9}) {
        SCOPED_TRACE(testing::Message() << "box " << k);
        const int x = 30 + 48 * k;
        for (int y : {20, 35, 50}) EXPECT_LE(nearby(x, y), 10) << y;
    }
    for (int y : {125, 155, 185}) EXPECT_LE(nearby(55, y), 10) << "gradient ellipse at " << y;
    for (int y : {130, 155, 180}) EXPECT_LE(nearby(435, y), 10) << "picture at " << y;
    // The wide dashes: as many, where the page has them.
    auto runs = [&](auto pixel, int y, int x0, int x1) {
        std::vector<int> starts;
        bool inside = false;
        for (int x = x0; x < x1; ++x) {
            const bool ink = distance(pixel(x, y), qRgb(255, 255, 255)) > 64;
            if (ink && !inside) starts.push_back(x);
            inside = ink;
        }
        return starts;
    };
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(testing::Message() << "dash style " << s);
        const int x0 = 8 + 96 * s, x1 = 98 + 96 * s;
        const auto page = runs([&](int x, int y) { return ours.pixel(x, y); }, 95, x0, x1);
        const auto file = runs(theirsAt, 95, x0, x1);
        ASSERT_GT(page.size(), 1u);
        ASSERT_EQ(file.size(), page.size());
        for (std::size_t i = 0; i < page.size(); ++i) EXPECT_NEAR(file[i], page[i], 2);
    }
}
