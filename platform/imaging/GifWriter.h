#pragma once
// GIF encoding (Qt reads GIF but does not write it).
#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

namespace platform::imaging {

// A GIF89a file of the image: its own colours when it has at most 256,
// otherwise an error-diffused 8-bit palette. Nothing when the image is null
// or larger than the format allows, or when `goesOn` (asked between rows)
// says false.
std::optional<QByteArray> encodeGif(const QImage& image, const std::function<bool()>& goesOn = {});

}
