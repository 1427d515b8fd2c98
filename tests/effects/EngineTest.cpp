// The effect engine: dispatch, write-back, progress, cancel, refusal of nested
// runs and the failure path.
#include "EngineFixture.h"

#include "effects/FilterRoutines.h"
#include "platform/dlg/Prompter.h"

#include <QColor>
#include <QCoreApplication>
#include <QMetaObject>

#include <climits>

using namespace filtertest;

namespace {

const std::vector<Px> kSix = {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {7, 8, 9}, {255, 254, 253}, {90, 91, 92}};

std::vector<Px> Negated(const std::vector<Px>& px)
{
    std::vector<Px> out;
    for (const Px& p : px) out.push_back({255 - p.b, 255 - p.g, 255 - p.r});
    return out;
}

}

using FilterEngineTest = FilterTest;

TEST_F(FilterEngineTest, RunsTheEffectAndKeepsTheFourthByte)
{
    QImage pic = Picture(2, 3, kSix);
    const QImage shared = pic; // a copy sharing the pixels must not change
    EXPECT_FALSE(Apply(2, pic, 0));
    EXPECT_EQ(Pixels(pic), Negated(kSix));
    EXPECT_TRUE(FourthBytesKept(pic));
    EXPECT_EQ(Pixels(shared), kSix);
    EXPECT_EQ(progress, 100);
}

TEST_F(FilterEngineTest, UnknownIdsRunNothing)
{
    for (int id : {0, 48, -1, INT_MIN, INT_MAX}) {
        QImage pic = Picture(2, 3, kSix);
        progress = -7;
        yields.clear();
        EXPECT_FALSE(Apply(id, pic, 5)) << id;
        EXPECT_EQ(Pixels(pic), kSix) << id;
        EXPECT_TRUE(FourthBytesKept(pic)) << id;
        EXPECT_EQ(progress, -7) << id;
        EXPECT_TRUE(yields.empty()) << id;
    }
}

TEST_F(FilterEngineTest, ProgressAtEachYield)
{
    struct Case {
        int id;
        int p;
        int w, h;
        std::vector<int> yields;
    };
    const Case cases[] = {
        {2, 0, 3, 4, {25, 50, 75, 100, 100}},         // every row, then the end
        {3, 0, 3, 4, {50, 75, 100}},                  // interior rows 2 and 3 only
        {1, 0, 2, 2, {100}},                          // no interior at all
        {9, 0, 3, 4, {50, 75, 100, 100}},             // rows 2 to H
        {17, 0, 2, 4, {5, 28, 52, 76, 100, 100}},     // a first pass, then 5 + y * 95 \ H
        {18, 0, 1, 4, {25, 50, 75, 100, 100}},
        {4, 0, 1, 3, {33, 66, 100, 100}},
    };
    for (const Case& c : cases) {
        QImage pic = Grey(c.w, c.h, std::vector<int>(static_cast<size_t>(c.w * c.h), 100));
        yields.clear();
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.id;
        EXPECT_EQ(yields, c.yields) << c.id;
    }
}

TEST_F(FilterEngineTest, CancelStopsAfterTheNextPixelAndWritesBack)
{
    // The flag can only change during a yield, and the first yield follows row 1:
    // the first pixel of row 2 is then processed before the poll sees it.
    QImage pic = Picture(2, 3, kSix);
    onYield = [] { FilterEngine::FilterCancel = true; };
    EXPECT_TRUE(Apply(12, pic, 0));
    EXPECT_EQ(yields, (std::vector<int>{33, 100}));
    EXPECT_EQ(progress, 100);
    const std::vector<Px> expected = {{2, 2, 2}, {50, 50, 50}, {100, 100, 100}, kSix[3], kSix[4], kSix[5]};
    EXPECT_EQ(Pixels(pic), expected);
    EXPECT_TRUE(FourthBytesKept(pic));

    // The flag stays set until the next run clears it at its start.
    EXPECT_TRUE(FilterEngine::FilterCancel);
    onYield = nullptr;
    QImage next = Picture(2, 3, kSix);
    EXPECT_FALSE(Apply(2, next, 0));
    EXPECT_FALSE(FilterEngine::FilterCancel);
    EXPECT_EQ(Pixels(next), Negated(kSix));
}

TEST_F(FilterEngineTest, NegativeRunsToItsEndButReportsTheCancel)
{
    QImage pic = Picture(2, 3, kSix);
    onYield = [] { FilterEngine::FilterCancel = true; };
    EXPECT_TRUE(Apply(2, pic, 0));
    EXPECT_EQ(Pixels(pic), Negated(kSix));
}

TEST_F(FilterEngineTest, NestedCallIsRefused)
{
    QImage pic = Picture(2, 3, kSix);
    QImage other = Picture(2, 3, kSix);
    int innerProgress = -5;
    bool innerResult = true;
    bool busyInside = false;
    onYield = [&] {
        if (!busyInside) {
            busyInside = FilterEngine::FilterBusy;
            FilterEngine::FilterCancel = true;
            innerResult = FilterEngine::ApplyFilter(2, other, 0, innerProgress);
        }
    };
    // Negative does not poll the flag, so the outer run finishes and reports it.
    EXPECT_TRUE(Apply(2, pic, 0));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(innerProgress, -5);
    EXPECT_EQ(Pixels(other), kSix);
    EXPECT_TRUE(FilterEngine::FilterCancel); // the refused call did not clear it
    EXPECT_EQ(Pixels(pic), Negated(kSix));
}

TEST_F(FilterEngineTest, FailureShowsFilterErrorAndKeepsThePicture)
{
    QImage pic = Picture(2, 3, kSix);
    prompter.answer(platform::mb::OK);
    progress = -3;
    EXPECT_FALSE(Apply(15, pic, 0)); // Pixelize with a block size of 0
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, QStringLiteral("Filter Error"));
    EXPECT_EQ(prompter.requests[0].style, platform::mb::OKOnly);
    EXPECT_EQ(prompter.requests[0].title, platform::appTitle());
    EXPECT_FALSE(prompter.requests[0].input);
    EXPECT_EQ(Pixels(pic), kSix);
    EXPECT_TRUE(FourthBytesKept(pic));
    EXPECT_EQ(progress, -3);
    EXPECT_FALSE(FilterEngine::FilterBusy);

    // The next run starts normally.
    EXPECT_FALSE(Apply(2, pic, 0));
    EXPECT_EQ(Pixels(pic), Negated(kSix));
    EXPECT_EQ(prompter.requests.size(), 1);
}

TEST_F(FilterEngineTest, NullPictureFails)
{
    QImage pic;
    prompter.answer(platform::mb::OK);
    EXPECT_FALSE(Apply(2, pic, 0));
    EXPECT_EQ(prompter.requests.size(), 1);
    EXPECT_TRUE(pic.isNull());
}

TEST_F(FilterEngineTest, PicturesKeepTheirFormatAndAlpha)
{
    // Negative on two pixels of each format: colours negated, format and alpha as they were.
    const QImage::Format formats[] = {QImage::Format_RGB888,  QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888, QImage::Format_RGBX8888, QImage::Format_RGBA64,
                                      QImage::Format_BGR30};
    for (QImage::Format format : formats) {
        QImage pic(2, 1, format);
        pic.setPixelColor(0, 0, QColor(10, 20, 30));
        pic.setPixelColor(1, 0, QColor(200, 150, 100, pic.hasAlphaChannel() ? 0 : 255));
        const int alpha1 = pic.pixelColor(1, 0).alpha();
        EXPECT_FALSE(Apply(2, pic, 0)) << format;
        EXPECT_EQ(pic.format(), format);
        // Compared at 8 bits a channel, the precision the routines work at.
        EXPECT_EQ(pic.pixel(0, 0), qRgb(245, 235, 225)) << format;
        EXPECT_EQ(pic.pixelColor(1, 0).alpha(), alpha1) << format;
        if (alpha1 == 255) {
            EXPECT_EQ(pic.pixel(1, 0), qRgb(55, 105, 155)) << format;
        }
    }

    // Alpha survives a routine that reads neighbours too, and one that keeps a copy.
    QImage argb(3, 3, QImage::Format_ARGB32);
    for (int i = 0; i < 9; ++i) argb.setPixel(i % 3, i / 3, qRgba(20 * i, 10 * i, 5 * i, 25 * i + 10));
    for (int id : {3, 7, 25}) {
        QImage pic = argb.copy();
        EXPECT_FALSE(Apply(id, pic, 0)) << id;
        for (int i = 0; i < 9; ++i) EXPECT_EQ(qAlpha(pic.pixel(i % 3, i / 3)), 25 * i + 10) << id << " " << i;
    }

    // A grey picture stays grey; a palette picture keeps its palette format.
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.setPixel(0, 0, qRgb(30, 30, 30));
    grey.setPixel(1, 0, qRgb(200, 200, 200));
    EXPECT_FALSE(Apply(2, grey, 0));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(grey.pixel(0, 0)), 225);
    EXPECT_EQ(qGray(grey.pixel(1, 0)), 55);
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    palette.setPixel(0, 0, 0);
    palette.setPixel(1, 0, 1);
    EXPECT_FALSE(Apply(2, palette, 0));
    EXPECT_EQ(palette.format(), QImage::Format_Indexed8);
    EXPECT_EQ(palette.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(palette.pixel(1, 0), qRgb(0, 0, 0));

    // An unknown id and a failed run leave format and pixels alone.
    QImage before = argb.copy();
    QImage pic = argb.copy();
    EXPECT_FALSE(Apply(48, pic, 0));
    EXPECT_EQ(pic.format(), QImage::Format_ARGB32);
    EXPECT_EQ(pic, before);
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    indexed.fill(1);
    before = indexed.copy();
    prompter.answer(platform::mb::OK);
    EXPECT_FALSE(Apply(15, indexed, 0));
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed, before);
}

TEST_F(FilterEngineTest, PictureReplacedDuringARunReceivesTheResult)
{
    QImage pic = Picture(2, 3, kSix);
    onYield = [&] { pic = QImage(1, 1, QImage::Format_ARGB32); };
    EXPECT_FALSE(Apply(2, pic, 0));
    EXPECT_EQ(pic.size(), QSize(2, 3));
    EXPECT_EQ(pic.format(), QImage::Format_RGB32);
    EXPECT_EQ(Pixels(pic), Negated(kSix));
}

TEST_F(FilterEngineTest, DefaultYieldRunsPendingEvents)
{
    FilterEngine::SetYieldHook({});
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { FilterEngine::FilterCancel = true; }, Qt::QueuedConnection);
    QImage pic = Picture(2, 3, kSix);
    EXPECT_TRUE(Apply(12, pic, 0));
    EXPECT_EQ(Pixels(pic)[3], kSix[3]); // stopped after the first pixel of row 2
}

TEST_F(FilterEngineTest, LargeLightPicturesDoNotOverflowTheirSums)
{
    // More than 8.4 million white pixels: their grey levels add up past 2^31.
    prompter.strict = false; // a "Filter Error" here fails the test instead of stopping the run
    QImage pic(2903, 2901, QImage::Format_RGB32);
    pic.fill(0xFFFFFFFFu);
    EXPECT_FALSE(Apply(17, pic, 0));   // Contrast: mean grey of the whole picture
    EXPECT_FALSE(Apply(15, pic, 4000)); // Pixelize: one block larger than the picture
    EXPECT_TRUE(prompter.requests.isEmpty());
    EXPECT_EQ(pic.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pic.pixel(2902, 2900), 0xFFFFFFFFu);
    EXPECT_EQ(pic.pixel(1451, 1450), 0xFFFFFFFFu);
}

TEST_F(FilterEngineTest, ExtremeParametersFailCleanly)
{
    // Only the routines whose factor, curve or block cannot be formed fail.
    prompter.strict = false;
    const std::vector<int> in = {0, 30, 60, 90, 120, 150, 180, 210, 240};
    for (int p : {INT_MIN, INT_MAX}) {
        std::vector<int> failed;
        for (int id = 1; id <= 18; ++id) {
            QImage pic = Grey(3, 3, in);
            prompter.requests.clear();
            const bool cancelled = Apply(id, pic, p);
            EXPECT_FALSE(cancelled) << id << " " << p;
            EXPECT_TRUE(FourthBytesKept(pic)) << id << " " << p;
            if (!prompter.requests.isEmpty()) {
                failed.push_back(id);
                EXPECT_EQ(Pixels(pic), GreyPx(in)) << id << " " << p;
            }
        }
        const std::vector<int> expected = p == INT_MIN ? std::vector<int>{14, 15, 17} : std::vector<int>{14, 17};
        EXPECT_EQ(failed, expected) << p;
    }
}

TEST_F(FilterEngineTest, FailureAfterTheFirstRowsPutsThePictureBack)
{
    // The routine works on the picture's own pixels: rows it finished before
    // failing must not stay changed.
    struct Case {
        const char* name;
        int id;
        int p;
        std::vector<Px> in; // one column
    };
    const Case cases[] = {
        // Channels one off their grey are pushed to 0 and 255; 170 off overflows the saturated value.
        {"saturation", 30, 2000000000, {{91, 90, 89}, {91, 90, 89}, {255, 0, 0}}},
        // Mean 127: the first row goes black; the second row's blue hands on more than green can hold.
        {"contrast", 17, 1200000000, {{86, 84, 85}, {255, 255, 0}}},
    };
    for (const Case& c : cases) {
        QImage pic = Picture(1, static_cast<int>(c.in.size()), c.in);
        const QImage shared = pic;
        prompter.answer(platform::mb::OK);
        yields.clear();
        EXPECT_FALSE(Apply(c.id, pic, c.p)) << c.name;
        EXPECT_FALSE(yields.empty()) << c.name; // it did get past its first rows
        EXPECT_EQ(prompter.requests.size(), 1) << c.name;
        prompter.requests.clear();
        EXPECT_EQ(Pixels(pic), c.in) << c.name;
        EXPECT_TRUE(FourthBytesKept(pic)) << c.name;
        EXPECT_EQ(Pixels(shared), c.in) << c.name;
    }
}

TEST_F(FilterEngineTest, EveryEffectEitherFinishesOrLeavesThePictureAlone)
{
    prompter.strict = false;
    std::vector<Px> in;
    for (int i = 0; i < 20; ++i) in.push_back({(i * 53) % 256, (i * 29 + 7) % 256, (i * 101 + 3) % 256});
    for (int id = 1; id <= 47; ++id)
        for (int p : {INT_MIN, -1000000000, -100, -1, 0, 1, 40, 1 << 30, INT_MAX}) {
            QImage pic = Picture(5, 4, in);
            prompter.requests.clear();
            EXPECT_FALSE(Apply(id, pic, p)) << id << " " << p;
            EXPECT_TRUE(FourthBytesKept(pic)) << id << " " << p;
            if (!prompter.requests.isEmpty()) {
                EXPECT_EQ(Pixels(pic), in) << id << " " << p;
            }
            EXPECT_FALSE(FilterEngine::FilterBusy);
        }
}

TEST(FilterSplitRGB, ChannelsOfAColour)
{
    struct Case {
        int colour;
        int red, green, blue;
    };
    const Case cases[] = {
        {0x00302010, 0x10, 0x20, 0x30},
        {0x00FFFFFF, 255, 255, 255},
        {0, 0, 0, 0},
        {-1, -1, 255, 255},       // the remainder keeps the sign of the colour
        {-257, -1, 254, 255},     // 0xFFFFFEFF
        {-256, 0, 255, 255},      // 0xFFFFFF00
        {INT_MIN, 0, 0, 0},       // 0x80000000
        {INT_MAX, 255, 255, 255}, // 0x7FFFFFFF
    };
    for (const Case& c : cases) {
        int red = 99, green = 99, blue = 99;
        FilterEngine::detail::SplitRGB(c.colour, red, green, blue);
        EXPECT_EQ(red, c.red) << c.colour;
        EXPECT_EQ(green, c.green) << c.colour;
        EXPECT_EQ(blue, c.blue) << c.colour;
    }
}
