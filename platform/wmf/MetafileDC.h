#pragma once
// A device context that records a Windows metafile instead of drawing.
//
// Coordinates are written as the caller gives them (logical units, 16 bits);
// the mapping of the finished picture is the player's business. Pens,
// brushes, fonts and modes are written when a drawing first needs them, each
// object into the lowest free slot of the table, the one it replaces deleted.
//
// Where the format is poorer than the context: Beziers are flattened to
// polylines; path brackets are kept here and become polygons (filled under a
// null pen) or polylines when the path is filled or stroked; lines drawn call
// after call gather into whole polylines, each starting at its first point
// and without segments of no length; geometric pens with a dash table are
// written as their dashes, drawn with the solid pen, since other programs
// draw wide dashed pens solid; coordinates beyond 16 bits are clamped and
// flagged by overflowed(). Blits from it, blends and gradients fail (there is
// no surface), and the path gives no region.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/sys/FileReplacement.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {
struct FigureBuilder;
}

namespace platform::wmf {

class MetafileDC : public gdi::DeviceContext {
public:
    // Records in memory only; data() gives the bytes.
    MetafileDC();
    // Records a metafile for the file at path, written when close() succeeds.
    // isOpen() is false when the file cannot be created there.
    explicit MetafileDC(const QString& path);
    ~MetafileDC() override;

    // The most bytes of records a metafile holds: past them nothing more is
    // recorded and the metafile is full. Within what the program reads back
    // as a picture, and far beyond what any drawing needs but one of
    // hundreds of thousands of shapes filled with pictures.
    static constexpr qsizetype kMaxRecordBytes = qsizetype(512) << 20;
    // Sets a lower limit for the contexts made after (tests); 0 restores it.
    static void setMaxRecordBytes(qsizetype bytes);

    bool isOpen() const { return open_; }
    // Writes the header, the records and the end record. The file appears
    // under its name only when every byte got there; false on any I/O error,
    // for a context that could not be created, a full one and when already
    // closed. `goesOn`, when given, is asked between the pieces written;
    // false stops the writing and leaves nothing under the name.
    bool close(const std::function<bool()>& goesOn = {});
    bool isClosed() const { return closed_; }
    // True once a coordinate or size had to be clamped to 16 bits.
    bool overflowed() const { return overflowed_; }
    // True once a record did not fit within the limit: the records are not
    // whole, and close() fails.
    bool full() const { return full_; }
    // The whole metafile as close() writes it (header, records so far, end);
    // lines still gathering are written first.
    QByteArray data();
    // The header alone, for the records so far.
    QByteArray header() const;
    // Slots the object table needs (the header's object count).
    int objectTableSize() const { return int(tableSize_); }

    QImage* surface() override { return nullptr; }
    QSize deviceSize() const override { return {}; }

    int save() override;
    bool restore(int level = -1) override;

    // Mapping calls are recorded as they come.
    int setMapMode(int mode) override;
    QPoint setWindowOrg(QPoint org) override;
    QSize setWindowExt(QSize ext) override;
    QPoint setViewportOrg(QPoint org) override;
    QSize setViewportExt(QSize ext) override;

    QPoint moveTo(QPoint p) override;
    bool lineTo(QPoint p) override;
    bool polyline(std::span<const QPoint> points) override;
    bool polylineTo(std::span<const QPoint> points) override;
    bool polyBezier(std::span<const QPoint> points) override;
    bool polyBezierTo(std::span<const QPoint> points) override;
    bool polygon(std::span<const QPoint> points) override;
    bool polyPolygon(std::span<const QPoint> points, std::span<const int> counts) override;
    bool rectangle(int left, int top, int right, int bottom) override;
    bool ellipse(int left, int top, int right, int bottom) override;
    bool fillRect(int left, int top, int right, int bottom, const gdi::Brush& brush) override;
    int setPixel(QPoint p, int colour) override;
    int getPixel(QPoint p) const override;
    bool polyDraw(std::span<const QPoint> points, std::span<const unsigned char> types) override;

    bool textOut(QPoint p, const QString& text) override;
    // Extents and metrics in logical units: the font at its logical size.
    QSize textExtent(const QString& text) const override;
    gdi::TextMetrics textMetrics() const override;

    bool fillPath() override;
    bool strokePath() override;
    bool strokeAndFillPath() override;
    // The metafile has no regions: the path is used up and no region comes back.
    gdi::Region pathToRegion() override;
    int getPath(std::span<QPoint> points, std::span<unsigned char> types) const override;
    // Fills the closed path with a picture laid one pixel a logical unit, its
    // top-left corner at `at`, and uses the path up. Brushes tile in the
    // player's device pixels, so a picture as a brush would come out at
    // another size and place wherever the file is drawn: the picture is
    // written as bitmap records cut to the outline instead (rows of spans
    // under the fill mode), which every player draws where they belong.
    bool fillPathWithImage(const QImage& image, QPoint at);
    // The same with the picture stretched over the target rectangle (a
    // picture of a fill too large to hold one pixel a unit).
    bool fillPathWithImage(const QImage& image, const QRect& target);
    // Fills the closed path with a hatch (0-5, as Brush::hatch) in the
    // colour, laid one pixel a logical unit from `origin`, and uses the path
    // up. The hatch goes out as its lines, one unit wide, cut to the outline:
    // players tile a hatch brush in their own device pixels (or not at all),
    // and its gaps stay what was beneath, as a transparent hatch leaves them.
    bool fillPathWithHatch(int hatch, int colour, QPoint origin);

    // StretchDIBits recorded as a bitmap record (1-bit pictures keep one bit,
    // others are stored with 24). Source rows count from the bottom when bottomUp.
    bool stretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& image, bool bottomUp,
                       std::uint32_t rop);

private:
    struct Mapping {
        int mapMode = gdi::mm::Text;
        QPoint windowOrg;
        QSize windowExt{1, 1};
        QPoint viewportOrg;
        QSize viewportExt{1, 1};
    };
    bool recording() const { return !closed_; }
    std::int16_t coord(std::int64_t v);
    void record(std::uint16_t function, const QByteArray& params);
    void recordWords(std::uint16_t function, std::initializer_list<std::int64_t> words);

    int allocateSlot();
    void replaceObject(int& slot, std::uint16_t function, const QByteArray& params);
    void realisePen();
    void realiseBrush();
    void realiseFont();
    void syncModes();
    void syncPosition();
    void prepareLines();
    void prepareFills();

    // Path and figure helpers: points in logical units.
    void addFigures(const QVector<PathPoint>& figures);
    QVector<QVector<QPoint>> flatten(const QVector<PathPoint>& figures, bool closeAll) const;
    bool strokeOut(const QVector<PathPoint>& figures);
    void writeDashes(const QVector<QVector<QPoint>>& lines, const QVector<double>& table);
    // The dash table of a geometric pen in logical units (on, off, ...), empty
    // for a pen the records can carry as it is.
    QVector<double> dashTable() const;
    // Lines of a primitive with a fill: the fill, then the dashed outline.
    bool filledWithDashes(const QVector<PathPoint>& figure);
    bool fillOut(const QVector<PathPoint>& figures);
    void writePolyline(const QVector<QPoint>& points);
    void writePolygons(const QVector<QVector<QPoint>>& polygons);
    QVector<PathPoint> boxFigure(int left, int top, int right, int bottom, bool ellipse) const;
    QPoint textAdvance(QPoint reference, const QString& text) const;

    // Lines drawn outside a path, call after call, gather here under the
    // state they were drawn with and go out as polylines before anything
    // else is recorded.
    void addToRun(const std::function<void(gdi::FigureBuilder&)>& add);
    void flushRun();

    std::unique_ptr<sys::FileReplacement> file_;
    bool open_ = true;
    bool closed_ = false;
    bool overflowed_ = false;
    bool full_ = false;
    qsizetype maxRecordBytes_;

    QByteArray records_;
    std::uint32_t maxRecordWords_ = 3; // the end record
    std::vector<bool> slots_;
    std::size_t tableSize_ = 0;

    int penSlot_ = -1, brushSlot_ = -1, fontSlot_ = -1;
    gdi::Pen writtenPen_;
    gdi::Brush writtenBrush_;
    gdi::LogFont writtenFont_;
    // Modes as the player will have them; unknown until first written, so the
    // picture never relies on the state of the context it is played into.
    std::optional<int> rop2W_, bkModeW_, bkColorW_, textColorW_, fillModeW_, alignW_, stretchW_;
    std::optional<QPoint> positionW_;
    Mapping mappingW_;

    QVector<PathPoint> run_;
    bool runNew_ = true;
    State runState_;
};

}
