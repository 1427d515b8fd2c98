#include "effects/FilterEngine.h"

#include "effects/FilterRoutines.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"

#include <QCoreApplication>

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace FilterEngine {

bool FilterBusy = false;
bool LastRunFailed = false;
bool FilterCancel = false;
std::array<int, 766> LevelTable{};

namespace {

std::function<void()> g_yieldHook;
platform::Random* g_random = nullptr;

void DefaultYield()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

struct Effect {
    void (*routine)(detail::Run&, int);
    bool takesParameter;
};

// Indexed by effect number - 1. Waves and creases share one routine and differ
// only in the amplitudes their callers pass.
constexpr Effect kEffects[] = {
    {detail::Sharpen, true},          {detail::Negative, false},         {detail::Blur, false},
    {detail::Diffuse, true},          {detail::Smooth, false},           {detail::EdgeEnhance, true},
    {detail::Contour, true},          {detail::Emboss, true},            {detail::EmbossMore, true},
    {detail::Engrave, true},          {detail::EngraveMore, true},       {detail::GreyScale, false},
    {detail::Relief, false},          {detail::BrighterDarker, true},    {detail::Pixelize, true},
    {detail::SwapColors, true},       {detail::Contrast, true},          {detail::BWNearestColor, true},
    {detail::BWEnhancedDiffusion, false}, {detail::BWOrderedDither, false}, {detail::BWFloydSteinberg, true},
    {detail::BWBurke, true},          {detail::BWStucki, true},          {detail::Aqua, false},
    {detail::Dilate, false},          {detail::Erode, false},            {detail::ConnectedContour, false},
    {detail::ContrastStretch, false}, {detail::AddNoise, true},          {detail::Saturation, true},
    {detail::GammaCorrection, true},  {detail::Neon, false},             {detail::Grid3d, true},
    {detail::MirrorRL, false},        {detail::MirrorLR, false},         {detail::MirrorDT, false},
    {detail::MirrorTD, false},        {detail::Art, false},              {detail::Stranges, true},
    {detail::Fog, true},              {detail::Snow, true},              {detail::Wave, true},
    {detail::Wave, true},             {detail::Sepia, false},            {detail::Rect, false},
    {detail::Comic, false},           {detail::Ice, false},
};
static_assert(std::size(kEffects) == 47);

// A copy of the pixels. A large one is 2 MB aligned and marked for huge pages:
// filling tens of megabytes of fresh memory page by page otherwise costs more
// than most effects themselves.
unsigned char* AllocatePixels(std::size_t bytes)
{
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    unsigned char* data = nullptr;
    if (bytes >= 2 * kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        data = static_cast<unsigned char*>(std::aligned_alloc(kHugePage, rounded));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (data) madvise(data, rounded, MADV_HUGEPAGE);
#endif
    } else {
        data = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
    }
    if (!data) throw std::bad_alloc{};
    return data;
}

// Formats whose pixels are already 32-bit blue, green, red, fourth byte in
// memory: the routines work on them where they are.
bool InRoutineLayout(QImage::Format format)
{
    return std::endian::native == std::endian::little &&
           (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
}

// The result of a run on a converted copy goes back in the picture's own
// format, so that alpha and the fourth byte survive. A 32-bit picture of the
// same size takes it row by row into its own storage, which may be a caller's
// buffer with gaps between rows.
void GiveBack(QImage& picture, const QImage& result, QImage::Format format)
{
    if (InRoutineLayout(format) && picture.format() == format && picture.size() == result.size()) {
        const QImage converted = result.format() == format ? result : result.convertToFormat(format);
        if (converted.isNull()) throw detail::FilterFailure{};
        const std::size_t rowBytes = static_cast<std::size_t>(result.width()) * 4;
        for (int y = 0; y < result.height(); ++y) {
            unsigned char* line = picture.scanLine(y);
            if (!line) throw detail::FilterFailure{};
            std::memcpy(line, converted.constScanLine(y), rowBytes);
        }
        return;
    }
    QImage converted = result.format() == format ? result : result.convertToFormat(format);
    if (converted.isNull()) throw detail::FilterFailure{};
    picture = std::move(converted);
}

void Process(int id, QImage& picture, int param, int& progress)
{
    if (picture.isNull()) throw detail::FilterFailure{};
    if (id < 1 || id > 47) return; // no routine: the picture keeps its pixels and its format

    const QImage::Format format = picture.format();
    const int w = picture.width();
    const int h = picture.height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    // The pixels the routine works on: the picture's own where their layout
    // allows it (a picture that shares them with another one gets its own
    // here), else a converted copy. The handle keeps them alive even when the
    // picture is replaced during a yield.
    QImage target;
    unsigned char* pixels = nullptr;
    const bool inPlace = InRoutineLayout(format) && static_cast<std::size_t>(picture.bytesPerLine()) == rowBytes;
    if (inPlace) {
        pixels = picture.bits();
        target = picture;
    } else {
        const QImage::Format work = InRoutineLayout(format) ? format
                                    : picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                : QImage::Format_RGB32;
        target = format == work ? picture.copy() : picture.convertToFormat(work);
        if (target.isNull() || static_cast<std::size_t>(target.bytesPerLine()) != rowBytes) throw detail::FilterFailure{};
        pixels = target.bits();
    }
    if (!pixels) throw detail::FilterFailure{};

    const Effect& effect = kEffects[id - 1];
    detail::Run r;
    r.W = w;
    r.H = h;
    r.work = pixels;
    r.progress = &progress;
    r.levelTable = &LevelTable;
    r.cancel = &FilterCancel;
    r.yieldHook = g_yieldHook ? g_yieldHook : std::function<void()>(DefaultYield);
    r.random = g_random ? g_random : &platform::Random::instance();
    try {
        effect.routine(r, effect.takesParameter ? param : 0);
    } catch (...) {
        // Nothing is written back on failure: the picture's own pixels get back what they held.
        r.PutSourceBack();
        throw;
    }

    if (inPlace) {
        // Changed or replaced during a yield, the picture no longer holds these pixels: it receives them.
        if (picture.constBits() != target.constBits()) picture = target;
        target = QImage(); // the picture alone holds its pixels again
        return;
    }
    GiveBack(picture, target, format);
}

}

bool ApplyFilter(int id, QImage& picture, int param, int& progress)
{
    if (FilterBusy) return false;
    FilterBusy = true;
    FilterCancel = false;
    LastRunFailed = false;
    // Whatever happens below, the next run must be able to start.
    struct BusyReset {
        ~BusyReset() { FilterBusy = false; }
    } busyReset;

    bool failed = false;
    try {
        Process(id, picture, param, progress);
    } catch (const detail::FilterFailure&) {
        failed = true;
    } catch (const std::exception&) { // run-time errors, out of memory
        failed = true;
    }
    if (failed) {
        LastRunFailed = true;
        platform::Prompter::instance().msgBox(QStringLiteral("Filter Error"), platform::mb::OKOnly, platform::appTitle());
        return false;
    }
    return FilterCancel;
}

void SetYieldHook(std::function<void()> hook)
{
    g_yieldHook = std::move(hook);
}

void SetRandomSource(platform::Random* random)
{
    g_random = random;
}

namespace detail {

void Run::KeepSource()
{
    if (kept_) return;
    const std::size_t bytes = static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 4;
    kept_.reset(AllocatePixels(bytes));
    if (bytes > 0) std::memcpy(kept_.get(), work, bytes);
    source = kept_.get();
}

void Run::PutSourceBack()
{
    if (!kept_) return;
    std::memcpy(work, kept_.get(), static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 4);
}

void SplitRGB(int colour, int& red, int& green, int& blue)
{
    red = colour % 256; // keeps the sign of colour
    green = static_cast<int>((static_cast<unsigned>(colour) >> 8) & 0xFFu);
    blue = static_cast<int>((static_cast<unsigned>(colour) >> 16) & 0xFFu);
}

}

}
