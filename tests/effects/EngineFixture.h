#pragma once
// Small pictures, pixel read-back and a fixture that records the progress seen
// at every yield, shared by the effect engine and routine tests.
#include "effects/FilterEngine.h"
#include "platform/rt/Random.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace filtertest {

struct Px {
    int b = 0;
    int g = 0;
    int r = 0;
    bool operator==(const Px&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Px& p)
{
    return os << '(' << p.b << ',' << p.g << ',' << p.r << ')';
}

// The fourth byte given to pixel i: distinct per pixel, so a lost or shifted byte shows.
inline unsigned char Fourth(int i)
{
    return static_cast<unsigned char>(0x11 + 37 * i);
}

inline QImage Picture(int w, int h, const std::vector<Px>& px)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        unsigned char* line = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const Px& p = px.at(static_cast<size_t>(i));
            line[4 * x] = static_cast<unsigned char>(p.b);
            line[4 * x + 1] = static_cast<unsigned char>(p.g);
            line[4 * x + 2] = static_cast<unsigned char>(p.r);
            line[4 * x + 3] = Fourth(i);
        }
    }
    return img;
}

inline std::vector<Px> GreyPx(const std::vector<int>& v)
{
    std::vector<Px> px;
    for (int g : v) px.push_back({g, g, g});
    return px;
}

inline QImage Grey(int w, int h, const std::vector<int>& v)
{
    return Picture(w, h, GreyPx(v));
}

inline std::vector<Px> Pixels(const QImage& img)
{
    std::vector<Px> px;
    for (int y = 0; y < img.height(); ++y) {
        const unsigned char* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) px.push_back({line[4 * x], line[4 * x + 1], line[4 * x + 2]});
    }
    return px;
}

// True when every pixel still carries the fourth byte Picture gave it.
inline bool FourthBytesKept(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.constScanLine(y)[4 * x + 3] != Fourth(y * img.width() + x)) return false;
    return true;
}

// Hands out the given numbers in turn, starting again after the last.
class ScriptedRandom : public platform::Random {
public:
    explicit ScriptedRandom(std::vector<float> values) : values_(std::move(values)) {}
    float rnd() override
    {
        const float v = values_.at(next_);
        next_ = (next_ + 1) % values_.size();
        return v;
    }

private:
    std::vector<float> values_;
    size_t next_ = 0;
};

// Installs a yield hook that records the progress at each yield and then runs
// onYield; any message box not answered beforehand fails the run loudly.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FilterEngine::SetYieldHook([this] {
            yields.push_back(progress);
            if (onYield) onYield();
        });
    }
    void TearDown() override
    {
        FilterEngine::SetYieldHook({});
        FilterEngine::SetRandomSource(nullptr);
        EXPECT_FALSE(FilterEngine::FilterBusy);
    }

    bool Apply(int id, QImage& picture, int p) { return FilterEngine::ApplyFilter(id, picture, p, progress); }

    int progress = -1;
    std::vector<int> yields;
    std::function<void()> onYield;
    platform::testing::ScriptedPrompter prompter;
};

}
