#pragma once
// Small steps shared by the dithering, tone and artistic routines: checked
// arithmetic for the routines that fail as a whole, clamping, grey tables and
// the progress value of a row.
#include "effects/FilterRun.h"
#include "platform/Runtime.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace FilterEngine::detail::steps {

// A run-time error inside a routine without its own error handling.
[[noreturn]] inline void Fail()
{
    throw FilterFailure{};
}

// A 64-bit intermediate that must fit a 32-bit variable.
inline int Checked32(long long v)
{
    if (v < INT_MIN || v > INT_MAX) Fail();
    return static_cast<int>(v);
}

// Nearest integer, halves to even, into a 32-bit variable; NaN or out of range fails.
inline int RoundChecked(double v)
{
    const double n = platform::rt::roundHalfEven(v);
    if (!(n >= static_cast<double>(INT_MIN) && n <= static_cast<double>(INT_MAX))) Fail();
    return static_cast<int>(n);
}

// Nearest integer, halves to even, for values already known to be in range.
inline int Round(double v)
{
    return static_cast<int>(platform::rt::roundHalfEven(v));
}

// Lowered to 255 first, then raised to 0.
inline int Clamp(long long v)
{
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    return static_cast<int>(v);
}

inline bool IsByte(long long v)
{
    return v >= 0 && v <= 255;
}

// Progress after row y of a run: base + y * span \ H. Formed in 64 bits so a
// very tall picture cannot overflow it.
inline int RowPercent(int y, int h, int base = 0, int span = 100)
{
    return base + static_cast<int>(static_cast<long long>(y) * span / h);
}

// Byte offset of pixel (x, y), both from 1, in a run's pixel arrays.
inline std::size_t Offset(const Run& r, int x, int y)
{
    return (static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(r.W) + static_cast<std::size_t>(x - 1)) * 4;
}

// The shared table with entry i = i \ 3, so that the grey of a pixel is the entry at B + G + R.
inline void FillThirds(Run& r)
{
    for (int i = 0; i <= 765; ++i) r.Level(i) = i / 3;
}

inline int SourceSum(const Run& r, int x, int y)
{
    return r.Source(1, x, y) + r.Source(2, x, y) + r.Source(3, x, y);
}

// B + G + R of a pixel not yet written, read in place.
inline int WorkSum(Run& r, int x, int y)
{
    return r.Work(1, x, y) + r.Work(2, x, y) + r.Work(3, x, y);
}

// Nearest integer, halves to even, for |v| below 2^51: adding and taking away
// 1.5 * 2^52 leaves the rounding to the processor's default mode (to nearest,
// ties to even) without a library call. Strict floating point keeps the
// compiler from folding the two steps away.
inline double RoundNear(double v)
{
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

inline void WriteAll(Run& r, int x, int y, int v)
{
    const auto b = static_cast<unsigned char>(v);
    r.Work(1, x, y) = b;
    r.Work(2, x, y) = b;
    r.Work(3, x, y) = b;
}

// A table per channel (blue, green, red) from old to new values.
struct ChannelMaps {
    unsigned char values[3][256];
};

#if defined(__GNUC__) && defined(__x86_64__)
// Inner loops written once and compiled twice: for any processor, and with
// this attribute for one with 512-bit vectors (HasWideVectors), chosen at run
// time. Both give the same bits: the compiler keeps the order and rounding of
// each operation, only more of them run at once.
#define QUORVEL_WIDE_VECTORS 1
#define QUORVEL_WIDE __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
// The same with the 64-byte byte permutes (HasBytePermutes).
#define QUORVEL_WIDE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))
#endif

// Whether this processor runs the QUORVEL_WIDE forms, and the
// QUORVEL_WIDE_PERMUTES ones; checked once.
bool HasWideVectors();
bool HasBytePermutes();

// Maps blue, green and red of n pixels in place, keeping the fourth byte; on
// a processor with 64-byte byte permutes, 16 pixels at a time.
void MapColours(unsigned char* px, int n, const ChannelMaps& map);
// The same a pixel at a time, on any processor.
void MapColoursPlain(unsigned char* px, int n, const ChannelMaps& map);

// Sum of the grey levels (B + G + R) \ 3 of n pixels; on a processor with
// 512-bit vectors, 16 pixels at a time.
std::uint64_t GreySum(const unsigned char* px, int n);
std::uint64_t GreySumPlain(const unsigned char* px, int n);

// Increase Contrast's table from a channel value to a new value that may
// leave 0-255, with what the row passes take from it.
struct ContrastMap {
    explicit ContrastMap(const int (&table)[256]);

    int values[256];
    // Each value's lowest byte and the byte above it, as a 16-bit number has them.
    unsigned char low[256];
    unsigned char high[256];
    // 1 where the value is already a channel value.
    unsigned char inRange[256];
    // Some value is so far out that handing on its excess may overflow 32 bits.
    bool checked = false;
    // Every value is within 8191 of 0: the values handing on forms stay within
    // three times that (their sum of sizes never grows), inside 16 bits.
    bool narrow = false;
};

// Blue, green and red of n pixels through the map, keeping the fourth byte.
// Where a channel's new value leaves 0-255, half its excess goes to each of
// the other two, blue, green and red in turn, until all three fit; on a
// processor with 64-byte byte permutes and a narrow map, 16 pixels at a time.
// A checked map's additions fail on overflow (platform::RuntimeError).
void ContrastColours(unsigned char* px, int n, const ContrastMap& map);
// The same a pixel at a time, on any processor.
void ContrastColoursPlain(unsigned char* px, int n, const ContrastMap& map);

// Cancel as most routines take it: progress 100 and one last yield.
inline bool StopWhenCancelled(Run& r)
{
    if (!r.Cancelled()) return false;
    r.Report(100);
    return true;
}

// Cancel as the routines that end without a last yield take it.
inline bool StopQuietlyWhenCancelled(Run& r)
{
    if (!r.Cancelled()) return false;
    r.SetProgress(100);
    return true;
}

}
