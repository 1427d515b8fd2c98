#include "model/CncExport.h"

#include "model/Document.h"
#include "platform/Runtime.h"
#include "platform/sys/FileReplacement.h"

#include <cmath>

namespace CncExport {

namespace {

std::vector<CncPath>& buffer()
{
    static std::vector<CncPath> paths;
    return paths;
}

Geometry::PointSingle pointOf(const QPoint& p)
{
    return {static_cast<float>(p.x()), static_cast<float>(p.y())};
}

void append(CncPath& entry, const std::vector<Geometry::PointSingle>& pts, short tool)
{
    for (const Geometry::PointSingle& p : pts) {
        entry.X.push_back(p.x);
        entry.Y.push_back(p.y);
        entry.Z.push_back(tool);
    }
}

} // namespace

void SetExportMode(bool on)
{
    CncExportMode = on;
    buffer().clear();
}

const std::vector<CncPath>& CollectedPaths()
{
    return buffer();
}

void AddPath(platform::Surface*, const Geometry::PointList& points, const OneBasedArray<unsigned char>& types)
{
    const int n = std::min(points.Count(), types.Count());
    const auto type = [&types](int i) { return types(i); };

    // Element 0 is filled once the walk is done.
    CncPath entry;
    entry.X.push_back(0);
    entry.Y.push_back(0);
    entry.Z.push_back(0);

    bool closeFigure = false;
    Geometry::PointSingle figureStart;
    int i = 1;
    while (i + 1 <= n) {
        const Geometry::PointSingle a = pointOf(points(i)), b = pointOf(points(i + 1));
        const unsigned char next = type(i + 1);
        std::vector<Geometry::PointSingle> step;
        if (next != TypePoint::BezierTo && next != TypePoint::MoveTo) {
            step = LinePoints(a.x, a.y, b.x, b.y);
            i += 1;
        } else if (type(i) == TypePoint::LineToClose && i > 1 && i < n) {
            // Travel from a closed figure to the next one, not subdivided.
            step = {a, b};
            figureStart = b;
            closeFigure = true;
            i += 1;
        } else {
            if (i + 3 > n) break;
            const Geometry::PointSingle c = pointOf(points(i + 2)), d = pointOf(points(i + 3));
            step = BezierPoints(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, 0.005f);
            i += 3;
        }
        if (step.size() >= 2) {
            // Tool up only for the travel into a move-to that is not the last point.
            const bool up = type(i) == TypePoint::MoveTo && type(i - 1) != TypePoint::BezierTo && i > 1 && i < n;
            append(entry, step, up ? 0 : 1);
        }
    }

    if (entry.X.size() < 2) return; // nothing collected: no placeholder positions

    // The last figure of a multi-figure path (text) is closed back to its start.
    if (closeFigure) {
        const Geometry::PointSingle last{entry.X.back(), entry.Y.back()};
        const auto closing = LinePoints(last.x, last.y, figureStart.x, figureStart.y);
        if (closing.size() >= 2) append(entry, closing, 1);
    }

    entry.X[0] = entry.X[1];
    entry.Y[0] = entry.Y[1];
    entry.Z[0] = 0;
    entry.X.push_back(entry.X.back());
    entry.Y.push_back(entry.Y.back());
    entry.Z.push_back(0);
    buffer().push_back(std::move(entry));
}

float PixelsToUnit(float pixels, short unit)
{
    constexpr double twipsPerPixel = 15.0;
    const double twips = pixels * twipsPerPixel;
    switch (unit) {
    case 1: return static_cast<float>(twips);                    // twips
    case 2: return static_cast<float>(twips / 20.0);             // points
    case 4: return static_cast<float>(twips / 120.0);            // characters across
    case 5: return static_cast<float>(twips / 1440.0);           // inches
    case 6: return static_cast<float>(twips / 1440.0 * 25.4);    // millimetres
    case 7: return static_cast<float>(twips / 1440.0 * 2.54);    // centimetres
    default: return pixels;                                      // pixels, or a user scale in page pixels
    }
}

QString FormatCncNumber(double v)
{
    QString s = platform::rt::format(v, QStringLiteral("00000000.00"), platform::Locale::user());
    s.remove(u'.');
    s.remove(u',');
    return s;
}

bool WriteCncFile(const QString& path)
{
    CncFile file(path);
    return file.IsOpen() && file.Write(buffer()) && file.Commit();
}

CncFile::CncFile(const QString& path)
    : m_File(std::make_unique<platform::sys::FileReplacement>(path)), m_Unit(Document::UnitScaleMode)
{
}

CncFile::~CncFile() = default;

bool CncFile::IsOpen() const
{
    return m_File->isOpen();
}

bool CncFile::Write(const std::vector<CncPath>& paths)
{
    // Written path by path; the file takes its name only once all of it is
    // on disk, so a failed export leaves no part file and no old file spoilt.
    if (m_Failed) return false;
    QByteArray chunk;
    for (const CncPath& entry : paths) {
        chunk.clear();
        for (std::size_t k = 0; k < entry.X.size(); ++k) {
            // Both coordinates take the horizontal conversion.
            const float x = PixelsToUnit(entry.X[k], m_Unit);
            const float y = PixelsToUnit(entry.Y[k], m_Unit);
            chunk += 'X';
            chunk += FormatCncNumber(x).toLatin1();
            chunk += 'Y';
            chunk += FormatCncNumber(y).toLatin1();
            chunk += 'Z';
            chunk += QByteArray::number(entry.Z[k]);
            chunk += "E\r\n";
        }
        if (!m_File->write(chunk)) {
            m_Failed = true;
            return false;
        }
    }
    return true;
}

bool CncFile::Commit()
{
    if (m_Failed) return false;
    return m_File->commit() == platform::sys::WriteStatus::Written;
}

std::vector<Geometry::PointSingle> LinePoints(float x1, float y1, float x2, float y2)
{
    const double dx = platform::rt::roundHalfEven(static_cast<double>(x2) - x1);
    const double dy = platform::rt::roundHalfEven(static_cast<double>(y2) - y1);
    double n = std::max(std::fabs(dx), std::fabs(dy));
    if (n == 0) return {};
    // A machine moves straight between positions, so an absurdly long segment
    // (a foreign drawing's coordinates) may take longer steps instead of
    // exhausting memory.
    constexpr double maxSteps = 1 << 22;
    n = std::min(n, maxSteps);
    const float sx = static_cast<float>(dx / n), sy = static_cast<float>(dy / n);
    std::vector<Geometry::PointSingle> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    Geometry::PointSingle p{x1, y1};
    pts.push_back(p);
    for (double k = 0; k < n; ++k) {
        p.x += sx;
        p.y += sy;
        pts.push_back(p);
    }
    return pts;
}

std::vector<Geometry::PointSingle> BezierPoints(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                             float y4, float step)
{
    if (!(step > 0)) return {};
    const int last = platform::rt::clng(1.0 / step + 1.0);
    std::vector<Geometry::PointSingle> pts(static_cast<std::size_t>(last) + 1);
    const double px[4] = {x1, x2, x3, x4}, py[4] = {y1, y2, y3, y4};
    int slot = 0;
    for (float t = 0; t <= 1 && slot < last; t += step, ++slot) {
        double x = 0, y = 0;
        for (int k = 0; k <= 3; ++k) {
            const double b = BernsteinTerm(k, 3, t);
            x += b * px[k];
            y += b * py[k];
        }
        pts[static_cast<std::size_t>(slot)] = {static_cast<float>(x), static_cast<float>(y)};
    }
    // Slots the walk in t did not reach hold the end point, not the origin.
    for (; slot <= last; ++slot) pts[static_cast<std::size_t>(slot)] = {x4, y4};
    return pts;
}

double BernsteinTerm(int k, int n, double t)
{
    // 0 to the power 0 is 1, which std::pow already gives.
    return BinomialCoefficient(n, k) * std::pow(t, k) * std::pow(1 - t, n - k);
}

double BinomialCoefficient(int n, int k)
{
    return Factorial(n) / (Factorial(n - k) * Factorial(k));
}

double Factorial(int m)
{
    double f = 1;
    for (int i = 2; i <= m; ++i) f *= i;
    return f;
}

}
