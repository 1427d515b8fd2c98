#pragma once
// The program's printer: a device name and the settings the print and page
// set-up dialogs hand over (orientation, paper, copies, duplex, quality,
// colour mode, bin), with the old printer settings' codes. Setting a value
// the printer cannot take raises run-time error 380 and keeps the old one.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace platform::gdi {
class Picture;
}

namespace platform {

class Printer {
public:
    // The system's default printer.
    Printer();
    // The named printer with its own defaults.
    explicit Printer(const QString& deviceName);

    QString DeviceName() const { return device_; }
    // Switches the settings to another device; used by the print dialog.
    void setDevice(const QString& deviceName) { device_ = deviceName; }

    // 1 portrait, 2 landscape.
    short Orientation() const { return orientation_; }
    void SetOrientation(short v);
    // Paper size codes (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, ...).
    short PaperSize() const { return paperSize_; }
    void SetPaperSize(short v);
    short Copies() const { return copies_; }
    void SetCopies(short v);
    // 1 one-sided, 2 flipped on the long edge, 3 on the short edge.
    short Duplex() const { return duplex_; }
    void SetDuplex(short v);
    // -1 draft, -2 low, -3 medium, -4 high, or dots per inch.
    short PrintQuality() const { return printQuality_; }
    void SetPrintQuality(short v);
    // 1 monochrome, 2 colour.
    short ColorMode() const { return colorMode_; }
    void SetColorMode(short v);
    // Paper bin code (1 upper ... 7 automatic ...).
    short PaperBin() const { return paperBin_; }
    void SetPaperBin(short v);

    // Paper width and height in twips, as turned by the orientation.
    int Width() const;
    int Height() const;

    // Puts the settings into a Qt printer (the device when the system knows
    // it, else PDF output) and reads them back from one.
    void applyTo(QPrinter& printer) const;
    void takeFrom(const QPrinter& printer);

    // The area the printer can draw on, in twips: its scale width and height.
    // Output coordinates start at that area's top-left corner.
    int ScaleWidth() const;
    int ScaleHeight() const;

    // Output. The first output starts the document with the current settings;
    // endDoc sends it, killDoc throws it away. Without a known device the
    // document goes to the PDF file set by setPdfOutput, and appears under
    // that name only once the whole of it was written; when that cannot be
    // (there at the first output, or for any write up to endDoc), error 482
    // is raised and nothing is left under the name.
    void paintPicture(const gdi::Picture& picture, float x, float y, float width, float height);
    void print(const QString& text);
    void newPage();
    void endDoc();
    void killDoc();
    bool printing() const { return doc_ != nullptr; }

    // What the last document received, in order (kept after endDoc).
    struct Output {
        enum class Kind { Text, Picture, NewPage, EndDoc, KillDoc };
        Kind kind = Kind::Text;
        QString text;
        QRectF rect; // Picture: x, y, width, height in twips
    };
    const std::vector<Output>& outputs() const { return outputs_; }

    // Where documents go when no printer device is known (PDF).
    static void setPdfOutput(const QString& path);
    static QString pdfOutput();

    // The device names of the installed printers.
    static QStringList printers();
    // The system's default printer's name; "No printer" when there is none.
    static QString defaultDeviceName();
    // The program's current printer, first the default one.
    static Printer& current();
    // Makes the named printer current, with its own defaults.
    static void setCurrent(const QString& deviceName);
    // Replaces the installed printers' names (tests); nullopt asks the system again.
    static void setPrinterNamesForTests(std::optional<QStringList> names);

private:
    QString device_;
    short orientation_ = 1;
    short paperSize_ = 9;
    short copies_ = 1;
    short duplex_ = 1;
    short printQuality_ = -4;
    short colorMode_ = 2;
    short paperBin_ = 7;

    struct Document;
    std::shared_ptr<Document> doc_;
    std::vector<Output> outputs_;
    Document& document();
};

}
