/*
 * Builds and runs a modal about dialog whose lower panel scrolls a short credits text upwards one
 * pixel at a time. The constructor lays out fixed-position labels, the emblem, the credits
 * surface, the link and OK, then Form_Load fills in the title and version. ShowForm starts a
 * one-shot delay timer whose handler builds the credits text and starts the fast scroll timer.
 * Each scroll tick that passes the step test shifts the surface up one row and prints the line
 * that is entering. OK, Esc, Enter, closing and the end of a single pass all go through Unload,
 * which stops both timers, clears running_ and ends exec.
 */
#include "app/AboutBox.h"

#include "app/WebAddresses.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Blit.h"
#include "platform/sys/Time.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"
#include "services/Helpers.h"
#include "services/WebPages.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace AppInfo {

QString Title()
{
    return platform::appTitle();
}

QString LegalCopyright()
{
    return QStringLiteral("(C) The Quorvel team");
}

QString VersionText()
{
    // With the header's constants this gives "Version 0.1.0".
    return QStringLiteral("Version %1.%2.%3").arg(Major).arg(Minor).arg(Revision);
}

}

namespace {

// Twips per pixel, used to turn the twip sizes below into pixels.
constexpr int kPx = platform::sys::kTwipsPerPixel;
constexpr int kBlue = 0x00FF0000;
constexpr int kDarkBlue = 0x00C00000; // RGB 0, 0, 192
constexpr int kYellow = 0x0000FFFF;
// Raster operation passed to bitBlt when the credits panel copies onto itself.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// A step of the credits needs more than this many milliseconds since the last.
constexpr int kStepMs = 25;

QColor colourOf(int bgr)
{
    // Colours are kept as 0x00BBGGRR, so the low byte is red: kBlue 0x00FF0000 gives QColor(0, 0,
    // 255) and kYellow 0x0000FFFF gives QColor(255, 255, 0).
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Goes through the platform's StdFont so name, size and style map to a QFont the same way the
// surfaces' fonts do.
QFont fontOf(const char* name, double points, bool bold, bool italic = false)
{
    platform::text::StdFont f;
    f.SetName(QString::fromLatin1(name));
    f.SetSize(points);
    f.SetBold(bold);
    f.SetItalic(italic);
    return f.toQFont();
}

void paintLabel(QLabel* label, int bgr)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colourOf(bgr));
    label->setPalette(p);
}

void centreOnScreen(QWidget* w)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Centres within the available area, which excludes taskbars; with no primary screen the
    // dialog keeps its position.
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}

QImage AboutBox::Emblem()
{
    // A page with a curve across it, in the program's blue.
    QImage img(32, 32, QImage::Format_RGB32);
    // Grey background, a white page with a dark navy frame, then a 2-pixel blue Bezier curve drawn
    // without fill.
    img.fill(QColor(212, 208, 200));
    QPainter p(&img);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(5, 2, 21, 27);
    QPainterPath curve(QPointF(8, 24));
    curve.cubicTo(QPointF(10, 4), QPointF(20, 30), QPointF(23, 7));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawPath(curve);
    return img;
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    // The dialog's size is given in twips and divided down to pixels; the divisions are integer
    // ones, so they truncate. Every later geometry call depends on width() and height() being set
    // here first.
    setFixedSize(6000 / kPx, 4590 / kPx);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QPixmap emblem = QPixmap::fromImage(Emblem());
    picIcon->setPixmap(emblem);
    picIcon->setGeometry(12, 12, emblem.width(), emblem.height());

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(fontOf("Arial", 18, true));
    paintLabel(lblTitle, kBlue);
    lblTitle->setGeometry(56, 8, 330, 32);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    paintLabel(lblVersion, kDarkBlue);
    lblVersion->setGeometry(56, 42, 330, 18);

    lblDescription = new QLabel(QStringLiteral("Draw application"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(56, 62, 330, 18);

    PictureCredits = new platform::Surface(this);
    PictureCredits->setObjectName(QStringLiteral("PictureCredits"));
    // 12-pixel margins on both sides, taken from the fixed width set above.
    PictureCredits->setGeometry(12, 86, width() - 24, 140);
    PictureCredits->SetAutoRedraw(true);
    // Mode 3 is the value ColorSwatch names kPixels, so CurrentX, CurrentY and text metrics used
    // by the scroller are in pixels.
    PictureCredits->SetScaleMode(3);
    PictureCredits->SetBackColor(kDarkBlue);
    PictureCredits->SetForeColor(kYellow);
    PictureCredits->Font().SetName(QStringLiteral("Arial"));
    PictureCredits->Font().SetSize(15.75);
    PictureCredits->Font().SetBold(true);
    // Clears the persistent image to the dark blue back colour before the first scroll step.
    PictureCredits->Cls();

    LabelWebSite = new QLabel(WebAddresses::MakerSite(), this);
    LabelWebSite->setObjectName(QStringLiteral("LabelWebSite"));
    LabelWebSite->setFont(fontOf("Verdana", 9.75, false));
    paintLabel(LabelWebSite, kBlue);
    LabelWebSite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelWebSite->setCursor(Qt::PointingHandCursor);
    LabelWebSite->adjustSize();
    // Right-aligned against the 12-pixel margin; adjustSize must run first so width() is the
    // text's width.
    LabelWebSite->move(width() - 12 - LabelWebSite->width(), 236);
    // Clicks on the label arrive through eventFilter.
    LabelWebSite->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(width() - 12 - 90, height() - 12 - 26, 90, 26);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    CreditsTimer = new QTimer(this);
    CreditsTimer->setObjectName(QStringLiteral("CreditsTimer"));
    // A one-shot delay of one second before the credits start; CreditsTimer_Timer stops the timer
    // on its first tick.
    CreditsTimer->setInterval(1000);
    connect(CreditsTimer, &QTimer::timeout, this, [this] { CreditsTimer_Timer(); });

    // Drives the credits one step at a time from the event loop, so that
    // nothing nests and a restart is just a reset of the scroller's state.
    ScrollTimer = new QTimer(this);
    ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    ScrollTimer->setTimerType(Qt::PreciseTimer);
    // 26 ms, one more than kStepMs, so a precise timeout normally passes the "more than 25 ms"
    // test in ScrollTimer_Timer.
    ScrollTimer->setInterval(kStepMs + 1);
    connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimer_Timer(); });

    // Fills in the window title and labels before the box is centred and shown.
    Form_Load();
    centreOnScreen(this);
}

AboutBox::~AboutBox() = default;

void AboutBox::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + AppInfo::Title());
    lblVersion->setText(AppInfo::VersionText());
    lblTitle->setText(AppInfo::Title());
    // Keeps the box above other windows while it is open.
    Helpers::SetTopMost(*this, true);
}

bool AboutBox::ShowForm(bool sView)
{
    // With sView false the OK button is hidden and the credits close the box after one pass, in
    // PassFinished.
    sView_ = sView;
    cmdOK->setVisible(sView);
    cancelled_ = false;
    CreditsTimer->start();
    setModal(true);
    // Blocks until done() is called or the box is closed; the flag is read before Unload runs.
    exec();
    const bool result = cancelled_;
    Unload();
    return result;
}

void AboutBox::Unload()
{
    CreditsTimer->stop();
    ScrollTimer->stop();
    running_ = false;
    // done() is called only while the box is visible, so a second call, or one after exec has
    // ended, only stops the timers again.
    if (isVisible()) done(0);
}

void AboutBox::cmdOK_Click()
{
    CreditsTimer->stop();
    running_ = false;
    cancelled_ = false;
    Unload();
}

void AboutBox::QueryUnload()
{
    // Clearing running_ makes any pending scroll tick stop its timer instead of stepping.
    running_ = false;
    cancelled_ = false;
}

void AboutBox::closeEvent(QCloseEvent* event)
{
    QueryUnload();
    Unload();
    event->accept();
}

void AboutBox::reject()
{
    // Esc and the system's close both end up here.
    cmdOK_Click();
}

void AboutBox::keyPressEvent(QKeyEvent* event)
{
    // OK is both the default and the cancel button, also while it is hidden.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK_Click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release inside the label counts, so pressing on the link and dragging off
    // it does nothing; the event is still passed on.
    if (watched == LabelWebSite && event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && LabelWebSite->rect().contains(me->position().toPoint())) LabelWebSite_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::LabelWebSite_Click()
{
    // The link is a courtesy: whatever the desktop says, nothing is reported.
    try {
        WebPages::OpenURL(WebAddresses::MakerSite());
    } catch (...) {
    }
}

QString AboutBox::CreditsText() const
{
    // Lines are separated by carriage returns, which StartCredits splits on; the doubled
    // separators give empty lines that scroll by as blank gaps.
    const QChar cr(13);
    const QString year = QString::number(QDate::currentDate().year());
    return QStringLiteral("Quorvel ") + cr + cr + lblVersion->text() + cr + cr + year + QLatin1Char(' ') +
           AppInfo::LegalCopyright() + cr + cr + WebAddresses::MakerSite();
}

void AboutBox::CreditsTimer_Timer()
{
    // Built on the first tick, after Form_Load has set the version label that the text copies.
    creditsText_ = CreditsText();
    CreditsTimer->stop();
    running_ = true;
    StartCredits(creditsText_, true);
}

void AboutBox::StartCredits(const QString& text, bool centre)
{
    // Empty text starts nothing: the scroll timer is left as it is.
    if (text.isEmpty()) return;
    centre_ = centre;
    lines_ = text.split(QChar(13));
    nextLine_ = 0;
    currentLine_.clear();
    // The height of "Ag" covers both ascenders and descenders; the minimum of 1 keeps the line
    // step from being zero.
    lineHeight_ = std::max(1, int(std::lround(PictureCredits->TextHeight(QStringLiteral("Ag")))));
    // Starting at the bottom edge means lineHeight_ + 1 blank steps scroll by before the first
    // line is taken, because a line is only taken once rectTop_ + lineHeight_ < H.
    rectTop_ = PictureCredits->innerSize().height();
    lastTick_ = platform::sys::tickCount();
    // PassFinished calls this from inside a tick, so a timer that is already running is left
    // alone.
    if (!ScrollTimer->isActive()) ScrollTimer->start();
}

void AboutBox::ScrollTimer_Timer()
{
    if (!running_) {
        ScrollTimer->stop();
        return;
    }
    const int now = platform::sys::tickCount();
    // Unsigned difference: the tick count wraps.
    if (int(unsigned(now) - unsigned(lastTick_)) <= kStepMs) return;
    lastTick_ = now;
    ScrollStep();
}

void AboutBox::ScrollStep()
{
    const int W = PictureCredits->innerSize().width();
    const int H = PictureCredits->innerSize().height();
    const int T = lineHeight_;
    // The blit moves H - 1 rows, so a panel one pixel high or less has nothing to move.
    if (W <= 0 || H <= 1) return; // nothing to scroll in a collapsed panel

    // The next line is taken once the current one has fully come up past the bottom. Adding
    // lineHeight_ places it directly under the previous line. When none are left, the pass ends.
    if (rectTop_ + T < H) {
        if (nextLine_ >= lines_.size()) {
            PassFinished();
            return;
        }
        rectTop_ += T;
        currentLine_ = lines_.at(nextLine_++);
        // Blanks are trimmed when centring so that leading or trailing spaces do not shift the
        // centre.
        if (centre_) currentLine_ = currentLine_.trimmed();
    }
    if (!currentLine_.isEmpty()) {
        const int textWidth = int(std::lround(PictureCredits->TextWidth(currentLine_)));
        // Integer halving: W 376 and text width 101 give X 137. Text wider than the panel gets a
        // negative X.
        PictureCredits->SetCurrentX(centre_ ? float((W - textWidth) / 2) : 0.0f);
        PictureCredits->SetCurrentY(float(rectTop_));
        // The line is reprinted every step at a Y that falls with the scroll, so more of it shows
        // as it rises from below the bottom edge.
        PictureCredits->Print(currentLine_, false);
    }
    rectTop_ -= 1;
    // Copies rows 1 to H-1 onto rows 0 to H-2, moving the whole image up one pixel.
    platform::gdi::bitBlt(PictureCredits->hDC(), 0, 0, W, H - 1, &PictureCredits->hDC(), 0, 1, kSrcCopy);
    // Repaints the bottom row with the back colour so the old last row does not repeat.
    PictureCredits->Line(0, float(H - 1), float(W), float(H - 1), PictureCredits->BackColor());
    PictureCredits->update();
}

void AboutBox::PassFinished()
{
    ++passes_;
    // The pass is counted before the mode is checked, so a box shown with sView false ends with
    // Passes() at 1.
    if (!sView_) {
        Unload();
        return;
    }
    // Straight into the next pass; what is on the panel keeps scrolling out.
    if (running_) StartCredits(creditsText_, centre_);
}
