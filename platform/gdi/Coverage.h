#pragma once
// The device pixels one fill or one outline covers, as runs along each row.
// The device context paints every fill and wide or curved outline from such
// runs; a caller that draws the same outline again and again (a shape on a
// redraw) keeps them in a CoverageCache and skips the rasterising while
// nothing they came from changed.
#include "platform/gdi/Pen.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

namespace platform::gdi {

struct Coverage {
    // Pixels x0..x1-1 of row y. Ink runs come first, then the gap runs of a
    // styled one-pixel line (drawn in the background colour); a gap run
    // never overlaps an ink pixel.
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    std::size_t inkRuns = 0; // runs[0, inkRuns) are ink, the rest gaps

    void clear()
    {
        runs.clear();
        inkRuns = 0;
    }
    bool isEmpty() const { return runs.empty(); }
};

// What a fill or an outline was computed from, and the runs it gave. Filled
// and checked by the device context: a different point, point type, mapping,
// surface size, fill rule, pen or miter limit computes the runs anew.
class CoverageCache {
public:
    void clear()
    {
        valid_ = false;
        points_.clear();
        types_.clear();
        coverage_.clear();
        coverage_.runs.shrink_to_fit();
    }
    bool isValid() const { return valid_; }
    const Coverage& coverage() const { return coverage_; }

private:
    friend class DeviceContext;
    bool valid_ = false;
    bool fill_ = false;
    std::vector<QPoint> points_;
    std::vector<unsigned char> types_;
    QPoint windowOrg_, viewportOrg_;
    QSize windowExt_, viewportExt_, deviceSize_;
    int fillMode_ = 0;
    Pen pen_;
    float miterLimit_ = 0;
    Coverage coverage_;
};

}
