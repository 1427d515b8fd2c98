#pragma once
// CNC coordinate text: the drawing as tool positions for a cutting or
// plotting machine. Nothing here walks the drawing: while CncExportMode is on,
// every unlocked path that a redraw draws hands its transformed points to
// AddPath, which flattens them into unit steps with a tool flag; WriteCncFile
// then writes one line per position in the page unit.
//
// The export runs: SetExportMode(true), the canvas's Redraw, WriteCncFile,
// SetExportMode(false).
#include "model/Geometry.h"
#include "model/OneBasedArray.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {
class Surface;
namespace sys {
class FileReplacement;
}
}

namespace CncExport {

// One collected path: positions in world units (page pixels, y down) and the
// tool flag of each (1 down, 0 up). Element 0 is a tool-up move to the first
// position and the last element lifts the tool at the last one.
struct CncPath {
    std::vector<float> X;
    std::vector<float> Y;
    std::vector<short> Z;
};

// On only between the two calls of SetExportMode; paths collect only then.
inline bool CncExportMode = false;

// Sets the flag and empties the collected paths.
void SetExportMode(bool on);

// The paths collected since the last SetExportMode, in drawing order.
const std::vector<CncPath>& CollectedPaths();

// Flattens the path (points 1..n with their poly-draw types) into a new
// entry. The surface is not used. A path from which nothing can be collected
// adds no entry.
void AddPath(platform::Surface* surface, const Geometry::PointList& points, const OneBasedArray<unsigned char>& types);

// Writes every collected position as "X<x>Y<y>Z<flag>E" and CR LF, x and y in
// hundredths of the page unit (Document::UnitScaleMode: 3 pixels, 5 inches,
// 6 millimetres). The file is replaced only when the whole text was written;
// true exactly then.
bool WriteCncFile(const QString& path);

// The same file written a few paths at a time, so that a large drawing's
// positions need not all be held at once: Write as paths are collected (the
// caller lets them go after), Commit at the end. The file takes its name only
// when Commit succeeds; a file never committed leaves the old one as it was.
class CncFile {
public:
    explicit CncFile(const QString& path);
    ~CncFile();
    CncFile(const CncFile&) = delete;
    CncFile& operator=(const CncFile&) = delete;

    bool IsOpen() const;
    // Appends the paths' lines; false once any write failed.
    bool Write(const std::vector<CncPath>& paths);
    // True exactly when the whole text is in the file under its name.
    bool Commit();

private:
    std::unique_ptr<platform::sys::FileReplacement> m_File;
    short m_Unit = 0;
    bool m_Failed = false;
};

// Pixels in the page unit, as the page's scale converts them (15 twips a pixel).
float PixelsToUnit(float pixels, short unit);

// The coordinate field: the value in hundredths as an integer of at least ten
// digits with leading zeros, no separator; a negative value keeps its "-".
QString FormatCncNumber(double v);

// The straight segment in unit steps along its longer axis: n + 1 points from
// (x1, y1), where n is the longer rounded extent; none when n is 0.
std::vector<Geometry::PointSingle> LinePoints(float x1, float y1, float x2, float y2);

// The cubic Bezier sampled at t = 0, step, 2 step, ... up to 1, then the end
// point exactly: 202 points for the step 0.005.
std::vector<Geometry::PointSingle> BezierPoints(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                             float y4, float step);

double BernsteinTerm(int k, int n, double t);
double BinomialCoefficient(int n, int k);
double Factorial(int m);

}
