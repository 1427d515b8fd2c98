#pragma once
// Pieces shared by the two players.
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/LogFont.h"
#include "platform/gdi/Pen.h"
#include "platform/wmf/Bytes.h"
#include "platform/wmf/Dib.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::wmf::detail {

// A slot of a player's object table.
struct GdiObject {
    enum class Kind { Empty, Pen, Brush, Font, Other };
    Kind kind = Kind::Empty;
    gdi::Pen pen;
    gdi::Brush brush;
    gdi::LogFont font;

    static GdiObject of(const gdi::Pen& p)
    {
        GdiObject o;
        o.kind = Kind::Pen;
        o.pen = p;
        return o;
    }
    static GdiObject of(const gdi::Brush& b)
    {
        GdiObject o;
        o.kind = Kind::Brush;
        o.brush = b;
        return o;
    }
    static GdiObject of(const gdi::LogFont& f)
    {
        GdiObject o;
        o.kind = Kind::Font;
        o.font = f;
        return o;
    }
    static GdiObject other()
    {
        GdiObject o;
        o.kind = Kind::Other;
        return o;
    }
};

// Selects the object into the context; empty and unknown slots do nothing.
void selectInto(gdi::DeviceContext& dc, const GdiObject& object);

// The drawing state a picture starts from, whatever the context held.
void startFromDefaults(gdi::DeviceContext& dc);

// The paint budget of one playing (see DeviceContext::setPaintBudget): the
// target covered 32 times over and 64 million pixels besides, enough for any
// real picture; the context's own budget is put back afterwards.
class PaintBudget {
public:
    PaintBudget(gdi::DeviceContext& dc, const QRect& target) : dc_(dc), previous_(dc.paintBudget())
    {
        dc.setPaintBudget(32 * std::int64_t(target.width()) * target.height() + (std::int64_t(1) << 26));
    }
    ~PaintBudget() { dc_.setPaintBudget(previous_); }
    PaintBudget(const PaintBudget&) = delete;
    PaintBudget& operator=(const PaintBudget&) = delete;

    // Once spent, the picture is not drawn on: playing it fails.
    bool spent() const { return dc_.paintBudget() == 0; }

private:
    gdi::DeviceContext& dc_;
    std::int64_t previous_;
};

// Save levels of the picture on top of the caller's.
class SaveStack {
public:
    // A picture nests its saves a few levels deep (one for each group or
    // clip it draws within); a writer that saves without restoring runs up
    // thousands of levels in a small file, each a whole drawing state. Past
    // this many a save fails, as one fails on a system out of room for it:
    // nothing is saved, the drawing goes on in the state it has, and a
    // restore counts back from the levels that were saved.
    static constexpr int kMaxDepth = 1024;

    explicit SaveStack(gdi::DeviceContext& dc) : dc_(dc), base_(dc.save()) {}
    ~SaveStack() { dc_.restore(base_); }
    SaveStack(const SaveStack&) = delete;
    SaveStack& operator=(const SaveStack&) = delete;

    // False, with nothing saved, past kMaxDepth levels.
    bool save()
    {
        if (depth_ >= kMaxDepth)
            return false;
        dc_.save();
        ++depth_;
        return true;
    }
    // Back by `back` levels (1 = the last save); false when the picture has
    // not saved that many.
    bool restoreBack(int back)
    {
        if (back < 1 || back > depth_)
            return false;
        dc_.restore(base_ + depth_ - back + 1);
        depth_ -= back;
        return true;
    }
    int depth() const { return depth_; }

private:
    gdi::DeviceContext& dc_;
    int base_;
    int depth_ = 0;
};

// Text as a record lays it out: each character at the sum of the advances
// (logical units along the baseline) of those before it, so the text keeps
// the width its writer measured with its own fonts. Without an advance for
// every character the font's own spacing is used.
void spacedText(gdi::DeviceContext& dc, QPoint reference, const QString& text, const std::vector<int>& advances);

// A bounding box as the records give it: two corners, in either order.
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
};

// Shapes the context has no call for, built from Bezier quarter arcs.
enum class ArcKind { Arc, ArcTo, Chord, Pie };
void drawArc(gdi::DeviceContext& dc, Box box, QPoint start, QPoint end, ArcKind kind, bool clockwise);
void drawRoundRect(gdi::DeviceContext& dc, Box box, QSize corner);

// A transfer's rectangle as a record gives it: a corner and signed extents,
// each a field of its own. Nothing is added up in 32 bits, so fields at the
// ends of their range cannot overflow.
struct BlitRect {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
};

// A bitmap transfer. Source coordinates are the bitmap's own (counted from
// the bottom for bottom-up bitmaps) unless fromDc, where they are the
// recording context's (top-down). Unsupported bitmaps are passed over.
void drawDib(gdi::DeviceContext& dc, const BlitRect& dest, const BlitRect& source, const Dib& dib, bool fromDc,
             std::uint32_t rop);
// A pattern transfer (no source) over the rectangle.
void patBlt(gdi::DeviceContext& dc, const BlitRect& dest, std::uint32_t rop);

// A colour value from a record: the low three bytes.
inline int colourRef(std::uint32_t v)
{
    return int(v & 0xFFFFFFu);
}

}
