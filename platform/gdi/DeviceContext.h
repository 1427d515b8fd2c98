#pragma once
// The device context every drawing routine draws through. It keeps the
// drawing state (pen, brush, font, modes, mapping, current position, path
// bracket), maps int32 logical points to device pixels itself and paints with
// QPainter at the identity transform, so pens, dashes, hatches and glyphs sit
// on the device pixel grid whatever the mapping.
//
// RasterDC paints into a QImage, MemoryDC into a selected Bitmap; a recording
// context overrides the drawing operations and returns no surface().
#include "platform/gdi/Brush.h"
#include "platform/gdi/Coverage.h"
#include "platform/gdi/LogFont.h"
#include "platform/gdi/Pen.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <QVector>
#include <memory>
#include <span>
#include <utility>

namespace platform::gdi {

// The pixels of a device rectangle; 0 for an empty one.
inline std::int64_t pixelCount(const QRect& r)
{
    return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}

class Region;
struct FigureBuilder;

namespace mm {
constexpr int Text = 1;
constexpr int LoMetric = 2;
constexpr int HiMetric = 3;
constexpr int LoEnglish = 4;
constexpr int HiEnglish = 5;
constexpr int Twips = 6;
constexpr int Isotropic = 7;
constexpr int Anisotropic = 8;
}

// Binary raster operations (the draw mode) for pens and brushes.
namespace r2 {
constexpr int Black = 1;
constexpr int NotMergePen = 2;
constexpr int MaskNotPen = 3;
constexpr int NotCopyPen = 4;
constexpr int MaskPenNot = 5;
constexpr int Not = 6;
constexpr int XorPen = 7;
constexpr int NotMaskPen = 8;
constexpr int MaskPen = 9;
constexpr int NotXorPen = 10;
constexpr int Nop = 11;
constexpr int MergeNotPen = 12;
constexpr int CopyPen = 13;
constexpr int MergePenNot = 14;
constexpr int MergePen = 15;
constexpr int White = 16;
}

namespace bk {
constexpr int Transparent = 1;
constexpr int Opaque = 2;
}

namespace fill {
constexpr int Alternate = 1;
constexpr int Winding = 2;
}

// Text alignment flags.
namespace ta {
constexpr int NoUpdateCP = 0;
constexpr int UpdateCP = 1;
constexpr int Left = 0;
constexpr int Right = 2;
constexpr int Center = 6;
constexpr int Top = 0;
constexpr int Bottom = 8;
constexpr int Baseline = 24;
}

// Stretch modes for stretched blits.
namespace sbm {
constexpr int BlackOnWhite = 1;
constexpr int WhiteOnBlack = 2;
constexpr int ColorOnColor = 3;
constexpr int Halftone = 4;
}

// Point types of poly-draw and path read-back.
namespace pt {
constexpr unsigned char CloseFigure = 1;
constexpr unsigned char LineTo = 2;
constexpr unsigned char BezierTo = 4;
constexpr unsigned char MoveTo = 6;
}

// Colour value returned by getPixel() outside the surface.
constexpr int InvalidColour = -1;

class DeviceContext {
public:
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // ---- Target -------------------------------------------------------------
    // The pixels drawn into; nullptr for a context that only records.
    virtual QImage* surface() = 0;
    const QImage* surface() const { return const_cast<DeviceContext*>(this)->surface(); }
    // Size of the drawing surface in device pixels.
    virtual QSize deviceSize() const;

    // Pictures from outside draw on a budget of painted pixels: each raster
    // call spends the area it covers on the surface (and 256 for the call
    // itself; a fill also its edges and their crossings with the rows, a
    // one-pixel outline the pixels it walks, each counted as several), and
    // once the budget is spent the calls paint nothing more and return false,
    // so a small file of many large fills, or of one outline of countless
    // edges, cannot keep the program busy.
    // Negative (the default): no budget. Saving and restoring the state
    // leave it alone.
    void setPaintBudget(std::int64_t pixels) { paintBudget_ = pixels; }
    std::int64_t paintBudget() const { return paintBudget_; }
    // Takes the area (and `extra`) from the budget; false when the budget
    // cannot pay for it (it is then spent).
    bool spendPaint(const QRect& area, std::int64_t extra = 0);

    // ---- Selected objects (each returns the one it replaces) ----------------
    virtual Pen select(const Pen& pen);
    virtual Brush select(const Brush& brush);
    virtual LogFont select(const LogFont& font);
    const Pen& pen() const { return state_.pen; }
    const Brush& brush() const { return state_.brush; }
    const LogFont& font() const { return state_.font; }

    // Saves the whole drawing state; returns the new level (1, 2, ...). The
    // saved state shares the path's points with the current one, so a save
    // costs the same whatever the path holds.
    virtual int save();
    // Level > 0 restores that level (dropping later ones), < 0 counts back from
    // the latest (-1 = last save). False when there is no such level.
    virtual bool restore(int level = -1);

    // ---- Modes (each setter returns the value it replaces) ------------------
    virtual int setRop2(int mode); // 1..16; others refused (returns 0)
    int rop2() const { return state_.rop2; }
    virtual int setBkMode(int mode);
    int bkMode() const { return state_.bkMode; }
    virtual int setBkColor(int colour);
    int bkColor() const { return state_.bkColor; }
    virtual int setTextColor(int colour);
    int textColor() const { return state_.textColor; }
    virtual int setPolyFillMode(int mode);
    int polyFillMode() const { return state_.polyFillMode; }
    virtual int setTextAlign(int flags);
    int textAlign() const { return state_.textAlign; }
    virtual int setStretchBltMode(int mode);
    int stretchBltMode() const { return state_.stretchBltMode; }
    // Brush origin in device pixels.
    virtual QPoint setBrushOrg(QPoint org);
    QPoint brushOrg() const { return state_.brushOrg; }
    virtual float setMiterLimit(float limit);
    float miterLimit() const { return state_.miterLimit; }

    // ---- Mapping ------------------------------------------------------------
    // device = (logical - window origin) * viewport extent / window extent
    //          + viewport origin, rounded with floor(x + 0.5).
    virtual int setMapMode(int mode);
    int mapMode() const { return state_.mapMode; }
    virtual QPoint setWindowOrg(QPoint org);
    virtual QSize setWindowExt(QSize ext); // ignored outside modes 7 and 8
    virtual QPoint setViewportOrg(QPoint org);
    virtual QSize setViewportExt(QSize ext); // ignored outside modes 7 and 8
    QPoint windowOrg() const { return state_.windowOrg; }
    QSize windowExt() const { return state_.windowExt; }
    QPoint viewportOrg() const { return state_.viewportOrg; }
    QSize viewportExt() const { return state_.viewportExt; }

    QPoint toDevice(QPoint logical) const;
    // Unrounded. Inline: a paint asks it of every corner of every path.
    QPointF toDeviceF(QPointF logical) const
    {
        const State& s = state_;
        const double x = (logical.x() - s.windowOrg.x()) * double(s.viewportExt.width()) / s.windowExt.width() + s.viewportOrg.x();
        const double y = (logical.y() - s.windowOrg.y()) * double(s.viewportExt.height()) / s.windowExt.height() + s.viewportOrg.y();
        return {x, y};
    }
    QPoint toLogical(QPoint device) const;
    QPointF toLogicalF(QPointF device) const; // unrounded
    // Device pixels per logical unit, signed (negative when an axis flips).
    double scaleX() const;
    double scaleY() const;
    // A logical length along x (pen widths, dashes) in device pixels.
    int deviceWidth(int logicalWidth) const;

    // ---- Current position ---------------------------------------------------
    QPoint currentPosition() const { return state_.position; }
    // Returns the previous position.
    virtual QPoint moveTo(QPoint p);

    // ---- Drawing (logical coordinates; false when nothing could be done) ----
    virtual bool lineTo(QPoint p);
    virtual bool polyline(std::span<const QPoint> points);
    virtual bool polylineTo(std::span<const QPoint> points);
    virtual bool polyBezier(std::span<const QPoint> points);   // 1 + 3n points
    virtual bool polyBezierTo(std::span<const QPoint> points); // 3n points
    virtual bool polygon(std::span<const QPoint> points);
    virtual bool polyPolygon(std::span<const QPoint> points, std::span<const int> counts);
    virtual bool rectangle(int left, int top, int right, int bottom);
    virtual bool ellipse(int left, int top, int right, int bottom);
    // Fills left..right-1 x top..bottom-1 with a brush; no pen, no path.
    virtual bool fillRect(int left, int top, int right, int bottom, const Brush& brush);
    // Returns the colour set, or InvalidColour outside the surface.
    virtual int setPixel(QPoint p, int colour);
    virtual int getPixel(QPoint p) const;
    // Types: pt::MoveTo, pt::LineTo, pt::BezierTo (in threes), close flag on
    // line and Bezier points. Invalid input draws nothing and returns false.
    virtual bool polyDraw(std::span<const QPoint> points, std::span<const unsigned char> types);
    static bool validPolyDraw(std::span<const unsigned char> types);

    // ---- Text ---------------------------------------------------------------
    // Drawn at the reference point per text alignment, turned by the font's
    // escapement; the cell is filled with the background colour when OPAQUE.
    virtual bool textOut(QPoint p, const QString& text);
    // Width and height of a text in logical units.
    virtual QSize textExtent(const QString& text) const;
    // Metrics in logical units.
    virtual TextMetrics textMetrics() const;
    // The selected font as Qt draws it on this context's device.
    QFont deviceFont() const;
    // Characters as drawn: symbol fonts put byte b at U+F000 + b.
    QString glyphText(const QString& text) const;

    // ---- Path bracket -------------------------------------------------------
    enum class PathState { None, Open, Closed };
    // One point of a path, in device coordinates, with its point type.
    struct PathPoint {
        QPointF p;
        unsigned char type;
    };
    PathState pathState() const { return pathState_; }
    virtual bool beginPath(); // drops any earlier path
    virtual bool endPath();
    virtual bool abortPath();
    virtual bool closeFigure();
    // These need a closed path, use the selected pen, brush, fill mode and
    // draw mode, and consume the path.
    virtual bool fillPath();
    virtual bool strokePath();
    virtual bool strokeAndFillPath();
    // The closed path as a region in device pixels (null when there is none).
    virtual Region pathToRegion();
    // Rounded logical points and types of the closed path, which stays.
    // Empty buffers: the count. Buffers shorter than the count, or no closed
    // path: -1.
    virtual int getPath(std::span<QPoint> points, std::span<unsigned char> types) const;
    // The closed path in device coordinates for fills and regions (every
    // figure closed) - for the blit and region code.
    QPainterPath devicePath(bool closeAll = true) const;

    // ---- Drawing that keeps its coverage ------------------------------------
    // beginPath, polyDraw, endPath and fillPath in one: the figures filled
    // with the selected brush, no path left in the bracket, the current
    // position at the last point. With a cache the covered pixels are kept
    // there and painted again, without rasterising, while the points, the
    // mapping, the surface size and the fill rule stay the same.
    bool fillPolyDraw(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache* cache = nullptr);
    // polyDraw outside a path bracket the same way; the pen and the miter
    // limit are part of what must stay the same.
    bool strokePolyDraw(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache* cache = nullptr);
    // The runs those two would keep in `cache` with this context's state as
    // it stands, made without painting anything, so that the covered pixels
    // of many shapes can be made on several threads, each on a context of
    // its own, before one thread paints them. True when `cache` holds them
    // afterwards; a drawing that would not keep its runs leaves `cache` as
    // it was (the drawing itself then decides).
    bool keepFillCoverage(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache& cache);
    bool keepStrokeCoverage(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache& cache);
    // Takes over another context's drawing state (objects, modes, mapping,
    // position); its path bracket, saved states and paint budget stay its own.
    void copyStateOf(const DeviceContext& other) { state_ = other.state_; }

protected:
    DeviceContext();
    DeviceContext(DeviceContext&&) = default;
    DeviceContext& operator=(DeviceContext&&) = default;

    struct State {
        Pen pen;
        Brush brush;
        LogFont font;
        int rop2 = r2::CopyPen;
        int bkMode = bk::Opaque;
        int bkColor = 0xFFFFFF;
        int textColor = 0;
        int polyFillMode = fill::Alternate;
        int textAlign = ta::Left | ta::Top;
        int stretchBltMode = sbm::BlackOnWhite;
        QPoint brushOrg;
        float miterLimit = 10.0f;
        int mapMode = mm::Text;
        QPoint windowOrg;
        QSize windowExt{1, 1};
        QPoint viewportOrg;
        QSize viewportExt{1, 1};
        QPoint position;
    };

    bool pathOpen() const { return pathState_ == PathState::Open; }

    // Raster work on surface() with the selected pen and brush; the points are
    // device coordinates and are rounded to whole pixels here.
    bool strokeFigures(const QVector<PathPoint>& figures);
    bool fillFigures(const QVector<PathPoint>& figures, const Brush& brush);
    // The same in two steps: the covered pixels as runs, then the runs
    // painted with the selected pen or the brush in the current modes.
    struct StrokeStyle;
    StrokeStyle strokeStyle() const;
    StrokeStyle strokeStyle(const Pen& pen) const;
    static bool curvedFigures(const QVector<PathPoint>& figures);
    bool walkStraightStroke(const QVector<PathPoint>& figures, const StrokeStyle& style);
    // False when the paint budget has run out.
    bool coverStroke(const QVector<PathPoint>& figures, const StrokeStyle& style, Coverage& out);
    bool paintStroke(const Coverage& coverage);
    // With `brush`, once `out` holds `batch` runs they are painted with it
    // and dropped (and `painted` is set), so that `out` ends with the rest.
    // Without a brush such runs are dropped unpainted, `painted` set all the
    // same.
    bool coverFill(const QPainterPath& qtPath, const QRectF& bounds, Coverage& out, const Brush* brush = nullptr,
                   std::size_t batch = 0, bool* painted = nullptr);
    bool paintFill(const Coverage& coverage, const Brush& brush);

    // The points of the path bracket, as they stand.
    const QVector<PathPoint>& pathPoints() const;
    // The same for adding points at the end or marking the last one closed,
    // the only changes a path takes before it is dropped (clearPath).
    QVector<PathPoint>& pathToExtend();
    void clearPath();

    State state_;
    PathState pathState_ = PathState::None;
    bool newFigure_ = true; // the next line starts a figure at the current position

private:
    // The path's points, shared with the saved states: a path is only ever
    // extended at its end, has its last point marked, or is dropped, so a
    // saved state needs no copy of its own, only how many points it had and
    // its last point's type. What a restore brings back is the first
    // `pathCount` points again, whose last takes its type back. Null: no
    // points. A state saved later holds at least as many points of the same
    // list as one saved before it, so cutting the list back at a restore
    // takes nothing from a state still saved; a list that a saved state
    // holds is let go, never cleared, when the path is dropped.
    std::shared_ptr<QVector<PathPoint>> path_;
    struct Saved {
        State state;
        PathState pathState;
        std::shared_ptr<QVector<PathPoint>> path;
        qsizetype pathCount = 0;
        unsigned char pathLastType = 0;
        bool newFigure = true;
    };
    QVector<Saved> saved_;
    std::int64_t paintBudget_ = -1;

    void adjustIsotropic();
    void consumePath();
    void addToPath(const QVector<PathPoint>& figures);
    bool drawShape(const QVector<PathPoint>& figures, bool filled);
    bool boxShape(int left, int top, int right, int bottom, bool ellipse);
    bool applyFill(const QPainterPath& qtPath, const Brush& brush, const QRectF& bounds);
    void appendPolyDraw(FigureBuilder& b, std::span<const QPoint> points, std::span<const unsigned char> types) const;
    QVector<PathPoint> polyDrawFigures(std::span<const QPoint> points, std::span<const unsigned char> types) const;
    // The runs a kept drawing is made into: its own once they have room;
    // the first time, the passing runs, whose room stays between drawings,
    // copied to the cache at their exact size once made. Grown run by run,
    // the cache's own would be reallocated at every doubling, for every
    // shape of a drawing just read.
    static Coverage& keptCoverageToMake(CoverageCache& kept);
    bool keyMatches(const CoverageCache& c, std::span<const QPoint> points, std::span<const unsigned char> types, bool fill) const;
    void storeKey(CoverageCache& c, std::span<const QPoint> points, std::span<const unsigned char> types, bool fill) const;
    // After runs were made into `c` (`made` false when the paint budget ran
    // out): the key goes into `kept` when they are to be kept, or what was
    // half made is dropped.
    bool settleCoverage(bool made, CoverageCache* kept, Coverage& c, std::span<const QPoint> points,
                        std::span<const unsigned char> types, bool fill) const;
    bool drawText(QPoint reference, const QString& text);
};

// Selects an object for a scope and selects the previous one back at its end.
template <class T, class Dc = DeviceContext>
class SelectGuard {
public:
    SelectGuard(Dc& dc, const T& object) : dc_(&dc), previous_(dc.select(object)) {}
    ~SelectGuard()
    {
        if (dc_)
            dc_->select(previous_);
    }
    SelectGuard(SelectGuard&& o) noexcept : dc_(std::exchange(o.dc_, nullptr)), previous_(std::move(o.previous_)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    SelectGuard& operator=(SelectGuard&&) = delete;

    const T& previous() const { return previous_; }

private:
    Dc* dc_;
    T previous_;
};

}
