#include "app/SplashWindow.h"

#include "app/AboutBox.h"
#include "platform/sys/Time.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowDecor.h"
#include "services/DibImage.h"
#include "services/Helpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Sizes here are in twips, and dividing by this gives pixels. The picture and the window use the
// same division, so the region taken from the picture lines up with the window.
constexpr int kPx = platform::sys::kTwipsPerPixel;

QFont fontOf(double points, bool bold, bool italic)
{
    platform::text::StdFont f;
    f.SetName(QStringLiteral("Arial"));
    f.SetSize(points);
    f.SetBold(bold);
    f.SetItalic(italic);
    return f.toQFont();
}

}

QImage SplashWindow::SplashPicture()
{
    QImage img(7260 / kPx, 5445 / kPx, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // No antialiasing: the outline must be exact pixels, with pure black only outside.
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0.0, QColor(190, 215, 255));
    sky.setColorAt(1.0, QColor(255, 255, 255));
    p.setPen(QPen(QColor(0, 0, 128), 3));
    p.setBrush(sky);
    // The card is inset 6 pixels with a 3-pixel pen, so its outline stays inside the image. The
    // black left outside the rounded corners is what gets cut away.
    p.drawRoundedRect(QRect(6, 6, img.width() - 13, img.height() - 13), 36, 36);
    // A few strokes of a drawing, for the look.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 215), 4));
    p.drawEllipse(QRect(60, 120, 140, 110));
    p.setPen(QPen(QColor(230, 120, 20), 4));
    p.drawRect(QRect(230, 130, 150, 90));
    return img;
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setFixedSize(7260 / kPx, 5445 / kPx);

    PictureSplash = new platform::Surface(this);
    PictureSplash->setObjectName(QStringLiteral("PictureSplash"));
    // The surface stays hidden and only holds the picture. paintEvent draws the window's face from
    // picture_.
    PictureSplash->hide();
    PictureSplash->SetAutoRedraw(true);
    PictureSplash->SetPicture(platform::gdi::Picture::fromImage(SplashPicture()));
    PictureSplash->resize(PictureSplash->Picture().pixelSize());

    lblTitle = new QLabel(QStringLiteral("Quorvel"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(fontOf(24, true, true));
    QPalette blue = lblTitle->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblTitle->setPalette(blue);
    lblTitle->setAlignment(Qt::AlignCenter);
    // The title spans the whole width, so centred alignment centres it on the window.
    lblTitle->setGeometry(0, 40, width(), 56);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(fontOf(12, true, false));
    lblVersion->move(40, 270);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setFont(fontOf(8.25, true, false));
    lblDescription->move(40, 300);

    // Translucent labels let the picture behind them show through.
    for (QLabel* l : {lblTitle, lblVersion, lblDescription}) l->setAttribute(Qt::WA_TranslucentBackground);

    // If there is no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    Form_Load();
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::Form_Load()
{
    Helpers::SetWindowTopMost(*this, -1);
    lblVersion->setText(AppInfo::VersionText());
    // Only a position was set for these labels, so each takes its size from its text here.
    lblVersion->adjustSize();
    lblDescription->setText(AppInfo::LegalCopyright());
    lblDescription->adjustSize();

    // Every black pixel of the picture is cut out of the window.
    DibImage dib;
    dib.CreateFromPicture(PictureSplash->Picture());
    region_.Create(dib, 0);
    region_.SetApplied(this, true);

    // picture_ is set before show(), because paintEvent draws nothing while it is null.
    picture_ = PictureSplash->Picture();
    show();
    // repaint() paints at once rather than waiting for the event loop.
    repaint();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, picture_.image());
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SplashWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The left button alone drags the window, from wherever it was pressed.
    if (event->buttons() != Qt::LeftButton) return;
    platform::startCaptionDrag(this, event->globalPosition());
}
