// Crafted files of about 1 MB for every reader of outside data, each opened
// once as the program opens it (a drawing with its first undo snapshot, a
// picture file at its own size), in a process of its own on one core, with
// the time it took and the memory it added at its peak (resident, above the
// process after start-up):
//   bench_hostile_inputs            every case, one line each
//   bench_hostile_inputs NAME       one case (what the table runs)
// The goal: every case opens or is refused within a second and 100 MB.
#include "fuzz/Harnesses.h"

#include "canvas/DrawingFile.h"
#include "model/ModZorvan.h"
#include "model/PictureBlock.h"
#include "model/WorldMapping.h"
#include "model/zrvDraw.h"
#include "model/zrvScene.h"
#include "panels/CFontPreview.h"
#include "panels/PaletteFiles.h"
#include "platform/Runtime.h"
#include "platform/gdi/Region.h"
#include "platform/imaging/Imaging.h"
#include "platform/rt/Cp1252.h"
#include "platform/ui/Surface.h"
#include "tests/platform/WmfTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kSize = 1 << 20;

QByteArray fill(const QByteArray& head, const QByteArray& unit, const QByteArray& tail = {})
{
    QByteArray out = head;
    while (out.size() + unit.size() + tail.size() <= kSize) out += unit;
    return out + tail;
}

QByteArray page()
{
    return "Page (W(800)  H(600) C(16777215))\r\nScene(";
}

QByteArray regionOf(const std::vector<QRect>& rects)
{
    QByteArray d(32, '\0');
    auto put = [](QByteArray& b, qint32 v) {
        char c[4];
        qToLittleEndian<qint32>(v, c);
        b.append(c, 4);
    };
    qToLittleEndian<qint32>(32, d.data());
    qToLittleEndian<qint32>(1, d.data() + 4);
    qToLittleEndian<qint32>(qint32(rects.size()), d.data() + 8);
    for (const QRect& r : rects) {
        put(d, r.left());
        put(d, r.top());
        put(d, r.left() + r.width());
        put(d, r.top() + r.height());
    }
    return d;
}

QByteArray flatPng(int w, int h)
{
    // One bit a pixel, so that making it costs little of the measured peak.
    QImage image(w, h, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// ---- Polygons of many edges ------------------------------------------------
// One polygon that zig-zags from the top edge of its picture or page to the
// bottom edge and back, n points across the whole width: every scan line
// crosses every edge, so the fill does edges x rows of work.
namespace zigzag {

std::pair<int, int> point(int i, int n, int width, int height)
{
    const int x = n > 1 ? int(std::int64_t(i) * (width - 1) / (n - 1)) : 0;
    return {x, i % 2 ? height - 1 : 0};
}

QByteArray points16(int n)
{
    QByteArray points;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = point(i, n, 2048, 2048);
        wmftest::put16(points, x);
        wmftest::put16(points, y);
    }
    return points;
}

// A placeable metafile of 2048 x 2048 pixels with POLYGON records of n
// points: one, or as many as fit in `size` bytes.
QByteArray wmf(int n, qsizetype size = 0)
{
    QByteArray out = wmftest::WmfBuilder().record(0x0324, {n}, points16(n)).placeable(0, 0, 2048, 2048, 96);
    // The record again and again before the end record, and the size in
    // words in the header (after the 22 bytes of the placeable one).
    const QByteArray record = out.mid(40, out.size() - 46), end = out.right(6);
    const qsizetype count = std::max<qsizetype>(1, (size - 46) / record.size());
    out.chop(6);
    out.reserve(40 + count * record.size() + 6);
    for (qsizetype i = 1; i < count; ++i) out += record;
    out += end;
    qToLittleEndian<quint32>(quint32((out.size() - 22) / 2), out.data() + 28);
    return out;
}

// An enhanced metafile of 2048 x 2048 pixels with POLYGON16 records of n
// points: one, or as many as fit in `size` bytes.
QByteArray emf(int n, qsizetype size = 0)
{
    const int frame = 2048 * 2540 / 96 + 1; // 0.01 mm
    QByteArray out = wmftest::EmfBuilder(frame, frame, 1).record(86, {0, 0, 2047, 2047, n}, points16(n)).bytes();
    // The record again and again before the end record, and the byte and
    // record counts in the header.
    const QByteArray record = out.mid(88, out.size() - 108), end = out.right(20);
    const qsizetype count = std::max<qsizetype>(1, (size - 108) / record.size());
    out.chop(20);
    out.reserve(88 + count * record.size() + 20);
    for (qsizetype i = 1; i < count; ++i) out += record;
    out += end;
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 48);
    qToLittleEndian<quint32>(quint32(count + 2), out.data() + 52);
    return out;
}

// A drawing on an 800 x 600 page with one solid-filled polygon, written by
// the program's own writer.
QByteArray drawing(int n)
{
    auto shape = std::make_shared<zrvDraw>();
    Array1<float> xs(n), ys(n);
    Array1<unsigned char> types(n);
    for (int i = 1; i <= n; ++i) {
        const auto [x, y] = point(i - 1, n, 800, 600);
        xs(i) = float(x);
        ys(i) = float(y);
        types(i) = i == 1 ? 6 : i == n ? 3 : 2; // the last point closes the figure
    }
    shape->NewPoint(n, xs, ys, types);
    shape->SetTypeDraw(TypeDraw::FreePolygon);
    shape->SetFillStyle(0);
    shape->SetFillColor(0xFF8000);
    zrvScene scene;
    scene.SceneObjects.Add(shape);
    // The free polygon's own record holds the path's record inside it.
    const QString path = shape->Serialization();
    const QString record = scene.Serialization().replace(path, "FreePolygon( IsClosed(True)" + path + ")");
    return DrawingFile::Compose(800, 600, 0xFFFFFF, record).toLatin1();
}

} // namespace zigzag

struct Case {
    const char* name;
    const char* harness;
    std::function<QByteArray()> make;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"drawing-nested-groups", "drawing", [] { return fill(page(), "Scene("); }},
        {"drawing-empty-point-counts", "drawing", [] { return fill(page(), "PolyDraw(PolyDraw(NumPoints(65535)))"); }},
        {"drawing-tiny-shapes", "drawing", [] { return fill(page(), "Ellipse()"); }},
        {"drawing-unclosed-items", "drawing", [] { return fill(page(), "Polygon(X("); }},
        {"drawing-real-shapes", "drawing",
         [] {
             const QByteArray seed = fuzz::Seeds("drawing").front().second;
             const QByteArray body = seed.mid(seed.indexOf("Scene(") + 6);
             return fill(page(), body.left(body.lastIndexOf(')')) + "\r\n", ")");
         }},
        {"base64-letters", "base64", [] { return fill({}, "QUJD"); }},
        {"style-point-items", "style", [] { return fill("NumPoints(65535)", "X(1)Y(2)P(6)"); }},
        {"style-matrix-words", "style", [] { return fill("Transformation(", "1e38 "); }},
        {"palette-commas", "palette", [] { return fill("JASC-PAL\r\n0100\r\n32767\r\n", ","); }},
        {"palette-blank-runs", "palette", [] { return fill("JASC-PAL\r\n0100\r\n32767\r\n1", " ", " 2 3\r\n"); }},
        {"palette-colour-lines", "palette", [] { return fill("JASC-PAL\r\n0100\r\n32767\r\n", "255 128 0\r\n"); }},
        {"font-shared-names", "font",
         [] {
             // 2700 name records that all point at one string of 30,000 bytes.
             auto be16 = [](QByteArray& b, int v) {
                 b.append(char((v >> 8) & 0xFF));
                 b.append(char(v & 0xFF));
             };
             const int records = 2700, length = 30000;
             QByteArray name;
             for (int v : {0, records, 6 + 12 * records}) be16(name, v);
             for (int i = 0; i < records; ++i)
                 for (int v : {3, 1, 1033, 4, length, 0}) be16(name, v);
             name += QByteArray(length, 'n');
             QByteArray head(54, '\0');
             head[12] = char(0x5F), head[13] = char(0x0F), head[14] = char(0x3C), head[15] = char(0xF5);
             QByteArray f;
             for (int v : {1, 0, 2, 32, 1, 0}) be16(f, v);
             const int at0 = 12 + 32, at1 = at0 + 56;
             f += "head";
             for (int v : {0, 0, 0, at0, 0, 54}) be16(f, v);
             f += "name";
             for (int v : {0, 0, (at1 >> 16), at1 & 0xFFFF, int(name.size()) >> 16, int(name.size()) & 0xFFFF}) be16(f, v);
             f += head + QByteArray(2, '\0') + name;
             return f + QByteArray(kSize - f.size(), 'x');
         }},
        {"image-large-flat-png", "image", [] { return flatPng(4096, 4096); }},
        {"image-huge-bmp-header", "image",
         [] {
             QByteArray bmp(54, '\0');
             bmp[0] = 'B', bmp[1] = 'M';
             qToLittleEndian<qint32>(40, bmp.data() + 14);
             qToLittleEndian<qint32>(60000, bmp.data() + 18);
             qToLittleEndian<qint32>(60000, bmp.data() + 22);
             qToLittleEndian<quint16>(1, bmp.data() + 26);
             qToLittleEndian<quint16>(24, bmp.data() + 28);
             return bmp + QByteArray(kSize - 54, '\x7f');
         }},
        {"metafile-huge-natural-size", "metafile",
         [] { return wmftest::WmfBuilder().record(0x041B, {30000, 30000, 0, 0}).placeable(0, 0, 32767, 32767, 1); }},
        {"metafile-many-full-fills", "metafile",
         [] {
             wmftest::WmfBuilder b; // PatBlt, PATCOPY, over the whole picture
             for (int i = 0; i < (kSize - 100) / 18; ++i) b.record(0x061D, {0x0021, 0x00F0, 30000, 30000, 0, 0});
             return b.placeable(0, 0, 30000, 30000, 1);
         }},
        {"metafile-many-texts", "metafile",
         [] {
             QByteArray text("Fuzz");
             wmftest::put16(text, 10);
             wmftest::put16(text, 10);
             wmftest::WmfBuilder b; // TextOut
             for (int i = 0; i < (kSize - 100) / 16; ++i) b.record(0x0521, {4}, text);
             return b.placeable(0, 0, 2000, 2000, 96);
         }},
        {"region-staircase", "region",
         [] {
             std::vector<QRect> r;
             for (int i = 0; i < 65000; ++i) r.emplace_back(2 * i, i, 1, 65000 - i);
             return regionOf(r);
         }},
        {"region-one-pixel-rows", "region",
         [] {
             std::vector<QRect> r;
             for (int y = 0; y < 32000; ++y) {
                 r.emplace_back(y % 7, y, 1, 1);
                 r.emplace_back(9, y, 1, 1);
             }
             return regionOf(r);
         }},
        {"settings-long-lines", "settings", [] { return fill("[Main]\nScaleMode=", "3", "\n"); }},
        {"settings-many-keys", "settings", [] { return fill("[MRU]\n", "k=v\n"); }},
        // ---- Polygons of many edges (see namespace zigzag) ----
        {"wmf-zigzag-1024", "metafile", [] { return zigzag::wmf(1024); }},
        {"wmf-zigzag-8192", "metafile", [] { return zigzag::wmf(8192); }},
        {"wmf-zigzag-32767", "metafile", [] { return zigzag::wmf(32767); }},
        {"emf-zigzag-1024", "metafile", [] { return zigzag::emf(1024); }},
        {"emf-zigzag-8192", "metafile", [] { return zigzag::emf(8192); }},
        {"emf-zigzag-32767", "metafile", [] { return zigzag::emf(32767); }},
        {"wmf-zigzags-1mb", "metafile", [] { return zigzag::wmf(1024, kSize); }},
        {"emf-zigzags-1mb", "metafile", [] { return zigzag::emf(1024, kSize); }},
        {"drawing-zigzag-16384", "drawing-shown", [] { return zigzag::drawing(16384); }},
        {"drawing-zigzag-65535", "drawing-shown", [] { return zigzag::drawing(65535); }},
        {"drawing-zigzag-1mb", "drawing-shown", [] { return zigzag::drawing(int(kSize / 23)); }},
        {"wmf-zigzags-512mb", "metafile", [] { return zigzag::wmf(1024, 512 * kSize); }},
        {"emf-zigzags-512mb", "metafile", [] { return zigzag::emf(1024, 512 * kSize); }},
        {"drawing-zigzag-112mb", "drawing-shown", [] { return zigzag::drawing(int(112 * kSize / 23)); }},
    };
    return all;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Opens the bytes the way the program opens that kind of file.
void open(const std::string& kind, const QByteArray& bytes)
{
    try {
        if (kind == "drawing") {
            DrawingFile::Contents contents;
            if (!DrawingFile::Parse(platform::cp1252::decode(bytes), contents)) return;
            zrvScene scene;
            scene.SetSerialization(contents.SceneValue);
            scene.Serialization(); // the undo snapshot the opened drawing starts with
        } else if (kind == "drawing-shown") {
            // Opened and drawn once on its page at zoom 1, as the canvas shows it.
            DrawingFile::Contents contents;
            if (!DrawingFile::Parse(platform::cp1252::decode(bytes), contents)) return;
            zrvScene scene;
            scene.SetSerialization(contents.SceneValue);
            scene.Serialization();
            const int w = contents.Width.value_or(800), h = contents.Height.value_or(600);
            platform::Surface pic;
            pic.resize(w, h);
            pic.SetAutoRedraw(true);
            pic.SetBackColor(0xFFFFFF);
            pic.Scale(0, 0, w, h);
            ModZorvan::ZoomFactor = 1;
            ModZorvan::ViewXmin = 0;
            ModZorvan::ViewYmin = 0;
            ModZorvan::ViewXmax = w;
            ModZorvan::ViewYmax = h;
            scene.Draw(&pic, true);
        } else if (kind == "base64") {
            PictureBlock::Decode(QString::fromLatin1(bytes));
        } else if (kind == "style") {
            zrvDraw path;
            path.SetSerialization(platform::cp1252::decode(bytes));
        } else if (kind == "palette") {
            PaletteFiles::ParsePalette(bytes, PaletteFiles::Reader::Strip);
        } else if (kind == "font") {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            CFontPreview::ReadTables(buffer);
        } else if (kind == "image" || kind == "metafile") {
            platform::imaging::loadOnBackground(bytes, QStringLiteral("crafted"));
        } else if (kind == "region") {
            platform::gdi::Region::fromRegionData(bytes);
        } else {
            for (const fuzz::Harness& h : fuzz::All())
                if (kind == h.name) h.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        }
    } catch (const platform::RuntimeError&) {
        // refused: as good as opened, for this measure
    }
}

int runOne(const Case& c)
{
    fuzz::Prepare();
    const QByteArray bytes = c.make();
    const long before = peakKb();
    QElapsedTimer t;
    t.start();
    open(c.harness, bytes);
    const qint64 ms = t.elapsed();
    std::printf("%-28s %8lld bytes %7lld ms %7ld MB\n", c.name, static_cast<long long>(bytes.size()),
                static_cast<long long>(ms), (peakKb() - before) / 1024);
    std::fflush(stdout);
    std::_Exit(0); // see fuzz/make_seeds.cpp
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2) {
        for (const Case& c : cases())
            if (std::string(c.name) == argv[1]) return runOne(c);
        std::fprintf(stderr, "no case %s\n", argv[1]);
        return 2;
    }
    std::printf("%-28s %14s %10s %10s\n", "case", "size", "time", "added");
    std::fflush(stdout);
    for (const Case& c : cases()) {
        // One core, as the goal has it.
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QStringLiteral("0"), QString::fromLocal8Bit(argv[0]),
                                            QString::fromLatin1(c.name)});
        if (!p.waitForFinished(120000)) {
            std::printf("%-28s did not finish in 2 minutes\n", c.name);
            p.kill();
            p.waitForFinished();
        }
    }
    return 0;
}
