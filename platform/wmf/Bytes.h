#pragma once
// Little-endian reading and writing for the metafile records. The reader is
// a window on bytes from outside the program: every read is checked, and a
// read beyond the window yields 0 and marks the reader bad, so a parser reads
// its fields first and looks at bad() once.
#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace platform::wmf::detail {

class Reader {
public:
    Reader() = default;
    Reader(const char* data, std::int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}
    explicit Reader(const QByteArray& bytes) : Reader(bytes.constData(), bytes.size()) {}

    std::int64_t size() const { return size_; }
    const char* data() const { return data_; }
    bool bad() const { return bad_; }
    void setBad() { bad_ = true; }

    // Whether n bytes from offset lie inside the window.
    bool has(std::int64_t offset, std::int64_t n) const
    {
        return offset >= 0 && n >= 0 && offset <= size_ && n <= size_ - offset;
    }
    // A window on part of this one; bad (and empty) when it does not fit.
    Reader sub(std::int64_t offset, std::int64_t n)
    {
        if (!has(offset, n)) {
            bad_ = true;
            return Reader();
        }
        return Reader(data_ + offset, n);
    }

    std::uint8_t u8(std::int64_t at)
    {
        if (!has(at, 1))
            return fail();
        return std::uint8_t(data_[at]);
    }
    std::uint16_t u16(std::int64_t at)
    {
        if (!has(at, 2))
            return fail();
        return std::uint16_t(std::uint8_t(data_[at]) | (std::uint8_t(data_[at + 1]) << 8));
    }
    std::int16_t i16(std::int64_t at) { return std::int16_t(u16(at)); }
    std::uint32_t u32(std::int64_t at)
    {
        if (!has(at, 4))
            return fail();
        return std::uint32_t(std::uint8_t(data_[at])) | (std::uint32_t(std::uint8_t(data_[at + 1])) << 8)
            | (std::uint32_t(std::uint8_t(data_[at + 2])) << 16) | (std::uint32_t(std::uint8_t(data_[at + 3])) << 24);
    }
    std::int32_t i32(std::int64_t at) { return std::int32_t(u32(at)); }
    float f32(std::int64_t at)
    {
        const std::uint32_t bits = u32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    QByteArray bytes(std::int64_t at, std::int64_t n)
    {
        if (!has(at, n)) {
            bad_ = true;
            return {};
        }
        return QByteArray(data_ + at, qsizetype(n));
    }

private:
    std::uint8_t fail()
    {
        bad_ = true;
        return 0;
    }

    const char* data_ = nullptr;
    std::int64_t size_ = 0;
    bool bad_ = false;
};

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.append(char(v)); }
    void u16(std::uint16_t v)
    {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void bytes(const QByteArray& b) { out_.append(b); }
    // Pads to a whole number of 16-bit words.
    void padToWord()
    {
        if (out_.size() % 2)
            u8(0);
    }

private:
    QByteArray& out_;
};

}
