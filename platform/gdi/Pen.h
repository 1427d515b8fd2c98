#pragma once
// Pens as values. Widths and user dash lengths are kept in logical units; the
// device context scales them by its mapping when it draws.
#include <QVector>

namespace platform::gdi {

// Pen styles and flags as the drawing code passes them.
namespace ps {
constexpr int Solid = 0;
constexpr int Dash = 1;
constexpr int Dot = 2;
constexpr int DashDot = 3;
constexpr int DashDotDot = 4;
constexpr int Null = 5;
constexpr int InsideFrame = 6;
constexpr int UserStyle = 7;
constexpr int StyleMask = 0x0000000F;

constexpr int EndCapRound = 0x0000;
constexpr int EndCapSquare = 0x0100;
constexpr int EndCapFlat = 0x0200;
constexpr int EndCapMask = 0x0F00;

constexpr int JoinRound = 0x0000;
constexpr int JoinBevel = 0x1000;
constexpr int JoinMiter = 0x2000;
constexpr int JoinMask = 0xF000;

constexpr int Cosmetic = 0x00000;
constexpr int Geometric = 0x10000;
}

class Pen {
public:
    // The default pen of a new device context: solid, one pixel, black.
    Pen() = default;

    // A plain pen. One device pixel wide after mapping: cosmetic, with the
    // pixel dash tables for styles 1-4; wider: geometric, solid, round ends.
    static Pen create(int style, int width, int colour);
    // A geometric pen from style bits (style | end cap | join | Geometric)
    // with a user dash table in logical units (style 7).
    static Pen ext(int bits, int width, int colour, const QVector<int>& dashes = {});
    static Pen null() { return create(ps::Null, 0, 0); }

    int style() const { return style_; }
    int width() const { return width_; }
    int colour() const { return colour_; }
    bool isNull() const { return style_ == ps::Null; }
    // Made by ext(): a geometric pen whatever its device width.
    bool isExtended() const { return extended_; }
    int endCap() const { return endCap_; }
    int join() const { return join_; }
    const QVector<int>& dashes() const { return dashes_; }

    bool operator==(const Pen&) const = default;

private:
    int style_ = ps::Solid;
    int width_ = 0;
    int colour_ = 0;
    bool extended_ = false;
    int endCap_ = ps::EndCapRound;
    int join_ = ps::JoinRound;
    QVector<int> dashes_;
};

}
