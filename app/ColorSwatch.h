#pragma once
// The colour swatch: the current fill colour and the current pen (border)
// colour side by side, each a framed box under its caption. The main window
// keeps one hidden and shows only its rendered image in the status bar, so the
// control takes no input and raises no events of its own.
//
// Callers set the colours and then call Redraw; Image is what the last Redraw
// left on the control's persistent surface.
#include "platform/gdi/Picture.h"
#include "platform/ui/PropertyBag.h"

#include <QString>
#include <QWidget>

namespace platform {
class Surface;
}

class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    // The control's one size, in twips and in pixels.
    static constexpr int kWidthTwips = 1950;
    static constexpr int kHeightTwips = 525;
    static constexpr int kWidthPx = 130;
    static constexpr int kHeightPx = 35;

    explicit ColorSwatch(QWidget* parent = nullptr);
    ~ColorSwatch() override;

    // 0x00BBGGRR. Setting one only records it (and tells the host, so that it
    // saves it); the image changes at the next Redraw.
    int ColorFill() const { return colorFill_; }
    void SetColorFill(int value);
    int ColorBorder() const { return colorBorder_; }
    void SetColorBorder(int value);

    // A copy of the control's persistent image.
    platform::gdi::Picture Image() const;
    // Paints both boxes and both captions over what is there.
    void Redraw();

    // Outer size in twips, as a container measures it.
    int Width() const;
    int Height() const;

    // Stored design-time properties. Reading also redraws, so the image is
    // ready before the host first asks for it.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // The drawing surface the image lives on.
    platform::Surface* Canvas() const { return surface_; }

signals:
    // A stored property changed; the host saves its copy.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::Surface* surface_ = nullptr;
    int colorFill_ = 0;
    int colorBorder_ = 0;
};
