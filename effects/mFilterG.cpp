#include "effects/mFilterG.h"

#include "effects/FilterRoutines.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"

#include <QCoreApplication>

#include <cstring>
#include <exception>
#include <vector>

namespace mFilterG {

bool FilterBusy = false;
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

// Writes the processed pixels into the picture. The picture may have been
// replaced while the routine yielded; then it receives a fresh image.
void WriteBack(QImage& picture, const std::vector<unsigned char>& work, int w, int h)
{
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (picture.format() != QImage::Format_RGB32 || picture.width() != w || picture.height() != h) {
        QImage out(w, h, QImage::Format_RGB32);
        if (out.isNull()) throw detail::FilterFailure{};
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), work.data() + rowBytes * y, rowBytes);
        picture = std::move(out);
        return;
    }
    unsigned char* bits = picture.bits(); // detaches a shared picture before anything is written
    if (!bits) throw detail::FilterFailure{};
    const qsizetype stride = picture.bytesPerLine();
    for (int y = 0; y < h; ++y) std::memcpy(bits + stride * y, work.data() + rowBytes * y, rowBytes);
}

void Process(int id, QImage& picture, int param, int& progress)
{
    if (picture.isNull()) throw detail::FilterFailure{};
    std::vector<unsigned char> work;
    int w = 0;
    int h = 0;
    {
        const QImage input = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
        if (input.isNull()) throw detail::FilterFailure{};
        w = input.width();
        h = input.height();
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        work.resize(rowBytes * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) std::memcpy(work.data() + rowBytes * y, input.constScanLine(y), rowBytes);
    }
    const std::vector<unsigned char> source = work;

    if (id >= 1 && id <= 47) {
        const Effect& effect = kEffects[id - 1];
        detail::Run r;
        r.W = w;
        r.H = h;
        r.work = work.data();
        r.source = source.data();
        r.progress = &progress;
        r.levelTable = &LevelTable;
        r.cancel = &FilterCancel;
        r.yieldHook = g_yieldHook ? g_yieldHook : std::function<void()>(DefaultYield);
        r.random = g_random ? g_random : &platform::Random::instance();
        effect.routine(r, effect.takesParameter ? param : 0);
    }
    WriteBack(picture, work, w, h);
}

}

bool ApplyFilter(int id, QImage& picture, int param, int& progress)
{
    if (FilterBusy) return false;
    FilterBusy = true;
    FilterCancel = false;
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
