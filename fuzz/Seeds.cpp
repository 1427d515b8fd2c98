// Seed inputs for the harnesses, written by the program's own writers so that
// the fuzzer starts from files the program really meets.
#include "fuzz/Harnesses.h"

#include "fuzz/DrawingSeeds.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "panels/PaletteFiles.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Region.h"
#include "platform/imaging/Imaging.h"
#include "platform/sys/Settings.h"
#include "platform/wmf/MetafileDC.h"
#include "services/Base64.h"
#include "tests/platform/WmfTestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace fuzz {

namespace {

using Seed = std::pair<QString, QByteArray>;

// A 7 by 5 picture whose every pixel differs, so each codec has real content to encode. At x 6, y
// 4 the pixel is red 180, green 200 and blue 480 & 255 = 224.
QImage smallImage()
{
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(30 * x, 50 * y, (x * y * 20) & 255));
    return image;
}

// Builds a path from the points with fixed colours. The first point gets type 6 and every later
// one type 2. OneBasedArray is indexed from 1, so the loop counter starts at 1 and ends at n.
std::shared_ptr<PathShape> path(int typeDraw, std::initializer_list<QPoint> points, int fillStyle = 1)
{
    auto p = std::make_shared<PathShape>();
    const int n = int(points.size());
    OneBasedArray<float> xs(n), ys(n);
    OneBasedArray<unsigned char> types(n);
    int i = 1;
    for (const QPoint& pt : points) {
        xs(i) = float(pt.x());
        ys(i) = float(pt.y());
        types(i) = i == 1 ? 6 : 2;
        ++i;
    }
    p->NewPoint(n, xs, ys, types);
    p->SetTypeDraw(typeDraw);
    p->SetFillStyle(short(fillStyle));
    p->SetForeColor(0x3366CC);
    p->SetFillColor(0x99CCFF);
    return p;
}

// The inner text of a record the program wrote.
QString innerOf(const QString& record)
{
    // ParseToken splits the first token of the record into name and value. Only the value is kept,
    // and whatever follows in rest is dropped.
    QStringView rest(record), name, value;
    RecordTokens::ParseToken(rest, name, value);
    return value.toString();
}

QByteArray latin1(const QString& s)
{
    return s.toLatin1();
}

std::vector<Seed> base64Seeds()
{
    std::vector<Seed> out;
    // One seed is a real picture block, so the decoded bytes reach the picture reader. The other
    // is valid Base64 whose content is plain text and no picture.
    out.emplace_back("seed-bmp", latin1(PictureBlock::Encode(platform::Picture::fromImage(smallImage()))));
    out.emplace_back("seed-text", latin1(Base64::EncodeBase64("Quorvel drawing")));
    return out;
}

std::vector<Seed> styleSeeds()
{
    std::vector<Seed> out;
    auto p = path(TypeDraw::Polygon, {{1, 2}, {30, 40}, {-5, 60}});
    // The matrix starts as identity and moves two entries to fractional values, so the written
    // matrix text is not the identity.
    Geometry::TransformMatrix m;
    Geometry::SetIdentity(m);
    m.M11 = 1.5f;
    m.M13 = -20.25f;
    p->AddTransformation(m);
    // The outer record is stripped, leaving the style items and matrix as the style harness takes
    // them.
    out.emplace_back("seed-path", latin1(innerOf(p->Serialization())));
    // The style of a default group, followed at once by the matrix text, as one input.
    out.emplace_back("seed-style", latin1(RecordTokens::WriteStyleText(ShapeGroup()) + RecordTokens::WriteMatrixText(m)));
    return out;
}

std::vector<Seed> paletteSeeds()
{
    std::vector<Seed> out;
    std::vector<int> colours;
    // The mask keeps each colour to 24 bits: for i = 15, 15 * 0x112233 = 0x10100FD, masked to
    // 0x0100FD.
    for (int i = 0; i < 16; ++i) colours.push_back((i * 0x112233) & 0xFFFFFF);
    out.emplace_back("seed-16", PaletteFiles::FormatPalette(colours));
    // An empty palette, so the reader also starts from a file with no colours.
    out.emplace_back("seed-0", PaletteFiles::FormatPalette({}));
    return out;
}

// The program writes no font files: a minimal one with the three tables the
// reader looks at, laid out as the format has them.
QByteArray fontFile()
{
    auto be16 = [](QByteArray& b, int v) {
        b.append(char((v >> 8) & 0xFF));
        b.append(char(v & 0xFF));
    };
    auto be32 = [&](QByteArray& b, std::uint32_t v) {
        be16(b, int(v >> 16));
        be16(b, int(v & 0xFFFF));
    };
    QByteArray head(54, '\0');
    head[12] = char(0x5F);
    head[13] = char(0x0F);
    head[14] = char(0x3C);
    head[15] = char(0xF5);
    QByteArray os2(88, '\0');
    os2[62] = 0;
    os2[63] = 0x21; // bold, italic
    const QByteArray family("Fuzz Sans"), style("Bold Italic");
    QByteArray name;
    // Name table header: format 0 and two records. Strings start at 6 + 2 * 12 = 30, after the
    // 6-byte header and two 12-byte records.
    be16(name, 0);
    be16(name, 2);
    be16(name, 6 + 2 * 12);
    // Each record is six 16-bit fields, ending in name id 1 or 2, string length and offset. The
    // family string sits at offset 0 and the style string right after it.
    for (int i = 0; i < 2; ++i) {
        be16(name, 1);
        be16(name, 0);
        be16(name, 0);
        be16(name, i + 1);
        be16(name, int(i == 0 ? family.size() : style.size()));
        be16(name, i == 0 ? 0 : int(family.size()));
    }
    name += family + style;

    QByteArray out;
    // Offset table: version, three tables, then 32, 1 and 16 as derived for three tables (16 times
    // the largest power of two not above 3, its log, and 3 * 16 - 32).
    be32(out, 0x00010000);
    be16(out, 3);
    be16(out, 32);
    be16(out, 1);
    be16(out, 16);
    // Tags are listed in byte order, since 'O' sorts before lower-case letters.
    const std::array<std::pair<const char*, const QByteArray*>, 3> tables{{{"OS/2", &os2}, {"head", &head}, {"name", &name}}};
    // Table data begins after the 12-byte header and three 16-byte directory entries, at 60.
    // Offsets then advance by sizes rounded up to 4. OS/2 (88) is at 60, head (54, padded to 56)
    // at 148, and name at 204.
    std::uint32_t at = 12 + 16 * 3;
    for (const auto& [tag, data] : tables) {
        out.append(tag, 4);
        // Checksums are written as zero.
        be32(out, 0);
        be32(out, at);
        be32(out, std::uint32_t(data->size()));
        at += std::uint32_t((data->size() + 3) & ~3);
    }
    // Each table is padded to a multiple of 4 so it lands at the offset its directory entry gave.
    for (const auto& [tag, data] : tables) {
        out += *data;
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

// Records a drawing through the program's metafile writer. The map mode, pens, brushes, shapes,
// text, a pattern brush and a stretched 7 by 5 bitmap give the reader many kinds of record.
QByteArray recordedMetafile()
{
    namespace gdi = platform::gdi;
    platform::wmf::MetafileDC dc;
    dc.setMapMode(gdi::mm::Anisotropic);
    dc.setWindowOrg(QPoint(0, 0));
    dc.setWindowExt(QSize(200, 100));
    dc.select(gdi::Pen::create(gdi::ps::Dash, 1, 0x0000FF));
    dc.select(gdi::Brush::hatch(2, 0x00FF00));
    dc.rectangle(10, 10, 90, 60);
    dc.ellipse(100, 10, 190, 90);
    const QPoint tri[] = {{20, 90}, {60, 70}, {80, 95}};
    dc.polygon(tri);
    dc.moveTo(QPoint(0, 0));
    dc.lineTo(QPoint(199, 99));
    dc.textOut(QPoint(30, 30), QStringLiteral("Fuzz"));
    dc.select(gdi::Brush::pattern(smallImage()));
    dc.fillRect(120, 60, 180, 95, gdi::Brush::pattern(smallImage()));
    dc.stretchDIBits(5, 65, 14, 10, 0, 0, 7, 5, smallImage(), true, gdi::rop::SrcCopy);
    return dc.data();
}

QByteArray enhancedMetafile()
{
    using wmftest::EmfBuilder;
    // The polygon's three vertices, each as two 32-bit values.
    QByteArray points;
    for (int v : {100, 100, 900, 200, 500, 800}) wmftest::put32(points, v);
    const QByteArray dib = wmftest::dib24(2, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
    QByteArray blit;
    for (int v : {0, 0, 0, 0}) wmftest::put32(blit, v); // bounds
    for (int v : {10, 10, 0, 0, 2, 2}) wmftest::put32(blit, v); // dest x, y; source x, y, w, h
    for (int v : {80, 40, 120, int(dib.size()) - 40, 0, 0xCC0020, 40, 30}) wmftest::put32(blit, v);
    // The stretch record's body is its fixed fields, then the bitmap's 40-byte header, then its
    // bits.
    const QByteArray header = dib.left(40), bits = dib.mid(40);
    return EmfBuilder(2000, 1500, 2)
        .record(39, {1, 0, 0x336699, 0}) // CreateBrushIndirect
        .record(37, {1})                  // SelectObject
        .record(3, {0, 0, 1000, 1000, 3}, points) // Polygon
        .record(81, {}, blit + header + bits) // StretchDIBits
        .bytes();
}

std::vector<Seed> imageSeeds()
{
    std::vector<Seed> out;
    // The temporary folder and the files in it are removed when the function returns, after their
    // bytes are read.
    QTemporaryDir dir;
    for (const char* ext : {"png", "gif", "jpg", "tif", "bmp"}) {
        const QString file = dir.filePath(QStringLiteral("seed.") + QLatin1String(ext));
        // An extension the save cannot write is skipped, so the image seeds hold only formats the
        // loaders can also produce.
        if (!platform::imaging::saveByExtension(smallImage(), file)) continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) out.emplace_back(QStringLiteral("seed-") + QLatin1String(ext), f.readAll());
    }
    // The image harness also takes metafiles, so the recorded one joins its seeds.
    out.emplace_back("seed-wmf", recordedMetafile());
    return out;
}

std::vector<Seed> metafileSeeds()
{
    std::vector<Seed> out;
    out.emplace_back("seed-recorded", recordedMetafile());
    out.emplace_back("seed-placeable", wmftest::WmfBuilder()
                                           .objects(1)
                                           .record(0x02FC, {0, 0x00FF, 0, 0}) // CreateBrushIndirect
                                           .record(0x012D, {0})               // SelectObject
                                           .record(0x041B, {80, 90, 10, 20})  // Rectangle
                                           .placeable(0, 0, 100, 120, 96));
    out.emplace_back("seed-emf", enhancedMetafile());
    return out;
}

std::vector<Seed> regionSeeds()
{
    using platform::gdi::Region;
    std::vector<Seed> out;
    // Each region is written by the program's own region writer. The ten-point star is a concave
    // outline, unlike the rectangle and ellipse.
    out.emplace_back("seed-rect", Region::rect(1, 2, 30, 40).toRegionData());
    out.emplace_back("seed-ellipse", Region::ellipse(0, 0, 25, 17).toRegionData());
    const QPoint star[] = {{10, 0}, {13, 8}, {20, 8}, {14, 13}, {17, 20}, {10, 15}, {3, 20}, {6, 13}, {0, 8}, {7, 8}};
    out.emplace_back("seed-star", Region::polygon(star).toRegionData());
    return out;
}

std::vector<Seed> settingsSeeds()
{
    namespace S = platform::sys::Settings;
    // Any existing settings file is removed first, so the seed holds only the four entries written
    // below.
    QFile::remove(S::filePath());
    S::save(QStringLiteral("Main"), QStringLiteral("ScaleMode"), QStringLiteral("3"));
    S::save(QStringLiteral("MRU"), QStringLiteral("1"), QStringLiteral("/home/user/drawing one.qrvl"));
    S::save(QStringLiteral("DRAWCONTROL"), QStringLiteral("DrawRuler"), QStringLiteral("True"));
    // A value with a separator, quotes, a backslash and a non-ASCII character, so the file holds
    // text the writer must quote or escape.
    S::save(QStringLiteral("Text"), QStringLiteral("Last"), QStringLiteral("a=b; \"quoted\", \\ and \xe9"));
    QFile f(S::filePath());
    std::vector<Seed> out;
    if (f.open(QIODevice::ReadOnly)) out.emplace_back("seed-ini", f.readAll());
    // The file is removed again once read, leaving no settings behind.
    QFile::remove(S::filePath());
    return out;
}

} // namespace

// Harness names match the corpus folder names in All(). A name with no seeds returns an empty
// list.
std::vector<std::pair<QString, QByteArray>> Seeds(const QString& harness)
{
    if (harness == u"drawing") return DrawingSeeds(smallImage());
    if (harness == u"base64") return base64Seeds();
    if (harness == u"style") return styleSeeds();
    if (harness == u"palette") return paletteSeeds();
    if (harness == u"font") return {{"seed-ttf", fontFile()}};
    if (harness == u"image") return imageSeeds();
    if (harness == u"metafile") return metafileSeeds();
    if (harness == u"region") return regionSeeds();
    if (harness == u"settings") return settingsSeeds();
    return {};
}

}
