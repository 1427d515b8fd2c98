// Crafted files of about 1 MB for every reader of outside data, each opened
// once as the program opens it (a drawing with its first undo snapshot, a
// picture file at its own size), in a process of its own on one core, with
// the time it took and the memory it added at its peak (resident, above the
// process after start-up):
//   bench_hostile_inputs            every case, one line each
//   bench_hostile_inputs NAME       one case (what the table runs)
//   bench_hostile_inputs NAME BYTES a picture case at that size
//   bench_hostile_inputs --grow NAME  a picture case from 1 MB, doubling
//                                   up to 512 MB while a run takes < 60 s
//   bench_hostile_inputs --linear NAME  a picture case at 128 KB, 256 KB,
//                                   512 KB and 1 MB
//   bench_hostile_inputs --list     every case by kind, and the largest size
// and drawings crafted at any size, opened through the canvas (see the
// blocks below).
// The goal: every case opens or is refused within a second and 100 MB.
#include "fuzz/Harnesses.h"

#include "bench/BenchDrawing.h"
#include "bench/CanvasOpen.h"

#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/WorldMapping.h"
#include "model/ShapeGroup.h"
#include "services/Base64.h"
#include "panels/FontFileInfo.h"
#include "panels/PaletteFiles.h"
#include "platform/Runtime.h"
#include "platform/gdi/Region.h"
#include "platform/imaging/Imaging.h"
#include "platform/rt/Cp1252.h"
#include "platform/ui/Surface.h"
#include "tests/platform/WmfTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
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

// ---- Embedded pictures: drawings of pictures that are tiny as text and
// 16 million pixels each once decoded. The pictures of one reading share a
// pixel budget; these cases open such drawings, and paste them, at a fixed
// count of pictures and as a flood of them at any size.

// A white 4096 x 4096 picture (the most one picture may have) as a PNG of
// about 7 KB: one bit a pixel, compressed as far as the writer goes.
QByteArray hugeFlatPng()
{
    QImage image(4096, 4096, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // the smallest file
    writer.write(image);
    return bytes;
}

// A picture shape's record holding the picture; `tag` bytes after the
// PNG's end make each block's text differ while the picture stays the same.
QByteArray pictureRecord(const QByteArray& png, qint64 tag)
{
    QByteArray bytes = png;
    if (tag >= 0) bytes += QByteArray::number(tag);
    return "Picture(  IsBox(False) Picture( TypeDraw(10) NumPoints(5)\r\n X(0) Y(0) P(6) X(4096) Y(0) P(2) "
           "X(4096) Y(4096) P(2) X(0) Y(4096) P(2) X(0) Y(0) P(3)\r\n Image (\r\n" +
           Base64::EncodeBase64(bytes).toLatin1() + "\r\n )))\r\n  ";
}

// The shapes' records: `count` pictures, or (count 0) as many as fit in `size`
// bytes; each a different text unless `same`.
QByteArray pictureRecords(int count, qsizetype size, bool same)
{
    static const QByteArray png = hugeFlatPng();
    QByteArray out;
    for (qint64 i = 0; count ? i < count : true; ++i) {
        const QByteArray record = pictureRecord(png, same ? -1 : i);
        if (!count && out.size() + record.size() + 64 > size) break;
        out += record;
    }
    return out;
}

QByteArray pictureDrawing(int count, qsizetype size, bool same)
{
    return page() + pictureRecords(count, size, same) + ")";
}

// ---- Saved paths: an enhanced metafile of 2048 x 2048 pixels that opens a
// path, fills half its size with one polyline of 16-bit points into it,
// then saves the context and lines on to a point, again and again to the
// end, and strokes the path. Each save keeps the path as it stands and the
// line after it changes it: were the save to keep a copy, the work and the
// memory would grow with the square of the file.
//   bench_hostile_inputs --linear NAME   an emf-saved-path case at 128 KB,
//                                        256 KB, 512 KB and 1 MB
QByteArray savedPathEmf(qsizetype size)
{
    const int frame = 2048 * 2540 / 96 + 1; // 0.01 mm
    wmftest::EmfBuilder b(frame, frame, 1);
    b.record(59, {});         // BEGINPATH
    b.record(27, {0, 1000}); // MOVETOEX
    // Short steps along a zig-zag, so that stroking it costs little.
    const qsizetype n = std::max<qsizetype>(1, (size / 2 - 200) / 4);
    QByteArray points;
    points.reserve(n * 4);
    for (qsizetype i = 0; i < n; ++i) {
        wmftest::put16(points, int(i % 2048));
        wmftest::put16(points, 1000 + int(i % 2) * 8);
    }
    b.record(89, {0, 992, 2047, 1008, n}, points); // POLYLINETO16
    const qsizetype pairs = std::max<qsizetype>(0, (size - 200 - n * 4) / 24);
    for (qsizetype i = 0; i < pairs; ++i) {
        b.record(33, {});                                           // SAVEDC
        b.record(54, {int(i % 2048), 1020 + int(i % 2) * 8}); // LINETO
    }
    b.record(60, {});                  // ENDPATH
    b.record(64, {0, 992, 2047, 1028}); // STROKEPATH
    return b.bytes();
}

struct PictureCase {
    const char* name;
    const char* harness; // "drawing" (opened) or "paste" (pasted into a drawing)
    std::function<QByteArray(qsizetype size)> make;
};

const std::vector<PictureCase>& pictureCases()
{
    static const std::vector<PictureCase> all = {
        {"pictures-4-opened", "drawing", [](qsizetype) { return pictureDrawing(4, 0, false); }},
        {"pictures-16-opened", "drawing", [](qsizetype) { return pictureDrawing(16, 0, false); }},
        {"pictures-4-pasted", "paste", [](qsizetype) { return pictureRecords(4, 0, false); }},
        {"pictures-16-pasted", "paste", [](qsizetype) { return pictureRecords(16, 0, false); }},
        {"pictures-flood-opened", "drawing", [](qsizetype size) { return pictureDrawing(0, size, false); }},
        {"pictures-flood-pasted", "paste", [](qsizetype size) { return pictureRecords(0, size, false); }},
        {"pictures-same-opened", "drawing", [](qsizetype size) { return pictureDrawing(0, size, true); }},
        // Not a file: the memory of the budget's pixels allocated and written
        // once, what the machine itself takes for it.
        {"reference-budget-touched", "touch", [](qsizetype) { return QByteArray(); }},
        // An enhanced metafile whose saves each keep the path it draws (see
        // savedPathEmf), `size` bytes of it imported as a file from the disk,
        // embedded in a drawing opened, and pasted.
        {"emf-saved-path-imported", "metafile-file", [](qsizetype size) { return savedPathEmf(size); }},
        {"emf-saved-path-opened", "drawing",
         [](qsizetype size) { return page() + pictureRecord(savedPathEmf(size), -1) + ")"; }},
        {"emf-saved-path-pasted", "paste", [](qsizetype size) { return pictureRecord(savedPathEmf(size), -1); }},
    };
    return all;
}

// ---- End of the embedded pictures' cases.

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

// A placeable metafile of 2048 x 2048 pixels with POLYLINE records of n
// points drawn with a pen `width` pixels wide: one, or as many as fit in
// `size` bytes.
QByteArray wmfLine(int n, int width, qsizetype size = 0)
{
    wmftest::WmfBuilder b;
    b.record(0x02FA, {0, width, 0, 0, 0}); // CREATEPENINDIRECT, black
    b.record(0x012D, {0});                 // SELECTOBJECT
    const QByteArray points = points16(n);
    const qsizetype count = std::max<qsizetype>(1, (size - 80) / (points.size() + 8));
    for (qsizetype i = 0; i < count; ++i) b.record(0x0325, {n}, points);
    return b.objects(1).placeable(0, 0, 2048, 2048, 96);
}

// An enhanced metafile of 2048 x 2048 pixels with POLYLINE16 records of n
// zig-zag points drawn with a geometric pen `width` pixels wide whose user
// style lays a dash and a gap of a pixel each: every dash is an outline of
// its own, as many as fit in `size` bytes.
QByteArray emfDotted(int n, int width, qsizetype size)
{
    const int frame = 2048 * 2540 / 96 + 1; // 0.01 mm
    constexpr std::int64_t kUserStyleGeometric = 0x00010007; // round ends and joins
    wmftest::EmfBuilder b(frame, frame, 2);
    b.record(95, {1, 0, 0, 0, 0, kUserStyleGeometric, width, 0, 0, 0, 2, 1, 1}); // EXTCREATEPEN
    b.record(37, {1});                                                         // SELECTOBJECT
    const QByteArray points = points16(n);
    const qsizetype count = std::max<qsizetype>(1, (size - 200) / (points.size() + 28));
    for (qsizetype i = 0; i < count; ++i) b.record(87, {0, 0, 2047, 2047, n}, points); // POLYLINE16
    return b.bytes();
}

// An enhanced metafile of 2048 x 2048 pixels of STRETCHDIBITS records in the
// halftone mode, each stretching a picture of 2 x 2 pixels to 10,000 x 10,000
// of which only the picture's corner shows, as many as fit in `size` bytes.
QByteArray emfHalftoneStretches(qsizetype size)
{
    const int frame = 2048 * 2540 / 96 + 1; // 0.01 mm
    wmftest::EmfBuilder b(frame, frame, 1);
    b.record(21, {4}); // SETSTRETCHBLTMODE: halftone
    QByteArray dib;
    for (std::int64_t v : {40, 2, 2}) wmftest::put32(dib, v);
    wmftest::put16(dib, 1);
    wmftest::put16(dib, 24);
    for (int i = 0; i < 6; ++i) wmftest::put32(dib, 0);
    dib += QByteArray::fromHex("0000ff00ff000000ff0000ffffff0000"); // two rows of two pixels, padded
    constexpr int kSide = 10000;
    const qsizetype count = std::max<qsizetype>(1, (size - 200) / (80 + dib.size()));
    for (qsizetype i = 0; i < count; ++i)
        b.record(81, {0, 0, 2047, 2047, 2048 - kSide, 2048 - kSide, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, kSide, kSide},
                 dib); // STRETCHDIBITS, SRCCOPY
    return b.bytes();
}

// A drawing on an 800 x 600 page with one solid-filled polygon, outlined
// `width` pixels wide, written by the program's own writer.
QByteArray drawing(int n, int width = 1)
{
    auto shape = std::make_shared<PathShape>();
    OneBasedArray<float> xs(n), ys(n);
    OneBasedArray<unsigned char> types(n);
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
    shape->SetDrawWidth(short(width));
    ShapeGroup scene;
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
        {"metafile-many-objects", "metafile",
         [] {
             wmftest::WmfBuilder b; // CreateBrushIndirect, none deleted: the table fills up
             for (int i = 0; i < (kSize - 100) / 14; ++i) b.record(0x02FC, {0, i & 0xFFFF, 0, 0});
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
        {"wmf-zigzag-line-1024-wide", "metafile", [] { return zigzag::wmfLine(1024, 3); }},
        {"wmf-zigzag-line-8192-wide", "metafile", [] { return zigzag::wmfLine(8192, 3); }},
        {"drawing-zigzag-16384-wide", "drawing-shown", [] { return zigzag::drawing(16384, 3); }},
        {"drawing-zigzag-65535-wide", "drawing-shown", [] { return zigzag::drawing(65535, 3); }},
        {"wmf-zigzag-lines-1mb-wide", "metafile", [] { return zigzag::wmfLine(1024, 3, kSize); }},
        {"emf-dotted-lines-1mb", "metafile", [] { return zigzag::emfDotted(64, 3, kSize); }},
        {"emf-halftone-stretches-1mb", "metafile", [] { return zigzag::emfHalftoneStretches(kSize); }},
        {"drawing-zigzag-1mb-wide", "drawing-shown", [] { return zigzag::drawing(int(kSize / 23), 3); }},
        {"drawing-zigzag-32mb-wide", "drawing-shown", [] { return zigzag::drawing(int(32 * kSize / 23), 3); }},
    };
    return all;
}

// Processor time of the process so far, in milliseconds.
long long cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000LL + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').front().toLong();
    return -1;
}

// The peak so far forgotten, so that what the crafting of a large input took
// does not hide what opening it takes; false where the system cannot.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Opens the bytes the way the program opens that kind of file.
void open(const std::string& kind, const QByteArray& bytes)
{
    try {
        if (kind == "drawing") {
            DrawingFile::Contents contents;
            if (!DrawingFile::Parse(platform::cp1252::decode(bytes), contents)) return;
            ShapeGroup scene;
            scene.SetSerialization(contents.SceneValue);
            scene.Serialization(); // the undo snapshot the opened drawing starts with
        } else if (kind == "drawing-shown") {
            // Opened and drawn once on its page at zoom 1, as the canvas shows it.
            DrawingFile::Contents contents;
            if (!DrawingFile::Parse(platform::cp1252::decode(bytes), contents)) return;
            ShapeGroup scene;
            scene.SetSerialization(contents.SceneValue);
            scene.Serialization();
            const int w = contents.Width.value_or(800), h = contents.Height.value_or(600);
            platform::Surface pic;
            pic.resize(w, h);
            pic.SetAutoRedraw(true);
            pic.SetBackColor(0xFFFFFF);
            pic.Scale(0, 0, w, h);
            Document::ZoomFactor = 1;
            Document::ViewXmin = 0;
            Document::ViewYmin = 0;
            Document::ViewXmax = w;
            Document::ViewYmax = h;
            scene.Draw(&pic, true);
        } else if (kind == "touch") {
            QImage pixels(8192, 8192, QImage::Format_RGB32);
            pixels.fill(Qt::white);
        } else if (kind == "paste") {
            // As the canvas pastes: the text read on its own, its shapes put
            // on top of the drawing, and the snapshot of the drawing.
            ShapeGroup pasted;
            pasted.SetSerialization(QString::fromLatin1(bytes));
            ShapeGroup drawing;
            for (const ShapeGroup::ShapePtr& s : pasted.SceneObjects) drawing.SceneObjects.Add(s);
            drawing.Serialization();
        } else if (kind == "base64") {
            PictureBlock::Decode(QString::fromLatin1(bytes));
        } else if (kind == "style") {
            PathShape path;
            path.SetSerialization(platform::cp1252::decode(bytes));
        } else if (kind == "palette") {
            PaletteFiles::ParsePalette(bytes, PaletteFiles::Reader::Strip);
        } else if (kind == "font") {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            FontFileInfo::ReadTables(buffer);
        } else if (kind == "image" || kind == "metafile") {
            platform::imaging::loadOnBackground(bytes, QStringLiteral("crafted"));
        } else if (kind == "metafile-file") {
            // Imported from a file on the disk, as the Import command does.
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("crafted.emf"));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return;
            out.close();
            platform::imaging::loadOnBackground(file);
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

int runOne(const char* name, const std::string& harness, const std::function<QByteArray()>& make)
{
    fuzz::Prepare();
    const QByteArray bytes = make();
    // The resident memory with the input made, and the peak from there on.
    const bool fromNow = resetPeak() && statusKb("VmRSS") >= 0;
    const long before = fromNow ? statusKb("VmRSS") : peakKb();
    const long long cpuBefore = cpuMs();
    QElapsedTimer t;
    t.start();
    open(harness, bytes);
    const qint64 ms = t.elapsed();
    // The processor time too: on a busy machine it is the steadier figure.
    const long long cpu = cpuMs() - cpuBefore;
    const long peak = fromNow ? statusKb("VmHWM") : peakKb();
    std::printf("%-28s %8lld bytes %7lld ms %7lld cpu ms %7ld MB\n", name, static_cast<long long>(bytes.size()),
                static_cast<long long>(ms), cpu, (peak - before) / 1024);
    std::fflush(stdout);
    std::_Exit(0); // see fuzz/make_seeds.cpp
}

// ---- Nesting: drawings crafted at any size -------------------------------
// 256 groups nested one in the other, as deep as a drawing may go, with the
// program's own shapes (or blanks) inside the innermost, beside the same
// shapes (blanks) without the groups: reading nested groups should cost what
// reading what they hold does. Each is crafted at 1 MB, then at twice the size and twice again while
// a size is read within 60 s, up to the largest file the program opens:
//   bench_hostile_inputs --grow       these cases alone
//   bench_hostile_inputs NAME BYTES   one of them at one size

struct SizedCase {
    const char* name;
    const char* harness;
    std::function<QByteArray(qsizetype)> make;
};

// Shapes as the program writes them, repeated to fill `size` bytes between
// `head` and `tail`; made in place, so that making them does not raise the
// peak that opening them is measured by.
QByteArray shapesBetween(const QByteArray& head, const QByteArray& tail, qsizetype size)
{
    static const QByteArray shapes = [] {
        const QByteArray seed = fuzz::Seeds("drawing").front().second;
        const QByteArray body = seed.mid(seed.indexOf("Scene(") + 6);
        return body.left(body.lastIndexOf(')')) + "\r\n";
    }();
    QByteArray out;
    out.reserve(size);
    out += head;
    while (out.size() + shapes.size() + tail.size() <= size) out += shapes;
    out += tail;
    return out;
}

QByteArray blanksBetween(const QByteArray& head, const QByteArray& tail, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    out += head;
    out.append(std::max<qsizetype>(size - head.size() - tail.size(), 0), ' ');
    out += tail;
    return out;
}

// Groups side by side, each holding one small ellipse, in the records the
// program writes, repeated to fill `size` bytes: what a group costs beside
// its shape.
QByteArray siblingGroup()
{
    const QByteArray ellipse = platform::cp1252::encode(benchdrawing::shapeClassRecord(*benchdrawing::makeShape(1, {})));
    return "\r\n  Scene(\r\n  " + ellipse + "\r\n  )";
}

QByteArray siblingGroups(qsizetype size)
{
    const QByteArray unit = siblingGroup();
    QByteArray out;
    out.reserve(size);
    out += page();
    while (out.size() + unit.size() + 1 <= size) out += unit;
    out += ")";
    return out;
}

const std::vector<SizedCase>& sizedCases()
{
    static const std::vector<SizedCase> all = {
        {"drawing-nested-256-shapes", "drawing",
         [](qsizetype size) { return shapesBetween(page() + QByteArray("Scene(").repeated(256), QByteArray(")").repeated(257), size); }},
        {"drawing-unnested-shapes", "drawing", [](qsizetype size) { return shapesBetween(page(), ")", size); }},
        // Blanks instead of shapes: what is left is the reading of the groups.
        {"drawing-nested-256-blanks", "drawing",
         [](qsizetype size) { return blanksBetween(page() + QByteArray("Scene(").repeated(256), QByteArray(")").repeated(257), size); }},
        {"drawing-unnested-blanks", "drawing",
         [](qsizetype size) { return blanksBetween(page() + "Ellipse()", ")", size); }},
        {"drawing-sibling-groups", "drawing", [](qsizetype size) { return siblingGroups(size); }},
    };
    return all;
}

// The largest size tried: just under the cap of a drawing file.
constexpr qsizetype kLargestSize = DrawingFile::MaxFileBytes - 4096;
constexpr qint64 kGrowWithinMs = 60000;

int runSized(const SizedCase& c, qsizetype size)
{
    fuzz::Prepare();
    const QByteArray bytes = c.make(size);
    const long before = peakKb();
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    const long long cpuBefore = (start.ru_utime.tv_sec + start.ru_stime.tv_sec) * 1000LL +
                                (start.ru_utime.tv_usec + start.ru_stime.tv_usec) / 1000;
    QElapsedTimer t;
    t.start();
    open(c.harness, bytes);
    const qint64 ms = t.elapsed();
    // The processor time too: on a busy machine it is the steadier figure.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const long long cpuMs = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000LL + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000 - cpuBefore;
    const long added = peakKb() - before;
    std::printf("%-28s %9lld bytes %7lld ms %7lld cpu ms %7ld MB %5.1f B/B\n", c.name, static_cast<long long>(bytes.size()),
                static_cast<long long>(ms), cpuMs, added / 1024, added * 1024.0 / double(bytes.size()));
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs each sized case at 1 MB and growing, each size in a process of its
// own on one core.
void growSized(const char* self)
{
    for (const SizedCase& c : sizedCases()) {
        for (qsizetype size = kSize;; size = std::min(2 * size, kLargestSize)) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QStringLiteral("0"), QString::fromLocal8Bit(self),
                                                QString::fromLatin1(c.name), QString::number(size)});
            const bool finished = p.waitForFinished(int(3 * kGrowWithinMs));
            if (!finished) {
                std::printf("%-28s %9lld bytes did not finish in 3 minutes\n", c.name, static_cast<long long>(size));
                p.kill();
                p.waitForFinished();
            }
            if (!finished || t.elapsed() > kGrowWithinMs || size == kLargestSize) break;
        }
    }
}

// ---- end of nesting ------------------------------------------------------


// ---- Large drawings opened through the canvas ----------------------------
// Drawings crafted at a size, written to a file and opened as the user opens
// one: through the canvas control in a window whose drawing surface is
// 1600 x 1000, until the page is shown (bench/CanvasOpen.h). So everything an
// open keeps is measured: the shapes, the first undo snapshot and what the
// drawing keeps for the next redraw (transformed points, runs, hit regions).
// Each is crafted at 1 MB, then at twice the size and twice again while a
// size opens within 60 s, up to the largest file the program opens; the file
// is made by a process of its own, so that making it raises no peak:
//   bench_hostile_inputs --grow-open          these cases alone
//   bench_hostile_inputs --open NAME BYTES    one of them at one size

struct OpenCase {
    const char* name;
    // Writes about `size` bytes of drawing file.
    std::function<void(qsizetype size, QIODevice& out)> make;
};

QByteArray bigPage()
{
    return "Page (W(794)  H(1123) C(16777215))\r\nScene(";
}

// The points of free-hand stroke k: a walk of short steps over the page, or,
// crossing, jumps from one side of the page to the other.
std::vector<QPoint> strokePoints(int k, int count, bool crossing)
{
    std::vector<QPoint> pts(static_cast<std::size_t>(count));
    quint32 r = 0x9E3779B9u * quint32(k + 1);
    int x = 40 + (k * 97) % 700, y = 40 + (k * 61) % 1040;
    for (int i = 0; i < count; ++i) {
        r = r * 1664525u + 1013904223u;
        if (crossing) {
            x = i % 2 ? 780 - int(r >> 24) : 10 + int(r >> 24);
            y = 10 + int((r >> 8) % 1100);
        } else {
            x = std::clamp(x + int((r >> 24) % 13) - 6, 0, 793);
            y = std::clamp(y + int((r >> 16) % 13) - 6, 0, 1122);
        }
        pts[std::size_t(i)] = QPoint(x, y);
    }
    return pts;
}

// Free-hand strokes of 65,536 points each (fewer in the last, so that the
// file comes close to the size), as the program writes them (or, terse, in
// the shortest text a reader takes: no blanks, no line breaks).
QByteArray strokeRecord(int k, int count, bool terse, bool crossing)
{
    const std::vector<QPoint> pts = strokePoints(k, count, crossing);
    QByteArray record;
    if (terse) {
        record = "PolyDraw(PolyDraw(NumPoints(" + QByteArray::number(count) + ")";
        for (int i = 0; i < count; ++i)
            record += "X(" + QByteArray::number(pts[std::size_t(i)].x()) + ")Y(" + QByteArray::number(pts[std::size_t(i)].y()) +
                      (i ? ")P(2)" : ")P(6)");
        record += "))";
    } else {
        PathShape p;
        p.SetTypeDraw(TypeDraw::PolyDraw);
        p.SetNumPoints(count);
        for (int i = 1; i <= count; ++i) {
            p.SetX(i, float(pts[std::size_t(i - 1)].x()));
            p.SetY(i, float(pts[std::size_t(i - 1)].y()));
            p.SetTypePoint(i, i == 1 ? 6 : 2);
        }
        p.SetDrawWidth(short(1 + k % 3));
        record = platform::cp1252::encode(p.Serialization());
    }
    return "\r\n  " + record;
}

void writeStrokes(qsizetype size, QIODevice& out, bool terse, bool crossing)
{
    constexpr int kPoints = 65536;
    qsizetype written = out.write(bigPage());
    for (int k = 0;; ++k) {
        QByteArray record = strokeRecord(k, kPoints, terse, crossing);
        const qsizetype room = size - written - 5;
        if (record.size() > room) {
            const int fewer = int(double(kPoints) * double(room) / double(record.size()) * 0.98);
            if (fewer < 2) break;
            record = strokeRecord(k, fewer, terse, crossing);
            if (record.size() > room) break;
        }
        written += out.write(record);
    }
    out.write("\r\n  )");
}

// The same record, or unit, again and again up to the size.
void writeRepeated(qsizetype size, QIODevice& out, const QByteArray& unit)
{
    qsizetype written = out.write(bigPage());
    QByteArray run;
    while (run.size() < (1 << 20) && run.size() + unit.size() <= size) run += unit;
    while (written + run.size() + 1 <= size) written += out.write(run);
    while (written + unit.size() + 1 <= size) written += out.write(unit);
    out.write(")");
}

// A path record of a box over the whole big page, with these style fields.
QByteArray pageBox(const QByteArray& style)
{
    return "PolyDraw(PolyDraw(" + style +
           "NumPoints(5)X(0)Y(0)P(6)X(794)Y(0)P(2)X(794)Y(1123)P(2)X(0)Y(1123)P(2)X(0)Y(0)P(3)))";
}

// A path record zig-zagging down the big page, 20 points from side to side,
// with these style fields.
QByteArray pageZigzag(const QByteArray& style)
{
    QByteArray record = "PolyDraw(PolyDraw(" + style + "NumPoints(20)";
    for (int i = 0; i < 20; ++i)
        record += "X(" + QByteArray::number(i % 2 ? 780 : 10) + ")Y(" + QByteArray::number(10 + i * 55) + ")P(" +
                  QByteArray(i ? "2" : "6") + ")";
    return record + "))";
}

// A fill with a gradient shaded by triangles, the dearest there is.
const QByteArray kGradientByTriangles = "FillColor(255)FillColor2(16711680)Gradient(3)FillStyle(9)";

const std::vector<OpenCase>& openCases()
{
    static const std::vector<OpenCase> all = {
        {"open-long-paths", [](qsizetype size, QIODevice& out) { writeStrokes(size, out, false, false); }},
        {"open-long-paths-terse", [](qsizetype size, QIODevice& out) { writeStrokes(size, out, true, false); }},
        {"open-page-crossing-paths", [](qsizetype size, QIODevice& out) { writeStrokes(size, out, false, true); }},
        {"open-mixed-shapes",
         [](qsizetype size, QIODevice& out) {
             // The mix of the drawing benchmarks, every shape another.
             const QString pictureFile =
                 QDir(qEnvironmentVariable("QUORVEL_PROGRAM_DIR")).filePath(QStringLiteral("picture.png"));
             qsizetype written = out.write(bigPage());
             for (int s = 0;; ++s) {
                 const QByteArray record =
                     "\r\n  " + platform::cp1252::encode(benchdrawing::shapeClassRecord(*benchdrawing::makeShape(s, pictureFile)));
                 if (written + record.size() + 5 > size) break;
                 written += out.write(record);
             }
             out.write("\r\n  )");
         }},
        // The drawing seeds' records (text, pictures, every shape class) in
        // 256 nested groups, and the same without them.
        {"open-nested-256-shapes",
         [](qsizetype size, QIODevice& out) {
             out.write(shapesBetween(bigPage() + QByteArray("Scene(").repeated(256), QByteArray(")").repeated(257), size));
         }},
        {"open-unnested-shapes",
         [](qsizetype size, QIODevice& out) { out.write(shapesBetween(bigPage(), ")", size)); }},
        {"open-empty-shapes", [](qsizetype size, QIODevice& out) { writeRepeated(size, out, "Ellipse()"); }},
        // Groups of one empty ellipse each: the most shapes, groups counted, a
        // byte of text makes.
        {"open-empty-groups", [](qsizetype size, QIODevice& out) { writeRepeated(size, out, "Scene(Ellipse())"); }},
        // Groups side by side, each holding one small ellipse (siblingGroup).
        {"open-sibling-groups", [](qsizetype size, QIODevice& out) { writeRepeated(size, out, siblingGroup()); }},
        // The same in the shortest records that read, about 100 bytes a group
        // where the program writes several hundred.
        {"open-compact-groups",
         [](qsizetype size, QIODevice& out) {
             writeRepeated(size, out,
                           "\r\n  Scene(Ellipse(Ellipse(NumPoints(4)X(100)Y(50)P(6)X(109)Y(44)P(4)X(109)Y(56)P(4)X(100)Y(50)P(4))))");
         }},
        {"open-page-tall-crosses",
         [](qsizetype size, QIODevice& out) {
             // Four-point paths whose two edges cross from corner to corner
             // of the page: a hit region of two runs a row, a rectangle
             // each, for 94 bytes of text.
             writeRepeated(size, out, "PolyDraw(PolyDraw(NumPoints(4)X(10)Y(10)P(6)X(780)Y(1110)P(2)X(10)Y(1110)P(2)X(780)Y(10)P(2)))");
         }},
        {"open-declared-points",
         [](qsizetype size, QIODevice& out) {
             // Counts far beyond the points given, with room enough in blanks
             // (before the one point given) for the reader to hold them all.
             writeRepeated(size, out, "PolyDraw(PolyDraw(NumPoints(65535)" + QByteArray(196605, ' ') + "X(1)))");
         }},
        {"open-page-gradients",
         [](qsizetype size, QIODevice& out) {
             // Boxes over the whole page filled with a gradient shaded by
             // triangles: each paints a picture of the page, 160 bytes.
             writeRepeated(size, out, pageBox(kGradientByTriangles));
         }},
        {"open-earning-gradients",
         [](qsizetype size, QIODevice& out) {
             // What draws the most paint for its size: half the file one
             // path of points at a corner, 12 bytes a point (the budget
             // grows the most for them), then gradient boxes over the page.
             const QByteArray box = pageBox(kGradientByTriangles);
             const qsizetype points = std::min<qsizetype>(size / 2 / 12, 1 << 30);
             qsizetype written = out.write(bigPage());
             written += out.write("PolyDraw(PolyDraw(NumPoints(" + QByteArray::number(points) + ")X(0)Y(0)P(6)");
             const QByteArray run = QByteArray("X(0)Y(0)P(2)").repeated(4096);
             qsizetype left = points - 1;
             for (; left >= 4096; left -= 4096) written += out.write(run);
             written += out.write(QByteArray("X(0)Y(0)P(2)").repeated(left)) + out.write("))");
             while (written + box.size() + 1 <= size) written += out.write(box);
             out.write(")");
         }},
        {"open-page-blends",
         [](qsizetype size, QIODevice& out) {
             // Filled boxes over the whole page blended with what lies
             // under them: each weighs the page's pixels back in, 140 bytes.
             writeRepeated(size, out, pageBox("FillColor(255)FillStyle(0)Blend(128)"));
         }},
        {"open-page-fills",
         [](qsizetype size, QIODevice& out) {
             // Boxes over the whole page in a solid fill: each writes the
             // page's pixels, 130 bytes.
             writeRepeated(size, out, pageBox("FillColor(255)FillStyle(0)"));
         }},
        {"open-page-pattern-fills",
         [](qsizetype size, QIODevice& out) {
             // The same boxes filled with the benchmark's 8 x 8 pattern: each
             // tiles the page's pixels, 150 bytes.
             writeRepeated(size, out, pageBox("FillStyle(8)Pattern(bench.bmp)"));
         }},
        {"open-stretched-pictures",
         [](qsizetype size, QIODevice& out) {
             // A picture of 2 x 2 pixels stretched over the page, again and
             // again: each page pixel is taken smoothly from it, 266 bytes.
             QImage tiny(2, 2, QImage::Format_RGB32);
             tiny.fill(qRgb(200, 30, 30));
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             tiny.save(&buffer, "png");
             writeRepeated(size, out,
                           "Picture(  IsBox(False) Picture( TypeDraw(10) NumPoints(5)\r\n X(0) Y(0) P(6) X(794) Y(0) P(2) "
                           "X(794) Y(1123) P(2) X(0) Y(1123) P(2) X(0) Y(0) P(3)\r\n Image (\r\n" +
                               Base64::EncodeBase64(png).toLatin1() + "\r\n )))\r\n  ");
         }},
        {"open-dotted-wide-lines",
         [](qsizetype size, QIODevice& out) {
             // Paths 3 units wide in the dotted style, zig-zagging across
             // the page: each dot is stroked as an outline of its own, some
             // 2,000 of them for 370 bytes of text.
             writeRepeated(size, out, pageZigzag("DrawWidth(3)DrawStyle(2)"));
         }},
        {"open-wide-zigzags",
         [](qsizetype size, QIODevice& out) {
             // The same zig-zags, solid and 200 units wide: each covers most
             // of the page with its segments' pixels, 370 bytes.
             writeRepeated(size, out, pageZigzag("DrawWidth(200)"));
         }},
    };
    return all;
}

// The core the opens are pinned to: QUORVEL_BENCH_CORE, or the first.
QString benchCore()
{
    const QString core = qEnvironmentVariable("QUORVEL_BENCH_CORE");
    return core.isEmpty() ? QStringLiteral("0") : core;
}

int makeOpenCase(const OpenCase& c, qsizetype size, const QString& file)
{
    fuzz::Prepare();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 2;
    c.make(size, out);
    out.close();
    std::_Exit(out.error() == QFileDevice::NoError ? 0 : 2);
}

int openCaseFile(const char* name, const QString& file)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    fuzz::Prepare();
    canvasopen::Window window;
    const canvasopen::Opened o = canvasopen::open(window, file);
    const qint64 bytes = QFileInfo(file).size();
    // Then a click left of the page's middle (between the shapes of the
    // crossing cases), as the selection tool takes it.
    const canvasopen::Clicked c = canvasopen::click(window, QPoint(canvasopen::kSurfaceW / 2 - 200, canvasopen::kSurfaceH / 2));
    std::printf("%-28s %9lld bytes %7.0f ms to answer, %7.0f ms whole, %7.0f cpu ms %7ld MB %5.1f B/B %8d shapes; "
                "click %5.0f ms %5ld MB%s; %lld messages\n",
                name, static_cast<long long>(bytes), o.answerMs, o.ms, o.cpuMs, o.addedKb / 1024,
                o.addedKb * 1024.0 / double(bytes), o.shapes, c.ms, c.addedKb / 1024, o.ok ? "" : " (refused)",
                static_cast<long long>(window.messages().requests.size()));
    std::fflush(stdout);
    std::_Exit(0);
}

// Each case at 1 MB and growing, each size made and opened by processes of
// their own, the open on one core.
void growOpen(const char* self)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    qputenv("QUORVEL_PROGRAM_DIR", program.toLocal8Bit());
    benchdrawing::writeFillFiles(program);
    const QString file = dir.filePath(QStringLiteral("crafted.qrvl"));
    for (const OpenCase& c : openCases()) {
        for (qsizetype size = kSize;; size = std::min(2 * size, kLargestSize)) {
            QProcess make;
            make.setProcessChannelMode(QProcess::ForwardedChannels);
            make.start(QString::fromLocal8Bit(self), {QStringLiteral("--make-open"), QString::fromLatin1(c.name),
                                                      QString::number(size), file});
            if (!make.waitForFinished(-1) || make.exitCode() != 0) {
                std::printf("%-28s %9lld bytes could not be made\n", c.name, static_cast<long long>(size));
                break;
            }
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral("taskset"), {QStringLiteral("-c"), benchCore(), QString::fromLocal8Bit(self),
                                                QStringLiteral("--open-file"), QString::fromLatin1(c.name), file});
            const bool finished = p.waitForFinished(int(3 * kGrowWithinMs));
            if (!finished) {
                std::printf("%-28s %9lld bytes did not finish in 3 minutes\n", c.name, static_cast<long long>(size));
                p.kill();
                p.waitForFinished();
            }
            QFile::remove(file);
            if (!finished || t.elapsed() > kGrowWithinMs || size == kLargestSize) break;
        }
    }
}

// ---- end of large drawings opened through the canvas ---------------------

int runOne(const Case& c)
{
    return runOne(c.name, c.harness, c.make);
}

// Runs this program on one case (and size) in a process of its own on one
// core, as the goal has it; false when it did not finish in `seconds`.
bool runPinned(const char* self, const QStringList& arguments, int seconds)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), QStringLiteral("0"), QString::fromLocal8Bit(self)} + arguments);
    if (!p.waitForFinished(seconds * 1000)) {
        std::printf("%-28s did not finish in %d s\n", qPrintable(arguments.first()), seconds);
        p.kill();
        p.waitForFinished();
        return false;
    }
    return true;
}

const PictureCase* pictureCase(const std::string& name)
{
    for (const PictureCase& c : pictureCases())
        if (name == c.name) return &c;
    return nullptr;
}

// A picture case at 128 KB, 256 KB, 512 KB and 1 MB: its time and memory
// should grow as its size does, no faster.
void linearPictureCase(const char* self, const PictureCase& c)
{
    for (qint64 size = kSize / 8; size <= kSize; size *= 2)
        runPinned(self, {QString::fromLatin1(c.name), QString::number(size)}, 120);
}

// A picture case at sizes doubling from 1 MB up to 512 MB, while each run
// takes less than a minute.
void growPictureCase(const char* self, const PictureCase& c)
{
    for (qint64 size = kSize; size <= (qint64(512) << 20); size *= 2) {
        QElapsedTimer t;
        t.start();
        if (!runPinned(self, {QString::fromLatin1(c.name), QString::number(size)}, 120) || t.elapsed() > 60000) break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        // Every case by kind, and the largest size, for bench/run_all.sh to
        // run each at the size its goal names without the growing runs.
        for (const Case& c : cases()) std::printf("one %s\n", c.name);
        for (const PictureCase& c : pictureCases()) std::printf("picture %s\n", c.name);
        for (const SizedCase& c : sizedCases()) std::printf("sized %s\n", c.name);
        for (const OpenCase& c : openCases()) std::printf("open %s\n", c.name);
        std::printf("largest %lld\n", static_cast<long long>(kLargestSize));
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--grow") {
        growSized(argv[0]);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--grow-open") {
        growOpen(argv[0]);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--make-open") {
        for (const OpenCase& c : openCases())
            if (std::string(c.name) == argv[2]) return makeOpenCase(c, qsizetype(std::atoll(argv[3])), QString::fromLocal8Bit(argv[4]));
        return 2;
    }
    if (argc == 4 && std::string(argv[1]) == "--open-file") return openCaseFile(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--open") {
        // One case at one size, made and opened in this process's children.
        for (const OpenCase& c : openCases()) {
            if (std::string(c.name) != argv[2]) continue;
            QTemporaryDir dir;
            const QString program = dir.filePath(QStringLiteral("program"));
            qputenv("QUORVEL_PROGRAM_DIR", program.toLocal8Bit());
            benchdrawing::writeFillFiles(program);
            const QString file = dir.filePath(QStringLiteral("crafted.qrvl"));
            if (QProcess::execute(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--make-open"), QString::fromLatin1(c.name),
                                                                   QString::fromLocal8Bit(argv[3]), file}) != 0)
                return 2;
            return QProcess::execute(QStringLiteral("taskset"), {QStringLiteral("-c"), benchCore(),
                                                                 QString::fromLocal8Bit(argv[0]), QStringLiteral("--open-file"),
                                                                 QString::fromLatin1(c.name), file});
        }
        std::fprintf(stderr, "no case %s\n", argv[2]);
        return 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--linear") {
        if (const PictureCase* c = pictureCase(argv[2])) {
            linearPictureCase(argv[0], *c);
            return 0;
        }
        std::fprintf(stderr, "no case %s\n", argv[2]);
        return 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--grow") {
        if (const PictureCase* c = pictureCase(argv[2])) {
            growPictureCase(argv[0], *c);
            return 0;
        }
        std::fprintf(stderr, "no growing case %s\n", argv[2]);
        return 2;
    }
    if (argc == 3) {
        for (const SizedCase& c : sizedCases())
            if (std::string(c.name) == argv[1]) return runSized(c, qsizetype(std::atoll(argv[2])));
    }
    if (argc == 2 || argc == 3) {
        if (argc == 2) {
            for (const Case& c : cases())
                if (std::string(c.name) == argv[1]) return runOne(c);
            for (const SizedCase& c : sizedCases())
                if (std::string(c.name) == argv[1]) return runSized(c, kSize);
        }
        if (const PictureCase* c = pictureCase(argv[1])) {
            const qsizetype size = argc == 3 ? qsizetype(std::atoll(argv[2])) : kSize;
            return runOne(c->name, c->harness, [c, size] { return c->make(size); });
        }
        std::fprintf(stderr, "no case %s\n", argv[1]);
        return 2;
    }
    std::printf("%-28s %14s %10s %14s %10s\n", "case", "size", "time", "cpu", "added");
    std::fflush(stdout);
    for (const Case& c : cases()) runPinned(argv[0], {QString::fromLatin1(c.name)}, 120);
    for (const PictureCase& c : pictureCases()) runPinned(argv[0], {QString::fromLatin1(c.name)}, 120);
    for (const PictureCase& c : pictureCases())
        if (std::string(c.name).starts_with("emf-saved-path"))
            runPinned(argv[0], {QString::fromLatin1(c.name), QString::number(kSize / 8)}, 120);
    growSized(argv[0]);
    growOpen(argv[0]);
    return 0;
}
