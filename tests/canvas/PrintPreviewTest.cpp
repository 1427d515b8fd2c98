// The print preview driven as the user drives it: real widgets, real mouse
// events, printing to a PDF file through the printer's fallback.
#include "canvas/PrintPreview.h"
#include "model/Document.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::Printer;
using platform::Surface;
using platform::gdi::Picture;
using platform::testing::ScriptedDialogs;
using platform::testing::ScriptedPrompter;

namespace {

// How the style sees a horizontal scroll bar, to find its parts.
QStyleOptionSlider optionOf(QScrollBar* bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Horizontal;
    opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return opt;
}

// Where a part of a horizontal scroll bar (its arrow, trough or thumb) lies.
QPoint centreOf(QScrollBar* bar, QStyle::SubControl part)
{
    const QStyleOptionSlider opt = optionOf(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

// A picture whose top half is red and bottom half blue, so flips show.
Picture twoTone(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor(255, 0, 0));
    return Picture::fromImage(img);
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Printer::setPrinterNamesForTests(QStringList());
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        Printer::setPdfOutput(pdf);
        Document::PrinterOrientation = 0;
    }
    void TearDown() override
    {
        Printer::setPdfOutput(QString());
        Printer::setPrinterNamesForTests(std::nullopt);
    }

    void open(int w, int h)
    {
        form.prepare(twoTone(w, h));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    Surface* pic() { return form.findChild<Surface*>(QStringLiteral("pic")); }
    Surface* paper() { return form.findChild<Surface*>(QStringLiteral("picPaper")); }
    QScrollBar* bar() { return form.findChild<QScrollBar*>(QStringLiteral("scrPercent")); }
    QString labWH() { return form.findChild<QLabel*>(QStringLiteral("LabWH"))->text(); }
    void click(const char* name) { QTest::mouseClick(form.findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton); }

    void mouse(QEvent::Type type, QPoint local, Qt::MouseButtons held)
    {
        Surface* target = pic();
        QMouseEvent ev(type, QPointF(local), target->mapToGlobal(QPointF(local)),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &ev);
    }

    QTemporaryDir dir;
    QString pdf;
    ScriptedDialogs dialogs;
    ScriptedPrompter prompter; // strict: an unexpected message fails the run
    PrintPreview form;
};

} // namespace

TEST_F(PrintPreviewTest, OpensAndFitsPictureToPaperAndScale)
{
    struct Case {
        int w, h;
        const char* paper; // option clicked after opening, or nullptr
        int percent;
        short orientation;
        QSize sheet, shown;
        QPoint at; // centred on the sheet, one pixel up and left, halves to even
        const char* label;
    };
    const Case cases[] = {
        {794, 1123, nullptr, 100, 1, {210, 297}, {210, 297}, {-1, -1}, "21.0 by 29.7 cm"},
        {794, 1123, "optPaperSize1", 100, 1, {216, 279}, {197, 279}, {9, -1}, "7.8 by 11.0 \""},
        {150, 100, nullptr, 100, 2, {297, 210}, {150, 100}, {73, 54}, "15.0 by 10.0 cm"},
        {150, 100, nullptr, 190, 2, {297, 210}, {285, 190}, {5, 9}, "28.5 by 19.0 cm"},
        {250, 280, nullptr, 100, 1, {210, 297}, {210, 235}, {-1, 30}, "21.0 by 23.5 cm"},
        // Fitted by the smaller ratio: the whole picture stays on the sheet.
        {400, 350, nullptr, 100, 2, {297, 210}, {240, 210}, {27, -1}, "24.0 by 21.0 cm"},
        {400, 400, nullptr, 100, 1, {210, 297}, {210, 210}, {-1, 43}, "21.0 by 21.0 cm"},
        {100, 100, nullptr, 50, 1, {210, 297}, {50, 50}, {79, 123}, "5.0 by 5.0 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << (c.paper ? c.paper : "A4") << " " << c.percent);
        form.prepare(twoTone(c.w, c.h));
        if (c.paper) click(c.paper);
        bar()->setValue(c.percent);
        EXPECT_EQ(Document::PrinterOrientation, c.orientation);
        EXPECT_EQ(paper()->size(), c.sheet);
        EXPECT_EQ(pic()->size(), c.shown);
        EXPECT_EQ(pic()->pos(), c.at);
        EXPECT_EQ(labWH(), QString::fromLatin1(c.label));
        EXPECT_EQ(form.ScalePercent(), c.percent);
    }
}

TEST_F(PrintPreviewTest, OrientationAndPaperOptionsLayTheSheetOut)
{
    open(794, 1123);
    click("optOrient1");
    EXPECT_EQ(Document::PrinterOrientation, 2);
    EXPECT_EQ(paper()->size(), QSize(297, 210));
    // The tall picture is fitted to the sheet's height.
    EXPECT_EQ(pic()->size(), QSize(148, 210));
    click("optPaperSize1");
    EXPECT_EQ(paper()->size(), QSize(279, 216));
    EXPECT_EQ(form.PaperIndex(), 1);
    click("optOrient0");
    EXPECT_EQ(Document::PrinterOrientation, 1);
    EXPECT_EQ(paper()->size(), QSize(216, 279));
    EXPECT_EQ(pic()->size(), QSize(197, 279));
}

TEST_F(PrintPreviewTest, AClickOnAnOptionSelectsItInANarrowOrAWideFont)
{
    // Only an option's circle and text answer a click: with a narrow font the
    // middle of a box wider than its text was dead. A wide font must not push
    // an orientation option under the page picture beside it either.
    const QFont before = QApplication::font();
    for (const int pixels : {7, 26}) {
        SCOPED_TRACE(testing::Message() << pixels << " px");
        QFont font = before;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        {
            PrintPreview preview;
            preview.prepare(twoTone(794, 1123));
            preview.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
            const QWidget* picture = preview.findChild<QLabel*>(QStringLiteral("imgPrinterOrien"));
            for (const char* name : {"optPaperSize1", "optOrient1", "optPaperSize0", "optOrient0"}) {
                auto* option = preview.findChild<QRadioButton*>(QString::fromLatin1(name));
                QTest::mouseClick(option, Qt::LeftButton);
                EXPECT_TRUE(option->isChecked()) << name;
                if (option->parentWidget() == picture->parentWidget()) {
                    EXPECT_FALSE(option->geometry().intersects(picture->geometry())) << name;
                }
            }
            EXPECT_EQ(preview.PaperIndex(), 0);
            EXPECT_EQ(Document::PrinterOrientation, 1);
        }
        QApplication::setFont(before);
    }
}

TEST_F(PrintPreviewTest, ScaleTooBigIsRefusedAndReturnsToFullSize)
{
    open(150, 100);
    prompter.answer(platform::mb::OK);
    bar()->setValue(200);
    QCoreApplication::processEvents(); // the message follows the change's own event
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, QStringLiteral("Too big - reduce scaling   "));
    EXPECT_EQ(prompter.requests[0].style, platform::mb::Information);
    EXPECT_EQ(prompter.requests[0].title, QStringLiteral("Printing"));
    EXPECT_EQ(bar()->value(), 100);
    EXPECT_EQ(form.ScaleFactor(), 1.0f);
    EXPECT_EQ(pic()->size(), QSize(150, 100));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabPercent"))->text(), QStringLiteral(" 100 %"));
    EXPECT_EQ(labWH(), QStringLiteral("15.0 by 10.0 cm"));
}

TEST_F(PrintPreviewTest, OneActionOnTheScaleBarBringsOneMessageAndLeavesTheBarStill)
{
    // A page that fills the sheet: every scale above 100 % is refused. Real
    // message boxes: a modal box takes the mouse release the bar waits for,
    // so the user's release reaches the bar only after the boxes are gone. A
    // helper answers each box with OK, and should boxes keep coming, ends the
    // bar's press itself so that the test ends.
    platform::Prompter::install(nullptr);
    struct RestoreScripted {
        ScriptedPrompter* p;
        ~RestoreScripted() { platform::Prompter::install(p); }
    } restore{&prompter};

    enum class Act { ArrowClick, TroughClick, ThumbDrag, EndKey };
    struct Case {
        const char* what;
        Act act;
    };
    const Case cases[] = {
        {"a click on the right arrow", Act::ArrowClick},
        {"a click in the trough", Act::TroughClick},
        {"a drag of the thumb", Act::ThumbDrag},
        {"the End key", Act::EndKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(794, 1123);
        ASSERT_EQ(pic()->size(), QSize(210, 297));
        QScrollBar* scale = bar();
        const QPoint arrow = centreOf(scale, QStyle::SC_ScrollBarAddLine);
        const QPoint trough = centreOf(scale, QStyle::SC_ScrollBarAddPage);
        const QPoint thumb = centreOf(scale, QStyle::SC_ScrollBarSlider);
        const QStyleOptionSlider opt = optionOf(scale);
        ASSERT_EQ(scale->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, trough, scale),
                  QStyle::SC_ScrollBarAddPage);

        QStringList shown;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            shown << box->text();
            if (shown.size() > 3) {
                ADD_FAILURE() << "message boxes keep coming";
                scale->hide(); // stops the bar's repeat
                scale->show();
            }
            box->button(QMessageBox::Ok)->click();
        });
        answerer.start(20);

        switch (c.act) {
        case Act::ArrowClick:
            QTest::mousePress(scale, Qt::LeftButton, {}, arrow);
            break;
        case Act::TroughClick:
            QTest::mousePress(scale, Qt::LeftButton, {}, trough);
            break;
        case Act::ThumbDrag:
            QTest::mousePress(scale, Qt::LeftButton, {}, thumb);
            QTest::mouseMove(scale, thumb + QPoint(20, 0));
            break;
        case Act::EndKey:
            scale->setFocus();
            QTest::keyClick(scale, Qt::Key_End);
            break;
        }
        // The first box, then well past the bar's repeat delay for any that may follow.
        for (int i = 0; i < 500 && shown.isEmpty(); ++i) QTest::qWait(20);
        QTest::qWait(900);
        if (c.act != Act::EndKey) QTest::mouseRelease(scale, Qt::LeftButton, {}, arrow);

        EXPECT_EQ(shown, QStringList{QStringLiteral("Too big - reduce scaling   ")});
        EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
        EXPECT_EQ(scale->value(), 100);
        EXPECT_FALSE(scale->isSliderDown());
        EXPECT_EQ(form.ScaleFactor(), 1.0f);
        EXPECT_EQ(pic()->size(), QSize(210, 297));
        // The bar answers the next click as usual: down is allowed.
        QTest::mouseClick(scale, Qt::LeftButton, {}, centreOf(scale, QStyle::SC_ScrollBarSubLine));
        EXPECT_EQ(scale->value(), 99);
        EXPECT_EQ(shown.size(), 1);
        answerer.stop();
        form.hide();
    }
}

TEST_F(PrintPreviewTest, DraggingKeepsThePictureInsideTheSheet)
{
    open(100, 80); // landscape A4, kept at its own size
    ASSERT_EQ(paper()->size(), QSize(297, 210));
    ASSERT_EQ(pic()->pos(), QPoint(97, 64));

    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(form.Dragging());
    mouse(QEvent::MouseMove, {30, 25}, Qt::LeftButton);
    EXPECT_EQ(pic()->pos(), QPoint(117, 79));
    // Past the left and top edges it stops 5 pixels inside.
    mouse(QEvent::MouseMove, {-200, -300}, Qt::LeftButton);
    EXPECT_EQ(pic()->pos(), QPoint(5, 5));
    // Within 5 pixels of the right edge the move is ignored, both coordinates with it.
    mouse(QEvent::MouseMove, {197, 20}, Qt::LeftButton); // right edge at 292
    EXPECT_EQ(pic()->pos(), QPoint(5, 5));
    mouse(QEvent::MouseMove, {196, 20}, Qt::LeftButton);
    EXPECT_EQ(pic()->pos(), QPoint(191, 15));
    mouse(QEvent::MouseMove, {10, 130}, Qt::LeftButton); // bottom edge at 205
    EXPECT_EQ(pic()->pos(), QPoint(191, 15));
    mouse(QEvent::MouseButtonRelease, {10, 20}, Qt::NoButton);
    EXPECT_FALSE(form.Dragging());
    mouse(QEvent::MouseMove, {40, 40}, Qt::NoButton);
    EXPECT_EQ(pic()->pos(), QPoint(191, 15));

    // A new scale puts the picture back in the middle.
    bar()->setValue(110);
    EXPECT_EQ(pic()->size(), QSize(110, 88));
    EXPECT_EQ(pic()->pos(), QPoint(93, 60));
}

TEST_F(PrintPreviewTest, PicturesAreShownUprightAndGrabbedBottomUp)
{
    open(3, 2);
    const PrintPixelHeader& hd = form.PixelHeader();
    EXPECT_EQ(hd.biSize, 40);
    EXPECT_EQ(hd.biWidth, 3);
    EXPECT_EQ(hd.biHeight, 2);
    EXPECT_EQ(hd.biPlanes, 1);
    EXPECT_EQ(hd.biBitCount, 32);
    EXPECT_EQ(hd.biSizeImage, 24);
    ASSERT_EQ(form.PixelData().size(), 24u);
    // The first row stored is the picture's bottom one (blue), bytes B, G, R.
    EXPECT_EQ(form.PixelData()[0], 255);
    EXPECT_EQ(form.PixelData()[2], 0);
    EXPECT_EQ(form.PixelData()[12 + 2], 255);

    form.prepare(twoTone(400, 600));
    const QImage shown = pic()->image();
    ASSERT_EQ(shown.size(), QSize(198, 297));
    EXPECT_EQ(shown.pixelColor(99, 20), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(99, 280), QColor(0, 0, 255));
}

TEST_F(PrintPreviewTest, RulersTickEveryUnitWithLongerFifths)
{
    open(80, 100); // portrait A4
    const QRect sheet = paper()->geometry();
    EXPECT_FLOAT_EQ(form.PixelsPerUnitX(), 10.0f);
    EXPECT_FLOAT_EQ(form.PixelsPerUnitY(), 10.0f);
    int left = 0, top = 0;
    for (const QLine& t : form.rulerTicks()) {
        const bool vertical = t.x1() == t.x2();
        const int length = (vertical ? t.dy() : t.dx()) + 1;
        const int unit = vertical ? (t.x1() - sheet.left()) / 10 : (t.y1() - sheet.top()) / 10;
        EXPECT_EQ(length, unit % 5 == 0 ? 10 : 6);
        if (vertical) {
            ++top;
            EXPECT_EQ(t.y2(), sheet.top() - 1);
        } else {
            ++left;
            EXPECT_EQ(t.x2(), sheet.left() - 1);
        }
    }
    EXPECT_EQ(left, 30); // 0 to 29 cm down a 29.7 cm sheet
    EXPECT_EQ(top, 22);  // 0 to 21 cm across
    // They are drawn in red on the window, beside the sheet.
    const QImage window = form.grab().toImage();
    EXPECT_EQ(window.pixelColor(sheet.left() - 8, sheet.top() + 50), QColor(255, 0, 0));
    EXPECT_NE(window.pixelColor(sheet.left() - 8, sheet.top() + 60), QColor(255, 0, 0));

    click("optPaperSize1");
    click("optOrient1");
    EXPECT_NEAR(form.PixelsPerUnitX(), 279 / 11.0, 1e-4);
    EXPECT_NEAR(form.PixelsPerUnitY(), 216 / 8.5, 1e-4);
}

TEST_F(PrintPreviewTest, PrintsThePictureWhereThePreviewPlacesIt)
{
    open(794, 1123);
    bar()->setValue(50);
    ASSERT_EQ(pic()->size(), QSize(105, 148));
    // The user picks landscape in the print dialog; the preview's portrait wins.
    dialogs.answerPrinter(true, [](Printer& p) { p.SetOrientation(2); });
    click("cmdPrint");
    EXPECT_FALSE(form.Cancelled());
    form.printAfterPreview();

    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].orientation, 1);
    EXPECT_EQ(dialogs.requests[0].owner, &form);
    EXPECT_EQ(dialogs.requests[0].placement, platform::Placement::OnScreen);
    Printer& printer = Printer::current();
    EXPECT_EQ(printer.Orientation(), 1);
    const auto& out = printer.outputs();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Printer::Output::Kind::Text);
    EXPECT_EQ(out[0].text, QStringLiteral(" "));
    EXPECT_EQ(out[2].kind, Printer::Output::Kind::EndDoc);
    ASSERT_EQ(out[1].kind, Printer::Output::Kind::Picture);
    const double W = printer.ScaleWidth(), H = printer.ScaleHeight();
    const QRectF r = out[1].rect;
    EXPECT_NEAR(r.width(), W * 105 / 210, 0.5);
    EXPECT_NEAR(r.height(), H * 148 / 297, 0.5);
    EXPECT_NEAR(r.x(), W * pic()->x() / 210, 0.5);
    EXPECT_NEAR(r.y(), H * pic()->y() / 297, 0.5);

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(PrintPreviewTest, DraggedPlacementIsPrintedRelativeToThePageArea)
{
    open(100, 80);
    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {-100, -200}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton);
    ASSERT_EQ(pic()->pos(), QPoint(5, 5));
    dialogs.answerPrinter(true);
    click("cmdPrint");
    form.printAfterPreview();
    Printer& printer = Printer::current();
    ASSERT_EQ(printer.outputs().size(), 3u);
    const QRectF r = printer.outputs()[1].rect;
    // The landscape sheet stands for the landscape page area.
    EXPECT_EQ(printer.Orientation(), 2);
    EXPECT_NEAR(r.x(), printer.ScaleWidth() * 5.0 / 297, 0.5);
    EXPECT_NEAR(r.y(), printer.ScaleHeight() * 5.0 / 210, 0.5);
    EXPECT_NEAR(r.width(), printer.ScaleWidth() * 100.0 / 297, 0.5);
    EXPECT_NEAR(r.height(), printer.ScaleHeight() * 80.0 / 210, 0.5);
}

TEST_F(PrintPreviewTest, CancelledPrintDialogPrintsNothing)
{
    open(150, 100);
    dialogs.answerPrinter(false);
    click("cmdPrint");
    form.printAfterPreview();
    EXPECT_EQ(dialogs.requests.size(), 1);
    EXPECT_FALSE(Printer::current().printing());
    EXPECT_TRUE(Printer::current().outputs().empty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(form.Cancelled());
}

TEST_F(PrintPreviewTest, AFailedPrintIsReportedAndDiscarded)
{
    Printer::setPdfOutput(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    open(150, 100);
    dialogs.answerPrinter(true);
    prompter.answer(platform::mb::OK);
    click("cmdPrint");
    form.printAfterPreview();
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].title, QStringLiteral("Printing"));
    EXPECT_FALSE(Printer::current().printing());
}

TEST_F(PrintPreviewTest, ShowFormReportsHowThePreviewWasLeft)
{
    const auto pressLater = [this](const char* name) {
        QTimer::singleShot(0, &form, [this, name] { click(name); });
    };

    pressLater("cmdExit");
    EXPECT_TRUE(form.ShowForm(twoTone(150, 100)));
    EXPECT_TRUE(form.PixelData().empty());
    EXPECT_FALSE(form.isVisible());
    // The last orientation shown is kept after "Exit".
    EXPECT_EQ(Document::PrinterOrientation, 2);

    pressLater("cmdPrint");
    dialogs.answerPrinter(false);
    EXPECT_FALSE(form.ShowForm(twoTone(100, 150)));
    EXPECT_EQ(Document::PrinterOrientation, 1);

    QTimer::singleShot(0, &form, [this] { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_TRUE(form.ShowForm(twoTone(100, 150)));

    // No picture: nothing to preview, left as if by "Exit".
    EXPECT_TRUE(form.ShowForm(Picture()));
}

TEST_F(PrintPreviewTest, AScaleRefusedAgainBeforeTheMessageShowsIsToldOnce)
{
    // A drag of the scale's thumb whose moves come in together, before the
    // preview's next turn: each move past the sheet is refused, and the user
    // is told once.
    open(794, 1123); // the page fills the sheet: every scale above 100 % is refused
    QScrollBar* scale = bar();
    const QPoint thumb = centreOf(scale, QStyle::SC_ScrollBarSlider);
    const auto send = [scale](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent ev(type, QPointF(at), scale->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(scale, &ev);
    };
    prompter.strict = false; // a second message is counted, not fatal
    send(QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, thumb + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(scale->value(), 100);
    send(QEvent::MouseMove, thumb + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(scale->value(), 100);
    QCoreApplication::processEvents();
    send(QEvent::MouseButtonRelease, thumb, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();

    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests[0].text, QStringLiteral("Too big - reduce scaling   "));
    EXPECT_EQ(form.ScaleFactor(), 1.0f);
    EXPECT_EQ(pic()->size(), QSize(210, 297));
}
