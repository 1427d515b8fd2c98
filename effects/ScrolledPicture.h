#pragma once
// A view that shows a picture (or child controls a host placed on it) larger
// than itself, with scroll bars that appear only when the content does not
// fit. The user scrolls with the bars or drags the content with the left
// button. Every scroll is reported through Scroll, so a host can keep several
// views in step.
//
// All positions, sizes and scroll values are in twips (15 per pixel); the bar
// values are 16-bit like the bars they stand for.
#include "platform/gdi/Picture.h"
#include "platform/text/Fonts.h"

#include <QList>
#include <QPair>
#include "platform/ui/PropertyBag.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>

class QScrollBar;


class ScrolledPicture : public QWidget {
    Q_OBJECT
public:
    explicit ScrolledPicture(QWidget* parent = nullptr);
    ~ScrolledPicture() override;

    // Stored and saved only; nothing in the view's drawing reads them.
    int BackColor() const { return m_BackColor; }
    void SetBackColor(int colour);
    int ForeColor() const { return m_ForeColor; }
    void SetForeColor(int colour);
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    const platform::text::StdFont& Font() const { return m_Font; }
    void SetFont(const platform::text::StdFont& font);
    short BackStyle() const { return m_BackStyle; }
    void SetBackStyle(short style);
    short BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(short style);

    // Lays the view out again and repaints it.
    void Refresh();

    // The bars' values. Setting one moves the content and raises Scroll when
    // the value changes; values outside the bar's range are clamped.
    short Hscroll() const;
    void SetHscroll(short value);
    short Vscroll() const;
    void SetVscroll(short value);
    void ReadScroll(short& h, short& v) const;

    // The content's picture. Setting no picture is ignored. A new picture is
    // shown at once, but the view is laid out only by the next Refresh or resize.
    platform::gdi::Picture Picture() const { return m_Picture; }
    void SetPicture(const platform::gdi::Picture& picture);

    // A control the host puts on the view; it scrolls with the content, which
    // then spans all such controls instead of the picture.
    void AddControl(QWidget* control);

    // False while the view sits in a host's designer: it then shows only its
    // empty viewport.
    bool UserMode() const { return m_UserMode; }
    void SetUserMode(bool userMode);

    // Where the content's top-left corner lies in the viewport, in twips.
    double ContentLeft() const { return m_ContentLeft; }
    double ContentTop() const { return m_ContentTop; }
    // The content's size in twips.
    int ContentWidth() const;
    int ContentHeight() const;

    // Persistence in the host's property store.
    void InitProperties(const platform::text::StdFont& ambientFont);
    void ReadProperties(const platform::PropertyBag& bag, const platform::text::StdFont& ambientFont);
    void WriteProperties(platform::PropertyBag& bag) const;

signals:
    // After every change of either bar's value and while a thumb is dragged.
    // Changes the host makes to the arguments are ignored.
    void Scroll(short& h, short& v);
    // A stored property changed (its key), so a designer would save it again.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Content;
    friend class Content;

    void LayoutBars();
    void PlaceContent();
    void MoveContent(double left, double top);
    void NotifyScroll();
    void hbar_Change(int value);
    void vbar_Change(int value);

    void picInner_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void picInner_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    void picInner_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift);

    int WidthTwips() const;
    int HeightTwips() const;

    QWidget* picOuter = nullptr;
    Content* picInner = nullptr;
    QScrollBar* hbar = nullptr;
    QScrollBar* vbar = nullptr;

    platform::gdi::Picture m_Picture;
    QList<QPointer<QWidget>> m_Controls;
    double m_ContentLeft = 0;
    double m_ContentTop = 0;
    int m_AnchorX = 0;
    int m_AnchorY = 0;
    bool m_UserMode = true;

    int m_BackColor = 0;
    int m_ForeColor = 0;
    bool m_Enabled = false;
    platform::text::StdFont m_Font;
    short m_BackStyle = 0;
    short m_BorderStyle = 0;
};
