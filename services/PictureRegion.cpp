#include "services/PictureRegion.h"

#include "platform/Runtime.h"
#include "platform/sys/Fs.h"
#include "services/DibImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <algorithm>

namespace gdi = platform::gdi;
using platform::RuntimeError;

namespace {

QString errorSource()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cDIBSectionRegion");
}

[[noreturn]] void raiseError(int number, const QString& description = QString())
{
    throw RuntimeError(number, errorSource(), description);
}

// Runs a step; any error it raises goes on with our source, number and text kept.
template <class F>
auto withOurSource(F&& step)
{
    try {
        return step();
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number, errorSource(), e.description);
    }
}

}

PictureRegion::~PictureRegion()
{
    Destroy();
}

void PictureRegion::Shape(QWidget* hwnd, const gdi::Region* region)
{
    if (!hwnd) return;
    if (region)
        hwnd->setMask(region->qRegion()); // the window keeps its own copy
    else
        hwnd->clearMask();
    hwnd->repaint();
}

bool PictureRegion::Applied(const QWidget* hwnd) const
{
    return hwnd && std::any_of(applied_.begin(), applied_.end(), [hwnd](const QPointer<QWidget>& w) { return w == hwnd; });
}

void PictureRegion::SetApplied(QWidget* hwnd, bool bState)
{
    if (!hwnd) return;
    if (bState) {
        if (!Applied(hwnd)) applied_.emplace_back(hwnd);
        Shape(hwnd, region_.isNull() ? nullptr : &region_);
        return;
    }
    Shape(hwnd, nullptr);
    const auto it = std::find_if(applied_.begin(), applied_.end(), [hwnd](const QPointer<QWidget>& w) { return w == hwnd; });
    if (it != applied_.end()) applied_.erase(it);
}

QWidget* PictureRegion::hWndForIndex(int lIndex) const
{
    if (lIndex < 1 || lIndex > AppliedToCount()) return nullptr;
    return applied_[std::size_t(lIndex - 1)].data();
}

void PictureRegion::Destroy()
{
    for (QPointer<QWidget>& w : applied_)
        if (w) Shape(w.data(), nullptr);
    applied_.clear();
    region_ = gdi::Region();
}

void PictureRegion::Create(const DibImage& cDib, int lTransColor)
{
    Destroy();
    const unsigned char red = lTransColor & 0xFF;
    const unsigned char green = (lTransColor >> 8) & 0xFF;
    const unsigned char blue = (lTransColor >> 16) & 0xFF;
    const int w = std::max(0, cDib.Width());
    const int h = std::max(0, cDib.Height());
    if (!cDib.hDib()) {
        region_ = gdi::Region::rect(0, 0, 0, 0);
        return;
    }

    // The rectangle minus the transparent runs, gathered row by row as
    // y-x bands (rows with the same runs share one band) and handed over at
    // once; the pixels are the same as cutting the runs out one by one.
    auto transparent = [&](const unsigned char* p) { return p[0] == blue && p[1] == green && p[2] == red; };
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> bandRuns, rowRuns;
    int bandTop = 0;
    auto flush = [&](int bottom) {
        for (const auto& [x0, x1] : bandRuns)
            rects.emplace_back(x0, bandTop, x1 - x0, bottom - bandTop);
    };
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = cDib.StorageRow(h - 1 - y);
        rowRuns.clear();
        int x = 0;
        while (x < w) {
            while (x < w && transparent(row + 3 * x))
                ++x;
            if (x == w) break;
            const int start = x;
            while (x < w && !transparent(row + 3 * x))
                ++x;
            rowRuns.emplace_back(start, x);
        }
        if (y == 0 || rowRuns != bandRuns) {
            if (y > 0) flush(y);
            bandRuns = rowRuns;
            bandTop = y;
        }
    }
    if (h > 0) flush(h);

    QRegion opaque;
    if (!rects.empty()) opaque.setRects(rects.data(), int(rects.size()));
    region_ = gdi::Region::fromQRegion(opaque);
}

bool PictureRegion::Save(const QString& sPath)
{
    if (region_.isNull()) raiseError(26010, QStringLiteral("No region to save"));
    const QByteArray data = region_.toRegionData();
    if (data.size() <= 0) raiseError(26011, QStringLiteral("Unable to determine size of region"));
    // The block goes to a new file that replaces the old one only once it is
    // completely written, so a failed save leaves the old file as it was.
    withOurSource([&] { platform::sys::fs::writeAll(sPath, data); });
    return true;
}

bool PictureRegion::LoadFromFile(const QString& sFileName)
{
    const QByteArray data = withOurSource([&] { return platform::sys::fs::readAll(sFileName); });
    if (data.isEmpty()) raiseError(62); // nothing to read: input past the end of the file
    return CreateFromData(data);
}

bool PictureRegion::LoadFromResource(const QString& vID, const QString& sDLL)
{
    if (sDLL.isEmpty()) {
        QFile own(QStringLiteral(":/RCDATA/") + vID);
        if (!own.open(QIODevice::ReadOnly))
            throw RuntimeError(326, errorSource(), "Resource with identifier '" + vID + "' not found");
        return CreateFromData(own.readAll());
    }

    // A resource file opened for this one look-up; it is closed again on every path.
    static int serial = 0;
    const QString root = QStringLiteral("/cDIBSectionRegion%1").arg(++serial);
    if (!QResource::registerResource(sDLL, root)) raiseError(26013, QStringLiteral("Can't open DLL for Resource Access"));
    struct Unregister {
        QString file, root;
        ~Unregister() { QResource::unregisterResource(file, root); }
    } unregister{sDLL, root};

    QFile res(QLatin1Char(':') + root + QStringLiteral("/RCDATA/") + vID);
    if (!res.exists()) raiseError(26014, "Resource with ID " + vID + " could not be found");
    if (!res.open(QIODevice::ReadOnly))
        raiseError(26014, "Cannot access data for resource with ID " + vID + " could not be found");
    const QByteArray data = res.readAll();
    res.close();
    return CreateFromData(data);
}

bool PictureRegion::CreateFromData(const QByteArray& data)
{
    Destroy();
    region_ = gdi::Region::fromRegionData(data);
    return !region_.isNull();
}
