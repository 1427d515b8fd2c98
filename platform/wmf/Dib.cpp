/*
 * Decodes bitmap headers, colour tables and pixel rows read through a bounds-checked Reader into a
 * top-down QImage, and encodes a QImage as a packed bottom-up bitmap. readHeader validates the
 * header and records where the table and rows begin; decodePixels checks that the rows fit, builds
 * the colour table and converts each row. decodeDib takes header and rows as two windows, while
 * decodePackedDib cuts the rows from the same window just after the table.
 */
#include "platform/wmf/Dib.h"

#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace platform::wmf {

namespace {

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // positive: stored from the bottom up
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::int64_t colours = 0;    // colour-table entries physically present
    int entrySize = 4;           // 3 for the old core header
    std::int64_t tableOffset = 0; // after the header (and any colour masks)
    std::uint32_t masks[3] = {0, 0, 0};
    std::int64_t bitsOffset = 0; // after the colour table, for packed bitmaps
};

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Accepts the 12-byte core header (unsigned 16-bit sizes and 3-byte table entries, so always
// bottom-up) or any header of 40 bytes or more; fields are read first and r.bad() checked after,
// so a short window gives Malformed.
DibStatus readHeader(detail::Reader& r, int usage, Header& h)
{
    const std::uint32_t size = r.u32(0);
    if (r.bad())
        return DibStatus::Malformed;
    if (size == 12) {
        h.width = r.u16(4);
        h.height = r.u16(6);
        h.bitCount = r.u16(10);
        h.entrySize = 3;
    } else if (size >= 40) {
        h.width = r.i32(4);
        h.height = r.i32(8);
        h.bitCount = r.u16(14);
        h.compression = r.u32(16);
        h.colours = r.u32(32);
    } else {
        return DibStatus::Malformed;
    }
    if (r.bad() || !r.has(0, size))
        return DibStatus::Malformed;
    // A zero height or non-positive width is refused before any size is derived from them.
    if (h.width <= 0 || h.height == 0)
        return DibStatus::Malformed;
    h.tableOffset = size;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
        if (h.compression != kBiRgb)
            return DibStatus::Unsupported; // run-length or embedded JPEG/PNG
        // A colour count of 0 means a full table: 2 entries for 1 bit, 16 for 4, 256 for 8.
        if (h.colours == 0)
            h.colours = std::int64_t(1) << h.bitCount;
        break;
    case 16:
    case 32:
        if (h.compression == kBiBitfields) {
            // The masks follow a plain 40-byte header and are part of longer ones.
            const std::int64_t at = 40;
            h.masks[0] = r.u32(at);
            h.masks[1] = r.u32(at + 4);
            h.masks[2] = r.u32(at + 8);
            if (size == 40)
                h.tableOffset += 12;
        } else if (h.compression == kBiRgb) {
            // Without masks in the file, 16 bits are five per channel and 32 bits eight per
            // channel.
            if (h.bitCount == 16) {
                h.masks[0] = 0x7C00;
                h.masks[1] = 0x03E0;
                h.masks[2] = 0x001F;
            } else {
                h.masks[0] = 0xFF0000;
                h.masks[1] = 0x00FF00;
                h.masks[2] = 0x0000FF;
            }
        } else {
            return DibStatus::Unsupported;
        }
        break;
    case 24:
        if (h.compression != kBiRgb)
            return DibStatus::Unsupported;
        break;
    default:
        return DibStatus::Malformed;
    }
    if (h.height < 0 && h.compression != kBiRgb && h.compression != kBiBitfields)
        return DibStatus::Malformed;
    // With palette indices each table entry is a 2-byte index; bitsOffset is where a packed
    // bitmap's rows begin, e.g. 40 + 256 * 4 = 1064 for an 8-bit picture with a full RGB table.
    const int entry = usage == dibusage::PalColors ? 2 : h.entrySize;
    h.bitsOffset = h.tableOffset + h.colours * entry;
    if (r.bad() || !r.has(h.tableOffset, h.colours * entry))
        return DibStatus::Malformed;
    if (usage == dibusage::PalColors && h.bitCount <= 8)
        return DibStatus::Unsupported; // indices into a palette the metafile player does not keep
    return DibStatus::Ok;
}

// Scales the masked bits to 0-255: masks of 8 or more bits keep their top eight, narrower ones are
// stretched with rounding. For mask 0x7C00 (shift 10, five bits) a field of 31 gives (31 * 255 +
// 15) / 31 = 255 and 16 gives 132; an empty mask gives 0.
int channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t m = mask >> shift;
    const int bits = std::popcount(m);
    const std::uint32_t v = (pixel >> shift) & m;
    if (bits >= 8)
        return int(v >> (bits - 8));
    return int((v * 255 + m / 2) / m);
}

DibStatus decodePixels(detail::Reader& info, detail::Reader& bits, const Header& h, Dib& out)
{
    const std::int64_t w = h.width;
    const std::int64_t rows = std::abs(h.height);
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits take 240 bits, so the stride is
    // 32 bytes.
    const std::int64_t stride = ((w * h.bitCount + 31) / 32) * 4;
    // The first test keeps stride * rows below 2^40 before the product is formed, so the has()
    // test that follows cannot overflow.
    if (stride > (std::int64_t(1) << 40) / std::max<std::int64_t>(rows, 1) || !bits.has(0, stride * rows))
        return DibStatus::Malformed;
    // Sizes gdi::bitmapSizeOk rejects count as Unsupported, not Malformed.
    if (!gdi::bitmapSizeOk(w, rows))
        return DibStatus::Unsupported;
    out.bottomUp = h.height > 0;

    // Colour table (for 1 to 8 bits).
    QVector<QRgb> table;
    // At most 256 entries are read, whatever count the header gives; a 4- or 8-bit index past the
    // table draws black.
    if (h.bitCount <= 8) {
        table.reserve(int(std::min<std::int64_t>(h.colours, 256)));
        for (std::int64_t i = 0; i < std::min<std::int64_t>(h.colours, 256); ++i) {
            const std::int64_t at = h.tableOffset + i * h.entrySize;
            table.append(qRgb(info.u8(at + 2), info.u8(at + 1), info.u8(at)));
        }
        if (info.bad())
            return DibStatus::Malformed;
    }
    const char* data = bits.data();
    // Maps output row y to its stored row: in a bottom-up bitmap of 10 rows, row 0 comes from
    // stored row 9.
    auto sourceRow = [&](std::int64_t y) {
        const std::int64_t stored = out.bottomUp ? rows - 1 - y : y;
        return reinterpret_cast<const unsigned char*>(data + stored * stride);
    };

    // Format_Mono orders bits from the most significant, as these rows do, so each row is copied
    // whole: (w + 7) / 8 bytes, the padding left out.
    if (h.bitCount == 1) {
        QImage img(int(w), int(rows), QImage::Format_Mono);
        if (img.isNull())
            return DibStatus::Unsupported;
        // A table of fewer than two entries is filled up with black, then white.
        while (table.size() < 2)
            table.append(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        img.setColorTable({table[0], table[1]});
        const std::int64_t used = (w + 7) / 8;
        for (std::int64_t y = 0; y < rows; ++y)
            std::memcpy(img.scanLine(int(y)), sourceRow(y), std::size_t(used));
        out.image = img;
        return DibStatus::Ok;
    }

    QImage img(int(w), int(rows), QImage::Format_RGB32);
    if (img.isNull())
        return DibStatus::Unsupported;
    for (std::int64_t y = 0; y < rows; ++y) {
        const unsigned char* s = sourceRow(y);
        auto* d = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (std::int64_t x = 0; x < w; ++x) {
            QRgb c = qRgb(0, 0, 0);
            switch (h.bitCount) {
            case 4: {
                const int index = (x % 2) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
                if (index < table.size())
                    c = table[index];
                break;
            }
            case 8:
                if (s[x] < table.size())
                    c = table[s[x]];
                break;
            case 16: {
                const std::uint32_t p = std::uint32_t(s[2 * x]) | (std::uint32_t(s[2 * x + 1]) << 8);
                c = qRgb(channel(p, h.masks[0]), channel(p, h.masks[1]), channel(p, h.masks[2]));
                break;
            }
            case 24:
                c = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
                break;
            case 32: {
                const std::uint32_t p = std::uint32_t(s[4 * x]) | (std::uint32_t(s[4 * x + 1]) << 8)
                    | (std::uint32_t(s[4 * x + 2]) << 16) | (std::uint32_t(s[4 * x + 3]) << 24);
                c = qRgb(channel(p, h.masks[0]), channel(p, h.masks[1]), channel(p, h.masks[2]));
                break;
            }
            default:
                break;
            }
            d[x] = c;
        }
    }
    out.image = img;
    return DibStatus::Ok;
}

}

DibStatus decodeDib(detail::Reader info, detail::Reader bits, int usage, Dib& out)
{
    Header h;
    const DibStatus s = readHeader(info, usage, h);
    if (s != DibStatus::Ok)
        return s;
    return decodePixels(info, bits, h, out);
}

DibStatus decodePackedDib(detail::Reader packed, int usage, Dib& out)
{
    Header h;
    const DibStatus s = readHeader(packed, usage, h);
    if (s != DibStatus::Ok)
        return s;
    // readHeader has checked that the table ends inside the window, so the rows run from
    // bitsOffset to its end.
    detail::Reader bits = packed.sub(h.bitsOffset, packed.size() - h.bitsOffset);
    if (packed.bad())
        return DibStatus::Malformed;
    return decodePixels(packed, bits, h, out);
}

// Monochrome formats stay 1 bit, MonoLSB being converted to Format_Mono's bit order; every other
// format goes through RGB32 and only red, green and blue are written, as 24 bits.
QByteArray encodePackedDib(const QImage& source)
{
    if (source.isNull())
        return {};
    const bool mono = source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB;
    const QImage img = source.convertToFormat(mono ? QImage::Format_Mono : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    const int bpp = mono ? 1 : 24;
    const int w = img.width(), h = img.height();
    const std::int64_t stride = ((std::int64_t(w) * bpp + 31) / 32) * 4;

    QByteArray out;
    out.reserve(int(40 + 8 + stride * h));
    detail::Writer wr(out);
    wr.u32(40);
    wr.i32(w);
    wr.i32(h); // bottom-up
    wr.u16(1);
    wr.u16(std::uint16_t(bpp));
    wr.u32(kBiRgb);
    wr.u32(std::uint32_t(stride * h));
    wr.i32(3780); // 96 pixels per inch, in pixels per metre
    wr.i32(3780);
    // The colours-used field is 2 for the mono table and 0 for 24 bits, which carry no table.
    wr.u32(mono ? 2 : 0);
    wr.u32(0);
    if (mono) {
        QVector<QRgb> table = img.colorTable();
        while (table.size() < 2)
            table.append(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        for (int i = 0; i < 2; ++i) {
            wr.u8(std::uint8_t(qBlue(table[i])));
            wr.u8(std::uint8_t(qGreen(table[i])));
            wr.u8(std::uint8_t(qRed(table[i])));
            wr.u8(0);
        }
    }
    QByteArray row(int(stride), '\0');
    // Rows are written last to first, giving the bottom-up order that the positive height
    // declares.
    for (int y = h - 1; y >= 0; --y) {
        // Clearing each row keeps the padding bytes zero: 10 pixels at 24 bits fill 30 of the 32
        // bytes.
        row.fill('\0');
        if (mono) {
            std::memcpy(row.data(), img.constScanLine(y), std::size_t((w + 7) / 8));
        } else {
            const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                row[3 * x] = char(qBlue(s[x]));
                row[3 * x + 1] = char(qGreen(s[x]));
                row[3 * x + 2] = char(qRed(s[x]));
            }
        }
        out.append(row);
    }
    return out;
}

}
