// The engine reads the picture's own pixels as the routines' source copy; the
// picture must still behave as if it had been copied at the start of the run.
#include "EngineFixture.h"

#include <QImage>

#include <cstring>

using namespace filtertest;

namespace {

// Contour reads every row from the source copy, so a source that changed
// during the run would show in the rows after the first yield.
constexpr int kContour = 7;

std::vector<Px> Varied(int w, int h)
{
    std::vector<Px> px;
    for (int i = 0; i < w * h; ++i) px.push_back({(i * 37) % 256, (i * 91 + 20) % 256, (i * 13 + 200) % 256});
    return px;
}

}

using EngineSource = FilterTest;

TEST_F(EngineSource, PictureChangedDuringARunLeavesTheSourceAsItWas)
{
    const std::vector<Px> in = Varied(5, 4);
    QImage undisturbed = Picture(5, 4, in);
    Apply(kContour, undisturbed, 0x102030);

    QImage pic = Picture(5, 4, in);
    bool filled = false;
    onYield = [&] {
        if (!filled) pic.fill(0xFFFFFFFFu);
        filled = true;
    };
    EXPECT_FALSE(Apply(kContour, pic, 0x102030));
    EXPECT_TRUE(filled);
    EXPECT_EQ(Pixels(pic), Pixels(undisturbed));
    EXPECT_TRUE(FourthBytesKept(pic));
}

TEST_F(EngineSource, PictureOverACallersBufferWithPaddedRows)
{
    const int w = 5;
    const int h = 4;
    const int stride = 4 * w + 8;
    const std::vector<Px> in = Varied(w, h);
    QImage plain = Picture(w, h, in);
    Apply(kContour, plain, 0);

    std::vector<unsigned char> buffer(static_cast<size_t>(stride * h), 0xAB);
    const QImage original = Picture(w, h, in);
    for (int y = 0; y < h; ++y) std::memcpy(buffer.data() + y * stride, original.constScanLine(y), 4 * w);
    QImage pic(buffer.data(), w, h, stride, QImage::Format_RGB32);
    EXPECT_FALSE(Apply(kContour, pic, 0));

    // The result lands in the caller's rows; the bytes between them stay.
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(std::memcmp(buffer.data() + y * stride, plain.constScanLine(y), 4 * w), 0) << y;
        for (int i = 4 * w; i < stride; ++i) EXPECT_EQ(buffer[static_cast<size_t>(y * stride + i)], 0xAB) << y;
    }
}
