/*
 * Builds a fixed-size modal dialog that shows the page picture on a mock sheet of paper, lets the
 * user pick paper, orientation and scale and drag the picture, then prints it where the sheet
 * shows it. ShowForm sets the order: prepare copies the picture into the hidden picIN surface and
 * stores its pixels bottom-up in PixelData_, exec runs the dialog, printAfterPreview sends the
 * placed picture to the current printer, and release drops the pixels. Each change of paper,
 * orientation or scale ends in optOrient_Click, which centres the sheet, fits and scales the
 * picture, redraws the ruler ticks and rewrites the size label. Ready_ keeps the option handlers
 * idle while prepare checks the radio buttons.
 */
#include "canvas/PrintPreview.h"

#include "model/Document.h"
#include "platform/Runtime.h"
#include "platform/dlg/Dialogs.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Surface.h"
#include "services/CommonDialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt = platform::rt;
using platform::Surface;

namespace {

constexpr std::uint32_t kSrcCopy = 0xCC0020;
constexpr short kPixels = 3;
constexpr int kMargin = 5; // the picture keeps this far inside the sheet when dragged

// Rounds with rt::roundHalfEven and clamps to ±1e9 so the conversion to int cannot overflow; a NaN
// or infinite value gives 0.
int whole(double v)
{
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(rt::roundHalfEven(v), -1.0e9, 1.0e9));
}

// A box outline 2 pixels wide, drawn in colour through the WindowText palette role; mouse events
// pass through it to whatever lies beneath.
QFrame* borderFrame(QWidget* parent, const char* name, const QColor& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(2);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = f->palette();
    pal.setColor(QPalette::WindowText, colour);
    f->setPalette(pal);
    return f;
}

// An option answers a click on its circle or its text only, not on the
// blank rest of its box: sized to its text in the font it has (within the
// room it is given), the whole option takes the click.
void fitToText(QRadioButton* option, int room)
{
    // Only the width changes; the height stays as the caller's setGeometry left it.
    option->resize(std::min(option->sizeHint().width(), room), option->height());
}

// Ends a scroll bar's mouse press as a release would: its repeat stops and a
// drag of its thumb ends. Nothing happens when no press is going on.
void endPress(QScrollBar& bar)
{
    // The release is placed at (-1,-1), outside the bar, so it lands on none of its arrows, trough
    // or thumb.
    const QPointF outside(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, bar.mapToGlobal(outside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &release);
}

// A white page with a black border and a line every 4 pixels, 3 pixels in from each side; a 24x32
// icon gets 7 lines, at y = 4 to 28.
QPixmap pageIcon(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w - 1, h - 1);
    for (int y = 4; y < h - 3; y += 4) p.drawLine(3, y, w - 4, y);
    return pm;
}

} // namespace

// The sheet surface picPaper holds pic, the picture the user drags, while the hidden picIN keeps
// the picture at its own size as the source for the scaled copies and the print.
PrintPreview::PrintPreview(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral(" Print"));
    setModal(true);
    setFixedSize(560, 390);

    // The shadow's rectangle is the desk the sheet is centred on in optOrient_Click and is filled
    // grey in paintEvent; the white edge sits 2 pixels outside it on every side.
    PaperEdge = borderFrame(this, "PaperEdge", Qt::white);
    PaperEdge->setGeometry(18, 18, 334, 334);
    PaperShadow = borderFrame(this, "PaperShadow", QColor(128, 128, 128));
    PaperShadow->setGeometry(20, 20, 330, 330);

    picPaper = new Surface(this);
    picPaper->setObjectName(QStringLiteral("picPaper"));
    picPaper->SetScaleMode(kPixels);
    picPaper->SetAutoRedraw(true);
    picPaper->SetBackColor(platform::sys::syscolor::WindowBackground);
    // optOrient_Click replaces this geometry, sizing the sheet at one pixel per millimetre and
    // centring it on the shadow's rectangle.
    picPaper->setGeometry(20, 20, 210, 297);

    pic = new Surface(picPaper);
    pic->setObjectName(QStringLiteral("pic"));
    pic->SetScaleMode(kPixels);
    pic->SetAutoRedraw(true);
    pic->SetMousePointer(15);
    connect(pic, &Surface::MouseDown, this, &PrintPreview::pic_MouseDown);
    connect(pic, &Surface::MouseMove, this, &PrintPreview::pic_MouseMove);
    connect(pic, &Surface::MouseUp, this, &PrintPreview::pic_MouseUp);

    picIN = new Surface(this);
    picIN->setObjectName(QStringLiteral("picIN"));
    picIN->SetScaleMode(kPixels);
    picIN->SetAutoRedraw(true);
    picIN->hide();
    // The pictures are moved with the mouse only. Given the keyboard, the
    // first of them would take it as the preview opens and swallow every key,
    // Escape and Enter with them.
    for (Surface* picture : {picPaper, pic, picIN}) picture->setFocusPolicy(Qt::NoFocus);

    LabelMoveHint = new QLabel(QStringLiteral("The image can be moved with the mouse"), this);
    LabelMoveHint->setObjectName(QStringLiteral("LabelMoveHint"));
    LabelMoveHint->setGeometry(20, 358, 330, 20);

    FrameSize = new QGroupBox(QStringLiteral("Size"), this);
    FrameSize->setObjectName(QStringLiteral("FrameSize"));
    FrameSize->setGeometry(366, 14, 180, 110);
    LabWH = new QLabel(QStringLiteral("W x H"), FrameSize);
    LabWH->setObjectName(QStringLiteral("LabWH"));
    LabWH->setGeometry(10, 22, 160, 18);
    LabelScale = new QLabel(QStringLiteral("Scale"), FrameSize);
    LabelScale->setObjectName(QStringLiteral("LabelScale"));
    LabelScale->setGeometry(10, 48, 60, 18);
    LabPercent = new QLabel(QStringLiteral("%"), FrameSize);
    LabPercent->setObjectName(QStringLiteral("LabPercent"));
    LabPercent->setGeometry(80, 48, 90, 18);
    scrPercent = new QScrollBar(Qt::Horizontal, FrameSize);
    scrPercent->setObjectName(QStringLiteral("scrPercent"));
    scrPercent->setGeometry(10, 74, 160, 18);
    // From 10 to 400 per cent; a press in the trough steps by 10, and prepare later brings the
    // value to 100.
    scrPercent->setRange(10, 400);
    scrPercent->setPageStep(10);
    scrPercent->setValue(10);
    // Runs while the thumb is dragged too.
    connect(scrPercent, &QScrollBar::valueChanged, this, [this] { scrPercent_Change(); });

    FrameOrientation = new QGroupBox(QStringLiteral("Orientation"), this);
    FrameOrientation->setObjectName(QStringLiteral("FrameOrientation"));
    FrameOrientation->setGeometry(366, 132, 180, 90);
    const char* orientCaptions[] = {"Portrait", "Landscape"};
    for (int i = 0; i < 2; ++i) {
        optOrient[i] = new QRadioButton(QString::fromLatin1(orientCaptions[i]), FrameOrientation);
        optOrient[i]->setObjectName(QStringLiteral("optOrient%1").arg(i));
        optOrient[i]->setGeometry(10, 24 + 28 * i, 100, 22);
        fitToText(optOrient[i], 110); // clear of the page picture beside it
        // Only the button being turned on reacts, so one change of option runs its handler once,
        // not again for the button turned off.
        connect(optOrient[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optOrient_Click(i);
        });
    }
    // Index 0 is the upright page for portrait, index 1 the wide one for landscape, matching
    // optOrient's indices.
    imgPage = {pageIcon(24, 32), pageIcon(32, 24)};
    imgPrinterOrien = new QLabel(FrameOrientation);
    imgPrinterOrien->setObjectName(QStringLiteral("imgPrinterOrien"));
    imgPrinterOrien->setGeometry(126, 28, 40, 40);
    imgPrinterOrien->setAlignment(Qt::AlignCenter);

    FramePaper = new QGroupBox(QStringLiteral("Paper size"), this);
    FramePaper->setObjectName(QStringLiteral("FramePaper"));
    FramePaper->setGeometry(366, 230, 180, 80);
    const char* paperCaptions[] = {"A4", "8.5 x 11\""};
    for (int i = 0; i < 2; ++i) {
        optPaperSize[i] = new QRadioButton(QString::fromLatin1(paperCaptions[i]), FramePaper);
        optPaperSize[i]->setObjectName(QStringLiteral("optPaperSize%1").arg(i));
        optPaperSize[i]->setGeometry(10, 22 + 26 * i, 150, 22);
        fitToText(optPaperSize[i], 160);
        connect(optPaperSize[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optPaperSize_Click(i);
        });
    }

    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(366, 324, 86, 28);
    cmdPrint->setDefault(true);
    connect(cmdPrint, &QPushButton::clicked, this, &PrintPreview::cmdPrint_Click);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(460, 324, 86, 28);
    connect(cmdExit, &QPushButton::clicked, this, &PrintPreview::cmdExit_Click);
    // The keyboard starts on "Print": Enter prints, Escape leaves, Tab goes round the controls.
    cmdPrint->setFocus();

    platform::centreWhenShown(this, nullptr, platform::Placement::OnScreen);
}

PrintPreview::~PrintPreview() = default;

bool PrintPreview::ShowForm(const platform::gdi::Picture& cPic)
{
    if (cPic.pixelSize().isEmpty()) {
        // Nothing to place on the sheet: leave as if "Exit" was chosen.
        Cancelled_ = true;
        release();
        return Cancelled_;
    }
    // prepare must come before exec, since it fills the pixels and lays out the sheet the dialog
    // shows; release runs whichever button closed the dialog, so the pixels are not kept
    // afterwards.
    prepare(cPic);
    exec();
    if (!Cancelled_) printAfterPreview();
    release();
    return Cancelled_;
}

// The picture's size and pixels come first because every layout reads them; Ready_ stays false
// while the radio buttons are checked, so their toggled handlers do nothing, and the layout is
// then run once by hand.
void PrintPreview::prepare(const platform::gdi::Picture& cPic)
{
    picture_ = cPic;
    picIN->SetPicture(cPic);
    const QSize own = cPic.pixelSize();
    picIN->resize(own);
    PictureWidth_ = own.width();
    PictureHeight_ = own.height();
    GrabBits();

    ScaleFactor_ = 1;
    Ready_ = false;
    Cancelled_ = false;
    optPaperSize[0]->setChecked(true);
    // A picture wider than tall starts in landscape: 300x200 gives index 1 and PrinterOrientation
    // 2, while a square one stays portrait.
    const int orient = PictureWidth_ > PictureHeight_ ? 1 : 0;
    Document::PrinterOrientation = short(orient + 1);
    optOrient[orient]->setChecked(true);

    Ready_ = true;
    optPaperSize_Click(0);
    DrawPaperRulers();

    // setValue emits valueChanged only when the value changes, so at 100 already the handler is
    // called directly; either way the layout runs again with ScaleFactor_ 1.
    ScalePercent_ = 100;
    if (scrPercent->value() == 100)
        scrPercent_Change();
    else
        scrPercent->setValue(100);
    LabPercent->setText(rt::str(ScalePercent_) + QStringLiteral(" %"));
}

void PrintPreview::printAfterPreview()
{
    // picIN gets back the picture's own size and StretchToBox redraws the stored pixels into it at
    // that size, so PrintPlaced takes the image from picIN drawn one to one.
    picIN->resize(PictureWidth_, PictureHeight_);
    picIN->Refresh();
    StretchToBox(*picIN);

    // Any value other than 2 counts as portrait (1).
    const short orientation = Document::PrinterOrientation == 2 ? 2 : 1;
    platform::Printer::current().SetOrientation(orientation);
    const CommonDialog::PrinterDialogResult chosen = CommonDialog::ShowPrinterDialog(this, false, 0);
    if (chosen.Cancelled) return;

    // The dialog may have made another printer current; the preview's orientation wins.
    platform::Printer& printer = platform::Printer::current();
    try {
        printer.SetOrientation(orientation);
        // The calls run in order, starting the document, placing the picture and ending it; an
        // error from any of them goes to the catch below.
        printer.print(QStringLiteral(" "));
        PrintPlaced();
        printer.endDoc();
    } catch (const platform::RuntimeError& e) {
        // A half-made document is thrown away and the user is told, rather
        // than leaving the preview as if the page had been printed.
        printer.killDoc();
        platform::Prompter::instance().msgBox(e.description, platform::mb::OKOnly + platform::mb::Critical,
                                              QStringLiteral("Printing"));
    }
}

// Drops the picture and the pixel buffer, shrink_to_fit asking for its memory back, and hides the
// dialog; ShowForm calls it on both of its paths.
void PrintPreview::release()
{
    picIN->SetPicture(platform::gdi::Picture());
    picture_ = platform::gdi::Picture();
    PixelData_.clear();
    PixelData_.shrink_to_fit();
    hide();
}

// Fills a 40-byte bitmap header for 32 bits per pixel, uncompressed, and copies the picture's rows
// into PixelData_ in that layout; a 300x200 picture has a stride of 1200 bytes and a buffer of
// 240000.
void PrintPreview::GrabBits()
{
    const int w = PictureWidth_;
    const int h = PictureHeight_;
    PixelHeader_ = PrintPixelHeader{};
    PixelHeader_.biSize = 40;
    PixelHeader_.biWidth = w;
    PixelHeader_.biHeight = h;
    PixelHeader_.biPlanes = 1;
    PixelHeader_.biBitCount = 32;
    PixelHeader_.biCompression = 0;
    const std::size_t stride = std::size_t(w) * 4;
    // The header's size field is an int, so it is capped at 0x7FFFFFFF, while the buffer uses the
    // full size_t product.
    PixelHeader_.biSizeImage = int(std::min<std::size_t>(stride * std::size_t(h), 0x7FFFFFFF));

    PixelData_.assign(stride * std::size_t(h), 0);
    const QImage source = picIN->Picture().image().convertToFormat(QImage::Format_RGB32);
    // When the image does not match the recorded size, the buffer stays all zeros and the picture
    // comes out black.
    if (source.width() != w || source.height() != h) return;
    // Rows bottom-up, as the bitmap header says.
    for (int row = 0; row < h; ++row)
        std::memcpy(PixelData_.data() + std::size_t(row) * stride, source.constScanLine(h - 1 - row), stride);
}

// Wraps PixelData_ in a QImage without copying, flips it upright, and stretches it with halftone
// over the whole inside of box; with no pixels it draws nothing.
void PrintPreview::StretchToBox(Surface& box)
{
    if (PixelData_.empty()) return;
    const QImage stored(PixelData_.data(), PictureWidth_, PictureHeight_, PictureWidth_ * 4, QImage::Format_RGB32);
    const QImage upright = stored.mirrored(false, true);
    platform::gdi::DeviceContext& dc = box.hDC();
    dc.setStretchBltMode(platform::gdi::sbm::Halftone);
    const QSize size = box.innerSize();
    platform::gdi::stretchDIBits(dc, 0, 0, size.width(), size.height(), 0, 0, PictureWidth_, PictureHeight_, upright,
                                 true, kSrcCopy);
}

// Puts a tick per centimetre on A4 and per inch on letter paper, every fifth one 10 pixels long
// and the rest 6, to the left of the sheet and above it in dialog coordinates. A4 portrait on a
// 210x297 sheet gives 10 pixels per unit both ways, so 22 ticks across and 30 down.
void PrintPreview::DrawPaperRulers()
{
    ticks_.clear();
    const bool letter = PaperIndex_ == 1;
    const float shortUnits = letter ? 8.5f : 21.0f;
    const float longUnits = letter ? 11.0f : 29.7f;
    const bool portrait = Document::PrinterOrientation == 1;
    const float across = portrait ? shortUnits : longUnits;
    const float down = portrait ? longUnits : shortUnits;
    const QRect sheet = picPaper->geometry();
    PixelsPerUnitX_ = float(sheet.width()) / across;
    PixelsPerUnitY_ = float(sheet.height()) / down;

    // A little slack so the tick on the far edge is not lost to rounding.
    for (int k = 0; double(k) * PixelsPerUnitY_ <= sheet.height() + 1e-3; ++k) {
        const int y = sheet.top() + whole(double(k) * PixelsPerUnitY_);
        const int len = k % 5 == 0 ? 10 : 6;
        ticks_.emplace_back(sheet.left() - len, y, sheet.left() - 1, y);
    }
    for (int k = 0; double(k) * PixelsPerUnitX_ <= sheet.width() + 1e-3; ++k) {
        const int x = sheet.left() + whole(double(k) * PixelsPerUnitX_);
        const int len = k % 5 == 0 ? 10 : 6;
        ticks_.emplace_back(x, sheet.top() - len, x, sheet.top() - 1);
    }
    // update only schedules a repaint; paintEvent draws the ticks.
    update();
}

void PrintPreview::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // The grey shadow is filled first, then the red ticks are drawn over the dialog.
    p.fillRect(PaperShadow->geometry(), QColor(128, 128, 128));
    p.setPen(QColor(255, 0, 0));
    for (const QLine& tick : ticks_) p.drawLine(tick);
}

// 1 in Document::PrinterOrientation is portrait; any other value lays out landscape.
void PrintPreview::layoutCurrentOrientation()
{
    optOrient_Click(Document::PrinterOrientation == 1 ? 0 : 1);
}

void PrintPreview::optOrient_Click(int index)
{
    // Ignored until prepare sets Ready_, and for any index but 0 or 1; landscape swaps the paper's
    // width and height.
    if (!Ready_ || index < 0 || index > 1) return;
    const int sheetW = index == 0 ? PaperWidthMM_ : PaperHeightMM_;
    const int sheetH = index == 0 ? PaperHeightMM_ : PaperWidthMM_;
    imgPrinterOrien->setPixmap(imgPage[index]);
    Document::PrinterOrientation = short(index + 1);
    const QRect desk = PaperShadow->geometry();
    // The sheet is one pixel per millimetre, centred on the shadow: A4 portrait is 210x297, placed
    // 60 pixels in from the shadow's left edge.
    picPaper->setGeometry(desk.left() + whole((desk.width() - sheetW) / 2.0),
                          desk.top() + whole((desk.height() - sheetH) / 2.0), sheetW, sheetH);

    // Fit the picture to the sheet unless it already fits: by the smaller of
    // the two ratios, so that the whole page is on the sheet at 100 %.
    int fw = PictureWidth_;
    int fh = PictureHeight_;
    // A 420x300 picture on a 210x297 sheet: 210/420 = 0.5 is below 297/300, so the width rules, fw
    // = 210 and fh = 210 / 1.4 = 150.
    if (PictureWidth_ > 0 && PictureHeight_ > 0 && !(PictureWidth_ <= sheetW && PictureHeight_ <= sheetH)) {
        const float r = float(PictureWidth_) / float(PictureHeight_);
        if (float(sheetW) / float(PictureWidth_) <= float(sheetH) / float(PictureHeight_)) {
            fw = sheetW;
            fh = std::min(sheetH, whole(float(sheetW) / r));
        } else {
            fh = sheetH;
            fw = std::min(sheetW, whole(r * float(sheetH)));
        }
    }

    // A scale that would push the fitted picture past the sheet is refused: the factor and the bar
    // go back to 1 and 100, which lays out again, and the message comes later. With fw 210 on a
    // 210-wide sheet, every scale above 100 % is refused.
    if (ScaleFactor_ > 1 && (float(fw) * ScaleFactor_ > float(sheetW) || float(fh) * ScaleFactor_ > float(sheetH))) {
        ScaleFactor_ = 1;
        tellScaleTooBig();
        if (scrPercent->value() == 100)
            scrPercent_Change();
        else
            scrPercent->setValue(100);
        return;
    }

    DrawPaperRulers();

    const int w = whole(float(fw) * ScaleFactor_);
    const int h = whole(float(fh) * ScaleFactor_);
    // Positions are in the sheet's own coordinates, since pic is its child; the picture sits one
    // pixel up and left of the exact centre.
    pic->setGeometry(whole((sheetW - w) / 2.0) - 1, whole((sheetH - h) / 2.0) - 1, w, h);
    StretchToBox(*pic);
    pic->Refresh();

    const bool letter = PaperIndex_ == 1;
    const auto oneDecimal = [](double v) { return rt::format(v, QStringLiteral("#0.0"), platform::Locale::record()); };
    // The picture's printed size in the sheet's units: on A4 at 10 pixels per centimetre, a width
    // of 150 reads 15.0.
    LabWH->setText(oneDecimal(w / double(PixelsPerUnitX_)) + QStringLiteral(" by ") +
                   oneDecimal(h / double(PixelsPerUnitY_)) + (letter ? QStringLiteral(" \"") : QStringLiteral(" cm")));
}

void PrintPreview::tellScaleTooBig()
{
    // The scale changes from inside the bar's own handling of a press on its
    // arrow, trough or thumb. A message box shown there takes the release the
    // bar waits for, so its repeat would go on stepping past the sheet under
    // the box, one box after another. The message waits until that event is
    // over, the bar's press is ended first, and it comes once however often
    // the scale was refused meanwhile.
    if (TooBigPending_) return;
    TooBigPending_ = true;
    // The lambda is tied to this dialog, so it is dropped if the dialog is destroyed before the
    // event loop reaches it.
    QTimer::singleShot(0, this, [this] {
        endPress(*scrPercent);
        platform::Prompter::instance().msgBox(QStringLiteral("Too big - reduce scaling   "), platform::mb::Information,
                                              QStringLiteral("Printing"));
        TooBigPending_ = false;
    });
}

// A value of 150 gives ScaleFactor_ 1.5, which optOrient_Click may refuse and put back to 1.
void PrintPreview::scrPercent_Change()
{
    ScalePercent_ = scrPercent->value();
    LabPercent->setText(rt::str(ScalePercent_) + QStringLiteral(" %"));
    ScaleFactor_ = float(ScalePercent_) / 100.0f;
    layoutCurrentOrientation();
}

void PrintPreview::optPaperSize_Click(int index)
{
    if (!Ready_ || index < 0 || index > 1) return;
    PaperIndex_ = short(index);
    // Index 0 is A4 at 210x297 mm, index 1 letter at 216x279 mm, both stored upright;
    // optOrient_Click swaps them for landscape.
    PaperWidthMM_ = index == 0 ? 210 : 216;
    PaperHeightMM_ = index == 0 ? 297 : 279;
    layoutCurrentOrientation();
}

void PrintPreview::pic_MouseDown(short, short, float x, float y)
{
    // The press point is kept in pic's own coordinates, and every later move is measured from it.
    Dragging_ = true;
    DragX_ = whole(x);
    DragY_ = whole(y);
}

void PrintPreview::pic_MouseMove(short, short, float x, float y)
{
    if (!Dragging_) return;
    // Since pic moves with the pointer, the pressed point stays at DragX_ and DragY_ inside it:
    // pic at 10,10 pressed at 5,5 with the pointer now at 8,5 gives left 13. The top and left are
    // held at least kMargin in, and a move that brings the right or bottom edge within kMargin of
    // the sheet's far edges is dropped whole.
    const int left = std::max(whole(pic->x() + (x - DragX_)), kMargin);
    const int top = std::max(whole(pic->y() + (y - DragY_)), kMargin);
    const QSize sheet = picPaper->size();
    if (left + pic->width() < sheet.width() - kMargin && top + pic->height() < sheet.height() - kMargin)
        pic->move(left, top);
}

void PrintPreview::pic_MouseUp(short, short, float, float)
{
    // Any button's release ends the drag.
    Dragging_ = false;
}

void PrintPreview::cmdPrint_Click()
{
    // hide ends exec, and Cancelled_ tells ShowForm which button closed the dialog.
    Cancelled_ = false;
    hide();
}

void PrintPreview::cmdExit_Click()
{
    Cancelled_ = true;
    hide();
}

void PrintPreview::reject()
{
    // Escape and closing the window act as "Exit".
    cmdExit_Click();
}

// Places the picture on the printed page at the same fractions of the sheet as in the preview: on
// a 210-wide sheet with pic at left 60 and width 90, it starts at 60/210 of the printer's scale
// width and spans 90/210 of it.
void PrintPreview::PrintPlaced()
{
    platform::Printer& printer = platform::Printer::current();
    const double W = printer.ScaleWidth();
    const double H = printer.ScaleHeight();
    const QSize sheet = picPaper->size();
    const QRect placed = pic->geometry();
    printer.paintPicture(picIN->Image(), float(W * (placed.left() / double(sheet.width()))),
                         float(H * (placed.top() / double(sheet.height()))),
                         float(W * (placed.width() / double(sheet.width()))),
                         float(H * (placed.height() / double(sheet.height()))));
}
