#pragma once
// A small floating tool window inside its host: a 3-D frame, a title bar in
// the active caption's look with an optional icon, the title text and a close
// button. The host puts its own controls inside, below the title bar; the
// user drags the window by its title bar or frame, and the close button
// raises Hide for the host to act on.
#include "platform/ui/PropertyBag.h"
#include "platform/gdi/Picture.h"
#include "platform/text/Fonts.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace platform {
class Surface;
}

namespace panels {

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parent = nullptr);
    ~ToolWindow() override;

    // ---- Public members (colours 0x00BBGGRR or system colours) -------------
    int BackColor() const { return backColor_; }
    void SetBackColor(int colour);
    // The title text's colour.
    int ForeColor() const { return foreColor_; }
    void SetForeColor(int colour);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on);
    // The title text's font.
    const platform::text::StdFont& Font() const { return font_; }
    void SetFont(const platform::text::StdFont& font);
    // 0 transparent, 1 opaque; larger values are ignored.
    short BackStyle() const { return backStyle_; }
    void SetBackStyle(short style);
    void Refresh();
    QString Caption() const;
    void SetCaption(const QString& text);
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool on);
    // 0 left, 1 right, 2 centre.
    short Alignment() const { return alignment_; }
    void SetAlignment(short alignment);
    short WState() const { return wState_; }
    void SetWState(short state);
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    const platform::gdi::Picture& Icon() const { return icon_; }
    // Does not move the title text until the next layout.
    void SetIcon(const platform::gdi::Picture& picture);
    // The window a drag moves; nullptr (the old -1) moves this container.
    // Setting it while the host is being designed raises error 387.
    QWidget* ObjHWND() const { return objHwnd_; }
    void SetObjHWND(QWidget* window);
    QWidget* hwnd() { return this; }
    bool MinButton() const { return minButton_; }

    // ---- Host ----------------------------------------------------------------
    const platform::AmbientProperties& Ambient() const { return ambient_; }
    void SetAmbient(const platform::AmbientProperties& ambient) { ambient_ = ambient; }
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // ---- Children, for hosts and tests --------------------------------------
    platform::Surface* activeTitle() const { return ActiveTitle; }
    platform::Surface* buttonClose() const { return ButtonClose; }
    QLabel* titleLabel() const { return TitleLabel; }
    QLabel* titleIcon() const { return TitleIcon; }
    // The released (0) and pressed (1) close pictures, with transparent corners.
    QImage closePicture(int index) const { return closePictures_[index == 1 ? 1 : 0]; }

signals:
    // The host saves its design-time copy of the named stored property.
    void PropertyChanged(const QString& name);

    void Hide();
    void Click();
    void DblClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    // Declared for hosts that connect to them; the container never raises them.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawWindowFrame();
    void ArrangeTitleButtons();
    void layoutOnResize();
    void showClosePicture(bool pressed);
    void applyLabelStyle();
    void dragFrom(const QMouseEvent* event);
    void ButtonClose_MouseDown(short Button, short Shift, float X, float Y);
    void ButtonClose_MouseUp(short Button, short Shift, float X, float Y);

    platform::Surface* ActiveTitle = nullptr;
    platform::Surface* ButtonClose = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* TitleIcon = nullptr;
    QImage closePictures_[2];

    int backColor_ = int(0x8000000F);
    int foreColor_ = int(0x80000009);
    short backStyle_ = 1;
    short alignment_ = 2;
    short wState_ = 0;
    bool closeButton_ = true;
    bool minButton_ = false;
    bool autoRedraw_ = false;
    // Whether the container keeps a copy of its drawing; Qt repaints it from
    // its state, so this is only carried for the stored properties.
    bool keepsDrawing_ = true;
    platform::gdi::Picture icon_;
    QPointer<QWidget> objHwnd_;
    platform::text::StdFont font_;
    platform::AmbientProperties ambient_;
    bool afterDoubleClick_ = false;
};

}
