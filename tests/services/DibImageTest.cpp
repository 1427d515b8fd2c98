/*
 * Tests a 24-bit pixel buffer whose rows are stored bottom-up (DibImage) and the PictureRegion
 * built from it. The helpers near the top convert top-down picture coordinates to storage rows,
 * build pictures and buffers from colour callbacks, and catch RuntimeError. The DibImage tests
 * cover row padding, a failed Create, copying to and from a RasterDC, random fills through an
 * installed Random, resampling and the clipboard. The PictureRegion tests cut one colour out of a
 * buffer, apply the result to widgets as masks, and save and load it from files and resource
 * modules, checking error numbers and sources. The Random hook is uninstalled and the clipboard
 * cleared before their tests end.
 */
#include "services/DibImage.h"
#include "services/PictureRegion.h"

#include "platform/Runtime.h"
#include "platform/gdi/RasterDC.h"
#include "platform/testing/ScriptedPrompter.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace gdi = platform::gdi;
using platform::RuntimeError;

// Returns the RuntimeError that f throws. When nothing is thrown it returns RuntimeError(0), so a
// caller can check for a non-zero number to see that an error happened. Any other exception type
// passes through.
RuntimeError errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0);
}

// Blue, green, red of a picture pixel (x, y from the top).
QRgb dibPixel(const DibImage& d, int x, int y)
{
    // Storage is bottom-up, so picture row y lives in storage row Height()-1-y. In a 3-row buffer,
    // y=0 is storage row 2. Each pixel takes three bytes in blue, green, red order.
    const unsigned char* p = d.StorageRow(d.Height() - 1 - y) + 3 * x;
    // Masks off the alpha byte that qRgb sets, so the result compares with pixel() & 0xFFFFFF.
    return qRgb(p[2], p[1], p[0]) & 0xFFFFFF;
}

// Blue comes from bits 16-23 and red from the low byte. For example, 0x336699 stores blue 0x33,
// green 0x66 and red 0x99.
void setDibPixel(DibImage& d, int x, int y, int colour) // colour 0x00BBGGRR
{
    unsigned char* p = d.StorageRow(d.Height() - 1 - y) + 3 * x;
    p[0] = (colour >> 16) & 0xFF;
    p[1] = (colour >> 8) & 0xFF;
    p[2] = colour & 0xFF;
}

// Fills an RGB32 image point by point, with the callback in top-down coordinates.
gdi::Picture picture(QSize size, const std::function<QRgb(int, int)>& colour)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, colour(x, y));
    return gdi::Picture::fromImage(img);
}

TEST(DibImage, RowsArePaddedToFourBytes)
{
    const struct {
        int width, bytes;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& c : cases) {
        DibImage d;
        ASSERT_TRUE(d.Create(c.width, 2));
        EXPECT_EQ(d.BytesPerScanLine(), c.bytes) << c.width;
        // The section's own stride must agree with BytesPerScanLine.
        EXPECT_EQ(d.hDib()->stride(), c.bytes) << c.width;
    }
}

TEST(DibImage, FailedCreateKeepsTheSizesButNoSection)
{
    DibImage d;
    ASSERT_TRUE(d.Create(4, 4));
    // A negative width fails and releases the earlier 4x4 section, yet Width and Height still
    // report the requested values.
    EXPECT_FALSE(d.Create(-3, 5));
    EXPECT_EQ(d.hDC(), nullptr);
    EXPECT_EQ(d.hDib(), nullptr);
    EXPECT_EQ(d.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(QSize(d.Width(), d.Height()), QSize(-3, 5));
    // Transfers and fills on an empty object do nothing.
    gdi::RasterDC dc(QSize(4, 4), 0x123456);
    d.PaintPicture(dc);
    d.LoadPictureBlt(dc);
    d.RandomiseBits(true);
    // The DC was filled with 0x123456, and none of the calls on the empty object may change it.
    EXPECT_EQ(dc.getPixel(QPoint(1, 1)), 0x123456);
    EXPECT_FALSE(d.CopyToClipboard(false));
}

TEST(DibImage, PictureInAndOutKeepsEveryPixelWithTheBottomRowStoredFirst)
{
    // The colour encodes the position (red 40*x, green 80*y, blue 7), so every pixel is distinct.
    const gdi::Picture pic = picture(QSize(5, 3), [](int x, int y) { return qRgb(40 * x, 80 * y, 7); });
    DibImage d;
    d.CreateFromPicture(pic);
    ASSERT_EQ(QSize(d.Width(), d.Height()), QSize(5, 3));
    // Storage row 0 is picture row 2. Pixel x=4 there has red 40*4=160 and green 80*2=160.
    const unsigned char* bottom = d.StorageRow(0);
    EXPECT_EQ(bottom[3 * 4 + 0], 7);   // blue
    EXPECT_EQ(bottom[3 * 4 + 1], 160); // green of picture row 2
    EXPECT_EQ(bottom[3 * 4 + 2], 160); // red of column 4

    gdi::RasterDC dc(QSize(9, 9), 0xFFFFFF);
    // The picture lands at (2,3). The pixel just left of it, at (1,3), must stay white.
    d.PaintPicture(dc, 2, 3);
    EXPECT_EQ(dc.ownImage().copy(2, 3, 5, 3), pic.image());
    EXPECT_EQ(dc.getPixel(QPoint(1, 3)), 0xFFFFFF);

    // Part of it, from an offset of the section.
    gdi::RasterDC part(QSize(9, 9), 0xFFFFFF);
    // The check shows that a 2x1 block taken from picture position (3,2) lands at (0,0).
    d.PaintPicture(part, 0, 0, 2, 1, 3, 2);
    EXPECT_EQ(part.ownImage().copy(0, 0, 2, 1), pic.image().copy(3, 2, 2, 1));

    // And back in from a device context at an offset.
    DibImage e;
    ASSERT_TRUE(e.Create(3, 2));
    // dc holds the picture at (2,3), so reading from (3,4) maps buffer pixel (0,0) to picture
    // (1,1) and buffer pixel (2,1) to picture (3,2).
    e.LoadPictureBlt(dc, 3, 4);
    EXPECT_EQ(dibPixel(e, 0, 0), pic.image().pixel(1, 1) & 0xFFFFFF);
    EXPECT_EQ(dibPixel(e, 2, 1), pic.image().pixel(3, 2) & 0xFFFFFF);
}

// Numbers 1/256, 2/256, ... so that each draw can be recognised.
struct CountingRandom : platform::Random {
    // rnd yields 1/256, 2/256, and so on, and randomize counts reseeds, so the tests can read back
    // the order of draws.
    int next = 0;
    int seeds = 0;
    float rnd() override { return float(++next) / 256.0f; }
    void randomize(double) override { ++seeds; }
};

TEST(DibImage, RandomFillOrderAndSeeding)
{
    CountingRandom random;
    platform::Random::install(&random);
    DibImage d;
    ASSERT_TRUE(d.Create(3, 2));

    // Each fill reseeds once. A draw n becomes round(n/256*255): draws 1 and 2 give 1 and 2.
    // Storage row 1 starts at draw 4, which is round(3.98)=4, so rows are filled in storage order.
    // All three bytes of a pixel are equal.
    d.RandomiseBits(true); // row by row, one grey level per pixel
    EXPECT_EQ(random.seeds, 1);
    const unsigned char* row0 = d.StorageRow(0);
    const unsigned char* row1 = d.StorageRow(1);
    EXPECT_EQ(row0[0], 1); // round(1/256 * 255) = 1
    EXPECT_EQ(row0[3], 2);
    EXPECT_EQ(row1[0], 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(row1[3 * i] == row1[3 * i + 1] && row1[3 * i] == row1[3 * i + 2]);

    // Resets the counter so the second fill's draws start again at 1.
    random.next = 0;
    // Each pixel takes two draws, green then red. Storage column 0 takes draws 1-2 in row 0 and
    // draws 3-4 in row 1, and row 0, column 1 then starts at draw 5.
    d.RandomiseBits(false); // column by column: green, then red; blue 0
    EXPECT_EQ(random.seeds, 2);
    EXPECT_EQ(d.StorageRow(0)[0], 0);
    EXPECT_EQ(d.StorageRow(0)[1], 1);
    EXPECT_EQ(d.StorageRow(0)[2], 2);
    EXPECT_EQ(d.StorageRow(1)[1], 3);
    EXPECT_EQ(d.StorageRow(0)[3 + 1], 5);
    // Uninstalls the counting source, which lives on this test's stack.
    platform::Random::install(nullptr);
}

TEST(DibImage, ResampleBlendsRowsThenColumnsRoundingHalvesToEven)
{
    DibImage d;
    ASSERT_TRUE(d.Create(3, 2));
    // Only the blue bytes are set here, indexed by storage row.
    const int blues[2][3] = {{0, 100, 201}, {50, 150, 251}}; // by storage row
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            d.StorageRow(r)[3 * c] = static_cast<unsigned char>(blues[r][c]);

    // The arguments are height, then width. At the same size each row's 9 pixel bytes come back
    // unchanged.
    const std::unique_ptr<DibImage> same = d.Resample(2, 3);
    ASSERT_NE(same, nullptr);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(same->StorageRow(r)), 9),
                  QByteArray(reinterpret_cast<const char*>(d.StorageRow(r)), 9));

    const std::unique_ptr<DibImage> wide = d.Resample(2, 4); // height first
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(QSize(wide->Width(), wide->Height()), QSize(4, 2));
    // The expected numbers put output column c at source column c/2 and output row 1 at source row
    // 0.5. Row 0, column 3 is (100+201)/2=150.5, which rounds to even as 150. Row 1, column 3 is
    // the mean of 150.5 and 200.5, which is 175.5 and rounds to 176.
    const int expected[2][4] = {{0, 50, 100, 150}, {25, 75, 125, 176}}; // 150.5 -> 150, 175.5 -> 176
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(wide->StorageRow(r)[3 * c], expected[r][c]) << r << "," << c;

    // A source one pixel thick has no neighbour to blend with; it stretches as it is.
    DibImage line;
    ASSERT_TRUE(line.Create(1, 1));
    line.StorageRow(0)[1] = 77;
    // The green byte 77 of a 1x1 source appears unchanged in the far corner of the 5x3 result
    // (storage row 2, column 4).
    const std::unique_ptr<DibImage> big = line.Resample(3, 5);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->StorageRow(2)[3 * 4 + 1], 77);

    // A zero height gives no buffer.
    EXPECT_EQ(d.Resample(0, 4), nullptr);
}

TEST(DibImage, ClipboardTakesTheBitmapButNotADib)
{
    const gdi::Picture pic = picture(QSize(4, 3), [](int x, int y) { return qRgb(60 * x, 90 * y, 30); });
    DibImage d;
    d.CreateFromPicture(pic);

    platform::testing::ScriptedPrompter prompter;
    prompter.answer(platform::mb::OK);
    // Asking for a DIB copy shows one OK-only message and returns false. The prompter answers it
    // with OK.
    EXPECT_FALSE(d.CopyToClipboard(true));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!");
    EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly);

    ASSERT_TRUE(d.CopyToClipboard(false));
    // The clipboard image is converted to RGB32 before it is compared, because its stored format
    // may differ. The clipboard is cleared afterwards.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), pic.image());
    QGuiApplication::clipboard()->clear();
}

// ---- Region ------------------------------------------------------------------

std::unique_ptr<DibImage> dib(QSize size, const std::function<int(int, int)>& colour)
{
    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    auto d = std::make_unique<DibImage>();
    EXPECT_TRUE(d->Create(size.width(), size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            setDibPixel(*d, x, y, colour(x, y));
    return d;
}

TEST(PictureRegion, TransparentPixelsAreCutOutOfTheRectangle)
{
    PictureRegion r;
    // A fresh region has a null handle, which is not the same as an empty region.
    EXPECT_TRUE(r.hRegion().isNull());

    // Only the top-left pixel black.
    r.Create(*dib(QSize(2, 2), [](int x, int y) { return x == 0 && y == 0 ? 0 : 0xFFFFFF; }), 0);
    // The black pixel matches key 0 and is cut out. The other three pixels still span the full 2x2
    // box.
    EXPECT_FALSE(r.hRegion().contains(0, 0));
    EXPECT_TRUE(r.hRegion().contains(1, 0));
    EXPECT_TRUE(r.hRegion().contains(0, 1));
    EXPECT_TRUE(r.hRegion().contains(1, 1));
    EXPECT_EQ(r.hRegion().box(), (gdi::RegionBox{0, 0, 2, 2}));

    // When every pixel matches the key, the region exists but is empty.
    r.Create(*dib(QSize(5, 4), [](int, int) { return 0x00FF00; }), 0x00FF00);
    EXPECT_FALSE(r.hRegion().isNull());
    EXPECT_TRUE(r.hRegion().isEmpty());

    // The key differs by one in green, so nothing is cut.
    r.Create(*dib(QSize(5, 4), [](int, int) { return 0x00FF00; }), 0x00FE00);
    EXPECT_EQ(r.hRegion().qRegion(), QRegion(0, 0, 5, 4));

    // All three bytes must match: a colour differing only in blue stays.
    r.Create(*dib(QSize(2, 1), [](int x, int) { return x == 0 ? 0x010203 : 0x000203; }), 0x010203);
    // Pixel 0 matches and is cut. Pixel 1 differs from the key only in blue and stays.
    EXPECT_EQ(r.hRegion().qRegion(), QRegion(1, 0, 1, 1));
}

TEST(PictureRegion, EveryPixelDecidesByItsOwnColour)
{
    const auto clear = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 || (x > 20 && y < 6); };
    // The pattern scatters clear pixels and adds a block at the top right, so runs start and end
    // at many places. Opaque colours only go up to 0x00FF24, so none can match 0x336699.
    const auto d = dib(QSize(37, 23), [&](int x, int y) { return clear(x, y) ? 0x336699 : 0x00FF00 + x; });
    PictureRegion r;
    r.Create(*d, 0x336699);
    // The range includes -1 and the width and height, to check that nothing outside the buffer is
    // included.
    for (int y = -1; y <= 23; ++y)
        for (int x = -1; x <= 37; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < 37 && y < 23 && !clear(x, y);
            ASSERT_EQ(r.hRegion().contains(x, y), inside) << x << "," << y;
        }
}

TEST(PictureRegion, RowPaddingNeverEntersTheRegion)
{
    const auto d = dib(QSize(3, 2), [](int, int) { return 0; });
    for (int row = 0; row < 2; ++row)
        for (int pad = 9; pad < 12; ++pad)
            d->StorageRow(row)[pad] = 0xFF;
    PictureRegion r;
    r.Create(*d, 0);
    EXPECT_TRUE(r.hRegion().isEmpty());
}

TEST(PictureRegion, WindowsGetTheirOwnCopyAndLoseItAgain)
{
    QWidget a, b;
    a.resize(10, 10);
    b.resize(10, 10);
    PictureRegion r;
    r.Create(*dib(QSize(4, 4), [](int x, int) { return x < 2 ? 0 : 0xFFFFFF; }), 0);
    const QRegion shape(2, 0, 2, 4);

    r.SetApplied(&a, true);
    // Applying to the same widget twice keeps a single entry. hWndForIndex counts from 1.
    r.SetApplied(&a, true);
    EXPECT_EQ(r.AppliedToCount(), 1);
    EXPECT_TRUE(r.Applied(&a));
    EXPECT_EQ(r.hWndForIndex(1), &a);
    EXPECT_EQ(r.hWndForIndex(2), nullptr);
    // The mask is the opaque right half, columns 2-3.
    EXPECT_EQ(a.mask(), shape);

    // An unlisted window loses its shape; the list stays.
    b.setMask(QRegion(0, 0, 3, 3));
    // Clearing a widget that was never listed still removes its mask.
    r.SetApplied(&b, false);
    EXPECT_TRUE(b.mask().isEmpty());
    EXPECT_EQ(r.AppliedToCount(), 1);

    r.SetApplied(&b, true);
    r.SetApplied(&a, false);
    EXPECT_TRUE(a.mask().isEmpty());
    EXPECT_EQ(r.AppliedToCount(), 1);
    // Once a is removed, b moves to index 1.
    EXPECT_EQ(r.hWndForIndex(1), &b);

    // A new region: windows that had the old one lose it until applied again.
    r.Create(*dib(QSize(4, 4), [](int, int) { return 0xFFFFFF; }), 0);
    // Creating a new region clears the masks of listed widgets and empties the list.
    EXPECT_TRUE(b.mask().isEmpty());
    EXPECT_EQ(r.AppliedToCount(), 0);

    // A listed window that is gone by the time the region is dropped.
    auto gone = std::make_unique<QWidget>();
    r.SetApplied(gone.get(), true);
    gone.reset();
    // The listed widget is deleted before Destroy, and the test still expects an empty list and a
    // null handle.
    r.Destroy();
    EXPECT_EQ(r.AppliedToCount(), 0);
    EXPECT_TRUE(r.hRegion().isNull());
}

struct RegionFiles : ::testing::Test {
    QTemporaryDir dir;
    PictureRegion region;
    // The diagonal x==y is black, which is the key, so it is cut out of the 6x5 rectangle.
    void SetUp() override { region.Create(*dib(QSize(6, 5), [](int x, int y) { return x == y ? 0 : 0x808080; }), 0); }
};

TEST_F(RegionFiles, SaveWritesExactlyTheDataBlockOverAnyOldFile)
{
    const QString path = dir.filePath("shape.rgn");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old 5000-byte file is longer than the region data, so an exact match after Save shows
    // that the file was truncated.
    old.write(QByteArray(5000, 'x'));
    old.close();

    ASSERT_TRUE(region.Save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), region.hRegion().toRegionData());

    PictureRegion back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // A loaded region must equal the saved one.
    EXPECT_EQ(back.hRegion(), region.hRegion());
}

TEST_F(RegionFiles, FailuresCarryTheClassAsTheirSource)
{
    PictureRegion none;
    // Save with no region throws. The source must end with the class suffix and have a prefix
    // before it.
    const RuntimeError noRegion = errorOf([&] { none.Save(dir.filePath("x.rgn")); });
    EXPECT_EQ(noRegion.number, 26010);
    EXPECT_EQ(noRegion.description, "No region to save");
    EXPECT_TRUE(noRegion.source.endsWith(".cDIBSectionRegion"));
    EXPECT_FALSE(noRegion.source.startsWith("."));

    // A missing file gives error 53 with the same source.
    const RuntimeError missing = errorOf([&] { region.LoadFromFile(dir.filePath("missing.rgn")); });
    EXPECT_EQ(missing.number, 53);
    EXPECT_EQ(missing.source, noRegion.source);
    EXPECT_FALSE(region.hRegion().isNull()); // a failed read keeps the region

    const QString empty = dir.filePath("empty.rgn");
    // The temporary QFile closes at the end of this statement and leaves a zero-length file.
    QFile(empty).open(QIODevice::WriteOnly);
    const RuntimeError nothing = errorOf([&] { region.LoadFromFile(empty); });
    EXPECT_NE(nothing.number, 0);
    EXPECT_EQ(nothing.source, noRegion.source);

    // Saving into a folder that does not exist also throws with the same source.
    EXPECT_EQ(errorOf([&] { region.Save(dir.filePath("no/such/folder/x.rgn")); }).source, noRegion.source);
}

TEST_F(RegionFiles, InvalidDataLeavesNoRegion)
{
    const QString path = dir.filePath("bad.rgn");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // LoadFromFile rejects these bytes without throwing. It returns false, leaves a null region
    // and clears the mask of a widget the region had been applied to.
    f.write(QByteArray("\x20\0\0\0\x01\0\0\0\xff\xff\xff\x7f", 12));
    f.close();
    QWidget w;
    region.SetApplied(&w, true);
    EXPECT_FALSE(region.LoadFromFile(path));
    EXPECT_TRUE(region.hRegion().isNull());
    EXPECT_TRUE(w.mask().isEmpty());
}

TEST(PictureRegionResource, ResourceFilesAndTheirErrors)
{
    const QString module = testsupport::dataPath("regions.rcc");
    PictureRegion r;
    // Resource 101 is expected to give an L shape: a 4x1 bar on row 0 and a one-pixel-wide column
    // at x=0 on rows 1-2.
    ASSERT_TRUE(r.LoadFromResource("101", module));
    QRegion l(0, 0, 4, 1);
    l += QRect(0, 1, 1, 2);
    EXPECT_EQ(r.hRegion().qRegion(), l);

    // Resource 7 exists but is not region data. The load returns false and leaves a null region.
    EXPECT_FALSE(r.LoadFromResource("7", module)); // present but not region data
    EXPECT_TRUE(r.hRegion().isNull());

    const RuntimeError notThere = errorOf([&] { r.LoadFromResource("999", module); });
    EXPECT_EQ(notThere.number, 26014);
    // The requested ID appears in the message text.
    EXPECT_EQ(notThere.description, "Resource with ID 999 could not be found");
    EXPECT_TRUE(notThere.source.endsWith(".cDIBSectionRegion"));

    QTemporaryDir dir;
    const RuntimeError noModule = errorOf([&] { r.LoadFromResource("101", dir.filePath("none.dll")); });
    EXPECT_EQ(noModule.number, 26013);
    EXPECT_EQ(noModule.description, "Can't open DLL for Resource Access");

    // The module was let go each time: loading again works.
    EXPECT_TRUE(r.LoadFromResource("101", module));

    // An empty module path still throws a non-zero error.
    EXPECT_NE(errorOf([&] { r.LoadFromResource("4711", QString()); }).number, 0);
}

}
