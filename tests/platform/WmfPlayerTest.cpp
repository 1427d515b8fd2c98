// The metafile player on hand-built files: placeable and plain Windows
// metafiles, enhanced metafiles with their own mapping, and files that are
// truncated, oversized or corrupted, which must fail without harm.
#include "DcTestSupport.h"
#include "WmfTestSupport.h"

#include "platform/Runtime.h"
#include "platform/gdi/RasterDC.h"
#include "platform/imaging/Imaging.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/Records.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace platform::gdi;
using namespace platform::wmf;
using namespace dctest;
using namespace wmftest;

namespace {

// The colours are in the byte order the records store, red in the lowest byte, so that kRed &
// 0xFFFF and kRed >> 16 give the two 16-bit words a Windows metafile brush record carries.
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kMagenta = 0xFF00FF, kYellow = 0x00FFFF;

// The image is filled white first, so a pixel the metafile leaves alone reads 0xFFFFFF; the target
// rectangle is the whole image, and ok, when given, receives play's result.
QImage playedInto(const QByteArray& bytes, QSize size, bool* ok = nullptr)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    RasterDC dc(&img);
    const bool result = play(bytes, dc, QRect(QPoint(0, 0), size));
    if (ok)
        *ok = result;
    return img;
}

// Two half-page rectangles, red and green, in a placeable metafile of 1 x 0.5 inch.
QByteArray placeableTwoHalves()
{
    // Windows metafile parameters run in reverse, so {720, 720, 0, 0} is left 0, top 0, right 720,
    // bottom 720. The green brush lands in slot 2 because slot 1 still holds the red one, and the
    // red brush is deleted only after green is selected.
    WmfBuilder b;
    b.objects(3)
        .record(fn::CreatePenIndirect, {5, 0, 0, 0, 0})
        .record(fn::SelectObject, {0})
        .record(fn::CreateBrushIndirect, {0, kRed & 0xFFFF, kRed >> 16, 0})
        .record(fn::SelectObject, {1})
        .record(fn::Rectangle, {720, 720, 0, 0})
        .record(fn::CreateBrushIndirect, {0, kGreen & 0xFFFF, kGreen >> 16, 0})
        .record(fn::SelectObject, {2})
        .record(fn::DeleteObject, {1})
        .record(fn::Rectangle, {720, 1440, 0, 720});
    // The bounding box is 1440 x 720 units at 1440 units per inch: 1 x 0.5 inch, which at 96
    // pixels per inch is the 96 x 48 natural size checked below.
    return b.placeable(0, 0, 1440, 720, 1440);
}

// Lays out a wide-character logical font: height, width, escapement, orientation and weight 400 as
// 32-bit values, eight single-byte fields left zero, then a 32-unit face name cut or zero-padded
// to fit.
QByteArray fontW(int height, const QString& face)
{
    QByteArray b;
    for (int v : {height, 0, 0, 0, 400})
        put32(b, v);
    for (int i = 0; i < 8; ++i)
        b.append('\0');
    for (int i = 0; i < 32; ++i)
        put16(b, i < face.size() ? face[i].unicode() : 0);
    return b;
}

// Each code unit goes through put16 with no terminator, so the string's length must come from the
// record's character count.
QByteArray utf16(const QString& s)
{
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

// 100 x 50 pixels; logical units of a 1000 x 500 window. Left half a blue
// rectangle, right half a 2 x 2 bitmap stretched: red, green / magenta, yellow.
QByteArray emfSample()
{
    // The frame is in hundredths of a millimetre: 2646 / 2540 inch at 96 per inch is about 100
    // pixels, and 1323 about 50.
    EmfBuilder b(2646, 1323, 4);
    // A comment that opens with the EMF+ tag but holds only filler, and an unknown record after
    // it; both must be passed over, since the test expects play to succeed.
    QByteArray comment("EMF+");
    comment.append(QByteArray(12, '\x7F'));
    // Window 1000 x 500 onto viewport 100 x 50 makes ten logical units a pixel, so the rectangle
    // 0..500 covers pixels 0..50 and the bitmap at x 500, 500 wide, covers 50..100. Its header
    // sits at offset 80, the 8-byte record header plus 18 words, and its pixels follow the 40-byte
    // header at 120.
    const QByteArray dib = dib24(2, 2, {kRed, kGreen, kMagenta, kYellow});
    b.record(emr::SetMapMode, {mm::Anisotropic})
        .record(emr::SetWindowExtEx, {1000, 500})
        .record(emr::SetViewportExtEx, {100, 50})
        .record(emr::GdiComment, {comment.size()}, comment)
        .record(250, {1, 2, 3}) // a record nobody knows
        .record(emr::CreateBrushIndirect, {1, 0, kBlue, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {0x80000008}) // the null pen
        .record(emr::Rectangle, {0, 0, 500, 500})
        .record(emr::StretchDiBits, {0, 0, 0, 0, 500, 0, 0, 0, 2, 2, 80, 40, 120, dib.size() - 40, 0, 0x00CC0020, 500, 500},
                dib)
        .record(emr::ExtCreateFontIndirectW, {2}, fontW(-120, QStringLiteral("Arial")))
        .record(emr::SelectObject, {2})
        .record(emr::SetBkMode, {1})
        .record(emr::SetTextColor, {0xFFFFFF})
        .record(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 40, 100, 2, 76, 0, 0, 0, 0, 0, 0}, utf16(QStringLiteral("AB")))
        .record(emr::DeleteObject, {1});
    return b.bytes();
}

// A scene of our own recorder with one of everything it writes.
QByteArray recordedSample()
{
    // The pattern brush is an 8 x 8 monochrome bitmap whose even rows are set to index 1 and odd
    // rows left at 0; the polyPolygon draws the same three points as one polygon.
    MetafileDC mf;
    mf.setWindowExt(QSize(120, 80));
    mf.select(Pen::create(ps::Dash, 1, 0x102030));
    mf.select(Brush::hatch(hs::Cross, kBlue));
    mf.rectangle(5, 5, 60, 40);
    mf.ellipse(50, 20, 110, 75);
    const QPoint pts[] = {{5, 70}, {40, 50}, {80, 78}};
    mf.polygon(pts);
    mf.polyline(pts);
    QImage stripes(8, 8, QImage::Format_Mono);
    stripes.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    stripes.fill(0);
    for (int y = 0; y < 8; y += 2)
        for (int x = 0; x < 8; ++x)
            stripes.setPixel(x, y, 1);
    mf.select(Brush::pattern(stripes));
    const int counts[] = {3};
    mf.polyPolygon(pts, counts);
    LogFont f;
    f.height = -12;
    f.faceName = QStringLiteral("Arial");
    mf.select(f);
    mf.textOut(QPoint(10, 10), QStringLiteral("Text"));
    QImage bits(3, 2, QImage::Format_RGB32);
    bits.fill(qRgb(10, 200, 30));
    mf.stretchDIBits(70, 5, 30, 20, 0, 0, 3, 2, bits, true, 0x00CC0020);
    mf.lineTo(QPoint(119, 79));
    return mf.data();
}

}

// With 96 pixels across, the red half is columns 0..47 and the green half 48..95, so (49, 1) is
// just inside the green.
TEST(MetafilePlayer, PlaceableMetafileCoversTheTarget)
{
    const QByteArray bytes = placeableTwoHalves();
    EXPECT_EQ(kindOf(bytes), MetafileKind::PlaceableWmf);
    EXPECT_EQ(naturalSize(bytes), QSize(96, 48));

    bool ok = false;
    const QImage img = playedInto(bytes, QSize(96, 48), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(colourAt(img, 20, 20), kRed);
    EXPECT_EQ(colourAt(img, 46, 46), kRed);
    EXPECT_EQ(colourAt(img, 49, 1), kGreen);
    EXPECT_EQ(colourAt(img, 94, 46), kGreen);

    // Twice as large: the window still covers the whole target.
    const QImage big = playedInto(bytes, QSize(192, 96));
    EXPECT_EQ(colourAt(big, 90, 90), kRed);
    EXPECT_EQ(colourAt(big, 100, 5), kGreen);
}

// The text's reference point (40, 100) maps to pixel (4, 10) and its height of 120 units to 12
// pixels, so white ink is looked for in the blue half around there. The bitmap's first two colours
// are expected in its top row.
TEST(MetafilePlayer, EnhancedMetafileFollowsItsOwnMapping)
{
    const QByteArray bytes = emfSample();
    EXPECT_EQ(kindOf(bytes), MetafileKind::Emf);
    EXPECT_EQ(naturalSize(bytes), QSize(100, 50));
    bool ok = false;
    const QImage img = playedInto(bytes, QSize(100, 50), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(colourAt(img, 2, 47), kBlue);
    EXPECT_EQ(colourAt(img, 47, 2), kBlue);
    EXPECT_EQ(colourAt(img, 60, 10), kRed);
    EXPECT_EQ(colourAt(img, 90, 10), kGreen);
    EXPECT_EQ(colourAt(img, 60, 40), kMagenta);
    EXPECT_EQ(colourAt(img, 90, 40), kYellow);
    // White text on the blue half.
    int white = 0;
    for (int y = 4; y < 30; ++y)
        for (int x = 4; x < 48; ++x)
            white += colourAt(img, x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20);
}

TEST(MetafilePlayer, EnhancedWorldTransformSavesAndArcs)
{
    // Packs a transform as six IEEE floats: m11, two zero shears, m22, dx and dy, with each
    // float's raw bits written as a 32-bit value.
    auto xform = [](float m11, float m22, float dx, float dy) {
        QByteArray b;
        for (float f : {m11, 0.0f, 0.0f, m22, dx, dy}) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put32(b, bits);
        }
        return b;
    };
    // Scale 2 with offset 100 sends the first rectangle to 100..180 x 0..40. Restoring to the last
    // save drops that transform, so the second rectangle stays at 0..40 x 0..20 and (60, 30)
    // between them stays white.
    EmfBuilder b(5292, 5292, 3); // 200 x 200 pixels, logical = pixels
    b.record(emr::CreateBrushIndirect, {1, 0, kRed, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SaveDC, {})
        .record(emr::SetWorldTransform, {}, xform(2, 2, 100, 0))
        .record(emr::Rectangle, {0, 0, 40, 20}) // at 100..180 x 0..40
        .record(emr::RestoreDC, {0xFFFFFFFF})
        .record(emr::Rectangle, {0, 0, 40, 20}) // back at 0..40 x 0..20
        .record(emr::CreateBrushIndirect, {2, 0, kGreen, 0})
        .record(emr::SelectObject, {2})
        .record(emr::Pie, {0, 100, 100, 200, 50, 100, 0, 150}) // from the top round to the left: the upper-left quarter
        .record(emr::BeginPath, {})
        .record(emr::MoveToEx, {120, 120})
        .record(emr::LineTo, {190, 120})
        .record(emr::LineTo, {190, 190})
        .record(emr::CloseFigure, {})
        .record(emr::EndPath, {})
        .record(emr::FillPath, {0, 0, 0, 0});
    bool ok = false;
    const QImage img = playedInto(b.bytes(), QSize(200, 200), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(colourAt(img, 140, 20), kRed);
    EXPECT_EQ(colourAt(img, 20, 10), kRed);
    EXPECT_EQ(colourAt(img, 60, 30), 0xFFFFFF);
    // The pie's box is 0..100 x 100..200; it runs from the top middle (50, 100) to the left middle
    // (0, 150). The path triangle (120,120), (190,120), (190,190) holds points where x exceeds y,
    // like (180, 130) but not (130, 180).
    EXPECT_EQ(colourAt(img, 30, 130), kGreen);  // inside the pie's quarter
    EXPECT_EQ(colourAt(img, 70, 170), 0xFFFFFF); // the opposite quarter stays empty
    EXPECT_EQ(colourAt(img, 180, 130), kGreen);  // the filled path
    EXPECT_EQ(colourAt(img, 130, 180), 0xFFFFFF);
}

TEST(MetafilePlayer, ShapesTheContextLacksAreBuiltFromArcs)
{
    struct Case {
        const char* name;
        std::uint16_t function;
        std::initializer_list<int> words;
        QPoint inside, outside;
    };
    // Read in reverse, the round rectangle is 10..90 square with 40 x 40 corners, so (11, 11)
    // falls in a cut-off corner. Pie and chord both run from (50, 10) to (10, 50) on the circle
    // centred at (50, 50) with radius 40. The chord keeps only the segment beyond the line x + y =
    // 60, so (25, 25) is filled and (45, 45) is not.
    const Case cases[] = {
        {"round rectangle", fn::RoundRect, {40, 40, 90, 90, 10, 10}, {50, 50}, {11, 11}},
        {"pie", fn::Pie, {50, 10, 10, 50, 90, 90, 10, 10}, {35, 35}, {65, 65}},
        {"chord", fn::Chord, {50, 10, 10, 50, 90, 90, 10, 10}, {25, 25}, {45, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b;
        b.objects(1)
            .record(fn::SetWindowExt, {100, 100})
            .record(fn::CreateBrushIndirect, {0, kBlue & 0xFFFF, kBlue >> 16, 0})
            .record(fn::SelectObject, {0})
            .record(c.function, c.words);
        bool ok = false;
        const QImage img = playedInto(b.bytes(), QSize(100, 100), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(colourAt(img, c.inside.x(), c.inside.y()), kBlue);
        EXPECT_EQ(colourAt(img, c.outside.x(), c.outside.y()), 0xFFFFFF);
    }
}

TEST(MetafilePlayer, NaturalSizes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> size;
    };
    // Placeable: 2880 x 1440 units at 1440 per inch give 2 x 1 inch, that is 192 x 96. Plain: the
    // first window extent is read reversed as x -300, y 200 and taken as 300 x 200, and the later
    // extent is ignored. Enhanced: 2540 x 1270 hundredths of a millimetre give 96 x 48.
    const Case cases[] = {
        {"placeable", WmfBuilder().placeable(100, 100, 2980, 1540, 1440), QSize(192, 96)},
        {"placeable without units", WmfBuilder().placeable(0, 0, 100, 100, 0), std::nullopt},
        {"plain: first window extent", WmfBuilder().record(fn::SetWindowOrg, {5, 5}).record(fn::SetWindowExt, {200, -300}).record(fn::SetWindowExt, {1, 1}).bytes(),
         QSize(300, 200)},
        {"plain without a window", WmfBuilder().record(fn::MoveTo, {1, 1}).bytes(), std::nullopt},
        {"enhanced", EmfBuilder(2540, 1270, 1).bytes(), QSize(96, 48)},
        {"no metafile", QByteArray("GIF89a and so on"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(naturalSize(c.bytes), c.size) << c.name;
}

// The caller's pen, mapping, raster operation and current position are set first; after playing,
// each is expected back unchanged.
TEST(MetafilePlayer, LeavesTheContextAsItFoundIt)
{
    QImage img = whiteImage(50);
    RasterDC dc(&img);
    const Pen pen = Pen::create(ps::Dot, 3, 0x123456);
    dc.select(pen);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt(QSize(7, 9));
    dc.setRop2(r2::XorPen);
    dc.moveTo(QPoint(3, 4));
    ASSERT_TRUE(play(recordedSample(), dc, QRect(0, 0, 50, 50)));
    EXPECT_EQ(dc.pen(), pen);
    EXPECT_EQ(dc.windowExt(), QSize(7, 9));
    EXPECT_EQ(dc.viewportExt(), QSize(1, 1));
    EXPECT_EQ(dc.rop2(), r2::XorPen);
    EXPECT_EQ(dc.currentPosition(), QPoint(3, 4));
    // And the picture drew with its own state, not with the caller's draw mode.
    QImage fresh = whiteImage(50);
    RasterDC clean(&fresh);
    ASSERT_TRUE(play(recordedSample(), clean, QRect(0, 0, 50, 50)));
    EXPECT_EQ(changed(img, fresh).size(), 0u);
}

// The picture is replayed into a recorder, and both it and the copy are rendered. Requiring over
// 500 inked pixels keeps two blank images from passing as equal.
TEST(MetafilePlayer, PlaysIntoARecorderAsWell)
{
    MetafileDC again;
    ASSERT_TRUE(play(recordedSample(), again, QRect(0, 0, 120, 80)));
    const QImage a = playedInto(recordedSample(), QSize(120, 80));
    const QImage b = playedInto(again.data(), QSize(120, 80));
    EXPECT_EQ(changed(a, b).size(), 0u);
    EXPECT_GT(inkCount(a), 500);
}

TEST(MetafilePlayer, TruncatedFilesFail)
{
    const QByteArray samples[] = {recordedSample(), emfSample(), placeableTwoHalves()};
    // Each sample is checked as playable whole first, so that every shorter prefix, down to zero
    // bytes, must then fail on its own.
    for (const QByteArray& whole : samples) {
        RasterDC check(QSize(40, 40));
        ASSERT_TRUE(play(whole, check, QRect(0, 0, 40, 40)));
        for (qsizetype n = 0; n < whole.size(); ++n) {
            // A detached copy, so that reading past the end is seen by the sanitizer.
            QByteArray part(whole.constData(), n);
            RasterDC dc(QSize(40, 40));
            EXPECT_FALSE(play(part, dc, QRect(0, 0, 40, 40))) << "cut at " << n << " of " << whole.size();
        }
    }
}

TEST(MetafilePlayer, OversizedAndBrokenRecordsFail)
{
    auto wmf = [](std::uint16_t function, std::initializer_list<int> words) {
        return WmfBuilder().record(fn::SetWindowExt, {10, 10}).record(function, words).bytes();
    };
    // A 40-byte bitmap header claiming 0x7FFFFFFF x 0x7FFFFFFF pixels at 24 bits, with no pixel
    // data behind it.
    const QByteArray hugeDib = [] {
        QByteArray d;
        put32(d, 40);
        put32(d, 0x7FFFFFFF);
        put32(d, 0x7FFFFFFF);
        put16(d, 1);
        put16(d, 24);
        for (int i = 0; i < 6; ++i)
            put32(d, 0);
        return d;
    }();
    // The plain header is 18 bytes, so byte 18 is the low byte of the first record's size in
    // words. 0xFF claims 255 words, more than the file holds, while 2 words is 4 bytes, below the
    // record's own size and function fields.
    QByteArray wmfRecordTooLong = WmfBuilder().record(fn::SetWindowExt, {10, 10}).bytes();
    wmfRecordTooLong[18] = char(0xFF); // the first record claims far more words than the file has
    QByteArray wmfRecordTooShort = wmfRecordTooLong;
    wmfRecordTooShort[18] = 2;
    wmfRecordTooShort[19] = 0;
    // 88 + 4 addresses the size field of the first record after an 88-byte header; it is set to
    // 13.
    QByteArray emfOddSize = EmfBuilder(100, 100, 1).record(emr::SetBkMode, {1}).bytes();
    emfOddSize[88 + 4] = 13;

    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
    };
    // Bad object slots and unknown records are skipped and playing goes on, so those cases expect
    // success. Counts, offsets or sizes reaching past a record or the file make play fail.
    const Case cases[] = {
        {"polyline longer than its record", wmf(fn::Polyline, {30000, 1, 1, 5, 5}), false},
        {"negative polyline count", wmf(fn::Polyline, {-2, 1, 1, 5, 5}), false},
        {"polypolygon counts past the points", wmf(fn::PolyPolygon, {2, 3, 40000, 1, 1, 2, 2, 3, 3}), false},
        {"text longer than its record", wmf(fn::TextOut, {200, 0x4141}), false},
        {"font record cut short", wmf(fn::CreateFontIndirect, {-12, 0}), false},
        {"record beyond the file", wmfRecordTooLong, false},
        {"record shorter than its header", wmfRecordTooShort, false},
        {"bitmap record without its bitmap", wmf(fn::StretchDib, {0x20, 0xCC, 0, 1, 1, 0, 0, 10, 10, 0, 0}), false},
        {"selecting a slot that is not there", wmf(fn::SelectObject, {9999}), true},
        {"deleting a slot that is not there", wmf(fn::DeleteObject, {65535}), true},
        {"unknown record", wmf(0x0999, {1, 2, 3}), true},
        {"enhanced record of odd size", emfOddSize, false},
        {"enhanced polypolygon with a huge count",
         EmfBuilder(100, 100, 1).record(emr::PolyPolygon16, {0, 0, 0, 0, 0x40000000, 3, 3}).bytes(), false},
        {"enhanced polyline count past the record", EmfBuilder(100, 100, 1).record(emr::Polyline, {0, 0, 0, 0, 0x7FFFFFFF, 1, 1}).bytes(), false},
        {"enhanced bitmap offsets past the record",
         EmfBuilder(100, 100, 1).record(emr::StretchDiBits, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 0x7FFFFFF0, 16, 0, 0x00CC0020, 5, 5}).bytes(), false},
        {"enhanced bitmap that claims to be huge",
         EmfBuilder(100, 100, 1).record(emr::StretchDiBits, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 0, 0, 0x00CC0020, 5, 5}, hugeDib).bytes(), false},
        {"enhanced pen beyond the handle table", EmfBuilder(100, 100, 2).record(emr::CreatePen, {0xFFFF, 0, 3, 0, 0}).record(emr::SelectObject, {0xFFFF}).bytes(), true},
        {"enhanced text past the record", EmfBuilder(100, 100, 1).record(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 5, 5, 0x1000, 76, 0, 0, 0, 0, 0, 0}).bytes(), false},
        {"second header", EmfBuilder(100, 100, 1).record(emr::Header, {0, 0, 0, 0}).bytes(), false},
    };
    for (const Case& c : cases) {
        RasterDC dc(QSize(30, 30));
        EXPECT_EQ(play(c.bytes, dc, QRect(0, 0, 30, 30)), c.ok) << c.name;
    }
    // The bitmap case above with the huge header appended after its fixed words.
    RasterDC dc(QSize(30, 30));
    // Even with the huge header present, the record must fail rather than act on the pixel count
    // it claims.
    EXPECT_FALSE(play(WmfBuilder().record(fn::SetWindowExt, {10, 10}).record(fn::StretchDib, {0x20, 0xCC, 0, 1, 1, 0, 0, 10, 10, 0, 0}, hugeDib).bytes(),
                      dc, QRect(0, 0, 30, 30)));
}

TEST(MetafilePlayer, CorruptedBytesNeverCrash)
{
    // Random bytes overwritten in good files: whatever comes out, the player
    // stays inside the bytes (the sanitizer watches) and returns.
    const QByteArray samples[] = {recordedSample(), emfSample(), placeableTwoHalves()};
    // A fixed seed and a linear congruential step make the 900 corrupted files the same on every
    // run. Each gets one to six bytes overwritten at positions taken modulo its size.
    std::uint32_t seed = 0x5EED;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int played = 0;
    for (const QByteArray& whole : samples) {
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes(whole.constData(), whole.size());
            const int flips = 1 + int(next() % 6);
            for (int i = 0; i < flips; ++i)
                bytes[qsizetype(next() % std::uint32_t(bytes.size()))] = char(next());
            RasterDC dc(QSize(24, 24));
            played += play(bytes, dc, QRect(0, 0, 24, 24)) ? 1 : 0;
            naturalSize(bytes);
        }
    }
    // At least one playable result shows that corrupted files reach the drawing code, not only the
    // up-front rejection.
    EXPECT_GT(played, 0) << "some corruptions leave a playable file";
}

TEST(MetafilePlayer, PictureLoadersOpenMetafiles)
{
    installVectorCodec(); // another suite may have put in a stand-in
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const QString emf = write(QStringLiteral("sample.emf"), emfSample());
    const QString wmf = write(QStringLiteral("halves.wmf"), placeableTwoHalves());
    const QString bad = write(QStringLiteral("bad.wmf"), placeableTwoHalves().left(60));

    // The placeable sample loads at its natural size, 96 x 48.
    const auto natural = platform::imaging::load(wmf);
    ASSERT_TRUE(natural);
    EXPECT_EQ(natural->size(), QSize(96, 48));
    EXPECT_EQ(colourAt(*natural, 10, 10), kRed);

    // Fitted with its proportions into a square: white bands above and below.
    const Picture pic = platform::imaging::loadOnBackground(emf, QSize(100, 100), 0xFFFFFF, platform::imaging::Fit::Aspect);
    EXPECT_EQ(colourAt(pic.image(), 10, 10), 0xFFFFFF);
    EXPECT_EQ(colourAt(pic.image(), 10, 50), kBlue);
    EXPECT_EQ(colourAt(pic.image(), 90, 30), kGreen);
    EXPECT_EQ(colourAt(pic.image(), 10, 90), 0xFFFFFF);

    // The first 60 bytes of a metafile give an empty result from load, while loadOnBackground
    // throws with error number 999.
    EXPECT_FALSE(platform::imaging::load(bad));
    try {
        platform::imaging::loadOnBackground(bad);
        ADD_FAILURE() << "a broken metafile loads";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, 999);
    }
}

TEST(MetafilePlayer, ExtremeTransferFieldsDrawWithoutOverflow)
{
    // Corners and extents at the ends of the 32-bit range, in every transfer
    // record: they play (drawing what lands on the target) and never wrap.
    const QByteArray dib = dib24(2, 2, {kRed, kGreen, kBlue, kYellow});
    const QByteArray header = dib.left(40), bits = dib.mid(40);
    const std::int64_t lo = INT32_MIN, hi = INT32_MAX;
    // Corner sets mix the ends of the 32-bit range, so sums such as x + width can exceed it:
    // INT32_MIN + INT32_MAX is -1, and INT32_MAX + 5 overflows.
    const std::int64_t corners[][4] = {{lo, lo, hi, hi}, {hi, hi, lo, lo}, {lo, 0, -1, 5}, {0, lo, 5, lo}, {hi, 0, hi, 5}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
        QByteArray stretch;
        for (std::int64_t v : {0, 0, 0, 0}) put32(stretch, v); // bounds
        // The source and destination corners are the same, and the last two values reuse c[2] and
        // c[3] as the destination width and height. The bitmap header is at 80 and its pixels at
        // 120, as in the sample above.
        for (std::int64_t v : {c[0], c[1], c[0], c[1], c[2], c[3]}) put32(stretch, v); // dest x, y; source x, y, w, h
        for (std::int64_t v : std::initializer_list<std::int64_t>{80, 40, 120, bits.size(), 0, 0xCC0020, c[2], c[3]})
            put32(stretch, v);
        QByteArray pattern; // PatBlt through a bitmap-less BitBlt: BLACKNESS
        for (std::int64_t v : std::initializer_list<std::int64_t>{0, 0, 0, 0, c[0], c[1], c[2], c[3], 0x42})
            put32(pattern, v);
        // Padding brings the parameters to 92 bytes, so that with its 8-byte header the record is
        // 100 bytes long.
        pattern += QByteArray(100 - 8 - pattern.size(), '\0');
        const QByteArray emf = EmfBuilder(2000, 1000, 1)
                                   .record(81, {}, stretch + header + bits) // StretchDIBits
                                   .record(76, {}, pattern)                 // BitBlt
                                   .bytes();
        bool ok = false;
        playedInto(emf, QSize(40, 20), &ok);
        EXPECT_TRUE(ok);
    }
}

TEST(MetafilePlayer, APictureOfEndlessFillsStopsOnceItsPaintIsSpent)
{
    // Thousands of fills of the whole picture: the playing stops when it has
    // painted 32 times the target (and 64 M pixels besides) and reports failure,
    // so the picture loaders refuse it; a few such fills play as ever.
    bool ok = false;
    // The limit is 32 x 1000 x 1000 plus 64 M pixels, about 96 M. Forty fills of 1 M pixels stay
    // under it; two hundred fills, 200 M pixels, go over it.
    playedInto(wholeFills(40), QSize(1000, 1000), &ok);
    EXPECT_TRUE(ok);
    playedInto(wholeFills(200), QSize(1000, 1000), &ok);
    EXPECT_FALSE(ok);

    // The budget belongs to one playing: the context has none afterwards.
    QImage img(10, 10, QImage::Format_RGB32);
    RasterDC dc(&img);
    // play's result is ignored here; only the budget left on the context afterwards is checked.
    play(wholeFills(200), dc, img.rect());
    EXPECT_LT(dc.paintBudget(), 0);
}
