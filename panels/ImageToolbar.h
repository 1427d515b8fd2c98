#pragma once
// An owner-drawn toolbar: a strip of square images cut into buttons laid out
// in a row or a column, drawn flat, raised under the pointer, sunken while
// pressed and dithered while checked. Normal, check and option buttons;
// option buttons form groups between separators.
#include "platform/ui/PropertyBag.h"
#include "platform/gdi/Picture.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/WindowDecor.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QTimer;

namespace panels {

using ToolbarRect = platform::EdgeRect;

struct ToolbarButton {
    int ButtonType = 0;  // 0 normal, 1 check, 2 option
    int ButtonState = 0; // 0 flat, 1 hot, -1 pressed
    bool ButtonEnabled = true;
    bool ButtonChecked = false;
    bool PointerOver = false;
    ToolbarRect SeparatorRect; // empty when no separator follows
    QString TipText;
};

class ImageToolbarTipArea;

class ImageToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ImageToolbar(QWidget* parent = nullptr);
    ~ImageToolbar() override;

    // ---- Public members ------------------------------------------------------
    void Refresh();
    // Cuts the picture into images of IconSize (at least 1) with MaskColor
    // transparent and lays out one button per letter of FormatMask ("N"
    // normal, "C" check, "O" option, "|" separator; others skipped; an empty
    // mask gives one normal button per image). True when the bar holds buttons.
    bool BuildToolbar(const platform::gdi::Picture& Image, int MaskColor, short IconSize, const QString& FormatMask);
    // Splits at "|": button k takes part k. Buttons without a part get an empty tip.
    void SetTooltips(const QString& TooltipsList);
    void SetTooltip(short Index, const QString& Tooltip);
    QString GetTooltip(short Index) const;
    QString GetToolTips(int& Index) const { return GetTooltip(short(Index)); }
    void EnableButton(short Index, bool Enable);
    bool IsButtonEnabled(short Index) const;
    void CheckButton(short Index, bool Check);
    bool IsButtonChecked(short Index) const;

    int BackColor() const { return backColor_; }
    void SetBackColor(int colour);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int BarOrientation() const { return barOrientation_; }
    void SetBarOrientation(int orientation) { barOrientation_ = orientation; }
    bool BarEdge() const { return barEdge_; }
    void SetBarEdge(bool on);
    short ButtonsCount() const { return short(buttons_.size()); }

    // ---- Stored properties ---------------------------------------------------
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // ---- State, read by tests and hosts ------------------------------------
    // Button k (1-based); nullptr outside the list.
    const ToolbarButton* button(int k) const;
    ToolbarRect ButtonRect(int k) const;
    ToolbarRect InnerRect(int k) const;
    ToolbarRect ClientRect() const { return clientRect_; }
    short IconSize() const { return iconSize_; }
    short ButtonSize() const { return buttonSize_; }
    short HotIndex() const { return hotIndex_; }
    short HeldButton() const { return heldButton_; }
    bool hasImageList() const { return imageList_ != nullptr; }
    const platform::ImageList* imageList() const { return imageList_.get(); }
    // Light and dark drawing colours (0x00BBGGRR) made from the background.
    int lightColour() const { return light_; }
    int darkColour() const { return dark_; }
    // What the control shows.
    const QImage& canvas() const { return canvas_; }
    QWidget* tipArea() const;
    QTimer* tipTimer() const { return tmrTip_; }

    // The tip timer's tick: ends the hot look once the pointer is off the bar.
    void tmrTip_Timer();

    // c with d added to each of red, green and blue, clamped to 0-255.
    static int ShiftColor(int c, int d);

signals:
    void ButtonClick(int Index, short MouseButton, int xLeft, int yTop);
    void ButtonCheck(int Index, int xLeft, int yTop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class ImageToolbarTipArea;

    void CreateColors();
    void RedrawButtons(int k);
    void DrawButtonFace(int k);
    void DrawButtonImage(int k);
    void DrawEdge3D(int x1, int y1, int x2, int y2, bool raised);
    void line(int x1, int y1, int x2, int y2, int colour);
    void fill(const ToolbarRect& r, int colour);
    void fillDither(const ToolbarRect& r);
    void UpdateButtonState(int k, bool over, int b, int action);
    void UncheckGroup(int k);
    void PlaceTipArea(int k);
    void hideTipArea();
    // The pointer moved to `pt` (bar pixels) with buttons `b` held.
    void pointerAt(QPoint pt, int b);
    // After the hot button was cleared under a resting pointer: a window
    // system sends a move then, which the toolkit does not, so a second
    // click on the same spot would find no hot button.
    void recheckPointer();
    void handleResize();
    void ensureCanvas();

    // Tip area input, in the bar's pixels.
    void tipPress(int b);
    void tipMove(QPoint barPoint, int b);
    void tipRelease(QPoint barPoint, int b);

    std::vector<ToolbarButton> buttons_;
    std::vector<ToolbarRect> buttonRects_;
    std::vector<ToolbarRect> innerRects_;
    ToolbarRect clientRect_;
    short iconSize_ = 1;
    short buttonSize_ = 8;
    short hotIndex_ = 0;
    short heldButton_ = 0;
    int barOrientation_ = 0;
    bool barEdge_ = false;
    bool enabled_ = true;
    int backColor_ = int(0x8000000F);
    int background_ = 0; // translated back colour
    int light_ = 0;
    int dark_ = 0;
    std::unique_ptr<platform::ImageList> imageList_;
    QImage canvas_;
    ImageToolbarTipArea* lblTipRect_ = nullptr;
    QTimer* tmrTip_ = nullptr;
};

}
