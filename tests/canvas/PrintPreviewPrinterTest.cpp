// The printer's output calls, printed to a PDF file as a machine without a
// printer does.
#include "platform/gdi/Picture.h"
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using platform::Printer;
using platform::RuntimeError;
using platform::gdi::Picture;
using Kind = Printer::Output::Kind;

namespace {

// The fixture gives each test a fresh temporary folder, an empty printer-name list and doc.pdf in
// that folder as the output. Both are static Printer settings shared by every instance, so
// TearDown clears them again.
class PrinterOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Printer::setPrinterNamesForTests(QStringList());
        pdf = dir.filePath(QStringLiteral("doc.pdf"));
        Printer::setPdfOutput(pdf);
    }
    void TearDown() override
    {
        Printer::setPdfOutput(QString());
        Printer::setPrinterNamesForTests(std::nullopt);
    }
    static Picture square()
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        return Picture::fromImage(img);
    }
    // Returns the number of a RuntimeError thrown by f, or 0 if f returns normally. Other
    // exception types pass through.
    int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number;
        }
        return 0;
    }

    QTemporaryDir dir;
    QString pdf;
};

} // namespace

TEST_F(PrinterOutputTest, FirstOutputStartsTheDocumentAndEndDocWritesIt)
{
    Printer p;
    EXPECT_FALSE(p.printing());
    p.print(QStringLiteral("first"));
    EXPECT_TRUE(p.printing());
    p.paintPicture(square(), 1440, 720, 2880, 1440);
    p.newPage();
    p.print(QStringLiteral("second"));
    p.endDoc();
    EXPECT_FALSE(p.printing());

    // Every output call is recorded in order, including EndDoc.
    const std::vector<Kind> kinds = {Kind::Text, Kind::Picture, Kind::NewPage, Kind::Text, Kind::EndDoc};
    ASSERT_EQ(p.outputs().size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(p.outputs()[i].kind, kinds[i]) << i;
    EXPECT_EQ(p.outputs()[1].rect, QRectF(1440, 720, 2880, 1440));

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // newPage between the two texts splits the document into two pages.
    EXPECT_TRUE(bytes.contains("/Count 2")); // two pages

    // A second document starts afresh.
    p.print(QStringLiteral("again"));
    // After endDoc, the next print opens a new document, so the list holds only its own text.
    EXPECT_EQ(p.outputs().size(), 1u);
    p.killDoc();
    EXPECT_FALSE(p.printing());
    EXPECT_EQ(p.outputs().back().kind, Kind::KillDoc);
}

TEST_F(PrinterOutputTest, PageAreaFollowsOrientationWithinThePaper)
{
    Printer p;
    p.SetPaperSize(9);
    // The page area must fit inside the paper, and switching to orientation 2 swaps which side is
    // longer.
    const int portraitW = p.ScaleWidth(), portraitH = p.ScaleHeight();
    EXPECT_GT(portraitW, 0);
    EXPECT_LE(portraitW, p.Width());
    EXPECT_LE(portraitH, p.Height());
    EXPECT_LT(portraitW, portraitH);
    p.SetOrientation(2);
    EXPECT_GT(p.ScaleWidth(), p.ScaleHeight());
    EXPECT_LE(p.ScaleWidth(), p.Width());
}

TEST_F(PrinterOutputTest, FailuresRaiseErrorsAndLeaveNoDocumentOpen)
{
    Printer p;
    // An empty Picture is refused with 481 before any document is opened.
    EXPECT_EQ(errorOf([&] { p.paintPicture(Picture(), 0, 0, 100, 100); }), 481);
    EXPECT_FALSE(p.printing());

    Printer::setPdfOutput(QString());
    // Both a cleared PDF path and one whose folder does not exist give 482.
    EXPECT_EQ(errorOf([&] { p.print(QStringLiteral("x")); }), 482);
    Printer::setPdfOutput(dir.filePath(QStringLiteral("no/such/folder/doc.pdf")));
    EXPECT_EQ(errorOf([&] { p.newPage(); }), 482);
    EXPECT_FALSE(p.printing());
    // Ending or killing without a document does nothing.
    p.endDoc();
    p.killDoc();
    // None of the failed calls recorded anything, so there is nothing to end or kill.
    EXPECT_TRUE(p.outputs().empty());
}
