#pragma once
// Device-independent bitmaps as metafile records carry them: an information
// header, a colour table and the rows of bits.
#include "platform/wmf/Bytes.h"

#include <QByteArray>
#include <QImage>

namespace platform::wmf {

struct Dib {
    // Top-down pixels: 1-bit pictures stay Format_Mono with their two table
    // colours, every other depth becomes RGB32.
    QImage image;
    // Rows stored from the bottom up, as in most files; source rectangles in
    // such a bitmap count their rows from the bottom.
    bool bottomUp = true;
};

enum class DibStatus {
    Ok,
    Unsupported, // well formed, but a kind we do not draw (compressed, palette indices, too large)
    Malformed,   // sizes that do not fit the bytes given
};

// Colour-table kinds of the records.
namespace dibusage {
constexpr int RgbColors = 0;
constexpr int PalColors = 1;
}

// `info` holds the header and the colour table, `bits` the rows.
DibStatus decodeDib(detail::Reader info, detail::Reader bits, int usage, Dib& out);
// A packed bitmap: the rows follow the colour table.
DibStatus decodePackedDib(detail::Reader packed, int usage, Dib& out);

// A packed bitmap stored from the bottom up: 1-bit pictures as 1 bit with
// their two colours, everything else as 24 bits.
QByteArray encodePackedDib(const QImage& image);

}
