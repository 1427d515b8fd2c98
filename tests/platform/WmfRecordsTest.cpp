// Record by record: what the recorder writes for each kind of call, and
// what each player does with each kind of record, including the records
// and fields our own files never use but other programs' do.
#include "DcTestSupport.h"
#include "WmfTestSupport.h"

#include "platform/gdi/RasterDC.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "platform/wmf/PlayerSupport.h"
#include "platform/wmf/Records.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

using namespace platform::gdi;
using namespace platform::wmf;
using namespace dctest;
using namespace wmftest;

namespace {

// Colours are 0x00BBGGRR values, so red is in the low byte and blue in the third.
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// The image is white RGB32 and covers the whole target; a failed play is reported through EXPECT,
// so the caller still gets the image and its checks still run.
QImage playedInto(const QByteArray& bytes, QSize size = {100, 100})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    RasterDC dc(&img);
    EXPECT_TRUE(play(bytes, dc, QRect(QPoint(0, 0), size)));
    return img;
}

// The records of a kind, in order.
std::vector<WmfRecord> only(const std::vector<WmfRecord>& records, std::uint16_t function)
{
    std::vector<WmfRecord> out;
    for (const auto& r : records)
        if (r.function == function)
            out.push_back(r);
    return out;
}

// The points of a POLYLINE or POLYGON record.
std::vector<QPoint> pointsOf(const WmfRecord& r)
{
    // word(0) is the point count, and point i sits at words 1 + 2i and 2 + 2i as x then y, so
    // three points take words 1 to 6.
    std::vector<QPoint> out;
    for (int i = 0; i < r.word(0); ++i)
        out.emplace_back(r.word(1 + 2 * i), r.word(2 + 2 * i));
    return out;
}

// Runs of ink along a row: the first x of each.
std::vector<int> runStarts(const QImage& img, int y)
{
    // A run starts at a non-white pixel that follows a white one or sits at x = 0; for white,
    // white, ink, ink, white, ink the result is {2, 5}.
    std::vector<int> starts;
    bool inside = false;
    for (int x = 0; x < img.width(); ++x) {
        const bool ink = colourAt(img, x, y) != kWhite;
        if (ink && !inside)
            starts.push_back(x);
        inside = ink;
    }
    return starts;
}

// The ink runs of the columns of a box: where each glyph starts across.
std::vector<int> glyphStarts(const QImage& img, const QRect& box)
{
    // A column counts as ink when any of its rows in the box is non-white, and the inner loop
    // stops at the first such pixel; a white column between two letters ends a run.
    std::vector<int> starts;
    bool inside = false;
    for (int x = box.left(); x <= box.right(); ++x) {
        bool ink = false;
        for (int y = box.top(); y <= box.bottom() && !ink; ++y)
            ink = colourAt(img, x, y) != kWhite;
        if (ink && !inside)
            starts.push_back(x);
        inside = ink;
    }
    return starts;
}

// Enhanced-format transforms store IEEE floats, so they are written here as their raw 32-bit
// patterns.
std::uint32_t bitsOf(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

QByteArray utf16(const QString& s)
{
    // Each character becomes one 16-bit unit, and zero bytes pad to a multiple of four: "x" gives
    // two bytes plus two of padding, "IIII" gives eight bytes and none.
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    while (b.size() % 4)
        b.append('\0');
    return b;
}

// An ExtCreateFontIndirectW body from the font's fields.
QByteArray logFontW(const LogFont& f)
{
    // The body is five 32-bit fields, eight single bytes and 32 UTF-16 units of face name,
    // zero-filled past the name and cut at 32 characters: 92 bytes in all.
    QByteArray b;
    for (int v : {f.height, f.width, f.escapement, f.orientation, f.weight})
        put32(b, v);
    for (int v : {int(f.italic), int(f.underline), int(f.strikeOut), f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                  f.pitchAndFamily})
        b.append(char(v));
    for (int i = 0; i < 32; ++i)
        put16(b, i < f.faceName.size() ? f.faceName[i].unicode() : 0);
    return b;
}

LogFont flaggedFont()
{
    // Every field differs from its default, so a field lost anywhere between the record and the
    // context shows up in the comparison.
    LogFont f;
    f.height = -20;
    f.width = 7;
    f.escapement = 450;
    f.orientation = 450;
    f.weight = 700;
    f.italic = true;
    f.underline = true;
    f.strikeOut = true;
    f.charSet = 2;
    f.outPrecision = 3;
    f.clipPrecision = 2;
    f.quality = 4;
    f.pitchAndFamily = 0x22;
    f.faceName = QStringLiteral("Symbol");
    return f;
}

// The font record the recorder writes for a font, as bytes after the five words.
void expectFontRecord(const WmfRecord& r, const LogFont& f)
{
    // The five 16-bit words take bytes 0 to 9, so the flags start at byte 10 and the face at byte
    // 18, in 8-bit characters rather than UTF-16; word must return -20 signed for the height check
    // to pass.
    EXPECT_EQ(r.word(0), f.height);
    EXPECT_EQ(r.word(1), f.width);
    EXPECT_EQ(r.word(2), f.escapement);
    EXPECT_EQ(r.word(3), f.orientation);
    EXPECT_EQ(r.word(4), f.weight);
    const QByteArray flags = r.params.mid(10, 8);
    // In order: italic, underline and strike-out as 1, then character set 2, output precision 3,
    // clip precision 2, quality 4, and pitch and family 0x22, as flaggedFont sets them.
    EXPECT_EQ(flags, QByteArray::fromRawData("\x01\x01\x01\x02\x03\x02\x04\x22", 8));
    EXPECT_EQ(r.params.mid(18, 32), QByteArray("Symbol") + QByteArray(26, '\0'));
}

}

// ---- The recorder -----------------------------------------------------------

TEST(MetafileRecords, RecorderWritesEachCallAsTheFormatHasIt)
{
    // Each case draws on a fresh recorder, and its check receives the records parsed back from
    // that recorder's bytes.
    struct Case {
        const char* name;
        std::function<void(MetafileDC&)> draw;
        std::function<void(const std::vector<WmfRecord>&)> check;
    };
    const Case cases[] = {
        {"font: every flag and the face in 32 bytes",
         [](MetafileDC& mf) {
             mf.select(flaggedFont());
             mf.textOut(QPoint(1, 2), QStringLiteral("x"));
         },
         [](const std::vector<WmfRecord>& r) {
             const auto fonts = only(r, fn::CreateFontIndirect);
             ASSERT_EQ(fonts.size(), 1u);
             expectFontRecord(fonts[0], flaggedFont());
         }},
        {"text of odd length: counted as it is, padded to a word",
         [](MetafileDC& mf) { mf.textOut(QPoint(12, 34), QStringLiteral("odd")); },
         [](const std::vector<WmfRecord>& r) {
             const auto texts = only(r, fn::ExtTextOut);
             ASSERT_EQ(texts.size(), 1u);
             // The record holds y before x, then the count of 3 and options 0; the string starts
             // at byte 8, and its odd length is padded to four bytes, 12 in all.
             EXPECT_EQ(texts[0].word(0), 34);
             EXPECT_EQ(texts[0].word(1), 12);
             EXPECT_EQ(texts[0].word(2), 3);
             EXPECT_EQ(texts[0].word(3), 0);
             EXPECT_EQ(texts[0].params.size(), 8 + 4);
             EXPECT_EQ(texts[0].params.mid(8), QByteArray("odd\0", 4));
         }},
        {"lines call after call: one polyline from the first point, no empty steps; a single segment a move and a line",
         [](MetafileDC& mf) {
             mf.moveTo(QPoint(10, 10));
             // A lineTo to the current point and the repeated first point of polylineTo are both
             // empty steps and must be dropped, which leaves three points.
             mf.lineTo(QPoint(10, 10));
             mf.lineTo(QPoint(50, 10));
             const QPoint more[] = {{50, 10}, {50, 40}};
             mf.polylineTo(more);
             // The new move ends the polyline; the lone segment after it is written as a MoveTo
             // and a LineTo, each with y in word 0.
             mf.moveTo(QPoint(0, 60));
             mf.lineTo(QPoint(30, 60));
         },
         [](const std::vector<WmfRecord>& r) {
             const auto lines = only(r, fn::Polyline);
             ASSERT_EQ(lines.size(), 1u);
             EXPECT_EQ(pointsOf(lines[0]), (std::vector<QPoint>{{10, 10}, {50, 10}, {50, 40}}));
             // Some readers pass over polylines of two points.
             const auto moves = only(r, fn::MoveTo), ends = only(r, fn::LineTo);
             ASSERT_EQ(moves.size(), 1u);
             ASSERT_EQ(ends.size(), 1u);
             EXPECT_EQ(QPoint(moves[0].word(1), moves[0].word(0)), QPoint(0, 60));
             EXPECT_EQ(QPoint(ends[0].word(1), ends[0].word(0)), QPoint(30, 60));
         }},
        {"lines with another pen between: each run with its own pen, in order",
         [](MetafileDC& mf) {
             mf.select(Pen::create(ps::Solid, 1, kRed));
             mf.lineTo(QPoint(10, 0));
             mf.select(Pen::create(ps::Solid, 1, kBlue));
             mf.lineTo(QPoint(10, 10));
         },
         [](const std::vector<WmfRecord>& r) {
             // Pens push the low word of their colour and lines push their negated y, giving one
             // sequence: kRed gives 0xFF, the line to (10, 0) gives 0, kBlue's low word is 0, and
             // the line to (10, 10) gives -10.
             std::vector<int> order;
             for (const auto& rec : r) {
                 if (rec.function == fn::CreatePenIndirect)
                     order.push_back(rec.word(3));
                 else if (rec.function == fn::LineTo)
                     order.push_back(-rec.word(0));
             }
             EXPECT_EQ(order, (std::vector<int>{kRed, 0, kBlue & 0xFFFF, -10}));
         }},
        {"a polyline longer than a record holds goes on in the next from the same point",
         [](MetafileDC& mf) {
             std::vector<QPoint> pts;
             // Each point differs in x from the one before it, so none is dropped as an empty step
             // and all 70,000 must be written.
             for (int i = 0; i < 70000; ++i)
                 pts.emplace_back(i % 1000, i / 1000 + (i % 2));
             mf.polyline(pts);
         },
         [](const std::vector<WmfRecord>& r) {
             const auto lines = only(r, fn::Polyline);
             // A record holds at most 32,767 points, and each continuation repeats the last point
             // and adds 32,766 new ones: 32,767 + 32,766 = 65,533, which leaves 4,467 new points
             // plus the repeat, 4,468 = 70,000 - 2 x 32,766.
             ASSERT_EQ(lines.size(), 3u);
             EXPECT_EQ(lines[0].word(0), 32767);
             EXPECT_EQ(lines[1].word(0), 32767);
             EXPECT_EQ(lines[2].word(0), 70000 - 2 * 32766);
             EXPECT_EQ(pointsOf(lines[1]).front(), pointsOf(lines[0]).back());
             EXPECT_EQ(pointsOf(lines[2]).front(), pointsOf(lines[1]).back());
         }},
        {"rectangles and ellipses: corners stored last argument first",
         [](MetafileDC& mf) {
             mf.rectangle(1, 2, 30, 40);
             mf.ellipse(5, 6, 70, 80);
         },
         [](const std::vector<WmfRecord>& r) {
             const auto rect = only(r, fn::Rectangle), ell = only(r, fn::Ellipse);
             ASSERT_EQ(rect.size(), 1u);
             ASSERT_EQ(ell.size(), 1u);
             // The arguments read left, top, right, bottom, so rectangle(1, 2, 30, 40) is stored
             // as 40, 30, 2, 1.
             EXPECT_EQ((std::vector<int>{rect[0].word(0), rect[0].word(1), rect[0].word(2), rect[0].word(3)}),
                       (std::vector<int>{40, 30, 2, 1}));
             EXPECT_EQ((std::vector<int>{ell[0].word(0), ell[0].word(1), ell[0].word(2), ell[0].word(3)}),
                       (std::vector<int>{80, 70, 6, 5}));
         }},
        {"brushes: style, colour and hatch",
         [](MetafileDC& mf) {
             for (const Brush& b : {Brush::solid(0x123456), Brush::hatch(hs::DiagCross, 0x654321), Brush::hollow()}) {
                 mf.select(b);
                 mf.rectangle(0, 0, 5, 5);
             }
         },
         [](const std::vector<WmfRecord>& r) {
             const auto brushes = only(r, fn::CreateBrushIndirect);
             ASSERT_EQ(brushes.size(), 3u);
             // Style word 0 is solid, 2 is hatched and 1 is hollow; the colour is a 32-bit value
             // at byte 2 and the hatch style is word 3.
             EXPECT_EQ(brushes[0].word(0), 0);
             EXPECT_EQ(getU32(brushes[0].params, 2), 0x123456u);
             EXPECT_EQ(brushes[1].word(0), 2);
             EXPECT_EQ(getU32(brushes[1].params, 2), 0x654321u);
             EXPECT_EQ(brushes[1].word(3), hs::DiagCross);
             EXPECT_EQ(brushes[2].word(0), 1);
         }},
        {"a picture fill: bitmap records cut to the outline, one per band of equal rows",
         [](MetafileDC& mf) {
             QImage picture(40, 40, QImage::Format_RGB32);
             picture.fill(qRgb(10, 20, 30));
             // The L is 20 wide for rows 10 to 30 and 10 wide for rows 30 to 50, so it has two
             // bands of equal rows and needs two StretchDib records.
             const QPoint l[] = {{10, 10}, {30, 10}, {30, 30}, {20, 30}, {20, 50}, {10, 50}};
             mf.beginPath();
             mf.polygon(l);
             mf.endPath();
             EXPECT_TRUE(mf.fillPathWithImage(picture, QPoint(10, 10)));
         },
         [](const std::vector<WmfRecord>& r) {
             const auto bits = only(r, fn::StretchDib);
             ASSERT_EQ(bits.size(), 2u);
             // Destination x, y, width, height; source x, y, width, height.
             auto rect = [](const WmfRecord& b, int first) { return QRect(b.word(first + 3), b.word(first + 2), b.word(first + 1), b.word(first)); };
             EXPECT_EQ(rect(bits[0], 7), QRect(10, 10, 20, 20));
             EXPECT_EQ(rect(bits[1], 7), QRect(10, 30, 10, 20));
             // The first band's source starts at the picture's origin because the picture is
             // placed at (10, 10), the shape's top left.
             EXPECT_EQ(rect(bits[0], 3), QRect(0, 0, 20, 20));
             // The bitmap header starts at byte 22, after the eleven words; past its 32-bit size
             // come width and height, both 20, not the picture's 40.
             EXPECT_EQ(bits[0].params.mid(22 + 4, 8), QByteArray::fromRawData("\x14\0\0\0\x14\0\0\0", 8)) << "a bitmap of the span alone";
         }},
    };
    // A new MetafileDC for each case keeps pens, brushes and open polylines from carrying over
    // into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetafileDC mf;
        c.draw(mf);
        c.check(wmfRecords(mf.data()));
    }
}

// ---- The Windows metafile player --------------------------------------------

TEST(MetafileRecords, WmfPlayerFollowsEachRecord)
{
    // Three brushes in slots 0-2: red, green, blue; a box drawn with the one in force.
    auto withBrushes = [] {
        // There are four object slots; the three brushes take slots 0 to 2 in order, each colour
        // split into a low and a high word.
        WmfBuilder b;
        b.objects(4).record(fn::SetWindowExt, {100, 100});
        for (int colour : {kRed, kGreen, kBlue})
            b.record(fn::CreateBrushIndirect, {0, colour & 0xFFFF, colour >> 16, 0});
        return b;
    };
    // Rectangle words are bottom, right, top, left, so the box covers 10 to 90, and the checks at
    // (5, 5) and (92, 92) fall outside it.
    auto box = [](WmfBuilder& b) -> WmfBuilder& { return b.record(fn::Rectangle, {90, 90, 10, 10}); };
    struct Case {
        const char* name;
        QByteArray bytes;
        int centre; // colour at (50, 50)
    };
    std::vector<Case> cases;
    {
        WmfBuilder b = withBrushes();
        // The first save holds red and the second green; -2 counts back from the newest save to
        // the first.
        b.record(fn::SelectObject, {0}).record(fn::SaveDC, {}).record(fn::SelectObject, {1}).record(fn::SaveDC, {});
        b.record(fn::SelectObject, {2}).record(fn::RestoreDC, {-2});
        cases.push_back({"RestoreDC -2 goes back two saves", box(b).bytes(), kRed});
    }
    {
        WmfBuilder b = withBrushes();
        b.record(fn::SelectObject, {0}).record(fn::SaveDC, {}).record(fn::SelectObject, {1}).record(fn::SaveDC, {});
        b.record(fn::SelectObject, {2}).record(fn::RestoreDC, {-1});
        cases.push_back({"RestoreDC -1 goes back one", box(b).bytes(), kGreen});
    }
    {
        WmfBuilder b = withBrushes();
        b.record(fn::SelectObject, {0}).record(fn::SaveDC, {}).record(fn::SelectObject, {1}).record(fn::SaveDC, {});
        // A positive level is absolute, so 1 names the first save, which holds red.
        b.record(fn::SelectObject, {2}).record(fn::RestoreDC, {1});
        cases.push_back({"RestoreDC 1 is the first save", box(b).bytes(), kRed});
    }
    {
        WmfBuilder b = withBrushes();
        // Only one save exists, so -3 is ignored and blue stays selected.
        b.record(fn::SelectObject, {0}).record(fn::SaveDC, {}).record(fn::SelectObject, {2}).record(fn::RestoreDC, {-3});
        cases.push_back({"RestoreDC further back than saved changes nothing", box(b).bytes(), kBlue});
    }
    for (int mode = mm::Text; mode <= mm::Anisotropic; ++mode) {
        // The picture's window covers the target in every mode, as the
        // programs that write these modes expect of a picture.
        WmfBuilder b = withBrushes();
        b.record(fn::SetMapMode, {mode}).record(fn::SelectObject, {1});
        static const char* names[] = {"", "map mode 1", "map mode 2", "map mode 3", "map mode 4",
                                      "map mode 5", "map mode 6", "map mode 7", "map mode 8"};
        // Green from slot 1 must fill the box in every mode.
        cases.push_back({names[mode], box(b).bytes(), kGreen});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = playedInto(c.bytes);
        EXPECT_EQ(colourAt(img, 50, 50), c.centre);
        EXPECT_EQ(colourAt(img, 5, 5), kWhite);
        EXPECT_EQ(colourAt(img, 92, 92), kWhite);
    }
}

TEST(MetafileRecords, WmfTextRecords)
{
    auto font = [](WmfBuilder& b) -> WmfBuilder& {
        // The face is padded to 32 bytes after nine 16-bit fields (height -20, weight 400, the
        // rest 0), and the font takes slot 0.
        QByteArray face("Arial");
        face.append(QByteArray(32 - face.size(), '\0'));
        return b.record(fn::CreateFontIndirect, {-20, 0, 0, 0, 400, 0, 0, 0, 0}, face).record(fn::SelectObject, {0});
    };
    // TextOut: the string, padded to a word, then y and x.
    WmfBuilder odd;
    odd.objects(1).record(fn::SetWindowExt, {100, 100});
    // This is count 3, the three characters and one pad byte, then y 60 and x 10 as little-endian
    // 16-bit words.
    font(odd).record(fn::TextOut, {3}, QByteArray("III") + QByteArray(1, '\0') + QByteArray::fromRawData("\x3C\0\x0A\0", 4));
    const QImage a = playedInto(odd.bytes());
    const QRect inked = inkBox(a);
    // The left edge may fall anywhere from 10 to 14, which leaves room for space before the
    // glyph's ink.
    EXPECT_GE(inked.left(), 10);
    EXPECT_LE(inked.left(), 14);
    // Reading y from byte 3, ignoring the pad byte, would take it from the wrong bytes; a top at
    // row 60 or below shows the pad was skipped.
    EXPECT_GE(inked.top(), 60) << "the point after the padded string";

    // ExtTextOut with advances: each character where they put it.
    auto spaced = [&](bool withAdvances) {
        WmfBuilder b;
        b.objects(1).record(fn::SetWindowExt, {100, 100});
        // Four characters take an even number of bytes, so no padding comes before the four
        // advances of 20.
        QByteArray tail("IIII");
        if (withAdvances)
            for (int i = 0; i < 4; ++i)
                put16(tail, 20);
        // The words are y 30, x 10, count 4 and options 0, and the string follows straight after.
        font(b).record(fn::ExtTextOut, {30, 10, 4, 0}, tail);
        return playedInto(b.bytes());
    };
    // The box covers rows 30 to 59, the band where text drawn at y 30 is expected.
    const auto own = glyphStarts(spaced(false), QRect(0, 30, 100, 30));
    const auto given = glyphStarts(spaced(true), QRect(0, 30, 100, 30));
    ASSERT_EQ(own.size(), 4u);
    ASSERT_EQ(given.size(), 4u);
    // Four narrow I's at the font's own spacing span under 30 pixels, while advances of 20 make
    // them span exactly 60.
    EXPECT_LT(own[3] - own[0], 30) << "the font's own spacing";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(given[i] - given[0], 20 * i);
}

// ---- The enhanced metafile player -------------------------------------------

TEST(MetafileRecords, EmfWorldTransformModes)
{
    // The six floats are m11, m12, m21, m22, dx, dy with the shear terms at 0; a mode is appended
    // only for ModifyWorldTransform.
    auto form = [](float m11, float m22, float dx, float dy, std::int64_t mode = -1) {
        QByteArray b;
        for (float f : {m11, 0.0f, 0.0f, m22, dx, dy})
            put32(b, bitsOf(f));
        if (mode >= 0)
            put32(b, mode);
        return b;
    };
    struct Case {
        const char* name;
        int mode;
        QRect box; // the 10 x 10 rectangle at the origin after the transforms
    };
    // Starting from a scale of 2, each mode combines a move by (10, 5).
    const Case cases[] = {
        {"identity", 1, QRect(0, 0, 10, 10)},
        {"left multiply: the move, then the scale", 2, QRect(20, 10, 20, 20)},
        {"right multiply: the scale, then the move", 3, QRect(10, 5, 20, 20)},
        {"set", 4, QRect(10, 5, 10, 10)},
        {"unknown mode: nothing changes", 9, QRect(0, 0, 20, 20)},
    };
    // Mode 1 resets to identity and ignores the move; mode 2 applies the move first, so the corner
    // lands at (10 x 2, 5 x 2) = (20, 10); mode 3 scales first, giving (10, 5); mode 4 replaces
    // the scale with the move; mode 9 keeps scale 2, a 20 x 20 box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b(2646, 2646, 2); // 100 x 100 pixels, logical = pixels
        // Blue in slot 1 and the stock object 0x80000008 mean the fill alone sets the ink box.
        b.record(emr::CreateBrushIndirect, {1, 0, kBlue, 0})
            .record(emr::SelectObject, {1})
            .record(emr::SelectObject, {0x80000008})
            .record(emr::SetWorldTransform, {}, form(2, 2, 0, 0))
            .record(emr::ModifyWorldTransform, {}, form(1, 1, 10, 5, c.mode))
            .record(emr::Rectangle, {0, 0, 10, 10});
        EXPECT_EQ(inkBox(playedInto(b.bytes())), c.box);
    }
}

TEST(MetafileRecords, EmfSaveAndRestoreWithARelativeLevel)
{
    auto form = [](float s) {
        QByteArray b;
        for (float f : {s, 0.0f, 0.0f, s, 0.0f, 0.0f})
            put32(b, bitsOf(f));
        return b;
    };
    struct Case {
        const char* name;
        std::int64_t level;
        QRect box;
    };
    // A negative level counts back from the newest save: scale 1 is saved first, scale 2 second,
    // and scale 3 is in force at the restore.
    const Case cases[] = {
        {"-1: the last save (scale 2)", -1, QRect(0, 0, 20, 20)},
        {"-2: the one before (scale 1)", -2, QRect(0, 0, 10, 10)},
        {"-3: more than saved, nothing changes (scale 3)", -3, QRect(0, 0, 30, 30)},
        {"positive: not a level an enhanced file names, nothing changes", 1, QRect(0, 0, 30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b(2646, 2646, 2);
        // The level is cut to 32-bit two's complement, so -1 is written as 0xFFFFFFFF.
        b.record(emr::CreateBrushIndirect, {1, 0, kGreen, 0})
            .record(emr::SelectObject, {1})
            .record(emr::SelectObject, {0x80000008})
            .record(emr::SaveDC, {})
            .record(emr::SetWorldTransform, {}, form(2))
            .record(emr::SaveDC, {})
            .record(emr::SetWorldTransform, {}, form(3))
            .record(emr::RestoreDC, {c.level & 0xFFFFFFFF})
            .record(emr::Rectangle, {0, 0, 10, 10});
        EXPECT_EQ(inkBox(playedInto(b.bytes())), c.box);
    }
}

TEST(MetafileRecords, EmfPathDrawsAsItWouldWithoutASavedDetour)
{
    // A path with saves, records after them and a restore in its middle
    // draws what the same path without them draws.
    using Detour = std::function<void(EmfBuilder&)>;
    struct Case {
        const char* name;
        Detour detour;
    };
    // Each detour opens with a save and ends with a restore, so everything between them, even a
    // new path or a fill, must be undone, and the path goes on from (90, 60).
    const Case cases[] = {
        {"a line",
         [](EmfBuilder& b) { b.record(emr::SaveDC, {}).record(emr::LineTo, {5, 95}).record(emr::RestoreDC, {0xFFFFFFFF}); }},
        {"a close",
         [](EmfBuilder& b) { b.record(emr::SaveDC, {}).record(emr::CloseFigure, {}).record(emr::RestoreDC, {0xFFFFFFFF}); }},
        {"many saves and lines, restored at once",
         [](EmfBuilder& b) {
             // There are 300 nested saves with a line after each; the single restore of -300
             // returns to the first save, before any of them.
             for (int i = 0; i < 300; ++i)
                 b.record(emr::SaveDC, {}).record(emr::LineTo, {i % 100, 95 - i % 2});
             b.record(emr::CloseFigure, {}).record(emr::RestoreDC, {-300 & 0xFFFFFFFF});
         }},
        {"a save and a line, restored, again and again",
         [](EmfBuilder& b) {
             // Each pass saves and restores one level, so the depth never exceeds one.
             for (int i = 0; i < 300; ++i)
                 b.record(emr::SaveDC, {}).record(emr::LineTo, {i % 100, 95}).record(emr::RestoreDC, {0xFFFFFFFF});
         }},
        {"another path",
         [](EmfBuilder& b) {
             b.record(emr::SaveDC, {}).record(emr::AbortPath, {}).record(emr::BeginPath, {}).record(emr::Rectangle, {0, 0, 50, 50});
             b.record(emr::RestoreDC, {0xFFFFFFFF});
         }},
        {"the path filled with no brush",
         [](EmfBuilder& b) {
             // The path is ended and filled inside the save; after the restore the test expects
             // the path to be open again for the records that follow.
             b.record(emr::SaveDC, {}).record(emr::SelectObject, {0x80000005}).record(emr::EndPath, {});
             b.record(emr::FillPath, {0, 0, 100, 100}).record(emr::RestoreDC, {0xFFFFFFFF});
         }},
    };
    // A null detour plays the path alone, which gives the reference image.
    auto played = [](const Detour* detour) {
        EmfBuilder b(2646, 2646, 2); // 100 x 100 pixels, logical = pixels
        b.record(emr::CreateBrushIndirect, {1, 0, kRed, 0}).record(emr::SelectObject, {1});
        // The red-filled path runs (10, 10), (90, 10), (90, 60), then later (10, 90), and is
        // closed.
        b.record(emr::BeginPath, {}).record(emr::MoveToEx, {10, 10}).record(emr::LineTo, {90, 10}).record(emr::LineTo, {90, 60});
        if (detour)
            (*detour)(b);
        b.record(emr::LineTo, {10, 90}).record(emr::CloseFigure, {}).record(emr::EndPath, {});
        b.record(emr::StrokeAndFillPath, {0, 0, 100, 100});
        return playedInto(b.bytes());
    };
    const QImage plain = played(nullptr);
    // A red pixel inside the shape shows the reference drew something, so two blank images cannot
    // pass as equal results.
    ASSERT_EQ(colourAt(plain, 60, 30), kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole images are compared pixel for pixel.
        EXPECT_EQ(played(&c.detour), plain);
    }
}

TEST(MetafileRecords, SavesPastTheBoundFailAndTheDrawingGoesOn)
{
    // This is the player's limit on nested saves, used as the depth for both formats below.
    const int bound = detail::SaveStack::kMaxDepth;
    auto form = [](float s) {
        QByteArray b;
        for (float f : {s, 0.0f, 0.0f, s, 0.0f, 0.0f})
            put32(b, bitsOf(f));
        return b;
    };
    // Enhanced: red at scale 1 saved up to the bound; green at scale 2 when
    // the next save fails; then blue at scale 3, drawn at once; the restore
    // of the last level brings back red at scale 1.
    {
        EmfBuilder b(2646, 2646, 4);
        b.record(emr::CreateBrushIndirect, {1, 0, kRed, 0})
            .record(emr::CreateBrushIndirect, {2, 0, kGreen, 0})
            .record(emr::CreateBrushIndirect, {3, 0, kBlue, 0})
            .record(emr::SelectObject, {0x80000008}) // no pen
            .record(emr::SelectObject, {1});
        // All bound saves succeed, each holding red at scale 1; the save after green and scale 2
        // are set is one past the limit.
        for (int i = 0; i < bound; ++i)
            b.record(emr::SaveDC, {});
        b.record(emr::SetWorldTransform, {}, form(2)).record(emr::SelectObject, {2}).record(emr::SaveDC, {});
        // At scale 3 the rectangle from 20 to 30 by 0 to 10 covers pixels 60 to 90 by 0 to 30, so
        // (75, 15) tests it.
        b.record(emr::SetWorldTransform, {}, form(3)).record(emr::SelectObject, {3}).record(emr::Rectangle, {20, 0, 30, 10});
        // -1 returns to the last save that succeeded, red at scale 1; green at scale 2 was never
        // saved, so the box from 0 to 10 leaves (15, 15) white.
        b.record(emr::RestoreDC, {0xFFFFFFFF}).record(emr::Rectangle, {0, 0, 10, 10});
        const QImage img = playedInto(b.bytes());
        EXPECT_EQ(colourAt(img, 75, 15), kBlue) << "drawn after the save that failed";
        EXPECT_EQ(colourAt(img, 5, 5), kRed);
        EXPECT_EQ(colourAt(img, 15, 15), kWhite) << "the scale of the last level saved";
    }
    // Windows metafile: the same with the brushes, and a level counted
    // from the first save.
    for (int level : {-1, bound}) {
        SCOPED_TRACE(level);
        WmfBuilder b;
        b.objects(3).record(fn::SetWindowExt, {100, 100});
        for (int colour : {kRed, kGreen, kBlue})
            b.record(fn::CreateBrushIndirect, {0, colour & 0xFFFF, colour >> 16, 0});
        b.record(fn::SelectObject, {0});
        for (int i = 0; i < bound; ++i)
            b.record(fn::SaveDC, {});
        b.record(fn::SelectObject, {1}).record(fn::SaveDC, {}).record(fn::SelectObject, {2});
        // Blue fills 60 to 90 before the restore, and red fills 10 to 40 after it.
        b.record(fn::Rectangle, {90, 90, 60, 60}).record(fn::RestoreDC, {level}).record(fn::Rectangle, {40, 40, 10, 10});
        const QImage img = playedInto(b.bytes());
        EXPECT_EQ(colourAt(img, 75, 75), kBlue) << "drawn after the save that failed";
        EXPECT_EQ(colourAt(img, 25, 25), kRed);
    }
}

TEST(MetafileRecords, WmfObjectsTakeTheLowestFreeSlot)
{
    auto brush = [](WmfBuilder& b, int colour) -> WmfBuilder& {
        return b.record(fn::CreateBrushIndirect, {0, colour & 0xFFFF, colour >> 16, 0});
    };
    // 70 brushes; slots 3 and 66 freed; then red, green and blue made: they
    // take 3, 66 and 70.
    WmfBuilder b;
    // The pen takes slot 0 and the 69 brushes take slots 1 to 69, so after 3 and 66 are deleted
    // the free slots in order are 3, 66 and 70.
    b.objects(71).record(fn::SetWindowExt, {100, 100}).record(fn::CreatePenIndirect, {5, 0, 0, 0, 0});
    for (int i = 1; i < 70; ++i)
        brush(b, 0x101010);
    b.record(fn::DeleteObject, {3}).record(fn::DeleteObject, {66});
    brush(b, kRed);
    brush(b, kGreen);
    brush(b, kBlue);
    b.record(fn::SelectObject, {0}); // the null pen
    int left = 0;
    for (int slot : {3, 66, 70}) {
        // Each rectangle is bottom 100, right, top 0, left, giving strips across from 0 to 30, 30
        // to 60 and 60 to 90.
        b.record(fn::SelectObject, {slot}).record(fn::Rectangle, {100, left + 30, 0, left});
        left += 30;
    }
    const QImage img = playedInto(b.bytes());
    EXPECT_EQ(colourAt(img, 15, 50), kRed);
    EXPECT_EQ(colourAt(img, 45, 50), kGreen);
    EXPECT_EQ(colourAt(img, 75, 50), kBlue);

    // A table of 65,535 objects takes no more: the next one is a file that
    // cannot be played, unless one was deleted first.
    for (bool deleteOne : {false, true}) {
        SCOPED_TRACE(deleteOne);
        WmfBuilder full;
        full.record(fn::SetWindowExt, {10, 10});
        // The 0xFFFF brushes fill slots 0 to 65,534; the red brush after them finds no slot unless
        // slot 40,000 was freed, in which case it goes there and is drawn.
        for (int i = 0; i < 0xFFFF; ++i)
            brush(full, kBlue);
        if (deleteOne)
            full.record(fn::DeleteObject, {40000});
        brush(full, kRed).record(fn::SelectObject, {40000}).record(fn::Rectangle, {10, 10, 0, 0});
        QImage target(10, 10, QImage::Format_RGB32);
        target.fill(0xFFFFFFFFu);
        RasterDC dc(&target);
        // The test expects play to succeed only in the case with the deletion.
        EXPECT_EQ(play(full.bytes(), dc, QRect(0, 0, 10, 10)), deleteOne);
    }
}

TEST(MetafileRecords, EmfMappingModesBesidesTheThreeInUse)
{
    // The reference device has 96 pixels to the inch; y runs up in the metric modes.
    struct Case {
        const char* name;
        int mode;
        int units; // logical units of about 38 pixels
        int pixels;
    };
    // At 96 pixels to the inch, 10 mm is 10 / 25.4 x 96 = 37.8 pixels and 0.4 inch is 38.4; 576
    // twips are 576 / 1440 = 0.4 inch.
    const Case cases[] = {
        {"0.1 mm", mm::LoMetric, 100, 38},    // 10 mm
        {"0.01 mm", mm::HiMetric, 1000, 38},
        {"0.01 inch", mm::LoEnglish, 40, 38}, // 0.4 inch
        {"0.001 inch", mm::HiEnglish, 400, 38},
        {"twips", mm::Twips, 576, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b(2646, 2646, 2);
        // The rectangle runs to -units in y because y runs up in these modes, so it extends down
        // the image from the origin at the top left.
        b.record(emr::SetMapMode, {c.mode})
            .record(emr::CreateBrushIndirect, {1, 0, kRed, 0})
            .record(emr::SelectObject, {1})
            .record(emr::SelectObject, {0x80000008})
            .record(emr::Rectangle, {0, 0, c.units, -c.units});
        const QRect box = inkBox(playedInto(b.bytes()));
        EXPECT_EQ(box.topLeft(), QPoint(0, 0));
        EXPECT_NEAR(box.width(), c.pixels, 1);
        EXPECT_NEAR(box.height(), c.pixels, 1);
    }
}

TEST(MetafileRecords, EmfOddDashTablesRunTwiceRound)
{
    // ExtCreatePen with a user table of three: 8 on, 4 off, 4 on, then 8 off,
    // 4 on, 4 off - the table's gaps become dashes the second time round.
    EmfBuilder b(2646, 2646, 2);
    // The entries 8, 4, 4 repeat as 8 on, 4 off, 4 on, 8 off, 4 on, 4 off, a period of 32 pixels,
    // so over the 96-pixel line the on runs start at 0, 12, 24, 32, 44, 56, 64, 76 and 88; flat
    // caps keep each dash to its length.
    b.record(emr::ExtCreatePen, {1, 0, 0, 0, 0, ps::Geometric | ps::UserStyle | ps::EndCapFlat, 2, 0, 0, 0, 3, 8, 4, 4})
        .record(emr::SelectObject, {1})
        .record(emr::MoveToEx, {0, 50})
        .record(emr::LineTo, {96, 50});
    const QImage img = playedInto(b.bytes());
    EXPECT_EQ(runStarts(img, 50), (std::vector<int>{0, 12, 24, 32, 44, 56, 64, 76, 88}));
}

TEST(MetafileRecords, EmfFontFlagsReachTheContext)
{
    // Played into our recorder, the font comes out in its record as it went in.
    EmfBuilder b(2646, 2646, 2);
    // After the 16-byte bounds come graphics mode 1, two zero scales, reference point (10, 10),
    // one character, the string at offset 76 (the record's fixed part with its header), options 0,
    // an empty rectangle and offset 0 for advances.
    b.record(emr::ExtCreateFontIndirectW, {1}, logFontW(flaggedFont()))
        .record(emr::SelectObject, {1})
        .record(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, 0, 0, 0}, utf16(QStringLiteral("x")));
    // Playing into our recorder turns the enhanced records into Windows metafile records, and its
    // font record is then read back.
    MetafileDC sink;
    ASSERT_TRUE(play(b.bytes(), sink, QRect(0, 0, 100, 100)));
    const auto fonts = only(wmfRecords(sink.data()), fn::CreateFontIndirect);
    ASSERT_EQ(fonts.size(), 1u);
    expectFontRecord(fonts[0], flaggedFont());
}

TEST(MetafileRecords, EmfTextFollowsItsAdvances)
{
    auto text = [](const std::vector<int>& advances, bool pairs) {
        LogFont f;
        f.height = -20;
        f.faceName = QStringLiteral("Arial");
        const QByteArray chars = utf16(QStringLiteral("IIII"));
        QByteArray tail = chars;
        for (int a : advances) {
            put32(tail, a);
            if (pairs)
                put32(tail, 0);
        }
        // The advances start right after the string: 76 + 8 bytes for "IIII" = 84, and 0 means
        // there are none.
        const std::int64_t offDx = advances.empty() ? 0 : 76 + chars.size();
        EmfBuilder b(2646, 2646, 2);
        b.record(emr::ExtCreateFontIndirectW, {1}, logFontW(f))
            .record(emr::SelectObject, {1})
            .record(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 30, 4, 76, pairs ? eto::Pdy : 0, 0, 0, 0, 0, offDx}, tail);
        return glyphStarts(playedInto(b.bytes()), QRect(0, 30, 100, 30));
    };
    const auto own = text({}, false);
    ASSERT_EQ(own.size(), 4u);
    // Four I's at the font's spacing span under 30 pixels, so advances of 20, spanning 60, are
    // clearly told apart.
    EXPECT_LT(own[3] - own[0], 30);
    for (bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "pairs across and down" : "advances across");
        const auto given = text({20, 20, 20, 20}, pairs);
        ASSERT_EQ(given.size(), 4u);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(given[i] - given[0], 20 * i);
    }
}
