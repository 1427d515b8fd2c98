#pragma once
// Fills by scan lines: the pixels of a filled outline found with an active
// edge list, so that the work grows with the edges and the row crossings
// (edges sorted by their top row, the list stepped row by row, the crossings
// of a row kept in order), never with edges times rows.
//
// The pixels are exactly those Qt's raster engine fills without
// anti-aliasing when it fills the same outline into a picture of the
// device's size, for both fill rules, which is what every fill drew before.
// Its rules, as measured:
//  - a cubic curve is halved until it lies within a quarter pixel of its
//    chord (measured across the chord, or by the control points' offsets
//    when the ends are within a pixel), at most 9 times deep; a curve whose
//    four points all lie beyond one side of the device is its chord;
//  - an outline with a point beyond +-(2^23 - 1) pixels, or wider or taller
//    than that, is cut to the device's rectangle, figure by figure;
//  - points are then rounded to 1/64 pixel, halves away from zero;
//  - a row counts the edges whose top end lies above its pixel centres and
//    whose bottom end does not; an edge crosses it at a 16.16 fixed-point x
//    taken from its top end by its slope, cut to 16.16 towards zero;
//  - pixel p of the row lies right of a crossing at x when p >= floor(x).
#include "platform/gdi/Coverage.h"

#include <QPainterPath>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::gdi {

class ScanFill {
public:
    // The rows 0..height-1 and columns 0..width-1 of `device` are filled.
    explicit ScanFill(QSize device);

    // Starts over for another device, keeping the buffers of the last fill
    // (those grown very large are let go), so that a filler kept per thread
    // allocates nothing for an ordinary outline.
    void reset(QSize device);

    // Takes the figures of `path` (every one closed, curves included) in
    // device pixels. One path per fill.
    void setPath(const QPainterPath& path);

    // What scan() will walk: the edges that reach a row of the device and
    // their crossings with the rows.
    std::int64_t edgeCount() const { return std::int64_t(edges_.size()); }
    std::int64_t crossingCount() const { return crossings_; }

    // The covered pixels of rows `rows` (top inclusive, bottom exclusive) and
    // columns `columns`, row by row from the top, appended to `out` as runs
    // (each as long as it can be). Once `out` holds `batch` runs or more
    // (0: never) they are handed to `flush`, which is to empty it.
    void scan(bool winding, int rowTop, int rowBottom, int columnLeft, int columnRight, Coverage& out, std::size_t batch = 0,
              const std::function<void(Coverage&)>& flush = {});

private:
    struct Edge {
        std::int64_t x;    // 16.16 at row `top`, half a pixel to the right
        std::int64_t step; // per row
        int top, bottom;   // rows, both inclusive, within the device
        int dir;           // +1 down, -1 up
    };
    struct Active {
        std::int64_t x, step;
        int bottom, dir;
    };
    void addFigure(const std::vector<std::int64_t>& xs, const std::vector<std::int64_t>& ys);
    bool setPathDirect(const QPainterPath& path);
    void sortEdges();
    void setPathCut(const QPainterPath& path);

    QSize device_;
    std::vector<Edge> edges_;
    std::int64_t crossings_ = 0;
    // Buffers kept between fills.
    std::vector<double> xs_, ys_;
    std::vector<std::int64_t> fx_, fy_;
    std::vector<Active> active_, sorted_;
    std::vector<int> keys_, order_, spare_, deltas_;
    std::vector<std::size_t> rowStarts_;
    std::vector<Edge> sortedEdges_;
};

}
