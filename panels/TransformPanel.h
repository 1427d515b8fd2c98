#pragma once
// The transform panel: five pages on which the user types or scrolls a move,
// a rotation, a scale, a skew or a mirror for the selected shapes. It never
// touches shapes; each page's "Apply" raises one event with the page's values
// and the host applies them.
#include "platform/ui/PropertyBag.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace platform {
class Surface;
}

class TransformPanel : public QWidget {
    Q_OBJECT
public:
    explicit TransformPanel(QWidget* parent = nullptr);

    // Puts pages 2 to 5 on the place and size of page 1.
    void InitializePict();

    int BackColor() const { return m_BackColor; }
    void SetBackColor(int colour);
    // 0 Position, 1 Rotation, 2 Scale, 3 Skew, 4 Mirror; another value is kept
    // but shows no page.
    short TypeTransform() const { return m_TypeTransform; }
    void SetTypeTransform(short page);

    // A new instance on a container: the defaults, without their effects.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // The visible page (0 to 4), or -1.
    int VisiblePage() const;

    // Controls, for the host's layout and for tests.
    QAbstractButton* PageButton(int index) const;
    platform::Surface* Page(int index) const;

    static constexpr int kDefaultBackColor = int(0x8000000F);

signals:
    void TransformScale(float& X_scale, float& Y_Scale);
    void TransformSkew(float& X_Skew, float& Y_Skew);
    void TransformMove(float& X_Move, float& Y_Move);
    void TransformMirror(short& X_Skew, short& Y_Skew);
    void TransformRotate(float& t_Angle, float& xmin, float& ymin, float& xmax, float& ymax);
    // The stored property of this name changed; the host saves its copy.
    void PropertyChanged(const QString& PropertyName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A text box with the bar beside it that mirrors it.
    struct Field {
        QLineEdit* box = nullptr;
        QScrollBar* bar = nullptr;
        bool whole = false;  // the bar counts whole units, else tenths
        double lower = 0;    // the box values mirrored into the bar
        double upper = 0;
    };
    enum FieldId { Hor, Ver, Rotate, HScale, VScale, HSkew, VSkew, FieldCount };

    void ShowPage(int index);
    void BarChanged(int field);
    void BoxLostFocus(int field);
    void UpdateReflectButton();
    // The box's number rounded to one decimal place; `plus` is added first.
    float ReadBox(int field, double plus = 0) const;

    void CommandMove_Click();
    void CommandRotate_Click();
    void CommandScale_Click();
    void CommandSkew_Click();
    void CommandReflect_Click();

    int m_BackColor = kDefaultBackColor;
    short m_TypeTransform = 0;

    QButtonGroup* m_Options = nullptr;
    std::array<QToolButton*, 5> m_Option{};
    std::array<platform::Surface*, 5> m_Page{};
    std::array<Field, FieldCount> m_Field{};
    QToolButton* CheckHReflect = nullptr;
    QToolButton* CheckVReflect = nullptr;
    QPushButton* CommandReflect = nullptr;
};
