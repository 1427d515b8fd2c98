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
#include <memory>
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
// surface size, fill rule, pen or miter limit computes the runs anew. Until
// runs are kept it holds nothing but a null pointer, so that a shape whose
// drawing keeps none (a one-pixel straight outline, walked as it is painted)
// does not pay for the key.
class CoverageCache {
public:
    CoverageCache() = default;
    CoverageCache(const CoverageCache& other) : data_(other.data_ ? std::make_unique<Data>(*other.data_) : nullptr) {}
    CoverageCache& operator=(const CoverageCache& other)
    {
        if (this != &other) data_ = other.data_ ? std::make_unique<Data>(*other.data_) : nullptr;
        return *this;
    }
    CoverageCache(CoverageCache&&) noexcept = default;
    CoverageCache& operator=(CoverageCache&&) noexcept = default;

    void clear() { data_.reset(); }
    bool isValid() const { return data_ && data_->valid; }
    const Coverage& coverage() const
    {
        static const Coverage none;
        return data_ ? data_->coverage : none;
    }

private:
    friend class DeviceContext;
    struct Data {
        bool valid = false;
        bool fill = false;
        std::vector<QPoint> points;
        std::vector<unsigned char> types;
        QPoint windowOrg, viewportOrg;
        QSize windowExt, viewportExt, deviceSize;
        int fillMode = 0;
        Pen pen;
        float miterLimit = 0;
        Coverage coverage;
    };
    // Made when runs are first kept.
    Data& data()
    {
        if (!data_) data_ = std::make_unique<Data>();
        return *data_;
    }
    std::unique_ptr<Data> data_;
};

}
