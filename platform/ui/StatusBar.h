#pragma once
// A status bar of fixed-width panels along the bottom of a window: each panel
// shows a text, a picture or the time of day, with a tool tip of its own.
// Panels are numbered from 1.
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QTimer;

namespace platform {

class StatusBar : public QWidget {
    Q_OBJECT
public:
    enum class Style { Text, Time };

    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    // Appends a panel `widthTwips` wide (15 twips a pixel).
    void AddPanel(int widthTwips, Style style = Style::Text);
    int Count() const { return int(panels_.size()); }

    // Out-of-range panel numbers read as empty and are ignored when set.
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString& text);
    QString PanelToolTip(int i) const;
    void SetPanelToolTip(int i, const QString& text);
    QImage PanelPicture(int i) const;
    void SetPanelPicture(int i, const QImage& picture);
    // The panel's label, for the eyes of tests.
    QLabel* PanelLabel(int i) const;

private:
    void tick();

    struct Panel {
        QLabel* label = nullptr;
        Style style = Style::Text;
        QImage picture;
    };
    std::vector<Panel> panels_;
    QTimer* clock_ = nullptr;
};

}
