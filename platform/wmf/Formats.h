#pragma once
// The two players behind play() and naturalSize().
#include "platform/gdi/DeviceContext.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <cmath>
#include <optional>

namespace platform::wmf::detail {

bool isWmf(const QByteArray& bytes, bool* placeable = nullptr);
std::optional<QSize> wmfNaturalSize(const QByteArray& bytes);
bool playWmf(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork);

bool isEmf(const QByteArray& bytes);
std::optional<QSize> emfNaturalSize(const QByteArray& bytes);
bool playEmf(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork);

// Device pixels from a size in some unit, at least 1 for a non-zero size.
inline int pixelsOf(double v)
{
    v = std::abs(v);
    if (!(v < 1e9))
        return 0;
    const int r = int(std::floor(v + 0.5));
    return v > 0 && r < 1 ? 1 : r;
}

}
