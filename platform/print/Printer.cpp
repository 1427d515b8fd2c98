/*
 * Holds one printer's settings as legacy numeric codes, checks each value as it is set, and turns
 * the settings into a Qt printer (applyTo) or reads them back from one (takeFrom). Output calls
 * share one Document that is started when first needed: the first paintPicture, print or newPage
 * opens it with the settings of that moment, endDoc finishes and sends it, killDoc aborts it, and
 * each call is logged in outputs_. With no known device the document is drawn into a work PDF and
 * copied under the path set by setPdfOutput only after its structure is checked. Process-wide
 * statics hold that path, the current printer and an optional test list of printer names.
 */
#include "platform/print/Printer.h"

#include "platform/rt/Conversions.h"
#include "platform/rt/RuntimeError.h"

#include "platform/gdi/Picture.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/WorkFiles.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

namespace platform {

namespace {

constexpr int kInvalidPropertyValue = 380;
const char* const kSource = "Printer";

// When set, this list stands in for the system's printers: printers() and defaultDeviceName()
// answer from it, the constructor skips system defaults, and applyTo always chooses PDF output.
std::optional<QStringList>& testNames()
{
    static std::optional<QStringList> names;
    return names;
}

// Raised before the setter assigns, so a refused value leaves the old one in place.
void refuse()
{
    throw RuntimeError(kInvalidPropertyValue, QString::fromLatin1(kSource));
}

// The code is taken as a Windows paper id; one that Qt does not know maps to QPageSize::Custom.
QPageSize pageSizeOf(short code)
{
    return QPageSize(QPageSize::id(int(code)));
}

} // namespace

Printer::Printer() : Printer(defaultDeviceName()) {}

// A name that is not among printers() keeps the member defaults (A4, portrait, colour, one-sided).
Printer::Printer(const QString& deviceName) : device_(deviceName)
{
    if (testNames() || !printers().contains(deviceName)) return;
    // A real device starts from its own defaults where the system knows them.
    const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
    if (info.isNull()) return;
    const int paper = info.defaultPageSize().windowsId();
    // Ids outside 1..32767 would not fit the short field and are ignored.
    if (paper > 0 && paper <= 0x7FFF) paperSize_ = short(paper);
    if (info.defaultColorMode() == QPrinter::GrayScale) colorMode_ = 1;
    switch (info.defaultDuplexMode()) {
    case QPrinter::DuplexLongSide: duplex_ = 2; break;
    case QPrinter::DuplexShortSide: duplex_ = 3; break;
    default: break;
    }
}

void Printer::SetOrientation(short v)
{
    if (v != 1 && v != 2) refuse();
    orientation_ = v;
}

void Printer::SetPaperSize(short v)
{
    // Codes Qt maps to Custom are refused, so Width, Height and applyTo see a known size.
    if (v <= 0 || QPageSize::id(int(v)) == QPageSize::Custom) refuse();
    paperSize_ = v;
}

void Printer::SetCopies(short v)
{
    if (v < 1) refuse();
    copies_ = v;
}

void Printer::SetDuplex(short v)
{
    if (v < 1 || v > 3) refuse();
    duplex_ = v;
}

void Printer::SetPrintQuality(short v)
{
    // Accepts the four negative quality codes -1..-4 and any positive dots per inch; 0 and
    // anything below -4 are refused.
    if (v == 0 || v < -4) refuse();
    printQuality_ = v;
}

void Printer::SetColorMode(short v)
{
    if (v != 1 && v != 2) refuse();
    colorMode_ = v;
}

void Printer::SetPaperBin(short v)
{
    if (v < 1) refuse();
    paperBin_ = v;
}

int Printer::Width() const
{
    const QSizeF mm = pageSizeOf(paperSize_).size(QPageSize::Millimeter);
    const double side = orientation_ == 2 ? mm.height() : mm.width();
    // 1440 twips per inch over 25.4 mm per inch: portrait A4 (code 9) is 210 mm wide, 210 × 1440 /
    // 25.4 = 11905.5, which rounds to 11906.
    return int(rt::roundHalfEven(side * 1440.0 / 25.4));
}

int Printer::Height() const
{
    const QSizeF mm = pageSizeOf(paperSize_).size(QPageSize::Millimeter);
    const double side = orientation_ == 2 ? mm.width() : mm.height();
    return int(rt::roundHalfEven(side * 1440.0 / 25.4));
}

void Printer::applyTo(QPrinter& printer) const
{
    // Test names force PDF even for a name the system has, so tests never reach a real device.
    if (!testNames() && QPrinterInfo::availablePrinterNames().contains(device_))
        printer.setPrinterName(device_);
    else
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageSize(pageSizeOf(paperSize_));
    printer.setCopyCount(copies_);
    printer.setDuplex(duplex_ == 2 ? QPrinter::DuplexLongSide
                      : duplex_ == 3 ? QPrinter::DuplexShortSide
                                     : QPrinter::DuplexNone);
    printer.setColorMode(colorMode_ == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

void Printer::takeFrom(const QPrinter& printer)
{
    // Only a native-output printer names a device; after a dialog switched to file output the old
    // device name stays.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        device_ = printer.printerName();
    const QPageLayout layout = printer.pageLayout();
    orientation_ = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const int paper = layout.pageSize().windowsId();
    if (paper > 0 && paper <= 0x7FFF && QPageSize::id(paper) != QPageSize::Custom) paperSize_ = short(paper);
    // Copy counts above 32767 are clamped to fit the short field; counts below 1 leave copies_ as
    // it was.
    if (printer.copyCount() >= 1) copies_ = short(std::min(printer.copyCount(), 0x7FFF));
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: duplex_ = 2; break;
    case QPrinter::DuplexShortSide: duplex_ = 3; break;
    case QPrinter::DuplexNone: duplex_ = 1; break;
    // Any other duplex mode, such as automatic, leaves duplex_ unchanged.
    default: break;
    }
    colorMode_ = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
}

// --- Output ---------------------------------------------------------------

namespace {

constexpr int kPrinterError = 482;
constexpr int kInvalidPicture = 481;

QString& pdfPath()
{
    static QString path;
    return path;
}

// 20 twips per point, so 612 points is 12240 twips.
int toTwips(double points)
{
    return int(rt::roundHalfEven(points * 20.0));
}

[[noreturn]] void printerError()
{
    throw RuntimeError(kPrinterError, QString::fromLatin1(kSource), QStringLiteral("Printer error"));
}

// The PDF writer reports no failed write: a document it finished is whole
// when it ends with its trailer and the cross-reference table the trailer
// points to is where it says.
bool pdfWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size < 32 || !file.seek(std::max<qint64>(0, size - 1024))) return false;
    const QByteArray tail = file.readAll().trimmed();
    if (!tail.endsWith("%%EOF")) return false;
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) return false;
    bool ok = false;
    // The offset lies between "startxref" (9 characters) and the final "%%EOF" (5 characters); for
    // a tail ending "startxref\n1234\n%%EOF" it reads 1234, which must point inside the file at
    // the word "xref".
    const qint64 xref = tail.mid(at + 9, tail.size() - 5 - (at + 9)).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= size || !file.seek(xref)) return false;
    return file.read(4) == "xref";
}

} // namespace

struct Printer::Document {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    double textY = 0; // device pixels below the top of the drawable area
    // A PDF document is made in a work file and goes under its name only
    // once it is whole (endDoc); a document thrown away or failed leaves
    // nothing there, and a file there before stays as it was.
    std::unique_ptr<sys::WorkFiles::TempFile> work;
    std::unique_ptr<sys::FileReplacement> target;
};

int Printer::ScaleWidth() const
{
    // A throwaway QPrinter gets the current settings, so the area is known without starting a
    // document.
    QPrinter qp(QPrinter::HighResolution);
    applyTo(qp);
    return toTwips(qp.pageLayout().paintRect(QPageLayout::Point).width());
}

int Printer::ScaleHeight() const
{
    QPrinter qp(QPrinter::HighResolution);
    applyTo(qp);
    return toTwips(qp.pageLayout().paintRect(QPageLayout::Point).height());
}

Printer::Document& Printer::document()
{
    // Later outputs reuse the open document; only the first one applies the settings.
    if (doc_) return *doc_;
    auto doc = std::make_shared<Document>();
    applyTo(doc->printer);
    if (doc->printer.outputFormat() == QPrinter::PdfFormat) {
        if (pdfPath().isEmpty()) printerError();
        // A file that cannot be made there fails now, before anything is printed.
        doc->target = std::make_unique<sys::FileReplacement>(pdfPath());
        doc->work = std::make_unique<sys::WorkFiles::TempFile>(QStringLiteral(".pdf"));
        if (!doc->target->isOpen() || !doc->work->ok()) printerError();
        doc->printer.setOutputFileName(doc->work->path());
    }
    if (!doc->painter.begin(&doc->printer)) printerError();
    // The previous document's record is dropped only once a new one has really started.
    outputs_.clear();
    doc_ = std::move(doc);
    return *doc_;
}

void Printer::paintPicture(const gdi::Picture& picture, float x, float y, float width, float height)
{
    // A non-bitmap picture raises 481 before a document is started, so a bad call leaves nothing
    // open.
    if (picture.Type() != gdi::Picture::BitmapType)
        throw RuntimeError(kInvalidPicture, QString::fromLatin1(kSource), QStringLiteral("Invalid picture"));
    Document& d = document();
    // Converts twips to device pixels: at 1200 dpi k is 1200/1440, so a 1440-twip width becomes
    // 1200 pixels.
    const double k = d.printer.resolution() / 1440.0;
    d.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    d.painter.drawImage(QRectF(x * k, y * k, width * k, height * k), picture.image());
    outputs_.push_back({Output::Kind::Picture, QString(), QRectF(x, y, width, height)});
}

void Printer::print(const QString& text)
{
    Document& d = document();
    const QFontMetricsF fm(d.painter.font(), &d.printer);
    // Each line is drawn at the left edge with its baseline one ascent below textY, and the next
    // line starts one font height lower; newPage puts textY back to 0.
    d.painter.drawText(QPointF(0, d.textY + fm.ascent()), text);
    d.textY += fm.height();
    outputs_.push_back({Output::Kind::Text, text, {}});
}

void Printer::newPage()
{
    Document& d = document();
    d.printer.newPage();
    d.textY = 0;
    outputs_.push_back({Output::Kind::NewPage, QString(), {}});
}

void Printer::endDoc()
{
    if (!doc_) return;
    // doc_ is emptied first, so the document counts as ended even when sending it fails below.
    const std::shared_ptr<Document> doc = std::move(doc_);
    bool sent = doc->painter.end();
    if (sent && doc->target) {
        // The whole PDF, copied under its name in pieces.
        QFile work(doc->work->path());
        sent = pdfWhole(doc->work->path()) && work.open(QIODevice::ReadOnly);
        while (sent && !work.atEnd()) {
            // Read in 4 MiB pieces (4 << 20 bytes); an empty read before the end counts as a
            // failed write.
            const QByteArray piece = work.read(qint64(4) << 20);
            sent = !piece.isEmpty() && doc->target->write(piece);
        }
        // Nothing appears under the target name unless commit reports Written.
        sent = sent && doc->target->commit() == sys::WriteStatus::Written;
    }
    if (!sent) {
        // A failed send is logged as KillDoc before error 482 is raised, so outputs() ends with
        // it.
        outputs_.push_back({Output::Kind::KillDoc, QString(), {}});
        printerError();
    }
    outputs_.push_back({Output::Kind::EndDoc, QString(), {}});
}

void Printer::killDoc()
{
    if (!doc_) return;
    // Aborting before ending the painter discards the job instead of sending it; no error is
    // raised either way.
    doc_->printer.abort();
    doc_->painter.end();
    doc_.reset();
    outputs_.push_back({Output::Kind::KillDoc, QString(), {}});
}

void Printer::setPdfOutput(const QString& path)
{
    // One path for every Printer object in the process.
    pdfPath() = path;
}

QString Printer::pdfOutput()
{
    return pdfPath();
}

QStringList Printer::printers()
{
    if (testNames()) return *testNames();
    return QPrinterInfo::availablePrinterNames();
}

QString Printer::defaultDeviceName()
{
    // Under test names the first one is the default, or "No printer" for an empty list.
    if (testNames()) return testNames()->isEmpty() ? QStringLiteral("No printer") : testNames()->first();
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    const QStringList all = QPrinterInfo::availablePrinterNames();
    return all.isEmpty() ? QStringLiteral("No printer") : all.first();
}

namespace {

std::unique_ptr<Printer>& currentSlot()
{
    static std::unique_ptr<Printer> p;
    return p;
}

} // namespace

Printer& Printer::current()
{
    auto& p = currentSlot();
    // Built on first use from the default device.
    if (!p) p = std::make_unique<Printer>();
    return *p;
}

void Printer::setCurrent(const QString& deviceName)
{
    // The previous Printer object is destroyed, so a reference obtained earlier from current() no
    // longer refers to a live object.
    currentSlot() = std::make_unique<Printer>(deviceName);
}

void Printer::setPrinterNamesForTests(std::optional<QStringList> names)
{
    testNames() = std::move(names);
    // Dropping the current printer makes the next current() build one from the new names.
    currentSlot().reset();
}

}
