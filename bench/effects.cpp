// Speed of the 47 bitmap effects on a large picture, and a paired comparison
// of every effect that has a like operation in GraphicsMagick (goal: twice its
// speed) or ImageMagick (dilate, erode and the contour: at least its speed).
//
//   bench_effects [--size N] [--repeat N] [--rounds N] [--ids 1,3,25] [--no-compare] [--picture FILE.ppm]
//
// Run it pinned to one core (bench/effects.sh does, with taskset). Each effect
// runs through FilterEngine::ApplyFilter, as a user running it would, on a fresh
// copy of the picture made just before and outside the timing, with a no-op
// yield hook. Times are processor time: of the running thread for us, user +
// system of the process for the other programs, which take their operation's
// time as the difference between one run with it and one without (starting
// and reading the file), the two run back to back. An operation whose cost
// does not depend on the pixels is given several times in one run and its time
// divided, where one pass is too short to stand out from the noise.
//
// The comparison pairs the two sides in every round (ours then theirs, then
// theirs then ours, alternating), after one warm-up run of each, and reports
// the median and the spread (lowest to highest) of both and of their ratio.
// Both sides start from a picture just written into memory (our copy, their
// read of the file); memory either allocates during the operation is part of
// its time. The hash of our output lets two builds be compared for identical
// pixels; "changed" says whether the effect altered the picture at all.
#include "bench/BenchStats.h"
#include "bench/BenchCores.h"
#include "effects/FilterEngine.h"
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

using benchstats::Spread;
using benchstats::spreadOf;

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

enum class Tool { Gm, Im };

// An effect against the like operation of another program.
struct Comparison {
    const char* label;
    int id;
    int param;
    Tool tool;
    QStringList ops;
    const char* what;
    // Given this many times in one run of the other program, its time divided by it.
    int times = 1;
};

QString Percent(double v)
{
    return QString::number(v, 'f', 3) + '%';
}

// Mean grey level of the picture as Increase Contrast takes it: (B + G + R) \ 3 per pixel.
int MeanGrey(const QImage& img)
{
    long long sum = 0;
    for (int y = 0; y < img.height(); ++y) {
        const unsigned char* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) sum += (line[4 * x] + line[4 * x + 1] + line[4 * x + 2]) / 3;
    }
    return static_cast<int>(sum / (static_cast<long long>(img.width()) * img.height()));
}

std::vector<Comparison> Comparisons(const QImage& picture)
{
    const auto kernel = [](const char* k) { return QStringList{"-convolve", k}; };
    // Increase Contrast with p 20 maps v to 1.2 (v - mean) + mean: -level with
    // the black and white points that put mean - mean / 1.2 at 0 and 255 / 1.2 above it at 255.
    const double mean = MeanGrey(picture);
    const double black = mean - mean / 1.2;
    const double white = black + 255.0 / 1.2;
    const char* conv = "3x3 convolution (gm's cost does not depend on the kernel)";
    const char* two = "two-level error diffusion (gm's only kind: grey, 2 colours, dithered)";
    return {
        {"Sharpen (1, p 2)", 1, 2, Tool::Gm, kernel("-2,-2,-2,-2,26,-2,-2,-2,-2"), "3x3 convolution, the same kernel"},
        {"Sharpen More (1, p 0)", 1, 0, Tool::Gm, kernel("-2,-2,-2,-2,24,-2,-2,-2,-2"), "3x3 convolution, the same kernel"},
        {"Blur (3)", 3, 0, Tool::Gm, kernel("1,1,1,1,0,1,1,1,1"), "3x3 convolution, the same kernel"},
        {"Smooth (5)", 5, 0, Tool::Gm, kernel("0,1,0,1,1,1,0,1,0"), "3x3 convolution, the same kernel"},
        {"Edge Enhance (6, p 2)", 6, 2, Tool::Gm, kernel("-1,-1,-1,-1,11,-1,-1,-1,-1"), "3x3 convolution, the same kernel"},
        {"Contour (7)", 7, kGrey180, Tool::Gm, kernel("-1,-1,-1,-1,8,-1,-1,-1,-1"), conv},
        {"Emboss (8)", 8, kGrey180, Tool::Gm, kernel("0,0,0,0,1,0,0,0,-1"), conv},
        {"Emboss More (9)", 9, kGrey180, Tool::Gm, kernel("1,0,-1,1,0,-1,1,0,-1"), conv},
        {"Engrave (10)", 10, kGrey180, Tool::Gm, kernel("0,0,0,0,-1,0,0,0,1"), conv},
        {"Engrave More (11)", 11, kGrey180, Tool::Gm, kernel("-1,0,1,-1,0,1,-1,0,1"), conv},
        {"Relief (13)", 13, 0, Tool::Gm, kernel("2,1,0,1,1,-1,0,-1,-2"), conv},
        {"Negative (2)", 2, 0, Tool::Gm, {"-negate"}, "negate", 5},
        {"GreyScale (12)", 12, 0, Tool::Gm, {"-colorspace", "gray"}, "grey scale"},
        {"Brighter (14, p 10)", 14, 10, Tool::Gm, {"-level", "0," + Percent(100 / 1.1)},
         "linear levels: the white point at 1 / 1.1", 3},
        {"Increase Contrast (17, p 20)", 17, 20, Tool::Gm, {"-level", Percent(black / 2.55) + ',' + Percent(white / 2.55)},
         "linear levels about the mean (ours also finds the mean and hands on what leaves a channel)", 3},
        {"B&W Nearest Color (18)", 18, kGrey180, Tool::Gm, {"-threshold", Percent(180 / 2.55)}, "threshold per channel"},
        {"B&W Enhanced Diffusion (19)", 19, 0, Tool::Gm, {"-monochrome"}, two},
        {"B&W Ordered Dither (20)", 20, 0, Tool::Gm, {"-ordered-dither", "intensity", "4x4"}, "4x4 ordered dither"},
        {"B&W Floyd-Steinberg (21, p 15)", 21, 15, Tool::Gm, {"-monochrome"}, two},
        {"B&W Burke (22, p 15)", 22, 15, Tool::Gm, {"-monochrome"}, two},
        {"B&W Stucki (23, p 15)", 23, 15, Tool::Gm, {"-monochrome"}, two},
        {"Diffuse (4, p 6)", 4, 6, Tool::Gm, {"-spread", "3"}, "random displacement by up to 3 pixels"},
        {"Contrast Stretch (28)", 28, 0, Tool::Gm, {"-normalize"}, "stretch to the picture's own range (finds it first, as ours does)"},
        {"Add Noise (29, p 50)", 29, 50, Tool::Gm, {"+noise", "Uniform"}, "uniform noise on every channel"},
        {"Increase Saturation (30, p 50)", 30, 50, Tool::Gm, {"-modulate", "100,150"}, "saturation up by half"},
        {"Gamma Correction (31, p 40)", 31, 40, Tool::Gm, {"-gamma", "0.4"}, "gamma 0.4", 3},
        {"Mirror Right to Left (34)", 34, 0, Tool::Gm, {"-flop"}, "horizontal mirror (ours copies half the picture)"},
        {"Mirror Left to Right (35)", 35, 0, Tool::Gm, {"-flop"}, "horizontal mirror (ours copies half the picture)"},
        {"Mirror Down to Top (36)", 36, 0, Tool::Gm, {"-flip"}, "vertical mirror (ours copies half the picture)"},
        {"Mirror Top to Down (37)", 37, 0, Tool::Gm, {"-flip"}, "vertical mirror (ours copies half the picture)"},
        {"Wave (42, p 5)", 42, 5, Tool::Gm, {"-wave", "5x6.283"}, "sine displacement of columns, amplitude 5"},
        {"Dilate (25)", 25, 0, Tool::Im, {"-morphology", "Dilate", "Square:1"}, "3x3 maximum"},
        {"Erode (26)", 26, 0, Tool::Im, {"-morphology", "Erode", "Square:1"}, "3x3 minimum"},
        {"Connected Contour (27)", 27, 0, Tool::Im, {"-morphology", "EdgeIn", "Square:1"}, "pixel less its 3x3 minimum"},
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

struct Run {
    double cpuMs = 0;
    double wallMs = 0;
    std::uint64_t hash = 0;
    bool changed = false;
    bool failed = false;
};

// One run of the effect on a fresh copy of the picture.
Run RunOnce(const QImage& base, int id, int param, CountingPrompter& prompter, bool look)
{
    Run res;
    QImage pic = base.copy(); // unshared and just written, outside the timing
    platform::Random random;  // the same random numbers on every run
    FilterEngine::SetRandomSource(&random);
    const int boxesBefore = prompter.boxes;
    int progress = 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = ThreadCpuMs();
    FilterEngine::ApplyFilter(id, pic, param, progress);
    res.cpuMs = ThreadCpuMs() - cpu0;
    res.wallMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    FilterEngine::SetRandomSource(nullptr);
    res.failed = prompter.boxes != boxesBefore;
    if (look) {
        res.hash = Hash(pic);
        res.changed = !SamePixels(pic, base);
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

// A program to compare with and how to call it.
struct Program {
    QString path;
    QStringList before; // arguments before the input file
    QString version;
};

// Processor time (user + system) in ms of one `<program> <before> <input> <ops> null:`
// run with one thread, or nothing when it fails.
std::optional<double> TimeRun(const Program& program, const QString& input, const QStringList& ops)
{
    QStringList args{program.path};
    args += program.before;
    args << input;
    args += ops;
    args << "null:";
    std::vector<QByteArray> argBytes;
    for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0 && std::strncmp(*e, "MAGICK_THREAD_LIMIT=", 20) != 0)
            envBytes.emplace_back(*e);
    envBytes.emplace_back("OMP_NUM_THREADS=1");
    envBytes.emplace_back("MAGICK_THREAD_LIMIT=1");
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

// The first line that `<path> <arg>` prints, when it names the expected program.
QString VersionOf(const QString& path, const QString& arg, const QString& expected)
{
    QProcess p;
    p.start(path, {arg});
    if (!p.waitForFinished(10000)) return {};
    const QString first = QString::fromLocal8Bit(p.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    return first.contains(expected) ? first : QString();
}

std::optional<Program> FindGm()
{
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) return std::nullopt;
    const QString version = VersionOf(gm, "version", "GraphicsMagick");
    if (version.isEmpty()) return std::nullopt;
    return Program{gm, {"convert", "-limit", "threads", "1"}, version.section(' ', 0, 3)};
}

// ImageMagick 7's magick or 6's convert; a `convert` that is not ImageMagick is passed over.
std::optional<Program> FindIm()
{
    for (const char* name : {"magick", "convert-im6.q16", "convert"}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) continue;
        const QString version = VersionOf(path, "-version", "ImageMagick");
        if (version.isEmpty()) continue;
        return Program{path, {"-limit", "thread", "1"}, version.section(' ', 1, 3)};
    }
    return std::nullopt;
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
    const int rounds = std::max(5, IntOption(args, "--rounds", 7));
    std::set<int> only;
    if (const int i = args.indexOf("--ids"); i >= 0 && i + 1 < args.size())
        for (const QString& s : args[i + 1].split(',', Qt::SkipEmptyParts)) only.insert(s.toInt());
    const bool compare = !args.contains("--no-compare");

    CountingPrompter prompter;
    platform::Prompter::install(&prompter);
    FilterEngine::SetYieldHook([] {});

    int firstCore = -1;
    const int cores = benchcores::allowedCores(firstCore);
    if (cores == 1)
        std::printf("Pinned to core %d.\n", firstCore);
    else
        std::printf("NOT pinned: %d cores allowed; run under `taskset -c N` for figures worth comparing.\n", cores);

    const QImage base = MakePicture(size, size);
    const long long pixels = static_cast<long long>(size) * size;
    const auto rate = [pixels](double ms) { return ms > 0 ? static_cast<double>(pixels) / 1e3 / ms : 0.0; };
    std::printf("Effects on a %dx%d picture (%.1f MP), no-op yield; median and range of %d runs of ApplyFilter,\n"
                "processor time of the thread; MP/s from the median\n\n",
                size, size, static_cast<double>(pixels) / 1e6, repeat);
    std::printf("%3s  %-24s %9s %8s %17s %8s  %-7s %s\n", "id", "effect", "param", "cpu ms", "(range)", "MP/s", "changed",
                "output hash");
    for (const Effect& e : kEffects) {
        if (!only.empty() && !only.count(e.id)) continue;
        std::vector<double> times;
        Run first;
        bool failed = false;
        for (int i = 0; i < repeat; ++i) {
            const Run run = RunOnce(base, e.id, e.param, prompter, i == 0);
            if (i == 0) first = run;
            failed = failed || run.failed;
            times.push_back(run.cpuMs);
        }
        const Spread t = spreadOf(times);
        std::printf("%3d  %-24s %9d %8.1f  (%6.1f-%6.1f) %8.1f  %-7s %016llx%s\n", e.id, e.name, e.param, t.median, t.low, t.high,
                    rate(t.median), first.changed ? "yes" : "no", static_cast<unsigned long long>(first.hash),
                    failed ? "  FILTER ERROR" : "");
        std::fflush(stdout);
    }
    if (!compare) return 0;

    const std::optional<Program> gm = FindGm();
    const std::optional<Program> im = FindIm();
    QTemporaryDir dir;
    QString input = dir.filePath("picture.ppm");
    // --picture keeps the file given to the other programs, for running them by hand.
    if (const int i = args.indexOf("--picture"); i >= 0 && i + 1 < args.size()) input = args[i + 1];
    if ((gm || im) && !WritePpm(base, input)) {
        std::printf("\nCould not write the picture for the other programs.\n");
        return 1;
    }
    std::printf("\nPaired comparison: %d rounds after a warm-up, ours and theirs alternating in order; one thread each.\n"
                "Their time: `<program> <picture.ppm> <operation> null:` less the same run without the operation,\n"
                "back to back. Medians, ranges in brackets; speed ratio = their time / ours, per round.\n",
                rounds);
    std::printf("GraphicsMagick: %s\nImageMagick: %s\n\n", gm ? qPrintable(gm->version) : "not found (no comparison)",
                im ? qPrintable(im->version) : "not found (no comparison)");
    std::printf("%-31s %-21s %-23s %-19s %5s  %s\n", "effect", "ours ms", "theirs ms", "ratio", "goal", "operation compared");

    std::vector<QString> meets, misses, notRun;
    for (const Comparison& c : Comparisons(base)) {
        if (!only.empty() && !only.count(c.id)) continue;
        const std::optional<Program>& program = c.tool == Tool::Gm ? gm : im;
        const double goal = c.tool == Tool::Gm ? 2.0 : 1.0;
        const QString label = QString::fromUtf8(c.label);
        if (!program) {
            notRun.push_back(label);
            continue;
        }
        QStringList ops;
        for (int i = 0; i < c.times; ++i) ops += c.ops;
        const QString given = (c.times > 1 ? QStringLiteral("%1 x ").arg(c.times) : QString()) + c.ops.join(' ');

        // Warm-up: caches, the program's files and ours, none of it timed.
        RunOnce(base, c.id, c.param, prompter, false);
        TimeRun(*program, input, ops);
        TimeRun(*program, input, {});

        std::vector<double> ours, theirs, ratio;
        bool failed = false;
        bool changed = true;
        for (int i = 0; i < rounds && !failed; ++i) {
            std::optional<double> with, without;
            const auto runTheirs = [&] {
                if (i % 2 == 0) {
                    with = TimeRun(*program, input, ops);
                    without = TimeRun(*program, input, {});
                } else {
                    without = TimeRun(*program, input, {});
                    with = TimeRun(*program, input, ops);
                }
            };
            Run run;
            if (i % 2 == 0) {
                run = RunOnce(base, c.id, c.param, prompter, i == 0);
                runTheirs();
            } else {
                runTheirs();
                run = RunOnce(base, c.id, c.param, prompter, false);
            }
            if (i == 0) changed = run.changed;
            if (!with || !without || run.failed) {
                failed = true;
                break;
            }
            const double op = (*with - *without) / c.times;
            ours.push_back(run.cpuMs);
            theirs.push_back(op);
            ratio.push_back(run.cpuMs > 0 ? op / run.cpuMs : 0.0);
        }
        if (failed) {
            std::printf("%-31s %s failed: %s\n", c.label, c.tool == Tool::Gm ? "gm" : "ImageMagick", qPrintable(given));
            misses.push_back(label + " (failed)");
            continue;
        }
        const Spread o = spreadOf(ours), t = spreadOf(theirs), q = spreadOf(ratio);
        const bool met = q.median >= goal;
        (met ? meets : misses).push_back(QStringLiteral("%1 %2x").arg(label).arg(q.median, 0, 'f', 2));
        std::printf("%-31s %6.1f (%5.1f-%5.1f) %7.1f (%6.1f-%6.1f) %5.2fx (%4.2f-%4.2f) %4.0fx  %s %s: %s: %s%s\n", c.label,
                    o.median, o.low, o.high, t.median, t.low, t.high, q.median, q.low, q.high, goal, met ? "meets" : "MISSES",
                    c.tool == Tool::Gm ? "gm" : "im", qPrintable(given), c.what,
                    changed ? "" : "  [our effect left this picture unchanged]");
        std::fflush(stdout);
    }
    const auto list = [](const char* title, const std::vector<QString>& items) {
        std::printf("\n%s (%zu):", title, items.size());
        for (const QString& s : items) std::printf("\n  %s", qPrintable(s));
        std::printf("\n");
    };
    list("Meet the goal", meets);
    list("Miss the goal", misses);
    if (!notRun.empty()) list("Not compared (program missing)", notRun);
    return 0;
}
