// Pictures the user places, saves and opens again: ordinary photos and scans,
// each case from files on disk, each step in a FRESH process through the
// real canvas (1600 x 1000):
//   place   the pictures imported as the Import command does (the picture
//           tool armed with the file, a drag on the page), shown, then saved;
//   open    the saved drawing opened and shown, then saved again;
//   reopen  the second file opened and shown.
// Each step prints its time, the process's resident peak and its resident
// size after it, both also above the program's own before the step, and
// what the drawing holds: picture shapes, shown ones (decoded) and
// placeholders. The picture blocks of the two saved files are compared byte
// for byte.
//
// The cases (inputs made in a temporary folder):
//   photos6   six 12-megapixel photos (4000 x 3000 JPEG, quality 90)
//   photo24   one 24-megapixel camera photo (6000 x 4000 JPEG, quality 90)
//   a4scan    an A4 page scanned at 600 dpi (4960 x 7016 JPEG, quality 90)
//   bigscan   a mostly white scanned page of 10,000 x 14,000 pixels (grey PNG)
//   fax       an A4 fax page at 400 dpi holding one line (3307 x 4677,
//             one bit a pixel, CCITT group 4 TIFF, under a kilobyte; taken
//             from tests/data)
//
// Goal: every picture present after each step, the picture blocks of the
// two saves equal, memory about 4 bytes a pixel plus at most 100 MB.
//
// Usage: bench_pictures [--rounds N] [--cases photos6,photo24,...] [--core N] [--keep FOLDER]
//        bench_pictures --place CASE FOLDER OUT.qrvl   (one step, in this process)
//        bench_pictures --open FILE [OUT.qrvl]
#include "bench/BenchStats.h"
#include "bench/CanvasOpen.h"
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using benchstats::spreadOf;

struct Case {
    const char* name;
    QStringList files; // in the input folder
};

// A photo-like picture: smooth colour fields with a little grain, as a
// camera takes them, compressed much as a camera does.
QImage photo(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage coarse(w / 100 + 2, h / 100 + 2, QImage::Format_RGB32);
    for (int y = 0; y < coarse.height(); ++y)
        for (int x = 0; x < coarse.width(); ++x) coarse.setPixel(x, y, random.generate() | 0xff000000u);
    QImage image = coarse.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = int(random.bounded(9u)) - 4;
            const auto c = [g](int v) { return std::clamp(v + g, 0, 255); };
            row[x] = qRgb(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])));
        }
    }
    return image;
}

// A page of text lines on white, as a scanner gives it.
QImage page(int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    QPainter p(&image);
    QRandomGenerator random(7);
    const int line = h / 60, margin = w / 10;
    for (int y = margin; y + line < h - margin; y += line * 3 / 2) {
        for (int x = margin; x < w - margin;) {
            const int word = int(random.bounded(quint32(line), quint32(line * 5)));
            p.fillRect(x, y, std::min(word, w - margin - x), line * 2 / 3, QColor(40, 40, 40));
            x += word + line / 2;
        }
    }
    p.end();
    return image;
}

bool writeImage(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    QImageWriter writer(path, format);
    if (quality >= 0) writer.setQuality(quality);
    return writer.write(image);
}

bool makeInputs(const QString& folder, const QString& which)
{
    const auto at = [&](const char* name) { return folder + u'/' + QLatin1String(name); };
    if (which == "photos6") {
        for (int i = 1; i <= 6; ++i)
            if (!writeImage(photo(4000, 3000, quint32(i)), at("photo") + QString::number(i) + ".jpg", "jpeg", 90)) return false;
        return true;
    }
    if (which == "photo24") return writeImage(photo(6000, 4000, 24), at("photo24.jpg"), "jpeg", 90);
    if (which == "a4scan") return writeImage(page(4960, 7016, QImage::Format_RGB32), at("a4scan.jpg"), "jpeg", 90);
    if (which == "bigscan") return writeImage(page(10000, 14000, QImage::Format_Grayscale8), at("bigscan.png"), "png");
    if (which == "fax") {
        QFile::remove(at("fax.tif"));
        return QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/pictures/fax-a4-400dpi.tif"), at("fax.tif"));
    }
    return false;
}

std::vector<Case> allCases()
{
    QStringList photos;
    for (int i = 1; i <= 6; ++i) photos << QStringLiteral("photo%1.jpg").arg(i);
    return {{"photos6", photos},
            {"photo24", {QStringLiteral("photo24.jpg")}},
            {"a4scan", {QStringLiteral("a4scan.jpg")}},
            {"bigscan", {QStringLiteral("bigscan.png")}},
            {"fax", {QStringLiteral("fax.tif")}}};
}

long rssKb() { return canvasopen::statusKb("VmRSS:"); }

struct Step {
    double ms = 0;
    long peakKb = 0, rssKb = 0, addedPeakKb = 0, addedRssKb = 0;
    int pictures = 0, shown = 0, placeholders = 0, messages = 0;
    qint64 pixels = 0;
};

void countPictures(Step& s)
{
    if (!Document::TheScene) return;
    for (const Document::ShapePtr& c : Document::TheScene->SceneObjects) {
        if (c->TypeDraw() != 10) continue;
        ++s.pictures;
        const platform::gdi::Picture p = c->Picture();
        if (p.isNull()) {
            ++s.placeholders;
        } else {
            ++s.shown;
            s.pixels += qint64(p.pixelSize().width()) * p.pixelSize().height();
        }
    }
}

void print(const Step& s)
{
    std::printf("%.1f\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%d\t%d\t%lld\n", s.ms, s.peakKb, s.rssKb, s.addedPeakKb, s.addedRssKb,
                s.pictures, s.shown, s.placeholders, s.messages, static_cast<long long>(s.pixels));
    std::fflush(stdout);
}

void startApp()
{
    platform::text::installFonts();
    ShapeFactory::Install();
}

// A drag on the drawing surface, as the user places a picture.
void dragOn(DrawControl& canvas, QPoint from, QPoint to)
{
    QWidget* surface = canvas.PicCanvas();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    canvasopen::flushPaints();
}

int placeOnce(int argc, char** argv, const QString& which, const QString& folder, const QString& out)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    startApp();
    canvasopen::Window window;
    QStringList files;
    for (const Case& c : allCases())
        if (which == QLatin1String(c.name)) files = c.files;
    const long peak0 = canvasopen::peakKb(), rss0 = rssKb();
    Step s;
    const auto t = benchstats::Clock::now();
    int i = 0;
    for (const QString& f : files) {
        window.canvas().ImportPicture(folder + u'/' + f);
        const int x = 40 + (i % 3) * 500, y = 40 + (i / 3) * 420;
        dragOn(window.canvas(), QPoint(x, y), QPoint(x + 400, y + 300));
        ++i;
    }
    window.canvas().SelectTool(1);
    canvasopen::flushPaints();
    const bool saved = window.canvas().SaveDraw(out, QFileInfo(out).fileName());
    s.ms = benchstats::msSince(t);
    s.peakKb = canvasopen::peakKb();
    s.rssKb = rssKb();
    s.addedPeakKb = s.peakKb - peak0;
    s.addedRssKb = s.rssKb - rss0;
    countPictures(s);
    s.messages = int(window.messages().requests.size());
    if (!saved) s.pictures = -1;
    print(s);
    std::_Exit(0);
}

int openOnce(int argc, char** argv, const QString& file, const QString& out)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    startApp();
    canvasopen::Window window;
    const long peak0 = canvasopen::peakKb(), rss0 = rssKb();
    Step s;
    const auto t = benchstats::Clock::now();
    const canvasopen::Opened o = canvasopen::open(window, file);
    bool saved = true;
    if (o.ok && !out.isEmpty()) saved = window.canvas().SaveDraw(out, QFileInfo(out).fileName());
    s.ms = benchstats::msSince(t);
    s.peakKb = canvasopen::peakKb();
    s.rssKb = rssKb();
    s.addedPeakKb = s.peakKb - peak0;
    s.addedRssKb = s.rssKb - rss0;
    countPictures(s);
    s.messages = int(window.messages().requests.size());
    if (!o.ok || !saved) s.pictures = -1;
    print(s);
    std::_Exit(0);
}

bool runChild(const char* self, QStringList args, int core, Step& s, QString& err)
{
    QProcess p;
    args.prepend(QString::fromLocal8Bit(self));
    if (core >= 0) args = QStringList{QStringLiteral("-c"), QString::number(core)} + args;
    p.start(core >= 0 ? QStringLiteral("taskset") : args.takeFirst(), args);
    if (!p.waitForFinished(1800000)) {
        p.kill();
        p.waitForFinished();
        err = QStringLiteral("timed out");
        return false;
    }
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split('\t');
    if (v.size() != 10) {
        err = QString::fromLocal8Bit(p.readAllStandardError().right(2000));
        return false;
    }
    s.ms = v[0].toDouble();
    s.peakKb = v[1].toLong();
    s.rssKb = v[2].toLong();
    s.addedPeakKb = v[3].toLong();
    s.addedRssKb = v[4].toLong();
    s.pictures = v[5].toInt();
    s.shown = v[6].toInt();
    s.placeholders = v[7].toInt();
    s.messages = v[8].toInt();
    s.pixels = v[9].toLongLong();
    return s.pictures >= 0;
}

// The Image blocks of a drawing file, in order, as written.
std::vector<QByteArray> blocksOf(const QString& path)
{
    std::vector<QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = f.readAll();
    const QByteArray lead("Image (\r\n");
    for (qsizetype at = bytes.indexOf(lead); at >= 0; at = bytes.indexOf(lead, at)) {
        at += lead.size();
        const qsizetype end = bytes.indexOf(')', at);
        if (end < 0) break;
        out.push_back(bytes.mid(at, end - at));
        at = end;
    }
    return out;
}

struct Figures {
    std::vector<double> ms, peak, rss;
};

std::string spread(const std::vector<double>& v, const char* unit)
{
    const benchstats::Spread s = spreadOf(v);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%7.0f %s (%.0f-%.0f)", s.median, unit, s.low, s.high);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 1;
    int core = QThread::idealThreadCount() - 1;
    QStringList which;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto arg = [&](int k) { return QString::fromLocal8Bit(argv[i + k]); };
        if (a == "--place" && i + 3 < argc) return placeOnce(argc, argv, arg(1), arg(2), arg(3));
        if (a == "--open" && i + 1 < argc) return openOnce(argc, argv, arg(1), i + 2 < argc ? arg(2) : QString());
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--core" && i + 1 < argc) core = std::atoi(argv[++i]);
        else if (a == "--keep" && i + 1 < argc) keep = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--cases" && i + 1 < argc) which = QString::fromLocal8Bit(argv[++i]).split(u',');
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--cases photos6,photo24,a4scan,bigscan,fax] [--core N] [--keep FOLDER]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir temp;
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(folder);
    bool allGood = true;
    for (const Case& c : allCases()) {
        if (!which.isEmpty() && !which.contains(QLatin1String(c.name))) continue;
        bool have = true;
        for (const QString& f : c.files) have = have && QFile::exists(folder + u'/' + f);
        if (!have && !makeInputs(folder, QLatin1String(c.name))) {
            std::fprintf(stderr, "%s: could not make the inputs\n", c.name);
            allGood = false;
            continue;
        }
        std::map<std::string, Figures> figures;
        qint64 pixels = 0;
        bool ok = true;
        for (int r = 0; r < rounds && ok; ++r) {
            const QString first = folder + u'/' + QLatin1String(c.name) + QStringLiteral("-placed.qrvl");
            const QString second = folder + u'/' + QLatin1String(c.name) + QStringLiteral("-saved-again.qrvl");
            const struct {
                const char* name;
                QStringList args;
            } steps[] = {
                {"place+save", {QStringLiteral("--place"), QLatin1String(c.name), folder, first}},
                {"open+save", {QStringLiteral("--open"), first, second}},
                {"reopen", {QStringLiteral("--open"), second}},
            };
            for (const auto& step : steps) {
                Step s;
                QString err;
                if (!runChild(argv[0], step.args, core, s, err)) {
                    std::printf("%-8s %-10s FAILED %s\n", c.name, step.name, err.toLocal8Bit().constData());
                    ok = false;
                    break;
                }
                const bool whole = s.pictures == int(c.files.size()) && s.shown == s.pictures;
                std::printf("%-8s %-10s %8.0f ms  peak %6.0f MB (+%5.0f)  resident %6.0f MB (+%5.0f)  "
                            "pictures %d shown %d placeholders %d messages %d  %5.1f Mpx (4 B/px = %4.0f MB)%s\n",
                            c.name, step.name, s.ms, s.peakKb / 1024.0, s.addedPeakKb / 1024.0, s.rssKb / 1024.0,
                            s.addedRssKb / 1024.0, s.pictures, s.shown, s.placeholders, s.messages, s.pixels / 1e6,
                            s.pixels * 4 / 1048576.0, whole ? "" : "  NOT WHOLE");
                std::fflush(stdout);
                ok = ok && whole;
                pixels = s.pixels;
                Figures& f = figures[step.name];
                f.ms.push_back(s.ms);
                f.peak.push_back(s.addedPeakKb / 1024.0);
                f.rss.push_back(s.addedRssKb / 1024.0);
            }
            if (!ok) break;
            const std::vector<QByteArray> a = blocksOf(first), b = blocksOf(second);
            qint64 bytes = 0;
            for (const QByteArray& x : a) bytes += x.size();
            const bool same = a.size() == std::size_t(c.files.size()) && a == b;
            std::printf("%-8s blocks    %zu and %zu, %.1f MB, %s\n", c.name, a.size(), b.size(), bytes / 1048576.0,
                        same ? "equal byte for byte" : "DIFFERENT");
            ok = ok && same;
        }
        if (rounds > 1) {
            for (const char* step : {"place+save", "open+save", "reopen"}) {
                const Figures& f = figures[step];
                std::printf("%-8s %-10s median %s, peak added %s, resident added %s (goal %4.0f MB)\n", c.name, step,
                            spread(f.ms, "ms").c_str(), spread(f.peak, "MB").c_str(), spread(f.rss, "MB").c_str(),
                            pixels * 4 / 1048576.0 + 100);
            }
        }
        allGood = allGood && ok;
    }
    return allGood ? 0 : 1;
}
