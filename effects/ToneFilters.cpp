// Aqua, the 3 x 3 morphology filters and the tone curves. Aqua, Contrast
// Stretch, Add Noise, Saturation and Gamma Correction fail as a whole on a
// run-time error; Dilate, Erode, Connected Contour, Neon and 3d Grid pass over
// what falls outside the picture.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"

#include <algorithm>
#include <cmath>

namespace mFilterG::detail {

using namespace steps;

namespace {

// Smallest or largest source value of the 3 x 3 block around (x, y), per
// channel; neighbours outside the picture take no part.
template <class Pick>
int Neighbourhood(const Run& r, int c, int x, int y, Pick pick)
{
    int best = r.Source(c, x, y);
    const int x0 = std::max(1, x - 1), x1 = std::min(r.W, x + 1);
    const int y0 = std::max(1, y - 1), y1 = std::min(r.H, y + 1);
    for (int ny = y0; ny <= y1; ++ny)
        for (int nx = x0; nx <= x1; ++nx) best = pick(best, static_cast<int>(r.Source(c, nx, ny)));
    return best;
}

// Visits the pixels at least inset pixels inside the picture's edges, one
// result per channel, with a poll after each pixel and a yield after each row.
template <class PerChannel>
void MorphologyPass(Run& r, int inset, PerChannel f)
{
    for (int y = 1 + inset; y <= r.H - inset; ++y) {
        for (int x = 1 + inset; x <= r.W - inset; ++x) {
            for (int c = 1; c <= 3; ++c) r.Work(c, x, y) = static_cast<unsigned char>(f(c, x, y));
            if (StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

// Point filters with a poll after each pixel and a yield after each row.
template <class PerPixel>
void PointPass(Run& r, PerPixel f)
{
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            f(x, y);
            if (StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

}

void Aqua(Run& r, int)
{
    // Upper-left corners of the four windows that have the pixel as a corner.
    static constexpr int kOffset[4][2] = {{-2, -2}, {0, -2}, {-2, 0}, {0, 0}};
    for (int y = 3; y <= r.H - 2; ++y) {
        for (int x = 3; x <= r.W - 2; ++x) {
            for (int c = 1; c <= 3; ++c) {
                int best = 99999;
                int chosen = 0;
                for (const auto& o : kOffset) {
                    int values[9];
                    int sum = 0;
                    for (int i = 0; i < 9; ++i) {
                        values[i] = r.Source(c, x + o[0] + i % 3, y + o[1] + i / 3);
                        sum += values[i];
                    }
                    const int mean = sum / 9;
                    int deviation = 0;
                    for (int v : values) deviation += std::abs(v - mean);
                    if (deviation < best) {
                        best = deviation;
                        chosen = mean;
                    }
                }
                r.Work(c, x, y) = static_cast<unsigned char>(chosen);
                if (StopWhenCancelled(r)) return;
            }
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Dilate(Run& r, int)
{
    MorphologyPass(r, 0, [&](int c, int x, int y) {
        return Neighbourhood(r, c, x, y, [](int a, int b) { return std::max(a, b); });
    });
}

void Erode(Run& r, int)
{
    // The outermost rows and columns are left as they are.
    MorphologyPass(r, 1, [&](int c, int x, int y) {
        return Neighbourhood(r, c, x, y, [](int a, int b) { return std::min(a, b); });
    });
}

void ConnectedContour(Run& r, int)
{
    MorphologyPass(r, 0, [&](int c, int x, int y) {
        return r.Source(c, x, y) - Neighbourhood(r, c, x, y, [](int a, int b) { return std::min(a, b); });
    });
}

void ContrastStretch(Run& r, int)
{
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = r.Source(c + 1, x, y);
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
            if (StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H, 0, 10));
    }
    r.Report(10);

    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            int out[3];
            for (int c = 0; c < 3; ++c) {
                // A channel with one value everywhere divides by zero here.
                if (hi[c] == lo[c]) Fail();
                out[c] = Round(static_cast<double>((r.Source(c + 1, x, y) - lo[c]) * 255) / (hi[c] - lo[c]));
            }
            for (int c = 0; c < 3; ++c) r.Work(c + 1, x, y) = static_cast<unsigned char>(out[c]);
            if (StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H, 10, 90));
    }
    r.Report(100);
}

void AddNoise(Run& r, int p)
{
    const int span = Checked32(2LL * p + 1);
    PointPass(r, [&](int x, int y) {
        for (int c = 1; c <= 3; ++c) {
            const double n = platform::rt::roundHalfEven(r.Source(c, x, y) + static_cast<double>(r.Rnd()) * span - p);
            r.Work(c, x, y) = static_cast<unsigned char>(n > 255 ? 255 : n < 0 ? 0 : n);
        }
    });
}

void Saturation(Run& r, int p)
{
    FillThirds(r);
    const float g = static_cast<float>(p / 100.0);
    PointPass(r, [&](int x, int y) {
        const int grey = r.Level(SourceSum(r, x, y));
        for (int c = 1; c <= 3; ++c) {
            const int v = r.Source(c, x, y);
            r.Work(c, x, y) = static_cast<unsigned char>(Clamp(RoundChecked(v + static_cast<double>(g) * (v - grey))));
        }
    });
}

void GammaCorrection(Run& r, int p)
{
    const float g = static_cast<float>(p / 100.0);
    if (g == 0.0f) Fail();
    const double exponent = 1.0 / static_cast<double>(g);
    // The curve for every channel value; -1 marks a value whose result would
    // not fit a channel (only with a negative gamma), which fails when it is met.
    int curve[256];
    for (int v = 0; v <= 255; ++v) {
        const double n = platform::rt::roundHalfEven(255.0 * std::pow(v / 255.0, exponent));
        curve[v] = n >= 0 && n <= 255 ? static_cast<int>(n) : -1;
    }
    PointPass(r, [&](int x, int y) {
        for (int c = 1; c <= 3; ++c) {
            const int n = curve[r.Source(c, x, y)];
            if (n < 0) Fail();
            r.Work(c, x, y) = static_cast<unsigned char>(n);
        }
    });
}

void Neon(Run& r, int)
{
    r.SetProgress(0);
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            for (int c = 1; c <= 3; ++c) {
                const int a = r.Source(c, x, y);
                // A missing right or lower neighbour counts as no difference.
                const int dr = x < r.W ? a - r.Source(c, x + 1, y) : 0;
                const int db = y < r.H ? a - r.Source(c, x, y + 1) : 0;
                r.Work(c, x, y) = static_cast<unsigned char>(Clamp(Round(2.0 * std::sqrt(static_cast<double>(dr * dr + db * db)))));
            }
            if (StopQuietlyWhenCancelled(r)) return;
            r.Report(RowPercent(y, r.H));
        }
    }
    r.SetProgress(100);
}

void Grid3d(Run& r, int p)
{
    r.SetProgress(0);
    // A negative spacing draws no arms; its node loop would not advance.
    if (p >= 0) {
        const long long step = static_cast<long long>(p) + 1;
        // Arm pixels beyond the picture are never written, so longer arms change nothing.
        const int reach = static_cast<int>(std::min<long long>(p, std::max(r.W, r.H)));
        for (long long ny = 1; ny <= r.H; ny += step) {
            const int y = static_cast<int>(ny);
            for (long long nx = 1; nx <= r.W; nx += step) {
                const int x = static_cast<int>(nx);
                int dark[3];
                for (int c = 0; c < 3; ++c) dark[c] = r.Source(c + 1, x, y) - 20;
                auto paint = [&](int px, int py) {
                    if (!r.Inside(px, py)) return;
                    // A channel darkened below 0 cannot be stored and keeps what it had.
                    for (int c = 0; c < 3; ++c)
                        if (dark[c] >= 0) r.Work(c + 1, px, py) = static_cast<unsigned char>(dark[c]);
                };
                for (int i = 1; i <= reach; ++i) {
                    paint(x + i, y);
                    paint(x - i, y);
                    paint(x, y + i);
                    paint(x, y - i);
                }
                if (StopQuietlyWhenCancelled(r)) return;
                r.Report(RowPercent(y, r.H));
            }
        }
    }
    r.SetProgress(100);
}

}
