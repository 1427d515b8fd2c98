#pragma once
// Helpers for the metafile suites: reading the records of a metafile back,
// and building small metafiles by hand, byte by byte, for the player.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace wmftest {

inline void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray& b, std::int64_t v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

inline int get16(const QByteArray& b, int at)
{
    return std::int16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

inline std::uint16_t getU16(const QByteArray& b, int at)
{
    return std::uint16_t(get16(b, at));
}

inline std::uint32_t getU32(const QByteArray& b, int at)
{
    return std::uint32_t(getU16(b, at)) | (std::uint32_t(getU16(b, at + 2)) << 16);
}

struct WmfRecord {
    std::uint16_t function = 0;
    QByteArray params;
    // The n-th 16-bit parameter, signed.
    int word(int n) const { return get16(params, 2 * n); }
};

// The records after an 18-byte header, up to and including the end record.
inline std::vector<WmfRecord> wmfRecords(const QByteArray& file, int headerAt = 0)
{
    std::vector<WmfRecord> out;
    int at = headerAt + 18;
    while (at + 6 <= file.size()) {
        const std::uint32_t words = getU32(file, at);
        const std::uint16_t function = getU16(file, at + 4);
        if (words < 3 || at + int(words) * 2 > file.size())
            break;
        out.push_back({function, file.mid(at + 6, int(words) * 2 - 6)});
        at += int(words) * 2;
        if (function == 0)
            break;
    }
    return out;
}

// A plain Windows metafile from records; the header counts them up.
class WmfBuilder {
public:
    WmfBuilder& record(std::uint16_t function, std::initializer_list<int> words, const QByteArray& extra = {})
    {
        QByteArray params;
        for (int w : words)
            put16(params, w);
        params += extra;
        if (params.size() % 2)
            params.append('\0');
        const int size = 3 + int(params.size()) / 2;
        put32(records_, size);
        put16(records_, function);
        records_ += params;
        maxRecord_ = std::max(maxRecord_, size);
        return *this;
    }
    WmfBuilder& objects(int n)
    {
        objects_ = n;
        return *this;
    }
    // Without the end record when `end` is false.
    QByteArray bytes(bool end = true) const
    {
        QByteArray r = records_;
        if (end) {
            put32(r, 3);
            put16(r, 0);
        }
        QByteArray out;
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        put32(out, 9 + r.size() / 2);
        put16(out, objects_);
        put32(out, std::max(maxRecord_, 3));
        put16(out, 0);
        return out + r;
    }
    // With the placeable header in front: bounds in units of 1/inch.
    QByteArray placeable(int left, int top, int right, int bottom, int inch) const
    {
        QByteArray h;
        put32(h, 0x9AC6CDD7u);
        put16(h, 0);
        put16(h, left);
        put16(h, top);
        put16(h, right);
        put16(h, bottom);
        put16(h, inch);
        put32(h, 0);
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= getU16(h, 2 * i);
        put16(h, sum);
        return h + bytes();
    }

private:
    QByteArray records_;
    int objects_ = 0;
    int maxRecord_ = 3;
};

// A well-formed placeable metafile of 100 x 100 units that fills its whole
// picture `fills` times (PatBlt, PATCOPY); some 8,000 draw more than a
// picture may.
inline QByteArray wholeFills(int fills = 8000)
{
    WmfBuilder b;
    for (int i = 0; i < fills; ++i) b.record(0x061D, {0x0021, 0x00F0, 100, 100, 0, 0});
    return b.placeable(0, 0, 100, 100, 96);
}

// An enhanced metafile from records; the header gets the frame (0.01 mm),
// a 96-per-inch reference device and the handle count.
class EmfBuilder {
public:
    EmfBuilder(int frameRight, int frameBottom, int handles) : right_(frameRight), bottom_(frameBottom), handles_(handles) {}

    EmfBuilder& record(std::uint32_t type, std::initializer_list<std::int64_t> dwords, const QByteArray& extra = {})
    {
        QByteArray body;
        for (std::int64_t d : dwords)
            put32(body, d);
        body += extra;
        while (body.size() % 4)
            body.append('\0');
        put32(records_, type);
        put32(records_, 8 + body.size());
        records_ += body;
        ++count_;
        return *this;
    }
    QByteArray bytes(bool end = true) const
    {
        QByteArray r = records_;
        if (end) {
            put32(r, 14);
            put32(r, 20);
            put32(r, 0);
            put32(r, 0);
            put32(r, 20);
        }
        QByteArray h;
        put32(h, 1);
        put32(h, 88);
        for (int v : {0, 0, 0, 0}) // bounds
            put32(h, v);
        for (int v : {0, 0, right_, bottom_}) // frame
            put32(h, v);
        put32(h, 0x464D4520);
        put32(h, 0x10000);
        put32(h, 88 + r.size());
        put32(h, count_ + 2);
        put16(h, handles_);
        put16(h, 0);
        put32(h, 0);
        put32(h, 0);
        put32(h, 0);
        put32(h, 1920); // reference device: 1920 x 1920 pixels at 96 per inch
        put32(h, 1920);
        put32(h, 508);
        put32(h, 508);
        return h + r;
    }

private:
    QByteArray records_;
    int right_, bottom_, handles_;
    int count_ = 0;
};

// A bottom-up 24-bit packed bitmap of w x h from colours 0x00BBGGRR, row by row from the top.
inline QByteArray dib24(int w, int h, const std::vector<int>& colours)
{
    QByteArray b;
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int c = colours[std::size_t(y * w + x)];
            row[3 * x] = char((c >> 16) & 0xFF);
            row[3 * x + 1] = char((c >> 8) & 0xFF);
            row[3 * x + 2] = char(c & 0xFF);
        }
        b += row;
    }
    return b;
}

}
