#include "platform/gdi/Pen.h"

#include <algorithm>

namespace platform::gdi {

Pen Pen::create(int style, int width, int colour)
{
    Pen p;
    // Styles we do not know draw solid rather than not at all.
    p.style_ = (style >= ps::Solid && style <= ps::InsideFrame) ? style : ps::Solid;
    p.width_ = std::max(0, width);
    p.colour_ = colour;
    return p;
}

Pen Pen::ext(int bits, int width, int colour, const QVector<int>& dashes)
{
    Pen p;
    const int style = bits & ps::StyleMask;
    p.style_ = (style >= ps::Solid && style <= ps::UserStyle) ? style : ps::Solid;
    p.width_ = std::max(0, width);
    p.colour_ = colour;
    p.extended_ = true;
    const int cap = bits & ps::EndCapMask;
    p.endCap_ = (cap == ps::EndCapSquare || cap == ps::EndCapFlat) ? cap : ps::EndCapRound;
    const int join = bits & ps::JoinMask;
    p.join_ = (join == ps::JoinBevel || join == ps::JoinMiter) ? join : ps::JoinRound;
    if (p.style_ == ps::UserStyle) {
        // Shared as it is when nothing needs holding at zero: a pen is made
        // for every path a paint looks at.
        if (std::all_of(dashes.begin(), dashes.end(), [](int d) { return d >= 0; })) {
            p.dashes_ = dashes;
        } else {
            p.dashes_.reserve(dashes.size());
            for (int d : dashes)
                p.dashes_.append(std::max(0, d));
        }
    }
    return p;
}

}
