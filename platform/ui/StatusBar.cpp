/*
 * Lays panels out as fixed-width QLabels in a horizontal row, left of a final stretch. Each label
 * is kept with its style and picture in a vector, which the public methods index from 1. A
 * one-second timer writes the current time, in the system's short format, into every Time panel.
 */
#include "platform/ui/StatusBar.h"

#include "platform/sys/Time.h"

#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTime>
#include <QTimer>

namespace platform {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(2);
    // The classic status bar's small type, so the panels' texts fit their widths.
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPointSize(8);
    setFont(small);
    // This stretch stays the layout's last item; AddPanel inserts each panel before it.
    layout->addStretch(1);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusBar::tick);
}

StatusBar::~StatusBar() = default;

void StatusBar::AddPanel(int widthTwips, Style style)
{
    auto* label = new QLabel(this);
    // Labels are named Panel1, Panel2, ... in the order they are added.
    label->setObjectName(QStringLiteral("Panel%1").arg(panels_.size() + 1));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Twips become pixels by integer division and never drop below one pixel: 1500 twips give 100
    // pixels, 10 twips give 1.
    label->setFixedWidth(std::max(1, widthTwips / sys::kTwipsPerPixel));
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    // Panels stand side by side from the left; the stretch stays last.
    layout->insertWidget(layout->count() - 1, label);
    panels_.push_back(Panel{label, style, {}});
    if (style == Style::Time) {
        label->setAlignment(Qt::AlignCenter);
        // The time shows at once rather than after the first tick; starting the already running
        // timer restarts it.
        tick();
        clock_->start();
    }
}

QString StatusBar::PanelText(int i) const
{
    // Panel i sits at index i - 1, so 0 and Count() + 1 read as empty.
    return i >= 1 && i <= Count() ? panels_[size_t(i - 1)].label->text() : QString();
}

void StatusBar::SetPanelText(int i, const QString& text)
{
    if (i < 1 || i > Count()) return;
    panels_[size_t(i - 1)].label->setText(text);
}

QString StatusBar::PanelToolTip(int i) const
{
    return i >= 1 && i <= Count() ? panels_[size_t(i - 1)].label->toolTip() : QString();
}

void StatusBar::SetPanelToolTip(int i, const QString& text)
{
    if (i < 1 || i > Count()) return;
    panels_[size_t(i - 1)].label->setToolTip(text);
}

QImage StatusBar::PanelPicture(int i) const
{
    return i >= 1 && i <= Count() ? panels_[size_t(i - 1)].picture : QImage();
}

void StatusBar::SetPanelPicture(int i, const QImage& picture)
{
    if (i < 1 || i > Count()) return;
    Panel& p = panels_[size_t(i - 1)];
    p.picture = picture;
    // The image is kept as given, so PanelPicture returns it rather than something rebuilt from
    // the label's pixmap.
    p.label->setPixmap(QPixmap::fromImage(picture));
}

QLabel* StatusBar::PanelLabel(int i) const
{
    return i >= 1 && i <= Count() ? panels_[size_t(i - 1)].label : nullptr;
}

void StatusBar::tick()
{
    const QString now = QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat);
    for (Panel& p : panels_)
        if (p.style == Style::Time) p.label->setText(now);
}

}
