// What the main window does with the canvas's events, the colour strip and
// the zoom box: the status bar's panels, the colour swatch, the canvas's
// current pen and fill, and which menus and buttons are on.
#include "app/MainWindow.h"

#include "app/ColorSwatch.h"
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "panels/ImageToolbar.h"
#include "platform/rt/Conversions.h"
#include "platform/rt/Locale.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Time.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Surface.h"

#include <QAction>
#include <QComboBox>
#include <algorithm>

namespace {

QString plain(double v)
{
    // Keeps the leading blank that str gives.
    return platform::rt::str(v);
}

// Plain number text without its leading blank.
QString bare(double v)
{
    return platform::rt::str(v).trimmed();
}

double roundTo(double v, int decimals)
{
    // Only 2 or 0 decimals are handled; any other value rounds to a whole number. Halves go to
    // even: 0.125 gives 12.5, then 12, then 0.12.
    const double f = decimals == 2 ? 100.0 : 1.0;
    return platform::rt::roundHalfEven(v * f) / f;
}

// The zoom factor a text asks for: its leading number in percent, 10 to 400.
float RequestedZoom(const QString& text)
{
    // Reads the leading number as a percent: "150 %" gives 1.5, "900" gives 4.0, and text with no
    // number gives 0, clamped to 0.1.
    return std::clamp(float(platform::rt::val(text) / 100.0), 0.1f, 4.0f);
}

} // namespace

QString MainWindow::ScalePage(short mode)
{
    // The suffix shown after coordinates and page size; any unit mode other than 3, 5 or 6 gets
    // none.
    switch (mode) {
    case 3: return QStringLiteral("(Pix)");
    case 5: return QStringLiteral("(In)");
    case 6: return QStringLiteral("(mm)");
    default: return QString();
    }
}

double MainWindow::ToPageUnit(double pixels)
{
    switch (Document::UnitScaleMode) {
    // Mode 5 converts pixels to inches at the system DPI; mode 6 converts further to millimetres
    // at 25.4 mm per inch.
    case 5: return pixels / platform::sys::kDpi;
    case 6: return pixels / platform::sys::kDpi * 25.4;
    default: return pixels;
    }
}

// ---------------------------------------------------------------- colour strip

void MainWindow::ColorStrip_ColorSelected(short& Button, int& cm_Color)
{
    // Colour -1 is the no-colour cell. Button 1 is fill and button 2 is border. Any other button
    // with a real colour reapplies both swatch colours to the canvas.
    if (cm_Color == -1) {
        // The no-colour cell: no fill, or no outline.
        if (Button == 1)
            TheCanvas->SetFillStyle(1);
        else if (Button == 2)
            TheCanvas->SetDrawStyle(5);
    } else {
        // A fill click changes fills only, a border click pens only.
        if (Button == 1) {
            // The swatch is updated first and the canvas then takes the colour back from it, so
            // the two agree.
            Swatch->SetColorFill(cm_Color);
            TheCanvas->SetFillStyle(0);
            TheCanvas->SetFillColor(Swatch->ColorFill());
        } else if (Button == 2) {
            Swatch->SetColorBorder(cm_Color);
            TheCanvas->SetDrawStyle(0);
            TheCanvas->SetForeColor(Swatch->ColorBorder());
        } else {
            TheCanvas->SetForeColor(Swatch->ColorBorder());
            TheCanvas->SetFillColor(Swatch->ColorFill());
        }
        Swatch->Redraw();
        // Redraw must come before Image; status panel 4 shows the swatch's picture.
        StatusLine->SetPanelPicture(4, Swatch->Image().image());
    }
    TheCanvas->Redraw();
    // The shape a drawing tool holds stays in view.
    TheCanvas->ShowHeldShape();
}

void MainWindow::ColorStrip_ColorOver(int& cm_Color)
{
    // Masked to 24 bits with red in the low byte: 0x0000FF gives R:255 - G:0 - B:0.
    const int c = cm_Color & 0xFFFFFF;
    StatusLine->SetPanelText(3, QStringLiteral("R:") + plain(c & 0xFF) + QStringLiteral(" - G:") + plain((c >> 8) & 0xFF) +
                                    QStringLiteral(" - B:") + plain((c >> 16) & 0xFF));
}

// ---------------------------------------------------------------- zoom box

void MainWindow::ComboZoom_Click(int index)
{
    // A negative index means no item is selected.
    if (index < 0) return;
    const float z = RequestedZoom(ComboZoom->itemText(index));
    TheCanvas->SetScaleFull();
    // Unlike ComboZoom_KeyUp, which calls SetScaleFull(false) first, a pick from the list calls
    // SetScaleFull with no argument.
    TheCanvas->SetScaleFactor(z);
    // Shown as a rounded percent: z 1.5 gives "Zoom (150%)".
    StatusLine->SetPanelText(1, QStringLiteral("Zoom (") + bare(platform::rt::roundHalfEven(double(z) * 100)) +
                                    QStringLiteral("%)"));
    TheCanvas->PicCanvas()->setFocus();
}

void MainWindow::ComboZoom_KeyUp(short KeyCode)
{
    // Only the Enter key code 13 applies the typed text. The box then shows the clamped value, so
    // "1000" becomes "400 %".
    if (KeyCode != 13) return;
    const float z = RequestedZoom(ComboZoom->currentText());
    const QString n = bare(platform::rt::roundHalfEven(double(z) * 100));
    ComboZoom->setEditText(n + QStringLiteral(" %"));
    StatusLine->SetPanelText(1, QStringLiteral("Zoom (") + n + QStringLiteral("%)"));
    TheCanvas->SetScaleFull(false);
    TheCanvas->SetScaleFactor(z);
    TheCanvas->PicCanvas()->setFocus();
}

void MainWindow::ShowZoom()
{
    // Shows the document's own zoom factor; the canvas calls this through TheCanvas_ZoomChange.
    const QString n = bare(platform::rt::roundHalfEven(double(Document::ZoomFactor) * 100));
    ComboZoom->setEditText(n + QStringLiteral(" %"));
    StatusLine->SetPanelText(1, QStringLiteral("Zoom (") + n + QStringLiteral("%)"));
}

// ---------------------------------------------------------------- canvas events

void MainWindow::TheCanvas_MouseMove(short, short, float X, float Y)
{
    // Unit mode 0 has no suffix, leaving a lone blank.
    const QString u = QStringLiteral(" ") + ScalePage(Document::UnitScaleMode);
    const platform::Locale& loc = platform::Locale::user();
    const QString two = QStringLiteral("0.00");
    // The cursor position uses two fixed decimals in the user's locale, while panel 3 below uses
    // plain number text.
    StatusLine->SetPanelText(2, QStringLiteral("X:") + platform::rt::format(roundTo(ToPageUnit(X), 2), two, loc) +
                                    QStringLiteral(" - Y:") + platform::rt::format(roundTo(ToPageUnit(Y), 2), two, loc) + u);
    const DrawControl& c = *TheCanvas;
    const double w = double(c.XmaxBox) - c.XminBox, h = double(c.YmaxBox) - c.YminBox;
    // A box of zero width and zero height means there are no bounds to show, so panel 3 is
    // cleared.
    if (w == 0 && h == 0) {
        StatusLine->SetPanelText(3, QString());
        return;
    }
    StatusLine->SetPanelText(3, QStringLiteral("X:") + plain(roundTo(ToPageUnit(c.XminBox), 2)) + QStringLiteral(" - Y:") +
                                    plain(roundTo(ToPageUnit(c.YminBox), 2)) + QStringLiteral(" - W:") +
                                    plain(roundTo(ToPageUnit(w), 2)) + QStringLiteral(" - H:") +
                                    plain(roundTo(ToPageUnit(h), 2)) + u);
}

void MainWindow::TheCanvas_SetDirty()
{
    MarkModified();
    // The window's own modified mark and the document flag are both set.
    Document::IsDirty = true;
}

void MainWindow::TheCanvas_ColorSelected(short tColor, int cColor)
{
    // Values other than 1 and 2 change no colour but still refresh the swatch and its panel.
    if (tColor == 1)
        Swatch->SetColorFill(cColor);
    else if (tColor == 2)
        Swatch->SetColorBorder(cColor);
    Swatch->Redraw();
    StatusLine->SetPanelPicture(4, Swatch->Image().image());
}

void MainWindow::TheCanvas_MsgControl(const QString& txt)
{
    StatusLine->SetPanelText(1, txt);
}

void MainWindow::TheCanvas_EnableMenuText(bool MenuOn)
{
    m_Items.value(QStringLiteral("mnuText"))->setEnabled(MenuOn);
}

void MainWindow::TheCanvas_EnableMenuBitMap(bool MenuOn)
{
    m_Items.value(QStringLiteral("mnuBitMap"))->setEnabled(MenuOn);
}

void MainWindow::TheCanvas_ZoomChange()
{
    ShowZoom();
}

void MainWindow::TheCanvas_SizeCanvas(float Width, float Height)
{
    // Unit mode 0 is replaced by 3 (pixels) and stored in Document, so later coordinates get a
    // unit too.
    if (Document::UnitScaleMode == 0) Document::UnitScaleMode = 3;
    // Rounded to whole units, halves to even: 210.5 mm shows as 210.
    const double w = platform::rt::roundHalfEven(ToPageUnit(Width));
    const double h = platform::rt::roundHalfEven(ToPageUnit(Height));
    StatusLine->SetPanelText(5, bare(w) + QStringLiteral(" x ") + bare(h) + QStringLiteral(" ") +
                                    ScalePage(Document::UnitScaleMode));
    StatusLine->SetPanelToolTip(5, QStringLiteral("Page"));
}

// ---------------------------------------------------------------- enabling

void MainWindow::TheCanvas_EnableMenusForSelection()
{
    const bool any = !Document::Selection.IsEmpty();
    for (const char* name : {"mnuArrangeSendToFront", "mnuArrangeSendToBack", "mnuArrangeSendToForward",
                             "mnuArrangeSendToBackward", "mnuTransformClear", "mnuTransformRotate",
                             "mnuTransformScale", "mnuskew", "mnuReflect", "mnuMove"})
        EnableItem(QString::fromLatin1(name), any);
    // Toolbar buttons 3 to 6 follow whether anything is selected, like the menu items above.
    // Button 7 mirrors the canvas's lock state.
    for (short i : {3, 4, 5, 6}) arrangeToolbar->EnableButton(i, any);
    arrangeToolbar->CheckButton(7, TheCanvas->LockObject());

    // Undo and redo, and then the Edit menu, are refreshed after every selection change.
    EnableUndoRedo();
    mnuedit_Click();
}

void MainWindow::mnuedit_Click()
{
    // Select All leaves no current shape, yet Cut, Copy and Delete act on
    // what it selected.
    const bool s = TheCanvas->IsSelectObject() || !Document::Selection.IsEmpty();
    // Paste and Clear are enabled only while the clipboard text is text that
    // Document::IsDrawingText accepts.
    const bool c = Document::IsDrawingText(platform::sys::Clipboard::text());
    EnableItem(QStringLiteral("mnuCut"), s);
    EnableItem(QStringLiteral("MnuCopy"), s);
    EnableItem(QStringLiteral("mnuDelete"), s);
    EnableItem(QStringLiteral("mnupaste"), c);
    EnableItem(QStringLiteral("mnuclear"), c);
    // The buttons read back each item's enabled state after EnableItem has run, so toolbar and
    // menu agree.
    editToolbar->EnableButton(6, m_Items.value(QStringLiteral("mnuCut"))->isEnabled());
    editToolbar->EnableButton(7, m_Items.value(QStringLiteral("MnuCopy"))->isEnabled());
    editToolbar->EnableButton(8, m_Items.value(QStringLiteral("mnupaste"))->isEnabled());
    editToolbar->EnableButton(11, m_Items.value(QStringLiteral("mnuDelete"))->isEnabled());
}
