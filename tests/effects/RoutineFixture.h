#pragma once
// Runs one effect routine directly on a small picture, as the engine does: the
// routine works on the pixels in place and keeps its own copy of the source
// when it needs one; a failure puts that copy back. Also a progress variable,
// a level table, a cancel flag that a yield can set, and a random source that
// returns pinned values.
#include "effects/FilterRoutines.h"
#include "platform/rt/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace routinetest {

using FilterEngine::detail::FilterFailure;
using FilterEngine::detail::Run;
using Routine = void (*)(Run&, int);

// One pixel's blue, green and red; a single number is a grey.
struct Px {
    int b = 0;
    int g = 0;
    int r = 0;
    constexpr Px() = default;
    constexpr Px(int grey) : b(grey), g(grey), r(grey) {}
    constexpr Px(int blue, int green, int red) : b(blue), g(green), r(red) {}
    bool operator==(const Px&) const = default;
};

inline void PrintTo(const Px& p, std::ostream* os)
{
    if (p.b == p.g && p.g == p.r)
        *os << p.b;
    else
        *os << "(b" << p.b << " g" << p.g << " r" << p.r << ")";
}

// Returns the given values in turn, starting again after the last.
class PinnedRandom : public platform::Random {
public:
    std::vector<float> values{0.5f};
    int draws = 0;
    float rnd() override { return values[static_cast<size_t>(draws++) % values.size()]; }
};

class RoutineFixture {
public:
    // Pixels row by row from the top-left corner.
    RoutineFixture(int w, int h, const std::vector<Px>& pixels) : RoutineFixture(w, h)
    {
        EXPECT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size() && i * 4 < source.size(); ++i) SetSource(i, pixels[i]);
        work = source;
        original = source;
    }

    static RoutineFixture Uniform(int w, int h, Px px)
    {
        RoutineFixture f(w, h);
        for (size_t i = 0; i * 4 < f.source.size(); ++i) f.SetSource(i, px);
        f.work = f.source;
        f.original = f.source;
        return f;
    }

    // Calls the routine; FilterFailure goes to the caller.
    void Call(Routine routine, int p = 0)
    {
        Run run;
        run.W = W;
        run.H = H;
        run.work = work.data();
        run.progress = &progress;
        run.levelTable = &levels;
        run.cancel = &cancel;
        run.random = generator ? generator : &random;
        run.yieldHook = [this] {
            yields.push_back(progress);
            if (cancelAtYield == static_cast<int>(yields.size())) cancel = true;
        };
        try {
            routine(run, p);
        } catch (const FilterFailure&) {
            run.PutSourceBack();
            throw;
        }
    }

    Px At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y - 1) * static_cast<size_t>(W) + static_cast<size_t>(x - 1)) * 4;
        return Px(work[i], work[i + 1], work[i + 2]);
    }

    std::vector<Px> Pixels() const
    {
        std::vector<Px> out;
        for (int y = 1; y <= H; ++y)
            for (int x = 1; x <= W; ++x) out.push_back(At(x, y));
        return out;
    }

    std::vector<Px> SourcePixels() const { return FromBytes(original); }

    // The fourth byte of every pixel and the whole source copy are as they were.
    bool UntouchedBytesKept() const
    {
        if (source != original) return false;
        for (size_t i = 3; i < work.size(); i += 4)
            if (work[i] != original[i]) return false;
        return true;
    }

    int W;
    int H;
    std::vector<unsigned char> work;
    std::vector<unsigned char> source;
    int progress = -1;
    std::array<int, 766> levels{};
    bool cancel = false;
    int cancelAtYield = 0; // the cancel flag is set during this yield (1-based); 0 never
    std::vector<int> yields; // the progress at each yield
    PinnedRandom random;
    platform::Random* generator = nullptr; // drawn from instead of random when set

private:
    std::vector<unsigned char> original;

    RoutineFixture(int w, int h) : W(w), H(h)
    {
        source.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Junk, so that a routine that forgets to fill the entries it uses is caught.
        levels.fill(100000);
    }

    void SetSource(size_t i, Px px)
    {
        source[i * 4] = static_cast<unsigned char>(px.b);
        source[i * 4 + 1] = static_cast<unsigned char>(px.g);
        source[i * 4 + 2] = static_cast<unsigned char>(px.r);
        source[i * 4 + 3] = static_cast<unsigned char>(0xA0 + i % 16); // never read nor written
    }

    static std::vector<Px> FromBytes(const std::vector<unsigned char>& bytes)
    {
        std::vector<Px> out;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) out.emplace_back(bytes[i], bytes[i + 1], bytes[i + 2]);
        return out;
    }
};

// A picture of w x h pixels with varied colours, always the same for a given seed.
inline std::vector<Px> Varied(int w, int h, unsigned seed = 1)
{
    std::vector<Px> out;
    unsigned s = seed;
    for (int i = 0; i < w * h; ++i) {
        auto next = [&s] {
            s = s * 1103515245u + 12345u;
            return static_cast<int>((s >> 16) & 0xFF);
        };
        const int b = next();
        const int g = next();
        out.emplace_back(b, g, next());
    }
    return out;
}

// One routine on one small picture, with the exact pixels it must leave.
struct PixelCase {
    const char* name;
    Routine routine;
    int p;
    int w;
    int h;
    std::vector<Px> in;
    std::vector<Px> out;
};

inline void ExpectCases(const std::vector<PixelCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineFixture f(c.w, c.h, c.in);
        f.Call(c.routine, c.p);
        EXPECT_EQ(f.Pixels(), c.out);
        EXPECT_EQ(f.progress, 100);
        EXPECT_TRUE(f.UntouchedBytesKept());
    }
}

// The progress at every yield of a full run, and whether the end yields.
struct ProgressCase {
    const char* name;
    Routine routine;
    int p;
    int w;
    int h;
    std::vector<int> yields;
};

inline void ExpectProgress(const std::vector<ProgressCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineFixture f(c.w, c.h, Varied(c.w, c.h));
        f.Call(c.routine, c.p);
        EXPECT_EQ(f.yields, c.yields);
        EXPECT_EQ(f.progress, 100);
    }
}

// Cancel set during a given yield: the first `processed` pixels in scan order
// hold what a full run gives them, the rest their source values.
struct CancelCase {
    const char* name;
    Routine routine;
    int p;
    int cancelAtYield;
    int processed;
    bool yieldsOnCancel;
};

inline void ExpectCancelled(const std::vector<CancelCase>& cases, int w, int h)
{
    const std::vector<Px> pixels = Varied(w, h, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineFixture full(w, h, pixels);
        full.Call(c.routine, c.p);
        RoutineFixture cut(w, h, pixels);
        cut.cancelAtYield = c.cancelAtYield;
        cut.Call(c.routine, c.p);

        EXPECT_EQ(cut.progress, 100);
        EXPECT_EQ(cut.yields.size(), static_cast<size_t>(c.cancelAtYield + (c.yieldsOnCancel ? 1 : 0)));
        const std::vector<Px> got = cut.Pixels();
        const std::vector<Px> done = full.Pixels();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], static_cast<int>(i) < c.processed ? done[i] : pixels[i]) << "pixel " << i;
        // The boundary must be visible: the full run changes the pixels on both sides of it.
        if (c.processed > 0) {
            EXPECT_NE(done[static_cast<size_t>(c.processed - 1)], pixels[static_cast<size_t>(c.processed - 1)]);
        }
        if (c.processed < w * h) {
            EXPECT_NE(done[static_cast<size_t>(c.processed)], pixels[static_cast<size_t>(c.processed)]);
        }
    }
}

}
