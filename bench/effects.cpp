// Speed of the 47 bitmap effects on a large picture, single thread, and the
// same kind of work done by GraphicsMagick (when `gm` is installed) on the
// same picture, forced to one thread.
//
//   bench_effects [--size N] [--repeat N] [--ids 1,3,25] [--no-gm] [--gm-repeat N] [--picture FILE.ppm]
//
// Each effect runs through mFilterG::ApplyFilter on a fresh copy of the
// picture with a no-op yield hook, so the figure includes the engine's two
// pixel copies and the write-back, as a user running the effect would see.
// Times are processor time of the running thread (for gm: user + system time of
// its process), which other work on a shared machine barely disturbs; wall time
// is shown beside ours. The best of --repeat runs is reported. The hash of the
// output lets two builds be compared for identical pixels; "changed" says
// whether the effect altered the picture at all.
#include "effects/mFilterG.h"
#include "platform/dlg/Prompter.h"
#include "platform/rt/Random.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace {

// Effect ids with the parameters the main window's Bitmap menus pass; ids the
// menus never run, or run with a parameter that does nothing, take the filter
// dialog's default.
struct Effect {
    int id;
    const char* name;
    int param;
};

constexpr int kGrey180 = 0xB4B4B4; // the colour the menus' colour question starts from

const Effect kEffects[] = {
    {1, "Sharpen", 2},
    {2, "Negative", 0},
    {3, "Blur", 0},
    {4, "Diffuse", 6},
    {5, "Smooth", 0},
    {6, "Edge Enhance", 2},
    {7, "Contour", kGrey180},
    {8, "Emboss", kGrey180},
    {9, "Emboss More", kGrey180},
    {10, "Engrave", kGrey180},
    {11, "Engrave More", kGrey180},
    {12, "GreyScale", 0},
    {13, "Relief", 0},
    {14, "Brighter", 10},
    {15, "Pixelize", 5},
    {16, "Swap Colors BRG", 1},
    {17, "Increase Contrast", 20},
    {18, "B&W Nearest Color", kGrey180},
    {19, "B&W Enhanced Diffusion", 0},
    {20, "B&W Ordered Dither", 0},
    {21, "B&W Floyd-Steinberg", 15},
    {22, "B&W Burke", 15},
    {23, "B&W Stucki", 15},
    {24, "Aqua", 0},
    {25, "Dilate", 0},
    {26, "Erode", 0},
    {27, "Connected Contour", 0},
    {28, "Contrast Stretch", 0},
    {29, "Add Noise", 50},
    {30, "Increase Saturation", 50},
    {31, "Gamma Correction", 40},
    {32, "Neon", 0},
    {33, "Grid 3d", 20},
    {34, "Mirror Right to Left", 0},
    {35, "Mirror Left to Right", 0},
    {36, "Mirror Down to Top", 0},
    {37, "Mirror Top to Down", 0},
    {38, "Art", 0},
    {39, "Stranges", 50}, // dialog default; no menu item runs 39
    {40, "Fog", 50},      // dialog default; the menu's 0 leaves the picture as it is
    {41, "Snow (menu Wave)", 50},
    {42, "Wave (menu Crease)", 5},
    {43, "Crease (menu Stranges)", 512},
    {44, "Sepia", 0},
    {45, "Rect", 0},
    {46, "Comic", 0},
    {47, "Ice", 0},
};

// An effect against the GraphicsMagick operation closest to it.
struct Comparison {
    const char* label;
    int id;
    int param;
    QStringList gmArgs;
    const char* what;
    // The operation is given this many times in one gm run and its time divided
    // by it, where one pass is too short to stand out from the run-to-run noise.
    int times = 1;
};

std::vector<Comparison> Comparisons()
{
    return {
        {"Sharpen (1, p 2)", 1, 2, {"-convolve", "-2,-2,-2,-2,26,-2,-2,-2,-2"},
         "3x3 convolution, the same kernel (gm divides by the kernel sum 10 as we divide by p + 8)"},
        {"Sharpen More (1, p 0)", 1, 0, {"-convolve", "-2,-2,-2,-2,24,-2,-2,-2,-2"},
         "3x3 convolution, the same kernel"},
        {"Blur (3)", 3, 0, {"-convolve", "1,1,1,1,0,1,1,1,1"}, "3x3 convolution, the same kernel"},
        {"Negative (2)", 2, 0, {"-negate"}, "negate", 40},
        {"GreyScale (12)", 12, 0, {"-colorspace", "gray"}, "grey scale (-colorspace gray)"},
        {"B&W Floyd-Steinberg (21)", 21, 15, {"-monochrome"},
         "two-level error diffusion (-monochrome: grey, 2 colours, dithered)"},
        {"Dilate (25)", 25, 0, {"-median", "1"},
         "3x3 rank filter: gm has no minimum/maximum filter, so its 3x3 median (-median 1)"},
        {"Erode (26)", 26, 0, {"-median", "1"},
         "3x3 rank filter: gm has no minimum/maximum filter, so its 3x3 median (-median 1)"},
    };
}

// Deterministic test picture: three crossing gradients, a few hard-edged
// discs and stripes, and noise, so that neighbourhood effects meet edges and
// the dithers meet every grey level.
QImage MakePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::uint32_t seed = 0x12345678u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24; // 0..255
    };
    const int span = std::max(1, w + h - 2);
    for (int y = 0; y < h; ++y) {
        unsigned char* line = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            int b = w > 1 ? x * 255 / (w - 1) : 0;
            int g = h > 1 ? y * 255 / (h - 1) : 0;
            int r = (x + y) * 255 / span;
            const int cx = (x / 512) * 512 + 256 - x;
            const int cy = (y / 512) * 512 + 256 - y;
            if (cx * cx + cy * cy < 160 * 160) std::swap(b, r);
            if ((y / 64) % 7 == 3) g = 255 - g;
            const int noise = static_cast<int>(next() % 49) - 24;
            line[4 * x] = static_cast<unsigned char>(std::clamp(b + noise, 0, 255));
            line[4 * x + 1] = static_cast<unsigned char>(std::clamp(g - noise, 0, 255));
            line[4 * x + 2] = static_cast<unsigned char>(std::clamp(r + noise / 2, 0, 255));
            line[4 * x + 3] = 0xFF;
        }
    }
    return img;
}

std::uint64_t Hash(const QImage& img)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < img.height(); ++y) {
        const unsigned char* line = img.constScanLine(y);
        const int bytes = img.width() * 4;
        int i = 0;
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, line + i, 8);
            h = (h ^ v) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        for (; i < bytes; ++i) h = (h ^ line[i]) * 0x100000001b3ull;
    }
    return h;
}

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4) != 0) return false;
    return true;
}

// Counts "Filter Error" reports instead of showing them.
class CountingPrompter : public platform::Prompter {
public:
    int msgBox(const QString&, int, const QString&) override
    {
        ++boxes;
        return platform::mb::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    int boxes = 0;
};

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Result {
    double bestMs = 0;     // processor time
    double bestWallMs = 0;
    std::uint64_t hash = 0;
    bool changed = false;
    bool failed = false;
};

Result RunEffect(const QImage& base, int id, int param, int repeat, CountingPrompter& prompter)
{
    Result res;
    res.bestMs = std::numeric_limits<double>::max();
    res.bestWallMs = std::numeric_limits<double>::max();
    for (int i = 0; i < repeat; ++i) {
        QImage pic = base.copy(); // unshared, so the write-back does not detach inside the timing
        platform::Random random; // the same random numbers on every run
        mFilterG::SetRandomSource(&random);
        const int boxesBefore = prompter.boxes;
        int progress = 0;
        QElapsedTimer t;
        t.start();
        const double cpu0 = ThreadCpuMs();
        mFilterG::ApplyFilter(id, pic, param, progress);
        const double cpu = ThreadCpuMs() - cpu0;
        const double wall = static_cast<double>(t.nsecsElapsed()) / 1e6;
        mFilterG::SetRandomSource(nullptr);
        res.bestMs = std::min(res.bestMs, cpu);
        res.bestWallMs = std::min(res.bestWallMs, wall);
        if (prompter.boxes != boxesBefore) res.failed = true;
        if (i == 0) {
            res.hash = Hash(pic);
            res.changed = !SamePixels(pic, base);
        }
    }
    return res;
}

bool WritePpm(const QImage& img, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray header = QByteArray("P6\n") + QByteArray::number(img.width()) + ' ' +
                              QByteArray::number(img.height()) + "\n255\n";
    if (f.write(header) != header.size()) return false;
    QByteArray row(img.width() * 3, Qt::Uninitialized);
    for (int y = 0; y < img.height(); ++y) {
        const unsigned char* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            row[3 * x] = static_cast<char>(line[4 * x + 2]);
            row[3 * x + 1] = static_cast<char>(line[4 * x + 1]);
            row[3 * x + 2] = static_cast<char>(line[4 * x]);
        }
        if (f.write(row) != row.size()) return false;
    }
    return true;
}

// Processor time (user + system) in ms of one
// `gm convert -limit threads 1 <input> <ops> null:` run with OMP_NUM_THREADS=1,
// or nothing when gm fails.
std::optional<double> TimeGm(const QString& gm, const QString& input, const QStringList& ops)
{
    QStringList args{gm, "convert", "-limit", "threads", "1", input};
    args += ops;
    args << "null:";
    std::vector<QByteArray> argBytes;
    for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0) envBytes.emplace_back(*e);
    envBytes.emplace_back("OMP_NUM_THREADS=1");
    std::vector<char*> envp;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return (static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_stime.tv_sec)) * 1e3 +
           (static_cast<double>(usage.ru_utime.tv_usec) + static_cast<double>(usage.ru_stime.tv_usec)) / 1e3;
}

// Best time of each distinct gm command. The runs without an operation are
// interleaved with the others, so that a change of load on the machine
// affects both sides of the difference alike; a command whose run takes more
// than a few seconds is run twice only.
struct GmTimes {
    std::optional<double> baseline;
    std::map<QString, std::optional<double>> withOps; // keyed by the joined operation
};

GmTimes MeasureGm(const QString& gm, const QString& input, const std::vector<QStringList>& commands, int repeat)
{
    constexpr double kSlowMs = 5000;
    GmTimes times;
    for (int i = 0; i < repeat; ++i) {
        if (const auto t = TimeGm(gm, input, {})) times.baseline = std::min(times.baseline.value_or(*t), *t);
        for (const QStringList& ops : commands) {
            std::optional<double>& best = times.withOps[ops.join(' ')];
            if (i > 0 && !best) continue; // gm failed on it
            if (i >= 2 && *best > kSlowMs) continue;
            const auto t = TimeGm(gm, input, ops);
            best = t ? std::optional<double>(std::min(best.value_or(*t), *t)) : std::nullopt;
        }
    }
    return times;
}

QString GmVersion(const QString& gm)
{
    QProcess p;
    p.start(gm, {"version"});
    if (!p.waitForFinished(10000)) return {};
    const QString first = QString::fromLocal8Bit(p.readAllStandardOutput()).section('\n', 0, 0);
    return first.section(' ', 0, 3);
}

double MegaPixelsPerSecond(long long pixels, double ms)
{
    return ms > 0 ? static_cast<double>(pixels) / 1e6 / (ms / 1000.0) : 0.0;
}

int IntOption(const QStringList& args, const QString& name, int fallback)
{
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return fallback;
    bool ok = false;
    const int v = args[i + 1].toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int size = IntOption(args, "--size", 4096);
    const int repeat = IntOption(args, "--repeat", 3);
    const int gmRepeat = IntOption(args, "--gm-repeat", 5);
    std::set<int> only;
    if (const int i = args.indexOf("--ids"); i >= 0 && i + 1 < args.size())
        for (const QString& s : args[i + 1].split(',', Qt::SkipEmptyParts)) only.insert(s.toInt());
    const bool withGm = !args.contains("--no-gm");

    CountingPrompter prompter;
    platform::Prompter::install(&prompter);
    mFilterG::SetYieldHook([] {});

    const QImage base = MakePicture(size, size);
    const long long pixels = static_cast<long long>(size) * size;
    std::printf("Effects on a %dx%d picture (%.1f MP), one thread, no-op yield; best of %d runs of ApplyFilter\n"
                "(engine copies and write-back included); MP/s from processor time\n\n",
                size, size, static_cast<double>(pixels) / 1e6, repeat);
    std::printf("%3s  %-24s %9s %8s %8s %8s  %-7s %s\n", "id", "effect", "param", "cpu ms", "wall ms", "MP/s", "changed",
                "output hash");

    std::vector<double> rate(48, 0.0);
    std::vector<bool> changed(48, false);
    for (const Effect& e : kEffects) {
        if (!only.empty() && !only.count(e.id)) continue;
        const Result res = RunEffect(base, e.id, e.param, repeat, prompter);
        rate[static_cast<size_t>(e.id)] = MegaPixelsPerSecond(pixels, res.bestMs);
        changed[static_cast<size_t>(e.id)] = res.changed;
        std::printf("%3d  %-24s %9d %8.1f %8.1f %8.1f  %-7s %016llx%s\n", e.id, e.name, e.param, res.bestMs,
                    res.bestWallMs, rate[static_cast<size_t>(e.id)], res.changed ? "yes" : "no",
                    static_cast<unsigned long long>(res.hash), res.failed ? "  FILTER ERROR" : "");
        std::fflush(stdout);
    }

    if (!withGm) return 0;
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::printf("\nGraphicsMagick (gm) not found: no comparison.\n");
        return 0;
    }
    // --picture keeps the file given to gm, for running gm on it by hand.
    QTemporaryDir dir;
    QString input = dir.filePath("picture.ppm");
    if (const int i = args.indexOf("--picture"); i >= 0 && i + 1 < args.size()) input = args[i + 1];
    if (!WritePpm(base, input)) {
        std::printf("\nCould not write the picture for gm.\n");
        return 1;
    }
    std::printf("\n%s, OMP_NUM_THREADS=1 and -limit threads 1. gm time = processor time, best of %d\n"
                "`gm convert <picture.ppm> <operation> null:`, minus the best of the same number of runs without\n"
                "the operation (starting gm and reading the file).\n",
                qPrintable(GmVersion(gm)), gmRepeat);

    std::vector<Comparison> comparisons;
    std::vector<QStringList> commands;
    for (const Comparison& c : Comparisons()) {
        if (!only.empty() && !only.count(c.id)) continue;
        QStringList ops;
        for (int i = 0; i < c.times; ++i) ops += c.gmArgs;
        comparisons.push_back(c);
        if (std::find(commands.begin(), commands.end(), ops) == commands.end()) commands.push_back(ops);
    }
    const GmTimes gmTimes = MeasureGm(gm, input, commands, gmRepeat);
    if (!gmTimes.baseline) {
        std::printf("gm failed to read the picture.\n");
        return 1;
    }
    std::printf("run without an operation: %.1f ms\n\n", *gmTimes.baseline);
    std::printf("%-26s %10s %10s %10s %8s  %s\n", "comparison", "ours MP/s", "gm op ms", "gm MP/s", "ours/gm",
                "gm operation compared");

    std::vector<QString> short2x;
    for (const Comparison& c : comparisons) {
        // Our rate for this exact parameter; the table above may have run another one.
        double ours = 0;
        bool oursChanged = false;
        const Effect* listed = std::find_if(std::begin(kEffects), std::end(kEffects), [&](const Effect& e) { return e.id == c.id; });
        if (listed != std::end(kEffects) && listed->param == c.param && rate[static_cast<size_t>(c.id)] > 0) {
            ours = rate[static_cast<size_t>(c.id)];
            oursChanged = changed[static_cast<size_t>(c.id)];
        } else {
            const Result res = RunEffect(base, c.id, c.param, repeat, prompter);
            ours = MegaPixelsPerSecond(pixels, res.bestMs);
            oursChanged = res.changed;
        }
        QStringList ops;
        for (int i = 0; i < c.times; ++i) ops += c.gmArgs;
        const std::optional<double> withOp = gmTimes.withOps.at(ops.join(' '));
        if (!withOp) {
            std::printf("%-26s %10.1f %10s %10s %8s  %s: gm failed\n", c.label, ours, "-", "-", "-", c.what);
            continue;
        }
        const double opMs = (*withOp - *gmTimes.baseline) / c.times;
        const QString given = c.times > 1 ? QStringLiteral(" (given %1 times, time divided)").arg(c.times) : QString();
        const char* placeholder = oursChanged ? "" : "  [our routine left the picture unchanged: a placeholder?]";
        if (opMs <= 0) {
            std::printf("%-26s %10.1f %10s %10s %8s  %s: %s%s: gm time lost in the noise%s\n", c.label, ours, "-", "-", "-",
                        qPrintable(c.gmArgs.join(' ')), c.what, qPrintable(given), placeholder);
            continue;
        }
        const double theirs = MegaPixelsPerSecond(pixels, opMs);
        const double ratio = ours / theirs;
        if (ratio < 2) short2x.push_back(QString::fromUtf8(c.label));
        std::printf("%-26s %10.1f %10.1f %10.1f %7.2fx  %s: %s%s%s\n", c.label, ours, opMs, theirs, ratio,
                    qPrintable(c.gmArgs.join(' ')), c.what, qPrintable(given), placeholder);
        std::fflush(stdout);
    }
    if (!short2x.empty()) {
        std::printf("\nBelow twice gm's rate:");
        for (const QString& l : short2x) std::printf(" %s;", qPrintable(l));
        std::printf("\n");
    }
    return 0;
}
