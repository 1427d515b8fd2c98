// The metafile recorder: what it writes (header, object slots, clamping,
// the stand-ins for what the format lacks) and, played back by our player,
// the same pixels as drawing directly.
#include "DcTestSupport.h"
#include "WmfTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GradientFill.h"
#include "platform/gdi/RasterDC.h"
#include "platform/imaging/Imaging.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace platform::gdi;
using platform::wmf::MetafileDC;
namespace fn = platform::wmf::fn;
using namespace dctest;
using namespace wmftest;

namespace {

using Scene = std::function<void(DeviceContext&)>;

// The scene drawn straight into a white 200 x 200 surface whose mapping
// shows `window` over the whole surface, as the player maps a picture.
QImage drawnDirectly(const Scene& scene, QSize window)
{
    // The surface is kSize square and the anisotropic mapping stretches `window` over it, one
    // scale per axis: with the window {100, 50}, one logical unit is 2 pixels wide and 4 high, so
    // rectangle(5, 5, 45, 20) covers pixels 10..90 across and 20..80 down.
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt(window);
    dc.setViewportExt(QSize(kSize, kSize));
    scene(dc);
    return img;
}

// Only the window extent is set here, not a viewport. The player maps that window onto the
// rectangle it is given, so the same `window` gives the same scale as drawnDirectly.
QByteArray recorded(const Scene& scene, QSize window)
{
    // A MetafileDC built without a path only collects bytes in memory; data() returns the whole
    // file, header first, which wmfRecords reads from offset 0.
    MetafileDC mf;
    mf.setWindowExt(window);
    scene(mf);
    return mf.data();
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions returning
// void. If playback fails, the image is still returned white, and the pixel comparison reports
// that as well.
QImage played(const QByteArray& bytes)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    EXPECT_TRUE(platform::wmf::play(bytes, dc, QRect(0, 0, kSize, kSize)));
    return img;
}

// Pixels that differ, the outermost row and column of the surface left out.
int interiorDifferences(const QImage& a, const QImage& b, QPoint* first = nullptr)
{
    // Counts every pixel listed by changed(a, b) that is not on the surface's outer border.
    int n = 0;
    for (const QPoint& p : changed(a, b)) {
        if (p.x() == 0 || p.y() == 0 || p.x() == kSize - 1 || p.y() == kSize - 1)
            continue;
        // `first` is written only for the first interior difference, and only when the caller
        // passed a pointer. Otherwise the caller's point stays as it was.
        if (n++ == 0 && first)
            *first = p;
    }
    return n;
}

QImage checker(bool mono)
{
    // Eight by eight pixels in 2 x 2 blocks: (x / 2 + y / 2) is odd for the "on" blocks, so (2, 0)
    // is on and (2, 2) is off.
    QImage img(8, 8, mono ? QImage::Format_Mono : QImage::Format_RGB32);
    // Index 0 is black and index 1 is white, so setPixel below picks a palette index, not a
    // colour.
    if (mono)
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = ((x / 2) + (y / 2)) % 2;
            if (mono)
                img.setPixel(x, y, on ? 1 : 0);
            else
                img.setPixel(x, y, on ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
        }
    return img;
}

// As in a LOGFONT, a negative height asks for the character height without internal leading. The
// escapement is in tenths of a degree, so 900 turns the text a quarter turn.
LogFont arial(int height, int escapement = 0)
{
    LogFont f;
    f.height = height;
    f.faceName = QStringLiteral("Arial");
    f.escapement = escapement;
    return f;
}

// One round-trip scene: `name` goes to SCOPED_TRACE, and `window` is the logical extent shown over
// the whole 200 x 200 surface, both directly and in the recording.
struct SceneCase {
    const char* name;
    QSize window;
    Scene scene;
};

const std::vector<SceneCase>& sceneCases()
{
    // Built once on first use and shared by every test that asks. PictureLoaderOpensTheWrittenFile
    // relies on front() being the rectangles scene.
    static const std::vector<SceneCase> cases = {
        {"rectangles", {200, 200},
         [](DeviceContext& dc) {
             // Colours are 0x00BBGGRR, as in dib24, so this pen is red and the brush below is
             // blue.
             dc.select(Pen::create(ps::Solid, 1, 0x0000FF));
             dc.select(Brush::solid(0xFF0000));
             dc.rectangle(20, 20, 90, 80);
             dc.select(Pen::create(ps::Solid, 3, 0x00A000));
             dc.select(Brush::hatch(hs::Cross, 0x008000));
             dc.rectangle(100, 30, 180, 170);
             // An inside-frame pen keeps its 6-pixel stroke within the rectangle's bounds, and the
             // hollow brush leaves the inside unpainted.
             dc.select(Pen::create(ps::InsideFrame, 6, 0x404040));
             dc.select(Brush::hollow());
             dc.rectangle(15, 100, 85, 185);
         }},
        {"ellipses and hatches", {200, 200},
         [](DeviceContext& dc) {
             dc.select(Brush::hatch(hs::FDiagonal, 0xFF00FF));
             // The background mode is still opaque at this point, so the gaps between the hatch
             // lines take this yellow. After the switch to transparent below, the later hatches
             // leave their gaps untouched.
             dc.setBkColor(0x00FFFF);
             dc.ellipse(10, 10, 110, 90);
             dc.setBkMode(bk::Transparent);
             dc.select(Pen::create(ps::Dot, 1, 0x800000));
             dc.select(Brush::hatch(hs::DiagCross, 0x0000C0));
             dc.ellipse(60, 70, 190, 190);
             dc.select(Brush::hatch(hs::Vertical, 0x00C000));
             dc.ellipse(20, 120, 70, 170);
         }},
        {"polygons", {200, 200},
         [](DeviceContext& dc) {
             const QPoint star[] = {{100, 10}, {130, 190}, {10, 60}, {190, 60}, {70, 190}};
             // Winding fills the star's centre pentagon. Alternate, set before polyPolygon, leaves
             // the inner square of the two as a hole.
             dc.setPolyFillMode(fill::Winding);
             dc.select(Brush::hatch(hs::BDiagonal, 0x0060FF));
             dc.select(Pen::create(ps::Solid, 2, 0x202020));
             dc.polygon(star);
             dc.setPolyFillMode(fill::Alternate);
             const QPoint squares[] = {{20, 120}, {90, 120}, {90, 190}, {20, 190}, {40, 140}, {70, 140}, {70, 170}, {40, 170}};
             // Splits the eight points into two closed squares of four: 20..90 outside, and 40..70
             // inside it.
             const int counts[] = {4, 4};
             dc.select(Brush::solid(0x00C0C0));
             dc.polyPolygon(squares, counts);
         }},
        {"polylines", {200, 200},
         [](DeviceContext& dc) {
             // Covers polylines with dashed and wide pens, and moveTo/lineTo runs that continue
             // from the current position, including a second figure that starts after a moveTo.
             const QPoint zigzag[] = {{10, 20}, {60, 80}, {110, 20}, {160, 80}, {190, 30}};
             dc.select(Pen::create(ps::DashDot, 1, 0x0000FF));
             dc.polyline(zigzag);
             dc.select(Pen::create(ps::Solid, 5, 0x008000));
             const QPoint bend[] = {{20, 120}, {100, 180}, {180, 110}};
             dc.polyline(bend);
             dc.select(Pen::create(ps::Dash, 1, 0x000000));
             dc.moveTo(QPoint(15, 150));
             dc.lineTo(QPoint(185, 150));
             dc.lineTo(QPoint(185, 190));
             dc.moveTo(QPoint(15, 100));
             dc.lineTo(QPoint(120, 100));
         }},
        {"poly-draw figures", {200, 200},
         [](DeviceContext& dc) {
             // The first four points form one figure, closed by the CloseFigure flag on the
             // fourth. The next MoveTo starts an open figure of three points.
             const QPoint pts[] = {{20, 20}, {180, 30}, {150, 120}, {40, 60}, {30, 150}, {170, 160}, {100, 190}};
             const unsigned char types[] = {pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo | pt::CloseFigure,
                                            pt::MoveTo, pt::LineTo, pt::LineTo};
             // Solid: each figure becomes its own line record, where the
             // dashes would start afresh instead of running on.
             dc.select(Pen::create(ps::Solid, 1, 0x0000A0));
             dc.polyDraw(pts, types);
             dc.select(Pen::create(ps::Solid, 4, 0x00A000));
             // A polyDraw that starts with LineTo continues from this current position, and its
             // CloseFigure flag closes back to (10, 100).
             dc.moveTo(QPoint(10, 100));
             const QPoint more[] = {{60, 90}, {60, 110}};
             const unsigned char lines[] = {pt::LineTo, pt::LineTo | pt::CloseFigure};
             dc.polyDraw(more, lines);
         }},
        {"text", {200, 200},
         [](DeviceContext& dc) {
             // Three runs of text with different fonts, colours and background modes, one with
             // characters outside ASCII.
             dc.select(arial(-20));
             dc.setTextColor(0x0000FF);
             dc.setBkMode(bk::Transparent);
             dc.textOut(QPoint(10, 10), QStringLiteral("Quorvel"));
             dc.setBkMode(bk::Opaque);
             dc.setBkColor(0x80FFFF);
             dc.setTextColor(0x800000);
             dc.select(arial(-16));
             dc.textOut(QPoint(20, 60), QStringLiteral("Gr\u00FC\u00DFe 12"));
             // Rotated a quarter turn and aligned on the baseline, so (150, 180) is the baseline's
             // start, not the top-left of the text.
             dc.select(arial(-18, 900));
             dc.setTextAlign(ta::Baseline | ta::Left);
             dc.textOut(QPoint(150, 180), QStringLiteral("Up"));
         }},
        {"pattern brushes", {200, 200},
         [](DeviceContext& dc) {
             // Set before the monochrome pattern is used: in GDI such a pattern is drawn in the
             // text and background colours, not in its own black and white.
             dc.setTextColor(0xFF0000);
             dc.setBkColor(0x00FFFF);
             dc.select(Brush::pattern(checker(true)));
             dc.rectangle(10, 10, 100, 100);
             dc.select(Brush::pattern(checker(false)));
             dc.ellipse(90, 90, 190, 190);
         }},
        {"paths", {200, 200},
         [](DeviceContext& dc) {
             const QPoint triangle[] = {{20, 20}, {180, 40}, {60, 120}};
             dc.select(Brush::solid(0x3070F0));
             // The first path is only filled, with no outline. The second is only stroked, with no
             // fill, after closeFigure joins (10, 140) back to (10, 190).
             dc.beginPath();
             dc.polygon(triangle);
             dc.endPath();
             dc.fillPath();
             dc.select(Pen::create(ps::Solid, 3, 0x000080));
             dc.beginPath();
             dc.moveTo(QPoint(10, 190));
             dc.lineTo(QPoint(90, 140));
             dc.lineTo(QPoint(10, 140));
             dc.closeFigure();
             dc.endPath();
             dc.strokePath();
         }},
        {"draw modes and rectangle fills", {200, 200},
         [](DeviceContext& dc) {
             // fillRect uses the brush it is given without selecting it, so the blue brush
             // selected later is what the rectangle call fills with.
             dc.fillRect(10, 10, 120, 120, Brush::solid(0xC08040));
             // XorPen combines the pen and brush with what is underneath. Not, from the line
             // below, inverts the destination and ignores the pen's colour.
             dc.setRop2(r2::XorPen);
             dc.select(Pen::create(ps::Solid, 4, 0x00FFFF));
             dc.select(Brush::solid(0x0000FF));
             dc.rectangle(60, 60, 180, 180);
             dc.setRop2(r2::Not);
             dc.moveTo(QPoint(5, 150));
             dc.lineTo(QPoint(195, 150));
             // A rectangle fill copies whatever the draw mode.
             dc.fillRect(140, 20, 190, 60, Brush::hatch(hs::Horizontal, 0x00A000));
         }},
        {"window scaled onto the surface", {100, 50},
         [](DeviceContext& dc) {
             // With the window {100, 50} each logical unit covers 2 x 4 pixels, so unequal scales
             // on the two axes are checked for shapes, hatches and text.
             dc.select(Pen::create(ps::Solid, 2, 0x000000));
             dc.select(Brush::hatch(hs::Cross, 0x0000FF));
             dc.rectangle(5, 5, 45, 20);
             dc.select(Brush::solid(0x00FF00));
             dc.ellipse(50, 10, 95, 45);
             dc.select(arial(-8));
             dc.textOut(QPoint(8, 30), QStringLiteral("x4"));
         }},
        {"bitmaps", {200, 200},
         [](DeviceContext& dc) {
             // Four pixels, each a different colour, so a stretch that mirrored or shifted the
             // image would show up.
             QImage quad(2, 2, QImage::Format_RGB32);
             quad.setPixel(0, 0, qRgb(255, 0, 0));
             quad.setPixel(1, 0, qRgb(0, 255, 0));
             quad.setPixel(0, 1, qRgb(0, 0, 255));
             quad.setPixel(1, 1, qRgb(255, 255, 0));
             // A MetafileDC records the bits through its own stretchDIBits, while a raster context
             // goes through the free function. Both calls take the same arguments.
             if (auto* mf = dynamic_cast<MetafileDC*>(&dc)) {
                 mf->stretchDIBits(20, 20, 100, 60, 0, 0, 2, 2, quad, false, rop::SrcCopy);
                 // Source x 1, width 1: only quad's right column, stretched to 50 x 80. The call
                 // above stretches the whole 2 x 2, each source pixel becoming 50 x 30.
                 mf->stretchDIBits(130, 100, 50, 80, 1, 0, 1, 2, quad, false, rop::SrcCopy);
             } else {
                 stretchDIBits(dc, 20, 20, 100, 60, 0, 0, 2, 2, quad, false, rop::SrcCopy);
                 stretchDIBits(dc, 130, 100, 50, 80, 1, 0, 1, 2, quad, false, rop::SrcCopy);
             }
         }},
    };
    return cases;
}

}

TEST(MetafileRoundTrip, PlaysBackAsDrawnDirectly)
{
    for (const SceneCase& c : sceneCases()) {
        SCOPED_TRACE(c.name);
        const QImage direct = drawnDirectly(c.scene, c.window);
        const QImage replay = played(recorded(c.scene, c.window));
        // Makes sure the scene draws enough ink that zero differences below is a real match, not
        // two blank surfaces.
        EXPECT_GT(inkCount(direct), 200) << "the scene draws something";
        QPoint first;
        // Reports the first differing interior pixel, so a failure points to the spot where the
        // playback departs from direct drawing.
        EXPECT_EQ(interiorDifferences(direct, replay, &first), 0) << "first at " << first.x() << "," << first.y();
    }
}

TEST(MetafileRoundTrip, CurvesComeBackAsCloseLines)
{
    // Beziers have no record: they are flattened, so the pixels stay within a
    // pixel or so. A rectangle in a path keeps its logical corners, where the
    // screen's path takes the pixel inside the right and bottom edges.
    const Scene scene = [](DeviceContext& dc) {
        // Seven points make two cubic Beziers: a start point and then three points per curve.
        const QPoint wave[] = {{10, 100}, {50, 10}, {100, 190}, {140, 100}, {160, 60}, {180, 60}, {190, 100}};
        dc.select(Pen::create(ps::Solid, 3, 0xFF0000));
        dc.polyBezier(wave);
        dc.select(Brush::solid(0x00FF00));
        dc.beginPath();
        dc.ellipse(40, 120, 160, 190);
        dc.rectangle(150, 10, 190, 50);
        dc.endPath();
        dc.strokeAndFillPath();
    };
    const QImage direct = drawnDirectly(scene, {200, 200});
    const QImage replay = played(recorded(scene, {200, 200}));
    // Compares the bounding boxes of the ink: the four edge offsets together may differ by at most
    // 4 pixels.
    const QRect a = inkBox(direct), b = inkBox(replay);
    EXPECT_LE(std::abs(a.left() - b.left()) + std::abs(a.top() - b.top()) + std::abs(a.right() - b.right())
                  + std::abs(a.bottom() - b.bottom()),
              4);
    // Curves flattened into lines may differ along their edges, but by fewer than a tenth of the
    // ink pixels.
    EXPECT_LT(interiorDifferences(direct, replay), inkCount(direct) / 10);
    // (100, 155) is the centre of the ellipse 40..160 by 120..190, which must still be filled
    // green after the path round trip.
    EXPECT_EQ(colourAt(replay, 100, 155), 0x00FF00);
}

TEST(MetafileRoundTrip, PictureLoaderOpensTheWrittenFile)
{
    platform::wmf::installVectorCodec(); // another suite may have put in a stand-in
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.wmf"));
    const SceneCase& c = sceneCases().front();
    // Given a path, the metafile is written to that file on close(), which must succeed before the
    // file is loaded.
    MetafileDC mf(path);
    ASSERT_TRUE(mf.isOpen());
    mf.setWindowExt(c.window);
    c.scene(mf);
    ASSERT_TRUE(mf.close());

    // Loads through the vector codec installed above, which must render the file at kSize square
    // for the comparison with direct drawing.
    const auto image = platform::imaging::load(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(kSize, kSize));
    EXPECT_EQ(interiorDifferences(drawnDirectly(c.scene, c.window), image->convertToFormat(QImage::Format_RGB32)), 0);
}

TEST(MetafileWriter, HeaderCountsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.wmf"));
    MetafileDC mf(path);
    // An extent that is taller than it is wide, so the order in which width and height are stored
    // is checked by naturalSize and by the first record.
    mf.setWindowExt(QSize(210, 297));
    mf.select(Pen::create(ps::Solid, 2, 0x123456));
    mf.select(Brush::hatch(hs::Cross, 0x00FF00));
    const QPoint pts[] = {{1, 1}, {50, 1}, {50, 60}, {3, 40}};
    mf.polygon(pts);
    mf.select(arial(-12));
    mf.textOut(QPoint(5, 5), QStringLiteral("odd"));
    ASSERT_TRUE(mf.close());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b, mf.data());
    ASSERT_GE(b.size(), 24);
    EXPECT_EQ(getU16(b, 0), 1);      // no placeable header in front
    EXPECT_EQ(getU16(b, 2), 9);      // header words
    EXPECT_EQ(getU16(b, 4), 0x0300); // version
    // The file size in 16-bit words is stored at offset 6, so doubling it must give the byte
    // count.
    EXPECT_EQ(getU32(b, 6) * 2, std::uint32_t(b.size()));
    EXPECT_EQ(getU16(b, 10), 3); // pen, brush, font
    EXPECT_EQ(getU16(b, 16), 0);

    const auto records = wmfRecords(b);
    ASSERT_FALSE(records.empty());
    std::uint32_t largest = 0, words = 9;
    for (const auto& r : records) {
        // Each record is 3 words of its own (a 32-bit size and a 16-bit function) plus its
        // parameter words.
        largest = std::max<std::uint32_t>(largest, 3 + r.params.size() / 2);
        words += 3 + r.params.size() / 2;
    }
    // The largest record, in words, is stored at offset 12.
    EXPECT_EQ(getU32(b, 12), largest);
    EXPECT_EQ(words * 2, std::uint32_t(b.size())) << "records fill the file exactly";
    EXPECT_EQ(records.front().function, fn::SetWindowExt);
    // SetWindowExt stores its height before its width: word 0 is 297 and word 1 is 210.
    EXPECT_EQ(records.front().word(0), 297);
    EXPECT_EQ(records.front().word(1), 210);
    EXPECT_EQ(records.back().function, fn::Eof);
    EXPECT_EQ(records.back().params.size(), 0);
    // The text record keeps its odd length and pads to a whole word.
    const auto text = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::ExtTextOut; });
    ASSERT_NE(text, records.end());
    // The parameters are y, x, length and options, then the string. The string starts at byte 8,
    // so no clip rectangle is written. Its 3 bytes take 2 words.
    EXPECT_EQ(text->word(2), 3);
    EXPECT_EQ(text->params.mid(8, 3), QByteArray("odd"));
    EXPECT_EQ(platform::wmf::naturalSize(b), QSize(210, 297));
}

TEST(MetafileWriter, ObjectsTakeTheLowestFreeSlot)
{
    MetafileDC mf;
    mf.select(Pen::create(ps::Solid, 1, 0x0000FF));
    mf.lineTo(QPoint(10, 10));
    mf.select(Brush::solid(0x00FF00));
    mf.rectangle(0, 0, 5, 5);
    mf.select(Pen::create(ps::Solid, 1, 0xFF0000));
    mf.lineTo(QPoint(20, 10));
    mf.select(Pen::create(ps::Dot, 1, 0x00FFFF));
    mf.lineTo(QPoint(20, 20));
    mf.lineTo(QPoint(30, 20)); // same pen: nothing new

    std::vector<std::pair<int, int>> objects; // function, slot (-1 for a creation)
    for (const auto& r : wmfRecords(mf.data())) {
        if (r.function == fn::CreatePenIndirect || r.function == fn::CreateBrushIndirect)
            objects.emplace_back(r.function, -1);
        else if (r.function == fn::SelectObject || r.function == fn::DeleteObject)
            objects.emplace_back(r.function, r.word(0));
    }
    // Pen at slot 0, brush at 1. The red pen takes 2 because the old pen is deleted only after the
    // new one is selected. The dotted pen then takes the lowest free slot, 0, before 2 is deleted.
    const std::vector<std::pair<int, int>> expected = {
        {fn::CreatePenIndirect, -1}, {fn::SelectObject, 0},
        {fn::CreateBrushIndirect, -1}, {fn::SelectObject, 1},
        {fn::CreatePenIndirect, -1}, {fn::SelectObject, 2}, {fn::DeleteObject, 0},
        {fn::CreatePenIndirect, -1}, {fn::SelectObject, 0}, {fn::DeleteObject, 2},
    };
    EXPECT_EQ(objects, expected);
    // Three objects existed at once (two pens and the brush), so the header's object count is 3.
    EXPECT_EQ(mf.objectTableSize(), 3);

    // Played back, each line has its own pen: slots were reused as recorded.
    QImage img = whiteImage();
    RasterDC dc(&img);
    MetafileDC framed;
    // A 40 x 40 window played onto a 40 x 40 rectangle is drawn one to one. (5, 5), (15, 10) and
    // (20, 15) lie on the first, second and third lines.
    framed.setWindowExt(QSize(40, 40));
    framed.select(Pen::create(ps::Solid, 1, 0x0000FF));
    framed.lineTo(QPoint(10, 10));
    framed.select(Pen::create(ps::Solid, 1, 0xFF0000));
    framed.lineTo(QPoint(20, 10));
    framed.select(Pen::create(ps::Solid, 1, 0x00FF00));
    framed.lineTo(QPoint(20, 20));
    ASSERT_TRUE(platform::wmf::play(framed.data(), dc, QRect(0, 0, 40, 40)));
    EXPECT_EQ(colourAt(img, 5, 5), 0x0000FF);
    EXPECT_EQ(colourAt(img, 15, 10), 0xFF0000);
    EXPECT_EQ(colourAt(img, 20, 15), 0x00FF00);
}

TEST(MetafileWriter, CoordinatesBeyondSixteenBitsClampAndAreFlagged)
{
    struct Case {
        int in;
        int written;
        bool overflow;
    };
    // The edges of the signed 16-bit range are kept as they are. One step beyond either edge, or
    // far beyond, clamps to that edge and sets the flag.
    const Case cases[] = {{32767, 32767, false}, {-32768, -32768, false}, {32768, 32767, true}, {-32769, -32768, true},
                          {1 << 30, 32767, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        MetafileDC mf;
        mf.lineTo(QPoint(c.in, 7));
        const auto records = wmfRecords(mf.data());
        // overflowed() is read after data(), here and for the wide pen below.
        EXPECT_EQ(mf.overflowed(), c.overflow);
        const auto line = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::LineTo; });
        ASSERT_NE(line, records.end());
        // LineTo stores y before x, so word 1 is the clamped x.
        EXPECT_EQ(line->word(1), c.written);
        EXPECT_EQ(line->word(0), 7);
    }
    MetafileDC wide;
    wide.select(Pen::create(ps::Solid, 100000, 0));
    wide.lineTo(QPoint(1, 1));
    wide.data();
    EXPECT_TRUE(wide.overflowed()) << "a pen width counts as well";
}

TEST(MetafileWriter, DashedGeometricPensAreWrittenAsTheirDashes)
{
    // Other programs draw a wide dashed pen solid: the dashes go out as lines
    // of their own, drawn with the solid pen of the same width, caps and joins.
    struct Case {
        QVector<int> dashes;
        int lines;   // polylines written for (0, 5)-(100, 5)
        int style;   // of the pen they are drawn with
    };
    // With the table repeated along 100 units, {3, 3} starts dashes at 0, 6, ..., 96 (17 of them).
    // {9, 6, 3, 6} gives two per 24 units (9). {4, 3, 2} gives three per 18, which is 15 up to 90,
    // plus 90-94 and 97-100 (17).
    const Case cases[] = {
        {{18, 6}, 5, ps::Solid},         // 0-18, 24-42, 48-66, 72-90, 96-100
        {{3, 3}, 17, ps::Solid},
        {{9, 6, 3, 6}, 9, ps::Solid},
        {{5}, 10, ps::Solid},             // an odd table runs twice round: 5 on, 5 off
        {{4, 3, 2}, 17, ps::Solid},       // 4 on, 3 off, 2 on, 4 off, 3 on, 2 off
        {{10, 0}, 1, ps::Solid},          // no gaps: one solid line
        {{0, 4}, 1, ps::Null},            // no dashes: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dashes.size() << " entries, first " << c.dashes[0]);
        MetafileDC mf;
        // A 4-wide geometric pen with a user dash table, flat ends and mitred joins. Each case
        // checks that exactly one pen is written, with the expected stock style, the same width
        // and, unless it is null, the same cap and join bits.
        mf.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat | ps::JoinMiter, 4, 0x112233, c.dashes));
        mf.moveTo(QPoint(0, 5));
        mf.lineTo(QPoint(100, 5));
        int lines = 0, pens = 0;
        for (const auto& r : wmfRecords(mf.data())) {
            if (r.function == fn::CreatePenIndirect) {
                ++pens;
                EXPECT_EQ(r.word(0) & ps::StyleMask, c.style);
                EXPECT_EQ(r.word(1), 4);
                if (c.style != ps::Null) {
                    EXPECT_EQ(r.word(0) & ~ps::StyleMask, ps::EndCapFlat | ps::JoinMiter);
                }
            }
            // Each dash is one segment: a move and a line.
            lines += r.function == fn::LineTo;
            EXPECT_NE(r.function, fn::Polyline);
        }
        EXPECT_EQ(pens, 1);
        EXPECT_EQ(lines, c.lines);
    }

    // Along a line too long for a fine table, the nearest stock style instead.
    MetafileDC mf;
    // The zigzag's 19 segments are each about 30000 units long, so a {1, 1} table would mean vast
    // numbers of dashes. One Polyline is written with a dotted pen instead.
    mf.select(Pen::ext(ps::Geometric | ps::UserStyle, 2, 0, {1, 1}));
    std::vector<QPoint> zigzag;
    for (int i = 0; i < 20; ++i)
        zigzag.push_back(QPoint(i % 2 ? 30000 : 0, i));
    mf.polyline(zigzag);
    const auto records = wmfRecords(mf.data());
    const auto pen = std::find_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::CreatePenIndirect; });
    ASSERT_NE(pen, records.end());
    EXPECT_EQ(pen->word(0) & ps::StyleMask, ps::Dot);
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const WmfRecord& r) { return r.function == fn::Polyline; }), 1);
}

TEST(MetafileWriter, PathsBecomePolygonsUnderANullPenAndPolylines)
{
    MetafileDC mf;
    mf.select(Pen::create(ps::Solid, 2, 0x0000FF));
    mf.select(Brush::solid(0x00FF00));
    mf.beginPath();
    mf.moveTo(QPoint(10, 10));
    mf.lineTo(QPoint(90, 10));
    mf.polyBezierTo(std::vector<QPoint>{{120, 40}, {120, 80}, {90, 90}});
    mf.closeFigure();
    mf.ellipse(20, 20, 60, 60);
    mf.endPath();
    // The one record is the end record that data() appends. Neither the path nor the selected pen
    // and brush have written anything yet.
    EXPECT_EQ(wmfRecords(mf.data()).size(), 1u) << "nothing is written while the path is built";
    QPoint pts[64];
    unsigned char types[64];
    // The path holds the line, the flattened Bezier and the flattened ellipse, so there are more
    // than six points. The fixed arrays of 64 must be large enough for them.
    const int n = mf.getPath(pts, types);
    ASSERT_GT(n, 6);
    EXPECT_EQ(types[0], pt::MoveTo);
    EXPECT_EQ(pts[0], QPoint(10, 10));
    ASSERT_TRUE(mf.strokeAndFillPath());
    EXPECT_EQ(mf.pathState(), DeviceContext::PathState::None);

    std::vector<int> order;
    int polylines = 0;
    for (const auto& r : wmfRecords(mf.data())) {
        // A pen whose first word is the null style is the one made for the fill. 'N' then 'F' then
        // 'P' means fill under a null pen first, and only then the real pen for the outlines.
        if (r.function == fn::CreatePenIndirect)
            order.push_back(r.word(0) == ps::Null ? 'N' : 'P');
        else if (r.function == fn::PolyPolygon)
            order.push_back('F');
        else if (r.function == fn::Polyline)
            ++polylines;
        // The ellipse inside the path comes out as points, never as an Ellipse record.
        EXPECT_NE(r.function, fn::Ellipse);
    }
    EXPECT_EQ(order, (std::vector<int>{'N', 'F', 'P'}));
    EXPECT_EQ(polylines, 2) << "one outline per figure";

    // The region of a path cannot be recorded: the path is used up, no region.
    mf.beginPath();
    mf.rectangle(0, 0, 10, 10);
    mf.endPath();
    // pathToRegion gives a null region and still ends the path.
    EXPECT_TRUE(mf.pathToRegion().isNull());
    EXPECT_EQ(mf.pathState(), DeviceContext::PathState::None);
}

TEST(MetafileWriter, WhatNeedsASurfaceFails)
{
    MetafileDC mf;
    QImage img = whiteImage(20);
    RasterDC raster(&img);
    // A metafile has no pixels, so copies fail in both directions, as do blends and gradients.
    // Reading a pixel gives InvalidColour.
    EXPECT_FALSE(bitBlt(raster, 0, 0, 10, 10, &mf, 0, 0, rop::SrcCopy));
    EXPECT_FALSE(bitBlt(mf, 0, 0, 10, 10, &raster, 0, 0, rop::SrcCopy));
    EXPECT_FALSE(stretchBlt(raster, 0, 0, 10, 10, &mf, 0, 0, 5, 5, rop::SrcCopy));
    EXPECT_FALSE(alphaBlend(raster, 0, 0, 10, 10, mf, 0, 0, 10, 10, BlendFunction{0, 0, 128, 0}));
    EXPECT_FALSE(alphaBlend(mf, 0, 0, 10, 10, raster, 0, 0, 10, 10, BlendFunction{0, 0, 128, 0}));
    // Two vertices with full red and full blue; the rectangle {0, 1} spans from the first to the
    // second.
    const TriVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
    const GradientRect r[] = {{0, 1}};
    EXPECT_FALSE(gradientFill(mf, v, r, gradient::RectH));
    EXPECT_EQ(mf.getPixel(QPoint(1, 1)), InvalidColour);
    EXPECT_EQ(mf.surface(), nullptr);
}

TEST(MetafileWriter, SavedStateComesBackWithItsMapping)
{
    MetafileDC mf;
    mf.setWindowOrg(QPoint(5, 6));
    mf.setWindowExt(QSize(100, 80));
    // save() returns the level that restore() takes back to. The mapping and pen changed after it
    // must be undone.
    const int level = mf.save();
    mf.setWindowOrg(QPoint(50, 60));
    mf.setWindowExt(QSize(10, 8));
    mf.select(Pen::create(ps::Solid, 1, 0xFF));
    ASSERT_TRUE(mf.restore(level));
    EXPECT_EQ(mf.windowOrg(), QPoint(5, 6));
    EXPECT_EQ(mf.windowExt(), QSize(100, 80));
    const auto records = wmfRecords(mf.data());
    // The last mapping written is the restored one, for the player to follow.
    auto last = [&](std::uint16_t function) {
        const WmfRecord* found = nullptr;
        for (const auto& r : records)
            if (r.function == function)
                found = &r;
        return found;
    };
    ASSERT_TRUE(last(fn::SetWindowOrg) && last(fn::SetWindowExt));
    // SetWindowOrg and SetWindowExt store x as word 1, so 5 and 100 are the restored origin x and
    // width.
    EXPECT_EQ(last(fn::SetWindowOrg)->word(1), 5);
    EXPECT_EQ(last(fn::SetWindowExt)->word(1), 100);
    // Text extents are the font's logical size, whatever the window.
    mf.select(arial(-40));
    // "Wide text" at a 40-unit font measures more than 100, even though the window is only 100
    // wide.
    EXPECT_GT(mf.textExtent(QStringLiteral("Wide text")).width(), 100);
    // The height is ascent plus descent for a 40-unit character height, within 8 of 45.
    EXPECT_NEAR(mf.textMetrics().height, 45, 8);
}

TEST(MetafileWriter, CloseWritesOnlyWhenEverythingGotThere)
{
    QTemporaryDir dir;
    // A folder that does not exist: the metafile cannot even be created.
    MetafileDC missing(dir.filePath(QStringLiteral("no/such/folder/x.wmf")));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.close());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/such/folder/x.wmf"))));

    // The folder disappears before the close: no file, and failure reported.
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    {
        // The folder is removed after drawing but before close(), so the write at close fails and
        // no file is left.
        MetafileDC gone(sub + QStringLiteral("/y.wmf"));
        ASSERT_TRUE(gone.isOpen());
        gone.rectangle(1, 1, 5, 5);
        ASSERT_TRUE(QDir(sub).removeRecursively());
        EXPECT_FALSE(gone.close());
    }
    EXPECT_FALSE(QFile::exists(sub + QStringLiteral("/y.wmf")));

    // Dropped without a close: nothing is left behind.
    const QString dropped = dir.filePath(QStringLiteral("dropped.wmf"));
    {
        // Destroyed without close(): neither the target nor any temporary file may remain in the
        // folder.
        MetafileDC mf(dropped);
        mf.rectangle(1, 1, 5, 5);
    }
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file stays";

    // A good close replaces an older file; closing again fails and writes nothing.
    const QString path = dir.filePath(QStringLiteral("ok.wmf"));
    // Leaves an empty file in place, which a successful close must replace with the metafile's
    // bytes.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    MetafileDC mf(path);
    mf.rectangle(1, 1, 5, 5);
    ASSERT_TRUE(mf.close());
    EXPECT_TRUE(mf.isClosed());
    // After a close, a second close fails and drawing calls return false, so the file stays equal
    // to data().
    EXPECT_FALSE(mf.close());
    EXPECT_FALSE(mf.rectangle(2, 2, 6, 6)) << "a closed metafile records nothing";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mf.data());
}

TEST(MetafileWriter, AStoppedOrFullMetafileLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.wmf"));
    const auto fill = [](MetafileDC& mf, int shapes) {
        // Rectangles placed at varying positions; each one is a 7-word record (3 words plus 4
        // coordinates), 14 bytes.
        for (int i = 0; i < shapes; ++i) mf.rectangle(i % 300, i % 200, i % 300 + 40, i % 200 + 30);
    };
    {
        // The whole file asks between its pieces; told to stop at the last
        // question, no file is left and the old one stays.
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        MetafileDC mf(path);
        fill(mf, 10);
        int asked = 0;
        // Close asks the callback whether to go on. The first call returns true (1 < 2) and the
        // second returns false, so close stops and fails, leaving the old empty file untouched.
        EXPECT_FALSE(mf.close([&asked] { return ++asked < 2; }));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }
    {
        // Past the limit of its records a metafile records nothing more, and
        // does not close.
        MetafileDC::setMaxRecordBytes(4096);
        MetafileDC mf(path);
        MetafileDC::setMaxRecordBytes(0);
        fill(mf, 100);
        // 100 rectangles are about 1400 bytes, under 4096. Another 1000 would be about 15400, so
        // recording stops, and data() stays within the limit plus 64 bytes.
        EXPECT_FALSE(mf.full());
        fill(mf, 1000);
        EXPECT_TRUE(mf.full());
        EXPECT_LE(mf.data().size(), 4096 + 64);
        EXPECT_FALSE(mf.close());
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }
    // Only the original page.wmf is left: neither the stopped close nor the full metafile left
    // another file, temporary or hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.wmf")});
}
