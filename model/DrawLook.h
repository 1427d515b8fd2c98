#pragma once
// A digest of what a drawing looks like when it is painted: every shape mixes
// in everything its drawing and its marks are made from, in drawing order,
// so that a canvas can tell without painting whether a repaint would come
// out as the last one did. A shape that cannot tell makes the look unknown,
// and an unknown look matches nothing.
#include <QHashFunctions>
#include <QPoint>
#include <QString>

#include <bit>
#include <cstdint>
#include <span>

class DrawLook {
public:
    void Add(std::uint64_t v) { m_Value = mix(m_Value ^ v); }
    void Add(int v) { Add(std::uint64_t(std::uint32_t(v)) | (std::uint64_t(1) << 32)); }
    void Add(bool v) { Add(v ? 3 : 5); }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(const QString& s) { Add(std::uint64_t(qHash(s, std::size_t(m_Value)))); }
    void Add(std::span<const QPoint> points) { AddBytes(points.data(), points.size_bytes()); }
    void Add(std::span<const unsigned char> bytes) { AddBytes(bytes.data(), bytes.size()); }

    // Another look mixed in whole: unknown when it is.
    void Add(const DrawLook& o)
    {
        if (!o.m_Known) m_Known = false;
        Add(o.m_Value);
    }

    void SetUnknown() { m_Known = false; }
    bool Known() const { return m_Known; }

    // Equal only when both are known and were made from the same values.
    bool Matches(const DrawLook& o) const { return m_Known && o.m_Known && m_Value == o.m_Value; }

private:
    void AddBytes(const void* data, std::size_t size)
    {
        Add(std::uint64_t(size));
        Add(std::uint64_t(qHashBits(data, size, std::size_t(m_Value))));
    }
    // A 64-bit finaliser: every input bit reaches every output bit.
    static std::uint64_t mix(std::uint64_t x)
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    std::uint64_t m_Value = 0;
    bool m_Known = true;
};
