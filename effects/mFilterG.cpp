#include "effects/mFilterG.h"

#include "effects/FilterRoutines.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mFilterG {

bool FilterBusy = false;
bool FilterCancel = false;
bool LastRunFailed = false;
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

// The working copy of the pixels. A large one is 2 MB aligned and marked for
// huge pages: filling tens of megabytes of fresh memory page by page otherwise
// costs more than most effects themselves.
class PixelBuffer {
public:
    explicit PixelBuffer(std::size_t bytes)
    {
        constexpr std::size_t kHugePage = std::size_t(2) << 20;
        if (bytes >= 2 * kHugePage) {
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            data_ = static_cast<unsigned char*>(std::aligned_alloc(kHugePage, rounded));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (data_) madvise(data_, rounded, MADV_HUGEPAGE);
#endif
        } else {
            data_ = static_cast<unsigned char*>(std::malloc(bytes));
        }
        if (!data_) throw std::bad_alloc{};
    }
    ~PixelBuffer() { std::free(data_); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    unsigned char* data() const { return data_; }

private:
    unsigned char* data_ = nullptr;
};

// The layout the routines work on: four bytes a pixel, blue, green, red and a
// fourth byte that they leave alone. The two 32-bit layouts are taken as they
// are; any other picture is converted, to ARGB32 when it has an alpha channel
// so that its alpha rides through the effect in the fourth byte.
QImage::Format WorkFormat(const QImage& picture)
{
    const QImage::Format f = picture.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) return f;
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The format the result goes back in: the picture's own, except for palette
// formats, whose few colours cannot hold what an effect makes of them.
QImage::Format ResultFormat(QImage::Format original, QImage::Format work)
{
    switch (original) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: return work;
    default: return original;
    }
}

// Writes the processed pixels into the picture. The picture may have been
// replaced while the routine yielded; then it receives a fresh image.
void WriteBack(QImage& picture, const unsigned char* work, int w, int h, QImage::Format workFormat,
               QImage::Format resultFormat)
{
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (picture.format() != workFormat || picture.width() != w || picture.height() != h) {
        QImage out(w, h, workFormat);
        if (out.isNull()) throw detail::FilterFailure{};
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), work + rowBytes * y, rowBytes);
        if (resultFormat != workFormat) {
            out = out.convertToFormat(resultFormat);
            if (out.isNull()) throw detail::FilterFailure{};
        }
        picture = std::move(out);
        return;
    }
    unsigned char* bits = picture.bits(); // detaches a shared picture before anything is written
    if (!bits) throw detail::FilterFailure{};
    const qsizetype stride = picture.bytesPerLine();
    if (static_cast<std::size_t>(stride) == rowBytes) {
        std::memcpy(bits, work, rowBytes * static_cast<std::size_t>(h));
        return;
    }
    for (int y = 0; y < h; ++y) std::memcpy(bits + stride * y, work + rowBytes * y, rowBytes);
}

void Process(int id, QImage& picture, int param, int& progress)
{
    if (picture.isNull()) throw detail::FilterFailure{};
    // The routines read the picture's own pixels as the source copy: this shared
    // handle keeps them as they are even when the picture is changed or replaced
    // during a yield, since the picture then detaches from it.
    const QImage::Format workFormat = WorkFormat(picture);
    const QImage::Format resultFormat = ResultFormat(picture.format(), workFormat);
    QImage source = picture.format() == workFormat ? picture : picture.convertToFormat(workFormat);
    if (source.isNull()) throw detail::FilterFailure{};
    const int w = source.width();
    const int h = source.height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(h);
    // Rows must follow each other without gaps (a picture over a caller's buffer may have them).
    if (static_cast<std::size_t>(source.bytesPerLine()) != rowBytes) source = source.copy();
    if (source.isNull() || static_cast<std::size_t>(source.bytesPerLine()) != rowBytes) throw detail::FilterFailure{};

    PixelBuffer work(bytes);
    std::memcpy(work.data(), source.constBits(), bytes);

    if (id >= 1 && id <= 47) {
        const Effect& effect = kEffects[id - 1];
        detail::Run r;
        r.W = w;
        r.H = h;
        r.work = work.data();
        r.source = source.constBits();
        r.progress = &progress;
        r.levelTable = &LevelTable;
        r.cancel = &FilterCancel;
        r.yieldHook = g_yieldHook ? g_yieldHook : std::function<void()>(DefaultYield);
        r.random = g_random ? g_random : &platform::Random::instance();
        effect.routine(r, effect.takesParameter ? param : 0);
    }
    // Dropping the shared handle first lets an unshared picture take the result in place.
    source = QImage();
    WriteBack(picture, work.data(), w, h, workFormat, resultFormat);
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

void SplitRGB(int colour, int& red, int& green, int& blue)
{
    red = colour % 256; // keeps the sign of colour
    green = static_cast<int>((static_cast<unsigned>(colour) >> 8) & 0xFFu);
    blue = static_cast<int>((static_cast<unsigned>(colour) >> 16) & 0xFFu);
}

}

}
